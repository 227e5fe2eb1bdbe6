/*
 * Runs the synchronisation between the model and its audio copy with a real rendering thread at
 * work. Edits, slot binds and ticks come from the test thread, parameter changes from the test,
 * rendering or host thread, and blocks are counted so that the test can wait for the audio side to
 * catch up. The curves are plain data, so the comparisons of model, audio copy and player come
 * after stopRendering has joined the thread. A test that renders again clears `stop` first and
 * then calls startRendering.
 */
#include "support/ProcessorFixture.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace shaper::test
{
namespace
{
    constexpr int blockSize = 512;

    // Compares the stored bits, which is stricter than comparing floats: 0.0 and -0.0 count as
    // different.
    bool sameTable (const CurveTable& a, const CurveTable& b)
    {
        return std::memcmp (a.coarse, b.coarse, sizeof (a.coarse)) == 0 &&
               std::memcmp (a.fine, b.fine, sizeof (a.fine)) == 0;
    }

    // A rendering thread runs 512-sample blocks at 48 kHz; this thread stands for the message
    // thread and ticks. Only atomics (parameters, flags, pool keys, the exchanges) are shared.
    class CurveSyncThreads : public ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            // Stored before preparing, so code that asks the processor for its sample rate or
            // block size during prepare already gets these values.
            processor->setRateAndBufferSizeDetails (48000.0, blockSize);
            prepare (48000.0, blockSize);
        }

        // `stop` has to be false, or the loop ends before its first block. The previous thread
        // must have been joined, because assigning to a std::thread that is still joinable
        // terminates the program.
        void startRendering()
        {
            audio = std::thread (
                [this]
                {
                    juce::AudioBuffer<float> buffer (4, blockSize);
                    juce::MidiBuffer noMidi;
                    while (!stop.load())
                    {
                        // processBlock writes its output into the same buffer, so without this the
                        // next block would get the last output as input.
                        buffer.clear();
                        processor->processBlock (buffer, noMidi);
                        // Raised after the block, so the counter stands for finished blocks.
                        blocks.fetch_add (1);
                        // A mailbox for one parameter change: the test stores the value and then
                        // the pointer, and this thread applies it between two blocks.
                        if (auto* lane = hostLane.load())
                        {
                            // Host automation arrives on the rendering thread.
                            lane->setValueNotifyingHost (lane->convertTo0to1 (hostValue.load()));
                            // Cleared last, so a null pointer tells the test that the parameter
                            // has already been set.
                            hostLane.store (nullptr);
                        }
                    }
                });
        }

        // Ticks until `count` more blocks have finished, so the message side keeps working while
        // the audio side renders. Rendering must be running, since nothing else raises the
        // counter. The block in progress at the call is counted too: waitBlocks (8) guarantees
        // seven blocks that began after it.
        void waitBlocks (int count)
        {
            const int target = blocks.load() + count;
            while (blocks.load() < target)
            {
                processor->tick (ShaperAudioProcessor::tickSeconds);
                std::this_thread::yield();
            }
        }

        // May be called twice: the tests stop the thread themselves and TearDown does so again,
        // when it is no longer joinable.
        void stopRendering()
        {
            stop.store (true);
            if (audio.joinable())
                audio.join();
        }

        // Needed when an ASSERT leaves a test early: the thread uses members of this fixture and
        // must end before they are destroyed.
        void TearDown() override { stopRendering(); }

        /** Ticks until a tick leaves no model-sync request behind (at most a few hundred). */
        void tickUntilSettled()
        {
            for (int i = 0; i < 400; ++i)
            {
                processor->tick (ShaperAudioProcessor::tickSeconds);
                // Bit 0 is the model-sync request; other change flags may stay set.
                if ((processor->getChangeFlags() & 1) == 0)
                    return;
            }
            // Records a failure without ending the test, so the comparisons that follow still
            // report the state reached.
            ADD_FAILURE() << "the model synchronisation never settled";
        }

        StageRecord& stage (int id) { return processor->stageArea().stage (id); }

        std::thread audio;
        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };
        std::atomic<juce::RangedAudioParameter*> hostLane{ nullptr };
        std::atomic<float> hostValue{ 0.0f };
    };

    TEST_F (CurveSyncThreads, HostAutomationOfANodeLaneReachesModelAndAudioCopyAlike)
    {
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            auto& curve = stage (c2r2).layers[0];
            // Leaves the two end nodes, so the node inserted next gets index 1, the index used
            // throughout the test.
            while (curve.nodes.size() > 2)
                curve.removeNode (1);
            ASSERT_GE (curve.insertNode (0.3f, -0.2f), 0);
            // The slot's claim is keyed by the node's uid, which is read again below to build the
            // expected key.
            curve.ensureNodeUids();
        }
        processor->model().commitCurveEdit (c2r2, 0, -1.0f);
        startRendering();
        waitBlocks (8);

        // A drag of node 1: bind, commit, unbind. The claim stays.
        processor->model().beginNodeDrag();
        processor->model().bindNodeSlot (c2r2, 1, 0);
        processor->model().commitCurveEdit (c2r2, 0, -1.0f);
        processor->model().unbindNodeSlot (c2r2, 1, 0);
        processor->model().endNodeDrag();
        const int key = SlotPools::nodeClaimKey (c2r2, 0, stage (c2r2).layers[0].nodes[1].uid);
        auto& pool = processor->pools().nodePool();
        // The pool counts slots from 0 and the parameter names count from 1, so pool index 0
        // belongs to "nodeSlot1Y".
        ASSERT_EQ (pool.keyOf (0), key) << "node 1 of c2r2 layer A keeps node slot 1";

        // The value goes in before the pointer. The other way round, the rendering thread could
        // pick up the lane with the old value.
        hostValue.store (0.75f);
        hostLane.store (processor->parameters().getParameter ("nodeSlot1Y"));
        while (hostLane.load() != nullptr)
            waitBlocks (64);
        // The nodes of the audio copy are not atomic, so the thread has to be joined before they
        // are read.
        stopRendering();
        tickUntilSettled();

        auto& record = stage (c2r2);
        // The lane runs from 0 to 1 and the node's height from -1 to 1, so 0.75 becomes 2 * 0.75 -
        // 1 = 0.5.
        EXPECT_FLOAT_EQ (record.layers[0].nodes[1].y, 0.5f) << "the model (mode 1)";
        EXPECT_FLOAT_EQ (record.audio.audioModels[0].nodes[1].y, 0.5f) << "the audio copy (mode 2)";
        EXPECT_TRUE (record.audio.audioModels[0].equals (record.layers[0]));
        // The model took its value from the lane; writing it back would look like a new change to
        // the host.
        EXPECT_FLOAT_EQ (pool.rawValue (0, 1)->load(), 0.75f) << "nothing is pushed back";

        // Two more blocks let the last rebake reach the player.
        stop.store (false);
        startRendering();
        waitBlocks (16);
        stopRendering();
        CurveTable expected;
        CurveTable::makeBlank (expected);
        // Baked from the model, not from the audio copy, so a match covers the whole way from the
        // parameter to the player.
        record.layers[0].bake (expected, nullptr);
        ASSERT_NE (record.players[0].getCurrentTable(), nullptr);
        EXPECT_TRUE (sameTable (*record.players[0].getCurrentTable(), expected));
    }

    TEST_F (CurveSyncThreads, CurveSplitRaisedWhileRenderingIsSeededOnTheAudioSideAndAdopted)
    {
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            auto& curve = stage (c2r2).layers[0];
            ASSERT_GE (curve.insertNode (0.45f, 0.6f), 0);
            // Gives node 1 a link other than 0, so the zero links expected at the end show that
            // the split clears them in both layers.
            curve.setNodeLink (1, 4);
        }
        processor->model().commitCurveEdit (c2r2, 0, -1.0f);
        startRendering();
        waitBlocks (16);

        auto* split = processor->parameters().getParameter ("c2r2_chanInd");
        split->setValueNotifyingHost (split->convertTo0to1 (0.5f));
        // Gives the audio side time to notice the new chanInd, seed layer B and hand the result
        // back, while the ticks let the message side adopt it.
        waitBlocks (64);
        stopRendering();
        tickUntilSettled();
        processor->curveBridge().drainReleaseRing();

        auto& record = stage (c2r2);
        EXPECT_TRUE (processor->model().stageEditState (c2r2).splitActive);
        // Checked with ASSERT because the loop uses one index for both layers.
        ASSERT_EQ (record.layers[1].nodes.size(), record.layers[0].nodes.size());
        for (size_t i = 0; i < record.layers[0].nodes.size(); ++i)
        {
            // Exact equality is right here: layer B starts as a copy of layer A, with no
            // conversion in between.
            EXPECT_EQ (record.layers[1].nodes[i].x, record.layers[0].nodes[i].x);
            EXPECT_EQ (record.layers[1].nodes[i].y, record.layers[0].nodes[i].y);
            EXPECT_EQ (record.layers[0].nodes[i].link, 0);
            EXPECT_EQ (record.layers[1].nodes[i].link, 0);
        }
        // The audio side raises this flag when it hands back a result; false means that the
        // message side has taken it.
        EXPECT_FALSE (processor->model().stageEditState (c2r2).result.ready.load());
    }

    // Edits and slot binds on this thread, lane writes on a host thread, mode 2 on the rendering
    // thread, all at once; ThreadSanitizer watches that only atomics are shared.
    TEST_F (CurveSyncThreads, EditsLaneWritesAndAudioSideSyncRunTogether)
    {
        auto* split = processor->parameters().getParameter ("c3r1_chanInd");
        // Splits c3r1 before rendering starts while c2r2 is left unsplit, so the edits below meet
        // both kinds of stage.
        split->setValueNotifyingHost (split->convertTo0to1 (0.5f));
        startRendering();

        std::atomic<bool> hostStop{ false };
        std::thread host (
            [&]
            {
                auto* x = processor->parameters().getParameter ("nodeSlot2X");
                auto* bend = processor->parameters().getParameter ("segSlot1BX");
                int i = 0;
                while (!hostStop.load())
                {
                    // Sweeps a small range again and again: x goes from 0.30 to 0.49 in 20 steps
                    // and the bend from 0.50 to 0.68 in 10.
                    x->setValueNotifyingHost (0.3f + 0.01f * (float) (i % 20));
                    bend->setValueNotifyingHost (0.5f + 0.02f * (float) (i % 10));
                    ++i;
                    std::this_thread::yield();
                }
            });

        for (int edit = 0; edit < 200; ++edit)
        {
            // Even edits go to c2r2 and odd ones to c3r1. As every third edit has a glide, both
            // stages get both kinds: edit 0 glides on c2r2, edit 3 on c3r1.
            const int id = edit % 2 == 0 ? c2r2 : c3r1;
            {
                const ShaperAudioProcessor::EditLock lock (*processor);
                auto& curve = stage (id).layers[0];
                if (curve.nodes.size() < 3)
                    curve.insertNode (0.2f, 0.1f);
                // Keeps x and moves y within -0.5 to 0.5. With three nodes or more, node 1 is an
                // inner node.
                curve.setNodePosition (1, curve.nodes[1].x, 0.5f * std::sin (0.1f * (float) edit));
            }
            // The lock is released before the slots are bound. The edit is committed while the
            // bindings exist, and they end before the tick.
            processor->model().bindNodeSlot (id, 1, 0);
            processor->model().bindSegmentLanes (id, 0, 0);
            processor->model().commitCurveEdit (id, 0, edit % 3 == 0 ? 0.05f : -1.0f);
            processor->model().endSegmentGestures();
            processor->model().unbindNodeSlot (id, 1, 0);
            processor->tick (ShaperAudioProcessor::tickSeconds);
        }

        hostStop.store (true);
        // The host thread refers to locals of this test, so it is joined here, before the
        // rendering thread stops and the results are read.
        host.join();
        stopRendering();
        processor->curveBridge().drainReleaseRing();

        // Once the edits stop, a few more blocks bring the audio side the nodes the model holds.
        // They may lie a rounding apart: a glide's last step, or a node value that reached the audio
        // copy through its bound lane (0..1 and back) before the slot was unbound. A missed edit
        // lies at least a hundredth away.
        constexpr float rounding = 1.0e-6f;
        stop.store (false);
        startRendering();
        waitBlocks (16);
        stopRendering();
        for (const int id : { c2r2, c3r1 })
        {
            const auto& model = stage (id).layers[0];
            const auto& audioCopy = stage (id).audio.audioModels[0];
            ASSERT_EQ (audioCopy.nodes.size(), model.nodes.size()) << "stage " << id;
            // Shows that the inserted node is still there; two curves that had both lost it would
            // otherwise agree.
            EXPECT_GE (model.nodes.size(), 3u) << "stage " << id;
            for (size_t i = 0; i < model.nodes.size(); ++i)
            {
                EXPECT_NEAR (audioCopy.nodes[i].x, model.nodes[i].x, rounding) << "stage " << id << " node " << i;
                EXPECT_NEAR (audioCopy.nodes[i].y, model.nodes[i].y, rounding) << "stage " << id << " node " << i;
            }
        }
    }

} // namespace
} // namespace shaper::test
