#include "processor/MorphFixture.h"

#include "support/AllocationGuard.h"
#include "support/LockCounter.h"

#include <thread>

namespace shaper::test
{
namespace
{
    // The host's non-realtime flag arrives before every block on the rendering thread; the mode's
    // model work (the morph cells' offline curve sets) happens only when the mode changes, and
    // only on the message thread.
    class NonRealtimeModeTest : public MorphFixture
    {
    protected:
        static constexpr int blockSize = 480;
        static constexpr int otherCell = 3;

        /** Cells 0 and 3 with different curves, baked by realtime blocks and ticks at cell 0: cell
            3 has its table set but, not being active, no curve set. */
        void fillAndSettleAtCellZero()
        {
            fillBentCell (0, c2r2, 0.4f);
            fillBentCell (otherCell, c2r2, -0.3f);
            prepare (48000.0, blockSize);
            setPlain ("morphPos", 0.0f);
            setPlain ("morphY", 3.0f);
            for (int n = 0; n < 4; ++n)
            {
                render (*processor, n);
                processor->tick (ShaperAudioProcessor::tickSeconds);
            }
            ASSERT_NE (processor->morph().cells().cellTables[(size_t) otherCell], nullptr);
            ASSERT_EQ (processor->morph().cellCurveSet (otherCell), nullptr);
        }

        static void render (ShaperAudioProcessor& target, int block)
        {
            auto buffer = makeSignal (target.getTotalNumInputChannels(), blockSize, block * blockSize);
            juce::MidiBuffer events;
            target.processBlock (buffer, events);
        }

        /** The wrapper's order for each block on a thread of its own: the host's parameter change
            (before the first block only), the mode flag, the block. Returns the allocations and
            locks the mode calls made. */
        std::pair<std::size_t, std::size_t> renderAsHost (bool offline, int blocks, const char* id = nullptr,
                                                          float plainValue = 0.0f)
        {
            std::size_t allocations = 0, locks = 0;
            std::thread renderer (
                [&]
                {
                    for (int block = 0; block < blocks; ++block)
                    {
                        if (block == 0 && id != nullptr)
                        {
                            auto& changed = parameter (id);
                            const float value = changed.convertTo0to1 (plainValue);
                            changed.setValue (value);
                            changed.sendValueChangedMessageToListeners (value);
                        }
                        {
                            const ScopedAllocationGuard guard;
                            const ScopedLockCounter counter;
                            processor->setNonRealtime (offline);
                            allocations += guard.count();
                            locks += counter.count();
                        }
                        render (*processor, block);
                    }
                });
            renderer.join();
            return { allocations, locks };
        }

        int spareSets() const
        {
            int count = 0;
            for (int cell = 0; cell < morphCellCount; ++cell)
                count += processor->morph().hasSpareCellSet (cell) ? 1 : 0;
            return count;
        }
    };

    // The flag repeated with the mode it already has stores the flag and nothing else, on the
    // rendering thread (the wrapper's per-block call) and on the message thread alike.
    TEST_F (NonRealtimeModeTest, AnUnchangedModeAllocatesNothingLocksNothingAndAsksNothingOfTheTick)
    {
        fillAndSettleAtCellZero();
        for (const bool offline : { false, true })
            for (const bool onRenderer : { true, false })
            {
                SCOPED_TRACE (testing::Message() << "offline " << offline << ", rendering thread " << onRenderer);
                processor->setNonRealtime (offline);
                processor->tick (ShaperAudioProcessor::tickSeconds);
                ASSERT_FALSE (processor->isModeChangePending());

                std::size_t allocations = 0, locks = 0;
                const auto repeat = [&]
                {
                    const ScopedAllocationGuard guard;
                    const ScopedLockCounter counter;
                    for (int n = 0; n < 100; ++n)
                        processor->setNonRealtime (offline);
                    allocations = guard.count();
                    locks = counter.count();
                };
                if (onRenderer)
                    std::thread (repeat).join();
                else
                    repeat();
                EXPECT_EQ (allocations, 0u);
                EXPECT_EQ (locks, 0u);
                EXPECT_FALSE (processor->isModeChangePending());
                EXPECT_EQ (processor->isNonRealtime(), offline);
            }
    }

    // Switched on the rendering thread, the offline blocks blend the cells from their baked
    // table sets at once; the curve sets are built, and later freed, by the next tick.
    TEST_F (NonRealtimeModeTest, ASwitchOnTheRenderingThreadBlendsAtOnceAndLeavesTheCurveSetsToTheTick)
    {
        fillAndSettleAtCellZero();
        ASSERT_EQ (spareSets(), 0);

        // Offline, and the host moves the pad between cells 0 and 3 (weights 2/3 and 1/3).
        const auto [allocations, locks] = renderAsHost (true, 24, "morphPos", 1.0f);
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (locks, 0u);
        EXPECT_TRUE (processor->isModeChangePending());
        EXPECT_FALSE (processor->morph().isOfflinePrepared());
        EXPECT_TRUE (processor->morph().morphBlendingActive());
        EXPECT_LT (baseError (live (c2r2), cellTable (0, c2r2), 2.0f / 3.0f, cellTable (3, c2r2), 1.0f / 3.0f),
                   1.0e-6f);
        const auto* played = processor->stageArea().stage (c2r2).players[0].getCurrentTable();
        ASSERT_NE (played, nullptr);
        EXPECT_NEAR (played->coarse[1536],
                     2.0f / 3.0f * cellTable (0, c2r2).coarse[1536] + 1.0f / 3.0f * cellTable (3, c2r2).coarse[1536],
                     1.0e-5f);

        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_FALSE (processor->isModeChangePending());
        EXPECT_TRUE (processor->morph().isOfflinePrepared());
        EXPECT_TRUE (processor->morph().hasSpareCellSet (otherCell)) << "cell 3's curves are ready for the pad";

        // Back to realtime: the rendering thread frees nothing; the tick does.
        const auto [allocationsBack, locksBack] = renderAsHost (false, 4);
        EXPECT_EQ (allocationsBack, 0u);
        EXPECT_EQ (locksBack, 0u);
        EXPECT_TRUE (processor->isModeChangePending());
        EXPECT_GT (spareSets(), 0);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_FALSE (processor->isModeChangePending());
        EXPECT_FALSE (processor->morph().isOfflinePrepared());
        EXPECT_EQ (spareSets(), 0);
        EXPECT_EQ (processor->getModeChangeFailureCount(), 0);
    }

    // Switched on the message thread (the wrapper's processing setup), the work is done at once.
    TEST_F (NonRealtimeModeTest, ASwitchOnTheMessageThreadPreparesAndFreesAtOnce)
    {
        fillAndSettleAtCellZero();
        processor->setNonRealtime (true);
        EXPECT_FALSE (processor->isModeChangePending());
        EXPECT_TRUE (processor->morph().isOfflinePrepared());
        EXPECT_TRUE (processor->morph().hasSpareCellSet (otherCell));

        processor->setNonRealtime (false);
        EXPECT_FALSE (processor->isModeChangePending());
        EXPECT_FALSE (processor->morph().isOfflinePrepared());
        EXPECT_EQ (spareSets(), 0);
    }

    // The host hears of a changed latency or changed parameter names from the tick only after
    // the tick let go of the edit lock, in both modes.
    class NoticeRecorder : public juce::AudioProcessorListener
    {
    public:
        explicit NoticeRecorder (ShaperAudioProcessor& p)
            : processor (p)
        {
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            latencyNotices += details.latencyChanged ? 1 : 0;
            nameNotices += details.parameterInfoChanged ? 1 : 0;
            noticesUnderLock += processor.editGate().holdsLock() ? 1 : 0;
        }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        ShaperAudioProcessor& processor;
        int latencyNotices = 0;
        int nameNotices = 0;
        int noticesUnderLock = 0;
    };

    TEST_F (NonRealtimeModeTest, TheTickNotifiesTheHostOnlyOutsideTheEditLock)
    {
        prepare (48000.0, blockSize);
        const int latency = processor->getLatencySamples();
        for (const bool offline : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "offline " << offline);
            processor->setNonRealtime (offline);
            NoticeRecorder recorder (*processor);
            processor->addListener (&recorder);

            processor->setAdditionalLatencyForTesting (offline ? 11 : 7);
            render (*processor, 0);
            {
                const ShaperAudioProcessor::EditLock lock (*processor);
                processor->reportParameterInfoChanged(); // a relabel made inside an edit waits
            }
            EXPECT_EQ (recorder.nameNotices, 0);
            processor->tick (ShaperAudioProcessor::tickSeconds);

            EXPECT_EQ (processor->getLatencySamples(), processor->telemetry().reportedLatency.load());
            EXPECT_NE (processor->getLatencySamples(), latency);
            EXPECT_EQ (recorder.latencyNotices, 1);
            EXPECT_EQ (recorder.nameNotices, 1);
            EXPECT_EQ (recorder.noticesUnderLock, 0);
            processor->removeListener (&recorder);
        }
    }

} // namespace
} // namespace shaper::test
