/*
 * Plays blocks through the processor and checks how the frame around the stages behaves: the DC
 * blocker and its fade, the choice of render kernel, the crossover glide and the lookahead count.
 * Parameters are set first, prepare follows, and then blocks run, because fades, ramps and glides
 * advance only with rendered samples. The frame state and the grid queries are read after those
 * blocks. Idle suspend is switched off where silent blocks have to be rendered.
 */
#include "AudioServicesFixture.h"

#include "support/AllocationGuard.h"

#include <cmath>
#include <vector>

namespace shaper::test
{
namespace
{
    using StageFrameTest = AudioServicesFixture;
    constexpr double rate = 48000.0;
    constexpr int block = 64;
    constexpr double sineHz = 100.0;
    // 48000 / 100 = 480 samples. An average over exactly this many cancels the sine and leaves the
    // offset alone.
    constexpr int period = (int) (rate / sineHz);
    constexpr float offset = 0.2f;

    // The choice is the parameter's index and the factor is 2 to that power: 0 gives 1x and 2
    // gives 4x.
    struct FactorCase
    {
        float osFactorChoice;
        int factor;
    };

    class DcBlockerEndToEnd : public StageFrameTest, public ::testing::WithParamInterface<FactorCase>
    {
    protected:
        void SetUp() override
        {
            StageFrameTest::SetUp();
            set ("quality", 8.0f);
            set ("idleSuspend", 0.0f);
            set ("osFactor", GetParam().osFactorChoice);
            prepare (rate, block);
            tick();
        }

        // A 100 Hz sine riding on a +0.2 offset, block after block.
        std::vector<float> render (int numBlocks)
        {
            // The sine's position is a member and moves on with each block, so successive calls to
            // render continue one unbroken signal. A jump in phase would disturb the means.
            std::vector<float> output;
            for (int b = 0; b < numBlocks; ++b)
            {
                auto buffer = makeSine (block, rate, sineHz, 0.3f, position);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (channel, i, buffer.getSample (channel, i) + offset);
                {
                    // Building the input buffer and growing the output both allocate, so the guard
                    // encloses process alone.
                    const ScopedAllocationGuard guard;
                    process (buffer);
                }
                position += block;
                for (int i = 0; i < block; ++i)
                    output.push_back (buffer.getSample (0, i));
            }
            return output;
        }

        // The samples must hold a whole period from start on, as the index is not checked.
        static double meanOfPeriod (const std::vector<float>& samples, int start)
        {
            double sum = 0.0;
            for (int i = start; i < start + period; ++i)
                sum += samples[(size_t) i];
            return sum / period;
        }

        int position = 0;
    };

    TEST_P (DcBlockerEndToEnd, TheOffsetDecaysWithOneThreeHertzCornerAndSwitchingOffFadesIn20Ms)
    {
        set ("dcBlockOn", 1.0f);
        set ("c2r2_asym", 50.0f);
        set ("c2r2_time", 10.0f);

        const auto output = render (750); // one second
        EXPECT_TRUE (processor->audioEngine().isDcWanted());
        // The fade length is counted in oversampled samples: 0.02 x 48000 = 960 at 1x and 3840 at
        // 4x, which is 20 ms in both cases.
        EXPECT_EQ (processor->audioEngine().outputGainRamp().length, (int) (0.02 * rate * GetParam().factor));

        // 100 ms apart the offset has fallen by exp (-2 pi 3 Hz x 0.1 s) at every factor.
        const double early = meanOfPeriod (output, 4800), late = meanOfPeriod (output, 9600);
        // This lower bound keeps the ratio below meaningful, because two means near zero could
        // give any quotient. The expected ratio is exp (-1.885), about 0.15; a second corner in
        // the path would make it smaller.
        EXPECT_GT (early, 0.02);
        EXPECT_NEAR (late / early, std::exp (-6.0 * juce::MathConstants<double>::pi * 0.1), 0.01);
        EXPECT_NEAR (meanOfPeriod (output, 48000 - period), 0.0, 1.0e-3);

        // Switched off, the blocker fades out over exactly 960 host samples (15 blocks).
        set ("dcBlockOn", 0.0f);
        // 14 blocks are 896 of the 960 samples, so the fade is still under way, and the next block
        // ends it exactly.
        render (14);
        EXPECT_GT (processor->audioEngine().dcFadePosition(), 0.0f);
        render (1);
        EXPECT_EQ (processor->audioEngine().dcFadePosition(), 0.0f);

        // After the fade the offset passes untouched: the mean is the offset again.
        const auto after = render (20);
        EXPECT_NEAR (meanOfPeriod (after, (int) after.size() - period), offset, 2.0e-3);
    }

    INSTANTIATE_TEST_SUITE_P (Factors, DcBlockerEndToEnd,
                              ::testing::Values (FactorCase{ 0.0f, 1 }, FactorCase{ 2.0f, 4 }));

    TEST_F (StageFrameTest, GridQueriesRefuseOutOfRangeArguments)
    {
        prepare (rate, block);
        // The grid holds 12 stages in 4 columns, so 12 and 4 are the first indices past the end.
        // Refusals answer false, 0 or a gain of 0, but the row query answers -1, since 0 is itself
        // a row.
        for (const int bad : { -1, 12, 99 })
        {
            EXPECT_FALSE (processor->grid().isStageRouted (bad));
            EXPECT_FALSE (processor->grid().isStageNeutral (bad));
            EXPECT_EQ (processor->grid().stageLookaheadSamples (bad), 0);
        }
        for (const int bad : { -1, 4 })
            EXPECT_EQ (processor->grid().activeRowOfColumn (bad), -1);
        EXPECT_EQ (processor->grid().busSendGain (3, 0), 0.0f);
        EXPECT_EQ (processor->grid().busSendGain (0, 3), 0.0f);
        EXPECT_EQ (processor->grid().busSendGain (-2, 0), 0.0f);
    }

    TEST_F (StageFrameTest, TheDefaultGridIsSimpleAndACrossSendMakesItGeneral)
    {
        set ("idleSuspend", 0.0f);
        set ("outGain", -6.0f); // keeps the block on the rendered path
        prepare (rate, block);
        processSilence (2, block);
        EXPECT_EQ (processor->audioEngine().frameState().variant, KernelVariant::plain);
        // Rows count from 0, so 1 is the middle row.
        EXPECT_EQ (processor->grid().activeRowOfColumn (0), 1);

        // Two split columns: past the band fades, only the general kernel renders them.
        set ("col2_bands", 1.0f);
        // This switch splits the third column, next to the second one split above.
        set ("bands", 1.0f);
        processSilence (20, block);
        int splitColumn = 0, splitBands = 0;
        EXPECT_FALSE (processor->grid().isSimpleGrid (splitColumn, splitBands));
        EXPECT_EQ (processor->audioEngine().frameState().variant, KernelVariant::general);
    }

    TEST_F (StageFrameTest, OneSplitColumnFedByItsBusTakesTheSplitKernel)
    {
        set ("idleSuspend", 0.0f);
        set ("col2_bands", 1.0f);
        set ("s1r2_to_bus", 100.0f);
        set ("s1r2_to_r2", 0.0f);
        prepare (rate, block);
        processSilence (30, block); // past the band fade and the send ramps

        // The outputs start at values other than those expected, so the checks below prove that
        // the query wrote them. Columns count from 0: the second column answers 1.
        int splitColumn = -1, splitBands = 1;
        EXPECT_TRUE (processor->grid().isSimpleGrid (splitColumn, splitBands));
        EXPECT_EQ (splitColumn, 1);
        EXPECT_EQ (splitBands, 2);
        EXPECT_EQ (processor->audioEngine().frameState().variant, KernelVariant::split);

        // A row send into the band row as well makes two routes into the split: general.
        set ("s1r2_to_r2", 100.0f);
        processSilence (1, block);
        EXPECT_FALSE (processor->grid().isSimpleGrid (splitColumn, splitBands));
        EXPECT_EQ (processor->audioEngine().frameState().variant, KernelVariant::general);
    }

    TEST_F (StageFrameTest, ACrossoverMoveGlidesEvery32SamplesAndSettles)
    {
        set ("idleSuspend", 0.0f);
        set ("bands", 1.0f);
        set ("xover1", 1000.0f);
        prepare (rate, block);
        processSilence (1, block);
        // The reference shows the live splitter state, so the later reads see the glide without
        // fetching it again.
        const auto& split = processor->audioEngine().columnSplit (2);
        EXPECT_FLOAT_EQ (split.crossoverHz[0], 1000.0f);

        set ("xover1", 2000.0f);
        processSilence (1, block);
        // Two glide steps in a 64-sample block.
        const float c = processor->audioEngine().crossoverSmoothing();
        // The glide runs on the logarithm of the frequency. Each step covers the share c of what
        // is left, so two steps leave (1 - c) squared of the way. With c at 0.1 that would be
        // 0.81, or 19 percent of the octave done.
        const float expectedLog = std::log (1000.0f) + std::log (2.0f) * (1.0f - (1.0f - c) * (1.0f - c));
        EXPECT_NEAR (split.currentLog[0], expectedLog, 1.0e-5f);
        // The filter has to be retuned together with the reported frequency, or the two would
        // drift apart during a glide.
        EXPECT_FLOAT_EQ (split.splitLow.getCutoffFrequency(), split.crossoverHz[0]);

        processSilence (250, block); // over 300 ms
        EXPECT_NEAR (split.crossoverHz[0], 2000.0f, 0.05f);
    }

    TEST_F (StageFrameTest, LookaheadCountsOnlyPreparedColumns)
    {
        prepare (rate, block);
        // A raw write reaches no listener, so no ring is made for the column.
        poke ("c2r2_look", 5.0f);
        EXPECT_EQ (processor->grid().stageLookaheadSamples (c2r2), 0) << "no column has its lookahead prepared yet";
        EXPECT_EQ (processor->grid().gridLookaheadSamples (nullptr), 0);
        poke ("c2r2_look", std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (processor->grid().stageLookaheadSamples (c2r2), 0);

        // A change on the message thread makes the column's rings; then the lookahead counts.
        set ("c2r2_look", 5.0f);
        // 5 ms at 48 kHz are 240 samples. The stage above shares the column and its rings but has
        // no lookahead of its own, so it still answers 0.
        EXPECT_EQ (processor->grid().stageLookaheadSamples (c2r2), 240);
        EXPECT_EQ (processor->grid().stageLookaheadSamples (c2r1), 0);
    }
} // namespace
} // namespace shaper::test
