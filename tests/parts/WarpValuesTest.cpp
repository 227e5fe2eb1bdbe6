/*
 * Checks how warp control values are listed for a processor and put back to their defaults in one
 * undoable step. Entries name an algorithm and a control index, and the algorithm registry turns
 * that pair into the range and default the tests compare with. The reset test moves one control,
 * resets, and compares the whole state with a copy taken before the move.
 */
#include "support/ProcessorFixture.h"

#include "chain/algo/AlgoRegistry.h"
#include "parts/WarpValues.h"

#include <gtest/gtest.h>

namespace shaper::parts
{
namespace
{
    class WarpValuesTest : public test::ProcessorFixture
    {
    protected:
    };

    TEST_F (WarpValuesTest, EntriesSkipSegmentRecipes)
    {
        const auto entries = listWarpControls (*processor, 2, 0);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE (entries.isEmpty());
        for (const auto& entry : entries)
        {
            const auto* desc = algo::find (entry.algoId.toRawUTF8());
            ASSERT_NE (desc, nullptr);
            EXPECT_EQ (desc->segmentRecipe, 0) << entry.algoId;
            EXPECT_DOUBLE_EQ (entry.value, desc->controls[static_cast<size_t> (entry.control)].def);
        }
    }

    TEST_F (WarpValuesTest, ResetIsOneStepAndOnlyWhenSomethingIsAway)
    {
        EXPECT_TRUE (warpValuesAreDefault (*processor, 12));
        EXPECT_FALSE (resetWarpValuesStep (*processor, 12));
        EXPECT_FALSE (resetWarpValuesStep (*processor, -1));
        ASSERT_TRUE (warpValuesAreDefault (*processor, 4));
        EXPECT_FALSE (resetWarpValuesStep (*processor, 4)); // nothing away: no step
        EXPECT_FALSE (processor->history().undoManager().canUndo());

        const auto before = wholeState();
        // Move one warp control of layer B away from its default.
        const auto entries = listWarpControls (*processor, 4, 1);
        const ControlWrite* moved = nullptr;
        for (const auto& entry : entries)
        {
            const auto& control = algo::find (entry.algoId.toRawUTF8())->controls[static_cast<size_t> (entry.control)];
            // A control with equal limits has no value away from its default, and the edit below
            // finds its target by uid.
            if (control.max > control.min && entry.uid != 0)
            {
                moved = &entry;
                break;
            }
        }
        ASSERT_NE (moved, nullptr);
        const auto& control = algo::find (moved->algoId.toRawUTF8())->controls[static_cast<size_t> (moved->control)];
        // The limit that is not the default is chosen: with limits 0 and 1, a default of 1 gives 0
        // and a default of 0.3 gives 1.
        const float away = control.def == control.max ? control.min : control.max;
        processor->model().curveForEdit (4, 1).setOpControl (moved->uid, moved->control, away);
        EXPECT_FALSE (warpValuesAreDefault (*processor, 4));

        EXPECT_TRUE (resetWarpValuesStep (*processor, 4));
        EXPECT_TRUE (warpValuesAreDefault (*processor, 4));
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Reset warp values");
        EXPECT_EQ (wholeState(), before);
    }

} // namespace
} // namespace shaper::parts
