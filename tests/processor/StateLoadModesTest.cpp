/*
 * Loads bytes saved by one processor into another under modes 0, 1 and 2 and checks whose values
 * end up in the target. presetBytes marks a second processor, source, and serialises it,
 * optionally editing the tree first; prepareTarget gives the fixture's processor different marks;
 * the bytes then go through applyStateTree. The two sets of marks must stay different, because a
 * value that is equal on both sides cannot show which side won. Further tests cover stage colours,
 * missing parameters and the uids of chain ops.
 */
#include "support/ProcessorFixture.h"

#include "chain/Chain.h"

#include <gtest/gtest.h>

#include <cstring>

namespace shaper
{
namespace
{
    // Preset loads (mode 1) and grid-bank loads (mode 2) keep what belongs to the running instance:
    // its instance parameters, the interface properties that do not travel with presets, and its
    // cells (mode 1) or routings (mode 2).
    class StateLoadModesTest : public test::ProcessorFixture
    {
    protected:
        // Also called from inside test loops, so it has to work repeatedly: reset destroys the
        // previous source and each case begins with a new one.
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            source.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        }

        static void setParameter (ShaperAudioProcessor& p, const char* id, float normalised)
        {
            p.parameters().getParameter (id)->setValueNotifyingHost (normalised);
        }

        static float value (ShaperAudioProcessor& p, const char* id)
        {
            return p.parameters().getParameter (id)->getValue();
        }

        /** The source's state with preset-scoped and instance properties of its own, as bytes; with
            packed or plain parameters. */
        juce::MemoryBlock presetBytes (bool packed, const std::function<void (juce::ValueTree&)>& edit = {})
        {
            setParameter (*source, "c1r1_drive", 0.8f);
            setParameter (*source, "inGain", 0.9f);
            setParameter (*source, "quality", 0.0f);
            source->model().curveForEdit (3, 0).nodes[0].y = 0.25f;
            // A cell needs both its flag and some bytes, since a filled cell without bytes is left
            // out of the written state. Index 3 differs from the target's 5, so the checks can
            // tell the two sides' cells apart.
            source->morph().cellBlobs().filled[3] = true;
            source->morph().cellBlobs().bytes[3] = juce::MemoryBlock ("src", 3);
            source->model().setSlotRoutingTree (juce::ValueTree ("SLOTS").setProperty ("from", "source", nullptr));

            auto root = source->stateCodec().buildStateTree (true, true, false);
            root.setProperty ("editorW", 700, nullptr);
            root.setProperty ("scopeMode", 3, nullptr);
            root.setProperty ("vecDecay", 1.5, nullptr);
            root.setProperty ("cellExists", 0x7, nullptr);
            root.setProperty ("splitOrigins", "2020", nullptr);
            root.setProperty ("slideRead", true, nullptr);
            root.setProperty ("stageColours", "ff0000,00ff00", nullptr);
            // An empty function tests false and is skipped. The edit comes before packing and
            // writing, so a change to the tree reaches the bytes.
            if (edit)
                edit (root);
            if (packed)
                source->stateCodec().addPackedParameters (root);
            juce::MemoryOutputStream stream;
            root.writeToStream (stream);
            return stream.getMemoryBlock();
        }

        // The marks differ from their counterparts in presetBytes, for example inGain 0.2 against
        // 0.9 and editorW 1200 against 700. Cell 3 is not filled here, so finding it filled after
        // a load means it came from the source.
        void prepareTarget()
        {
            setParameter (*processor, "c1r1_drive", 0.1f);
            setParameter (*processor, "inGain", 0.2f);
            setParameter (*processor, "quality", 1.0f);
            processor->editorSide().uiProperties().editorW = 1200;
            processor->editorSide().uiProperties().scopeMode = 1;
            processor->editorSide().uiProperties().vecDecay = 0.5f;
            processor->morph().cellBlobs().filled[5] = true;
            processor->morph().cellBlobs().bytes[5] = juce::MemoryBlock ("own", 3);
            processor->model().setSlotRoutingTree (juce::ValueTree ("SLOTS").setProperty ("from", "target", nullptr));
        }

        std::unique_ptr<ShaperAudioProcessor> source;
    };

    TEST_F (StateLoadModesTest, EachModeKeepsWhatBelongsToTheInstance)
    {
        // Each keeps flag says that the target's own value survives. Mode 0 keeps nothing, mode 1
        // must give the same result with packed and plain parameters, and mode 2 swaps the last
        // two flags of mode 1.
        struct Case
        {
            int mode;
            bool packed;
            bool keepsInstance;
            bool keepsCells;
            bool keepsRoutings;
        };
        for (const auto& c : { Case{ 0, true, false, false, false }, Case{ 1, true, true, true, false },
                               Case{ 1, false, true, true, false }, Case{ 2, true, true, false, true } })
        {
            SetUp();
            const auto bytes = presetBytes (c.packed);
            prepareTarget();
            // Read back after prepareTarget instead of repeating 0.2 and 1.0, so the checks
            // compare with what the parameter holds even if it rounds a value to its steps.
            const float inGain = value (*processor, "inGain");
            const float quality = value (*processor, "quality");
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << (c.packed ? " packed" : " plain"));

            ASSERT_TRUE (
                processor->stateCodec().applyStateTree (bytes.getData(), bytes.getSize(), c.mode, false, nullptr));

            // Stage values and curves always come from the loaded state.
            EXPECT_FLOAT_EQ (value (*processor, "c1r1_drive"), 0.8f);
            EXPECT_FLOAT_EQ (processor->stateCodec().stageCurve (3, 0)->nodes[0].y, 0.25f);
            EXPECT_EQ (processor->editorSide().uiProperties().cellMask, 0x7u);
            EXPECT_EQ (processor->stageArea().columns[0].splitOriginRow, 2);
            EXPECT_TRUE (processor->curveBridge().slideReadEnabled());

            EXPECT_NEAR (value (*processor, "inGain"), c.keepsInstance ? inGain : value (*source, "inGain"), 1.0e-6);
            EXPECT_NEAR (value (*processor, "quality"), c.keepsInstance ? quality : value (*source, "quality"), 1.0e-6);
            EXPECT_EQ (processor->editorSide().uiProperties().editorW, c.keepsInstance ? 1200 : 700);
            EXPECT_EQ (processor->editorSide().uiProperties().scopeMode, c.keepsInstance ? 1 : 3);
            EXPECT_FLOAT_EQ (processor->editorSide().uiProperties().vecDecay, c.keepsInstance ? 0.5f : 1.5f);

            // Cells are taken or kept as a set, not merged: when the source's arrive, cell 3 is
            // filled and the target's own cell 5 is cleared.
            EXPECT_EQ (processor->morph().cellBlobs().filled[5], c.keepsCells);
            EXPECT_EQ (processor->morph().cellBlobs().filled[3], !c.keepsCells);
            EXPECT_EQ (processor->model().slotRoutingTree()["from"].toString(), c.keepsRoutings ? "target" : "source");
        }
    }

    TEST_F (StateLoadModesTest, APresetsStageColoursApplyOnlyWhileNoneIsSet)
    {
        const auto bytes = presetBytes (true);
        for (const bool anySet : { false, true })
        {
            // 0 stands for no colour. The loop reuses one processor, so the fill removes what the
            // previous pass loaded.
            processor->editorSide().uiProperties().stageColours.fill (0);
            // Entry 7 lies beyond the two colours in the preset. Setting it shows that one colour
            // elsewhere holds back the whole list, not just its own entry.
            if (anySet)
                processor->editorSide().uiProperties().stageColours[7] = 0x123456;
            ASSERT_TRUE (processor->stateCodec().applyStateTree (bytes.getData(), bytes.getSize(), 1, false, nullptr));
            const auto& colours = processor->editorSide().uiProperties().stageColours;
            EXPECT_EQ (colours[0], anySet ? 0u : 0xff0000u) << anySet;
            EXPECT_EQ (colours[1], anySet ? 0u : 0x00ff00u) << anySet;
            EXPECT_EQ (colours[7], anySet ? 0x123456u : 0u) << anySet;
        }
    }

    TEST_F (StateLoadModesTest, AbsentParametersDefaultExceptInstanceParametersInModesOneAndTwo)
    {
        for (const int mode : { 0, 1, 2 })
        {
            SetUp();
            const auto bytes =
                presetBytes (false,
                             [] (juce::ValueTree& root)
                             {
                                 auto params = root.getChildWithName ("PARAMS");
                                 for (const char* id : { "inGain", "c1r1_drive" })
                                     params.removeChild (params.getChildWithProperty ("id", id), nullptr);
                             });
            prepareTarget();
            const float inGain = value (*processor, "inGain");
            ASSERT_TRUE (
                processor->stateCodec().applyStateTree (bytes.getData(), bytes.getSize(), mode, false, nullptr));

            const auto* drive = processor->parameters().getParameter ("c1r1_drive");
            EXPECT_FLOAT_EQ (drive->getValue(), drive->getDefaultValue()) << "mode " << mode;
            const auto* gain = processor->parameters().getParameter ("inGain");
            // Mode 0 gives both missing parameters their defaults; in modes 1 and 2 inGain stays
            // at what prepareTarget set.
            EXPECT_NEAR (gain->getValue(), mode == 0 ? gain->getDefaultValue() : inGain, 1.0e-6) << "mode " << mode;
        }
    }

    TEST_F (StateLoadModesTest, AStateWithoutParametersLeavesThemAsTheyAre)
    {
        // Here the whole PARAMS child is gone, unlike the previous test, where it was present but
        // lacked two entries. Missing entries mean defaults, a missing child means no change, so
        // drive stays at 0.1.
        const auto bytes = presetBytes (false, [] (juce::ValueTree& root)
                                        { root.removeChild (root.getChildWithName ("PARAMS"), nullptr); });
        prepareTarget();
        ASSERT_TRUE (processor->stateCodec().applyStateTree (bytes.getData(), bytes.getSize(), 1, false, nullptr));
        EXPECT_FLOAT_EQ (value (*processor, "c1r1_drive"), 0.1f);
    }

    TEST_F (StateLoadModesTest, APresetLoadGivesLoadedChainOpsFreshUids)
    {
        // A preset loaded twice never shares an op identity with what the first load brought.
        const auto gammaUid = [] (const model::CurveModel* curve) -> std::uint32_t
        {
            if (curve == nullptr || curve->chain == nullptr)
                return 0;
            for (const auto& op : curve->chain->ops)
                if (std::strncmp (op.algoId, "warp.gamma", chain::Op::idLength) == 0)
                    return op.uid;
            return 0;
        };
        chain::Op op;
        op.uid = 4242;
        op.setAlgoId ("warp.gamma");
        source->model().curveForEdit (3, 0).setChain (chain::makeChain ({ op }));
        const auto bytes = presetBytes (true);
        const auto sourceUid = gammaUid (source->stateCodec().stageCurve (3, 0));
        ASSERT_EQ (sourceUid, 4242u);
        // The same processor takes all three loads without a new SetUp. Mode 0 restores uid 4242
        // exactly, mode 1 must replace it even though the target already holds that op, and the
        // last mode 0 load brings 4242 back.
        for (const int mode : { 0, 1, 0 })
        {
            ASSERT_TRUE (
                processor->stateCodec().applyStateTree (bytes.getData(), bytes.getSize(), mode, false, nullptr));
            const auto uid = gammaUid (processor->stateCodec().stageCurve (3, 0));
            EXPECT_EQ (uid == sourceUid, mode == 0) << "mode " << mode;
            // A missing op would also differ from 4242, so this check keeps mode 1 from passing
            // merely because the chain was lost.
            EXPECT_NE (uid, 0u);
        }
    }

} // namespace
} // namespace shaper
