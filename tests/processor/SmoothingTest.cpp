/*
 * Follows parameter changes block by block into the engine and checks how each one settles:
 * crossovers, band counts, output gain, the DC blocker, the interpolation mode and the frame
 * position. Most tests set parameters, prepare at 48 kHz, run silent blocks of 128 samples and
 * then read the engine's own state, so the expected fade positions are plain sample counts. Values
 * set before prepare must hold from the start, while later ones take the fade or glide under test.
 * The last two tests work on the splitter and the glide directly, without a processor.
 */
#include "AudioServicesFixture.h"

#include "processor/FramePositionGlide.h"

#include <limits>

namespace shaper::test
{
namespace
{
    using SmoothingTest = AudioServicesFixture;
    constexpr double rate = 48000.0;
    constexpr int block = 128;
    // Counted from zero; this is the column whose split the "bands" parameter changes.
    constexpr int thirdColumn = 2;

    // The bands value is a choice index, one less than the number of bands: 2.0 means three bands
    // and two crossovers.
    struct CrossoverCase
    {
        float bands;
        float xover1;
        float xover2;
        float expectedFirst;
        float expectedSecond;
    };

    TEST_F (SmoothingTest, CrossoversFollowTheirRules)
    {
        const CrossoverCase cases[] = {
            { 2.0f, 5000.0f, 3000.0f, 5000.0f, 5500.0f }, // the second sits at least 10 % above the first
            { 2.0f, 1000.0f, 3000.0f, 1000.0f, 3000.0f },
            { 1.0f, 800.0f, 3000.0f, 800.0f, 800.0f },        // two bands: one crossover
            { 2.0f, 5.0f, 3000.0f, 20.0f, 3000.0f },          // at least 20 Hz
            { 2.0f, 22000.0f, 23000.0f, 21600.0f, 21600.0f }, // at most 0.45 of the rate
        };

        for (const auto& expected : cases)
        {
            SCOPED_TRACE (expected.xover1);
            auto fresh =
                std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            processor.swap (fresh);
            set ("bands", expected.bands);
            set ("xover1", expected.xover1);
            set ("xover2", expected.xover2);
            prepare (rate, block);
            // One block is enough because the crossovers were set before prepare and must start at
            // their targets, not glide there.
            processSilence (1, block);

            const auto& split = processor->audioEngine().columnSplit (thirdColumn);
            EXPECT_EQ (processor->stageArea().columnBandCounts[thirdColumn], (int) expected.bands + 1);
            EXPECT_NEAR (split.crossoverHz[0], expected.expectedFirst, 0.01f);
            EXPECT_NEAR (split.crossoverHz[1], expected.expectedSecond, 0.01f);
            // The targets are kept as natural logarithms of the frequency, so exp brings back the
            // hertz.
            EXPECT_NEAR (std::exp (split.targetLog[1]), expected.expectedSecond, 0.05f);
            // The coefficient of a one-pole smoother stepped every 32 samples with a time constant
            // of 25 ms: 32 / 48000 / 0.025 is about 0.0267, which gives about 0.0263 per step.
            EXPECT_NEAR (processor->audioEngine().crossoverSmoothing(), 1.0f - std::exp (-(32.0f / 48000.0f) / 0.025f),
                         1.0e-7f);
        }
    }

    // The band count is changed before the first block, when there is no earlier sound to fade
    // from, so three bands must hold without a fade.
    TEST_F (SmoothingTest, ABandCountSwitchedBeforePrimingHoldsAtOnce)
    {
        set ("bands", 2.0f);
        set ("idleSuspend", 0.0f);
        prepare (rate, block);
        processSilence (4, block);
        const auto& split = processor->audioEngine().columnSplit (thirdColumn);
        EXPECT_FALSE (split.fading) << "no later block fades in from one band";
        EXPECT_EQ (split.currentCount, 3);
        EXPECT_EQ (processor->stageArea().columnBandCounts[thirdColumn], 3);
    }

    TEST_F (SmoothingTest, GoingBackWithinAFadeReversesItInPlace)
    {
        set ("idleSuspend", 0.0f);
        prepare (rate, block);
        // The first block switches to the oversampling choice, which re-prepares the splitters;
        // band counts fade from the block after the next one on.
        processSilence (2, block);
        const auto& split = processor->audioEngine().columnSplit (thirdColumn);
        // Taken after the warm-up blocks, so that only the fades started below move the revision.
        const int revision = processor->audioEngine().bandLayoutRevision();

        set ("bands", 2.0f);
        processSilence (2, block);
        ASSERT_TRUE (split.fading);
        EXPECT_EQ (split.fromCount, 1);
        EXPECT_EQ (split.toCount, 3);
        EXPECT_EQ (processor->audioEngine().bandLayoutRevision(), revision + 1);
        // The mask has one bit per column, so column 2 alone gives 4.
        EXPECT_EQ (processor->audioEngine().bandFadeMask(), 1u << thirdColumn);
        // Copied, because split is a reference to live state and its position moves on with the
        // next block.
        const float position = split.fadePosition;
        EXPECT_GT (position, 0.0f);
        EXPECT_LT (position, 1.0f);

        set ("bands", 0.0f);
        processSilence (1, block);
        EXPECT_TRUE (split.fading);
        EXPECT_EQ (split.fromCount, 3);
        EXPECT_EQ (split.toCount, 1);
        EXPECT_EQ (split.currentCount, 1);
        // Turning round swaps the two ends, so position p becomes 1 - p, and the block then adds
        // its share of the 480-sample fade, 128 / 480 or about 0.267. From 0.533, for example, it
        // goes to 0.467 and on to 0.733. Restarting at 0 would make the band levels jump.
        EXPECT_NEAR (split.fadePosition, 1.0f - position + (float) block / 480.0f, 1.0e-5f);
        EXPECT_EQ (processor->audioEngine().bandLayoutRevision(), revision + 1) << "a reversal starts no new fade";
        EXPECT_TRUE (processor->telemetry().cellGrid()[(size_t) (thirdColumn * 3)]) << "the fading-out rows stay live";

        // Four blocks are 512 samples, more than a whole 480-sample fade, so the fade is over
        // wherever it was reversed.
        processSilence (4, block);
        EXPECT_FALSE (split.fading);
        EXPECT_EQ (processor->audioEngine().bandFadeMask(), 0u);
    }

    TEST_F (SmoothingTest, InverseLinkMakesTheOutputGainMinusTheDrive)
    {
        set ("c2r2_drive", 6.0f);
        set ("c2r2_outGain", 3.0f);
        prepare (rate, block);
        processSilence (1, block);
        const auto& smoothing = processor->stageArea().stage (c2r2).smoothing;
        EXPECT_FLOAT_EQ (smoothing.outputDb, 3.0f);

        // With the link on, the output follows the drive with its sign turned, and the 3 dB set
        // above no longer counts.
        set ("c2r2_invLink", 1.0f);
        processSilence (1, block);
        EXPECT_FLOAT_EQ (smoothing.driveDb, 6.0f);
        EXPECT_FLOAT_EQ (smoothing.outputDb, -6.0f);
        // Decibels become a linear factor: -6 dB is 10 to the power -0.3, about 0.501.
        EXPECT_NEAR (smoothing.outputGain, std::pow (10.0f, -6.0f / 20.0f), 1.0e-6f);
    }

    TEST_F (SmoothingTest, ANonFiniteCrossoverForOneBlockLeavesLaterBlocksFinite)
    {
        set ("bands", 2.0f);
        set ("idleSuspend", 0.0f);
        prepare (rate, block);
        processSilence (1, block);

        // NaN survives arithmetic, so a single one reaching the smoothed logarithm or a filter's
        // memory would stay there after the parameter is good again. This is why the later blocks
        // are checked and not this one.
        poke ("xover1", std::numeric_limits<float>::quiet_NaN());
        auto buffer = makeSignal (channelsWithSidechain, block);
        process (buffer);
        poke ("xover1", 5000.0f);

        const auto& split = processor->audioEngine().columnSplit (thirdColumn);
        for (int index = 0; index < 4; ++index)
        {
            auto later = makeSignal (channelsWithSidechain, block, index * block);
            process (later);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block; ++i)
                    ASSERT_TRUE (std::isfinite (later.getSample (channel, i)));
        }
        // The output alone could look fine while the splitter still held a NaN, so its present,
        // smoothed and target values are checked too.
        EXPECT_TRUE (std::isfinite (split.crossoverHz[0]));
        EXPECT_TRUE (std::isfinite (split.currentLog[0]));
        EXPECT_TRUE (std::isfinite (split.targetLog[0]));
        // The bad value was a parameter and not a sample, so it must not show up as a non-finite
        // event.
        EXPECT_EQ (processor->telemetry().nonFiniteEvents.load(), 0);
    }

    // Switching on takes full effect within the block in which the asymmetry appears; only
    // switching off is faded, over 960 samples or 20 ms.
    TEST_F (SmoothingTest, TheDcBlockerSwitchesOnAtOnceAndFadesOut)
    {
        set ("idleSuspend", 0.0f);
        prepare (rate, block);
        processSilence (1, block);
        EXPECT_FALSE (processor->audioEngine().isDcWanted()) << "a symmetric grid needs no DC blocker";

        set ("c2r2_asym", 0.5f);
        set ("c2r2_time", 10.0f);
        processSilence (1, block);
        EXPECT_TRUE (processor->audioEngine().isDcWanted());
        EXPECT_EQ (processor->audioEngine().dcFadePosition(), 1.0f) << "full effect in the same block";

        set ("c2r2_asym", 0.0f);
        processSilence (1, block);
        EXPECT_FALSE (processor->audioEngine().isDcWanted());
        EXPECT_FLOAT_EQ (processor->audioEngine().dcFadeStep(), 1.0f / 960.0f);
        // The fade starts in the very block that drops the asymmetry, so 128 of 960 samples are
        // done and about 0.867 is left.
        EXPECT_NEAR (processor->audioEngine().dcFadePosition(), 1.0f - (float) block / 960.0f, 1.0e-5f);
        // Together with the block before, this makes 1152 samples. The fade ends in the eighth of
        // the nine blocks, and the ninth finds it at rest, where the step is 0 as well.
        processSilence (8, block); // past the 960-sample fade, and one block at rest
        EXPECT_EQ (processor->audioEngine().dcFadePosition(), 0.0f);
        EXPECT_EQ (processor->audioEngine().dcFadeStep(), 0.0f);
    }

    struct InterpolationCase
    {
        float rawValue;
        int expectedMode;
    };

    // The raw value is rounded to the nearest mode and held within 0 to 3, so 1.4 gives 1 and 99
    // gives 3. NaN needs its own answer before the conversion, since casting it to int is
    // undefined in C++.
    TEST_F (SmoothingTest, InterpolationModeRoundsAndClamps)
    {
        const InterpolationCase cases[] = {
            { 2.0f, 2 },  { 3.0f, 3 },
            { 1.4f, 1 },  { 99.0f, 3 },
            { -5.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, // the parameter's default, "Linear"
        };
        prepare (rate, block);
        // The processor is prepared once for all rows, so the mode must be read anew in each
        // block.
        for (const auto& expected : cases)
        {
            SCOPED_TRACE (expected.rawValue);
            poke ("lutInterp", expected.rawValue);
            processSilence (1, block);
            EXPECT_EQ (processor->telemetry().interpolationMode.load(), expected.expectedMode);
        }
    }

    TEST (ColumnSplitTest, ResetClearsEveryFilterState)
    {
        ColumnSplit split;
        split.prepare (48000.0, 64);
        // One NaN sample is enough to spoil a recursive filter: it enters the stored state and
        // comes back in each later output.
        float poisoned = std::numeric_limits<float>::quiet_NaN();
        for (auto* section : { &split.splitLow, &split.splitHigh, &split.allpassLow, &split.allpassTop,
                               &split.busPairs2[0].sectionA, &split.busPairs3[2].sectionB })
            juce::ignoreUnused (section->processSample (0, poisoned));

        split.resetFilters();
        // An ordinary sample goes in, so a NaN coming out could only have been left in the state.
        // The sections are picked from the splitters, the allpasses and both sets of bus pairs.
        for (auto* section : { &split.splitLow, &split.splitHigh, &split.allpassLow, &split.allpassTop,
                               &split.busPairs2[0].sectionA, &split.busPairs3[2].sectionB })
            EXPECT_TRUE (std::isfinite (section->processSample (0, 0.5f)));
    }

    //==============================================================================
    struct GlideCase
    {
        const char* name;
        float stepSize;
        int blocksBetweenSteps;
        bool gridActive;
        int expectedGlide;
        bool expectedJump;
    };

    // A step that belongs to a sweep glides for 1.25 times the interval between steps, so the
    // glide is still running when the next step comes. A large step, or one after a rest longer
    // than the window (20 * 480 = 9600 samples against 4800), takes the short glide of 240.
    // Without a frame grid there is nothing to glide over, and the position jumps.
    TEST (FramePositionGlideTest, SweepsGlideOverTheirIntervalJumpsOverTheShortGlide)
    {
        constexpr int samplesPerBlock = 480; // 10 ms at 48 kHz
        constexpr int window = 4800;         // 100 ms
        constexpr int glideLength = 240;     // 5 ms
        const GlideCase cases[] = {
            { "0.1 every 20 ms", 0.1f, 2, true, 1200, false }, // 1.25 x 960 samples = 25 ms
            { "0.5 every 20 ms", 0.5f, 2, true, 240, false },
            { "0.1 after 200 ms of rest", 0.1f, 20, true, 240, false },
            { "0.1 every 20 ms without a frame grid", 0.1f, 2, false, 0, true },
        };

        for (const auto& expected : cases)
        {
            SCOPED_TRACE (expected.name);
            FramePositionGlide glide;
            // The first update has no earlier position to glide from, so it reports a jump in each
            // case.
            EXPECT_TRUE (
                glide.update (0.0f, 0.0f, samplesPerBlock, window, glideLength, expected.gridActive, false).jump);

            float position = 0.0f;
            FramePositionGlide::Move move;
            // Several steps are made because an interval can only be measured between steps; just
            // the last move is compared with the row.
            for (int step = 0; step < 4; ++step)
            {
                // The updates between steps repeat the same position and must report no change,
                // yet they let time pass. One rest and one step make two blocks, or 960 samples.
                for (int rest = 1; rest < expected.blocksBetweenSteps; ++rest)
                    EXPECT_FALSE (
                        glide.update (position, 0.0f, samplesPerBlock, window, glideLength, expected.gridActive, false)
                            .changed);
                position += expected.stepSize;
                move = glide.update (position, 0.0f, samplesPerBlock, window, glideLength, expected.gridActive, false);
                EXPECT_TRUE (move.changed);
            }
            EXPECT_EQ (move.jump, expected.expectedJump);
            EXPECT_EQ (move.glideSamples, expected.expectedGlide);
        }
    }

} // namespace
} // namespace shaper::test
