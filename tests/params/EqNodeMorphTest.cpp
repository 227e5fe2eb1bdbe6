/*
 * Drives EqNodeMorph::blend with small hand-made cells and looks at what it writes. The fixture
 * fills flat value arrays and per-side flags for the cells, run() hands them over with weights,
 * and a recording writer stands in for the live banks, supplying current values and logging
 * writes. The morph, the live values and the log persist between runs within a test, so the order
 * of runs matters wherever a case depends on the previous blend.
 */
#include "params/EqNodeMorph.h"
#include "params/NodeBank.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace shaper::eqnode
{
namespace
{
    // Field positions within a node, which have to agree with the order of fields in EqFieldTable.
    constexpr int gain = 0, freq = 1, type = 3, enabled = 10;

    // Both the source of the values that blend compares against and the target it writes to, so a
    // second run sees the results of the first.
    struct RecordingWriter final : EqNodeMorph::Writer
    {
        explicit RecordingWriter (const EqFieldTable& t)
            : table (t)
        {
        }
        /** Live values at their (snapped) defaults, as fresh banks hold them. */
        void resetToDefaults()
        {
            for (int side = 0; side < numSides; ++side)
                for (int node = 0; node < numNodes; ++node)
                    for (int field = 0; field < numFields; ++field)
                        live[index (side, node, field)] =
                            table.snap (node, field, table.entry (node, field).defaultValue);
        }
        // One flat layout, side first, then node, then field. Cell values, live values and the
        // output of readCellTables are all addressed through it, so they must share this order.
        static size_t index (int side, int node, int field)
        {
            return (size_t) (side * numNodeValues + node * numFields + field);
        }
        float currentValue (int side, int node, int field) const noexcept override
        {
            return live[index (side, node, field)];
        }
        void writeValue (int side, int node, int field, float value) noexcept override
        {
            // Logs the call even if the stored value stays the same, which lets a test tell a
            // needless write from no write.
            writes.emplace_back (side, node, field);
            // Snapped on the way in, so currentValue() returns a legal value whatever was passed.
            live[index (side, node, field)] = table.snap (node, field, value);
        }
        bool wrote (int side, int node, int field) const
        {
            for (const auto& w : writes)
                if (w == std::make_tuple (side, node, field))
                    return true;
            return false;
        }
        int writesOnSide (int side) const
        {
            int n = 0;
            for (const auto& w : writes)
                n += std::get<0> (w) == side ? 1 : 0;
            return n;
        }

        const EqFieldTable& table;
        // All zeros until resetToDefaults() runs, which needs a built table.
        std::vector<float> live = std::vector<float> ((size_t) numCellEqValues);
        std::vector<std::tuple<int, int, int>> writes;
    };

    class EqNodeMorphTest : public ::testing::Test
    {
    protected:
        // The table comes first because the writer's defaults and the cells are both read from it.
        // Only cells 0 to 3 are filled; the remaining slots stay empty vectors and must not be
        // passed to run().
        void SetUp() override
        {
            table.build();
            writer.resetToDefaults();
            for (int cell = 0; cell < 4; ++cell)
                makeCell (cell, false);
        }

        /** A cell of all defaults; with nodes, side 0 is marked as stored. */
        void makeCell (int cell, bool withNodes)
        {
            auto& values = cellValues[(size_t) cell];
            values.assign ((size_t) numCellEqValues, 0.0f);
            for (int side = 0; side < numSides; ++side)
                for (int node = 0; node < numNodes; ++node)
                    for (int field = 0; field < numFields; ++field)
                        values[RecordingWriter::index (side, node, field)] = table.entry (node, field).defaultValue;
            // Flags are kept apart from the values: a side flagged 0 still has a full set of
            // defaults in the array.
            cellHas[(size_t) cell].assign ((size_t) numSides, 0);
            cellHas[(size_t) cell][0] = withNodes ? 1 : 0;
        }
        // Reaches side 0 only, the one side makeCell() can mark as stored.
        float& at (int cell, int node, int field)
        {
            return cellValues[(size_t) cell][RecordingWriter::index (0, node, field)];
        }
        // The count comes from cells, so weights must be at least as long. The vectors are taken
        // by value and live until blend returns. The result tells whether the blend ran or was
        // skipped.
        bool run (std::vector<int> cells, std::vector<float> weights, bool force = false)
        {
            return morph.blend (table, cellValues.data(), cellHas.data(), cells.data(), weights.data(),
                                (int) cells.size(), force, writer);
        }
        float unit (int node, int field, float plain) const
        {
            return table.entry (node, field).range.convertTo0to1 (plain);
        }

        EqFieldTable table;
        EqNodeMorph morph;
        // Keeps a reference to table, so it has to be declared after it.
        RecordingWriter writer{ table };
        std::array<std::vector<float>, 16> cellValues;
        std::array<std::vector<std::uint8_t>, 16> cellHas;
    };

    TEST_F (EqNodeMorphTest, OneCellWritesItsNodesButNotValuesAlreadyEqual)
    {
        makeCell (0, true);
        at (0, 2, gain) = 6.0f;
        EXPECT_TRUE (run ({ 0 }, { 1.0f }));
        EXPECT_TRUE (writer.wrote (0, 2, gain));
        EXPECT_FLOAT_EQ (writer.live[RecordingWriter::index (0, 2, gain)], 6.0f);
        EXPECT_FALSE (writer.wrote (0, 2, freq)) << "equal after snapping";
        EXPECT_FALSE (writer.wrote (0, 0, gain));
        EXPECT_FALSE (writer.wrote (1, 2, gain)) << "side 1 holds defaults already";
    }

    // With equal weights the order of the list decides, not the cell number: cells { 0, 1 } give
    // type 2 and { 1, 0 } give type 4.
    TEST_F (EqNodeMorphTest, DiscreteFieldsComeFromTheFirstOfEqualWeights)
    {
        makeCell (0, true);
        makeCell (1, true);
        at (0, 0, type) = 2.0f;
        at (1, 0, type) = 4.0f;
        run ({ 0, 1 }, { 0.5f, 0.5f });
        EXPECT_FLOAT_EQ (writer.live[RecordingWriter::index (0, 0, type)], 2.0f);
        run ({ 1, 0 }, { 0.5f, 0.5f });
        EXPECT_FLOAT_EQ (writer.live[RecordingWriter::index (0, 0, type)], 4.0f);
    }

    // Cell 0 has the node off at weight 0.25 and cell 1 has it on at 0.75. The off cell counts as
    // the default gain, not its stored -9 dB, while the frequency is taken whole from the on cell
    // instead of being mixed with 200 Hz.
    TEST_F (EqNodeMorphTest, ANodeOnInOneCellFadesItsGainFromTheDefault)
    {
        makeCell (0, true);
        makeCell (1, true);
        at (0, 3, enabled) = 0.0f;
        at (0, 3, freq) = 200.0f;
        at (0, 3, gain) = -9.0f; // an off node's gain plays no part
        at (1, 3, enabled) = 1.0f;
        at (1, 3, gain) = 12.0f;
        at (1, 3, freq) = 4000.0f;
        run ({ 0, 1 }, { 0.25f, 0.75f });

        const float t0 = unit (3, gain, table.entry (3, gain).defaultValue);
        const float t1 = unit (3, gain, 12.0f);
        // The mix happens on 0 to 1 positions, not in decibels: three quarters of the way from the
        // default's position to that of 12 dB, converted back and then snapped.
        const float expected =
            table.snap (3, gain, table.entry (3, gain).range.convertFrom0to1 (t0 + (t1 - t0) * 0.75f));
        EXPECT_FLOAT_EQ (writer.live[RecordingWriter::index (0, 3, enabled)], 1.0f) << "on while it fades";
        EXPECT_FLOAT_EQ (writer.live[RecordingWriter::index (0, 3, gain)], expected);
        EXPECT_FLOAT_EQ (writer.live[RecordingWriter::index (0, 3, freq)], table.snap (3, freq, 4000.0f))
            << "the off cell lends the on cell's frequency";

        at (1, 3, enabled) = 0.0f;
        // Forced because the cells and weights equal those of the last run. Only a stored value
        // changed, and a repeat would otherwise be skipped.
        run ({ 0, 1 }, { 0.25f, 0.75f }, true);
        EXPECT_FLOAT_EQ (writer.live[RecordingWriter::index (0, 3, enabled)], 0.0f) << "off everywhere: off";
    }

    TEST_F (EqNodeMorphTest, AHandEditSurvivesBlendsUntilTheMarksAreCleared)
    {
        makeCell (0, true);
        makeCell (1, true);
        at (0, 1, gain) = -6.0f;
        at (1, 1, gain) = 6.0f;
        // The mark covers one field of one node on one side and is set before any blend has run.
        morph.markEdited (0, 1, gain);
        EXPECT_TRUE (morph.marksSet());
        run ({ 0, 1 }, { 0.5f, 0.5f });
        EXPECT_FALSE (writer.wrote (0, 1, gain));
        // Other weights make this a real blend, so the missing write is due to the mark and not to
        // a skipped repeat.
        run ({ 0, 1 }, { 0.3f, 0.7f });
        EXPECT_FALSE (writer.wrote (0, 1, gain));

        morph.clearMarks();
        EXPECT_FALSE (morph.isMarked (0, 1, gain));
        // The weights differ from the run just before, so this one is not a repeat either.
        run ({ 0, 1 }, { 0.5f, 0.5f });
        EXPECT_TRUE (writer.wrote (0, 1, gain));
    }

    TEST_F (EqNodeMorphTest, ASideNoCellHasAnyMoreResetsOnceAndThenStays)
    {
        makeCell (0, true);
        at (0, 0, gain) = 9.0f;
        // Only cell 0 has side 0 stored, and one such cell is enough for the side to count as
        // blended.
        run ({ 0, 1 }, { 0.5f, 0.5f });
        ASSERT_TRUE (morph.sideWasBlended (0));

        // Neither cell has side 0, so the side goes back to its defaults and stops counting as
        // blended.
        run ({ 2, 3 }, { 0.5f, 0.5f });
        EXPECT_TRUE (writer.wrote (0, 0, gain));
        EXPECT_FLOAT_EQ (writer.live[RecordingWriter::index (0, 0, gain)], table.entry (0, gain).defaultValue);
        EXPECT_FALSE (morph.sideWasBlended (0));

        // Empties the log so that the count below covers the next run alone.
        writer.writes.clear();
        writer.live[RecordingWriter::index (0, 0, gain)] = 3.0f; // the user's, after the reset
        // New weights keep this from being skipped as a repeat. No write reaches side 0, so the 3
        // dB set by hand stays.
        run ({ 2, 3 }, { 0.4f, 0.6f });
        EXPECT_EQ (writer.writesOnSide (0), 0);
    }

    // Each run is compared with the one before it, so the cases depend on their order. The last
    // one lists the same cell and weight pairs as its predecessor but swapped, and still runs: the
    // sequence is compared, not the set.
    TEST_F (EqNodeMorphTest, ARepeatedBlendDoesNothingUnlessForced)
    {
        makeCell (0, true);
        makeCell (1, true);
        at (1, 0, gain) = 6.0f;
        struct Case
        {
            std::vector<int> cells;
            std::vector<float> weights;
            bool force;
            bool runs;
        };
        ASSERT_TRUE (run ({ 0, 1 }, { 0.5f, 0.5f }));
        for (const auto& c :
             { Case{ { 0, 1 }, { 0.5f, 0.5f }, false, false }, Case{ { 0, 1 }, { 0.5f, 0.5f }, true, true },
               Case{ { 0, 1 }, { 0.4f, 0.6f }, false, true }, Case{ { 1, 0 }, { 0.6f, 0.4f }, false, true } })
        {
            EXPECT_EQ (run (c.cells, c.weights, c.force), c.runs);
        }
        // NaN compares unequal even to itself, so a list holding one cannot match the previous
        // list and the blend runs again.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        EXPECT_TRUE (run ({ 0, 1 }, { 0.5f, nan }));
        EXPECT_TRUE (run ({ 0, 1 }, { 0.5f, nan })) << "a NaN weight never equals";
        morph.invalidate();
        EXPECT_TRUE (run ({ 0, 1 }, { 0.5f, nan }));
    }

    TEST_F (EqNodeMorphTest, CellTablesReadEachSidesTreeAndDefaultsElsewhere)
    {
        std::array<float, numNodeValues> values{};
        // An invalid tree fills the array with defaults, leaving the one gain set next as the only
        // difference to be stored.
        readEqNodes (values, table, {});
        values[(size_t) (2 * numFields + gain)] = 7.5f;
        juce::ValueTree state ("ZEMRA");
        state.appendChild (writeEqNodes (values, table, 14), nullptr); // stage 2, pre
        std::vector<float> eqValues;
        std::vector<std::uint8_t> has;
        EqNodeMorph::readCellTables (state, table, eqValues, has);
        ASSERT_EQ (eqValues.size(), (size_t) numCellEqValues);
        ASSERT_EQ (has.size(), (size_t) numSides);
        for (int side = 0; side < numSides; ++side)
        {
            EXPECT_EQ (has[(size_t) side], side == 14 ? 1 : 0) << side;
        }
        EXPECT_FLOAT_EQ (eqValues[RecordingWriter::index (14, 2, gain)], 7.5f);
        // Side 2 is the same stage without the pre flag (14 - 12 = 2), so this catches a reader
        // that ignores the flag.
        EXPECT_FLOAT_EQ (eqValues[RecordingWriter::index (2, 2, gain)], table.entry (2, gain).defaultValue);

        // An invalid state empties both vectors instead of filling them with defaults, so callers
        // must check the size before indexing.
        EqNodeMorph::readCellTables ({}, table, eqValues, has);
        EXPECT_TRUE (eqValues.empty());
        EXPECT_TRUE (has.empty());
    }

} // namespace
} // namespace shaper::eqnode
