#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/DragFeelPrefs.h"
#include "editor/XYControlClock.h"
#include "processor/ShaperAudioProcessor.h"

namespace shaper
{
namespace
{
    // Index of each claim and configuration the editor builds, in the order it builds them.
    enum ClaimIndex
    {
        curveClaim,
        eyeClaim,
        scrollClaim,
        eqNodeClaim,
        ringClaim,
        quadClaim,
        tameClaim,
        ctcClaim,
        scopeColourClaim,
        smoothClaim,
        overClaim
    };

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

void ShaperAudioProcessorEditor::hostPopupInLayer (zemra::DualXYControl& control)
{
    control.popupSetup().host = &popupLayer;
    ui::XYControlClock::attach (control, renderClock);
}

void ShaperAudioProcessorEditor::setUpDockedControl()
{
    dockedGizmo.setPopupOption();
    // The full-size pop-up covers the curve area.
    dockedGizmo.popupSetup().areaProvider = [this]
    { return popupLayer.getLocalArea (&content, curveEditor.getBounds()); };
    // Presses on the control itself leave its pop-up open.
    dockedGizmo.popupSetup().popupOwner = &dockedGizmo;
    dockedGizmo.setConfig (&curveEditor.dragConfig());
    dockedGizmo.setInteractive();
    // A changed Shift role is a user setting: it goes with the state at once.
    dockedGizmo.callbacks().onConfigCycled = [this] { saveUiPrefs(); };
}

void ShaperAudioProcessorEditor::buildDragConfigs()
{
    // The EQ node's ring picks among seven filter types.
    dragConfigs[eqNodeDrag].angleSteps = 7;

    // The stereo ring: eight routings, and its count is an on/off amount moved in one step.
    auto& ring = dragConfigs[ringDrag];
    ring.snapAngle = false;
    ring.angleSteps = 8;
    ring.shiftAngle = 1;
    ring.snapCount = true;
    ring.countSteps = 1;
    ring.shiftCount = 1;
    ring.pxPerCount = 200.0f;
}

void ShaperAudioProcessorEditor::configureDockClaims()
{
    buildDragConfigs();

    // The curve area's claim is in force from the start: the curve's own drag feel, the shape
    // preview on MAIN and the fold ring on ALT.
    auto& curve = dockClaims[curveClaim];
    curve.title = "curve";
    curve.mainFace = padFace ({}, {});
    curve.mainFace.showTitle = true;
    curve.altFace = ringFace ({ "SINE", "TRI", "SQR", "STEP", "SAW" });
    curve.popupMode = true;
    curve.config = &curveEditor.dragConfig();
    curveSide.wireCurveClaim (curve);
    for (juce::Component* borrower :
         { (juce::Component*) &curveEditor, (juce::Component*) &gridPad, (juce::Component*) &morphPad })
        dockBroker.watch (borrower, &curve);
    dockBroker.install (&curve);

    auto& eye = dockClaims[eyeClaim];
    eye.title = "eye";
    eye.mainFace = padFace ("XFADE", "OPACITY", "FADING");
    eye.altFace = padFace ("OSC-VEC", "DECAY", "TRACE");
    eye.config = &dragConfigs[eyeDrag];
    dockBroker.watch (&scopeEye, &eye);

    auto& scroll = dockClaims[scrollClaim];
    scroll.title = "scroll";
    scroll.mainFace = padFace ("XFADE", "TIME", "OSCILLOSCOPE");
    scroll.altFace = padFace ("XFADE", "WIDTH", "LINE");
    scroll.config = &dragConfigs[scrollDrag];
    dockBroker.watch (&scrollScopeChrome, &scroll);

    // Its faces follow the EQ node that is docked.
    auto& eqNode = dockClaims[eqNodeClaim];
    eqNode.title = "eqNode";
    eqNode.config = &dragConfigs[eqNodeDrag];
    dockBroker.watch (&eqDock.getSpectrumOverlay(), &eqNode);
    eqDock.configureEqNodeClaim (eqNode);

    // Installed by editor code when the stereo ring opens.
    auto& ring = dockClaims[ringClaim];
    ring.title = "ring";
    ring.mainFace = ringFace ({ "L/R", "M/S", "SWAP", "S/M", "L/R inv", "M/S inv", "SWAP inv", "S/M inv" });
    ring.mainFace.ringMax = 1.0f;
    ring.mainFace.name = "STEREO";
    ring.mainFace.itemsAsText = true;
    ring.altFace = ring.mainFace;
    ring.singleFace = true;
    ring.mutedNeedle = true;
    ring.config = &dragConfigs[ringDrag];

    // The glyphs install their claims when their pads open.
    auto& quad = dockClaims[quadClaim];
    quad.title = "quad";
    quad.mainFace = padFace ("COLL", "BIPOLAR", "QUADRANT", true);
    quad.singleFace = true;
    quad.config = &dragConfigs[quadDrag];

    auto& ctc = dockClaims[ctcClaim];
    ctc.title = "ctc";
    ctc.mainFace = padFace ("ATTACK", "RELEASE", "COMP", true);
    ctc.altFace = padFace ("LOOK", "A-SYM", "COMP ALT", true);
    ctc.config = &dragConfigs[ctcDrag];

    auto& smooth = dockClaims[smoothClaim];
    smooth.title = "smooth";
    smooth.mainFace = padFace ("GLIDE", "SYNC", {}, true);
    if (auto* glide = processor.parameters().getParameter ("smoothMs"))
        smooth.mainFace.defaultPos.x = glide->getDefaultValue();
    smooth.singleFace = true;
    smooth.config = &dragConfigs[smoothDrag];
    dockBroker.watch (&smoothKnob, &smooth);

    auto& over = dockClaims[overClaim];
    over.title = "over";
    over.mainFace = padFace ("OVER", {}, {}, true);
    over.singleFace = true;
    over.config = &dragConfigs[overDrag];
    dockBroker.watch (&overSlopeSlider, &over);

    // The glyphs' claims: the stage panel gives them their values and binds the glyphs; the OVER
    // slider's picture continues the curve.
    stageSide.wireGlyphClaims (dockClaims[quadClaim], dockClaims[tameClaim], dockClaims[ctcClaim]);
    scopeColourGlyph.bindClaim (dockClaims[scopeColourClaim], scopeColourClaimOpen);
    wireGlideControls();
    stageSide.wireOverClaim (dockClaims[overClaim], overSlopeSlider,
                             [this] (float x) { return curveEditor.displayedValueAt ((x + 1.0f) / 2.0f); });
}

ShaperAudioProcessorEditor::DockClaim* ShaperAudioProcessorEditor::findDockClaim (const juce::String& title) noexcept
{
    for (auto& claim : dockClaims)
        if (claim.title.isNotEmpty() && claim.title == title)
            return &claim;
    return nullptr;
}

std::vector<std::pair<juce::String, zemra::DualXYConfig*>> ShaperAudioProcessorEditor::uiPrefSections()
{
    return { { "curve", &curveEditor.dragConfig() }, { "eye", &dragConfigs[eyeDrag] },
             { "scroll", &dragConfigs[scrollDrag] }, { "eq", &dragConfigs[eqDrag] },
             { "eqNode", &dragConfigs[eqNodeDrag] }, { "ring", &dragConfigs[ringDrag] },
             { "quad", &dragConfigs[quadDrag] },     { "tame", &dragConfigs[tameDrag] },
             { "ctc", &dragConfigs[ctcDrag] } };
}

void ShaperAudioProcessorEditor::saveUiPrefs()
{
    ui::saveDragFeel (processor.editorSide().uiPreferencesTree(), uiPrefSections());
}

void ShaperAudioProcessorEditor::loadUiPrefs()
{
    ui::loadDragFeel (processor.editorSide().uiPreferencesTree(), uiPrefSections());
}

} // namespace shaper
