/*
 * Carries a newly chosen skin through the whole editor. On a change it updates the shared colours
 * and looks, then walks the component tree and swaps each colour that came from the old palette
 * for the one at the same position in the new palette. Pads, spectrum, oscilloscope and veil are
 * then set explicitly, partly by whether the skin supplies a plate for them. The skin last shown
 * is remembered, because the swap needs both old and new palettes. Following must be started and
 * later stopped, as the two calls add and remove the change listener.
 */
#include "editor/SkinApplier.h"

#include "editor/ScopePanel.h"
#include "editor/ScrollScopeVeil.h"
#include "editor/SkinBackground.h"
#include "processor/editorside/UiProperties.h"
#include "ui/CurveEditor.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/PlateDrawing.h"
#include "ui/skin/SkinLibrary.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr int scopeLargeMode = 2;
    constexpr juce::uint8 captionAlpha = 0xcc;
    constexpr juce::uint8 spectrumFillAlpha = 0x30;
    constexpr juce::uint32 scopeExtraColour = 0xff6a6a72;
    const juce::String colourPrefix{ "jcclr_" };
    const juce::String slotPrefix{ "jcslot_" };

    juce::Colour shifted (juce::Colour c, int red, int green, int blue)
    {
        // Channels are clamped before narrowing, so 250 + 16 gives 255 instead of wrapping to 10.
        // The result is always opaque.
        const auto channel = [] (int value) { return (juce::uint8) std::clamp (value, 0, 255); };
        return juce::Colour (channel (c.getRed() + red), channel (c.getGreen() + green), channel (c.getBlue() + blue),
                             (juce::uint8) 0xff);
    }

    // Adds 25 colours per palette, 19 taken directly and 6 derived. A slot is just a position in
    // this list, so the order must be the same for every skin; a colour added here needs the
    // reserve in slotColours raised to match.
    void appendSlots (std::vector<juce::Colour>& slots, const ui::skin::Palette& p)
    {
        for (const auto c :
             { p.bg, p.panel, p.panel2, p.line, p.accent, p.accent2, p.dim, p.analyzer, p.text, p.textDim, p.input,
               p.output, p.preEq, p.clip, p.warn, p.amber, p.buttonOff, p.well, p.thumb })
            slots.push_back (c);
        // The well's tints, as the global well and rim colours make them.
        slots.push_back (shifted (p.well, 12, 12, 16));
        slots.push_back (shifted (p.well, 16, 16, 16));
        slots.push_back (shifted (p.well, 23, 23, 24));
        slots.push_back (shifted (p.well, 35, 35, 40));
        slots.push_back (shifted (p.well, 33, 33, 34));
        slots.push_back (shifted (p.accent, -31, 12, 6));
    }

    // Alpha is ignored so that a translucent use of a palette colour still matches its slot.
    bool sameRgb (juce::Colour a, juce::Colour b)
    {
        return (a.getARGB() & 0x00ffffffu) == (b.getARGB() & 0x00ffffffu);
    }

    template <typename Visit>
    void forEachDescendant (juce::Component& root, Visit&& visit)
    {
        for (auto* child : root.getChildren())
        {
            visit (*child);
            forEachDescendant (*child, visit);
        }
    }
} // namespace

SkinApplier::SkinApplier (Wiring wiringToUse)
    : wiring (std::move (wiringToUse))
{
}

// Gives the looks and the curve editor the current skin before listening for changes. No colours
// are remapped here, since there is no earlier skin to map from.
void SkinApplier::startFollowingSkins()
{
    shownSkin = skin::currentShared();
    if (shownSkin != nullptr)
    {
        wiring.valueBoxLook.setPalette (shownSkin->chrome);
        wiring.menuIconLook.setPalette (shownSkin->chrome);
        wiring.curveEditor.setPalette (shownSkin->main);
    }
    skin::changeBroadcaster().addChangeListener (&skinWatcher);
}

// Removes the listener added by startFollowingSkins, so the broadcaster does not go on calling an
// applier that is going away.
void SkinApplier::stopFollowingSkins()
{
    skin::changeBroadcaster().removeChangeListener (&skinWatcher);
}

// The main palette fills slots 0 to 24 and the chrome palette 25 to 49, so main's accent is slot 4
// and chrome's is 29.
std::vector<juce::Colour> SkinApplier::slotColours (const skin::Skin& skin)
{
    std::vector<juce::Colour> slots;
    slots.reserve (50);
    appendSlots (slots, skin.main);
    appendSlots (slots, skin.chrome);
    return slots;
}

// Recolours a component and all its children. JUCE keeps colours set on a component as properties
// named by a prefix and the colour id in hex, so scanning the properties finds every explicit
// colour without knowing the component's type.
void SkinApplier::remapColourSlots (juce::Component& component, const std::vector<juce::Colour>& oldSlots,
                                    const std::vector<juce::Colour>& newSlots)
{
    struct Change
    {
        int id;
        juce::Colour colour;
        int slot;
    };
    std::vector<Change> changes;
    const auto& properties = component.getProperties();
    for (int i = 0; i < properties.size(); ++i)
    {
        const auto name = properties.getName (i).toString();
        if (!name.startsWith (colourPrefix))
            continue;
        const auto hex = name.substring (colourPrefix.length());
        const int id = hex.getHexValue32();
        const juce::Colour c ((juce::uint32) (int) properties.getValueAt (i));

        // The slot recorded last time wins if its old colour still matches. Two slots can share a
        // colour in one skin and differ in the next; searching by colour alone would then move a
        // component to the first of them for good.
        int slot = properties.getWithDefault (slotPrefix + hex, -1);
        if (!(slot >= 0 && slot < (int) oldSlots.size() && sameRgb (oldSlots[(size_t) slot], c)))
        {
            const auto found = std::find_if (oldSlots.begin(), oldSlots.end(),
                                             [c] (juce::Colour candidate) { return sameRgb (candidate, c); });
            // A colour found in neither palette was chosen by the component itself and is left
            // alone.
            if (found == oldSlots.end())
                continue;
            slot = (int) std::distance (oldSlots.begin(), found);
        }
        // The new colour keeps the old one's alpha, so a half-transparent accent stays
        // half-transparent.
        if (slot < (int) newSlots.size())
            changes.push_back ({ id, newSlots[(size_t) slot].withAlpha (c.getAlpha()), slot });
    }
    // Applied in a second pass because setColour and set both write to the property set that the
    // loop above is walking.
    for (const auto& change : changes)
    {
        component.setColour (change.id, change.colour);
        component.getProperties().set (slotPrefix + juce::String::toHexString (change.id), change.slot);
    }
    for (auto* child : component.getChildren())
        remapColourSlots (*child, oldSlots, newSlots);
}

juce::Colour SkinApplier::spectrumGroundColour (float opacity) const
{
    const auto ground = colours::spectrumGround;
    // A plated spectrum gets a fully transparent ground, whatever the opacity, so the plate behind
    // it shows through.
    if (skin::hasPlate ("@spectrum") || opacity <= 0.0f)
        return ground.withAlpha ((juce::uint8) 0);
    if (opacity >= 1.0f)
        return ground.withAlpha ((juce::uint8) 0xff);
    // Between the ends the opacity is scaled to 8 bits: 0.25 gives 63.75, rounded to 64.
    return ground.withAlpha ((juce::uint8) juce::roundToInt (opacity * 255.0f));
}

void SkinApplier::sendSpectrumLook (float opacity)
{
    spectrumLook.trace = colours::output.getARGB();
    spectrumLook.reference = colours::input.getARGB();
    spectrumLook.fill = colours::output.withAlpha (spectrumFillAlpha).getARGB();
    // The background goes into a copy only, so the stored look keeps the trace colours without
    // this call's opacity.
    auto sent = spectrumLook;
    sent.background = spectrumGroundColour (opacity).getARGB();
    wiring.scopes.getSpectrumView().setStyle (sent);
}

void SkinApplier::syncPlateFlags()
{
    wiring.veil.setGround (colours::spectrumGround, skin::hasPlate ("panel_osc"));
    // The veil may claim to be opaque only when it has no plate and the scope is not in its large
    // mode; JUCE does not paint what lies behind an opaque component.
    wiring.veil.setOpaque (wiring.state.scopeMode() != scopeLargeMode && !wiring.veil.isPlated());

    const bool spectrumPlated = skin::hasPlate ("@spectrum");
    // The spectrum look is resent only when its plate appears or goes away, with a negative
    // reading taken as full opacity.
    if (spectrumPlated != spectrumViewPlated)
    {
        spectrumViewPlated = spectrumPlated;
        sendSpectrumLook (wiring.scopes.getLookReadings().spectrumAlpha < 0.0f
                              ? 1.0f
                              : wiring.scopes.getLookReadings().spectrumAlpha);
    }

    // The curve editor leaves its own ground undrawn under a plate.
    wiring.curveEditor.setPanelFromSkin (skin::hasPlate ("panel_curve"));

    const auto follow = [] (zemra::DualXYControl& control, const char* elementId)
    {
        const bool plated = skin::hasPlate (elementId);
        // An unchanged pad is skipped, which avoids a needless repaint.
        if (plated == control.options().plated)
            return;
        control.options().plated = plated;
        control.repaint();
    };
    follow (wiring.dockedControl, "pad_bender");
    // One plate name per warp pad, in pad order. The loop runs over the pads, so there must not be
    // more pads than names.
    const char* padIds[] = { "pad1Panel", "pad2Panel", "pad3Panel", "pad4Panel" };
    auto& warpPads = wiring.warpPads();
    for (size_t i = 0; i < warpPads.size(); ++i)
        follow (warpPads[i], padIds[i]);

    wiring.veil.repaint();
}

void SkinApplier::applySkin()
{
    const auto next = skin::currentShared();
    if (next == nullptr)
        return;
    // On the first call without a shown skin, old and new are the same, so the remap finds
    // matching slots and changes no colour.
    const auto previous = shownSkin != nullptr ? shownSkin : next;
    shownSkin = next;

    // The shared colours are updated first because the captions, spectrum and scope styles below
    // read them.
    skin::applyPaletteToGlobals (next->main);
    wiring.mainLook.setPalette (next->chrome);
    wiring.valueBoxLook.setPalette (next->chrome);
    wiring.menuIconLook.setPalette (next->chrome);
    wiring.curveEditor.setPalette (next->main);
    wiring.curveEditor.repaint();

    // The pads' defaults are renewed before the text override further down, which starts from that
    // default palette and replaces two of its entries.
    zemra::DualXYControl::applyDefaultPalette (wiring.editor);
    remapColourSlots (wiring.editor, slotColours (*previous), slotColours (*next));

    const auto captionColour = colours::label.withAlpha (captionAlpha);
    for (auto* caption : wiring.captions)
        caption->setColour (juce::Label::textColourId, captionColour);

    if (next->main.textOnDark)
    {
        auto scheme = zemra::DualXYControl::defaultPalette();
        scheme[5] = *next->main.textOnDark;
        scheme[6] = *next->main.textOnDark;
        // setScheme repaints the pad and its pop-up when it has one. The docked control stands on
        // the same dark ground as the warp pads, so its captions take the same text.
        for (auto& pad : wiring.warpPads())
            pad.setScheme (scheme);
        wiring.dockedControl.setScheme (scheme);
    }

    syncPlateFlags();
    wiring.background.clear();

    sendSpectrumLook (wiring.scopes.getLookReadings().spectrumAlpha);
    // Starts from the scope's current style, so settings not assigned here survive the skin
    // change.
    scope::kit::ScopeView::Style look = wiring.scopes.getOscilloscope().getStyle();
    look.background = colours::scopeGround.getARGB();
    // A fully transparent value, so the centre line is not visible.
    look.centreLine = 0x00000000;
    look.trace1 = colours::input.getARGB();
    look.trace2 = colours::output.getARGB();
    look.extra1 = scopeExtraColour;
    look.extra2 = colours::textDim.getARGB();
    look.lineWidth = wiring.saved.oscTraceW;
    wiring.scopes.getOscilloscope().setStyle (look);

    wiring.scopes.updateScopeVisuals();
    wiring.scopes.applyScopeTraceColours();
    // The pop-up may keep its last picture in an image; that picture shows the old skin.
    if (auto* popup = wiring.fullAreaPopup())
    {
        if (auto* cached = popup->getCachedComponentImage())
            cached->releaseResources();
        popup->repaint();
    }
    wiring.editor.repaint();
    wiring.content.repaint();
}

void SkinApplier::syncBakedVeil()
{
    // A hidden veil counts as alpha 0, so hiding it also clears it from the background.
    const float alpha = wiring.veil.isVisible() ? wiring.veil.getAlpha() : 0.0f;
    // Only the area the background reports as changed is repainted; an empty one means the picture
    // already matches.
    if (const auto dirty = wiring.background.syncVeil (wiring.veil.getBounds(), alpha); !dirty.isEmpty())
        wiring.content.repaint (dirty);
}

// The full scope's bounds win once it has been given any; until then the plate belongs to the
// scroll scope's area.
juce::Rectangle<int> SkinApplier::oscPlateArea()
{
    const auto& fullScope = wiring.scopes.fullScopeMode().getFullScopeView();
    return !fullScope.getBounds().isEmpty() ? fullScope.getBounds() : wiring.scopes.getScrollScope().getBounds();
}

} // namespace shaper::ui
