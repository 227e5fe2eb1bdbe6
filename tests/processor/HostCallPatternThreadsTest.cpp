#include "PadRoutingFixture.h"

#include "params/LinkState.h"
#include "params/ParameterLayout.h"
#include "params/ProgrammaticChange.h"
#include "support/AllocationGuard.h"
#include "support/BareProcessor.h"
#include "support/LockCounter.h"

#include <atomic>
#include <thread>
#include <vector>

namespace shaper::test
{
namespace
{
    using slot::makeSingleSide;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int automatedBlocks = 400;
    constexpr int blocksAheadOfTheTick = 4;
    constexpr double blockMs = 1000.0 * blockSize / rate;
    constexpr std::uint32_t column2 = 1u << 1;

    // One automated host parameter: its identifier and its normalised value in each block.
    struct Automation
    {
        const char* id;
        float (*value) (int block);
    };

    // "look" in whole milliseconds (its plain range starts at 0 ms), ending on 3 ms; "scSrc" ends on;
    // "c2r2_outGain" reaches the linked c3r2 by propagation; the pad lane ends on 0.85.
    const Automation automations[]{
        { "c2r2_look", [] (int b) { return (float) (b % 4); } },
        { "c2r2_scSrc", [] (int b) { return (float) ((b / 7) % 2); } },
        { "c2r2_drive", [] (int b) { return 0.2f + 0.05f * (float) (b % 13); } },
        { "c2r2_mix", [] (int b) { return 0.3f + 0.04f * (float) (b % 17); } },
        { "c2r2_outGain", [] (int b) { return 0.4f + 0.03f * (float) (b % 11); } },
        { "padLane8_0A0", [] (int b) { return 0.1f + 0.05f * (float) (b % 16); } },
    };
    constexpr bool plainValued (int automation)
    {
        return automation == 0;
    }

    // One host parameter change as JUCE 7's VST3 wrapper applies it before the block
    // (processParameterChanges, then setValueAndNotifyIfChanged): nothing when the parameter
    // already holds the value, else setValueNotifyingHost; no gesture.
    void applyAsTheWrapper (juce::RangedAudioParameter& parameter, float normalised)
    {
        if (parameter.getValue() == normalised)
            return;
        parameter.setValueNotifyingHost (normalised);
    }

    // The plug-in's own parameter tree held by a processor without any of the plug-in's listeners:
    // what the framework alone locks when the wrapper applies a change.
    struct FrameworkOnly
    {
        struct Holder : BareProcessor
        {
            const juce::String getName() const override { return "framework only"; }
        };
        Holder processor;
        juce::AudioProcessorValueTreeState tree{ processor, nullptr, "PARAMS", createParameterLayout() };
    };

    // The VST3 wrapper's call pattern on a dedicated render thread, block after block: the host's
    // parameter changes, setNonRealtime (false), processBlock, while the message thread runs the
    // processor's tick. Inside that render call the plug-in allocates nothing and takes no lock; the
    // framework's own listener locks (one per changed parameter and per parameter tree) are told
    // apart by applying the same changes to the same parameter tree without the plug-in.
    class HostCallPatternThreads : public PadRoutingFixture
    {
    protected:
        void SetUp() override
        {
            PadRoutingFixture::SetUp();
            processor->getAudioRunTracker().setClock ([this] { return clockMs.load(); });
            processor->links().setLinkClock ([this] { return (std::uint32_t) clockMs.load(); });
            // Latency then comes from the lookahead alone: 48 samples per millisecond.
            const std::pair<const char*, float> settings[]{ { "inClipOn", 0.0f },  { "outClipOn", 0.0f },
                                                            { "osFactor", 0.0f },  { "dcBlockOn", 0.0f },
                                                            { "ceilLevel", 0.0f }, { "idleSuspend", 0.0f } };
            for (const auto& [id, plain] : settings)
                setPlain (id, plain);
            processor->setRateAndBufferSizeDetails (rate, blockSize);
            prepare (rate, blockSize);
            ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
            processor->links().linkStages (gainGroup, c2r2, c3r2, true);
            tick();
            ASSERT_EQ (processor->pads().laneParameter (c2r2, 0, 0, 0),
                       processor->parameters().getParameter ("padLane8_0A0"));
        }

        void tick() { processor->tick (ShaperAudioProcessor::tickSeconds); }

        juce::RangedAudioParameter& param (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
        {
            auto* parameter = tree.getParameter (id);
            EXPECT_NE (parameter, nullptr) << id;
            return *parameter;
        }

        float normalisedAt (juce::RangedAudioParameter& parameter, int automation, int block) const
        {
            const float v = automations[automation].value (block);
            return plainValued (automation) ? parameter.convertTo0to1 (v) : v;
        }

        /** Renders the automated blocks on a thread of their own while this thread ticks. */
        void renderAutomatedBlocks()
        {
            FrameworkOnly framework;
            std::vector<juce::RangedAudioParameter*> plugIn, bare;
            for (const auto& a : automations)
            {
                plugIn.push_back (&param (processor->parameters(), a.id));
                bare.push_back (&param (framework.tree, a.id));
            }

            std::atomic<int> rendered{ 0 }, tickedAfter{ 0 };
            std::atomic<bool> done{ false };
            std::thread render (
                [&]
                {
                    juce::AudioBuffer<float> buffer (4, blockSize);
                    juce::MidiBuffer events;
                    for (int b = 0; b < automatedBlocks; ++b)
                    {
                        buffer.clear();
                        const auto frameworkBefore = locksTakenOnThisThread();
                        for (size_t a = 0; a < bare.size(); ++a)
                            applyAsTheWrapper (*bare[a], normalisedAt (*bare[a], (int) a, b));
                        frameworkLocks += locksTakenOnThisThread() - frameworkBefore;

                        const auto before = locksTakenOnThisThread();
                        {
                            const ScopedAllocationGuard guard;
                            for (size_t a = 0; a < plugIn.size(); ++a)
                                applyAsTheWrapper (*plugIn[a], normalisedAt (*plugIn[a], (int) a, b));
                            applyLocks += locksTakenOnThisThread() - before;
                            {
                                const ScopedLockCounter locks;
                                processor->setNonRealtime (false);
                                processor->processBlock (buffer, events);
                                blockLocks += locks.count();
                            }
                            allocationsCounted += guard.count();
                        }
                        clockMs.store (clockMs.load() + blockMs);
                        rendered.store (b + 1);
                        while (b + 1 - tickedAfter.load() > blocksAheadOfTheTick)
                            std::this_thread::yield();
                    }
                    done.store (true);
                });

            while (!done.load())
            {
                const int seen = rendered.load();
                if (seen > tickedAfter.load())
                {
                    tick();
                    tickedAfter.store (seen);
                }
                else
                    std::this_thread::yield();
            }
            render.join();
        }

        std::atomic<double> clockMs{ 1000.0 };
        std::size_t frameworkLocks = 0, applyLocks = 0, blockLocks = 0, allocationsCounted = 0;
    };

    TEST_F (HostCallPatternThreads, RealtimeAutomationLocksAndAllocatesNothingInTheRenderCall)
    {
        renderAutomatedBlocks();
        EXPECT_EQ (allocationsCounted, 0u);
        EXPECT_EQ (blockLocks, 0u);
        EXPECT_GT (frameworkLocks, 0u) << "the framework's listener locks are counted";
        EXPECT_EQ (applyLocks, frameworkLocks) << "locks the plug-in took while the host's changes were applied: "
                                               << (long long) applyLocks - (long long) frameworkLocks;

        // The state still follows the automation once the message thread has ticked: the rings of
        // column 2 and the sidechain ring exist, and the latency follows the 3 ms lookahead.
        tick();
        EXPECT_EQ (processor->audioEngine().frameState().lookaheadReadyMask.load() & column2, column2);
        EXPECT_TRUE (processor->audioEngine().kernelState().sidechainRingAllocated.load());
        juce::AudioBuffer<float> buffer (4, blockSize);
        const auto reportedAfterABlock = [&]
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            tick();
            EXPECT_EQ (processor->getLatencySamples(), processor->telemetry().reportedLatency.load())
                << "the host is told";
            return processor->telemetry().reportedLatency.load();
        };
        const int atThree = reportedAfterABlock();
        EXPECT_EQ (processor->grid().stageLookaheadSamples (c2r2), 144);
        auto& look = param (processor->parameters(), "c2r2_look");
        applyAsTheWrapper (look, look.convertTo0to1 (1.0f));
        EXPECT_EQ (atThree - reportedAfterABlock(), 96) << "3 ms of lookahead against 1 ms";

        // The linked stage took the propagated values.
        for (const juce::String suffix : { "_outGain", "_drive" })
            EXPECT_NEAR (param (processor->parameters(), "c3r2" + suffix).getValue(),
                         param (processor->parameters(), "c2r2" + suffix).getValue(), 1.0e-6f)
                << suffix;

        // The pad lane's last value reaches the curve the audio side plays.
        for (int b = 0; b < 200; ++b)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            if (b % 4 == 0)
                tick();
        }
        const auto& control = controlOf ("warp.gamma", 0);
        const auto& audioModel = processor->stageArea().stage (c2r2).audio.audioModels[0];
        const int k = audioModel.opSlotIndex (padOpUid (c2r2, "warp.gamma"));
        ASSERT_GE (k, 0);
        EXPECT_NEAR (audioModel.opSlots[(size_t) k].values[0], control.legalise (control.fromNormalised (0.85f)),
                     1.0e-6f);
    }

    // A host write that a held parameter must revert arrives on the render thread: the revert, a
    // parameter write with its notifications, waits for the tick on the message thread.
    TEST_F (HostCallPatternThreads, AHeldParameterRevertsARenderThreadWriteAtTheNextTick)
    {
        auto& mix = param (processor->parameters(), "c2r2_mix");
        mix.beginChangeGesture();
        {
            const ProgrammaticChange scope;
            mix.setValueNotifyingHost (0.3f);
        }
        const int overridesBefore = processor->pads().handOnLanes().overrideCount.load();
        std::thread render ([&] { applyAsTheWrapper (mix, 0.8f); });
        render.join();
        EXPECT_FLOAT_EQ (mix.getValue(), 0.8f) << "nothing is reverted on the render thread";
        EXPECT_EQ (processor->pads().handOnLanes().overrideCount.load(), overridesBefore);

        tick();
        EXPECT_FLOAT_EQ (mix.getValue(), 0.3f);
        EXPECT_EQ (processor->pads().handOnLanes().overrideCount.load(), overridesBefore + 1);
        mix.endChangeGesture();
    }
} // namespace
} // namespace shaper::test
