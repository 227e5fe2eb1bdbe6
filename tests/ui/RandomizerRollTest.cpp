/*
 * Tests the random rolling of curves, pads and stages, first as static rules fed with a local
 * generator, then as rolls on a live processor. A Target names what to roll; roll() takes it with
 * a seed, changes the model, adds an undo step and keeps a snapshot, and step() walks back and
 * forth over those snapshots. Held parts are left alone, and a refused roll or step says why in
 * its message.
 */
#include "ui/Randomizer.h"

#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "engine/StageId.h"
#include "parts/PartFiles.h"
#include "processor/history/History.h"
#include "processor/links/LinkManager.h"
#include "processor/model/StageModel.h"
#include "state/AlgoInstance.h"
#include "state/FaceKinds.h"
#include "state/Slot.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace shaper::test
{
namespace
{
    using Target = Randomizer::Target;

    class RandomizerRoll : public ProcessorFixture
    {
    protected:
        // The processor's own Randomizer, so that rolls, links and undo steps meet in one model.
        Randomizer& randomizer() { return processor->editorSide().randomizer(); }
        model::CurveModel& curve (int stage = c2r2, int layer = 0)
        {
            return processor->model().curveForEdit (stage, layer);
        }
        juce::String undoName() { return processor->history().undoManager().getUndoDescription(); }
        int countUndoSteps()
        {
            // The undo manager keeps no count; the description list of every step does.
            return processor->history().undoManager().getUndoDescriptions().size();
        }
        /** The curve as bytes of its values at a few points: what a roll or step changes. */
        std::vector<float> samples (int stage = c2r2)
        {
            // 17 points from -1 to 1, an eighth apart. The positions are exact in binary, so equal
            // curves give equal floats and the lists can be compared with ==.
            std::vector<float> out;
            for (int i = 0; i <= 16; ++i)
                out.push_back (curve (stage).evaluate (-1.0f + (float) i / 8.0f));
            return out;
        }
        /** Flattens the curve onto y = 0 so that no shape drawn on it changes its output. */
        void flatten (int stage = c2r2)
        {
            // Moves the two end nodes alone, so the curve ends up flat only if no node between
            // them lies off y = 0.
            auto& edited = curve (stage);
            edited.moveNode (0, -1.0f, 0.0f);
            edited.moveNode ((int) edited.nodes.size() - 1, 1.0f, 0.0f);
            processor->model().commitCurveEdit (stage, 0, -1.0f);
            processor->history().recaptureBaseline();
        }

        // Kind 0 is a curve, then come stage, layer and pad; the last field asks for new
        // algorithms.
        static constexpr Target curveTarget{ 0, c2r2, 0, 0, 0, 0 };
    };

    TEST (RandomizerRules, SplitMix64OfZero)
    {
        // Zero is a telling input: without the constant that SplitMix64 adds before it mixes, the
        // shifts and multiplications would leave zero at zero.
        EXPECT_EQ (Randomizer::splitMix64 (0), 0xE220A8397B1DCDAFull);
    }

    // The key leaves out the last two fields, so a pad keeps one key with or without new
    // algorithms. Pads count from 0 in the key and from 1 in the name. For all stages the stage
    // number is dropped, and kind 4, which is none of the known ones, gets an empty key and the
    // bare name.
    TEST (RandomizerRules, KeysAndUndoNames)
    {
        struct Case
        {
            Target target;
            const char* key;
            const char* name;
        };
        const Case cases[]{
            { { 0, 2, 1, 0, 1, 1 }, "c/2/1", "Randomize curve" },
            { { 1, 2, 0, 1, 0, 0 }, "p/2/0/1", "Randomize pad 2" },
            { { 1, 3, 1, 3, 0, 1 }, "p/3/1/3", "Randomize pad 4 + algorithms" },
            { { 2, 11, 0, 0, 0, 1 }, "s/11/0", "Randomize stage + algorithms" },
            { { 3, 8, 1, 0, 0, 0 }, "a/1", "Randomize all stages" },
            { { 4, 0, 0, 0, 0, 0 }, "", "Randomize" },
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ (c.target.key(), c.key);
            EXPECT_EQ (Randomizer::undoName (c.target), c.name);
        }
    }

    TEST (RandomizerRules, TheSweetSpotTableHas97RowsAndFindsTheFirst)
    {
        // Pins the table's size: a row added or removed has to change this number too.
        EXPECT_EQ (Randomizer::sweetSpots().size(), 97u);
        const auto* fold = Randomizer::findSweetSpot ("warp.sync", 3);
        ASSERT_NE (fold, nullptr);
        EXPECT_STREQ (fold->caption, "FOLD");
        EXPECT_FLOAT_EQ (fold->toggleProbability, 0.3f);
        // Both the id and the control index must match; a miss is a null pointer.
        EXPECT_EQ (Randomizer::findSweetSpot ("warp.sync", 4), nullptr);
        EXPECT_EQ (Randomizer::findSweetSpot ("warp.nothing", 0), nullptr);
    }

    TEST (RandomizerRules, TogglesComeOutOneAtTheirRowsProbability)
    {
        const auto* sync = algo::find ("warp.sync");
        ASSERT_NE (sync, nullptr);
        // Makes sure control 3 is still the toggle, or the 0-or-1 check below would fail for the
        // wrong reason.
        ASSERT_EQ (sync->controls[3].kind, algo::ControlKind::toggle);
        // Every registered toggle has a row, so the rowless one is made here.
        algo::AlgoDesc rowlessDesc;
        rowlessDesc.id = "test.rowless";
        rowlessDesc.controlCount = 1;
        rowlessDesc.controls[0].name = "ON";
        rowlessDesc.controls[0].kind = algo::ControlKind::toggle;
        const auto* rowless = &rowlessDesc;
        const int rowlessIndex = 0;

        struct Case
        {
            const algo::AlgoDesc* algorithm;
            int control;
            double share;
        };
        for (const auto& c : { Case{ sync, 3, 0.3 }, Case{ rowless, rowlessIndex, 0.5 } })
        {
            // The fixed seed makes the count the same on each run. The standard deviation of the
            // share over 10000 rolls is at most 0.005, so 0.02 leaves four times that.
            juce::Random rng (1234);
            int ones = 0;
            constexpr int rolls = 10000;
            for (int i = 0; i < rolls; ++i)
            {
                const float value = Randomizer::rollControlValue (*c.algorithm, c.control, rng);
                ASSERT_TRUE (value == 0.0f || value == 1.0f);
                ones += value == 1.0f ? 1 : 0;
            }
            EXPECT_NEAR ((double) ones / rolls, c.share, 0.02) << c.algorithm->id;
        }
    }

    TEST (RandomizerRules, ContinuousAndSteppedValuesStayInTheirRanges)
    {
        juce::Random rng (99);
        for (const auto& algorithm : algo::registry())
        {
            // Algorithms with a segment recipe are left out here, as in new arrangements, which
            // must not contain one.
            if (algorithm.segmentRecipe != 0)
                continue;
            for (int i = 0; i < algorithm.controlCount; ++i)
            {
                const auto& param = algorithm.controls[(size_t) i];
                for (int n = 0; n < 200; ++n)
                {
                    const float value = Randomizer::rollControlValue (algorithm, i, rng);
                    ASSERT_GE (value, param.min) << algorithm.id << " " << i;
                    ASSERT_LE (value, param.max) << algorithm.id << " " << i;
                    if (param.kind == algo::ControlKind::stepped)
                    {
                        // A stepped value must be a whole number exactly, so no tolerance is
                        // given.
                        ASSERT_EQ (value, std::round (value)) << algorithm.id << " " << i;
                    }
                }
            }
        }
    }

    TEST (RandomizerRules, AudioRateControlsComeOutNeutralYetTakeThreeDrawsEach)
    {
        for (const auto* id : Randomizer::audioRateAlgorithms)
        {
            const auto* algorithm = algo::find (id);
            ASSERT_NE (algorithm, nullptr) << id;
            juce::Random rng (7);
            for (int i = 0; i < algorithm->controlCount; ++i)
            {
                const auto& param = algorithm->controls[(size_t) i];
                const auto before = rng.getSeed();
                const float value = Randomizer::rollControlValue (*algorithm, i, rng);
                // A copy from the same state takes three floats, and equal states show that the
                // roll took as many. Drawing them even for a fixed neutral value keeps what later
                // controls get from the same seed from shifting.
                juce::Random three (before);
                three.nextFloat();
                three.nextFloat();
                three.nextFloat();
                EXPECT_EQ (rng.getSeed(), three.getSeed()) << id << " " << i;
                float neutral = 0.0f;
                // A control without a neutral value is checked for its draws alone.
                if (param.neutralIfAny (neutral))
                {
                    EXPECT_EQ (value, neutral) << id << " " << i;
                }
            }
        }
    }

    TEST (RandomizerRules, NewArrangementsKeepOneOrTwoMainAtMostOneAltAndOnlyRollablePadAlgorithms)
    {
        juce::Random rng (42);
        int sawTwoMain = 0;
        int sawAlt = 0;
        for (int n = 0; n < 500; ++n)
        {
            slot::Slot original;
            original.id = 2;
            // Every third slot has no alternate side, so the roll must leave that side empty.
            original.hasAlt = n % 3 != 0;
            const auto rolled = Randomizer::rollArrangement (original, rng);
            const int mainCount = rolled.main.instances.size();
            const int altCount = rolled.alt.instances.size();
            EXPECT_GE (mainCount, 1);
            EXPECT_LE (mainCount, 2);
            EXPECT_LE (altCount, original.hasAlt ? 1 : 0);
            EXPECT_LE (mainCount, slot::faceKindFor (rolled.main.kind).maxAlgorithms);
            sawTwoMain += mainCount == 2 ? 1 : 0;
            sawAlt += altCount;

            // One list for both sides, so an algorithm that shows up in main and alt counts as a
            // repeat.
            juce::StringArray ids;
            for (const auto* side : { &rolled.main, &rolled.alt })
            {
                for (const auto& instance : side->instances)
                {
                    const auto* algorithm = algo::find (instance.algoId.toRawUTF8());
                    ASSERT_NE (algorithm, nullptr);
                    EXPECT_NE (algorithm->category, 3) << "no TAME algorithm";
                    EXPECT_FALSE (Randomizer::isAudioRate (instance.algoId));
                    EXPECT_EQ (algorithm->segmentRecipe, 0);
                    EXPECT_FALSE (ids.contains (instance.algoId)) << "all different";
                    ids.add (instance.algoId);
                }
            }
        }
        // Guards against a roll that keeps the limits by never making two main algorithms or an
        // alt one.
        EXPECT_GT (sawTwoMain, 0);
        EXPECT_GT (sawAlt, 0);
    }

    //==============================================================================
    TEST_F (RandomizerRoll, ATamePadTargetHasNothingToRollAndMakesNoHistory)
    {
        const Target pad{ 1, c2r2, 0, 6, 0, 0 };
        const auto result = randomizer().roll (pad, 5);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, "nothing to roll");
        // Refused without a snapshot being kept: an empty history has index -1.
        EXPECT_EQ (randomizer().historyInfo (pad).count, 0);
        EXPECT_EQ (randomizer().historyInfo (pad).index, -1);
    }

    TEST_F (RandomizerRoll, AStageOutsideTheGridIsRefused)
    {
        // Stages run from 0 to 11, so 12 and -1 lie just past either end.
        EXPECT_EQ (randomizer().roll ({ 0, 12, 0, 0, 0, 0 }, 1).message, "no such stage");
        EXPECT_EQ (randomizer().roll ({ 2, -1, 0, 0, 0, 0 }, 1).message, "no such stage");
    }

    TEST_F (RandomizerRoll, AllHeldIsRefusedAndACurveLinkHoldsToo)
    {
        const Target stage{ 2, c2r2, 0, 0, 0, 0 };
        randomizer().setCurveHeld (c2r2, 0, true);
        // Pad 6 needs no hold: it has nothing to roll, so the curve and these four pads are all
        // there is.
        for (int pad = 0; pad < 4; ++pad)
            randomizer().setPadHeld (c2r2, pad, true);
        const auto before = samples();
        EXPECT_EQ (randomizer().roll (stage, 3).message, "held");
        EXPECT_EQ (randomizer().historyInfo (stage).count, 0);
        EXPECT_EQ (samples(), before);

        // Held through the CURVE link: the hold sits on the linked stage, not on the rolled one.
        randomizer().setCurveHeld (c2r2, 0, false);
        randomizer().setCurveHeld (c1r1, 0, true);
        processor->links().linkStages (1, c1r1, c2r2, true);
        EXPECT_EQ (randomizer().roll (curveTarget, 3).message, "held");
        processor->links().linkStages (1, c1r1, c2r2, false);
        // The hold on c1r1 is still set here; with the link gone it no longer reaches c2r2.
        EXPECT_TRUE (randomizer().roll (curveTarget, 3).ok);
    }

    TEST_F (RandomizerRoll, TheFirstRollLeavesTwoSnapshotsAndBackRestoresTheStateBefore)
    {
        const auto before = samples();
        const auto result = randomizer().roll (curveTarget, 77);
        ASSERT_TRUE (result.ok) << result.message;
        EXPECT_EQ (result.seed, 77u);
        EXPECT_GE (result.attempts, 1);
        EXPECT_LE (result.attempts, 12);
        EXPECT_NE (samples(), before);
        EXPECT_EQ (undoName(), "Randomize curve");
        // The first roll stores the state before it and the result, so the count goes from 0 to 2
        // and the index points at the result.
        EXPECT_EQ (randomizer().historyInfo (curveTarget).count, 2);
        EXPECT_EQ (randomizer().historyInfo (curveTarget).index, 1);

        const auto back = randomizer().step (curveTarget, -1);
        ASSERT_TRUE (back.ok) << back.message;
        // The state before the first roll came from no seed and reports 0.
        EXPECT_EQ (back.seed, 0u);
        EXPECT_EQ (undoName(), "Randomize curve (back)");
        EXPECT_EQ (samples(), before);
        // At either end a step is refused, with start or end as the message.
        EXPECT_EQ (randomizer().step (curveTarget, -1).message, "start");

        const auto forward = randomizer().step (curveTarget, 1);
        ASSERT_TRUE (forward.ok);
        EXPECT_EQ (forward.seed, 77u);
        EXPECT_EQ (undoName(), "Randomize curve (forward)");
        EXPECT_EQ (randomizer().step (curveTarget, 1).message, "end");
    }

    TEST_F (RandomizerRoll, AConstantCurveFailsTheLoudnessGuardAndRecordsNothing)
    {
        flatten();
        const auto loudness = Randomizer::measureLoudness (curve());
        EXPECT_NEAR (loudness.levels[0], -157.0f, 0.5f);
        EXPECT_NEAR (loudness.levels[1], -171.0f, 0.5f);
        EXPECT_FALSE (Randomizer::loudnessAcceptable (loudness));

        const auto steps = countUndoSteps();
        const auto result = randomizer().roll (curveTarget, 5);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, "loudness");
        // No candidate can pass on a flat curve, so all 12 attempts are used up.
        EXPECT_EQ (result.attempts, 12);
        EXPECT_EQ (countUndoSteps(), steps);
        // The state before the roll stays as the sole snapshot, unlike a target with nothing to
        // roll, whose history stays empty.
        EXPECT_EQ (randomizer().historyInfo (curveTarget).count, 1);
        EXPECT_EQ (randomizer().historyInfo (curveTarget).index, 0);
        EXPECT_EQ (randomizer().step (curveTarget, -1).message, "start");
    }

    TEST_F (RandomizerRoll, AHandEditThenBackThenForwardReturnsTheHandEdit)
    {
        ASSERT_TRUE (randomizer().roll (curveTarget, 11).ok);
        auto& edited = curve();
        const int last = (int) edited.nodes.size() - 1;
        edited.moveNode (last, 1.0f, 0.25f);
        // Committed but not rolled, so no snapshot holds this edit yet; step() has to save the
        // current state over the rolled one before it goes back.
        processor->model().commitCurveEdit (c2r2, 0, -1.0f);
        const auto handEdit = samples();

        ASSERT_TRUE (randomizer().step (curveTarget, -1).ok);
        EXPECT_NE (samples(), handEdit);
        ASSERT_TRUE (randomizer().step (curveTarget, 1).ok);
        EXPECT_EQ (samples(), handEdit);
    }

    TEST_F (RandomizerRoll, OneSeedOnOneStateRollsTheSame)
    {
        // The rolled content: the curve's values and the pad routings (the whole state also holds
        // chain op uids, which come from a process-wide counter).
        const auto rolledContent = [this]
        { return std::make_pair (samples(), processor->model().slotRoutingTree().toXmlString()); };
        const Target stage{ 2, c2r2, 0, 0, 0, 1 };
        const auto start = wholeState();
        const auto untouched = rolledContent();
        const auto first = randomizer().roll (stage, 123456789);
        ASSERT_TRUE (first.ok) << first.message;
        const auto rolled = rolledContent();
        // Without these two checks, a roll that does nothing would pass the comparison further
        // down.
        EXPECT_NE (rolled.first, untouched.first) << "the curve rolled";
        EXPECT_NE (rolled.second, untouched.second) << "the pads rolled";

        // The roll starts from the present state, so the same seed can be expected to repeat
        // itself only once the start state is back.
        processor->setStateInformation (start.getData(), (int) start.getSize());
        ASSERT_EQ (rolledContent(), untouched);
        const auto second = randomizer().roll (stage, 123456789);
        ASSERT_TRUE (second.ok);
        // Equal attempts show that retries, too, are settled by the seed and the state.
        EXPECT_EQ (second.attempts, first.attempts);
        EXPECT_EQ (rolledContent(), rolled);

        processor->setStateInformation (start.getData(), (int) start.getSize());
        ASSERT_TRUE (randomizer().roll (stage, 987654321).ok);
        EXPECT_NE (rolledContent(), rolled) << "another seed rolls otherwise";
    }

    TEST_F (RandomizerRoll, APadRollWithNewAlgorithmsChangesThatPadOnly)
    {
        // Captures the pad as a part in text form, so a change to anything the part carries shows
        // up in the comparison.
        const auto padTree = [this] (int pad)
        {
            return parts::capturePart (*processor, parts::stateForParts (*processor), parts::warpPad,
                                       { c2r2, 0, 0, {}, pad }, "x", {})
                .toXmlString();
        };
        const auto before1 = padTree (1);
        const auto before2 = padTree (2);
        const Target pad{ 1, c2r2, 0, 1, 0, 1 };
        const auto result = randomizer().roll (pad, 31);
        ASSERT_TRUE (result.ok) << result.message;
        EXPECT_EQ (undoName(), "Randomize pad 2 + algorithms");
        EXPECT_NE (padTree (1), before1);
        EXPECT_EQ (padTree (2), before2);
        EXPECT_TRUE (randomizer().step (pad, -1).ok);
        EXPECT_EQ (padTree (1), before1);
    }

    TEST_F (RandomizerRoll, APadPartWithoutPayloadOrSlotIsNotRolled)
    {
        const Target pad{ 1, c2r2, 0, 2, 0, 1 };
        const auto captured = parts::capturePart (*processor, parts::stateForParts (*processor), parts::warpPad,
                                                  { c2r2, 0, 0, {}, 2 }, "pre", {});
        // A ValueTree is a handle to shared data: without the copy, removing SLOT would also strip
        // it from captured, which has to work in the last check. For the same reason the change
        // made through payload reaches noSlot.
        auto noSlot = captured.createCopy();
        auto payload = noSlot.getChildWithName ("PAYLOAD").getChild (0);
        payload.removeChild (payload.getChildWithName ("SLOT"), nullptr);

        struct Case
        {
            const char* what;
            juce::ValueTree part;
        };
        const Case cases[]{
            { "no part", {} },
            { "no PAYLOAD", juce::ValueTree ("ZEMRAPART") },
            { "an empty PAYLOAD", parts::buildPartTree (parts::warpPad, "pre", {}, c2r2, {}) },
            { "no SLOT", noSlot },
        };
        for (const auto& c : cases)
        {
            juce::Random rng (5);
            slot::Slot rolledSlot;
            rolledSlot.id = 3;
            // A bad part must be turned down before the first draw and before the output slot is
            // written; the untouched seed and the id of 3 show both.
            EXPECT_FALSE (Randomizer::rollPad (c.part, 2, pad, rng, rolledSlot).isValid()) << c.what;
            EXPECT_EQ (rng.getSeed(), juce::Random (5).getSeed()) << c.what << ": nothing drawn";
            EXPECT_EQ (rolledSlot.id, 3) << c.what;
        }

        juce::Random rng (5);
        slot::Slot rolledSlot;
        const auto rolled = Randomizer::rollPad (captured, 2, pad, rng, rolledSlot);
        ASSERT_TRUE (rolled.isValid());
        // The slot handed out carries pad id 2, while the SLOT in the returned part has id 0, as
        // the last check shows.
        EXPECT_EQ (rolledSlot.id, 2);
        const auto values = rolled.getChild (rolled.getNumChildren() - 1);
        EXPECT_TRUE (values.hasType ("VALUES")) << "the new values come last";
        ASSERT_GT (values.getNumChildren(), 0);
        const auto first = values.getChild (0);
        // ValueTree keeps properties in the order they were first set and writes them so, which
        // makes the order part of the result.
        const juce::StringArray order{ "q", "i", "a", "p", "r", "v" };
        ASSERT_EQ (first.getNumProperties(), order.size());
        for (int i = 0; i < order.size(); ++i)
            EXPECT_EQ (first.getPropertyName (i).toString(), order[i]);
        EXPECT_EQ ((int) rolled.getChildWithName ("SLOT")["id"], 0);
    }

    TEST_F (RandomizerRoll, TheHistoryKeepsTwentyOneSnapshots)
    {
        for (int n = 1; n <= 21; ++n)
        {
            ASSERT_TRUE (randomizer().roll (curveTarget, (std::uint64_t) n).ok) << n;
            // Roll 1 gives 2 snapshots and roll 20 gives 21; roll 21 stays at 21 with index 20, so
            // one snapshot had to go.
            EXPECT_EQ (randomizer().historyInfo (curveTarget).count, std::min (n + 1, 21)) << n;
            EXPECT_EQ (randomizer().historyInfo (curveTarget).index, std::min (n + 1, 21) - 1) << n;
        }
    }

    TEST_F (RandomizerRoll, ASwapOrRemovalForgetsTheHistoriesOfItsStages)
    {
        ASSERT_TRUE (randomizer().roll (curveTarget, 1).ok);
        const Target other{ 0, c1r1, 0, 0, 0, 0 };
        ASSERT_TRUE (randomizer().roll (other, 2).ok);

        randomizer().swapStages (c2r2, c2r2);
        EXPECT_EQ (randomizer().historyInfo (curveTarget).count, 2) << "a swap with itself changes nothing";
        // Takes the next stage, or stage 0 after the last one, so the partner is always on the
        // grid.
        randomizer().swapStages (c2r2, c2r2 + 1 < 12 ? c2r2 + 1 : 0);
        EXPECT_EQ (randomizer().historyInfo (curveTarget).count, 0);
        EXPECT_EQ (randomizer().historyInfo (other).count, 2);
        randomizer().clearStage (c1r1);
        EXPECT_EQ (randomizer().historyInfo (other).count, 0);
        // A cleared history differs from one at its first snapshot, which would answer start.
        EXPECT_EQ (randomizer().step (other, -1).message, "no history");
    }

    TEST_F (RandomizerRoll, StepsLeaveHeldCandidatesAlone)
    {
        const auto before = samples();
        ASSERT_TRUE (randomizer().roll (curveTarget, 9).ok);
        const auto rolled = samples();
        // Held after the roll: the step still reports ok but must leave the held curve as rolled.
        randomizer().setCurveHeld (c2r2, 0, true);
        ASSERT_TRUE (randomizer().step (curveTarget, -1).ok);
        EXPECT_EQ (samples(), rolled);
        EXPECT_NE (samples(), before);
    }

    TEST_F (RandomizerRoll, RollsAndStepsAreRefusedOffTheMessageThread)
    {
        Randomizer::Result rolled;
        Randomizer::Result stepped;
        std::thread other (
            [&]
            {
                rolled = randomizer().roll (curveTarget, 1);
                stepped = randomizer().step (curveTarget, -1);
            });
        // The results are plain variables written by the other thread, so they may be read only
        // after the join.
        other.join();
        EXPECT_EQ (rolled.message, "not the message thread");
        EXPECT_EQ (stepped.message, "not the message thread");
    }
} // namespace
} // namespace shaper::test
