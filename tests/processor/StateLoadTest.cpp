/*
 * Saves one processor with getStateInformation, loads the bytes into another with
 * setStateInformation or applyStateTree, and compares the results. moveEverything puts source and
 * target at different amounts, so a field that is not replaced shows up. The broadest check saves
 * the target again and compares bytes, which covers whatever a save writes; the single checks
 * after it point to the part that failed. The last test feeds in damaged bytes and expects either
 * a full load or no change at all.
 */
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    // A host restore replaces the whole model with what the bytes hold and clears the history; bytes
    // it cannot read change nothing.
    class StateLoadTest : public test::ProcessorFixture
    {
    protected:
        static juce::MemoryBlock saveState (ShaperAudioProcessor& source)
        {
            juce::MemoryBlock block;
            source.getStateInformation (block);
            return block;
        }

        /** Moves a parameter, two curve layers, an EQ node, the no-glide list, the editor size, a
            morph cell, the preferences and the routing tree away from a fresh processor's. */
        static void moveEverything (ShaperAudioProcessor& p, float amount)
        {
            p.parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (amount);
            p.model().curveForEdit (3, 0).nodes[0].y = amount;
            p.model().curveForEdit (9, 1).nodes[0].y = -amount;
            // Added to the current value, unlike the assigned fields around it, so a second call
            // on the same processor moves this node further.
            p.eqNodes().eqNodeBank (14).values[0] = p.eqNodes().eqNodeBank (14).values[0] + amount;
            p.model().setNoGlideMask (2, 0x05);
            // An amount of 0.6 gives 900 + 60 = 960, the width that the restore test expects.
            p.editorSide().uiProperties().editorW = 900 + (int) (amount * 100.0f);
            p.morph().cellBlobs().filled[5] = true;
            p.morph().cellBlobs().bytes[5] = juce::MemoryBlock ("cell", 4);
            p.editorSide().uiPreferencesTree() = juce::ValueTree ("UIPREFS");
            p.editorSide().uiPreferencesTree().setProperty ("mark", amount, nullptr);
            p.model().setSlotRoutingTree (juce::ValueTree ("SLOTS").setProperty ("mark", amount, nullptr));
        }

        static std::unique_ptr<ShaperAudioProcessor> makeProcessor()
        {
            return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        }

        /** Something for the history to hold, so that a clear can be seen. */
        static void addHistoryStep (ShaperAudioProcessor& p)
        {
            // An action whose perform returns false is not kept by the UndoManager, so both
            // methods report success while doing nothing.
            struct Nothing : juce::UndoableAction
            {
                bool perform() override { return true; }
                bool undo() override { return true; }
            };
            p.history().undoManager().beginNewTransaction ("step");
            p.history().undoManager().perform (new Nothing());
        }
    };

    TEST_F (StateLoadTest, AHostRestoreReproducesTheSavedStateAndClearsTheHistory)
    {
        auto owner = makeProcessor(); // far too large for a test's stack
        auto& source = *owner;
        moveEverything (source, 0.6f);
        const auto saved = saveState (source);

        moveEverything (*processor, 0.2f);
        processor->model().curveForEdit (7, 0).nodes[0].y = 0.9f; // absent from the saved state
        // The saved state lists no-glide bits for stage 2 only. Bits at stage 4 show that a
        // restore also clears stages the state does not mention.
        processor->model().setNoGlideMask (4, 0x02);
        addHistoryStep (*processor);

        processor->setStateInformation (saved.getData(), (int) saved.getSize());

        EXPECT_EQ (saveState (*processor), saved);
        EXPECT_FLOAT_EQ (processor->parameters().getParameter ("c1r1_drive")->getValue(), 0.6f);
        EXPECT_FLOAT_EQ (processor->stateCodec().stageCurve (3, 0)->nodes[0].y, 0.6f);
        EXPECT_TRUE (StateCodec::isCurveAtReset (*processor->stateCodec().stageCurve (7, 0)));
        EXPECT_EQ (processor->model().noGlideMask (2), 0x05);
        EXPECT_EQ (processor->model().noGlideMask (4), 0);
        EXPECT_EQ (processor->editorSide().uiProperties().editorW, 960);
        EXPECT_TRUE (processor->morph().cellBlobs().filled[5]);
        EXPECT_FLOAT_EQ ((float) processor->editorSide().uiPreferencesTree()["mark"], 0.6f);
        EXPECT_FLOAT_EQ ((float) processor->model().slotRoutingTree()["mark"], 0.6f);
        EXPECT_FALSE (processor->history().undoManager().canUndo());
    }

    TEST_F (StateLoadTest, AbsentChildrenReadAsEmpty)
    {
        const auto fresh = saveState (*processor);
        moveEverything (*processor, 0.4f);

        processor->setStateInformation (fresh.getData(), (int) fresh.getSize());

        EXPECT_FALSE (processor->model().slotRoutingTree().isValid());
        EXPECT_FALSE (processor->morph().cellBlobs().filled[5]);
        EXPECT_EQ (processor->model().noGlideMask (2), 0);
        // Preferences are the editor's; a state without them leaves them as they were.
        EXPECT_FLOAT_EQ ((float) processor->editorSide().uiPreferencesTree()["mark"], 0.4f);
        // The load kept the preferences and a save writes them, so they are removed by hand before
        // the bytes can match the fresh state.
        processor->editorSide().uiPreferencesTree() = juce::ValueTree();
        EXPECT_EQ (saveState (*processor), fresh);
    }

    TEST_F (StateLoadTest, AStateWithThePlainParameterTreeLoadsIt)
    {
        auto owner = makeProcessor(); // far too large for a test's stack
        auto& source = *owner;
        source.parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.7f);
        // This tree carries a PARAMS child, whereas getStateInformation writes PARAMSX;
        // setStateInformation has to read both.
        auto tree = source.stateCodec().buildStateTree (true, true, false);
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);

        // Moved away from its default so the load has something to undo: the tree holds the
        // source's untouched c2r1_drive, which must replace 0.3.
        processor->parameters().getParameter ("c2r1_drive")->setValueNotifyingHost (0.3f);
        processor->setStateInformation (stream.getData(), (int) stream.getDataSize());

        EXPECT_FLOAT_EQ (processor->parameters().getParameter ("c1r1_drive")->getValue(), 0.7f);
        const auto* other = processor->parameters().getParameter ("c2r1_drive");
        EXPECT_FLOAT_EQ (other->getValue(), other->getDefaultValue());
    }

    TEST_F (StateLoadTest, RefusedBytesChangeNothing)
    {
        auto owner = makeProcessor(); // far too large for a test's stack
        auto& source = *owner;
        moveEverything (source, 0.6f);
        const auto saved = saveState (source);

        auto otherRoot = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
        // A ValueTree's type is fixed when it is made, so the content is copied into a new root.
        // The result is well formed and differs from the saved state in its type alone.
        juce::ValueTree part ("ZEMRAPART");
        part.copyPropertiesAndChildrenFrom (otherRoot, nullptr);
        juce::MemoryOutputStream partStream;
        part.writeToStream (partStream);

        // Bytes the reader always refuses: another root type and every cut of a whole state.
        std::vector<juce::MemoryBlock> refused;
        refused.push_back (partStream.getMemoryBlock());
        for (std::size_t cut = 1; cut < saved.getSize(); cut += 7)
            refused.emplace_back (saved.getData(), cut);

        // Amount 0.2 against 0.6 in the bytes makes a partial load visible, and the history step
        // shows whether a refusal clears the history. The state in before is saved after both, as
        // the reference for the later checks.
        moveEverything (*processor, 0.2f);
        addHistoryStep (*processor);
        const auto before = saveState (*processor);

        for (const auto& bytes : refused)
        {
            // The marker type shows whether a refused load writes to its output tree. The same
            // bytes then go through setStateInformation, the second way in.
            juce::ValueTree loaded ("UNTOUCHED");
            EXPECT_FALSE (processor->stateCodec().applyStateTree (bytes.getData(), bytes.getSize(), 0, false, &loaded));
            EXPECT_TRUE (loaded.hasType ("UNTOUCHED"));
            processor->setStateInformation (bytes.getData(), (int) bytes.getSize());
            ASSERT_EQ (saveState (*processor), before) << "refused bytes of size " << bytes.getSize();
            ASSERT_TRUE (processor->history().undoManager().canUndo());
        }

        // Flipped bytes either load whole or change nothing.
        juce::Random random (29);
        // The fixed seed gives the same damage on each run, so a failure can be repeated from its
        // index.
        for (int i = 0; i < 60; ++i)
        {
            juce::MemoryBlock noise (saved);
            for (int flip = 0; flip < 4; ++flip)
                noise[(size_t) random.nextInt ((int) noise.getSize())] = (char) random.nextInt (256);
            // A damaged state may still parse and load. Then before is loaded back, so the
            // comparison below applies in both cases and the next round starts from the same
            // state; after a refusal nothing is restored, so a change made by the refused load is
            // caught.
            if (processor->stateCodec().applyStateTree (noise.getData(), noise.getSize(), 0, false, nullptr))
            {
                ASSERT_TRUE (
                    processor->stateCodec().applyStateTree (before.getData(), before.getSize(), 0, false, nullptr));
            }
            ASSERT_EQ (saveState (*processor), before) << "flipped state " << i;
        }
    }

} // namespace
} // namespace shaper
