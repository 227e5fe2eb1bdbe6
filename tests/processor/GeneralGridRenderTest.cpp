/*
 * Compares the grid's specialised render kernels with the general one and checks the general and
 * band-transition kernels against computed results. Helpers build a processor, set parameters in
 * plain units, and publish curves to a stage's first player once prepareToPlay has run. The
 * parametrised test draws a random grid from a seed, gives it to two processors and holds one of
 * them on the general kernel. The remaining tests cover a mono bus, sends with delta listen, and
 * the fade between band counts. Most check which kernel ran as well as the samples, because
 * matching output alone would not show that the intended path was taken.
 */
#include "support/ProcessorFixture.h"

#include "support/AllocationGuard.h"
#include "support/TestNames.h"

#include <cmath>
#include <random>
#include <vector>

namespace shaper::test
{
namespace
{
    // The fade tests count on this rate: their 480-sample fade lasts 10 ms here.
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    // A processor prepared with the frame around the grid out of the way, so that the output is
    // the grid's (clip stages, DC blocker, ceiling off; oversampling as chosen).
    std::unique_ptr<ShaperAudioProcessor> makeProcessor (bool stereo)
    {
        // The stereo case keeps the bus layout the processor is created with. The mono case needs
        // both input buses listed, the second one disabled, and has to be set before
        // prepareToPlay.
        std::unique_ptr<ShaperAudioProcessor> p (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        if (!stereo)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.inputBuses.add (juce::AudioChannelSet::disabled());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (p->setBusesLayout (layout));
        }
        return p;
    }

    // Takes a plain value and normalises it for the host call. A failed assertion here leaves this
    // helper but not the calling test, which runs on with the failure recorded.
    void set (ShaperAudioProcessor& p, const juce::String& id, float plainValue)
    {
        auto* parameter = p.parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Publishes a tanh curve scaled to pass through 1 at input 1. With steepness 2, input 0.5
    // gives 0.762 / 0.964 = 0.79. A steepness of 0 would divide by zero; the callers pass 0.5 or
    // more.
    void playCurve (ShaperAudioProcessor& p, int stage, float steepness)
    {
        auto& player = p.stageArea().stage (stage).players[0];
        CurveTable* table = player.acquireStagingTable();
        ASSERT_NE (table, nullptr);
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
        {
            const float x = CurveTable::pointInput (i);
            table->point (i) = std::tanh (steepness * x) / std::tanh (steepness);
        }
        // The table is marked as filled and as no identity before it is published, so the player
        // gets a complete description along with the points.
        table->setFlagWord (CurveTable::flagFineValid);
        table->identity = false;
        // The slot claimed by acquireStagingTable above is the one published, so no other claim on
        // this player may come between the two calls.
        ASSERT_TRUE (player.publish (player.getLastClaimedSlot(), false, 0.001f));
    }

    // The kernel a case should end up on. It steers both the grid that is drawn and the variant
    // the test then demands.
    enum class Want
    {
        plain,
        metered,
        meteredProbe,
        split
    };

    // One grid to draw. The seed fixes the random choices, so a failing case can be run again by
    // its name.
    struct GridCase
    {
        const char* name;
        Want want;
        bool stereo;
        bool fourTimes;
        unsigned seed;
    };

    // Collected first and applied later, so that two processors can be given exactly the same grid
    // from one draw.
    struct Settings
    {
        std::vector<std::pair<juce::String, float>> values;
        std::vector<std::pair<int, float>> curves;
    };

    // A random simple grid of the case's kind: c2r2 (or the split column's band stages) with a
    // curve, drive, mix, dynamics, angle and spread; one split column 2-4 with 2 or 3 bands fed by
    // its bus, random crossovers.
    Settings randomGrid (const GridCase& c)
    {
        // The order of the draws is part of each case: adding or removing one shifts those after
        // it and turns the seeds below into different grids.
        std::mt19937 random (c.seed);
        auto uniform = [&] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
        Settings s;
        for (const char* id :
             { "inClipOn", "outClipOn", "dcBlockOn", "ceilLevel", "clipAdaa", "lutInterp", "idleSuspend" })
            s.values.push_back ({ id, 0.0f });
        // Value 2 selects 4x and 0 selects no oversampling.
        s.values.push_back ({ "osFactor", c.fourTimes ? 2.0f : 0.0f });

        // Adds one curve and the stage's parameters under the given prefix. About half of the
        // stages also get the time and atk values, so grids with and without them both turn up.
        auto stage = [&] (int id, const juce::String& prefix)
        {
            s.curves.push_back ({ id, uniform (0.5f, 3.0f) });
            s.values.push_back ({ prefix + "drive", uniform (-3.0f, 9.0f) });
            s.values.push_back ({ prefix + "mix", uniform (40.0f, 100.0f) });
            if (random() % 2 == 0)
            {
                s.values.push_back ({ prefix + "time", uniform (5.0f, 80.0f) });
                s.values.push_back ({ prefix + "atk", uniform (0.0f, 5.0f) });
            }
            s.values.push_back ({ prefix + "chanAng", uniform (-2.5f, 2.5f) });
            s.values.push_back ({ prefix + "chanSep", uniform (0.2f, 0.8f) });
        };

        // Unsplit cases need just the one stage on the default path.
        if (c.want != Want::split)
        {
            stage (c2r2, "c2r2_");
            return s;
        }
        // The index also serves as the 1-based number of the column before it, which is how the
        // send names below are built. Index 2 is column 3, whose parameters carry no prefix; index
        // 1 gives "col2_" and index 3 gives "col4_".
        const int column = 1 + (int) (random() % 3); // 0-based 1..3
        const int bands = 2 + (int) (random() % 2);
        const juce::String prefix = column == 2 ? "" : "col" + juce::String (column + 1) + "_";
        // The parameter counts from zero: two bands are sent as 1 and three as 2.
        s.values.push_back ({ prefix + "bands", (float) (bands - 1) });
        const float x1 = uniform (150.0f, 1500.0f);
        s.values.push_back ({ prefix + "xover1", x1 });
        // Starting at twice the first crossover keeps the two in order. Since x1 is at most 1500,
        // the lower limit is at most 3000 and stays below 9000.
        s.values.push_back ({ prefix + "xover2", uniform (2.0f * x1, 9000.0f) });
        // The column before sends its middle row fully to the bus and nothing straight to row 2,
        // so the split column is fed through its crossover alone. For column index 2 these are
        // s2r2_to_bus and s2r2_to_r2.
        s.values.push_back ({ "s" + juce::String (column) + "r2_to_bus", 100.0f });
        s.values.push_back ({ "s" + juce::String (column) + "r2_to_r2", 0.0f });
        // Two bands take the lower two rows, 1 and 2 counted from zero; three bands start at row
        // 0.
        for (int row = 3 - bands; row < 3; ++row)
        {
            const int id = stageAt (column + 1, row + 1);
            stage (id, juce::String ("c") + juce::String (column + 1) + "r" + juce::String (row + 1) + "_");
        }
        // When column 2 is the split one, c2r2 is already among its band stages, and adding it
        // again would give it a second curve and second settings. Otherwise it lies ahead of the
        // split column and gets its own.
        if (column > 1)
            stage (c2r2, "c2r2_");
        return s;
    }

    // Parameters go in before prepareToPlay and curves after it; the meter and probe requests come
    // last.
    void apply (ShaperAudioProcessor& p, const Settings& s, const GridCase& c)
    {
        for (const auto& [id, value] : s.values)
            set (p, id, value);
        p.prepareToPlay (rate, block);
        for (const auto& [stage, steepness] : s.curves)
            playCurve (p, stage, steepness);
        // The probe case asks for meters too, so its variant is metering plus a tap, not a tap
        // alone.
        if (c.want == Want::metered || c.want == Want::meteredProbe)
            p.audioEngine().kernelState().metersWanted.store (1);
        if (c.want == Want::meteredProbe)
        {
            auto& feed = p.getTapFeed();
            feed.feedWanted2 = true;
            feed.tap2 = analysis::stageShaped;
            // The probe points at c2r2, the stage that unsplit grids give a curve.
            feed.probeStageRequest = c2r2;
        }
    }

    // Translates the wish into the engine's own enum, so that the tests compare variants by value.
    KernelVariant expectedVariant (Want want)
    {
        switch (want)
        {
        case Want::metered:
            return KernelVariant::metered;
        case Want::meteredProbe:
            return KernelVariant::meteredProbe;
        case Want::split:
            return KernelVariant::split;
        case Want::plain:
        default:
            return KernelVariant::plain;
        }
    }

    // Makes two sines with a peak of at most 0.6. The phase follows index * length, so consecutive
    // indices join smoothly as long as the length stays the same. The channel number is added as
    // radians to the 220 Hz part, which makes left and right differ, so swapped or copied channels
    // would be noticed.
    juce::AudioBuffer<float> input (int channels, int index, int length = block)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < length; ++i)
            {
                const double t = (double) (index * length + i) / rate;
                buffer.setSample (
                    channel, i,
                    (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t + channel) +
                             0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t)));
            }
        return buffer;
    }

    class GeneralGridRender : public ::testing::TestWithParam<GridCase>
    {
    };

    // Every simple variant on one processor, the general pass on a second one fed the same input
    // and kept general by a pending EQ-engine request (which makes nothing sound different):
    // sample for sample the same, exactly unsplit and within rounding split; then the second
    // processor turns simple too and follows on without a step.
    TEST_P (GeneralGridRender, EverySimpleVariantEqualsTheGeneralPass)
    {
        const auto c = GetParam();
        const auto settings = randomGrid (c);
        auto simple = makeProcessor (c.stereo);
        auto general = makeProcessor (c.stereo);
        apply (*simple, settings, c);
        apply (*general, settings, c);
        const int channels = c.stereo ? 2 : 1;
        // Zero tolerance makes ASSERT_NEAR demand equal samples; the split kernel sums its bands
        // and is allowed rounding differences.
        const float tolerance = c.want == Want::split ? 2.0e-6f : 0.0f;
        juce::MidiBuffer midi;

        double level = 0.0, change = 0.0;
        // The last four blocks are those in which the second processor has left the general
        // kernel.
        constexpr int generalBlocks = 12, blocks = 16;
        for (int index = 0; index < blocks; ++index)
        {
            auto a = input (channels, index);
            auto b = a;
            const auto dry = a;
            simple->processBlock (a, midi);
            // The request is set again before each of the first twelve blocks, so that one is
            // pending whenever a block starts. Storing 0 from block 12 on lets the second
            // processor pick the simple kernel.
            if (index < generalBlocks)
                general->audioEngine().kernelState().eqEngineRequestMask.fetch_or (1u << 23);
            else
                general->audioEngine().kernelState().eqEngineRequestMask.store (0);
            general->processBlock (b, midi);

            // Without these two checks the comparison could pass with both processors on the same
            // kernel.
            ASSERT_EQ (simple->audioEngine().frameState().variant, expectedVariant (c.want)) << "block " << index;
            ASSERT_EQ (general->audioEngine().frameState().variant,
                       index < generalBlocks ? KernelVariant::general : expectedVariant (c.want))
                << "block " << index;
            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < block; ++i)
                {
                    const float x = a.getSample (channel, i), y = b.getSample (channel, i);
                    // The limit is absolute for samples up to 1 and grows with the sample above
                    // that.
                    ASSERT_NEAR (y, x, tolerance * std::max (1.0f, std::abs (x)))
                        << "block " << index << " channel " << channel << " sample " << i;
                    level += std::abs (x);
                    change += std::abs (x - dry.getSample (channel, i));
                }
        }
        // Guards against an empty success: two grids that passed the input through unchanged would
        // also agree. The summed change has to exceed 1 % of the summed level.
        EXPECT_GT (change, 0.01 * level) << "the grid shapes the sound";
    }

    // Each kernel kind appears in several layouts, and the split kind with more seeds, since its
    // column and band count are drawn at random.
    const GridCase gridCases[] = {
        { "plain stereo", Want::plain, true, false, 11u },
        { "plain mono", Want::plain, false, false, 12u },
        { "plain stereo 4x", Want::plain, true, true, 13u },
        { "metered stereo", Want::metered, true, false, 21u },
        { "metered mono 4x", Want::metered, false, true, 22u },
        { "metered probe stereo", Want::meteredProbe, true, false, 31u },
        { "metered probe stereo 4x", Want::meteredProbe, true, true, 32u },
        { "split stereo a", Want::split, true, false, 41u },
        { "split stereo b", Want::split, true, false, 42u },
        { "split stereo c", Want::split, true, false, 43u },
        { "split mono", Want::split, false, false, 44u },
        { "split stereo 4x", Want::split, true, true, 45u },
        { "split mono 4x", Want::split, false, true, 46u },
        { "split stereo d", Want::split, true, false, 47u },
    };

    // GoogleTest does not accept spaces in test names, so the readable case names are converted
    // first.
    INSTANTIATE_TEST_SUITE_P (RandomSimpleGrids, GeneralGridRender, ::testing::ValuesIn (gridCases),
                              [] (const ::testing::TestParamInfo<GridCase>& caseInfo)
                              { return testNameFrom (caseInfo.param.name); });

} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    // A mono bus renders one channel at any oversampling: a stage's stereo angle changes nothing.
    TEST (MonoOversampledGrid, AStereoAngleLeavesAMonoBusUnchanged)
    {
        // Index 0 holds the run at angle 0 and index 1 the turned one.
        std::vector<float> outputs[2];
        for (int turned = 0; turned < 2; ++turned)
        {
            auto p = makeProcessor (false);
            for (const char* id : { "inClipOn", "outClipOn", "dcBlockOn", "ceilLevel", "idleSuspend" })
                set (*p, id, 0.0f);
            set (*p, "osFactor", 2.0f);
            set (*p, "c2r2_chanAng", turned != 0 ? 2.0f : 0.0f);
            p->prepareToPlay (rate, block);
            // The tanh curve gives the stage real work, so the two runs are compared on a shaped
            // signal.
            playCurve (*p, c2r2, 2.0f);
            juce::MidiBuffer midi;
            for (int index = 0; index < 8; ++index)
            {
                auto buffer = input (1, index);
                p->processBlock (buffer, midi);
                for (int i = 0; i < block; ++i)
                    outputs[turned].push_back (buffer.getSample (0, i));
            }
        }
        // The sizes are asserted first because the loop indexes both vectors by the length of one.
        ASSERT_EQ (outputs[0].size(), outputs[1].size());
        for (size_t i = 0; i < outputs[0].size(); ++i)
            ASSERT_EQ (outputs[1][i], outputs[0][i]) << i;
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    // Switches off what surrounds the grid, so that expected samples can be calculated from the
    // grid's gains alone.
    void frameOff (ShaperAudioProcessor& p, float osFactor = 0.0f)
    {
        for (const char* id :
             { "inClipOn", "outClipOn", "dcBlockOn", "ceilLevel", "clipAdaa", "lutInterp", "idleSuspend" })
            set (p, id, 0.0f);
        set (p, "osFactor", osFactor);
    }

    // A straight line of slope 0.5 turns the stage into a plain gain, which lets a test write its
    // expected output as a product.
    void playHalving (ShaperAudioProcessor& p, int stage)
    {
        auto& player = p.stageArea().stage (stage).players[0];
        CurveTable* table = player.acquireStagingTable();
        ASSERT_NE (table, nullptr);
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            table->point (i) = 0.5f * CurveTable::pointInput (i);
        table->setFlagWord (CurveTable::flagFineValid);
        table->identity = false;
        ASSERT_TRUE (player.publish (player.getLastClaimedSlot(), false, 0.001f));
    }

    // Column 1's top and bottom rows send into c2r2 (a halving curve) with their own gains; with
    // delta listen the dry input is taken away again.
    TEST (GeneralGridSine, TwoColumnsWithSendsAndDeltaListen)
    {
        for (const bool delta : { false, true })
        {
            SCOPED_TRACE (delta ? "delta listen" : "plain");
            auto p = makeProcessor (true);
            frameOff (*p);
            // Both outer cells of column 1 are marked as existing before prepareToPlay; the sends
            // set below start from them.
            p->stageArea().stage (c1r1).cellExists = true;
            p->stageArea().stage (c1r3).cellExists = true;
            set (*p, "in_r1", 100.0f);
            set (*p, "in_r3", 50.0f);
            set (*p, "s1r1_to_r2", 25.0f);
            set (*p, "s1r3_to_r2", 50.0f);
            set (*p, "deltaOn", delta ? 1.0f : 0.0f);
            p->prepareToPlay (rate, block);
            playHalving (*p, c2r2);
            juce::MidiBuffer midi;
            for (int index = 0; index < 8; ++index)
            {
                auto buffer = input (2, index);
                const auto dry = buffer;
                // The first two blocks are rendered without a guard and are not compared; from the
                // third on, the output must match and the guard watches the call.
                if (index < 2)
                    p->processBlock (buffer, midi);
                else
                {
                    ScopedAllocationGuard guard;
                    p->processBlock (buffer, midi);
                }
                if (index < 2)
                    continue;
                ASSERT_EQ (p->audioEngine().frameState().variant, KernelVariant::general);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < block; ++i)
                    {
                        const float x = dry.getSample (channel, i);
                        // The top row contributes 1.0 * 0.25 and the bottom row 0.5 * 0.5, and the
                        // curve halves their sum, so wet is x / 4. For x = 0.4 that is 0.1, or
                        // -0.3 with delta listen.
                        const float wet = 0.5f * (0.25f * x + 0.5f * 0.5f * x);
                        ASSERT_NEAR (buffer.getSample (channel, i), delta ? wet - x : wet, 2.0e-6f)
                            << "block " << index << " sample " << i;
                    }
            }
        }
    }

    // Column 3 goes from one band to two: the band-transition kernel renders until the position
    // reaches 1 (480 host samples, at either factor) and drops the flag at the end of that block.
    TEST (BandCountTransition, TheFlagDropsAtTheEndOfTheBlockThatReachesOne)
    {
        // With 128 samples a block the fade stands at 0.27, 0.53 and 0.8 and reaches 1 within the
        // fourth block, so the end falls inside a block, not on its border.
        constexpr int shortBlock = 128;
        for (const float osFactor : { 0.0f, 2.0f })
        {
            SCOPED_TRACE (osFactor > 0.0f ? "4x" : "1x");
            auto p = makeProcessor (true);
            frameOff (*p, osFactor);
            p->prepareToPlay (rate, shortBlock);
            juce::MidiBuffer midi;
            juce::AudioBuffer<float> buffer (2, shortBlock);
            // Two silent blocks run at one band first, so the change below meets a processor that
            // is already rendering.
            for (int index = 0; index < 2; ++index)
            {
                buffer.clear();
                p->processBlock (buffer, midi);
            }
            set (*p, "bands", 1.0f);
            // Column 3 by its index from zero. The reference is kept over the blocks, so the
            // checks read the state current after each one.
            const auto& split = p->audioEngine().columnSplit (2);
            for (int index = 0; index < 5; ++index)
            {
                buffer = input (2, index, shortBlock);
                {
                    ScopedAllocationGuard guard;
                    p->processBlock (buffer, midi);
                }
                // In block 3 the kernel is still the transition one, because it was chosen at the
                // block's start, while the flag has already dropped at its end. Block 4 is the
                // first on another kernel.
                const bool last = index == 3;
                if (index < 4)
                {
                    EXPECT_EQ (p->audioEngine().frameState().variant, KernelVariant::bandTransition) << index;
                    EXPECT_EQ (split.fading, !last) << index;
                }
                else
                    EXPECT_NE (p->audioEngine().frameState().variant, KernelVariant::bandTransition);
            }
            EXPECT_EQ (split.fadePosition, 1.0f);
            EXPECT_EQ (p->audioEngine().bandFadeMask(), 0u);
        }
    }

    // Back to one band when the fade stands at 0.3: it continues from 0.7 the other way, and the
    // output goes on without a step.
    TEST (BandCountTransition, AReversalContinuesFromTheMirroredPositionWithoutAJump)
    {
        constexpr int fadeBlock = 144; // 0.3 of the 480-sample fade
        auto p = makeProcessor (true);
        frameOff (*p);
        p->prepareToPlay (rate, fadeBlock);
        juce::MidiBuffer midi;
        std::vector<float> out;
        int index = 0;
        // Renders one block and keeps channel 0. The index advances with each run, so the input
        // continues without a break and any step in the output comes from the processor.
        auto run = [&]
        {
            auto buffer = input (2, index++, fadeBlock);
            p->processBlock (buffer, midi);
            for (int i = 0; i < fadeBlock; ++i)
                out.push_back (buffer.getSample (0, i));
        };
        run();
        run();
        // Two bands, requested after two settled blocks; the next run takes the fade to 144 / 480
        // = 0.3.
        set (*p, "bands", 1.0f);
        run();
        const auto& split = p->audioEngine().columnSplit (2);
        ASSERT_NEAR (split.fadePosition, 0.3f, 1.0e-5f);
        set (*p, "bands", 0.0f);
        // Index of the first sample rendered after the reversal: three blocks of 144, so 432.
        const size_t reversal = out.size();
        run();
        // Turning back mirrors 0.3 to 0.7, and one more block adds 0.3, so the fade is complete.
        // Starting again from 0 would leave it at 0.3.
        EXPECT_NEAR (split.fadePosition, 1.0f, 1.0e-5f) << "0.7 plus 0.3";
        EXPECT_EQ (split.toCount, 1);
        run();

        // The yardstick is the largest step between neighbouring samples within the block before
        // the reversal; the loop starts one sample in so that both samples lie in that block.
        float largestStep = 0.0f;
        for (size_t i = reversal - fadeBlock + 1; i < reversal; ++i)
            largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
        // The step across the border may be half as large again as an ordinary one, which leaves
        // room for the signal's own slope but not for a jump.
        EXPECT_LT (std::abs (out[reversal] - out[reversal - 1]), 1.5f * largestStep);
    }
} // namespace
} // namespace shaper::test
