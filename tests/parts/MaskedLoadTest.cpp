/*
 * Loads one preset file into a running processor under two four-bit masks and checks what each
 * warp pad ends up with. A clear layout bit keeps the pad's present routing and value; a clear
 * values bit takes the preset's routing but puts its controls at their defaults. The fixture
 * builds the preset on a second processor, so the one under test starts without it. The tests then
 * compare routings, control values, undo steps and whole states, and check that a refused load
 * leaves all of these alone.
 */
#include "PartTestFolder.h"
#include "support/ProcessorFixture.h"

#include "chain/algo/AlgoRegistry.h"
#include "params/ParamIds.h"
#include "parts/MaskedLoad.h"
#include "parts/PadApply.h"
#include "state/SlotTree.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace shaper::parts
{
namespace
{
    constexpr int stageUnderTest = 3;

    // The plugin entry point hands over a new processor as its base type; the returned pointer
    // owns it.
    std::unique_ptr<ShaperAudioProcessor> makeProcessor()
    {
        return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    }

    // Reads the routing in effect, indexed by slot id, and turns it into a tree so that two
    // routings can be compared as a whole with isEquivalentTo.
    juce::ValueTree routingOf (ShaperAudioProcessor& p, int stage, int id)
    {
        return slot::writeSlot (effectiveStageSlots (p, stage)[static_cast<size_t> (id)]);
    }

    void setRouting (ShaperAudioProcessor& p, int stage, const slot::Slot& routing)
    {
        // The lock is held from reading the stored list until it is written back, so no other edit
        // can come in between and be lost. The last argument has only the bit of the changed slot
        // set: id 2 gives 4.
        const ShaperAudioProcessor::EditLock lock (p);
        auto stored = slot::readSlotList (p.pads().stageRoutingTree (stage));
        stored.add (routing);
        p.pads().setStageRoutingTree (stage, slot::writeSlotList (stored), 1u << static_cast<unsigned> (routing.id));
    }

    /** The first op of a pad with a control that has a range and that no pad lane drives (a
        lane's own parameter holds that value), and that control; null when none. */
    const chain::Op* padOp (ShaperAudioProcessor& p, int stage, int layer, int pad, int& control)
    {
        const auto& curve = p.stageArea().stage (stage).layers[static_cast<size_t> (layer)];
        if (curve.chain == nullptr)
            return nullptr;
        for (const auto& op : curve.chain->ops)
        {
            if (op.padSlot != pad)
                continue;
            // The id is a fixed-length run of characters, so its length is passed along. An op
            // whose algo is not found is skipped and the search goes on.
            const auto* desc = algo::find (juce::String (op.algoId, (size_t) chain::Op::idLength).toRawUTF8());
            for (int c = 0; desc != nullptr && c < juce::jmin (desc->controlCount, 8); ++c)
                if (desc->controls[static_cast<size_t> (c)].max > desc->controls[static_cast<size_t> (c)].min &&
                    !p.pads().padLaneHoldsControl (stage, layer, op.uid, c))
                {
                    // Written only on success, so callers start it at -1. The returned pointer
                    // refers to an op inside the layer's chain and must not be kept once that
                    // chain is replaced.
                    control = c;
                    return &op;
                }
        }
        return nullptr;
    }

    // The op and the index must come from padOp, which has already found the algo and checked the
    // index against its controls.
    const algo::AlgoParam& controlOf (const chain::Op& op, int control)
    {
        return algo::find (juce::String (op.algoId, (size_t) chain::Op::idLength).toRawUTF8())
            ->controls[static_cast<size_t> (control)];
    }

    /** The value of the pad's first ranged control on the layer; NaN when the pad has no op. */
    float padValue (ShaperAudioProcessor& p, int stage, int layer, int pad)
    {
        int control = -1;
        const auto* op = padOp (p, stage, layer, pad, control);
        const auto& curve = p.stageArea().stage (stage).layers[static_cast<size_t> (layer)];
        // The value is looked up by the op's uid, not by its place in the chain. NaN equals no
        // number, so a comparison in a test fails when the op or its slot is absent.
        const int slot = op != nullptr ? curve.opSlotIndex (op->uid) : -1;
        return slot >= 0 ? curve.opSlots[static_cast<size_t> (slot)].values[control]
                         : std::numeric_limits<float>::quiet_NaN();
    }

    /** Sets that control on both layers to the point at t of its range; returns the value. */
    float setPadValue (ShaperAudioProcessor& p, int stage, int pad, float t)
    {
        const ShaperAudioProcessor::EditLock lock (p);
        float value = 0.0f;
        for (int layer = 0; layer < 2; ++layer)
        {
            int control = -1;
            // The op is looked up again for each layer, since each has a chain of its own. The pad
            // must carry a ranged control on both layers; tests assert this with padOp on layer 0
            // first.
            const auto* op = padOp (p, stage, layer, pad, control);
            const auto& range = controlOf (*op, control);
            // With t = 0.9, a range of 0 to 10 would give 9.
            value = range.min + t * (range.max - range.min);
            // The control is set before the two model calls, which are given no value themselves
            // and so depend on it being in place.
            p.stageArea().stage (stage).layers[static_cast<size_t> (layer)].setOpControl (op->uid, control, value);
            p.model().captureChainOpValues (stage, layer);
            p.model().commitCurveEdit (stage, layer, -1.0f);
        }
        return value;
    }

    // Takes the default from the algo's description of the op now on the pad, so after a load it
    // answers for the routing that the load installed.
    float padDefault (ShaperAudioProcessor& p, int stage, int pad)
    {
        int control = -1;
        const auto* op = padOp (p, stage, 0, pad, control);
        return controlOf (*op, control).def;
    }

    // Parameters store a 0..1 value; this turns it back into the parameter's own units, such as a
    // drive of 6.
    float plain (ShaperAudioProcessor& p, const juce::String& id)
    {
        auto* parameter = findParameter (p.parameters(), id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // Preset loads that keep chosen warp pads of the running sound. The preset: stage 3's pad 2
    // holds a value away from its default, its pad 3 carries the TAME routing, the drive is 6.
    class MaskedLoadTest : public test::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first because it prepares the processor that the tests load
            // into.
            ProcessorFixture::SetUp();
            auto source = makeProcessor();
            auto tame = effectiveStageSlots (*source, stageUnderTest)[6];
            // Slot 6 is copied and renumbered, so the same routing is installed at id 2, the third
            // pad.
            tame.id = 2;
            setRouting (*source, stageUnderTest, tame);
            // Also guards setPadValue below, which uses the op it finds without a check.
            ASSERT_NE (padOp (*source, stageUnderTest, 0, 1, control), nullptr);
            presetValue = setPadValue (*source, stageUnderTest, 1, 0.9f);
            // If the preset's value were the default, a load that resets values could not be told
            // from one that keeps them.
            ASSERT_NE (presetValue, padDefault (*source, stageUnderTest, 1));
            findParameter (source->parameters(), "c3r3_drive")
                ->setValueNotifyingHost (findParameter (source->parameters(), "c3r3_drive")->convertTo0to1 (6.0f));
            // The array is indexed by slot id, so entries 4 and 5 stay empty trees and are not
            // compared.
            for (const int id : { 0, 1, 2, 3, 6 })
                presetRoutings[static_cast<size_t> (id)] = routingOf (*source, stageUnderTest, id);
            preset = folder.root().getChildFile ("Bright.quorvanelpreset");
            ASSERT_TRUE (source->stateCodec().savePresetFile (preset, std::nullopt));
        }

        test::PartTestFolder folder;
        juce::File preset;
        int control = -1;
        float presetValue = 0.0f;
        std::array<juce::ValueTree, 7> presetRoutings;
    };

    TEST_F (MaskedLoadTest, FullMasksAreThePlainLoadAndHighBitsDoNotCount)
    {
        // Bits 0 to 3 stand for the four pads. 31 is 15 + 16 and 47 is 15 + 32, so the second pair
        // differs from full masks only in bits above them.
        const std::pair<unsigned, unsigned> cases[] = { { 15, 15 }, { 31, 47 } };
        for (const auto& [layout, values] : cases)
        {
            auto target = makeProcessor();
            // The masked load and the ordinary one each get a fresh processor, so any difference
            // in parameters, routing or undo text comes from the load itself.
            ASSERT_TRUE (loadPresetMasked (*target, preset, layout, values));
            auto plainLoad = makeProcessor();
            ASSERT_TRUE (plainLoad->history().loadPresetFile (preset));

            EXPECT_EQ (target->history().undoManager().getUndoDescription(), "Load preset Bright");
            EXPECT_EQ (target->history().undoManager().getUndoDescription(),
                       plainLoad->history().undoManager().getUndoDescription());
            EXPECT_TRUE (target->parameters().copyState().isEquivalentTo (plainLoad->parameters().copyState()));
            EXPECT_TRUE (target->model().slotRoutingTree().isEquivalentTo (plainLoad->model().slotRoutingTree()));
            for (const int id : { 0, 1, 2, 3, 6 })
                EXPECT_TRUE (routingOf (*target, stageUnderTest, id).isEquivalentTo (presetRoutings[(size_t) id]))
                    << id;
            EXPECT_FLOAT_EQ (padValue (*target, stageUnderTest, 0, 1), presetValue);
        }
    }

    TEST_F (MaskedLoadTest, AClearValuesBitGivesThePresetsRoutingWithDefaultValues)
    {
        // 13 is 1101 in binary: bit 1 is clear, which is the pad whose value the preset moved away
        // from its default.
        ASSERT_TRUE (loadPresetMasked (*processor, preset, 15, 13));
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Load preset Bright");
        for (const int id : { 0, 1, 2, 3, 6 })
            EXPECT_TRUE (routingOf (*processor, stageUnderTest, id).isEquivalentTo (presetRoutings[(size_t) id])) << id;
        for (int layer = 0; layer < 2; ++layer)
            EXPECT_FLOAT_EQ (padValue (*processor, stageUnderTest, layer, 1),
                             padDefault (*processor, stageUnderTest, 1))
                << layer;
        // The masks reach only the pads; other parameters come from the preset as usual.
        EXPECT_FLOAT_EQ (plain (*processor, "c3r3_drive"), 6.0f);
    }

    TEST_F (MaskedLoadTest, AClearLayoutBitKeepsThePadAsItWasAndOneUndoBringsAllBack)
    {
        // Before the load pad 1 carries pad 4's routing, held at a value of its own.
        auto moved = effectiveStageSlots (*processor, stageUnderTest)[3];
        moved.id = 0;
        setRouting (*processor, stageUnderTest, moved);
        ASSERT_NE (padOp (*processor, stageUnderTest, 0, 0, control), nullptr);
        const float kept = setPadValue (*processor, stageUnderTest, 0, 0.3f);
        ASSERT_NE (kept, padDefault (*processor, stageUnderTest, 0));
        const auto padOneBefore = routingOf (*processor, stageUnderTest, 0);
        // Without this difference, keeping the pad and overwriting it would look the same.
        ASSERT_FALSE (padOneBefore.isEquivalentTo (presetRoutings[0]));
        // The edits above are dropped from the history so that steps() counts the load alone, and
        // the state is taken after them so that one undo must lead back to it.
        processor->history().undoManager().clearUndoHistory();
        const auto before = wholeState();

        // 14 is 1110 in binary, so only pad 0 is kept. Its values bit is set in 15, yet the kept
        // pad must not take a value from the preset.
        ASSERT_TRUE (loadPresetMasked (*processor, preset, 14, 15));
        EXPECT_TRUE (routingOf (*processor, stageUnderTest, 0).isEquivalentTo (padOneBefore));
        for (int layer = 0; layer < 2; ++layer)
            EXPECT_FLOAT_EQ (padValue (*processor, stageUnderTest, layer, 0), kept) << layer;
        for (const int id : { 1, 2, 3, 6 })
            EXPECT_TRUE (routingOf (*processor, stageUnderTest, id).isEquivalentTo (presetRoutings[(size_t) id])) << id;
        EXPECT_FLOAT_EQ (padValue (*processor, stageUnderTest, 0, 1), presetValue);
        EXPECT_FLOAT_EQ (plain (*processor, "c3r3_drive"), 6.0f);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Load preset Bright");
        EXPECT_EQ (steps(), 1);

        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (wholeState(), before);
    }

    TEST_F (MaskedLoadTest, AnUnreadableFileChangesNothing)
    {
        const auto before = wholeState();
        // A path with no file and a folder in place of a file: neither can be read as a preset,
        // whatever the masks.
        const juce::File files[] = { folder.root().getChildFile ("missing.quorvanelpreset"), folder.root() };
        for (const auto& file : files)
            for (const auto& [layout, values] : { std::pair<unsigned, unsigned>{ 14, 15 }, { 15, 13 }, { 0, 0 } })
                EXPECT_FALSE (loadPresetMasked (*processor, file, layout, values));
        auto empty = folder.root().getChildFile ("empty.quorvanelpreset");
        ASSERT_TRUE (empty.replaceWithText ({}));
        EXPECT_FALSE (loadPresetMasked (*processor, empty, 14, 15));
        // Refused loads must not leave even an empty step behind.
        EXPECT_FALSE (processor->history().undoManager().canUndo());
        EXPECT_EQ (wholeState(), before);
    }

    TEST_F (MaskedLoadTest, TheAfterLoadStepRunsOnceAsTheUsersChangeAndNeverForRefusedBytes)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (preset.loadFileAsData (bytes));
        int calls = 0;
        bool userOrigin = false;
        float driveSeen = 0.0f;
        const auto after = [&]
        {
            ++calls;
            // Asks whether an origin is active on this thread before reading which one it is. The
            // results are stored and checked after the load returns.
            userOrigin = ChangeOrigin::isActiveOnThisThread() && ChangeOrigin::current() == ChangeOrigin::userEdit;
            driveSeen = plain (*processor, "c3r3_drive");
        };
        ASSERT_TRUE (Access::loadPreset (*processor, bytes, "Load preset X", after));
        EXPECT_EQ (calls, 1);
        EXPECT_TRUE (userOrigin);
        EXPECT_FLOAT_EQ (driveSeen, 6.0f); // the preset is applied before the step runs
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Load preset X");

        // Eleven characters, without the closing zero, that do not form a state: the load must
        // fail before it reaches the step or the history.
        const juce::MemoryBlock noise ("not a state", 11);
        EXPECT_FALSE (Access::loadPreset (*processor, noise, "Load preset Y", after));
        EXPECT_EQ (calls, 1);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Load preset X");
    }

} // namespace
} // namespace shaper::parts
