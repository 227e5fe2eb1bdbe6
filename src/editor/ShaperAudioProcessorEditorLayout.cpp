/*
 * Lays the editor out in fixed design coordinates on the content component, and one scaling
 * transform fits that content to the window. The layout pass empties the shared lists in
 * layoutResult, lets the header and column methods place components and append panel rectangles,
 * and then applies the tune overrides. Only after that does it place what must follow the
 * overridden bounds and pass the lists to the background bake. The input and output columns have
 * to run before the centre column, which reads the gain faders' bounds for its readouts. The
 * glyph, curve-mix and skin picker methods likewise start from bounds that components already
 * have.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/EditorTuneDefaults.h"
#include "editor/TuneKeys.h"

#include <algorithm>
#include <cmath>

namespace shaper
{
namespace
{
    // Lowest y the picker may reach, in content coordinates. Both branches of placeSkinPicker cut
    // the height to this limit minus the top, so it ends at most 2 pixels below the side columns,
    // whose bottom is 936.
    constexpr int pickerBottomLimit = 938;
    constexpr int pickerRightEdge = 905;
    constexpr int pickerGapBelowButton = 6;
    // Floor for the docked picker when the room above the fader's text box is shorter than this.
    // The bottom limit is applied after it and still wins.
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
} // namespace

// The content keeps its design size whatever the window does, so a resize changes only the
// transform and the children's coordinates stay valid.
void ShaperAudioProcessorEditor::resized()
{
    sizer.rememberSize();

    // The smaller of the two ratios makes the whole design fit. With a height ratio of 1.5 and a
    // width ratio of 1.2 the scale is 1.2, and the spare height is split above and below by the
    // translation.
    const float scale =
        std::min ((float) getHeight() / (float) ui::designHeight, (float) getWidth() / (float) ui::designWidth);
    const int shownWidth = juce::roundToInt ((float) ui::designWidth * scale);
    const int shownHeight = juce::roundToInt ((float) ui::designHeight * scale);
    content.setBounds (0, 0, ui::designWidth, ui::designHeight);
    content.setTransform (juce::AffineTransform::scale (scale).translated ((float) ((getWidth() - shownWidth) / 2),
                                                                           (float) ((getHeight() - shownHeight) / 2)));
}

// Splits a row into a label on the left and a control on the right. A 178 x 23 row gives 178 * 46
// / 100 = 81, capped to a 66 pixel label; the control then starts at x + 67, is 110 wide and 19
// high, and stops one pixel short of the row's right edge. A row too small for the insets gives
// the control a size of zero rather than a negative one.
void ShaperAudioProcessorEditor::placeRow (juce::Rectangle<int> row, juce::Component& label, juce::Component& control)
{
    const int x = row.getX(), y = row.getY(), w = row.getWidth(), h = row.getHeight();
    const int labelWidth = std::min ({ w * 46 / 100, 66, w });
    place (label, x, y, labelWidth, h);
    place (control, x + labelWidth + 1, y + 2, std::max (0, w - labelWidth - 2), std::max (0, h - 4));
}

void ShaperAudioProcessorEditor::runLayoutPass()
{
    // The column methods append to these lists, so without the clearing a second pass would double
    // the panels. The order of the appends matters too: placeOscPanel looks up a panel's name by
    // its index in panelRects.
    layoutResult.dividerXs.clear();
    layoutResult.panelRects.clear();
    layoutResult.padPanelRects.clear();

    placeHeader();
    placeInputColumn();
    placeOutputColumn();
    placeCentreColumn();

    // Overrides come after the default positions, which would otherwise overwrite them, and before
    // the followers, which copy bounds an override may have changed.
    tuneKeyTable.applyTuneOverrides();

    placeFollowers();
    placeOscPanel();
    layoutResult.spectrumCopy = scopes.getSpectrumView().getBounds();
    // The first panel is the input column, because placeInputColumn appends first. With the
    // default positions the strip runs from y 46 to the spectrum's bottom at 232, so it is 186
    // high.
    const int stripTopY =
        layoutResult.panelRects.empty() ? scopes.getSpectrumView().getY() : layoutResult.panelRects[0].getY();
    layoutResult.fullWidthScopeStrip = { 0, stripTopY, ui::designWidth,
                                         std::max (0, scopes.getSpectrumView().getBottom() - stripTopY) };

    // The background bake reads the finished layout.
    skinBackground.setPanels (
        { layoutResult.panelRects, layoutResult.padPanelRects, layoutResult.dividerXs, layoutResult.dividerTop });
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
    layoutResult.dividerTop = 46.0f;
    layoutResult.dividerBottom = 936.0f;
    layoutResult.panelRects.push_back ({ 8, 46, 190, 890 });
    // The line falls in the 8 pixel gap between this column's right edge at 198 and the centre
    // column's left edge at 206.
    layoutResult.dividerXs.push_back (204.0f);
    place (captions[2], 8, 46, 190, 24);
    place (level.normalizeButton(), 150, 49, 44, 18);
    captions[5].setVisible (false);
    place (captions[6], 8, 70, 190, 42);
    place (level.inGain(), 68, 114, 70, 382);
    levelStrip.placeAtFader (false, level.inGain());
    // Lies inside the column panel and shares its bottom, 812 + 124 = 936. The output column has a
    // twin at the same height, and the centre column's pad strip also starts at 812, but there the
    // number is calculated, so a change to the centre heights has to be carried over here by hand.
    layoutResult.panelRects.push_back ({ 8, 812, 190, 124 });
    captions[22].setVisible (true);
    place (captions[22], 16, 818, 174, 16);
    place (stageSide.controls().radialKnob(), 76, 855, 54, 54);

    const juce::Rectangle<int> dockSquare (14, 626, 178, 178);
    dockSet.getDockedControl().setBounds (dockSquare);
    layoutResult.padPanelRects.push_back (dockSquare);

    placeRow ({ 14, 498, 178, 23 }, captions[15], stageSide.controls().kneeKnob());
    captions[8].setVisible (true);
    place (level.dpOn(), 147, 529, 44, 20);
    place (level.dpEqBtn(), 115, 529, 30, 20);
    place (captions[8], 14, 528, 100, 22);
    // The three rows touch, 23 pixels apart, and end at 619, which leaves 7 pixels above the dock
    // square at 626. The output column repeats the same y values so that the two sides line up.
    placeRow ({ 14, 550, 178, 23 }, captions[7], level.dpCutoff());
    placeRow ({ 14, 573, 178, 23 }, captions[9], level.dpAmount());
    placeRow ({ 14, 596, 178, 23 }, captions[10], level.dpMixKnob());
}

void ShaperAudioProcessorEditor::placeOutputColumn()
{
    auto& level = levelStrip.controls();
    layoutResult.panelRects.push_back ({ 713, 46, 190, 890 });
    layoutResult.dividerXs.push_back (707.0f);
    place (captions[4], 713, 46, 190, 24);
    place (level.autoGain(), 843, 47, 56, 32);
    captions[20].setVisible (false);
    place (captions[21], 713, 70, 188, 42);
    place (level.outGain(), 773, 114, 70, 382);
    levelStrip.placeAtFader (true, level.outGain());
    // Raised after the fader's companions are placed; false leaves the keyboard focus where it is.
    level.ceilBtn().toFront (false);
    layoutResult.panelRects.push_back ({ 713, 812, 190, 124 });
    place (level.deltaButton(), 720, 817, 48, 36);
    place (level.dcBlockBtn(), 720, 855, 48, 36);
    place (captions[12], 776, 816, 82, 16);
    place (level.mixKnob(), 776, 833, 82, 98);
    place (dockSet.glide().knob(), 864, 817, 32, 56);
    place (stageSide.glyphs().getTameGlyph(), 863, 876, 34, 34);
    place (stageSide.controls().curveMixSlider(), 864, 914, 32, 17);
    layoutResult.panelRects.push_back ({ 713, 626, 190, 178 });
    place (curveParts.framesCaption(), 725, 636, 166, 26);
    place (curveParts.saveFrameButton(), 731, 664, 154, 30);
    place (gridRevealSlider, 725, 704, 166, 22);
    place (morphRevealSlider, 725, 730, 166, 22);
    place (padSide.getMiniGrid(), 725, 752, 166, 42);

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
    // From here down each height is the smaller of its wanted size and what is left, so the parts
    // cannot add up to more than the column's 890 pixels.
    const int scopeHeight = std::min (centreHeight, 60);
    layoutResult.panelRects.push_back ({ centreX, centreTop, centreWidth, scopeHeight });
    const int spectrumHeight = std::min (centreHeight - scopeHeight, 126);
    const juce::Rectangle<int> spectrumArea (centreX, centreTop + scopeHeight, centreWidth, spectrumHeight);
    scopes.getSpectrumView().setBounds (spectrumArea);
    eqDock.getSpectrumOverlay().setBounds (spectrumArea);
    layoutResult.panelRects.push_back (spectrumArea);
    captions[3].setVisible (false);

    const int remaining = centreHeight - scopeHeight - spectrumHeight;
    const int gapAbove = std::min (remaining, 6);
    // With the default numbers this is 46 + 60 + 126 + 6 = 238, and the row is 26 high. The glyphs
    // and buttons are centred on that height, so a 24 pixel glyph starts at 239.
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
    auto& bands = stageSide.bandControls();
    place (bands.bandInStripLabel(), 276, stripTop, 20, stripHeight);
    place (level.driveNormBtn(), 408, stripTop + (stripHeight - normHeight) / 2, 32, normHeight);
    place (bands.bandInStrip(), 296, stripTop, 109, stripHeight);
    place (bands.bandOutStripLabel(), 445, stripTop, 20, stripHeight);
    place (bands.bandOutStrip(), 465, stripTop, 145, stripHeight);
    const auto& outStrip = bands.bandOutStrip();
    place (stageSide.controls().invLinkBtn(), outStrip.getRight() + 4, outStrip.getY(), 40, outStrip.getHeight());

    const int belowRow = remaining - gapAbove - rowHeight;
    const int gapBelow = std::min (belowRow, 4);
    const int bottomHeight = std::min (belowRow - gapBelow, 124);
    const juce::Rectangle<int> bottomStrip (centreX, centreTop + centreHeight - bottomHeight, centreWidth,
                                            bottomHeight);
    // What the glyph row, the gap and the pad strip leave over: 672 - 4 - 124 = 544. The square's
    // side is then limited by the column width to 499, and half of the 45 spare pixels, rounded
    // down to 22, goes above it, which puts its top at 290.
    const int curveSpace = belowRow - gapBelow - bottomHeight;
    const int side = std::min (curveSpace, centreWidth);
    layoutResult.curveArea = { centreX + (centreWidth - side) / 2,
                               rowTop + rowHeight + gapBelow + (curveSpace - side) / 2, side, side };
    // Must come after curveArea is set, since the curve editor, pads and scope views take their
    // bounds from it.
    placeCurveAreaFollowers();
    layoutResult.panelRects.push_back (layoutResult.curveArea);
    captions[17].setVisible (false);
    captions[18].setVisible (false);
    captions[19].setVisible (false);

    // Whole-number division leaves any remainder unused at the right end. Four pads, say, would
    // get 124 pixels each and leave 3.
    const int slotWidth = bottomStrip.getWidth() / (int) padSide.getWarpPads().size();
    auto rest = bottomStrip;
    for (auto& pad : padSide.getWarpPads())
    {
        const auto slot = rest.removeFromLeft (std::min (slotWidth, rest.getWidth()));
        const juce::Rectangle<int> panel (slot.getX() + 3, slot.getY() + 3, std::max (0, slot.getWidth() - 6),
                                          std::max (0, slot.getHeight() - 6));
        layoutResult.padPanelRects.push_back (panel);
        pad.setBounds (centredSquare (panel));
    }

    place (scopes.chrome().getWaterfallButton(), scopes.getSpectrumView().getX() + 1,
           scopes.getSpectrumView().getBottom() - 15, 30, 14);
    place (level.slideReadBtn(), 18, 920, 52, 18);
    // Centres the 84 pixel readout on the fader: 68 + 35 - 42 = 61. Its top is 24 above the fader
    // and it is 22 high, so a gap of 2 remains. The fader must already have been placed.
    place (level.inGainReadout(), level.inGain().getX() + level.inGain().getWidth() / 2 - 42,
           level.inGain().getY() - 24, 84, 22);
    place (level.outGainReadout(), level.outGain().getX() + level.outGain().getWidth() / 2 - 42,
           level.outGain().getY() - 24, 84, 22);
}

void ShaperAudioProcessorEditor::placeFollowers()
{
    levelStrip.placeAtFader (false, levelStrip.controls().inGain());
    levelStrip.placeAtFader (true, levelStrip.controls().outGain());
    // Reads the curve editor's actual bounds instead of layoutResult.curveArea, so the scope views
    // follow an override that moved the editor.
    const auto curveBounds = curveParts.getCurveEditor().getBounds();
    scopes.chrome().getScopeFloor().setBounds (curveBounds);
    scopes.getOscilloscope().setBounds (curveBounds);
    scopes.getVectorscope().setBounds (curveBounds);
    eqDock.getSpectrumOverlay().setBounds (scopes.getSpectrumView().getBounds());
    scopes.chrome().getWaterfallButton().toFront (false);
}

void ShaperAudioProcessorEditor::placeCurveAreaFollowers()
{
    // Keeps the flag true while the bounds change and puts the former value back on return.
    const juce::ScopedValueSetter<bool> guard (placingFollowers, true);
    curveParts.getCurveEditor().setBounds (layoutResult.curveArea);
    curveParts.getLinkBadge().setBounds (layoutResult.curveArea.getX() + 6, layoutResult.curveArea.getY() + 6, 58, 16);
    padSide.getGridPad().setBounds (layoutResult.curveArea);
    padSide.getMorphPad().setBounds (layoutResult.curveArea);
    scopes.fullScopeMode().placeFullScopePanel();
    scopes.chrome().getScopeFloor().setBounds (layoutResult.curveArea);
    scopes.getOscilloscope().setBounds (layoutResult.curveArea);
    scopes.getVectorscope().setBounds (layoutResult.curveArea);
    stageSide.overview().getStageOverview().setBounds (layoutResult.curveArea);
}

// Finds the scope panel by name and derives the scope extent from it, from the panel's top down to
// the spectrum's bottom. If no index carries the name, oscPanel and scopeExtent keep the values of
// the previous pass, as the pass clears only the lists.
void ShaperAudioProcessorEditor::placeOscPanel()
{
    for (size_t i = 0; i < layoutResult.panelRects.size(); ++i)
        if (ui::panelId ((int) i) == "panel_osc")
        {
            layoutResult.oscPanel = layoutResult.panelRects[i];
            layoutResult.scopeExtent = {
                layoutResult.oscPanel.getX(), layoutResult.oscPanel.getY(), layoutResult.oscPanel.getWidth(),
                std::max (0, scopes.getSpectrumView().getBottom() - layoutResult.oscPanel.getY())
            };
            scopes.layoutScopeArea();
            scopes.fullScopeMode().placeFullScopePanel();
            return;
        }
}

void ShaperAudioProcessorEditor::placeStageGlyphFollowers()
{
    juce::Rectangle<int> bounds;
    const auto& stageGlyph = stageSide.overview().getStageGlyph();
    auto& compGlyph = stageSide.glyphs().getCompGlyph();
    // A tuned rectangle replaces the calculated one. Otherwise the glyph sits 6 pixels right of
    // the stage glyph at one and a half times its height, so 24 high gives 36 wide.
    if (ui::TuneKeys::tunedBounds ("compGlyph", bounds))
        compGlyph.setBounds (bounds);
    else
        compGlyph.setBounds (stageGlyph.getRight() + 6, stageGlyph.getY(),
                             std::max (0, (int) std::round (1.5 * stageGlyph.getHeight())), stageGlyph.getHeight());
    // Placed after compGlyph because its default position starts from that glyph's right edge,
    // tuned or not.
    auto& overSlopeSlider = stageSide.controls().overSlopeSlider();
    if (ui::TuneKeys::tunedBounds ("overSlopeSlider", bounds))
        overSlopeSlider.setBounds (bounds);
    else
        overSlopeSlider.setBounds (compGlyph.getRight() + 4, compGlyph.getY(), std::max (0, compGlyph.getHeight()),
                                   compGlyph.getHeight());
}

// The curve-mix group: the TAME glyph square above the curve-mix slider inside their panel.
void ShaperAudioProcessorEditor::placeCurveMixGroup()
{
    auto& curveMixSlider = stageSide.controls().curveMixSlider();
    auto& tameGlyph = stageSide.glyphs().getTameGlyph();
    juce::Rectangle<int> group = tameGlyph.getBounds().getUnion (curveMixSlider.getBounds());
    ui::TuneKeys::tunedBounds ("curveMixKnob", group);
    const int n = group.getHeight() + 46;
    const int c = std::min (std::clamp (n / 4, 14, 24), n);
    const int k = std::min (group.getWidth(), n - c);
    juce::Rectangle<int> glyph (group.getX() + (group.getWidth() - k) / 2, group.getY() + (n - c - k) / 2, k, k);
    ui::TuneKeys::tunedBounds ("tameGlyph", glyph);
    juce::Rectangle<int> panel (group.getX(), group.getY() + n - c, group.getWidth(), c);
    ui::TuneKeys::tunedBounds ("panel_tame", panel);
    juce::Rectangle<int> slider (panel.getX() + 2, panel.getY() + 2, std::max (0, panel.getWidth() - 4),
                                 std::max (0, panel.getHeight() - 4));
    ui::TuneKeys::tunedBounds ("curveMixSlider", slider);
    const juce::Rectangle<int> inner (panel.getX() + 5, panel.getY() + 5, std::max (0, panel.getWidth() - 10),
                                      std::max (0, panel.getHeight() - 10));
    tameGlyph.setBounds (centredSquare (glyph.getIntersection (inner)));
    auto clipped = slider.getIntersection (inner);
    // The bottom is saved first because setY moves the rectangle without changing its height. A
    // slider from 10 to 30 under a glyph ending at 15 becomes 15 to 30; if the glyph reaches past
    // the bottom, the height is zero.
    const int sliderBottom = clipped.getBottom();
    if (tameGlyph.getBottom() > clipped.getY())
        clipped.setY (tameGlyph.getBottom());
    clipped.setHeight (std::max (0, sliderBottom - clipped.getY()));
    curveMixSlider.setBounds (clipped);
}

void ShaperAudioProcessorEditor::placeSkinPicker (ui::SkinPicker& picker)
{
    auto& level = levelStrip.controls();
    const auto outPanel = tuneKeyTable.elementRectForKey ("panel_OUT");
    if (!outPanel.isEmpty())
    {
        const auto y = outPanel.getY();
        auto height = std::min (pickerBottomLimit - y, picker.getHeight());
        if (!level.outGain().getBounds().isEmpty())
        {
            const auto sliderBottom =
                content.getLocalArea (&level.outGain(), level.outGain().getLocalBounds()).getBottom();
            // Ends the picker 2 pixels above the fader's text box, so the value stays readable.
            // With the panel top at 46, the fader's bottom at 496 and a 20 pixel text box, the
            // height is 496 - 20 - 2 - 46 = 428. The picker's own height plays no part in this
            // case.
            const auto limit = sliderBottom - level.outGain().getTextBoxHeight() - 2 - y;
            height = std::min (pickerBottomLimit - y, std::max (smallestDockedPickerHeight, limit));
        }
        picker.setBounds (outPanel.getX(), y, outPanel.getWidth(), height);
    }
    else
    {
        const auto button =
            content.getLocalArea (&overlayLayer.getSettingsButton(), overlayLayer.getSettingsButton().getLocalBounds());
        // Without an output panel the picker hangs below the settings button, keeps its own width
        // and is aligned to the fixed right edge.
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
    // setTop leaves the bottom in place, so the area grows upward. A curve editor at y 290 and 499
    // high gives a top of 86 and a height of 703.
    area.setTop (std::max (area.getY() - frameGridRaise, 0));
    return area;
}

} // namespace shaper
