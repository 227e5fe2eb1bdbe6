#include "editor/DockedControl.h"

#include "editor/CometSlider.h"
#include "editor/DragFeelPrefs.h"
#include "editor/XYControlClock.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/CurveEditor.h"

namespace shaper::ui
{
namespace
{
    zemra::DualXYFace padFace (const juce::String& xCaption, const juce::String& yCaption,
                               const juce::String& name = {}, bool unipolar = false)
    {
        zemra::DualXYFace face;
        face.kind = zemra::DualXYFace::pad;
        face.xCaption = xCaption;
        face.yCaption = yCaption;
        face.name = name;
        face.unipolar = unipolar;
        return face;
    }

    zemra::DualXYFace ringFace (const juce::StringArray& items)
    {
        zemra::DualXYFace face;
        face.kind = zemra::DualXYFace::ring;
        face.items = items;
        return face;
    }
} // namespace

DockedControl::DockedControl (Wiring wiringIn)
    : wiring (std::move (wiringIn))
    , processor (wiring.processor)
    , curveEditor (wiring.curveEditor)
    , glideClaim ({ processor, claim (Claim::smooth), dockedGizmo, dockBroker, wiring.showMenuAtMouse })
{
}

void DockedControl::hostPopupInLayer (zemra::DualXYControl& control)
{
    control.popupSetup().host = &wiring.popupLayer;
    XYControlClock::attach (control, wiring.renderClock);
}

void DockedControl::setUpDockedControl()
{
    dockedGizmo.setPopupOption();
    // The full-size pop-up covers the curve area.
    dockedGizmo.popupSetup().areaProvider = [this]
    { return wiring.popupLayer.getLocalArea (&wiring.content, curveEditor.getBounds()); };
    // Presses on the control itself leave its pop-up open.
    dockedGizmo.popupSetup().popupOwner = &dockedGizmo;
    dockedGizmo.setConfig (&curveEditor.dragConfig());
    dockedGizmo.setInteractive();
    // A changed Shift role is a user setting: it goes with the state at once.
    dockedGizmo.callbacks().onConfigCycled = [this] { saveUiPrefs(); };
}

void DockedControl::buildDragConfigs()
{
    // The EQ node's ring picks among seven filter types.
    config (DragConfig::eqNode).angleSteps = 7;

    // The stereo ring: eight routings, and its count is an on/off amount moved in one step.
    auto& ring = config (DragConfig::ring);
    ring.snapAngle = false;
    ring.angleSteps = 8;
    ring.shiftAngle = 1;
    ring.snapCount = true;
    ring.countSteps = 1;
    ring.shiftCount = 1;
    ring.pxPerCount = 200.0f;
}

void DockedControl::configureDockClaims()
{
    buildDragConfigs();

    // The curve area's claim is in force from the start: the curve's own drag feel, the shape
    // preview on MAIN and the fold ring on ALT.
    auto& curve = claim (Claim::curve);
    curve.title = "curve";
    curve.mainFace = padFace ({}, {});
    curve.mainFace.showTitle = true;
    curve.altFace = ringFace ({ "SINE", "TRI", "SQR", "STEP", "SAW" });
    curve.popupMode = true;
    curve.config = &curveEditor.dragConfig();
    wiring.wireCurveClaim (curve);
    for (juce::Component* borrower : { (juce::Component*) &curveEditor, &wiring.gridPad, &wiring.morphPad })
        dockBroker.watch (borrower, &curve);
    dockBroker.install (&curve);

    auto& eye = claim (Claim::eye);
    eye.title = "eye";
    eye.mainFace = padFace ("XFADE", "OPACITY", "FADING");
    eye.altFace = padFace ("OSC-VEC", "DECAY", "TRACE");
    eye.config = &config (DragConfig::eye);
    dockBroker.watch (&wiring.scopeEye(), &eye);

    auto& scroll = claim (Claim::scroll);
    scroll.title = "scroll";
    scroll.mainFace = padFace ("XFADE", "TIME", "OSCILLOSCOPE");
    scroll.altFace = padFace ("XFADE", "WIDTH", "LINE");
    scroll.config = &config (DragConfig::scroll);
    dockBroker.watch (&wiring.scrollScopeChrome(), &scroll);

    // Its faces follow the EQ node that is docked.
    auto& eqNode = claim (Claim::eqNode);
    eqNode.title = "eqNode";
    eqNode.config = &config (DragConfig::eqNode);
    dockBroker.watch (&wiring.spectrumOverlay(), &eqNode);
    wiring.configureEqNodeClaim (eqNode);

    // Installed by editor code when the stereo ring opens.
    auto& ring = claim (Claim::ring);
    ring.title = "ring";
    ring.mainFace = ringFace ({ "L/R", "M/S", "SWAP", "S/M", "L/R inv", "M/S inv", "SWAP inv", "S/M inv" });
    ring.mainFace.ringMax = 1.0f;
    ring.mainFace.name = "STEREO";
    ring.mainFace.itemsAsText = true;
    ring.altFace = ring.mainFace;
    ring.singleFace = true;
    ring.mutedNeedle = true;
    ring.config = &config (DragConfig::ring);

    // The glyphs install their claims when their pads open.
    auto& quad = claim (Claim::quad);
    quad.title = "quad";
    quad.mainFace = padFace ("COLL", "BIPOLAR", "QUADRANT", true);
    quad.singleFace = true;
    quad.config = &config (DragConfig::quad);

    auto& ctc = claim (Claim::ctc);
    ctc.title = "ctc";
    ctc.mainFace = padFace ("ATTACK", "RELEASE", "COMP", true);
    ctc.altFace = padFace ("LOOK", "A-SYM", "COMP ALT", true);
    ctc.config = &config (DragConfig::ctc);

    auto& smooth = claim (Claim::smooth);
    smooth.title = "smooth";
    smooth.mainFace = padFace ("GLIDE", "SYNC", {}, true);
    if (auto* glide = processor.parameters().getParameter ("smoothMs"))
        smooth.mainFace.defaultPos.x = glide->getDefaultValue();
    smooth.singleFace = true;
    smooth.config = &config (DragConfig::smooth);
    dockBroker.watch (&glideClaim.knob(), &smooth);

    auto& over = claim (Claim::over);
    over.title = "over";
    over.mainFace = padFace ("OVER", {}, {}, true);
    over.singleFace = true;
    over.config = &config (DragConfig::over);
    dockBroker.watch (&wiring.overSlopeSlider, &over);

    // The glyphs' claims: the stage panel gives them their values and binds the glyphs; the OVER
    // slider's picture continues the curve.
    wiring.wireGlyphClaims (claim (Claim::quad), claim (Claim::tame), claim (Claim::ctc));
    wiring.bindScopeColourClaim (claim (Claim::scopeColour));
    glideClaim.wireGlideControls();
    wiring.wireOverClaim (claim (Claim::over));
}

DockClaim* DockedControl::findDockClaim (const juce::String& title) noexcept
{
    for (auto& claim : dockClaims)
        if (claim.title.isNotEmpty() && claim.title == title)
            return &claim;
    return nullptr;
}

void DockedControl::refreshClaimIfDocked (DockClaim& claim)
{
    if (dockBroker.activeClaim() == &claim && claim.onInstall)
        claim.onInstall();
}

std::function<void()> DockedControl::moreCompressorControlsAt (juce::Point<int> screen, bool altSide)
{
    // The action may run after the editor went (a menu outlives a click): it then does nothing.
    const juce::Component::SafePointer<zemra::DualXYControl> safe (&dockedGizmo);
    return [safe, screen, altSide]
    {
        if (safe != nullptr)
            safe->openPopup (screen, altSide, nullptr, {});
    };
}

std::vector<std::pair<juce::String, zemra::DualXYConfig*>> DockedControl::uiPrefSections()
{
    return { { "curve", &curveEditor.dragConfig() },     { "eye", &config (DragConfig::eye) },
             { "scroll", &config (DragConfig::scroll) }, { "eq", &config (DragConfig::eq) },
             { "eqNode", &config (DragConfig::eqNode) }, { "ring", &config (DragConfig::ring) },
             { "quad", &config (DragConfig::quad) },     { "tame", &config (DragConfig::tame) },
             { "ctc", &config (DragConfig::ctc) } };
}

void DockedControl::saveUiPrefs()
{
    saveDragFeel (processor.editorSide().uiPreferencesTree(), uiPrefSections());
}

void DockedControl::loadUiPrefs()
{
    loadDragFeel (processor.editorSide().uiPreferencesTree(), uiPrefSections());
}

} // namespace shaper::ui
