/*
 * Drives the editor's pad pages and slot table, then checks what reaches the processor: control
 * values on the curve, glide counters, undo names and the stored routing tree. The fixture opens
 * an editor and remembers its edited stage, and its helpers address that stage. Model reads and
 * writes go through the processor's edit lock. The last test also carries a changed routing
 * through save, restore, undo and redo.
 */
#include "editor/EditorFixture.h"
#include "editor/PadRoutingEdit.h"

#include "chain/algo/AlgoRegistry.h"
#include "params/ParamIds.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"
#include "support/MessagePump.h"
#include "ui/AlgoPage.h"
#include "ui/FullAreaPage.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    // A page commit of the warp pads: what it returns to neutral, how the curve follows, where the
    // pads' handles stand; and the plugin-wide routings of the bender and the macro host.
    class PadCommit : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            // The base set-up and open() come first, because the stage is read from the open
            // editor's state.
            EditorFixture::SetUp();
            open();
            stage = editor->getEditorState().editedStage();
        }

        // Gives the page of a slot as its concrete type, or null if the panel built none or one of
        // another type. Ownership is released only after the cast has succeeded, so a page of the
        // wrong type is still deleted by built. Callers assert on the result before using it.
        std::unique_ptr<ui::AlgoPage> page (int slotId)
        {
            auto built = editor->padPanel().algoPages().makeAlgoPage (slotId);
            auto* algoPage = dynamic_cast<ui::AlgoPage*> (built.get());
            if (algoPage == nullptr)
                return nullptr;
            built.release();
            return std::unique_ptr<ui::AlgoPage> (algoPage);
        }

        // Reads a control by layer, algorithm and control index on the remembered stage. The lock
        // is held until the value has been fetched.
        float control (int layer, const char* algoId, int index)
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            return processor->pads().algoControlValue (stage, layer, algoId, index);
        }

        // A negative op slot means that the layer's curve does not hold the algorithm.
        bool carries (int layer, const char* algoId)
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            return processor->model().curveForEdit (stage, layer).opSlotOfAlgo (algoId) >= 0;
        }

        // A failed ASSERT leaves this helper only; the calling test records the failure and runs
        // on.
        void setControl (int layer, const char* algoId, int index, float value)
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            ASSERT_TRUE (processor->pads().setAlgoControl (stage, layer, algoId, index, value)) << algoId;
        }

        // Taken with load() and without the edit lock, unlike the helpers above. Tests compare two
        // readings and do not rely on an absolute count.
        int glides (int layer)
        {
            return processor->model().edits().stages[(size_t) stage].glideCounter[(size_t) layer].load();
        }

        int stage = 0;
    };

    // The result of find is used unchecked, so algoId must name a registered algorithm and index
    // one of its controls.
    float neutralOf (const char* algoId, int index)
    {
        return algo::find (algoId)->controls[(size_t) index].neutralValue();
    }

    TEST_F (PadCommit, ControlsOfAnAlgorithmNoPadPlacesReturnToNeutralOnBothLayersWhileSplit)
    {
        // Curve Split on: the other layer is reset too.
        processor->parameters().getParameter (stagePrefixString (stage) + "chanInd")->setValueNotifyingHost (0.6f);
        // Follows the parameter change, so that the panel looks at its edit target again with the
        // split already on.
        editor->curvePanel().refreshEditTarget();
        const float moved = 0.5f;
        for (int layer : { 0, 1 })
        {
            ASSERT_TRUE (carries (layer, "warp.sync"));
            setControl (layer, "warp.sync", 2, moved);
            // The control has to stand away from neutral before the reset, or finding it neutral
            // afterwards would prove nothing.
            ASSERT_NE (control (layer, "warp.sync", 2), neutralOf ("warp.sync", 2));
        }
        ASSERT_NE (neutralOf ("warp.sync", 2), moved);

        // PAD 2 no longer places SYNC: its controls on the curve go back to their neutral.
        auto* entry = editor->curvePanel().slotClaims().slotEntry (1);
        ASSERT_NE (entry, nullptr);
        // This edits the table entry in place and not through a page, so the reset is called by
        // hand on the next line. Slot 1 is PAD 2, as slots count from zero.
        entry->main.instances.remove (0);
        editor->padPanel().algoPages().resetUnplacedPadControls();
        for (int layer : { 0, 1 })
            EXPECT_EQ (control (layer, "warp.sync", 2), neutralOf ("warp.sync", 2)) << "layer " << layer;
        EXPECT_FALSE (editor->getEditorState().editLayerB()) << "the edited layer is given back";
        // Placed algorithms keep what they hold.
        setControl (0, "xform.stretch", 0, 0.7f);
        // The same reset runs again, now with a moved control of an algorithm that is still
        // placed; 0.7 has to survive it.
        editor->padPanel().algoPages().resetUnplacedPadControls();
        EXPECT_FLOAT_EQ (control (0, "xform.stretch", 0), 0.7f);
    }

    // Removing an algorithm through the page is one undoable step. The glide shows in two places:
    // the layer's counter has risen, and a pending glide above zero is waiting.
    TEST_F (PadCommit, APageCommitThatChangesTheChainGlidesIntoIt)
    {
        auto pad = page (1);
        ASSERT_NE (pad, nullptr);
        // Read before the removal, since the test asks only that the counter rises, not by how
        // much.
        const int before = glides (0);
        pad->removeAlgorithm (0);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Remove algorithm");
        EXPECT_GT (glides (0), before) << "the new arrangement glides in";
        EXPECT_GT (processor->model().edits().stages[(size_t) stage].pendingGlide[0].load(), 0.0f);
    }

    TEST_F (PadCommit, TheWarpPadsHandlesStandWhereTheRoutedValuesPutThem)
    {
        // PAD 1: X and Y drive STRETCH's two controls; ALT: SKEW's.
        setControl (0, "xform.stretch", 0, 0.5f);
        setControl (0, "xform.stretch", 1, -0.25f);
        setControl (0, "xform.skew", 0, 0.3f);
        // setControl writes to the processor alone; this call brings the handles to the new
        // values.
        editor->padPanel().syncWarpPadDots();
        auto& pad = editor->padPanel().getWarpPads()[0];
        const auto& claim = editor->curvePanel().slotClaims().getWarpPadClaim (0);
        // facePosition is a callable that may be unset, so it is tested before being called. Face
        // 0 is compared with the main handle and face 1 with the ALT handle.
        ASSERT_TRUE (claim.facePosition);
        EXPECT_EQ (pad.view().sides[0].mainPos, claim.facePosition (0));
        EXPECT_EQ (pad.view().sides[0].altPos, claim.facePosition (1));
        // Guards the comparisons above: if handle and claim both stayed at the default point, they
        // would agree without any value having been routed.
        EXPECT_NE (pad.view().sides[0].mainPos, juce::Point<float>()) << "the handle moved off the centre";
    }

    TEST_F (PadCommit, TheMacroHostsPageOpensAndCommitsAndOnlyAChangedRoutingIsStored)
    {
        // Returns a deep copy made under the lock, so the tests can go on reading it after the
        // lock is gone and after later edits to the model.
        const auto routingTree = [this]
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            return processor->model().slotRoutingTree().createCopy();
        };
        // Finds the SLOT child with the given id. An invalid tree means that none is stored, which
        // is how the tests tell a built-in routing from a changed one.
        const auto pluginWide = [] (const juce::ValueTree& tree, int id)
        {
            for (const auto& child : tree)
                if (child.hasType ("SLOT") && (int) child["id"] == id)
                    return child;
            return juce::ValueTree();
        };

        // Unchanged, nothing of the macro host or the bender is written.
        auto pad = page (1);
        ASSERT_NE (pad, nullptr);
        // Commits an ordinary pad, which must not bring the two plugin-wide routings into the
        // tree.
        pad->removeAlgorithm (0);
        EXPECT_FALSE (pluginWide (routingTree(), slot::Slot::macroHostId).isValid());
        EXPECT_FALSE (pluginWide (routingTree(), slot::Slot::benderId).isValid());

        // A changed macro host or bender is stored, survives save and restore byte-exact, shows in
        // a new editor's table and goes and comes back with undo and redo.
        for (const int id : { slot::Slot::macroHostId, slot::Slot::benderId })
        {
            SCOPED_TRACE (id);
            auto edited = page (id);
            ASSERT_NE (edited, nullptr) << "the plugin-wide routing has a page";
            const bool macroHost = id == slot::Slot::macroHostId;
            if (macroHost)
            {
                EXPECT_FALSE (edited->canBrowse());
            }
            ASSERT_NE (editor->curvePanel().slotClaims().slotEntry (id), nullptr);
            // A plain number taken before the edit, so the table can later be compared with it:
            // one more for the macro host, one fewer for the bender.
            const auto builtIn = editor->curvePanel().slotClaims().slotEntry (id)->main.instances.size();
            // The macro host takes an algorithm; the bender, whose pad holds its pair, gives one up.
            if (macroHost)
                edited->insertAlgorithm (0, *algo::find ("warp.gamma"));
            else
                edited->removeAlgorithm (1);
            EXPECT_EQ (processor->history().undoManager().getUndoDescription(),
                       macroHost ? "Add algorithm" : "Remove algorithm");
            const auto tree = routingTree();
            // Belongs to the copy in tree, so the undo and redo below leave it unchanged as the
            // reference.
            const auto stored = pluginWide (tree, id);
            ASSERT_TRUE (stored.isValid()) << "a changed routing is stored";
            EXPECT_EQ (tree.indexOf (stored), 0) << "plugin-wide routings come first";

            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
            // createPluginFilter hands over a raw pointer; the unique_ptr owns the second
            // processor and deletes it at the end of the pass.
            std::unique_ptr<ShaperAudioProcessor> other (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            other->setStateInformation (saved.getData(), (int) saved.getSize());
            juce::MemoryBlock again;
            other->getStateInformation (again);
            // Saving what was just restored must give the same bytes, so nothing may be added,
            // dropped or reordered on the way.
            EXPECT_TRUE (saved == again);
            {
                ShaperAudioProcessor::EditLock lock (*other);
                EXPECT_TRUE (pluginWide (other->model().slotRoutingTree(), id).isEquivalentTo (stored));
            }
            // Refills the open editor's table from the model before the number of instances is
            // compared.
            editor->curvePanel().slotClaims().resyncSlotTable();
            ASSERT_NE (editor->curvePanel().slotClaims().slotEntry (id), nullptr);
            EXPECT_EQ (editor->curvePanel().slotClaims().slotEntry (id)->main.instances.size(),
                       macroHost ? builtIn + 1 : builtIn - 1);

            ASSERT_TRUE (processor->history().undo());
            // Undo has to remove the stored routing altogether, not leave a copy of the built-in
            // one behind.
            EXPECT_FALSE (pluginWide (routingTree(), id).isValid());
            ASSERT_TRUE (processor->history().redo());
            EXPECT_TRUE (pluginWide (routingTree(), id).isEquivalentTo (stored));
            ASSERT_TRUE (processor->history().undo()); // the next routing starts from the built-in one
            // The undo changed the model; the table is brought back in step before the next pass
            // opens its page.
            editor->curvePanel().slotClaims().resyncSlotTable();
        }
    }
} // namespace
} // namespace shaper::test
