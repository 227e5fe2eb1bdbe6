/*
 * Builds an EditorSide on the test's own atomic flag, and once uses the one inside the processor,
 * to pin what is seen through it. The open flag is shared by reference, so a write from either end
 * shows at the other; the display stage, the model-replaced callback and the main-display function
 * are set and read back on the object. The flag is declared before the side that refers to it, so
 * it outlives that reference.
 */
#include "processor/editorside/EditorSide.h"

#include "curve/CurveModel.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <vector>

namespace shaper::test
{
namespace
{
    // A side of its own, next to a processor that only stands as its randomizer's owner.
    using EditorSide = ProcessorFixture;

    TEST_F (EditorSide, TheOpenFlagIsTheOneItWasGiven)
    {
        std::atomic<bool> gateFlag{ false };
        shaper::EditorSide side (gateFlag, *processor);
        side.setEditorOpen (true);
        EXPECT_TRUE (gateFlag.load());
        EXPECT_TRUE (side.isEditorOpen());
        gateFlag.store (false);
        EXPECT_FALSE (side.isEditorOpen()) << "it keeps no copy of its own";
    }

    using EditorSideOfAProcessor = ProcessorFixture;

    TEST_F (EditorSideOfAProcessor, WritesTheOpenFlagTheIdleGateReads)
    {
        const auto& gate = processor->audioEngine().idleGate();
        EXPECT_FALSE (gate.editorOpen.load());
        processor->editorSide().setEditorOpen (true);
        EXPECT_TRUE (gate.editorOpen.load());
        processor->editorSide().setEditorOpen (false);
        EXPECT_FALSE (gate.editorOpen.load());
    }

    TEST_F (EditorSide, TheDisplayStageTakesOnlyStagesOfTheGrid)
    {
        std::atomic<bool> gateFlag{ false };
        shaper::EditorSide side (gateFlag, *processor);
        EXPECT_EQ (side.getDisplayStage(), c2r2) << "a new instance shows c2r2";

        struct Case
        {
            int requested;
            int shown;
        };
        // Order matters, as the cases run on one side and a stage outside the grid leaves the last
        // one showing. -1 comes after 0 and numStages after the last stage, so those two would
        // also pass with clamping; INT_MIN and INT_MAX come after 5 and must still show 5, where
        // clamping would give 0 and numStages - 1.
        const Case cases[] = {
            { 0, 0 },       { -1, 0 },     { numStages - 1, numStages - 1 }, { numStages, numStages - 1 }, { 5, 5 },
            { INT_MIN, 5 }, { INT_MAX, 5 }
        };
        for (const auto& c : cases)
        {
            side.setDisplayStage (c.requested);
            EXPECT_EQ (side.getDisplayStage(), c.shown) << "after asking for " << c.requested;
        }
    }

    TEST_F (EditorSide, TheModelReplacedCallbackIsToldUntilItIsRemoved)
    {
        std::atomic<bool> gateFlag{ false };
        shaper::EditorSide side (gateFlag, *processor);
        model::CurveModel retiredModel;
        auto* retired = &retiredModel;
        side.notifyModelReplaced (*retired, 3); // nothing installed: nothing to tell
        EXPECT_FALSE (side.hasModelReplacedCallback());

        std::vector<int> told;
        side.setModelReplacedCallback (
            [&] (model::CurveModel& model, int stage)
            {
                EXPECT_EQ (&model, retired);
                told.push_back (stage);
            });
        EXPECT_TRUE (side.hasModelReplacedCallback());
        side.notifyModelReplaced (*retired, 4);
        side.setModelReplacedCallback ({});
        EXPECT_FALSE (side.hasModelReplacedCallback());
        side.notifyModelReplaced (*retired, 5);
        // Stage 3 came before the callback was installed and stage 5 after an empty function
        // removed it, so 4 stands alone.
        EXPECT_EQ (told, std::vector<int> ({ 4 }));
    }

    TEST_F (EditorSide, TheMainDisplayAreaIsEmptyUntilAFunctionTellsIt)
    {
        std::atomic<bool> gateFlag{ false };
        shaper::EditorSide side (gateFlag, *processor);
        EXPECT_TRUE (side.mainDisplayArea().isEmpty());
        side.setMainDisplayArea ([] { return juce::Rectangle<int> (10, 20, 1600, 900); });
        EXPECT_EQ (side.mainDisplayArea(), juce::Rectangle<int> (10, 20, 1600, 900));
        // An empty function takes the old one away and must not be called.
        side.setMainDisplayArea ({});
        EXPECT_TRUE (side.mainDisplayArea().isEmpty());
    }
} // namespace
} // namespace shaper::test
