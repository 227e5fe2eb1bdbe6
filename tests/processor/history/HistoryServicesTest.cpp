/*
 * Drives History against an in-memory instance, so that what a step reads and writes can be
 * checked without a real processor. Whole-state steps travel as byte blocks through
 * captureWholeState and applyStateTree; curve steps travel through the snapshot model calls and
 * the cell mask. The instance keeps the loads it accepts, in order, and counts model replacements
 * and checked calls that arrive with no edit lock held. The tests change its fields directly, let
 * the history record the difference, then undo and redo and compare the fields.
 */
#include "processor/history/History.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    struct HolderProcessor : test::BareProcessor
    {
        const juce::String getName() const override { return "history holder"; }
    };

    // The history over a stand-in instance: its whole state is one text, its curve model one number.
    // Everything the history does to the instance goes through these services.
    class FakeInstance : public HistoryServices
    {
    public:
        juce::String wholeState = "first";
        int curveValue = 0;
        std::uint32_t cells = 1;
        int lockDepth = 0;
        int outsideLock = 0; // service calls that should have been inside the edit lock
        int modelReplaced = 0;
        std::vector<std::pair<juce::String, int>> loads; // bytes and mode, in order

        // Runs the work at once on the calling thread and only counts the nesting, which is all
        // noteLock needs to tell a locked call from an unlocked one.
        void withEditLock (const std::function<void()>& work) override
        {
            ++lockDepth;
            work();
            --lockDepth;
        }
        void writeSnapshotModel (juce::ValueTree& tree, decltype (CurveSnapshot::sources)&) override
        {
            noteLock();
            tree.setProperty ("v", curveValue, nullptr);
        }
        void readSnapshotModel (const juce::ValueTree& tree, const juce::ValueTree&,
                                const decltype (CurveSnapshot::sources)&) override
        {
            noteLock();
            curveValue = tree["v"];
        }
        std::uint32_t createdCellMask() const override { return cells; }
        void applyCellMask (std::uint32_t mask) override { cells = mask; }
        juce::ValueTree writeSlotPools() override { return {}; }
        juce::AudioProcessorValueTreeState& parameterTree() override { return parameters; }
        void captureWholeState (juce::MemoryBlock& out) override
        {
            // append adds at the end, so bytes already in the block must go first. The text is
            // stored without a terminating zero, which is why applyStateTree decodes it by size.
            out.reset();
            out.append (wholeState.toRawUTF8(), wholeState.getNumBytesAsUTF8());
        }
        bool applyStateTree (const void* bytes, std::size_t size, int mode) override
        {
            noteLock();
            const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes), (int) size);
            // Refusal comes before loads or wholeState changes, so a refused text leaves no trace
            // in either.
            if (text.startsWith ("refused"))
                return false;
            loads.emplace_back (text, mode);
            wholeState = text;
            return true;
        }
        void markModelReplaced() override { ++modelReplaced; }
        juce::AudioProcessorEditor* activeEditor() override { return nullptr; }
        void noteMovedSends (std::uint64_t) override {}

    private:
        // Adds one when called at depth 0. Only the two snapshot model calls and applyStateTree
        // report here, so outsideLock tells nothing about the cell mask or captureWholeState.
        void noteLock() { outsideLock += lockDepth == 0 ? 1 : 0; }

        // Must stay above the parameter tree, which holds a reference to it: members are built in
        // this order and destroyed in reverse.
        HolderProcessor owner;
        juce::AudioProcessorValueTreeState parameters{ owner, nullptr, "T", {} };
    };

    class HistoryServicesTest : public ::testing::Test
    {
    protected:
        FakeInstance instance;
        History history{ instance };
    };

    TEST_F (HistoryServicesTest, AWholeStateStepHandsTheBytesBeforeAndAfterToTheStateCodec)
    {
        EXPECT_TRUE (history.runWholeStateStep ("edit",
                                                [this]
                                                {
                                                    instance.wholeState = "second";
                                                    return true;
                                                }));
        ASSERT_TRUE (history.undoManager().canUndo());
        EXPECT_EQ (history.undoManager().getUndoDescription(), "edit");
        EXPECT_TRUE (instance.loads.empty()) << "recording a step loads nothing";

        ASSERT_TRUE (history.undo());
        ASSERT_TRUE (history.redo());
        // Undo hands back the bytes from before the work and redo those from after it, both with
        // mode 0. Each adds one to modelReplaced, hence 2.
        const std::vector<std::pair<juce::String, int>> expected{ { "first", 0 }, { "second", 0 } };
        EXPECT_EQ (instance.loads, expected);
        EXPECT_EQ (instance.modelReplaced, 2);
        EXPECT_EQ (instance.outsideLock, 0);
        EXPECT_EQ (history.wholeStateStepDepth(), 0);
    }

    TEST_F (HistoryServicesTest, RefusedBytesRecordNothingAndAskForNoSynchronisation)
    {
        const juce::String refused = "refused bytes";
        EXPECT_FALSE (history.applyStateBlobUndoable (refused.toRawUTF8(), refused.getNumBytesAsUTF8(), "Load", 1, {}));
        EXPECT_FALSE (history.undoManager().canUndo());
        EXPECT_EQ (instance.modelReplaced, 0);
        EXPECT_EQ (history.wholeStateStepDepth(), 0);

        const juce::String accepted = "loaded";
        EXPECT_TRUE (
            history.applyStateBlobUndoable (accepted.toRawUTF8(), accepted.getNumBytesAsUTF8(), "Load", 1, {}));
        EXPECT_TRUE (history.undoManager().canUndo());
        EXPECT_EQ (instance.modelReplaced, 1);
        // One apply means one load: recording the step does not load the bytes a second time.
        ASSERT_EQ (instance.loads.size(), 1u);
        EXPECT_EQ (instance.loads[0].second, 1);
    }

    TEST_F (HistoryServicesTest, ACurveStepRestoresTheModelAndTheCellsThroughTheServices)
    {
        // Fixes the baseline at curve value 0 and cell mask 1, the values undo must bring back. No
        // lock is held around this call, which accounts for the single count in outsideLock at the
        // end.
        history.recaptureBaselineUnlocked();
        instance.curveValue = 7;
        instance.cells = 3;
        history.commitUndoTransaction ("curve");
        ASSERT_TRUE (history.undoManager().canUndo());

        ASSERT_TRUE (history.undo());
        EXPECT_EQ (instance.curveValue, 0);
        EXPECT_EQ (instance.cells, 1u);
        ASSERT_TRUE (history.redo());
        EXPECT_EQ (instance.curveValue, 7);
        EXPECT_EQ (instance.cells, 3u);
        // Only the constructor's capture runs without the lock.
        EXPECT_EQ (instance.outsideLock, 1);
    }

} // namespace
} // namespace shaper
