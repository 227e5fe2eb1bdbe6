/*
 * Runs the open editor frame by frame on a clock that the test moves, and reads back component
 * state, repaint areas and tick counters. Keys, modifiers and the component under the pointer come
 * from FakeKeyboard or are set directly, and take effect when the next tick polls them. Where
 * behaviour depends on time, the step passed to tick is the input: how long a key was held, how
 * long a boost lasts, how far a dot has moved. Tests that count repaints or refreshes run at least
 * one frame first, so that the work of the first frame is not counted.
 */
#include "editor/EditorFixture.h"
#include "editor/FakeKeyboard.h"
#include "ui/PaintDim.h"
#include "ui/RepaintCounter.h"
#include "ui/SliderTestSupport.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/skin/Palette.h"

#include <vector>

namespace shaper::test
{
namespace
{
    // The default step of one frame at 30 frames a second, about 33.3 ms.
    constexpr double frameMs = 1000.0 / 30.0;
    const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

    // An open editor ticked by hand on a clock the test moves; the curve editor's own clock (its
    // draw key timing) moves with it.
    class EditorTick : public EditorFixture
    {
    protected:
        ShaperAudioProcessorEditor& openTicked()
        {
            auto& shown = open();
            // The clock starts at the real counter, so times the editor took while opening are not
            // far from it. From here on it moves only through tick.
            nowMs = juce::Time::getMillisecondCounterHiRes();
            // The clock is read through the fixture at each call, so a later tick moves it as
            // well. The value is cut to whole milliseconds.
            shown.curvePanel().area().getCurveEditor().millisecondClock = [this] { return (juce::uint32) nowMs; };
            return shown;
        }

        void tick (double dtMs = frameMs)
        {
            // The clock moves before the frame runs, so the frame sees the time at the end of its
            // step, and the step and the absolute time agree.
            nowMs += dtMs;
            editor->tickFrame (dtMs, nowMs);
        }

        void setParameter (const juce::String& id, float plain)
        {
            auto* parameter = processor->parameterSet().findParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            // The host call takes a value from 0 to 1, so the plain value is converted with the
            // parameter's own range first.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        double nowMs = 0.0;
    };

    TEST_F (EditorTick, AFrameWithoutChangeRepaintsNothing)
    {
        FakeKeyboard keys;
        auto& shown = openTicked();
        // Each frame is painted, as the window would paint it, so the views take in what they show.
        juce::Image image (juce::Image::ARGB, ui::designWidth, ui::designHeight, true);
        auto frame = [&]
        {
            tick();
            juce::Graphics g (image);
            shown.getContent().paintEntireComponent (g, true);
        };
        // Three painted frames let the views settle before the counter is attached. Repaints from
        // opening the editor would otherwise count as unexpected.
        for (int i = 0; i < 3; ++i)
            frame();
        auto& repaints = countRepaints (shown.getContent());
        constexpr int frames = 30;
        for (int i = 0; i < frames; ++i)
            frame();

        // The spectrum overlay refreshes itself after 15 unchanged frames; nothing else repaints.
        auto& overlay = shown.eqPanel().getSpectrumOverlay();
        // The areas are recorded in the content's coordinates, so the overlay's bounds are
        // converted to them. Only an exact match counts as its refresh; a partial repaint of the
        // overlay lands among the others.
        const auto overlayArea = shown.getContent().getLocalArea (&overlay, overlay.getLocalBounds());
        std::vector<juce::Rectangle<int>> others;
        int overlayRefreshes = 0;
        for (const auto& area : repaints.areas)
        {
            if (area == overlayArea)
                ++overlayRefreshes;
            else
                others.push_back (area);
        }
        // 30 frames with a refresh after each 15 allow two at most. Fewer is accepted, because the
        // overlay's own frame count may not start together with this loop.
        EXPECT_LE (overlayRefreshes, frames / 15);
        EXPECT_TRUE (others.empty()) << others.size() << " repaints, the first of "
                                     << (others.empty() ? juce::String() : others[0].toString());
    }

    TEST_F (EditorTick, ATapOfTheDrawKeyTogglesDrawModeAndALongerHoldIsMomentary)
    {
        FakeKeyboard keys;
        auto& shown = openTicked();
        auto& curve = shown.curvePanel().area().getCurveEditor();
        // The key works only while the pointer is over the curve, so the fake pointer is placed
        // there first.
        keys.underPointer = &curve;
        const int b = ui::drawKeyCode();
        EXPECT_EQ (b, 'B');

        struct Case
        {
            double holdMs;
            bool onBefore;
            bool onAfter;
        };
        // Draw mode carries over from row to row, so each onBefore equals the onAfter of the row
        // above. Holds of 100 and 250 ms keep the toggle made by the press. In the last row the
        // press turns the mode on and the release after 400 ms turns it off again.
        for (const auto& c : { Case{ 100.0, false, true }, Case{ 100.0, true, false }, Case{ 250.0, false, true },
                               Case{ 100.0, true, false }, Case{ 400.0, false, false } })
        {
            ASSERT_EQ (curve.isDrawMode(), c.onBefore);
            keys.hold (b);
            tick();
            EXPECT_EQ (curve.isDrawMode(), !c.onBefore) << "the press toggles at once";
            // The key is let go before the clock moves, so the next frame, holdMs after the press
            // was seen, is the one that notices the release. Ticking first would add another frame
            // to the hold.
            keys.releaseAll();
            tick (c.holdMs);
            EXPECT_EQ (curve.isDrawMode(), c.onAfter) << c.holdMs;
        }
    }

    TEST_F (EditorTick, TheDrawKeyDoesNothingWithAModifierOrThePointerElsewhere)
    {
        FakeKeyboard keys;
        auto& shown = openTicked();
        auto& curve = shown.curvePanel().area().getCurveEditor();
        keys.underPointer = &curve;
        for (const int flags :
             { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        {
            keys.mods = juce::ModifierKeys (flags);
            keys.hold (ui::drawKeyCode());
            tick();
            keys.releaseAll();
            // This frame sees the key up, so that the next round's hold counts as a new press and
            // not as the old one going on.
            tick();
            EXPECT_FALSE (curve.isDrawMode()) << flags;
        }
        // With the modifiers cleared, the pointer's place is the only thing left that can stop the
        // key.
        keys.mods = {};
        keys.underPointer = &shown.getContent();
        keys.hold (ui::drawKeyCode());
        tick();
        EXPECT_FALSE (curve.isDrawMode()) << "not over the curve";
    }

    TEST_F (EditorTick, AHeldDrawKeyReleasedDuringAStrokeLeavesDrawModeWhenTheStrokeEnds)
    {
        FakeKeyboard keys;
        auto& shown = openTicked();
        auto& curve = shown.curvePanel().area().getCurveEditor();
        // The stroke runs from a quarter to three quarters of the width. On a curve that was never
        // laid out, both points would fall together.
        ASSERT_GT (curve.getWidth(), 100);
        keys.underPointer = &curve;
        keys.hold (ui::drawKeyCode());
        tick();
        ASSERT_TRUE (curve.isDrawMode());

        const auto area = curve.getLocalBounds().toFloat();
        MouseScript mouse{ curve, { area.getWidth() * 0.25f, area.getCentreY() }, leftButton };
        internals (curve).mouseDown (mouse.press());
        internals (curve).mouseDrag (mouse.event ({ area.getWidth() * 0.75f, area.getHeight() * 0.35f }, leftButton));
        ASSERT_EQ (curve.getDrawState(), 2);
        keys.releaseAll();
        // 400 ms is past the length of a tap, so this release would end draw mode at once if no
        // stroke were running.
        tick (400.0);
        EXPECT_TRUE (curve.isDrawMode()) << "the running stroke is finished first";
        internals (curve).mouseUp (mouse.event ({ area.getWidth() * 0.75f, area.getHeight() * 0.35f }, leftButton));
        // The mouse release itself leaves draw mode. No further tick is needed, so the pending
        // exit has to be kept until then.
        EXPECT_FALSE (curve.isDrawMode());
    }

    TEST_F (EditorTick, EscapeClosesEverythingThatPollsItInOneFrame)
    {
        FakeKeyboard keys;
        auto& shown = openTicked();
        tick(); // Escape seen up
        // Five things in different panels are opened, and one press has to close them all. None of
        // them may use up the key in a way that hides it from the others polled in the same frame.
        shown.curvePanel().area().getCurveEditor().setDrawMode (true);
        shown.scopePanel().fullScopeMode().setFullScope (true);
        shown.overlays().getTourOverlay().start();
        shown.padPanel().getMorphPad().setVisible (true);
        shown.stagePanel().overview().getStageOverview().setVisible (true);
        shown.stagePanel().overview().getStageOverview().setPinned (true);

        keys.holdEscape();
        tick();
        EXPECT_FALSE (shown.curvePanel().area().getCurveEditor().isDrawMode());
        EXPECT_FALSE (shown.getEditorState().fullScope());
        EXPECT_FALSE (shown.overlays().getTourOverlay().isOpen());
        EXPECT_FALSE (shown.padPanel().getMorphPad().isVisible());
        EXPECT_FALSE (shown.stagePanel().overview().getStageOverview().isVisible());
        EXPECT_FALSE (shown.keyRouter().anyTransientOpen());
    }

    TEST_F (EditorTick, AnEscapeHeldAsTheEditorOpensClosesNothingUntilPressedAgain)
    {
        FakeKeyboard keys;
        // The latch is armed and the key is already down before the editor opens, which is the
        // state of a window opened while Escape is held.
        ui::armEscapeLatch();
        keys.holdEscape();
        auto& shown = openTicked();
        shown.stagePanel().overview().getStageOverview().setVisible (true);
        shown.stagePanel().overview().getStageOverview().setPinned (true);
        tick();
        // A second frame with the key still down shows that the latch does not wear off after one
        // poll.
        tick();
        EXPECT_TRUE (shown.stagePanel().overview().getStageOverview().isPinned())
            << "held since before the window opened";
        keys.releaseAll();
        // The latch ends only when a frame sees the key up. Without this tick the next hold would
        // look like the same long press.
        tick();
        EXPECT_TRUE (shown.stagePanel().overview().getStageOverview().isPinned());
        keys.holdEscape();
        tick();
        EXPECT_FALSE (shown.stagePanel().overview().getStageOverview().isPinned());
    }

    TEST_F (EditorTick, TheCurveMotionClientRunsThroughANodeDragAnd140MsAfterAPublication)
    {
        FakeKeyboard keys;
        auto& shown = openTicked();
        auto& motion = shown.curvePanel().area().getCurveMotion();
        tick();
        EXPECT_FALSE (motion.isRunning()) << "no boost at the start";
        // Taken after the first frame, so that any refresh made at the start is left out of the
        // difference checked below.
        const int refreshes = motion.clockRefreshCount();

        processor->curveBridge().publishCurves (-1.0f);
        tick();
        EXPECT_TRUE (motion.isRunning());
        EXPECT_EQ (motion.renderClockFps(), 60.0);
        // The publication was seen one frame earlier. 139 ms after it the motion must still run,
        // and 2 ms later, at 141, it must have stopped, which brackets the 140 ms hold.
        tick (139.0);
        EXPECT_TRUE (motion.isRunning());
        tick (2.0);
        EXPECT_FALSE (motion.isRunning());
        // One refresh for the start and one for the stop, although three frames ran in between.
        EXPECT_EQ (motion.clockRefreshCount(), refreshes + 2) << "the clock is told only of changes";

        auto& curve = shown.curvePanel().area().getCurveEditor();
        int node = -1;
        {
            // The lock covers only the insertion and is released at the end of the block, before
            // the mouse events and ticks below use the processor again.
            const ShaperAudioProcessor::EditLock lock (*processor);
            node = processor->model().curveForEdit (shown.getEditorState().editedStage(), 0).insertNode (0.5f, 0.1f);
        }
        ASSERT_GT (node, 0);
        juce::Point<float> at;
        curve.inModelScope ([&] { at = internals (curve).nodeDisplayPoint (node); });
        MouseScript mouse{ curve, at, leftButton };
        internals (curve).mouseDown (mouse.press());
        internals (curve).mouseDrag (mouse.event (at + juce::Point<float> (4.0f, -4.0f), leftButton));
        ASSERT_GE (curve.getDragNode(), 0);
        // A step of a whole second is far beyond the 140 ms hold, so only the drag can be keeping
        // the motion alive.
        tick (1000.0);
        EXPECT_TRUE (motion.isRunning()) << "held";
        tick (1000.0);
        EXPECT_TRUE (motion.isRunning()) << "still held";
        internals (curve).mouseUp (mouse.event (at + juce::Point<float> (4.0f, -4.0f), leftButton));
        // The release may publish the edited curve, which the next frame sees: the hold counts from
        // the last held frame or from that one.
        tick (1.0);
        // This makes 139 ms since the last held frame, or 138 since the frame that saw a
        // publication, so both are still inside 140. The next 3 ms bring them to 142 and 141, both
        // past it.
        tick (138.0);
        EXPECT_TRUE (motion.isRunning());
        tick (3.0);
        EXPECT_FALSE (motion.isRunning());
    }

    TEST_F (EditorTick, CtrlAndAltOnTheSegmentBendShowTheBendFaceUntilAKeyIsLetGo)
    {
        FakeKeyboard keys;
        auto& shown = openTicked();
        auto& docked = shown.dock().getDockedControl();
        // The test relies on the docked control being lent to the curve claim, since that is the
        // claim whose faces are swapped and later put back.
        ASSERT_EQ (shown.dock().getDockBroker().activeClaim(), shown.dock().findDockClaim ("curve"));
        // Kept as a copy, because the caption on the control itself is replaced while both keys
        // are down.
        const auto claimCaption = docked.view().sides[0].main.xCaption;

        keys.mods = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
        tick();
        EXPECT_NE (docked.view().sides[0].main.xCaption, "RAMP") << "Ctrl alone";

        keys.mods = ctrlAlt;
        tick();
        EXPECT_EQ (docked.view().sides[0].main.xCaption, "RAMP");
        EXPECT_EQ (docked.view().sides[0].main.yCaption, "HEIGHT");
        EXPECT_TRUE (docked.view().sides[0].singleFace);
        tick();
        EXPECT_EQ (docked.view().sides[0].main.xCaption, "RAMP") << "installed again every frame";

        // Only Alt is let go here. Losing one of the two keys is enough to bring the claim's faces
        // back.
        keys.mods = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
        tick();
        EXPECT_EQ (docked.view().sides[0].main.xCaption, claimCaption) << "the claim's own faces are back";
        EXPECT_FALSE (docked.view().sides[0].singleFace);

        // Handing the claim back keeps the broker's guard: a gesture begun now holds off installs.
        docked.callbacks().onGestureBegin();
        EXPECT_TRUE (shown.dock().getDockBroker().isGestureActive());
        docked.callbacks().onGestureEnd();
        EXPECT_FALSE (shown.dock().getDockBroker().isGestureActive());
    }

    TEST_F (EditorTick, TheModifierDisplayReachesTheXYControlsAndRepaintsOnlyOnAChange)
    {
        FakeKeyboard keys;
        auto& shown = openTicked();
        auto& docked = shown.dock().getDockedControl();
        // This frame brings the control's options in line with the keyboard before the counter is
        // attached.
        tick();
        auto& repaints = countRepaints (docked);
        struct Case
        {
            int flags;
            bool alt;
            bool ctrl;
        };
        // With both keys down only the Ctrl flag is set, so the second row switches one flag off
        // and the other on. Each row differs from the one before it, which is why each must cause
        // a repaint.
        for (const auto& c : { Case{ juce::ModifierKeys::altModifier, true, false },
                               Case{ juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, false, true },
                               Case{ 0, false, false } })
        {
            keys.mods = juce::ModifierKeys (c.flags);
            repaints.areas.clear();
            tick();
            EXPECT_EQ (docked.options().altKey, c.alt) << c.flags;
            EXPECT_EQ (docked.options().ctrlKey, c.ctrl) << c.flags;
            EXPECT_FALSE (repaints.areas.empty()) << c.flags;
        }
        repaints.areas.clear();
        tick();
        EXPECT_TRUE (repaints.areas.empty()) << "no change, no repaint";
    }

    TEST_F (EditorTick, TheCurveUsageRepaintsAtMostEveryTwoReferenceFramesWhileLive)
    {
        auto& shown = openTicked();
        auto& levels = processor->model().getLevelMeters();
        const int stage = shown.getEditorState().editedStage();
        tick();
        EXPECT_EQ (levels.selectedStage.load(), stage) << "the processor collects the shown stage";
        // The counter is compared with this starting value, so repaints from opening the editor do
        // not matter.
        const int quiet = shown.frameTick().getTickState().usageRepaints;
        tick();
        EXPECT_EQ (shown.frameTick().getTickState().usageRepaints, quiet) << "no usage, no repaint";

        // The test writes the meters that the audio side normally fills: the stage's peak and a
        // single entry of its display. That is enough for the usage to count as live.
        levels.displayPeak[(size_t) stage].store (1.0f);
        levels.display[(size_t) stage][128].store (0.5f);
        for (int i = 0; i < 6; ++i)
            tick();
        // Six live frames lead to exactly two repaints, so the usage is redrawn less often than
        // the frames run.
        EXPECT_EQ (shown.frameTick().getTickState().usageRepaints, quiet + 2);

        // The peak stays at 1.0, so it is the emptied display entry that ends the usage.
        levels.display[(size_t) stage][128].store (0.0f);
        tick();
        // Without this last repaint the usage drawn before would stay on the screen.
        EXPECT_EQ (shown.frameTick().getTickState().usageRepaints, quiet + 3) << "one last repaint as it stops";
        tick();
        tick();
        EXPECT_EQ (shown.frameTick().getTickState().usageRepaints, quiet + 3);
    }

    TEST_F (EditorTick, TheQualityBoxAndTheCeilingButtonFollowQualityAndCeilingLevel)
    {
        auto& shown = openTicked();
        // A cast to a reference throws if the component is no button, so a wrong key fails here
        // and not through a null pointer later.
        auto& box = dynamic_cast<juce::Button&> (keyed ("osBox"));
        auto& ceiling = dynamic_cast<juce::Button&> (keyed ("ceilBtn"));
        // A default palette holds the built-in colours, so the expected faces follow it if they
        // are ever changed.
        const ui::skin::Palette builtIn;
        struct Case
        {
            float quality;
            float level;
            const char* caption;
            bool enabled;
            juce::Colour face;
        };
        // The ceiling button is enabled at qualities 3, 7 and 8 and disabled at 0 and 1. While
        // enabled, level 2 gives the clip colour, level 1 amber and level 0 the off colour. While
        // disabled it has the off colour whatever the level, as the rows with levels 2 and 1 show.
        for (const auto& c :
             { Case{ 3, 2, "GOOD", true, builtIn.clip }, Case{ 0, 2, "BAD", false, builtIn.buttonOff },
               Case{ 1, 1, "CHEAP", false, builtIn.buttonOff }, Case{ 7, 1, "IMMACULATE", true, builtIn.amber },
               Case{ 8, 0, "CUSTOM", true, builtIn.buttonOff } })
        {
            setParameter ("quality", c.quality);
            setParameter ("ceilLevel", c.level);
            tick();
            EXPECT_EQ (box.getButtonText(), c.caption);
            EXPECT_EQ (ceiling.isEnabled(), c.enabled) << c.caption;
            EXPECT_EQ (ceiling.findColour (juce::TextButton::buttonColourId), c.face) << c.caption;
            // The text colour goes by the level alone: faint white at 0 and black otherwise, even
            // in the rows where the button is disabled.
            EXPECT_EQ (ceiling.findColour (juce::TextButton::textColourOffId),
                       c.level == 0 ? juce::Colours::white.withAlpha ((juce::uint8) 0xcc) : juce::Colours::black)
                << c.caption;
        }
        juce::ignoreUnused (shown);
    }

    TEST_F (EditorTick, TheDetailSectionsDimWhileTheirSwitchIsOff)
    {
        auto& shown = openTicked();
        // Off comes first, so the second pass shows that the dimming is lifted again and not
        // merely that it was never set.
        for (const bool on : { false, true })
        {
            setParameter ("inDpOn", on ? 1.0f : 0.0f);
            setParameter ("outDpOn", on ? 1.0f : 0.0f);
            tick();
            // A component without the property counts as undimmed, which is why the default is
            // 1.0. The keys cover the input section and the output section, each with its own
            // switch.
            for (const char* key : { "dpCutoff", "dpAmount", "dpMixKnob", "outDpCutoff", "outDpCharacter" })
                EXPECT_FLOAT_EQ ((float) keyed (key).getProperties().getWithDefault (ui::paintDimProperty, 1.0),
                                 on ? 1.0f : 0.35f)
                    << key << " " << on;
        }
        juce::ignoreUnused (shown);
    }

    TEST_F (EditorTick, TheDcBlockerButtonDimsUnlessTheBlockerIsEngaged)
    {
        auto& shown = openTicked();
        // The processor has to be prepared before the first processBlock call, and the blocks
        // rendered below match the 256 samples given here.
        processor->prepareToPlay (48000.0, 256);
        const auto prefix = stagePrefixString (shown.getEditorState().editedStage());
        auto render = [this]
        {
            juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), 256);
            // A new buffer's contents are undefined, so it is cleared. The blocker's state must
            // follow from the parameters and not from stray samples.
            buffer.clear();
            juce::MidiBuffer events;
            processor->processBlock (buffer, events);
        };
        auto dim = [this]
        { return (float) keyed ("dcBlockBtn").getProperties().getWithDefault (ui::paintDimProperty, 1.0); };
        // A block is rendered before each tick, so the processor has taken the parameters in by
        // the time the frame reads whether the blocker is engaged.
        render();
        tick();
        ASSERT_FALSE (processor->dcBlockerEngaged());
        EXPECT_FLOAT_EQ (dim(), 0.35f);

        // The prefix selects the edited stage's own parameters. The button goes with that stage,
        // so changing another one would not serve here.
        setParameter (prefix + "asym", 50.0f);
        setParameter (prefix + "atk", 10.0f);
        render();
        tick();
        ASSERT_TRUE (processor->dcBlockerEngaged());
        EXPECT_FLOAT_EQ (dim(), 1.0f);
    }

    TEST_F (EditorTick, TheGlideDotTravelsOnlyWhileTheGlideClaimIsLent)
    {
        auto& shown = openTicked();
        // A frame without the claim must leave the phase at 0, which also makes the sums below
        // start from a known value.
        tick (100.0);
        EXPECT_EQ (shown.frameTick().getTickState().glidePhase, 0.0f) << "not lent";
        shown.dock().getDockBroker().install (shown.dock().findDockClaim ("smooth"));
        ASSERT_TRUE (shown.dock().getDockedControl().isVisible());
        // One round takes six times the glide time, kept between 0.5 and 5 seconds: a glide of
        // 0.25 s gives 1.5 s, while one of 0.01 s is raised to 0.5 s.
        const double period = std::clamp (6.0 * (double) shown.dock().glide().glideSeconds(), 0.5, 5.0);
        tick (100.0);
        // A step of 100 ms moves the dot by 0.1 / period, which is between 0.02 and 0.2 of a
        // round.
        EXPECT_NEAR (shown.frameTick().getTickState().glidePhase, 0.1 / period, 1.0e-6);
        for (int i = 0; i < 60; ++i)
            tick (100.0);
        EXPECT_GE (shown.frameTick().getTickState().glidePhase, 0.0f);
        EXPECT_LT (shown.frameTick().getTickState().glidePhase, 1.0f) << "it wraps round";
        // The first step and these sixty make 6.1 seconds. That is more than the longest period of
        // 5, so the phase has wrapped at least once. The tolerance is wider than above because
        // rounding adds up over 61 steps.
        EXPECT_NEAR (shown.frameTick().getTickState().glidePhase, std::fmod (6.1 / period, 1.0), 1.0e-4);
    }

    TEST_F (EditorTick, ANewEditRevisionRepointsAndRepaintsTheCurveEditorOnce)
    {
        auto& shown = openTicked();
        tick();
        auto& repaints = countRepaints (shown.curvePanel().area().getCurveEditor());
        // A frame without any change shows that the curve editor is quiet, so the repaint below
        // can only come from the new revision.
        tick();
        EXPECT_TRUE (repaints.areas.empty());
        // Only the number is raised and the curve itself stays the same, so the repaint has to
        // come from comparing revisions.
        processor->frames().ghostRevision.fetch_add (1);
        tick();
        EXPECT_FALSE (repaints.areas.empty());
        repaints.areas.clear();
        // The revision seen last frame has to be remembered. Otherwise the curve editor would
        // repaint on every frame from now on.
        tick();
        EXPECT_TRUE (repaints.areas.empty());
    }
} // namespace
} // namespace shaper::test
