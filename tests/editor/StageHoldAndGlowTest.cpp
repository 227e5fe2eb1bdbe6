/*
 * Stores meter values by hand in the processor's frame state, then runs the editor's update steps
 * and reads back what the curve editor and stage panel show. Level tests go through tickFrame or
 * call the glow and activity steps directly, so that one step can be judged at a time. Hold tests
 * watch and unwatch the edited stage and count the hands on its pad, or the gestures a host
 * listener hears. The processor belongs to the fixture and outlives the editor, which is why holds
 * can still be counted after the editor is gone. Colours and collapse flags are checked for real
 * stages and for numbers that are no stage.
 */
#include "editor/EditorFixture.h"

#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"
#include "ui/DefaultStageColour.h"
#include "ui/RepaintCounter.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    // One frame at about 30 per second. The glow's decay is measured against this length, so
    // passing a multiple of it stands for that many frames.
    constexpr double frameMs = 33.333;

    // What the host hears of a parameter's change gestures.
    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        // The conditional yields the counter itself, not a copy, so the increment lands in begun
        // or ended. begun minus ended is the number of gestures still open.
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
        int begun = 0;
        int ended = 0;
    };

    class StageHoldAndGlow : public EditorFixture
    {
    protected:
        // Returns a reference into the live frame state, so a value stored through it is what the
        // editor's next update reads.
        MeterFigures::Stage& meters (int stage)
        {
            return processor->audioEngine().frameState().meters.stages[(size_t) stage];
        }

        /** Gives the stage's main pad one routed lane on side A, so holding the pad opens a host
            gesture on it; returns that lane's parameter. */
        juce::AudioProcessorParameter* routeOneLane (int stage)
        {
            // Starts from the default route and replaces only its main slot, so the rest of the
            // route stays as the pads expect it.
            auto routing = defaultPadRoute (0);
            routing.main = slot::makeSingleSide ("warp.gamma", 5);
            juce::Array<slot::Slot> list;
            list.add (routing);
            // A refused tree gives a null lane, which the caller must check before adding a
            // listener.
            if (!processor->pads().setStageRoutingTree (stage, slot::writeSlotList (list), 0))
                return nullptr;
            return processor->pads().laneParameter (stage, 0, 0, 0);
        }
    };

    TEST_F (StageHoldAndGlow, TheShownStagesLevelIsTheCurveEditorsDriveGlow)
    {
        auto& shown = open();
        auto& curve = shown.curvePanel().area().getCurveEditor();
        const int edited = shown.getEditorState().editedStage();
        meters (edited).stageDrivenPeak.store (0.5f);
        // A louder stage that is not shown. If the glow took the wrong stage or the highest level,
        // the marker would read 0.9 instead of 0.5. The value stays stored for the peek at the
        // end.
        meters (c1r1).stageDrivenPeak.store (0.9f);
        shown.tickFrame (frameMs, 1.0e9);
        EXPECT_NEAR (internals (curve).levelMarker(), 0.5f, 1.0e-6f) << "the frame tick runs the glow step";

        auto& repaints = countRepaints (curve);
        meters (edited).stageDrivenPeak.store (0.503f); // the hold takes it: 0.003 is no move
        // The strip measures and holds the level, then the curve panel passes it on. The order
        // matters: the glow step alone would show the level of the previous measurement.
        shown.globalStrip().updateLevelMeters (frameMs);
        shown.curvePanel().updateDriveGlow();
        EXPECT_NEAR (internals (curve).levelMarker(), 0.5f, 1.0e-6f);
        EXPECT_TRUE (repaints.areas.empty());

        meters (edited).stageDrivenPeak.store (3.0f); // capped at full scale
        shown.globalStrip().updateLevelMeters (frameMs);
        shown.curvePanel().updateDriveGlow();
        EXPECT_FLOAT_EQ (internals (curve).levelMarker(), 1.0f);
        EXPECT_FALSE (repaints.areas.empty());

        // Under the overview the value is kept but the curve editor is left alone.
        repaints.areas.clear();
        // The accessor hands out a reference to the flag, so the test can cover the curve editor
        // without opening the overview.
        internals (curve).overviewShown() = true;
        meters (edited).stageDrivenPeak.store (0.0f);
        // Four frames' time in one step: the level falls from 1.0 by a factor of 0.82 per frame,
        // to 0.82^4, about 0.452. The drop is large enough to repaint, so the empty repaint list
        // is due to the overview flag alone.
        shown.globalStrip().updateLevelMeters (frameMs * 4.0);
        shown.curvePanel().updateDriveGlow();
        EXPECT_NEAR (internals (curve).levelMarker(), std::pow (0.82f, 4.0f), 1.0e-4f);
        EXPECT_TRUE (repaints.areas.empty());

        // A peek shows the peeked stage's level.
        internals (curve).overviewShown() = false;
        // The edited stage's peak is still 0, so 0.9 can only come from c1r1. It also shows that a
        // rise is taken at once, where a fall decays.
        shown.peekStage (c1r1);
        shown.globalStrip().updateLevelMeters (frameMs);
        shown.curvePanel().updateDriveGlow();
        EXPECT_NEAR (internals (curve).levelMarker(), 0.9f, 1.0e-6f);
    }

    TEST_F (StageHoldAndGlow, TheShownStagesActivityAimsTheMarkerOnlyWhenItRests)
    {
        auto& shown = open();
        auto& curve = shown.curvePanel().area().getCurveEditor();
        const int edited = shown.getEditorState().editedStage();
        ASSERT_FALSE (internals (curve).markerMoving());

        // A resting marker ignores a difference this small, so no animation is started for noise.
        meters (edited).stageDetectorLevel.store (1.0e-6f); // no move worth a glide
        shown.curvePanel().updateDynamicsActivity();
        EXPECT_FALSE (internals (curve).markerMoving());

        meters (edited).stageDetectorLevel.store (2.0f); // clamped to the axis
        shown.curvePanel().updateDynamicsActivity();
        EXPECT_TRUE (internals (curve).markerMoving());
        EXPECT_FLOAT_EQ (internals (curve).markerTarget(), 1.0f);

        meters (edited).stageDetectorLevel.store (0.3f); // a glide runs: its target stays
        shown.curvePanel().updateDynamicsActivity();
        EXPECT_FLOAT_EQ (internals (curve).markerTarget(), 1.0f);

        // The glide follows the same measure and settles on it.
        for (int i = 0; i < 200 && internals (curve).markerMoving(); ++i)
            internals (curve).animationStep (16.0);
        // The loop ends after at most 200 steps of 16 ms, or 3.2 s, so a glide that never rests
        // fails here instead of hanging the test.
        EXPECT_FALSE (internals (curve).markerMoving());
        // The target was 1.0 when the glide began, yet it rests at 0.3: the animation steps read
        // the level anew, while the activity step leaves a running glide alone.
        EXPECT_FLOAT_EQ (internals (curve).marker(), 0.3f);

        shown.peekStage (c1r1);
        meters (c1r1).stageDetectorLevel.store (0.7f);
        // The marker rests at 0.3 by now, so 0.7 is far enough away to start a new glide.
        shown.tickFrame (frameMs, 1.0e9);
        EXPECT_TRUE (internals (curve).markerMoving()) << "the frame tick runs the activity step for the peeked stage";
        EXPECT_FLOAT_EQ (internals (curve).markerTarget(), 0.7f);
    }

    TEST_F (StageHoldAndGlow, WatchingTheEditedStageKeepsOneHoldOnItsShownPadSide)
    {
        auto& shown = open();
        const int edited = shown.getEditorState().editedStage();
        auto& pads = processor->pads();
        shown.stagePanel().watchEditedStage();
        // The second call must let go of the first hold before taking its own, or the count would
        // reach 2 and one unwatch would leave a hand on the pad.
        shown.stagePanel().watchEditedStage();
        EXPECT_EQ (pads.handOnCount (edited, 0), 1);
        EXPECT_EQ (shown.stagePanel().watchedPad(), std::make_pair (edited, 0));

        shown.stagePanel().unwatchEditedStage();
        EXPECT_EQ (pads.handOnCount (edited, 0), 0);
        // A stage of -1 means that no pad is watched.
        EXPECT_EQ (shown.stagePanel().watchedPad().first, -1);
        shown.stagePanel().unwatchEditedStage(); // nothing held: nothing released
        EXPECT_EQ (pads.handOnCount (edited, 0), 0);

        // Takes a hold again so that closing the editor has one to release. After the reset, shown
        // refers to a destroyed editor and only the processor's pads may be asked.
        shown.stagePanel().watchEditedStage();
        editor.reset(); // closing lets go
        EXPECT_EQ (pads.handOnCount (edited, 0), 0);
    }

    TEST_F (StageHoldAndGlow, TheHostSeesOneOpenGestureOnAHeldLaneUntilTheHoldMoves)
    {
        auto& shown = open();
        const int edited = shown.getEditorState().editedStage();
        // The lane has to be routed before the hold is taken, since the hold opens its gesture on
        // the lanes it finds there.
        auto* lane = routeOneLane (edited);
        ASSERT_NE (lane, nullptr);
        GestureLog host;
        lane->addListener (&host);

        shown.stagePanel().watchEditedStage();
        EXPECT_EQ (host.begun, 1);
        EXPECT_EQ (host.ended, 0);
        shown.stagePanel().watchEditedStage(); // moved onto itself: closed, then opened again
        // Two begun and one ended leave exactly one gesture open, so the host never sees two
        // nested on the same lane.
        EXPECT_EQ (host.begun, 2);
        EXPECT_EQ (host.ended, 1);
        shown.stagePanel().unwatchEditedStage();
        EXPECT_EQ (host.begun, 2);
        EXPECT_EQ (host.ended, 2);
        // The log lives on this test's stack while the parameter lives on in the processor. An
        // ASSERT between adding and removing it would return early and leave a dangling listener.
        lane->removeListener (&host);
    }

    TEST_F (StageHoldAndGlow, AStageShowsItsOwnColourElseItsPlacesColour)
    {
        auto& shown = open();
        struct Case
        {
            int stage;
            std::uint32_t expected;
        };
        // Words are ARGB with full alpha. The last two numbers are no stage and get the neutral
        // grey instead of an index outside a table.
        const Case places[] = { { c1r1, 0xffff6b66u }, { c1r3, 0xffa32824u }, { c2r1, 0xfffffa66u },
                                { c2r2, 0xffd1cc3fu }, { c3r2, 0xff3fd188u }, { c4r1, 0xffb866ffu },
                                { c4r3, 0xff6824a3u }, { 12, 0xff8a9199u },   { -1, 0xff8a9199u } };
        for (const auto& c : places)
        {
            EXPECT_EQ (ui::defaultStageColour (c.stage), c.expected) << c.stage;
            EXPECT_EQ (shown.stagePanel().stageColour (c.stage), c.expected) << c.stage;
        }
        // A stored word of 0 means no colour of its own, so only c3r2 changes here and its
        // neighbour c3r1 keeps the colour of its place.
        processor->editorSide().uiProperties().stageColours[(size_t) c3r2] = 0xff102030u;
        EXPECT_EQ (shown.stagePanel().stageColour (c3r2), 0xff102030u);
        EXPECT_EQ (shown.stagePanel().stageColour (c3r1), 0xff66ffb2u);
    }

    TEST_F (StageHoldAndGlow, EveryStagesCollapseFlagStartsSet)
    {
        auto& shown = open();
        for (int stage = 0; stage < numStages; ++stage)
            EXPECT_TRUE (shown.stagePanel().stageBinding().stageCollapseFlag (stage)) << stage;
        shown.stagePanel().stageBinding().setStageCollapseFlag (c3r2, false);
        EXPECT_FALSE (shown.stagePanel().stageBinding().stageCollapseFlag (c3r2));
        EXPECT_TRUE (shown.stagePanel().stageBinding().stageCollapseFlag (c3r1));
        // Reads false although real stages start set, so the answer comes from the range check and
        // not from a stored flag.
        EXPECT_FALSE (shown.stagePanel().stageBinding().stageCollapseFlag (12));
        shown.stagePanel().stageBinding().setStageCollapseFlag (12, true); // not a stage: ignored
    }
} // namespace
} // namespace shaper::test
