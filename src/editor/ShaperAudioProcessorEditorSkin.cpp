/*
 * Carries a change of skin into the editor. applySkin sends the new palette to the global colours,
 * the look-and-feels and the curve editor, then remapColourSlots walks the component tree and
 * swaps colours it can trace to the old palette for those in the same place of the new one.
 * shownSkin keeps the skin last applied, so that the next change knows what to map from.
 * syncPlateFlags then settles the looks that depend on the skin's plates.
 */
#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/SkinLibrary.h"

#include <cmath>

namespace shaper
{
namespace
{
    constexpr int scopeLargeMode = 2;
    constexpr juce::uint8 captionAlpha = 0xcc;
    constexpr juce::uint8 spectrumFillAlpha = 0x30;
    constexpr juce::uint32 scopeExtraColour = 0xff6a6a72;
    // JUCE keeps a colour set with setColour as a component property under this prefix, followed
    // by the colour id in hex.
    const juce::String colourPrefix{ "jcclr_" };
    const juce::String slotPrefix{ "jcslot_" };

    juce::Colour shifted (juce::Colour c, int red, int green, int blue)
    {
        // Clamped before the cast, since a plain cast to uint8 would wrap: 250 + 35 gives 255
        // here, not 29.
        const auto channel = [] (int value) { return (juce::uint8) std::clamp (value, 0, 255); };
        return juce::Colour (channel (c.getRed() + red), channel (c.getGreen() + green), channel (c.getBlue() + blue),
                             (juce::uint8) 0xff);
    }

    // The order is the mapping: an index must stand for the same role in the old and the new list.
    // A palette gives 19 named and 6 derived colours, so the main one fills slots 0 to 24 and
    // chrome 25 to 49.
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

    // Alpha is left out so that a translucent variant of a palette colour still finds its slot.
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

std::vector<juce::Colour> ShaperAudioProcessorEditor::slotColours (const ui::skin::Skin& skin)
{
    std::vector<juce::Colour> slots;
    slots.reserve (50);
    appendSlots (slots, skin.main);
    appendSlots (slots, skin.chrome);
    return slots;
}

// Recolours one component, then its children. The slot remembered from an earlier run is preferred
// to a search by colour: if slots 1 and 2 look alike in one skin, a search finds 1 for both, and a
// colour from slot 2 would go astray in the next skin.
void ShaperAudioProcessorEditor::remapColourSlots (juce::Component& component,
                                                   const std::vector<juce::Colour>& oldSlots,
                                                   const std::vector<juce::Colour>& newSlots)
{
    struct Change
    {
        int id;
        juce::Colour colour;
        int slot;
    };
    // Changes are gathered first and applied after the loop, because setColour and set write to
    // the very property set being walked.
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

        int slot = properties.getWithDefault (slotPrefix + hex, -1);
        // A remembered slot counts only while its old colour still matches; if the colour was set
        // to something else since, the search decides again.
        if (!(slot >= 0 && slot < (int) oldSlots.size() && sameRgb (oldSlots[(size_t) slot], c)))
        {
            const auto found = std::find_if (oldSlots.begin(), oldSlots.end(),
                                             [c] (juce::Colour candidate) { return sameRgb (candidate, c); });
            if (found == oldSlots.end())
                continue;
            slot = (int) std::distance (oldSlots.begin(), found);
        }
        // The component's own alpha is kept: a label at alpha 0xcc gets the new colour at 0xcc.
        if (slot < (int) newSlots.size())
            changes.push_back ({ id, newSlots[(size_t) slot].withAlpha (c.getAlpha()), slot });
    }
    for (const auto& change : changes)
    {
        component.setColour (change.id, change.colour);
        component.getProperties().set (slotPrefix + juce::String::toHexString (change.id), change.slot);
    }
    for (auto* child : component.getChildren())
        remapColourSlots (*child, oldSlots, newSlots);
}

juce::Colour ShaperAudioProcessorEditor::spectrumGroundColour (float opacity) const
{
    const auto ground = ui::colours::spectrumGround;
    if (ui::skin::hasPlate ("@spectrum") || opacity <= 0.0f)
        return ground.withAlpha ((juce::uint8) 0);
    if (opacity >= 1.0f)
        return ground.withAlpha ((juce::uint8) 0xff);
    // The opacity lies strictly between 0 and 1 here, so the product fits a byte: 0.4 gives 102.
    return ground.withAlpha ((juce::uint8) juce::roundToInt (opacity * 255.0f));
}

void ShaperAudioProcessorEditor::sendSpectrumLook (float opacity)
{
    namespace colours = ui::colours;
    spectrumLook.trace = colours::output.getARGB();
    spectrumLook.reference = colours::input.getARGB();
    spectrumLook.fill = colours::output.withAlpha (spectrumFillAlpha).getARGB();
    // The background goes into a copy, so this call leaves the one in spectrumLook as it was.
    auto sent = spectrumLook;
    sent.background = spectrumGroundColour (opacity).getARGB();
    scopes.getSpectrumView().setStyle (sent);
}

void ShaperAudioProcessorEditor::syncPlateFlags()
{
    scrollScopeVeil.setGround (ui::colours::spectrumGround, ui::skin::hasPlate ("panel_osc"));
    // JUCE draws nothing behind a component marked opaque, so it must fill its whole area; the
    // flag is therefore off in the large mode and under a plate.
    scrollScopeVeil.setOpaque (editorState.scopeMode() != scopeLargeMode && !scrollScopeVeil.isPlated());

    const bool spectrumPlated = ui::skin::hasPlate ("@spectrum");
    if (spectrumPlated != spectrumViewPlated)
    {
        spectrumViewPlated = spectrumPlated;
        sendSpectrumLook (scopes.getLookReadings().spectrumAlpha < 0.0f ? 1.0f
                                                                        : scopes.getLookReadings().spectrumAlpha);
    }

    // The curve editor leaves its own ground undrawn under a plate.
    curveEditor.setPanelFromSkin (ui::skin::hasPlate ("panel_curve"));

    const auto follow = [] (zemra::DualXYControl& control, const char* elementId)
    {
        const bool plated = ui::skin::hasPlate (elementId);
        if (plated == control.options().plated)
            return;
        control.options().plated = plated;
        control.repaint();
    };
    follow (dockedGizmo, "pad_bender");
    // Matched to warpPads by index, so that container must not grow past these four ids.
    const char* padIds[] = { "pad1Panel", "pad2Panel", "pad3Panel", "pad4Panel" };
    for (size_t i = 0; i < warpPads.size(); ++i)
        follow (warpPads[i], padIds[i]);

    scrollScopeVeil.repaint();
}

// The order matters. The globals are set first because the caption, spectrum and scope colours
// below are read from them, and the captions are coloured after the remap so that it cannot
// replace their colour. Without a current skin nothing changes.
void ShaperAudioProcessorEditor::applySkin()
{
    const auto next = ui::skin::currentShared();
    if (next == nullptr)
        return;
    // On the first run there is no old skin, so the new one maps onto itself: matched colours stay
    // and their slots are recorded.
    const auto previous = shownSkin != nullptr ? shownSkin : next;
    shownSkin = next;

    ui::skin::applyPaletteToGlobals (next->main);
    mainLookAndFeel.setPalette (next->chrome);
    valueBoxLookAndFeel.setPalette (next->chrome);
    menuIconLookAndFeel.setPalette (next->chrome);
    curveEditor.setPalette (next->main);
    curveEditor.repaint();

    zemra::DualXYControl::applyDefaultPalette (*this);
    remapColourSlots (*this, slotColours (*previous), slotColours (*next));

    const auto captionColour = ui::colours::label.withAlpha (captionAlpha);
    for (auto* caption : { &captions[2], &captions[4], &captions[3], &captions[8],
                           &levelStrip.controls().outDetailLabel(), &captions[17], &captions[18], &captions[19] })
        caption->setColour (juce::Label::textColourId, captionColour);

    if (next->main.textOnDark)
    {
        auto scheme = zemra::DualXYControl::defaultPalette();
        scheme[5] = *next->main.textOnDark;
        scheme[6] = *next->main.textOnDark;
        // setScheme repaints the pad and its pop-up when it has one. The docked control stands on
        // the same dark ground as the warp pads, so its captions take the same text.
        for (auto& pad : warpPads)
            pad.setScheme (scheme);
        dockedGizmo.setScheme (scheme);
    }

    syncPlateFlags();
    skinBackground.clear();

    sendSpectrumLook (scopes.getLookReadings().spectrumAlpha);
    scope::kit::ScopeView::Style look = scopes.getOscilloscope().getStyle();
    look.background = ui::colours::scopeGround.getARGB();
    look.centreLine = 0x00000000;
    look.trace1 = ui::colours::input.getARGB();
    look.trace2 = ui::colours::output.getARGB();
    look.extra1 = scopeExtraColour;
    look.extra2 = ui::colours::textDim.getARGB();
    look.lineWidth = processor.editorSide().uiProperties().oscTraceW;
    scopes.getOscilloscope().setStyle (look);

    scopes.updateScopeVisuals();
    scopes.applyScopeTraceColours();
    // The pop-up may keep its last picture in an image; that picture shows the old skin.
    if (auto* popup = overlayLayer.getFullAreaPopup())
    {
        if (auto* cached = popup->getCachedComponentImage())
            cached->releaseResources();
        popup->repaint();
    }
    repaint();
    content.repaint();
}

void ShaperAudioProcessorEditor::syncBakedVeil()
{
    // A hidden veil counts as alpha 0, whatever alpha it holds. Only the area that syncVeil
    // returns is repainted.
    const float alpha = scrollScopeVeil.isVisible() ? scrollScopeVeil.getAlpha() : 0.0f;
    if (const auto dirty = skinBackground.syncVeil (scrollScopeVeil.getBounds(), alpha); !dirty.isEmpty())
        content.repaint (dirty);
}

juce::Rectangle<int> ShaperAudioProcessorEditor::oscPlateArea()
{
    // The full scope counts once it has bounds; while they are empty, the scroll scope's area is
    // used.
    const auto& fullScope = scopes.fullScopeMode().getFullScopeView();
    return !fullScope.getBounds().isEmpty() ? fullScope.getBounds() : scopes.getScrollScope().getBounds();
}

} // namespace shaper
