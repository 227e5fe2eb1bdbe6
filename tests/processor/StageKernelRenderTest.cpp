/*
 * Renders sine blocks through the whole processor and compares the output, sample by sample where
 * possible, with what the centre stage's curve, EQ or column split should give. The usual path is
 * passThroughFrame, then stage parameters, then prepare, then playOnCentre, which publishes a
 * curve table that the next block takes over. Each test also checks which kernel variant the frame
 * chose, since several variants must produce the same sound. Loops over cases replace the
 * processor, so settings have to be made again for each one.
 */
#include "AudioServicesFixture.h"
#include "EqBell.h"
#include "processor/StageEqConfig.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <limits>
#include <vector>

namespace shaper::test
{
namespace
{
    constexpr double rate = 48000.0;
    // 480 samples are 10 ms at this rate.
    constexpr int block = 480;

    // The division scales the curve so that an input of 1 gives 1. At 0.5 it gives 0.635 / 0.905,
    // about 0.702.
    float softCurve (float x)
    {
        return std::tanh (1.5f * x) / std::tanh (1.5f);
    }

    // A straight line with a gain of one half makes the expected output simple to state, whatever
    // level the input has.
    float halvingCurve (float x)
    {
        return 0.5f * x;
    }

    // The processor with every stage of the frame around the grid out of the way (clip stages,
    // oversampling, DC blocker, ceiling), so the grid's output is the block's output.
    class StageKernelRenderTest : public AudioServicesFixture
    {
    protected:
        // Call it before prepare. The argument is the index of the oversampling choice, not the
        // factor: 0 is 1x, 1 is 2x, 2 is 4x and 3 is 8x.
        void passThroughFrame (float osFactor = 0.0f)
        {
            set ("inClipOn", 0.0f);
            set ("outClipOn", 0.0f);
            set ("osFactor", osFactor);
            set ("dcBlockOn", 0.0f);
            set ("ceilLevel", 0.0f);
            set ("clipAdaa", 0.0f);
            set ("lutInterp", 0.0f);
        }

        // Fills a staging table of the centre stage's first player and publishes it. The tests
        // call it after prepare. The ASSERT macros return from this helper only, so a failure is
        // recorded but the calling test goes on.
        template <typename Curve>
        void playOnCentre (Curve curve)
        {
            auto& player = processor->stageArea().stage (c2r2).players[0];
            CurveTable* table = player.acquireStagingTable();
            ASSERT_NE (table, nullptr);
            // The table says which input each point stands for, so the curve is sampled at those
            // inputs and not at an even spacing assumed here.
            for (int i = 0; i < CurveTable::totalPointCount; ++i)
                table->point (i) = curve (CurveTable::pointInput (i));
            // The flag and the identity field describe the points just written, so they are set
            // before the table is published. A table still marked as identity would contradict its
            // contents, and expectSine checks that the player does not report one.
            table->setFlagWord (CurveTable::flagFineValid);
            table->identity = false;
            // The slot published has to be the one claimed by acquireStagingTable above, which is
            // why it is asked for here.
            ASSERT_TRUE (player.publish (player.getLastClaimedSlot(), false, 0.001f));
        }

        /** Runs sine blocks of -6 dBFS; after `settle` blocks compares every sample of channel 0
            with the expected value of its input. */
        template <typename Expected>
        void expectSine (int settle, int blocks, Expected expected, float tolerance = 1.0e-6f)
        {
            // -6 dBFS is a peak of about 0.501.
            const float peak = std::pow (10.0f, -6.0f / 20.0f);
            for (int index = 0; index < settle + blocks; ++index)
            {
                auto buffer = makeSine (block, rate, 440.0, peak, index * block);
                // process works in place, so the input is copied first to compute the expected
                // values.
                const auto input = buffer;
                process (buffer);
                // The settling blocks are rendered but not compared, because the new table is
                // taken over during them.
                if (index < settle)
                    continue;
                // These two checks make sure that a real curve is playing on the plain kernel;
                // otherwise the comparison could pass or fail for the wrong reason.
                ASSERT_FALSE (centrePlayer().isStaticIdentity());
                ASSERT_EQ (processor->audioEngine().frameState().variant, KernelVariant::plain);
                for (int i = 0; i < block; ++i)
                    ASSERT_NEAR (buffer.getSample (0, i), expected (input.getSample (0, i)), tolerance)
                        << "block " << index << " sample " << i;
            }
        }

        const CurvePlayer& centrePlayer() const { return processor->stageArea().stage (c2r2).players[0]; }
    };

    TEST_F (StageKernelRenderTest, TheCentreStagePlaysItsCurveAtTheDrivenInput)
    {
        passThroughFrame();
        set ("c2r2_drive", 3.0f);
        prepare (rate, block);
        playOnCentre (softCurve);
        const float drive = std::pow (10.0f, 3.0f / 20.0f);
        // The expected value comes from the player's own evaluate, so the interpolation of the
        // table is the same on both sides and the tight default tolerance holds. A drive of 3 dB
        // is a factor of about 1.413, which takes the peak of 0.501 to about 0.708.
        expectSine (3, 10, [&] (float x) { return centrePlayer().evaluate (drive * x); });
        EXPECT_EQ (processor->audioEngine().frameState().variant, KernelVariant::plain);
    }

    TEST_F (StageKernelRenderTest, HalfMixAndDynamicsOnAHalvingCurve)
    {
        struct Case
        {
            const char* name;
            float mix, time;
            float (*curve) (float);
            float (*expected) (float);
        };
        // Half mix moves the dry sample halfway to the shaped one: 0.5 becomes 0.5 + (0.702 - 0.5)
        // x 0.5, about 0.601. In the second row the curve's gain is 0.5 at each level, so dynamics
        // has no gain change to follow and the output stays half the input.
        const Case cases[] = {
            { "mix 0.5", 50.0f, 0.0f, softCurve, [] (float x) { return x + (softCurve (x) - x) * 0.5f; } },
            { "time on, halving", 100.0f, 50.0f, halvingCurve, [] (float x) { return 0.5f * x; } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The fresh processor carries nothing over from the previous case, neither parameters
            // nor curve. References into the old one end here.
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            passThroughFrame();
            set ("c2r2_mix", c.mix);
            set ("c2r2_time", c.time);
            prepare (rate, block);
            playOnCentre (c.curve);
            // The tolerance is wider than the default, because the exact curve is compared with a
            // table that interpolates between points.
            expectSine (3, 6, c.expected, 2.0e-5f);
        }
    }

    TEST_F (StageKernelRenderTest, MeteredAndPlainRenderTheSameSamples)
    {
        std::vector<float> outputs[2];
        // The loop counter is the meter switch and the index of the recording at once: 0 renders
        // plain and 1 metered.
        for (int metered = 0; metered < 2; ++metered)
        {
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            passThroughFrame();
            set ("c2r2_drive", 2.0f);
            prepare (rate, block);
            processor->audioEngine().kernelState().metersWanted.store ((std::uint8_t) metered);
            playOnCentre (softCurve);
            for (int index = 0; index < 6; ++index)
            {
                auto buffer = makeSine (block, rate, 440.0, 0.5f, index * block);
                process (buffer);
                for (int i = 0; i < block; ++i)
                    outputs[metered].push_back (buffer.getSample (1, i));
            }
            EXPECT_EQ (processor->audioEngine().frameState().variant,
                       metered ? KernelVariant::metered : KernelVariant::plain);
        }
        // The samples must be equal, not just close: metering may read the signal but not alter
        // it.
        EXPECT_EQ (outputs[0], outputs[1]);
        // The processor still alive is the one from the metered pass, so this reads its meters.
        EXPECT_GT (processor->audioEngine().frameState().meters.stages[c2r2].stagePeak.load(), 0.49f);
    }

    TEST_F (StageKernelRenderTest, AtFourTimesTheOutputLinesUpWithTheReportedLatency)
    {
        passThroughFrame (2.0f); // 4x
        prepare (rate, block);
        playOnCentre (halvingCurve);
        std::vector<float> output, reference;
        for (int index = 0; index < 20; ++index)
        {
            auto buffer = makeSine (block, rate, 1000.0, 0.5f, index * block);
            // The reference is half the input and has to be taken before process overwrites the
            // buffer.
            for (int i = 0; i < block; ++i)
                reference.push_back (0.5f * buffer.getSample (0, i));
            process (buffer);
            for (int i = 0; i < block; ++i)
                output.push_back (buffer.getSample (0, i));
        }
        const int latency = processor->telemetry().reportedLatency.load();
        EXPECT_GT (latency, 0);
        int bestLag = -1;
        double bestScore = -1.0e30;
        // A 1 kHz sine repeats after 48 samples, so these lags cover exactly one period and the
        // best match is unique. A wider search would find equal peaks 48 samples apart.
        for (int lag = 0; lag < 48; ++lag)
        {
            double score = 0.0;
            // Starting at sample 1920 leaves out the settling blocks and keeps i - lag above zero
            // for the largest lag, 47. The sum is greatest where the output lines up with the
            // delayed reference.
            for (size_t i = 4 * block; i < output.size(); ++i)
                score += (double) output[i] * (double) reference[i - (size_t) lag];
            if (score > bestScore)
            {
                bestScore = score;
                bestLag = lag;
            }
        }
        EXPECT_EQ (bestLag, latency);
        // The halving curve shows: the output's peak is half the input's.
        float outPeak = 0.0f;
        // The peak is read from sample 3840 on, well after the curve has taken over.
        for (size_t i = 8 * block; i < output.size(); ++i)
            outPeak = std::max (outPeak, std::abs (output[i]));
        EXPECT_NEAR (outPeak, 0.25f, 0.01f);
    }

    TEST_F (StageKernelRenderTest, EveryMiddleRowVariantRendersWithoutAllocating)
    {
        struct Case
        {
            const char* name;
            float osFactor;
            bool metered;
            float time;
            float angle;
        };
        // The rows combine oversampling, metering, dynamics and channel angle, since these decide
        // which render path the middle row takes.
        const Case cases[] = {
            { "plain 1x", 0.0f, false, 0.0f, 0.0f },       { "plain 4x dynamics", 2.0f, false, 40.0f, 0.0f },
            { "metered 8x", 3.0f, true, 0.0f, 1.5f },      { "metered 1x dynamics angle", 0.0f, true, 40.0f, 2.0f },
            { "plain 2x angle", 1.0f, false, 0.0f, 3.0f },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            passThroughFrame (c.osFactor);
            set ("c2r2_time", c.time);
            set ("c2r2_chanAng", c.angle);
            // Lookahead is set before prepare, so its delay is part of each guarded block.
            set ("c2r2_look", 2.0f);
            prepare (rate, block);
            processor->audioEngine().kernelState().metersWanted.store (c.metered ? 1 : 0);
            playOnCentre (softCurve);
            auto buffer = makeSine (block, rate, 440.0, 0.5f);
            process (buffer); // the first block takes the table over
            for (int index = 1; index < 5; ++index)
            {
                buffer = makeSine (block, rate, 440.0, 0.5f, index * block);
                // The guard begins after the new input buffer is made and ends with each pass, so
                // the allocation for the next buffer falls outside it.
                ScopedAllocationGuard guard;
                process (buffer);
            }
            const auto variant = processor->audioEngine().frameState().variant;
            // The test is about allocation, so it accepts each of the three variants that these
            // settings may lead to.
            EXPECT_TRUE (variant == KernelVariant::plain || variant == KernelVariant::metered ||
                         variant == KernelVariant::general)
                << (int) variant;
        }
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    TEST_F (StageKernelRenderTest, NonFiniteStageParametersReadAsTheirDefaults)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // Each parameter is spoiled alone in a fresh processor, so a failure names its cause.
        for (const char* id : { "drive", "mix", "time", "atk", "asym", "look", "chanAng", "chanSep" })
        {
            SCOPED_TRACE (id);
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            passThroughFrame();
            prepare (rate, block);
            playOnCentre (halvingCurve);
            auto first = makeSine (block, rate, 440.0, 0.5f);
            // The first block runs with sound values and takes the curve over before anything is
            // spoiled.
            process (first);
            // The raw write stands for a value that gets past normal parameter handling. Block 1
            // renders with NaN, and blocks 2 and 3 with infinity.
            poke (juce::String ("c2r2_") + id, nan);
            for (int index = 1; index < 4; ++index)
            {
                if (index == 2)
                    poke (juce::String ("c2r2_") + id, inf);
                auto buffer = makeSine (block, rate, 440.0, 0.5f, index * block);
                const auto input = buffer;
                process (buffer);
                // The other parameters are at their defaults, so falling back to the default
                // leaves exactly half the input. A NaN that got through would fail the comparison,
                // as would any other fallback value that changes the sound.
                for (int i = 0; i < block; ++i)
                    ASSERT_NEAR (buffer.getSample (0, i), 0.5f * input.getSample (0, i), 1.0e-5f)
                        << "block " << index << " sample " << i;
            }
        }
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    // A live engine on the centre stage's main or pre EQ with one bell of +12 dB at the sine's
    // frequency: the block comes out 12 dB louder, and the pre EQ's live engine sets the stage's
    // bit in the pre-EQ mask, which makes the kernel choose its pre-EQ variant.
    TEST_F (StageKernelRenderTest, AStageEqWithALiveEngineChangesTheSound)
    {
        // The side is the index of the EQ, the mask is in stages: pre EQ side c2r2 + numStages
        // sets bit c2r2. The main EQ leaves the mask at 0 and the kernel plain.
        struct Case
        {
            const char* name;
            int side;
            KernelVariant variant;
            std::uint32_t mask;
        };
        const Case cases[] = {
            { "main EQ", c2r2, KernelVariant::plain, 0u },
            { "pre EQ", c2r2 + numStages, KernelVariant::preEq, 1u << c2r2 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            passThroughFrame();
            prepare (rate, block);
            processor->audioEngine().kernelState().eq[(size_t) c.side].install (
                std::make_unique<StageEqEngine> (stageEqConfig()));
            // The nodes are written after prepare and before the first block, with no audio
            // running in between.
            setBell (processor->eqNodes().eqNodeBank (c.side), 0, 440.0f, 1.0f, 12.0f);

            // The low level leaves room for the boost: 12 dB is a factor of about 3.98, so the
            // peak rises to about 0.4 and stays below full scale.
            const float peak = 0.1f;
            float outPeak = 0.0f;
            for (int index = 0; index < 12; ++index)
            {
                auto buffer = makeSine (block, rate, 440.0, peak, index * block);
                process (buffer);
                // Only the last four blocks count, when the bell has settled on the steady sine.
                if (index >= 8)
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < block; ++i)
                            outPeak = std::max (outPeak, std::abs (buffer.getSample (channel, i)));
            }
            EXPECT_NEAR (20.0f * std::log10 (outPeak / peak), 12.0f, 0.2f);
            EXPECT_EQ (processor->audioEngine().frameState().variant, c.variant);
            EXPECT_EQ (processor->audioEngine().frameState().preEqMask, c.mask);
        }
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    // A split second column fed by its bus, every stage neutral: the bands sum back to the input
    // through the Linkwitz-Riley all-pass at the crossover.
    TEST_F (StageKernelRenderTest, ASplitColumnOfNeutralStagesIsTheCrossoverAllpass)
    {
        passThroughFrame();
        set ("idleSuspend", 0.0f);
        set ("col2_bands", 1.0f);
        // The first column's middle stage feeds the second column through the bus alone. With the
        // row send left on, there would be two routes into the split and the general kernel would
        // take over.
        set ("s1r2_to_bus", 100.0f);
        set ("s1r2_to_r2", 0.0f);
        prepare (rate, block);
        // Silence lets the fades finish and leaves the crossover filters at rest, the same state
        // the fresh reference filter starts from.
        processSilence (30, block); // past the band fade and the send ramps

        const auto& split = processor->audioEngine().columnSplit (1);
        juce::dsp::LinkwitzRileyFilter<float> allpass;
        allpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
        allpass.prepare ({ rate, (juce::uint32) block, 2 });
        // The cutoff is read from the splitter and not written as a number, so both filters turn
        // the phase at the same frequency.
        allpass.setCutoffFrequency (split.crossoverHz[0]);

        double difference = 0.0, level = 0.0;
        for (int index = 0; index < 8; ++index)
        {
            auto buffer = makeSine (block, rate, 700.0, 0.5f, index * block);
            const auto input = buffer;
            {
                ScopedAllocationGuard guard;
                process (buffer);
            }
            ASSERT_EQ (processor->audioEngine().frameState().variant, KernelVariant::split);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block; ++i)
                {
                    // The reference filter keeps state for each channel, so each sample has to
                    // pass through it once and in order. Skipping blocks would break the match
                    // from there on.
                    const float expected = allpass.processSample (channel, input.getSample (channel, i));
                    ASSERT_NEAR (buffer.getSample (channel, i), expected, 1.0e-5f)
                        << "block " << index << " channel " << channel << " sample " << i;
                    difference += std::abs (buffer.getSample (channel, i) - input.getSample (channel, i));
                    level += std::abs (input.getSample (channel, i));
                }
        }
        // Without this a column that just passed its input on might look right if the all-pass did
        // little at 700 Hz. The output has to differ by more than a tenth of the input's summed
        // level.
        EXPECT_GT (difference, 0.1 * level) << "the all-pass turns the phase: the output is not the input";
    }

    // With metering on and the analysis asking for c2r2's taps, the metered variant probes the
    // stage: one point per host-rate sample of its input, shaped signal and output.
    TEST_F (StageKernelRenderTest, TheProbeWritesAPointPerSampleWhileMetering)
    {
        // Both passes make the same probe request, so the only difference is the meter switch. The
        // request alone must not start the probe.
        for (const bool metered : { false, true })
        {
            SCOPED_TRACE (metered ? "metering" : "not metering");
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            passThroughFrame();
            prepare (rate, block);
            processor->audioEngine().kernelState().metersWanted.store (metered ? 1 : 0);
            playOnCentre (halvingCurve);
            auto& feed = processor->getTapFeed();
            // The tap is wanted, the signal is chosen and the stage is named before the first
            // block, so the frame sees a complete request.
            feed.feedWanted2 = true;
            feed.tap2 = analysis::stageShaped;
            feed.probeStageRequest = c2r2;
            for (int index = 0; index < 4; ++index)
            {
                auto buffer = makeSine (block, rate, 440.0, 0.5f, index * block);
                const auto input = buffer;
                if (index == 0)
                    process (buffer); // takes the curve over
                else
                {
                    ScopedAllocationGuard guard;
                    process (buffer);
                }
                // The first two blocks are left for the curve and the probe to settle; points are
                // compared from the third on.
                if (index < 2)
                    continue;
                if (!metered)
                {
                    EXPECT_NE (processor->audioEngine().frameState().variant, KernelVariant::meteredProbe);
                    // Without metering no points are written, so the count stays 0 and there is
                    // nothing further to compare.
                    EXPECT_EQ (feed.probeCount, 0);
                    continue;
                }
                ASSERT_EQ (processor->audioEngine().frameState().variant, KernelVariant::meteredProbe);
                // One point per host sample makes 480 for each block, and the count starts again
                // with the next block instead of growing.
                ASSERT_EQ (feed.probeCount, block);
                for (int i = 0; i < block; ++i)
                {
                    const float x = input.getSample (0, i);
                    // The three signals show the stage from its input to its output: x, then 0.5 x
                    // after the curve, and the same at the output because the mix is full. For x =
                    // 0.4 the points are 0.4, 0.2 and 0.2.
                    ASSERT_NEAR (feed.stageInputLeft[(size_t) i], x, 1.0e-6f) << i;
                    ASSERT_NEAR (feed.stageShapedLeft[(size_t) i], 0.5f * x, 2.0e-6f) << i;
                    ASSERT_NEAR (feed.stageOutputLeft[(size_t) i], 0.5f * x, 2.0e-6f) << i;
                    ASSERT_NEAR (buffer.getSample (0, i), 0.5f * x, 2.0e-6f) << i;
                }
            }
        }
    }
} // namespace
} // namespace shaper::test
