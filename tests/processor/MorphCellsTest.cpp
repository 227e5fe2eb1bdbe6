/*
 * Exercises the morph cells of a processor: swapping, storing, clearing and selecting them, and
 * carrying them through host states and grid bank files. The tests fill cells with fillCell, which
 * writes values into the live parameters before storing, so the live values of one fill are still
 * set at the next step. Stored contents come back through readMorphCell as a state tree and a
 * parameter tree, from which cellParamValue takes plain values. Two tests load a host state into a
 * second processor, so the cells found there come from the bytes alone. Cell indices run along
 * rows of four: index = 4 * row + column.
 */
#include "processor/MorphFixture.h"

#include "support/FreshTempFolder.h"

namespace shaper::test
{
namespace
{
    // The child type that holds the cells inside a host state; the tests look for it to tell a
    // state with cells from one without.
    const juce::Identifier morphType{ "MORPH" };

    class MorphCellsTest : public MorphFixture
    {
    protected:
        juce::MemoryBlock hostState()
        {
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            return state;
        }

        // createPluginFilter hands over a raw pointer that the caller owns, so it goes straight
        // into a unique_ptr. The static_cast relies on the factory building this processor type.
        std::unique_ptr<ShaperAudioProcessor> freshProcessor()
        {
            return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        }
    };

    TEST_F (MorphCellsTest, ASwapMovesAPositionRestingOnOneOfTheCells)
    {
        // Cell 5 is column 1, row 1 and cell 10 is column 2, row 2. The position rests exactly on
        // cell 5, so it has to follow the contents to (2, 2).
        fillCell (5, { { "c2r1_drive", 6.0f } });
        processor->morph().setMorphPosition (1.0f, 1.0f);
        ASSERT_TRUE (processor->morph().swapMorphCells (5, 10));
        EXPECT_EQ (processor->morph().morphPosition(), juce::Point<float> (2.0f, 2.0f));
        EXPECT_TRUE (cellFilled()[10]);
        EXPECT_FALSE (cellFilled()[5]);

        // x = 1.5 on row 1 lies halfway between cells 5 and 6, so the position rests on neither
        // swapped cell.
        processor->morph().setMorphPosition (1.5f, 1.0f);
        ASSERT_TRUE (processor->morph().swapMorphCells (10, 5));
        EXPECT_EQ (processor->morph().morphPosition(), juce::Point<float> (1.5f, 1.0f)) << "between cells it stays";
        EXPECT_TRUE (cellFilled()[5]);

        // A cell with itself, an index below the range and one past the last cell, 15, are
        // refused; the count below shows the single filled cell survived them.
        for (const auto& [a, b] : { std::pair{ 3, 3 }, std::pair{ -1, 2 }, std::pair{ 0, 16 } })
            EXPECT_FALSE (processor->morph().swapMorphCells (a, b)) << a << " " << b;
        EXPECT_EQ (processor->morph().countMorphCells(), 1);
    }

    TEST_F (MorphCellsTest, CellsNeverNest)
    {
        // Cell 0 is filled first, so there is already a cell that could be nested when cell 1 is
        // stored.
        fillCell (0, {});
        fillCell (1, {});
        juce::ValueTree state, params;
        ASSERT_TRUE (processor->morph().readMorphCell (1, state, params));
        EXPECT_FALSE (state.getChildWithName (morphType).isValid()) << "a stored cell leaves the cells out";
        EXPECT_TRUE (params.isValid());

        // A host state carries the cells; set as a cell, its "MORPH" child is dropped.
        const auto withCells = hostState();
        // Makes sure the bytes really contain cells; without that, finding none in cell 7 would
        // prove nothing.
        ASSERT_TRUE (juce::ValueTree::readFromData (withCells.getData(), withCells.getSize())
                         .getChildWithName (morphType)
                         .isValid());
        ASSERT_TRUE (processor->morph().setMorphCellFromBytes (7, withCells.getData(), withCells.getSize()));
        ASSERT_TRUE (processor->morph().readMorphCell (7, state, params));
        EXPECT_FALSE (state.getChildWithName (morphType).isValid());
    }

    TEST_F (MorphCellsTest, CellParamValueFallsBackToTheDefaultPlainValue)
    {
        // The live parameter stays at 40 for the whole test, so a fallback that took the live
        // value instead of the default would be noticed.
        setPlain ("c2r1_symWarp", 40.0f);
        fillCell (2, {});
        juce::ValueTree state, params;
        ASSERT_TRUE (processor->morph().readMorphCell (2, state, params));
        EXPECT_FLOAT_EQ (processor->morph().cellParamValue (params, "c2r1_symWarp"), 40.0f);

        // Taking out the parameter's entry makes the tree look like one that never held it.
        params.removeChild (params.getChildWithProperty ("id", "c2r1_symWarp"), nullptr);
        auto& symWarp = parameter ("c2r1_symWarp");
        // getDefaultValue is normalised while cellParamValue answers in plain units, so the
        // default is converted and then snapped to the parameter's legal steps before comparing.
        const float expected =
            symWarp.getNormalisableRange().snapToLegalValue (symWarp.convertFrom0to1 (symWarp.getDefaultValue()));
        // Guards the test itself: with a default of 40 the fallback could not be told from the
        // stored value.
        EXPECT_NE (expected, 40.0f);
        EXPECT_FLOAT_EQ (processor->morph().cellParamValue (params, "c2r1_symWarp"), expected);
        // An invalid tree gives the default as well, whereas an id that no parameter has gives 0.
        EXPECT_FLOAT_EQ (processor->morph().cellParamValue ({}, "c2r1_symWarp"), expected);
        EXPECT_FLOAT_EQ (processor->morph().cellParamValue (params, "noSuchParameter"), 0.0f);
    }

    TEST_F (MorphCellsTest, CellsTravelThroughTheHostState)
    {
        fillCell (5, { { "c2r1_drive", 12.0f } });
        fillCell (9, { { "c2r1_drive", -6.0f } });
        // -3 differs from both stored drives, 12 and -6, so the last check can tell the live value
        // from one leaked out of a cell.
        setPlain ("c2r1_drive", -3.0f); // the live value moves on after storing
        const auto state = hostState();

        auto other = freshProcessor();
        other->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (other->morph().countMorphCells(), 2);
        for (const auto& [cell, drive] : { std::pair{ 5, 12.0f }, std::pair{ 9, -6.0f } })
        {
            juce::ValueTree cellState, params;
            ASSERT_TRUE (other->morph().readMorphCell (cell, cellState, params)) << cell;
            EXPECT_FLOAT_EQ (other->morph().cellParamValue (params, "c2r1_drive"), drive) << cell;
        }
        auto* liveDrive = other->parameters().getParameter ("c2r1_drive");
        EXPECT_FLOAT_EQ (liveDrive->convertFrom0to1 (liveDrive->getValue()), -3.0f);
    }

    TEST_F (MorphCellsTest, AHostStateWithAGarbageCellLoadsAndTheCellReadsAsAbsent)
    {
        fillCell (4, {});
        setPlain ("c2r1_drive", 9.0f);
        const auto good = hostState();
        auto tree = juce::ValueTree::readFromData (good.getData(), good.getSize());
        // Cell 4 is the only one filled, so the first child is taken as its slot.
        auto slot = tree.getChildWithName (morphType).getChild (0);
        ASSERT_TRUE (slot.isValid());
        const char garbage[] = "not a state at all";
        slot.setProperty ("data", juce::MemoryBlock (garbage, sizeof (garbage)), nullptr);
        juce::MemoryBlock bad;
        {
            // The inner scope ends the stream before the block is used: JUCE trims the block to
            // the written length when the stream is flushed or destroyed.
            juce::MemoryOutputStream stream (bad, false);
            tree.writeToStream (stream);
        }

        auto other = freshProcessor();
        other->setStateInformation (bad.getData(), (int) bad.getSize());
        auto* drive = other->parameters().getParameter ("c2r1_drive");
        // One unreadable cell must not cost the user the rest of the state, so the live drive of 9
        // still arrives.
        EXPECT_FLOAT_EQ (drive->convertFrom0to1 (drive->getValue()), 9.0f) << "the state loads";
        juce::ValueTree cellState, params;
        EXPECT_FALSE (other->morph().readMorphCell (4, cellState, params));
        EXPECT_FALSE (cellState.isValid());

        other->morph().prepareMorphCells();
        EXPECT_EQ (other->morph().cells().presence[4], 256u) << "an unreadable cell keeps the default mask";
        const auto& driveRow =
            other->morph().cells().preparedItems[(size_t) other->morph().rowById().at ("c2r1_drive")];
        // The prepared row holds normalised values, hence the comparison with getDefaultValue
        // without a conversion.
        EXPECT_FLOAT_EQ (driveRow.cellValues[4], drive->getDefaultValue());
    }

    TEST_F (MorphCellsTest, RefusedBytesAreNotStored)
    {
        // The refused bytes are aimed at a filled cell, so a refusal that emptied or half replaced
        // it would show in the comparison.
        fillCell (3, { { "c2r1_drive", 5.0f } });
        const auto good = hostState();

        // A state whose packed parameter block is refused: the block's bytes are replaced.
        auto tree = juce::ValueTree::readFromData (good.getData(), good.getSize());
        // The tree stays well formed and keeps its root type; only the block inside it is bad. The
        // refusal therefore has to come from checking the block, not just from parsing the tree.
        auto packed = tree.getChildWithName ("PARAMSX");
        ASSERT_TRUE (packed.isValid());
        const char noBlock[] = "XXXXXXXXXXXXXXXX";
        packed.setProperty ("d", juce::MemoryBlock (noBlock, sizeof (noBlock)), nullptr);
        juce::MemoryBlock refusedBlock;
        {
            juce::MemoryOutputStream stream (refusedBlock, false);
            tree.writeToStream (stream);
        }
        juce::MemoryBlock otherType;
        {
            juce::MemoryOutputStream stream (otherType, false);
            juce::ValueTree ("PRESET").writeToStream (stream);
        }
        const char garbage[] = "garbage bytes";

        struct Case
        {
            const char* name;
            int cell;
            const void* data;
            std::size_t size;
        };
        // The first five cases fail on their bytes, pointer or size, with a valid cell; the last
        // two fail on the cell alone, as their bytes are good.
        const Case cases[] = {
            { "refused packed block", 3, refusedBlock.getData(), refusedBlock.getSize() },
            { "another root type", 3, otherType.getData(), otherType.getSize() },
            { "no tree", 3, garbage, sizeof (garbage) },
            { "no bytes", 3, nullptr, 10 },
            { "size 0", 3, good.getData(), 0 },
            { "cell -1", -1, good.getData(), good.getSize() },
            { "cell 16", 16, good.getData(), good.getSize() },
        };
        const auto bytesBefore = cellBytes();
        const auto filledBefore = cellFilled();
        for (const auto& c : cases)
        {
            EXPECT_FALSE (processor->morph().setMorphCellFromBytes (c.cell, c.data, c.size)) << c.name;
            EXPECT_EQ (cellBytes(), bytesBefore) << c.name;
            EXPECT_EQ (cellFilled(), filledBefore) << c.name;
        }
        // The counterpart to the cases: the same good bytes are accepted for a valid cell, so the
        // two index refusals were due to the index.
        EXPECT_TRUE (processor->morph().setMorphCellFromBytes (8, good.getData(), good.getSize())) << "the good bytes";
    }

    TEST_F (MorphCellsTest, ClearingEmptiesCells)
    {
        fillCell (1, {});
        fillCell (2, {});
        processor->morph().clearMorphCell (1);
        EXPECT_EQ (processor->morph().countMorphCells(), 1);
        processor->morph().clearAllMorphCells();
        EXPECT_EQ (processor->morph().countMorphCells(), 0);
        // 16 is one past the last cell, and storing there is refused.
        EXPECT_FALSE (processor->morph().storeMorphCell (16));
    }

    TEST_F (MorphCellsTest, AGridBankKeepsThePadRoutingsAndReplacesTheCells)
    {
        const auto folder = makeFreshTempFolder ("morph-grid");
        const auto file = folder.getChildFile ("Two Cells.quorvanelgrid");

        // The mark tells the two routings apart: "saved" is in place when the file is written,
        // "running" when it is loaded.
        processor->model().setSlotRoutingTree (juce::ValueTree ("SLOTS").setProperty ("mark", "saved", nullptr));
        fillCell (2, { { "c2r1_drive", 4.0f } });
        // This fill leaves the live drive at 8, which is why the load is expected to bring back 8
        // and not the 4 of cell 2.
        fillCell (6, { { "c2r1_drive", 8.0f } });
        ASSERT_TRUE (processor->stateCodec().saveGridBankFile (file, std::nullopt));

        processor->morph().clearAllMorphCells();
        fillCell (11, { { "c2r1_drive", -2.0f } });
        processor->model().setSlotRoutingTree (juce::ValueTree ("SLOTS").setProperty ("mark", "running", nullptr));
        // Captured after the cells, drive and routing are in place, since the undo below has to
        // return to this state: drive -2 and only cell 11 filled.
        processor->history().recaptureBaseline();

        ASSERT_TRUE (processor->history().loadGridBankFile (file));
        EXPECT_EQ (processor->model().slotRoutingTree()["mark"].toString(), "running");
        EXPECT_TRUE (cellFilled()[2]);
        EXPECT_TRUE (cellFilled()[6]);
        EXPECT_FALSE (cellFilled()[11]);
        EXPECT_FLOAT_EQ (plain ("c2r1_drive"), 8.0f);
        // The undo text uses the file's name without its extension.
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Load grid Two Cells");
        ASSERT_TRUE (processor->history().undo());
        EXPECT_FLOAT_EQ (plain ("c2r1_drive"), -2.0f) << "the step takes the values back";
        EXPECT_TRUE (cellFilled()[11]) << "and the cells the bank replaced";
        EXPECT_FALSE (cellFilled()[2]);
        EXPECT_FALSE (cellFilled()[6]);
        EXPECT_EQ (processor->morph().countMorphCells(), 1);

        // Redo brings back the bank's cells and values, and the routing stays the running one here
        // too.
        ASSERT_TRUE (processor->history().redo());
        EXPECT_FALSE (cellFilled()[11]);
        EXPECT_TRUE (cellFilled()[2]);
        EXPECT_TRUE (cellFilled()[6]);
        EXPECT_FLOAT_EQ (plain ("c2r1_drive"), 8.0f);
        EXPECT_EQ (processor->model().slotRoutingTree()["mark"].toString(), "running");

        EXPECT_FALSE (processor->loadGridBankFile (folder.getChildFile ("missing.quorvanelgrid")));
        folder.deleteRecursively();
    }

    // Storing while engaged moves the warp and collapse amounts into the curve's shape and stores
    // the two parameters as 0. If they kept 40 and 30, loading the cell would apply them a second
    // time.
    TEST_F (MorphCellsTest, ACellStoredWhileEngagedKeepsTheSoundWithTheAmountsBakedIn)
    {
        auto& live = processor->stageArea().stage (c2r1).layers[0];
        auto node = live.nodes[1];
        node.y = 0.35f;
        live.replaceNodeClamped (1, node);
        setPlain ("c2r1_symWarp", 40.0f);
        setPlain ("c2r1_qcCollapse", 30.0f);
        // The layer holds the amounts as fractions, 40 as 0.4 and 30 as 0.3. They are set by hand
        // because the test runs no tick.
        live.symW = 0.4f; // as the tick's glide leaves them
        live.qcColl = 0.3f;
        // The reference table is baked from a copy before the cell is stored, so nothing done by
        // storing can reach it.
        model::CurveModel heard;
        heard.copyFrom (live);
        auto expected = std::make_unique<CurveTable>();
        heard.bake (*expected, nullptr);

        processor->morph().setMorphBlending (true);
        fillCell (6, {});
        juce::ValueTree state, params;
        ASSERT_TRUE (processor->morph().readMorphCell (6, state, params));
        EXPECT_FLOAT_EQ (processor->morph().cellParamValue (params, "c2r1_symWarp"), 0.0f);
        EXPECT_FLOAT_EQ (processor->morph().cellParamValue (params, "c2r1_qcCollapse"), 0.0f);
        ASSERT_TRUE (MorphEngine::findStageCurveTree (state, c2r1, 0).isValid());

        model::CurveModel fromCell;
        processor->morph().loadCellCurve (state, params, c2r1, c2r1, 0, fromCell);
        auto stored = std::make_unique<CurveTable>();
        fromCell.bake (*stored, nullptr);
        // The largest deviation over both the coarse and the fine points is kept, so a single
        // wrong point fails the test.
        float largest = 0.0f;
        for (int point = 0; point < CurveTable::coarsePointCount; ++point)
            largest = std::max (largest, std::abs (stored->coarse[point] - expected->coarse[point]));
        for (int point = 0; point < CurveTable::finePointCount; ++point)
            largest = std::max (largest, std::abs (stored->fine[point] - expected->fine[point]));
        EXPECT_LT (largest, 1e-4f) << "the cell sounds as the live layer did";

        // The live amounts are still 40 and 30; without blending they are stored unchanged.
        processor->morph().setMorphBlending (false);
        fillCell (7, {});
        ASSERT_TRUE (processor->morph().readMorphCell (7, state, params));
        EXPECT_FLOAT_EQ (processor->morph().cellParamValue (params, "c2r1_symWarp"), 40.0f) << "not engaged: as it is";
    }

    TEST_F (MorphCellsTest, SelectingACellMovesThePositionAndSelectsIt)
    {
        fillCell (0, {});
        fillCell (13, {});
        buildCells();
        // 13 = 4 * 3 + 1, so column 1, row 3. Rows count downwards in the position but upwards in
        // the parameter, which makes morphY 3 - 3 = 0.
        processor->morph().selectMorphCell (13);
        EXPECT_EQ (processor->morph().morphPosition(), juce::Point<float> (1.0f, 3.0f));
        EXPECT_FLOAT_EQ (plain ("morphY"), 0.0f) << "rows count upwards in the parameter";
        EXPECT_EQ (processor->morph().bookkeeping().nearestCell, 13);
        EXPECT_EQ (processor->morph().bookkeeping().lanePushedCell, 13);

        // Frame cells follow the same layout: 6 = 4 * 1 + 2 gives column 2, and row 1 becomes 3 -
        // 1 = 2 in the upward counting parameter.
        processor->frames().selectFrameCellAsGesture (c2r1, 6);
        EXPECT_FLOAT_EQ (plain ("c2r1_framePos"), 2.0f);
        EXPECT_FLOAT_EQ (plain ("c2r1_framePosY"), 2.0f);
    }

} // namespace
} // namespace shaper::test
