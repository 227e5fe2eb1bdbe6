/*
 * Pins down the overlay's geometry: how decibels map to pixels, where chips and buttons lie, and
 * which points hit a node or a control. The fixture targets stage (3, 3), and tests that need a
 * crossover split its column at 1000 Hz. Expected positions are worked out from the plot area, so
 * they follow the view's size except where a test asserts a fixed height. Changing the target
 * changes which controls exist, and some tests therefore take their probe points beforehand.
 */
#include "editor/SpectrumOverlayRig.h"
#include "editor/SpectrumOverlayTestAccess.h"

#include "ui/RepaintCounter.h"

namespace shaper::test
{

class SpectrumOverlayGeometry : public SpectrumOverlayRig
{
protected:
    void SetUp() override
    {
        SpectrumOverlayRig::SetUp();
        overlay.setTarget ({ stageAt (3, 3), false });
    }

    // Index 2 is the target's column counted from zero. The 1000 Hz given here is where later
    // tests look for the crossover line.
    void useTwoBands() { processor->grid().addBand (2, 1000.0f); }
};

TEST_F (SpectrumOverlayGeometry, TheDbRangeIsClampedAndAnUnchangedRangeDoesNotRepaint)
{
    auto& repaints = countRepaints (overlay);
    // Pairs of the range asked for and the range kept: values are held between 3 and 30 dB.
    const std::pair<float, float> cases[]{ { 2.0f, 3.0f }, { 45.0f, 30.0f }, { 12.0f, 12.0f }, { 7.5f, 7.5f } };
    for (const auto& [asked, kept] : cases)
    {
        overlay.setDbRange (asked);
        EXPECT_EQ (overlay.getDbRange(), kept) << asked;
    }

    // Drops the repaints of the loop above. The range is 7.5 at this point, so the first call
    // below is a real change and the second is not.
    repaints.areas.clear();
    overlay.setDbRange (20.0f);
    overlay.setDbRange (20.0f);
    EXPECT_EQ (repaints.areas.size(), 1u);
    EXPECT_FALSE (ui::SpectrumOverlayTestAccess::bandCurvesCached (overlay));
}

TEST_F (SpectrumOverlayGeometry, TheScaleSpansThePlotSymmetrically)
{
    // The pixel values below rely on this height. A range of 12 dB spans 24 dB from bottom to top,
    // so 6 dB is 6 * 200 / 24 = 50 pixels.
    ASSERT_EQ (plot().getHeight(), 200.0f);
    overlay.setDbRange (12.0f);
    EXPECT_FLOAT_EQ (ui::SpectrumOverlayTestAccess::pixelsPerDb (overlay), 200.0f / 24.0f);
    EXPECT_FLOAT_EQ (overlay.dbToY (6.0f), plot().getCentreY() - 50.0f);
    EXPECT_FLOAT_EQ (overlay.dbToY (20.0f), plot().getY()) << "clamped to the top";
    EXPECT_FLOAT_EQ (overlay.dbToY (-40.0f), plot().getBottom());
    EXPECT_FLOAT_EQ (ui::SpectrumOverlayTestAccess::yToDb (overlay, plot().getCentreY() - 50.0f), 6.0f);
    // 100 pixels above the plot is 200 above its centre, which gives 24 dB. The two conversions
    // are therefore inverse only inside the range.
    EXPECT_FLOAT_EQ (ui::SpectrumOverlayTestAccess::yToDb (overlay, plot().getY() - 100.0f), 24.0f) << "not clamped";
}

TEST_F (SpectrumOverlayGeometry, NodesAreFoundBelowTwelvePixelsAndTiesKeepTheLowerNode)
{
    setNode (5, 0, 1000.0f, 0.0f);
    const auto centre = atHz (1000.0f, 0.0f);
    // The hit distance is strictly below 12 pixels, so a point exactly 12 away misses.
    EXPECT_EQ (overlay.nodeAt (centre + juce::Point<float> (11.9f, 0.0f)), 5);
    EXPECT_EQ (overlay.nodeAt (centre + juce::Point<float> (12.0f, 0.0f)), -1);

    // Node 2 is set after node 5, which shows that the node number decides and not the order of
    // setting.
    setNode (2, 0, 1000.0f, 0.0f);
    EXPECT_EQ (overlay.nodeAt (centre), 2) << "coincident: the lower number";

    set (ui::eqtarget::enabledId (overlay.getTarget(), 2), 0.0f);
    EXPECT_EQ (overlay.nodeAt (centre), 5) << "a disabled node is not found";
}

TEST_F (SpectrumOverlayGeometry, ChipsAndButtonsSitAtThePlotsTopRight)
{
    // From the right edge, the first chip covers 128 to 94 and the second 94 to 54, so they touch;
    // a gap of 6 pixels then leads to the button.
    const auto p = plot();
    EXPECT_EQ (overlay.sideChipRect (true),
               juce::Rectangle<float> (p.getRight() - 128.0f, p.getY() + 3.0f, 34.0f, 14.0f));
    EXPECT_EQ (overlay.sideChipRect (false),
               juce::Rectangle<float> (p.getRight() - 94.0f, p.getY() + 3.0f, 40.0f, 14.0f));
    EXPECT_EQ (overlay.expandButtonRect(),
               juce::Rectangle<float> (p.getRight() - 48.0f, p.getY() + 3.0f, 14.0f, 14.0f));

    overlay.setTarget ({ 12, false });
    EXPECT_TRUE (overlay.sideChipRect (true).isEmpty()) << "detail filters have no sides";
    EXPECT_FALSE (overlay.expandButtonRect().isEmpty());

    // Without a view the plot area falls back to the overlay's whole bounds, yet the button is
    // still withdrawn.
    overlay.setView (nullptr);
    EXPECT_TRUE (overlay.expandButtonRect().isEmpty());
    EXPECT_EQ (overlay.plotArea(), overlay.getLocalBounds().toFloat());
}

TEST_F (SpectrumOverlayGeometry, OnlyTheSoloAndMuteChipsOfABandAreControls)
{
    useTwoBands();
    ASSERT_EQ (overlay.bands().bandCount(), 2);
    const auto label = overlay.bandChipRect (0, 0).getCentre();
    const auto solo = overlay.bandChipRect (0, 1).getCentre();
    const auto mute = overlay.bandChipRect (1, 2).getCentre();
    EXPECT_FALSE (overlay.isOverControl (label));
    EXPECT_TRUE (overlay.isOverControl (solo));
    EXPECT_TRUE (overlay.isOverControl (mute));
    EXPECT_TRUE (overlay.isOverControl (ui::SpectrumOverlayTestAccess::dividerHandleRect (overlay, 0).getCentre()));
    // The crossover line is grabbed at less than 6 pixels: 5.5 counts and 6.0 does not.
    EXPECT_TRUE (overlay.isOverControl ({ view.frequencyToX (1000.0f) + 5.5f, plot().getCentreY() + 40.0f }));
    EXPECT_FALSE (overlay.isOverControl ({ view.frequencyToX (1000.0f) + 6.0f, plot().getCentreY() + 40.0f }));
}

TEST_F (SpectrumOverlayGeometry, OnADetailFilterOnlyTheExpandButtonAndNodesAreControls)
{
    useTwoBands();
    // Both points are taken while the stage is the target, since a detail filter returns an empty
    // rectangle for the side chip.
    const auto solo = overlay.bandChipRect (0, 1).getCentre();
    const auto preChip = overlay.sideChipRect (true).getCentre();
    overlay.setTarget ({ 13, false });
    set ("outDpEqN2Freq", 300.0f);
    set ("outDpEqN2Gain", 0.0f);

    EXPECT_TRUE (overlay.isOverControl (overlay.expandButtonRect().getCentre()));
    EXPECT_TRUE (overlay.isOverControl (atHz (300.0f, 0.0f)));
    EXPECT_FALSE (overlay.isOverControl (solo));
    EXPECT_FALSE (overlay.isOverControl (preChip));
    // The column still has its crossover at 1000 Hz, but the line is no control while a detail
    // filter is the target.
    EXPECT_FALSE (overlay.isOverControl ({ view.frequencyToX (1000.0f), plot().getCentreY() + 40.0f }));
}

TEST_F (SpectrumOverlayGeometry, EdgeZonesAreTheTypesOfANewNode)
{
    struct Case
    {
        float fraction, db;
        int zone;
    };
    // Zones run clockwise from the top left: 1 and 2 above 0 dB at the left and right edge, 3 and
    // 4 below it at the right and left. The middle is 0 on both sides of 0 dB.
    const Case cases[]{ { 0.05f, 3.0f, 1 }, { 0.05f, -3.0f, 4 }, { 0.5f, 3.0f, 0 },
                        { 0.5f, -3.0f, 0 }, { 0.95f, 3.0f, 2 },  { 0.95f, -3.0f, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::edgeZone (overlay, at (c.fraction, c.db)), c.zone)
            << c.fraction << " " << c.db;
}

} // namespace shaper::test
