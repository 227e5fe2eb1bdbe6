#include "editor/EditorFixture.h"

#include "ui/SliderTestSupport.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using EditorMembers = EditorFixture;

    TEST_F (EditorMembers, ThePumpTicksTheProcessorOnlyWhileTheEditorDrivesIt)
    {
        auto& shown = open();
        auto& pump = shown.getAutomationPump();
        ASSERT_TRUE (pump.pump);
        ASSERT_EQ (pump.clock, &shown.getRenderClock());
        pump.renderClockTick (16.0); // driving: one processor tick, no crash

        processor->setEditorDrivesTick (false);
        EXPECT_TRUE (processor->isProcessorTimerRunning());
        pump.renderClockTick (16.0);
        EXPECT_FALSE (processor->isTickDrivenByEditor()) << "the pump does not take the tick back";
    }

    TEST (EditorMemberObjects, ThePumpIsSilentOnceItsClockIsGone)
    {
        int pumped = 0;
        ShaperAudioProcessorEditor::AutomationPumpClient pump;
        pump.pump = [&pumped] (double) { ++pumped; };
        {
            scope::kit::RenderClock clock;
            clock.attach (pump);
            pump.renderClockTick (16.0);
            EXPECT_EQ (pumped, 1);
        }
        EXPECT_EQ (pump.clock, nullptr);
        pump.renderClockTick (16.0);
        EXPECT_EQ (pumped, 1);
    }

    TEST (EditorMemberObjects, TheCurveMotionClientWantsSixtyAndWaitsToBeStarted)
    {
        ShaperAudioProcessorEditor::CurveMotionClient motion;
        EXPECT_EQ (motion.renderClockFps(), 60.0);
        EXPECT_FALSE (motion.renderClockActive());
        scope::kit::RenderClock clock;
        clock.attach (motion);
        EXPECT_EQ (clock.timerHzForTesting(), 0) << "an inactive client leaves the clock stopped";
        motion.start();
        EXPECT_TRUE (motion.renderClockActive());
        EXPECT_EQ (clock.timerHzForTesting(), 60);
        motion.stop();
        EXPECT_EQ (clock.timerHzForTesting(), 0);
    }

    TEST (EditorMemberObjects, EyeFadeSplitsIntoTwoLayerOpacities)
    {
        struct Case
        {
            float fade, first, second;
        };
        for (const auto& c :
             { Case{ -1.0f, 1.0f, 0.0f }, Case{ 0.0f, 1.0f, 0.0f }, Case{ 0.25f, 1.0f, 0.5f }, Case{ 0.5f, 1.0f, 1.0f },
               Case{ 0.75f, 0.5f, 1.0f }, Case{ 1.0f, 0.0f, 1.0f }, Case{ 3.0f, 0.0f, 1.0f } })
        {
            const auto [first, second] = ShaperAudioProcessorEditor::eyeFadeSplit (c.fade);
            EXPECT_FLOAT_EQ (first, c.first) << c.fade;
            EXPECT_FLOAT_EQ (second, c.second) << c.fade;
        }
    }

    TEST (EditorMemberObjects, SyncDivisionsComeInMenuOrderAndStageEightIsTheDefault)
    {
        const std::vector<int> expected{ 0, 12, 1, 9, 6, 2, 10, 7, 3, 11, 8, 4, 5, 13, 14 };
        EXPECT_EQ (ShaperAudioProcessorEditor::syncDivisionMenuOrder(), expected);
        EXPECT_EQ (ShaperAudioProcessorEditor::defaultEditedStage(), 8);
    }

    TEST (EditorMemberObjects, ASyncedCometSliderStepsEveryTwelvePixelsAndCarriesTheRest)
    {
        ShaperAudioProcessorEditor::CometSlider knob;
        knob.setBounds (0, 0, 40, 200);
        std::vector<int> steps;
        std::vector<bool> gestures;
        knob.isSynced = [] { return true; };
        knob.stepSync = [&steps] (int delta) { steps.push_back (delta); };
        knob.syncGesture = [&gestures] (bool starting) { gestures.push_back (starting); };

        MouseScript mouse{ knob, { 20.0f, 100.0f }, leftButton };
        knob.mouseDown (mouse.press());
        knob.mouseDrag (mouse.event ({ 20.0f, 70.0f }, leftButton)); // 30 px up: two steps, 6 px carried
        EXPECT_EQ (steps, (std::vector<int>{ 1, 1 }));
        knob.mouseDrag (mouse.event ({ 20.0f, 64.0f }, leftButton)); // 6 more: the third step
        EXPECT_EQ (steps, (std::vector<int>{ 1, 1, 1 }));
        knob.mouseDrag (mouse.event ({ 20.0f, 90.0f }, leftButton)); // 26 down: two steps down
        EXPECT_EQ (steps, (std::vector<int>{ 1, 1, 1, -1, -1 }));
        knob.mouseUp (mouse.event ({ 20.0f, 90.0f }, {}));
        EXPECT_EQ (gestures, (std::vector<bool>{ true, false }));
        EXPECT_EQ (knob.getValue(), 0.0) << "a sync drag leaves the value alone";
    }

    TEST (EditorMemberObjects, AnUnsyncedCometSliderDragsItsValue)
    {
        ShaperAudioProcessorEditor::CometSlider knob;
        knob.setBounds (0, 0, 40, 200);
        int stepped = 0;
        knob.isSynced = [] { return false; };
        knob.stepSync = [&stepped] (int) { ++stepped; };
        MouseScript mouse{ knob, { 20.0f, 100.0f }, leftButton };
        knob.mouseDown (mouse.press());
        knob.mouseDrag (mouse.event ({ 20.0f, 40.0f }, leftButton));
        knob.mouseUp (mouse.event ({ 20.0f, 40.0f }, {}));
        EXPECT_EQ (stepped, 0);
    }

    TEST (EditorMemberObjects, AssigningAPadClipboardCopiesTheTreesAndSwapsTheLabels)
    {
        ShaperAudioProcessorEditor::PadClipboard a, b;
        EXPECT_EQ (a.kind, 4);
        a.source = "from a";
        b.source = "from b";
        b.kind = 2;
        b.pads[0].first = juce::ValueTree ("PAD");
        a = b;
        EXPECT_EQ (a.kind, 2);
        EXPECT_TRUE (a.pads[0].first.hasType ("PAD"));
        EXPECT_EQ (a.source, "from b");
        EXPECT_EQ (b.source, "from a");
    }

} // namespace
} // namespace shaper::test
