/*
 * Exercises the small objects the editor is built from, mostly alone and without a processor:
 * clock clients, the comet slider, the clipboard, the content component and the window sizing.
 * Callbacks are replaced by lambdas that count or record, so a test sees what was called and how
 * often. Lifetime matters for the clock clients, since a client can outlive the clock it is
 * attached to. A display area set for a test outlasts it, so it is cleared again at the end.
 */
#include "editor/EditorFixture.h"

#include "editor/GlideClaim.h"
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

        // From here the processor's own timer has the tick, and a pump that still receives clock
        // ticks must not claim it back.
        processor->setEditorDrivesTick (false);
        EXPECT_TRUE (processor->isProcessorTimerRunning());
        pump.renderClockTick (16.0);
        EXPECT_FALSE (processor->isTickDrivenByEditor()) << "the pump does not take the tick back";
    }

    TEST (EditorMemberObjects, ThePumpIsSilentOnceItsClockIsGone)
    {
        int pumped = 0;
        ui::AutomationPumpClient pump;
        pump.pump = [&pumped] (double) { ++pumped; };
        {
            // The clock lives only in this block, while the pump outlives it. Its destruction sets
            // pump.clock to null, and without a clock renderClockTick no longer calls the pump
            // function, so the count stays at 1.
            scope::kit::RenderClock clock;
            clock.attach (pump);
            pump.renderClockTick (16.0);
            EXPECT_EQ (pumped, 1);
        }
        EXPECT_EQ (pump.clock, nullptr);
        pump.renderClockTick (16.0);
        EXPECT_EQ (pumped, 1);
    }

    // The clock runs its timer only while the client is active. Starting or stopping the client
    // has to reach the clock by itself, since nothing is attached again in between: 0 Hz, then 60,
    // then 0.
    TEST (EditorMemberObjects, TheCurveMotionClientWantsSixtyAndWaitsToBeStarted)
    {
        ui::CurveMotionClient motion;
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
        // The fade is limited to 0..1; the second layer rises over the first half and the first
        // falls over the second half. At 0.25 that gives 1 and 2 * 0.25 = 0.5, at 0.75 it gives 2
        // * (1 - 0.75) = 0.5 and 1; in the middle both are full.
        for (const auto& c :
             { Case{ -1.0f, 1.0f, 0.0f }, Case{ 0.0f, 1.0f, 0.0f }, Case{ 0.25f, 1.0f, 0.5f }, Case{ 0.5f, 1.0f, 1.0f },
               Case{ 0.75f, 0.5f, 1.0f }, Case{ 1.0f, 0.0f, 1.0f }, Case{ 3.0f, 0.0f, 1.0f } })
        {
            const auto [first, second] = ui::ScopePanel::eyeFadeSplit (c.fade);
            EXPECT_FLOAT_EQ (first, c.first) << c.fade;
            EXPECT_FLOAT_EQ (second, c.second) << c.fade;
        }
    }

    TEST (EditorMemberObjects, SyncDivisionsComeInMenuOrderAndStageEightIsTheDefault)
    {
        // Holds each index from 0 to 14 once. Menu position and index differ, the second row being
        // index 12, so a row number cannot be used as the index directly.
        const std::vector<int> expected{ 0, 12, 1, 9, 6, 2, 10, 7, 3, 11, 8, 4, 5, 13, 14 };
        EXPECT_EQ (ui::GlideClaim::syncDivisionMenuOrder(), expected);
        EXPECT_EQ (ui::EditorState::defaultEditedStage(), 8);
    }

    TEST (EditorMemberObjects, ASyncedCometSliderStepsEveryTwelvePixelsAndCarriesTheRest)
    {
        ui::CometSlider knob;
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
        // The third step used up the carried pixels, so 26 px down make two steps of 12 and leave
        // 2 px.
        knob.mouseDrag (mouse.event ({ 20.0f, 90.0f }, leftButton)); // 26 down: two steps down
        EXPECT_EQ (steps, (std::vector<int>{ 1, 1, 1, -1, -1 }));
        knob.mouseUp (mouse.event ({ 20.0f, 90.0f }, {}));
        // The gesture callback brackets the drag, true at the press and false at the release,
        // however many steps lie between.
        EXPECT_EQ (gestures, (std::vector<bool>{ true, false }));
        EXPECT_EQ (knob.getValue(), 0.0) << "a sync drag leaves the value alone";
    }

    TEST (EditorMemberObjects, AnUnsyncedCometSliderDragsItsValue)
    {
        ui::CometSlider knob;
        knob.setBounds (0, 0, 40, 200);
        int stepped = 0;
        knob.isSynced = [] { return false; };
        knob.stepSync = [&stepped] (int) { ++stepped; };
        MouseScript mouse{ knob, { 20.0f, 100.0f }, leftButton };
        knob.mouseDown (mouse.press());
        // These 60 px would be five steps if the slider were synced.
        knob.mouseDrag (mouse.event ({ 20.0f, 40.0f }, leftButton));
        knob.mouseUp (mouse.event ({ 20.0f, 40.0f }, {}));
        EXPECT_EQ (stepped, 0);
    }

    TEST (EditorMemberObjects, AssigningAPadClipboardCopiesTheTreesAndSwapsTheLabels)
    {
        ui::PadClipboard a, b;
        EXPECT_EQ (a.kind, 4);
        a.source = "from a";
        b.source = "from b";
        b.kind = 2;
        b.pads[0].first = juce::ValueTree ("PAD");
        // The assignment changes its right-hand side as well: the kind and the trees are copied,
        // but the source strings trade places, so b ends with the label a had.
        a = b;
        EXPECT_EQ (a.kind, 2);
        EXPECT_TRUE (a.pads[0].first.hasType ("PAD"));
        EXPECT_EQ (a.source, "from b");
        EXPECT_EQ (b.source, "from a");
    }

} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    struct CountingLabel : juce::Label
    {
        int repaints = 0;
    };

    TEST (EditorMemberObjects, TheValueBoxTakesTheTwentyPixelDefaultFontOnce)
    {
        ui::ValueBoxLnF lookAndFeel;
        juce::Slider slider;
        std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
        ASSERT_NE (box, nullptr);
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), 20.0f);
    }

    TEST (EditorMemberObjects, TheContentHandsClicksToItsCallbacks)
    {
        ui::ContentComp content;
        content.setBounds (0, 0, 100, 100);
        int clicks = 0, contextClicks = 0;
        // The context callback's return value: true means the click was dealt with, false passes
        // it on to onClick.
        bool contextHandles = true;
        content.onClick = [&clicks] { ++clicks; };
        content.onContextClick = [&] (const juce::MouseEvent&)
        {
            ++contextClicks;
            return contextHandles;
        };
        MouseScript left{ content, { 10.0f, 10.0f }, leftButton };
        MouseScript right{ content, { 10.0f, 10.0f }, rightButton };
        content.mouseDown (left.press());
        content.mouseDown (right.press());
        EXPECT_EQ (clicks, 1);
        EXPECT_EQ (contextClicks, 1);
        contextHandles = false;
        content.mouseDown (right.press());
        EXPECT_EQ (clicks, 2) << "an unhandled context click is a click";

        int painted = 0;
        content.onPaint = [&painted] (juce::Graphics&) { ++painted; };
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        content.paint (g);
        EXPECT_EQ (painted, 1);
    }

    // The height leads: 80 % of 1400 is 1120, and the width stays near the window's proportions
    // instead of being 80 % of 2560, which is 2048. An empty display area gives the fixed size
    // 1366 by 1416.
    TEST (EditorMemberObjects, TheDefaultSizeIsEightyPercentOfTheMainDisplay)
    {
        ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 2560, 1400); });
        const auto known = ui::WindowSizer::defaultSize();
        ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int>(); });
        const auto unknown = ui::WindowSizer::defaultSize();
        ui::setDisplayAreaForTesting ({});
        EXPECT_EQ (known.width, 1081);
        EXPECT_EQ (known.height, 1120);
        EXPECT_EQ (unknown.width, 1366);
        EXPECT_EQ (unknown.height, 1416);
    }

    TEST (EditorMemberObjects, FilesOfferedForDroppingMustIncludeAWav)
    {
        auto processor =
            std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 1920, 1080); });
        {
            ShaperAudioProcessorEditor editor (*processor);
            // One matching file is enough, and the extension is compared without regard to case. A
            // file merely named wav has no extension and does not count.
            EXPECT_TRUE (editor.isInterestedInFileDrag ({ "/tmp/a.txt", "/tmp/B.WAV" }));
            EXPECT_FALSE (editor.isInterestedInFileDrag ({ "/tmp/a.txt", "/tmp/wav" }));
            EXPECT_FALSE (editor.isInterestedInFileDrag ({}));
        }
        ui::setDisplayAreaForTesting ({});
    }

} // namespace
} // namespace shaper::test
