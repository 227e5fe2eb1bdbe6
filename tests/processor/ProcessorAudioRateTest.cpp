/*
 * Drives the per-sample processors of one stage inside a fully prepared processor. Most tests put
 * a chain straight into the audio side's model, run a block so that settings, coefficients and the
 * active flag are derived from it, and then either step the processor by hand or inspect its
 * state. That order is needed because the hand-driven calls reuse the records the block filled in.
 * Others check resets, transport starts, allocation, the probe feed and the sound at the plugin's
 * output.
 */
#include "AudioServicesFixture.h"

#include "chain/Chain.h"
#include "chain/algo/AlgoRegistry.h"
#include "engine/LayerCurve.h"
#include "processor/OversamplerSet.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <vector>

namespace shaper::test
{
namespace
{
    constexpr int block = 256;
    constexpr double rate = 48000.0;

    chain::Op makeOp (const char* id, std::initializer_list<float> values)
    {
        // Defaults go in first and the given values then overwrite the leading slots, so controls
        // missing from the list keep their defaults. For example, { 11.0f, 0.5f } sets slots 0 and
        // 1 only.
        chain::Op op;
        op.setAlgoId (id);
        algo::defaultControlValues (id, op.values);
        int i = 0;
        for (const float v : values)
            op.values[i++] = v;
        return op;
    }

    class ProcessorAudioRateTest : public AudioServicesFixture
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first, then each test starts prepared at 48 kHz with blocks of
            // 256.
            AudioServicesFixture::SetUp();
            prepare (rate, block);
        }

        // Looked up on each call, so it stays valid after a test replaces the processor.
        StageRecord& centre() { return processor->stageArea().stage (c2r2); }

        // The audio side's own copy of c2r2's layer A, as the take-over leaves it; no block runs.
        void setCentreChain (std::vector<chain::Op> ops)
        {
            centre().audio.audioModels[0].setChain (chain::makeChain (std::move (ops)));
        }

        // Meaningful only after a block has run, because prepare alone leaves currentIndex at
        // noChoice.
        double oversampledRate() const
        {
            return processor->telemetry().baseSampleRate.load() *
                   OversamplerSet::factorOf (processor->audioEngine().oversamplers().currentIndex);
        }

        // The stage step's call on c2r2's channel 0 with the records the processor made.
        float runCentre (float x)
        {
            // Each call advances the processor's state by one sample at the oversampled rate. A
            // block must have run since the chain was set, or the settings and coefficients are
            // still those of the earlier chain.
            auto& audioRate = centre().audioRate;
            return audioRate.processors[0].process (audioRate.settings[0], audioRate.coefficients[0], x, x,
                                                    LayerCurve{ &centre().players[0], true }, true);
        }
    };

    TEST_F (ProcessorAudioRateTest, ASubOnTheCentreStageReads100HzOnA200HzSine)
    {
        setCentreChain ({ makeOp ("warp.sub", { 1.0f }) });
        processSilence (1, block);
        const auto& audioRate = centre().audioRate;
        ASSERT_TRUE (audioRate.audioRateActive);
        EXPECT_EQ (audioRate.settings[0].subDepth, 1.0f);
        EXPECT_EQ (audioRate.coefficients[0].sampleRate, oversampledRate());
        EXPECT_FALSE (processor->grid().isStageNeutral (c2r2));

        // The sine is generated at the rate the processor runs at, so it is 200 Hz to the
        // processor whatever the oversampling factor. The loop lasts 0.2 s, which is 40 cycles for
        // the tracked frequency to settle at half of 200 Hz.
        const double fs = audioRate.coefficients[0].sampleRate;
        for (int n = 0; n < (int) (0.2 * fs); ++n)
            runCentre (0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * n / fs));
        EXPECT_NEAR (centre().audioRate.processors[0].subFreq, 100.0f, 0.5f);
    }

    TEST_F (ProcessorAudioRateTest, ErodeOnTheCentreStageGivesAConstantBackUnchanged)
    {
        setCentreChain ({ makeOp ("noise.erode", { 11.0f, 1.0f }) });
        processSilence (1, block);
        ASSERT_TRUE (centre().audioRate.audioRateActive);
        ASSERT_EQ (centre().audioRate.settings[0].erodeAmount, 1.0f);
        // The block ran the processor on silence: the delay line first fills with the constant.
        for (int n = 0; n < AudioRateProcessor::delayLength; ++n)
            runCentre (-0.42f);
        // With only the constant left in the delay line, the output must equal the input exactly,
        // without a tolerance.
        for (int n = 0; n < 4096; ++n)
            ASSERT_EQ (runCentre (-0.42f), -0.42f) << n;
        EXPECT_EQ (centre().audioRate.processors[0].erodeAmount, 1.0f);
    }

    TEST_F (ProcessorAudioRateTest, WithoutAudioRateOpsEveryStageStaysInactive)
    {
        // No chain is set here, so this is the baseline: an empty depth map and an inactive flag
        // on every stage.
        processSilence (2, block);
        for (int stage = 0; stage < numStages; ++stage)
        {
            EXPECT_FALSE (processor->stageArea().stage (stage).audioRate.audioRateActive) << stage;
            EXPECT_EQ (processor->stageArea().stage (stage).audioRate.settings[0].subDepthMap, nullptr);
        }
    }

    TEST_F (ProcessorAudioRateTest, TheAudioResetClearsNaNLodgedInAProcessor)
    {
        setCentreChain ({ makeOp ("noise.erode", { 11.0f, 1.0f }), makeOp ("warp.sub", { 1.0f }) });
        processSilence (1, block);
        // Runs real signal through both ops first, so the state is in use before it is spoiled.
        for (int n = 0; n < 500; ++n)
            runCentre (0.3f);
        // The reference is read again after the reset, so the test relies on the reset clearing
        // this object in place.
        auto& p = centre().audioRate.processors[0];
        // NaN in feedback state feeds into each later result and never decays, so only an explicit
        // clear gets rid of it. One value is planted in each of five separate pieces of state.
        p.delayLine[17] = NAN;
        p.subLp[2] = NAN;
        p.detectorLp1 = NAN;
        p.colorLp1 = NAN;
        p.erodeFilter.z1 = NAN;

        processor->audioEngine().resetAudioState();
        EXPECT_EQ (p.delayLine[17], 0.0f);
        EXPECT_EQ (p.subLp[2], 0.0f);
        EXPECT_EQ (p.detectorLp1, 0.0);
        EXPECT_EQ (p.colorLp1, 0.0f);
        EXPECT_EQ (p.erodeFilter.z1, 0.0f);

        // A block and 2000 further samples show that no NaN survived in state that isn't checked
        // by name.
        processSilence (1, block);
        for (int n = 0; n < 2000; ++n)
            ASSERT_TRUE (std::isfinite (runCentre (0.3f * (float) std::sin (0.05 * n))));
    }

    TEST_F (ProcessorAudioRateTest, ATransportStartRealignsEveryProcessor)
    {
        struct Head : juce::AudioPlayHead
        {
            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                info.setIsPlaying (true);
                info.setTimeInSamples (0);
                return info;
            }
        } head;
        // Values that a realignment would not leave are planted first, so the checks below can't
        // pass on untouched state. The counters must be 0 even after a whole block, as no stage
        // has an op to advance them.
        for (int stage = 0; stage < numStages; ++stage)
            for (auto& p : processor->stageArea().stage (stage).audioRate.processors)
            {
                p.sampleCounter = p.noiseCounter = 7;
                p.realign = 0;
            }
        processor->setPlayHead (&head);
        processSilence (1, block);
        // The processor keeps only a raw pointer and head is a local, so it is detached before
        // head goes out of scope.
        processor->setPlayHead (nullptr);
        for (int stage = 0; stage < numStages; ++stage)
            for (const auto& p : processor->stageArea().stage (stage).audioRate.processors)
            {
                EXPECT_EQ (p.sampleCounter, 0u) << stage;
                EXPECT_EQ (p.noiseCounter, 0u) << stage;
                EXPECT_EQ (p.realign, 1) << stage;
            }
    }

    TEST_F (ProcessorAudioRateTest, BlocksWithMapRebuildsAndNewCoefficientsAllocateNothing)
    {
        auto& layer = centre().audio.audioModels[0];
        auto placed = makeOp ("warp.sub", { 0.7f });
        // Node ids have to exist before they are read. Taking the first and last node ties the op
        // to the whole curve.
        layer.ensureNodeUids();
        placed.leftNodeUid = layer.nodes.front().uid;
        placed.rightNodeUid = layer.nodes.back().uid;
        setCentreChain ({ makeOp ("warp.sub", { 0.0f }), placed, makeOp ("noise.breath", { 0.0f, 0.5f, 0.5f }),
                          makeOp ("noise.jitter", { 11.0f, 0.5f }) });
        juce::AudioBuffer<float> buffer (channelsWithSidechain, block);
        buffer.clear();
        // The first map is built here, outside the guard. The placed sub is what makes subDepthMap
        // non-null.
        process (buffer);
        ASSERT_NE (centre().audioRate.settings[0].subDepthMap, nullptr);
        // A copy of the key, compared after the guarded stretch to prove that the map really was
        // rebuilt there.
        const auto key = centre().audioRate.caches[0].mapKey;
        {
            const ScopedAllocationGuard guard;
            // Arguments are op index, control slot and value: op 1 is the placed sub, whose depth
            // goes from 0.7 to 0.3.
            ASSERT_TRUE (layer.setOpSlotControl (1, 0, 0.3f));          // the placed op's depth: a new map
            // Slot 2 of the breath op changes from 0.5 to 0.1, the value expected in
            // coefficientColor at the end.
            ASSERT_TRUE (layer.setAlgoValue ("noise.breath", 2, 0.1f)); // a new colour
            process (buffer);
            for (int n = 0; n < 512; ++n)
                runCentre (0.2f);
            processor->audioEngine().resetAudioState();
            process (buffer);
        }
        EXPECT_NE (centre().audioRate.caches[0].mapKey, key);
        EXPECT_EQ (centre().audioRate.caches[0].coefficientColor, 0.1f);
    }
    TEST_F (ProcessorAudioRateTest, WithoutMeteringNoStageIsProbed)
    {
        auto& feed = processor->getTapFeed();
        EXPECT_EQ (feed.probeCapacity(), block);
        EXPECT_EQ (feed.historyMask + 1, 32768); // 64 x 480 samples at 48 kHz, as a power of two above
        // Asks for a stage probe and plants a stale count of 5. The request is noted in
        // probeWanted, yet no stage is picked and the count goes back to 0.
        feed.feedWanted2 = true;
        feed.tap2 = analysis::stageShaped;
        feed.probeStageRequest = c2r2;
        feed.probeCount = 5;
        processSilence (2, block);
        EXPECT_TRUE (feed.probeWanted);
        EXPECT_EQ (feed.probeStage, -1);
        EXPECT_EQ (feed.probeCount, 0);

        // Withdrawing the request takes effect with the next block.
        feed.feedWanted2 = false;
        processSilence (1, block);
        EXPECT_FALSE (feed.probeWanted);
    }

    // The amplitude of one frequency over a stretch that holds whole cycles of it.
    float amplitudeAt (const std::vector<float>& samples, double hz)
    {
        // Correlates the samples with a cosine and a sine, so the phase doesn't matter, and scales
        // by 2 / N. A 0.5 sine over 7680 samples sums to 1920, and 2 x 1920 / 7680 = 0.5. Partial
        // cycles would let other frequencies leak in, and the input must not be empty.
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < samples.size(); ++n)
        {
            const double phase = 2.0 * juce::MathConstants<double>::pi * hz * (double) n / rate;
            re += samples[n] * std::cos (phase);
            im += samples[n] * std::sin (phase);
        }
        return (float) (2.0 * std::sqrt (re * re + im * im) / (double) samples.size());
    }

    TEST_F (ProcessorAudioRateTest, ASubOnTheCentreStageIsHeardAnOctaveBelowA200HzSine)
    {
        for (const bool sub : { false, true })
        {
            SCOPED_TRACE (sub ? "warp.sub" : "no op");
            // A new processor for each pass keeps the first pass's state out of the second. It has
            // not been prepared by SetUp, so prepare follows.
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            prepare (rate, block);
            if (sub)
                setCentreChain ({ makeOp ("warp.sub", { 1.0f }) });
            std::vector<float> output;
            // The start offset index * block keeps the sine continuous across blocks. The first 30
            // blocks are left out so the output can settle.
            for (int index = 0; index < 60; ++index)
            {
                auto buffer = makeSine (block, rate, 200.0, 0.5f, index * block);
                process (buffer);
                for (int i = 0; index >= 30 && i < block; ++i)
                    output.push_back (buffer.getSample (0, i));
            }
            // 30 blocks of 256 samples are 16 whole cycles of 100 Hz.
            const float subAmplitude = amplitudeAt (output, 100.0);
            if (sub)
                EXPECT_GT (subAmplitude, 0.05f);
            else
            {
                // Without the op there must be next to nothing at 100 Hz, which shows that the
                // level in the other pass comes from the sub.
                EXPECT_LT (subAmplitude, 1.0e-3f);
                EXPECT_NEAR (amplitudeAt (output, 200.0), 0.5f, 0.01f) << "the sine itself";
            }
        }
    }
} // namespace
} // namespace shaper::test
