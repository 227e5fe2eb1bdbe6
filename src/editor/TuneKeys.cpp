/*
 * Applies the tune registry's entries to the editor: bounds, visibility, texts and fonts, all
 * looked up by string key. Two tables are involved: componentsByKey, filled through addComponent,
 * serves the bounds, while the registry's own registrations serve visibility, texts and fonts.
 * registerTuneComponents carries components from the first to the second, so the table must be
 * filled before it runs. applyTuneOverrides then alternates keyed bounds with the editor's
 * placement steps, so that a step can build on what was tuned before it. Where an entry gives no
 * bounds, the layout's own result stands.
 */
#include "editor/TuneKeys.h"

#include "editor/EditorTuneDefaults.h"
#include "state/TuneKeys.h"
#include "state/TuneRegistry.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // A TextButton has no font setter of its own, so its tuned height is kept as a property on the
    // button.
    const juce::Identifier fontPxProperty{ "fontPx" };
    // Heights closer than this count as equal, which keeps repeated layout passes from setting the
    // same font again.
    constexpr float fontTolerance = 0.01f;

    const TuneEntry* entryFor (const juce::String& key)
    {
        return tuneRegistry().find (key);
    }

    // Leaves out untouched when it returns false. applyTuneOverrides depends on this: it passes
    // the layout's own rectangles and ignores the result, so an untuned area keeps its computed
    // place.
    bool entryBounds (const juce::String& key, juce::Rectangle<int>& out)
    {
        if (const auto* entry = entryFor (key); entry != nullptr && entry->hasBounds)
        {
            out = entry->bounds;
            return true;
        }
        return false;
    }

    // With no entry, or a font height of 0, tuned equals own and the label keeps the height it has
    // at that moment.
    void applyLabelFont (juce::Label& label, const TuneEntry* entry)
    {
        const float own = label.getFont().getHeight();
        const float tuned = (entry != nullptr && entry->fontHeight > 0.0f) ? entry->fontHeight : own;
        if (std::abs (own - tuned) > fontTolerance)
            label.setFont (label.getFont().withHeight (std::clamp (tuned, 0.1f, 10000.0f)));
    }

    void applyTextAndFont (juce::Component& component, const TuneEntry* entry)
    {
        // The first matching type decides and returns; a component that is neither label, button
        // nor slider is left as it is.
        if (auto* label = dynamic_cast<juce::Label*> (&component))
        {
            // The text is set without notification, so the label's listeners do not take a tuned
            // caption for an edit by the user.
            if (entry != nullptr && entry->overridesText() && entry->text != label->getText())
                label->setText (entry->text, juce::dontSendNotification);
            applyLabelFont (*label, entry);
            return;
        }
        if (auto* button = dynamic_cast<juce::Button*> (&component))
        {
            if (entry != nullptr && entry->overridesText() && entry->text != button->getButtonText())
            {
                button->setButtonText (entry->text);
                button->repaint();
            }
            // Other kinds of button take the tuned text but no font height.
            if (auto* textButton = dynamic_cast<juce::TextButton*> (button))
            {
                const auto& properties = textButton->getProperties();
                // The height in force is the stored property or, before one is stored, the
                // look-and-feel's font for the button's present height. If that font is 15 high
                // and the entry says 18, the first pass stores 18 and repaints; the next pass
                // reads 18 back and does nothing.
                const float own = properties.contains (fontPxProperty)
                                      ? (float) (double) properties[fontPxProperty]
                                      : textButton->getLookAndFeel()
                                            .getTextButtonFont (*textButton, textButton->getHeight())
                                            .getHeight();
                const float tuned = (entry != nullptr && entry->fontHeight > 0.0f) ? entry->fontHeight : own;
                if (std::abs (own - tuned) > fontTolerance)
                {
                    textButton->getProperties().set (fontPxProperty, (double) tuned);
                    textButton->repaint();
                }
            }
            return;
        }
        if (auto* slider = dynamic_cast<juce::Slider*> (&component))
        {
            // A slider's value box is a child label. Only its font is tuned, never its text, since
            // that text is the slider's value; the first label found is taken.
            for (auto* child : slider->getChildren())
                if (auto* valueBox = dynamic_cast<juce::Label*> (child))
                {
                    applyLabelFont (*valueBox, entry);
                    break;
                }
        }
    }

    // The controls a tune entry may place by key, in the order the layout places them.
    constexpr const char* controlKeys[]{ "presetPrevBtn",
                                         "presetMenuBtn",
                                         "presetNextBtn",
                                         "presetSaveBtn",
                                         "osLabel",
                                         "osBox",
                                         "stereoRingIcon",
                                         "ceilBtn",
                                         "inLabel",
                                         "normalizeButton",
                                         "driveNormBtn",
                                         "peakLabel",
                                         "inGain",
                                         "kneeLabel",
                                         "kneeKnob",
                                         "detailLabel",
                                         "dpOn",
                                         "dpEqBtn",
                                         "dpCutoffLabel",
                                         "dpCutoff",
                                         "dpAmountLabel",
                                         "dpAmount",
                                         "dpMixLabel",
                                         "dpMixKnob",
                                         "dockedGizmo",
                                         "tRLabel",
                                         "tR",
                                         "curveTimeLabel",
                                         "curveTimeKnob",
                                         "curveTimeGrLabel",
                                         "curveTimeAsymBtn",
                                         "curveTimeLookKnob",
                                         "curveTimeLookLabel",
                                         "curveTimeAtkKnob",
                                         "curveTimeAtkLabel",
                                         "curveTimeScSrcBtn",
                                         "outLabel",
                                         "autoGain",
                                         "outPeakLabel",
                                         "outGain",
                                         "outKneeLabel",
                                         "outCeilKneeSlider",
                                         "outDetailLabel",
                                         "outDpBtn",
                                         "outDpEqBtn",
                                         "outDpCutoffLabel",
                                         "outDpCutoff",
                                         "outDpAmountLabel",
                                         "outDpAmount",
                                         "outDpCharacterLabel",
                                         "outDpCharacter",
                                         "framesCaption",
                                         "saveFrameBtn",
                                         "gridRevealSlider",
                                         "morphRevealSlider",
                                         "deltaButton",
                                         "dcBlockBtn",
                                         "mixLabel",
                                         "mixKnob",
                                         "spectrum" };
    // These keys include stageGlyph, so they are applied before placeStageGlyphFollowers, which
    // puts its controls beside that glyph.
    constexpr const char* glyphAndStripKeys[]{
        "scopeOpacitySlider", "bipolarGlyph",      "resetCluster",   "scopeEye",    "waterfallBtn",
        "slideReadBtn",       "inGainReadout",     "outGainReadout", "bandInStrip", "bandInStripLabel",
        "bandOutStrip",       "bandOutStripLabel", "pad1Widget",     "pad2Widget",  "pad3Widget",
        "pad4Widget",         "invLinkBtn",        "miniGrid",       "drawModeBtn", "stageGlyph"
    };

    // Each registered component shows or hides as its entry says (mode 0 follows the entry both
    // ways, others are only hidden by it) and takes the entry's text and font.
    void applyTuneVisibilityAndTexts()
    {
        for (const auto& registration : tuneComponents())
        {
            auto* component = registration.component.getComponent();
            if (component == nullptr)
                continue;
            const auto* entry = entryFor (registration.key);
            const bool hidden = entry != nullptr && entry->hidden;
            // In mode 0 a missing entry also means visible, so a component hidden elsewhere is
            // shown again by the next pass. In the other modes nothing here ever shows a
            // component.
            if (registration.mode == 0)
                component->setVisible (!hidden);
            else if (hidden)
                component->setVisible (false);
        }
        // Hidden components get their text and font as well, so both are already right if
        // something shows them later.
        for (const auto& registration : tuneComponents())
            if (auto* component = registration.component.getComponent())
                applyTextAndFont (*component, entryFor (registration.key));
    }
} // namespace

// The wiring holds references to the layout result and the content, so both must outlive this
// object.
TuneKeys::TuneKeys (Wiring wiringToUse)
    : wiring (std::move (wiringToUse))
{
}

void TuneKeys::addComponent (const char* key, juce::Component& component)
{
    // The table keeps a plain pointer and has no removal, so the component must stay alive as long
    // as the table is used.
    componentsByKey[key] = &component;
}

juce::Component* TuneKeys::componentForKey (const juce::String& key) const
{
    const auto found = componentsByKey.find (key);
    return found == componentsByKey.end() ? nullptr : found->second;
}

// Rows with a negative mode are skipped, and so are keys the table has no component for. A
// component added after this call is not registered until the method runs again.
void TuneKeys::registerTuneComponents()
{
    for (const auto& row : editorTuneDefaults())
        if (row.mode >= 0)
            if (auto* component = componentForKey (row.key))
                registerTuneComponentWithMode (row.key, *component, row.mode);
}

bool TuneKeys::tunedBounds (const juce::String& key, juce::Rectangle<int>& bounds)
{
    return entryBounds (key, bounds);
}

// Does nothing when the key has no component or its entry has no bounds, so callers can run
// through whole key lists without checking them.
void TuneKeys::applyKeyedBounds (const char* key) const
{
    juce::Rectangle<int> bounds;
    if (auto* component = componentForKey (key); component != nullptr && entryBounds (key, bounds))
        component->setBounds (bounds);
}

// Must run after the layout pass has filled the layout result and placed the components, since it
// only replaces what the entries name. The order inside matters: each placement step follows the
// overrides it builds on, and moving a step ahead of them would make it work from untuned
// positions.
void TuneKeys::applyTuneOverrides()
{
    auto& layout = wiring.layout;

    // Header and the pop-up layers
    for (const char* key : { "titleLabel", "subtitleLabel", "undoBtn", "redoBtn", "settingsBtn" })
        applyKeyedBounds (key);
    wiring.placePopupLayers();

    for (const char* key : controlKeys)
        applyKeyedBounds (key);

    // This changes the rectangle in the layout result, not a component; the next step hands the
    // area on to the curve editor and what follows it.
    entryBounds ("curveEditor", layout.curveArea);
    wiring.placeCurveAreaFollowers();

    for (const char* key :
         { "bipolarButton", "editAButton", "editBButton", "resetCurveButton", "smoothLabel", "smoothKnob" })
        applyKeyedBounds (key);

    wiring.placeCurveMixGroup();

    for (const char* key : glyphAndStripKeys)
        applyKeyedBounds (key);

    wiring.placeStageGlyphFollowers();

    // The panels are retuned in the layout result as well, ahead of placeOscPanel, which works
    // from the retuned panels.
    for (size_t i = 0; i < layout.panelRects.size(); ++i)
        entryBounds (panelKey ((int) i), layout.panelRects[i]);
    wiring.placeOscPanel();
    for (size_t j = 0; j < layout.padPanelRects.size(); ++j)
        entryBounds (padPanelKey ((int) j), layout.padPanelRects[j]);

    // Fonts have to be applied before fitGainValueBoxes, which fits the value boxes to them.
    applyTuneVisibilityAndTexts();
    wiring.fitGainValueBoxes();

    wiring.repaint();
}

// Panels are searched first, so a panel id wins over a component registered under the same key.
// The comparison uses panelId and padPanelId, whereas the tune entries are looked up by panelKey
// and padPanelKey.
juce::Rectangle<int> TuneKeys::elementRectForKey (const juce::String& key) const
{
    const auto& layout = wiring.layout;
    for (size_t i = 0; i < layout.panelRects.size(); ++i)
        if (panelId ((int) i) == key)
            return layout.panelRects[i];
    for (size_t j = 0; j < layout.padPanelRects.size(); ++j)
        if (padPanelId ((int) j) == key)
            return layout.padPanelRects[j];

    const auto& content = wiring.content;
    // This asks the registry rather than componentsByKey, so a component that is only in the table
    // is not found.
    auto* component = tuneComponentForKey (key);
    // The parent check also protects the loop below: a component outside the content would never
    // reach it, and the walk would end on a null parent.
    if (component == nullptr || !content.isParentOf (component) || component->getWidth() <= 0 ||
        component->getHeight() <= 0)
        return {};
    // One hidden ancestor is enough to make the element count as not shown. The content's own
    // visibility is not tested.
    for (const auto* c = component; c != &content; c = c->getParentComponent())
        if (!c->isVisible())
            return {};
    // A component's bounds are relative to its parent, hence the conversion from there: bounds at
    // (5, 5) in a parent at (100, 40) of the content come out at (105, 45).
    return content.getLocalArea (component->getParentComponent(), component->getBounds());
}

} // namespace shaper::ui
