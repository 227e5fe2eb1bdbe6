/*
 * Drives the overlay with simulated presses, drags, hovers and menu results and checks how the
 * frequency bands of one grid column respond. The fixture first targets a stage, because the
 * column that gets split is read back from that target. A test then sets the number of bands, acts
 * on the overlay through pixel positions, and reads the outcome from overlay.bands(). Side effects
 * are followed in stepNames(), selectedBands and bandChanges.
 */
#include "editor/SpectrumOverlayRig.h"
#include "editor/SpectrumOverlayTestAccess.h"

namespace shaper::test
{

class SpectrumOverlayBands : public SpectrumOverlayRig
{
protected:
    void SetUp() override
    {
        SpectrumOverlayRig::SetUp();
        overlay.setTarget ({ stageAt (3, 3), false });
    }

    // Expects a column that still has one band, and a count of 1 to 3. A failed ASSERT leaves only
    // this helper, so the calling test would carry on.
    void useBands (int count)
    {
        // The conditions build on each other: three bands need both calls, the first asking for
        // 500 Hz and the second for 4000 Hz.
        if (count >= 2)
            processor->grid().addBand (columnIndex(), 500.0f);
        if (count >= 3)
            processor->grid().addBand (columnIndex(), 4000.0f);
        ASSERT_EQ (overlay.bands().bandCount(), count);
    }

    // columnDigit() counts from one and is 0 for a target outside the columns, such as 12, which
    // would give -1 here. Call this only while a stage is the target.
    int columnIndex() const { return overlay.bands().columnDigit() - 1; }

    /** A point on the plot of band i, clear of every control. */
    juce::Point<float> emptyPlotIn (int band) const
    {
        // Bands above 0 are measured from their right edge. The 12 pixels keep the point out of a
        // crossover's grab zone, which ends below 6 pixels.
        const float x = band == 0 ? ui::SpectrumOverlayTestAccess::bandLeftX (overlay, 0) + 12.0f
                                  : ui::SpectrumOverlayTestAccess::bandRightX (overlay, band) - 12.0f;
        return { x, plot().getY() + 40.0f };
    }
};

TEST_F (SpectrumOverlayBands, WithTwoBandsTheLowerHalfIsBandZeroOnTheBottomRow)
{
    useBands (2);
    EXPECT_EQ (ui::SpectrumOverlayTestAccess::bandAtX (overlay, plot().getX() + 5.0f), 0);
    EXPECT_EQ (ui::SpectrumOverlayTestAccess::bandAtX (overlay, plot().getRight() - 5.0f), 1);
    // Bands rise in frequency while their stages go up the grid: band 0 is on (3, 3) and band 1
    // one row above, on (3, 2).
    EXPECT_EQ (overlay.bands().stageOfBandIndex (0), stageAt (3, 3));
    EXPECT_EQ (overlay.bands().stageOfBandIndex (1), stageAt (3, 2));
    // The digit runs against the band index: of two bands, band 0 has digit 2 and band 1 digit 1.
    // The second argument selects solo with 0 and mute with 1.
    EXPECT_EQ (overlay.bands().bandSwitchId (0, 0), "bandSolo2");
    EXPECT_EQ (overlay.bands().bandSwitchId (1, 1), "bandMute1");
    EXPECT_EQ (overlay.bands().bandGainId (0), juce::String (stagePrefix (stageAt (3, 3))) + "outGain");

    overlay.setTarget ({ stageAt (1, 2), false });
    // This column puts col1_ before its identifiers, so identifiers held from an earlier target
    // are no longer valid.
    EXPECT_EQ (overlay.bands().bandSwitchId (0, 0), "col1_solo2");
    EXPECT_EQ (overlay.bands().crossoverId (1), "col1_xover1");

    overlay.setTarget ({ 12, false });
    EXPECT_EQ (overlay.bands().bandCount(), 1);
    EXPECT_EQ (overlay.bands().columnDigit(), 0);
    EXPECT_EQ (overlay.bands().stageOfBand (2), -1);
}

TEST_F (SpectrumOverlayBands, SoloIsExclusiveAndASecondPressTurnsItOff)
{
    useBands (2);
    const auto steps = stepNames();
    // Chip numbers are one higher than switch numbers: chip 1 is solo and chip 2 is mute, as chip
    // 0 is the label.
    click (overlay.bandChipRect (0, 1).getCentre());
    EXPECT_TRUE (overlay.bands().isBandSoloed (0));

    click (overlay.bandChipRect (1, 1).getCentre());
    EXPECT_FALSE (overlay.bands().isBandSoloed (0));
    EXPECT_TRUE (overlay.bands().isBandSoloed (1));

    click (overlay.bandChipRect (1, 1).getCentre());
    EXPECT_FALSE (overlay.bands().isBandSoloed (0));
    EXPECT_FALSE (overlay.bands().isBandSoloed (1));

    click (overlay.bandChipRect (1, 2).getCentre());
    EXPECT_TRUE (overlay.bands().isBandMuted (1));
    // Each of the four clicks also selects its band, even the one that only turns solo off.
    EXPECT_EQ (selectedBands, juce::Array<int> ({ 0, 1, 1, 1 }));
    EXPECT_EQ (stepNames(), steps) << "solo and mute record no step";
}

TEST_F (SpectrumOverlayBands, CrossoversKeepApartByAFactorOfOnePointOne)
{
    useBands (3);
    // Read before the drag, as this is the value that limits the first crossover.
    const float second = overlay.bands().crossoverFreq (1);
    const float crossoverLine = view.frequencyToX (overlay.bands().crossoverFreq (0));
    press ({ crossoverLine + 2.0f, plot().getCentreY() + 30.0f });
    ASSERT_EQ (ui::SpectrumOverlayTestAccess::pressMode (overlay), Overlay::crossover1Drag);
    // The pointer goes far past the second crossover. With that one at 4000 Hz, the first has to
    // stop near 4000 / 1.1 = 3636 Hz.
    drag ({ plot().getRight() - 2.0f, plot().getCentreY() + 30.0f });
    release ({ plot().getRight() - 2.0f, plot().getCentreY() + 30.0f });
    EXPECT_NEAR (overlay.bands().crossoverFreq (0), second / 1.1f, 1.0f);
    EXPECT_EQ (stepNames()[0], "Crossover");

    // The same gap holds from the other side: 10 Hz is raised to 1.1 times the first crossover.
    overlay.bands().setCrossover (1, 10.0f);
    EXPECT_NEAR (overlay.bands().crossoverFreq (1), 1.1f * overlay.bands().crossoverFreq (0), 1.0f);
    // No crossover lies above the second one, so only the upper limit of 20000 Hz applies.
    overlay.bands().setCrossover (1, 30000.0f);
    EXPECT_EQ (overlay.bands().crossoverFreq (1), 20000.0f);
}

TEST_F (SpectrumOverlayBands, BandGainStopsAtFortyEightDecibels)
{
    useBands (2);
    const auto handle = overlay.bandHandleRect (1).getCentre();
    press (handle);
    ASSERT_EQ (ui::SpectrumOverlayTestAccess::pressMode (overlay), Overlay::bandGainDrag);
    drag (handle + juce::Point<float> (0.0f, -2000.0f));
    release (handle + juce::Point<float> (0.0f, -2000.0f));
    auto* gain = processor->findParameter (overlay.bands().bandGainId (1));
    // The parameter's own range may end before 48 dB, and then the narrower limit counts.
    EXPECT_EQ (overlay.bands().bandGain (1), juce::jmin (48.0f, gain->getNormalisableRange().end));
    EXPECT_EQ (stepNames()[0], "Band gain");
    EXPECT_EQ (selectedBands.getLast(), 1);

    // The setter clamps without a drag too. The lower limit is taken from band 1's parameter,
    // which relies on both bands having the same range.
    overlay.bands().setBandGain (0, -300.0f);
    EXPECT_EQ (overlay.bands().bandGain (0), juce::jmax (-48.0f, gain->getNormalisableRange().start));
}

TEST_F (SpectrumOverlayBands, DeleteABandRemovesTheTopDividerAndIsNotOfferedOnOneBand)
{
    useBands (3);
    press (emptyPlotIn (1), right);
    ASSERT_EQ (menus.size(), 1);
    juce::PopupMenu::MenuItemIterator items (menus.getReference (0));
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Delete a band");
    EXPECT_EQ (items.getItem().itemID, 1);
    EXPECT_FALSE (items.next());

    menuResult (1);
    EXPECT_EQ (overlay.bands().bandCount(), 2);
    EXPECT_EQ (bandChanges, 1);
    EXPECT_EQ (stepNames()[0], "Change bands");

    menuResult (2);
    EXPECT_EQ (overlay.bands().bandCount(), 2) << "other results do nothing";

    // The first result merges two bands into one; the second finds a single band and must change
    // nothing.
    menuResult (1);
    menuResult (1);
    EXPECT_EQ (overlay.bands().bandCount(), 1) << "a column merged meanwhile is left alone";

    // Emptied so that a menu opened by the next press would show.
    menus.clear();
    press (emptyPlotIn (0), right);
    EXPECT_TRUE (menus.isEmpty());
}

TEST_F (SpectrumOverlayBands, AHeldPressSelectsTheBandAndAddsNoNode)
{
    useBands (2);
    struct Case
    {
        double heldMs;
        bool selects;
    };
    // The hold time lies between 200 and 300 ms. The held case runs first because the short press
    // leaves a node at the very point both cases press.
    for (const auto& c : { Case{ 300.0, true }, Case{ 200.0, false } })
    {
        selectedBands.clear();
        const auto p = emptyPlotIn (1);
        press (p);
        ASSERT_EQ (ui::SpectrumOverlayTestAccess::pressMode (overlay), Overlay::bandHold);
        // Time moves only by hand here, so the hold has to be advanced explicitly before the
        // release.
        nowMs += c.heldMs;
        overlay.advanceBandHold();
        release (p, {});

        EXPECT_EQ (selectedBands.contains (1), c.selects) << c.heldMs;
        EXPECT_EQ (overlay.nodeAt (p) >= 0, !c.selects) << c.heldMs;
        EXPECT_FALSE (ui::SpectrumOverlayTestAccess::holdArmed (overlay));
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::pressMode (overlay), Overlay::noPress);
    }
}

TEST_F (SpectrumOverlayBands, TheAddBandPlusStaysAwayFromCrossoversAndFullColumns)
{
    useBands (2);
    const float crossover = view.frequencyToX (overlay.bands().crossoverFreq (0));
    struct Case
    {
        float x;
        bool shown;
    };
    // The plus needs at least 10 pixels to the crossover on either side: 9.9 hides it and 10.0
    // shows it.
    for (const auto& c : { Case{ crossover + 9.9f, false }, Case{ crossover - 9.0f, false },
                           Case{ crossover + 10.0f, true }, Case{ plot().getRight() - 30.0f, true } })
    {
        hover ({ c.x, plot().getCentreY() });
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::addBandShown (overlay), c.shown) << c.x - crossover;
    }

    hover ({ plot().getRight() - 30.0f, plot().getCentreY() });
    click (ui::SpectrumOverlayTestAccess::addBandPlusRect (overlay).getCentre());
    EXPECT_EQ (overlay.bands().bandCount(), 3);
    EXPECT_EQ (bandChanges, 1);
    // Well away from the spot hovered before, so that the plus is hidden by the band count and not
    // by a crossover close by.
    hover ({ plot().getRight() - 80.0f, plot().getCentreY() });
    EXPECT_FALSE (ui::SpectrumOverlayTestAccess::addBandShown (overlay)) << "three bands";
}

} // namespace shaper::test
