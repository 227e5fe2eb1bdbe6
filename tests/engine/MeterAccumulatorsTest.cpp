/*
 * Checks how per-sample meter readings are gathered over a block and then published. A test resets
 * a MeterAccumulators, feeds it with the note calls and ends with writeBack, which stores the
 * results in the MeterFigures a reader loads from. The accumulators start afresh for each block,
 * while the peak hold lives in the figures and so outlasts them.
 */
#include "engine/MeterAccumulators.h"

#include <gtest/gtest.h>

#include <limits>

namespace shaper
{
namespace
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    MeterAccumulators freshMeters()
    {
        MeterAccumulators meters;
        meters.reset();
        return meters;
    }

    TEST (MeterAccumulators, StartValuesShowNoReductionAndNoDetector)
    {
        const auto meters = freshMeters();
        MeterFigures figures;
        // Stale figures are planted first, so the test fails if writeBack leaves a stage alone
        // that had no readings.
        figures.stages[3].stageGainReductionDb = -12.0f;
        figures.stages[3].stageDetectorLevel = 0.7f;
        meters.writeBack (figures, true);
        EXPECT_EQ (figures.stages[3].stageGainReductionDb.load(), 0.0f);
        EXPECT_EQ (figures.stages[3].stageDetectorLevel.load(), 0.0f);
    }

    TEST (MeterAccumulators, GainReductionFloorsAtMinus80Decibels)
    {
        struct Case
        {
            float left, right, db;
        };
        // The smaller gain magnitude of the two channels is reported, as 20 * log10(gain): 0.1
        // against 0.5 gives -20 dB. The sign is dropped, gains above 1 show 0 dB, NaN is passed
        // over, and both 0.00001 (-100 dB) and 0 (minus infinity) stop at -80.
        const Case cases[] = { { 0.00001f, 1.0f, -80.0f }, { 0.1f, 0.5f, -20.0f }, { 1.0f, -0.01f, -40.0f },
                               { 2.0f, 3.0f, 0.0f },       { nan, 0.1f, -20.0f },  { 0.0f, 1.0f, -80.0f } };
        for (const auto& c : cases)
        {
            auto meters = freshMeters();
            meters.noteDynamicGain (c2r2, 0, c.left);
            meters.noteDynamicGain (c2r2, 1, c.right);
            MeterFigures figures;
            meters.writeBack (figures, true);
            EXPECT_NEAR (figures.stages[c2r2].stageGainReductionDb.load(), c.db, 1.0e-4f) << c.left << " " << c.right;
        }
    }

    TEST (MeterAccumulators, PeaksFoldChannelsAndSkipNaN)
    {
        auto meters = freshMeters();
        // The last argument is a drive that scales only the driven peak: the largest magnitude 0.5
        // times 2 gives the 1.0 expected below.
        meters.noteStage (c3r1, 0.25f, 2.0f);
        meters.noteStage (c3r1, -0.5f, 2.0f);
        meters.noteStage (c3r1, nan, 2.0f);
        meters.noteDetector (c3r1, 0, 0.3f);
        meters.noteDetector (c3r1, 1, 0.6f);
        // The NaN comes after a good reading, so a comparison that lets it replace the stored
        // maximum is caught.
        meters.noteDetector (c3r1, 1, nan);
        meters.noteInput (0, -0.75f);
        meters.noteInput (0, nan);
        meters.noteInput (1, 0.1f);

        MeterFigures figures;
        meters.writeBack (figures, true);
        EXPECT_EQ (figures.stages[c3r1].stagePeak.load(), 0.5f);
        EXPECT_EQ (figures.stages[c3r1].stageDrivenPeak.load(), 1.0f);
        EXPECT_EQ (figures.stages[c3r1].stageDetectorLevel.load(), 0.6f);
        EXPECT_EQ (figures.inputPeakLeft.load(), 0.75f);
        EXPECT_EQ (figures.inputPeakRight.load(), 0.1f);

        // A mono block reports its left peak on both sides.
        meters.writeBack (figures, false);
        // The right figure still held 0.1 from the first write, so this also shows that the mono
        // write replaces it.
        EXPECT_EQ (figures.inputPeakRight.load(), 0.75f);
    }

    TEST (MeterAccumulators, TheHoldKeepsTheLargestPeakWhileThePeakFollowsEachBlock)
    {
        MeterFigures figures;
        // The largest peak sits in the middle, so the last block must lower the peak and leave the
        // hold at 0.9.
        for (const float peak : { 0.4f, 0.9f, 0.2f })
        {
            auto meters = freshMeters();
            meters.noteStage (c1r3, peak, 1.0f);
            meters.writeBack (figures, true);
            EXPECT_EQ (figures.stages[c1r3].stagePeak.load(), peak);
        }
        EXPECT_EQ (figures.stages[c1r3].stagePeakHold.load(), 0.9f);

        // The reader resets the hold; a NaN block never raises it.
        figures.stages[c1r3].stagePeakHold = 0.0f;
        auto meters = freshMeters();
        meters.noteStage (c1r3, nan, 1.0f);
        meters.writeBack (figures, true);
        EXPECT_EQ (figures.stages[c1r3].stagePeakHold.load(), 0.0f);
    }
} // namespace
} // namespace shaper
