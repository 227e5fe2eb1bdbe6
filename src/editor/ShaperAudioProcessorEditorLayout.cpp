#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/EditorTuneDefaults.h"
#include "state/TuneKeys.h"
#include "state/TuneRegistry.h"
#include "ui/ComponentProperties.h"

#include <algorithm>
#include <cmath>

namespace shaper
{
namespace
{
    const juce::Identifier fontPxProperty{ "fontPx" };
    constexpr float fontTolerance = 0.01f;
    constexpr int pickerBottomLimit = 938;
    constexpr int pickerRightEdge = 905;
    constexpr int pickerGapBelowButton = 6;
    constexpr int smallestDockedPickerHeight = 120;

    void place (juce::Component& component, int x, int y, int width, int height)
    {
        component.setBounds (x, y, width, height);
    }

    // The largest square centred in the rectangle, offsets halved toward zero.
    juce::Rectangle<int> centredSquare (juce::Rectangle<int> r)
    {
        const int side = std::min (r.getWidth(), r.getHeight());
        return { r.getX() + (r.getWidth() - side) / 2, r.getY() + (r.getHeight() - side) / 2, side, side };
    }

    const ui::TuneEntry* entryFor (const juce::String& key)
    {
        return ui::tuneRegistry().find (key);
    }

    bool entryBounds (const juce::String& key, juce::Rectangle<int>& out)
    {
        if (const auto* entry = entryFor (key); entry != nullptr && entry->hasBounds)
        {
            out = entry->bounds;
            return true;
        }
        return false;
    }

    void applyLabelFont (juce::Label& label, const ui::TuneEntry* entry)
    {
        const float own = label.getFont().getHeight();
        const float tuned = (entry != nullptr && entry->fontHeight > 0.0f) ? entry->fontHeight : own;
        if (std::abs (own - tuned) > fontTolerance)
            label.setFont (label.getFont().withHeight (std::clamp (tuned, 0.1f, 10000.0f)));
    }

    void applyTextAndFont (juce::Component& component, const ui::TuneEntry* entry)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&component))
        {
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
            if (auto* textButton = dynamic_cast<juce::TextButton*> (button))
            {
                const auto& properties = textButton->getProperties();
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
        for (const auto& registration : ui::tuneComponents())
        {
            auto* component = registration.component.getComponent();
            if (component == nullptr)
                continue;
            const auto* entry = entryFor (registration.key);
            const bool hidden = entry != nullptr && entry->hidden;
            if (registration.mode == 0)
                component->setVisible (!hidden);
            else if (hidden)
                component->setVisible (false);
        }
        for (const auto& registration : ui::tuneComponents())
            if (auto* component = registration.component.getComponent())
                applyTextAndFont (*component, entryFor (registration.key));
    }
} // namespace

void ShaperAudioProcessorEditor::resized()
{
    sizer.rememberSize();

    const float scale =
        std::min ((float) getHeight() / (float) ui::designHeight, (float) getWidth() / (float) ui::designWidth);
    const int shownWidth = juce::roundToInt ((float) ui::designWidth * scale);
    const int shownHeight = juce::roundToInt ((float) ui::designHeight * scale);
    content.setBounds (0, 0, ui::designWidth, ui::designHeight);
    content.setTransform (juce::AffineTransform::scale (scale).translated ((float) ((getWidth() - shownWidth) / 2),
                                                                           (float) ((getHeight() - shownHeight) / 2)));
}

void ShaperAudioProcessorEditor::placeRow (juce::Rectangle<int> row, juce::Component& label, juce::Component& control)
{
    const int x = row.getX(), y = row.getY(), w = row.getWidth(), h = row.getHeight();
    const int labelWidth = std::min ({ w * 46 / 100, 66, w });
    place (label, x, y, labelWidth, h);
    place (control, x + labelWidth + 1, y + 2, std::max (0, w - labelWidth - 2), std::max (0, h - 4));
}

void ShaperAudioProcessorEditor::runLayoutPass()
{
    dividerXs.clear();
    panelRects.clear();
    padPanelRects.clear();

    placeHeader();
    placeInputColumn();
    placeOutputColumn();
    placeCentreColumn();

    applyTuneOverrides();

    placeFollowers();
    placeOscPanel();
    spectrumCopy = scopes.getSpectrumView().getBounds();
    const int stripTopY = panelRects.empty() ? scopes.getSpectrumView().getY() : panelRects[0].getY();
    fullWidthScopeStrip = { 0, stripTopY, ui::designWidth,
                            std::max (0, scopes.getSpectrumView().getBottom() - stripTopY) };

    // The background bake reads the finished layout.
    skinBackground.setPanels ({ panelRects, padPanelRects, dividerXs, dividerTop });
    skinApplication.syncBakedVeil();
    skinBackground.rebake();
    // An open tour's holes sit over controls that may just have moved.
    if (overlayLayer.getTourOverlay().isOpen())
        overlayLayer.getTourOverlay().refreshHoles();
    content.repaint();
}

void ShaperAudioProcessorEditor::placeHeader()
{
    place (captions[0], 8, 8, 82, 32);
    place (captions[1], 90, 17, 86, 23);
    place (historyButtons.undoButton(), 184, 13, 46, 22);
    place (historyButtons.redoButton(), 234, 13, 46, 22);
    place (overlayLayer.getSettingsButton(), 314, 13, 24, 22);
    place (levelStrip.controls().osBox(), 841, 12, 62, 24);
    place (captions[14], 763, 8, 78, 32);
    place (presetLibraryBar.prevButton(), 441, 13, 22, 22);
    place (presetLibraryBar.menuButton(), 465, 12, 108, 24);
    place (presetLibraryBar.nextButton(), 575, 13, 22, 22);
    place (presetLibraryBar.saveButton(), 605, 13, 46, 22);
}

void ShaperAudioProcessorEditor::placeInputColumn()
{
    auto& level = levelStrip.controls();
    dividerTop = 46.0f;
    dividerBottom = 936.0f;
    panelRects.push_back ({ 8, 46, 190, 890 });
    dividerXs.push_back (204.0f);
    place (captions[2], 8, 46, 190, 24);
    place (level.normalizeButton(), 150, 49, 44, 18);
    captions[5].setVisible (false);
    place (captions[6], 8, 70, 190, 42);
    place (level.inGain(), 68, 114, 70, 382);
    levelStrip.placeAtFader (false, level.inGain());
    panelRects.push_back ({ 8, 812, 190, 124 });
    captions[22].setVisible (true);
    place (captions[22], 16, 818, 174, 16);
    place (radialKnob, 76, 855, 54, 54);

    const juce::Rectangle<int> dockSquare (14, 626, 178, 178);
    dockedGizmo.setBounds (dockSquare);
    padPanelRects.push_back (dockSquare);

    placeRow ({ 14, 498, 178, 23 }, captions[15], kneeKnob);
    captions[8].setVisible (true);
    place (level.dpOn(), 147, 529, 44, 20);
    place (level.dpEqBtn(), 115, 529, 30, 20);
    place (captions[8], 14, 528, 100, 22);
    placeRow ({ 14, 550, 178, 23 }, captions[7], level.dpCutoff());
    placeRow ({ 14, 573, 178, 23 }, captions[9], level.dpAmount());
    placeRow ({ 14, 596, 178, 23 }, captions[10], level.dpMixKnob());
}

void ShaperAudioProcessorEditor::placeOutputColumn()
{
    auto& level = levelStrip.controls();
    panelRects.push_back ({ 713, 46, 190, 890 });
    dividerXs.push_back (707.0f);
    place (captions[4], 713, 46, 190, 24);
    place (level.autoGain(), 843, 47, 56, 32);
    captions[20].setVisible (false);
    place (captions[21], 713, 70, 188, 42);
    place (level.outGain(), 773, 114, 70, 382);
    levelStrip.placeAtFader (true, level.outGain());
    level.ceilBtn().toFront (false);
    panelRects.push_back ({ 713, 812, 190, 124 });
    place (level.deltaButton(), 720, 817, 48, 36);
    place (level.dcBlockBtn(), 720, 855, 48, 36);
    place (captions[12], 776, 816, 82, 16);
    place (level.mixKnob(), 776, 833, 82, 98);
    place (dockSet.glide().knob(), 864, 817, 32, 56);
    place (stageSide.glyphs().getTameGlyph(), 863, 876, 34, 34);
    place (curveMixSlider, 864, 914, 32, 17);
    panelRects.push_back ({ 713, 626, 190, 178 });
    place (curveParts.framesCaption(), 725, 636, 166, 26);
    place (curveParts.saveFrameButton(), 731, 664, 154, 30);
    place (gridRevealSlider, 725, 704, 166, 22);
    place (morphRevealSlider, 725, 730, 166, 22);
    place (miniGrid, 725, 752, 166, 42);

    placeRow ({ 719, 498, 178, 23 }, level.outKneeLabel(), level.outCeilKneeSlider());
    level.outDetailLabel().setVisible (true);
    place (level.outDpBtn(), 852, 529, 44, 20);
    place (level.outDpEqBtn(), 820, 529, 30, 20);
    place (level.outDetailLabel(), 719, 528, 100, 22);
    placeRow ({ 719, 550, 178, 23 }, level.outDpCutoffLabel(), level.outDpCutoff());
    placeRow ({ 719, 573, 178, 23 }, level.outDpAmountLabel(), level.outDpAmount());
    placeRow ({ 719, 596, 178, 23 }, level.outDpCharacterLabel(), level.outDpCharacter());
}

// The centre column: scope strip, spectrum, glyph row, curve area, pads, and the readouts over the
// gain faders.
void ShaperAudioProcessorEditor::placeCentreColumn()
{
    auto& level = levelStrip.controls();
    constexpr int centreX = 206, centreWidth = 499, centreTop = 46, centreHeight = 890;
    const int scopeHeight = std::min (centreHeight, 60);
    panelRects.push_back ({ centreX, centreTop, centreWidth, scopeHeight });
    const int spectrumHeight = std::min (centreHeight - scopeHeight, 126);
    const juce::Rectangle<int> spectrumArea (centreX, centreTop + scopeHeight, centreWidth, spectrumHeight);
    scopes.getSpectrumView().setBounds (spectrumArea);
    eqDock.getSpectrumOverlay().setBounds (spectrumArea);
    panelRects.push_back (spectrumArea);
    captions[3].setVisible (false);

    const int remaining = centreHeight - scopeHeight - spectrumHeight;
    const int gapAbove = std::min (remaining, 6);
    const int rowTop = centreTop + scopeHeight + spectrumHeight + gapAbove;
    const int rowHeight = std::min (remaining - gapAbove, 26);
    auto& glyphs = stageSide.glyphs();
    place (glyphs.getBipolarGlyph(), 207, rowTop + (rowHeight - 24) / 2, 24, 24);
    place (glyphs.getStereoRing(), 237, rowTop + (rowHeight - 28) / 2, 28, 28);
    place (scopes.chrome().getScopeEye(), 680, rowTop + (rowHeight - 24) / 2, 24, 24);
    place (glyphs.getResetCluster(), 627, rowTop + (rowHeight - 24) / 2, 46, 24);
    const int stripTop = rowTop + 3;
    const int stripHeight = std::max (0, rowHeight - 6);
    const int normHeight = std::min (stripHeight, 22);
    place (bandInStripLabel, 276, stripTop, 20, stripHeight);
    place (level.driveNormBtn(), 408, stripTop + (stripHeight - normHeight) / 2, 32, normHeight);
    place (bandInStrip, 296, stripTop, 109, stripHeight);
    place (bandOutStripLabel, 445, stripTop, 20, stripHeight);
    place (bandOutStrip, 465, stripTop, 145, stripHeight);
    place (invLinkBtn, bandOutStrip.getRight() + 4, bandOutStrip.getY(), 40, bandOutStrip.getHeight());

    const int belowRow = remaining - gapAbove - rowHeight;
    const int gapBelow = std::min (belowRow, 4);
    const int bottomHeight = std::min (belowRow - gapBelow, 124);
    const juce::Rectangle<int> bottomStrip (centreX, centreTop + centreHeight - bottomHeight, centreWidth,
                                            bottomHeight);
    const int curveSpace = belowRow - gapBelow - bottomHeight;
    const int side = std::min (curveSpace, centreWidth);
    curveArea = { centreX + (centreWidth - side) / 2, rowTop + rowHeight + gapBelow + (curveSpace - side) / 2, side,
                  side };
    placeCurveAreaFollowers();
    panelRects.push_back (curveArea);
    captions[17].setVisible (false);
    captions[18].setVisible (false);
    captions[19].setVisible (false);

    const int slotWidth = bottomStrip.getWidth() / (int) padSide.getWarpPads().size();
    auto rest = bottomStrip;
    for (auto& pad : padSide.getWarpPads())
    {
        const auto slot = rest.removeFromLeft (std::min (slotWidth, rest.getWidth()));
        const juce::Rectangle<int> panel (slot.getX() + 3, slot.getY() + 3, std::max (0, slot.getWidth() - 6),
                                          std::max (0, slot.getHeight() - 6));
        padPanelRects.push_back (panel);
        pad.setBounds (centredSquare (panel));
    }

    place (scopes.chrome().getWaterfallButton(), scopes.getSpectrumView().getX() + 1,
           scopes.getSpectrumView().getBottom() - 15, 30, 14);
    place (level.slideReadBtn(), 18, 920, 52, 18);
    place (level.inGainReadout(), level.inGain().getX() + level.inGain().getWidth() / 2 - 42,
           level.inGain().getY() - 24, 84, 22);
    place (level.outGainReadout(), level.outGain().getX() + level.outGain().getWidth() / 2 - 42,
           level.outGain().getY() - 24, 84, 22);
}

void ShaperAudioProcessorEditor::placeFollowers()
{
    levelStrip.placeAtFader (false, levelStrip.controls().inGain());
    levelStrip.placeAtFader (true, levelStrip.controls().outGain());
    const auto curveBounds = curveParts.getCurveEditor().getBounds();
    scopes.chrome().getScopeFloor().setBounds (curveBounds);
    scopes.getOscilloscope().setBounds (curveBounds);
    scopes.getVectorscope().setBounds (curveBounds);
    eqDock.getSpectrumOverlay().setBounds (scopes.getSpectrumView().getBounds());
    scopes.chrome().getWaterfallButton().toFront (false);
}

void ShaperAudioProcessorEditor::placeCurveAreaFollowers()
{
    const juce::ScopedValueSetter<bool> guard (placingFollowers, true);
    curveParts.getCurveEditor().setBounds (curveArea);
    curveParts.getLinkBadge().setBounds (curveArea.getX() + 6, curveArea.getY() + 6, 58, 16);
    gridPad.setBounds (curveArea);
    morphPad.setBounds (curveArea);
    scopes.fullScopeMode().placeFullScopePanel();
    scopes.chrome().getScopeFloor().setBounds (curveArea);
    scopes.getOscilloscope().setBounds (curveArea);
    scopes.getVectorscope().setBounds (curveArea);
    stageSide.overview().getStageOverview().setBounds (curveArea);
}

void ShaperAudioProcessorEditor::placeOscPanel()
{
    for (size_t i = 0; i < panelRects.size(); ++i)
        if (ui::panelId ((int) i) == "panel_osc")
        {
            oscPanel = panelRects[i];
            scopeExtent = { oscPanel.getX(), oscPanel.getY(), oscPanel.getWidth(),
                            std::max (0, scopes.getSpectrumView().getBottom() - oscPanel.getY()) };
            scopes.layoutScopeArea();
            scopes.fullScopeMode().placeFullScopePanel();
            return;
        }
}

void ShaperAudioProcessorEditor::applyTuneOverrides()
{
    auto keyedBounds = [this] (const char* key)
    {
        juce::Rectangle<int> bounds;
        if (auto* component = componentForKey (key); component != nullptr && entryBounds (key, bounds))
            component->setBounds (bounds);
    };

    // Header and the pop-up layers
    for (const char* key : { "titleLabel", "subtitleLabel", "undoBtn", "redoBtn", "settingsBtn" })
        keyedBounds (key);
    overlayLayer.fillHost();
    popupLayer.setBounds (content.getLocalBounds());
    overlayLayer.placeFullAreaPopup();

    for (const char* key : controlKeys)
        keyedBounds (key);

    entryBounds ("curveEditor", curveArea);
    placeCurveAreaFollowers();

    for (const char* key :
         { "bipolarButton", "editAButton", "editBButton", "resetCurveButton", "smoothLabel", "smoothKnob" })
        keyedBounds (key);

    placeCurveMixGroup();

    for (const char* key : glyphAndStripKeys)
        keyedBounds (key);

    juce::Rectangle<int> bounds;
    const auto& stageGlyph = stageSide.overview().getStageGlyph();
    auto& compGlyph = stageSide.glyphs().getCompGlyph();
    if (entryBounds ("compGlyph", bounds))
        compGlyph.setBounds (bounds);
    else
        compGlyph.setBounds (stageGlyph.getRight() + 6, stageGlyph.getY(),
                             std::max (0, (int) std::round (1.5 * stageGlyph.getHeight())), stageGlyph.getHeight());
    if (entryBounds ("overSlopeSlider", bounds))
        overSlopeSlider.setBounds (bounds);
    else
        overSlopeSlider.setBounds (compGlyph.getRight() + 4, compGlyph.getY(), std::max (0, compGlyph.getHeight()),
                                   compGlyph.getHeight());

    for (size_t i = 0; i < panelRects.size(); ++i)
        entryBounds (ui::panelKey ((int) i), panelRects[i]);
    placeOscPanel();
    for (size_t j = 0; j < padPanelRects.size(); ++j)
        entryBounds (ui::padPanelKey ((int) j), padPanelRects[j]);

    applyTuneVisibilityAndTexts();
    levelStrip.controls().fitGainValueBoxes();

    repaint();
}

// The curve-mix group: the TAME glyph square above the curve-mix slider inside their panel.
void ShaperAudioProcessorEditor::placeCurveMixGroup()
{
    auto& tameGlyph = stageSide.glyphs().getTameGlyph();
    juce::Rectangle<int> group = tameGlyph.getBounds().getUnion (curveMixSlider.getBounds());
    entryBounds ("curveMixKnob", group);
    const int n = group.getHeight() + 46;
    const int c = std::min (std::clamp (n / 4, 14, 24), n);
    const int k = std::min (group.getWidth(), n - c);
    juce::Rectangle<int> glyph (group.getX() + (group.getWidth() - k) / 2, group.getY() + (n - c - k) / 2, k, k);
    entryBounds ("tameGlyph", glyph);
    juce::Rectangle<int> panel (group.getX(), group.getY() + n - c, group.getWidth(), c);
    entryBounds ("panel_tame", panel);
    juce::Rectangle<int> slider (panel.getX() + 2, panel.getY() + 2, std::max (0, panel.getWidth() - 4),
                                 std::max (0, panel.getHeight() - 4));
    entryBounds ("curveMixSlider", slider);
    const juce::Rectangle<int> inner (panel.getX() + 5, panel.getY() + 5, std::max (0, panel.getWidth() - 10),
                                      std::max (0, panel.getHeight() - 10));
    tameGlyph.setBounds (centredSquare (glyph.getIntersection (inner)));
    auto clipped = slider.getIntersection (inner);
    const int sliderBottom = clipped.getBottom();
    if (tameGlyph.getBottom() > clipped.getY())
        clipped.setY (tameGlyph.getBottom());
    clipped.setHeight (std::max (0, sliderBottom - clipped.getY()));
    curveMixSlider.setBounds (clipped);
}

juce::Rectangle<int> ShaperAudioProcessorEditor::elementRectForKey (const juce::String& key) const
{
    for (size_t i = 0; i < panelRects.size(); ++i)
        if (ui::panelId ((int) i) == key)
            return panelRects[i];
    for (size_t j = 0; j < padPanelRects.size(); ++j)
        if (ui::padPanelId ((int) j) == key)
            return padPanelRects[j];

    auto* component = ui::tuneComponentForKey (key);
    if (component == nullptr || !content.isParentOf (component) || component->getWidth() <= 0 ||
        component->getHeight() <= 0)
        return {};
    for (auto* c = component; c != &content; c = c->getParentComponent())
        if (!c->isVisible())
            return {};
    return content.getLocalArea (component->getParentComponent(), component->getBounds());
}

void ShaperAudioProcessorEditor::placeSkinPicker (ui::SkinPicker& picker)
{
    auto& level = levelStrip.controls();
    const auto outPanel = elementRectForKey ("panel_OUT");
    if (!outPanel.isEmpty())
    {
        const auto y = outPanel.getY();
        auto height = std::min (pickerBottomLimit - y, picker.getHeight());
        if (!level.outGain().getBounds().isEmpty())
        {
            const auto sliderBottom =
                content.getLocalArea (&level.outGain(), level.outGain().getLocalBounds()).getBottom();
            const auto limit = sliderBottom - level.outGain().getTextBoxHeight() - 2 - y;
            height = std::min (pickerBottomLimit - y, std::max (smallestDockedPickerHeight, limit));
        }
        picker.setBounds (outPanel.getX(), y, outPanel.getWidth(), height);
    }
    else
    {
        const auto button =
            content.getLocalArea (&overlayLayer.getSettingsButton(), overlayLayer.getSettingsButton().getLocalBounds());
        const auto y = button.getBottom() + pickerGapBelowButton;
        picker.setBounds (pickerRightEdge - picker.getWidth(), y, picker.getWidth(),
                          std::min (pickerBottomLimit - y, picker.getHeight()));
    }
}

juce::Rectangle<int> ShaperAudioProcessorEditor::frameGridEditorArea() const
{
    // The wavetable editor rises above the curve area by this much, never above the content.
    constexpr int frameGridRaise = 204;
    auto area = content.getLocalArea (&curveParts.getCurveEditor(), curveParts.getCurveEditor().getLocalBounds());
    area.setTop (std::max (area.getY() - frameGridRaise, 0));
    return area;
}

} // namespace shaper
