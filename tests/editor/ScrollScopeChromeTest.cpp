/*
 * Tests the layer over the scroll scope together with its clip bands, its veil and the centre
 * bands behind the curve. The fixture swaps the chrome's timer for a list, so a delayed height
 * cycle runs when a test asks for it, and sets the global clip colour to a known grey for the
 * pixel checks. Gestures go straight to the mouse handlers, and their effect is read from the
 * editor state and, for the window length, from the scope as well. Drawing is checked by painting
 * a component alone into a blank image.
 */
#include "EditorFixture.h"
#include "PixelProbe.h"
#include "ui/SliderTestSupport.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <cmath>
#include <vector>

namespace shaper::test
{
namespace
{
    using Mods = juce::ModifierKeys;

    const Mods leftAlt{ Mods::leftButtonModifier | Mods::altModifier };
    const Mods leftShift{ Mods::leftButtonModifier | Mods::shiftModifier };

    // Mouse events for the chrome with a click count, as the framework numbers a quick second press.
    juce::MouseEvent clickEvent (juce::Component& c, juce::Point<float> at, Mods mods, int clicks, bool dragged = false)
    {
        // The event's time and place are also passed as those of the press, so such an event
        // reports no travel and no time held. Drags use MouseScript instead.
        const auto time = juce::Time (1000);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &c, &c, time, at, time, clicks, dragged);
    }

    /** The colour channels agree within the rounding of a translucent pixel. */
    ::testing::AssertionResult sameHue (juce::Colour shown, juce::Colour expected)
    {
        // Translucent pixels are stored with colour multiplied by alpha, so reading them back
        // loses precision. At alpha 51 one stored step is worth 5 levels of 255, and rounding can
        // shift a channel by a few. Alpha is not compared, so callers check it on its own.
        const auto near = [] (int a, int b) { return std::abs (a - b) <= 4; };
        if (near (shown.getRed(), expected.getRed()) && near (shown.getGreen(), expected.getGreen()) &&
            near (shown.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << shown.toDisplayString (false) << " is not " << expected.toDisplayString (false);
    }

    // Holds two things that reach beyond the test: the installed sink pointer and the clip colour
    // shared by the whole program. Both are put back in TearDown.
    class ScrollScopeChromeTest : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            ui::installCursorLockSink (&sink);
            open();
            // The delayed height cycle runs when the test says so.
            chrome().scheduleLater = [this] (int delayMs, std::function<void()> action)
            {
                delays.push_back (delayMs);
                pending.push_back (std::move (action));
            };
            // Saved before it is overwritten, so that later tests see the colour they expect.
            savedClip = ui::colours::clip;
            ui::colours::clip = juce::Colour (0xff646464);
        }

        void TearDown() override
        {
            // Restored first, since it does not depend on the editor; the sink is cleared last,
            // once the base teardown has run.
            ui::colours::clip = savedClip;
            EditorFixture::TearDown();
            ui::installCursorLockSink (nullptr);
        }

        ui::ScrollScopeChrome& chrome() { return editor->scopePanel().chrome().getScrollScopeChromeGlyph(); }

        void runPending()
        {
            // The list is moved out before the actions run, so an action that schedules another
            // one adds to a fresh list and not to the one being walked. The clear gives the
            // moved-from vector a known empty state.
            auto actions = std::move (pending);
            pending.clear();
            for (auto& action : actions)
                action();
        }

        void click (int clicks)
        {
            const juce::Point<float> at (10.0f, 10.0f);
            chrome().mouseDown (clickEvent (chrome(), at, leftButton, clicks));
            chrome().mouseUp (clickEvent (chrome(), at, leftButton, clicks));
        }

        // Takes the value in the parameter's own units, such as -20 for decibels, and converts it
        // to the 0 to 1 range that setValueNotifyingHost expects. A failed assertion leaves this
        // helper alone; the calling test carries on.
        void setParameter (const char* id, float value)
        {
            auto* parameter = processor->parameters().getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        juce::Image paintOf (juce::Component& component)
        {
            // Paints the component without its children or parents, so the pixels read later are
            // its own drawing.
            auto image = blankImage (component.getWidth(), component.getHeight());
            juce::Graphics g (image);
            component.paint (g);
            return image;
        }

        ui::CursorLockSink sink;
        std::vector<int> delays;
        std::vector<std::function<void()>> pending;
        juce::Colour savedClip;
    };

    // A single click waits 220 ms before it changes the height, which leaves time for a second
    // click to turn the gesture into a reset. The heights go round 0, 1, 2 and back to 0.
    TEST_F (ScrollScopeChromeTest, OneClickCyclesTheHeightAfterTheDelayAndTwoQuickClicksResetInstead)
    {
        ASSERT_EQ (editor->getEditorState().scopeMode(), 0);
        for (const int expected : { 1, 2, 0 })
        {
            click (1);
            ASSERT_EQ (delays.size(), 1u);
            EXPECT_EQ (delays.front(), 220);
            // Emptied in each round so that the size check counts the delays of one click.
            delays.clear();
            EXPECT_NE (editor->getEditorState().scopeMode(), expected) << "nothing before the delay";
            runPending();
            EXPECT_EQ (editor->getEditorState().scopeMode(), expected);
        }

        editor->getEditorState().setScrollTraceCrossfade (-0.6f);
        editor->getEditorState().setScrollLineWidth (3.0f);
        // Plays a full double click in order: a first press that queues a cycle, then a press with
        // click count 2, its release and the double click event.
        click (1);
        chrome().mouseDown (clickEvent (chrome(), { 10.0f, 10.0f }, leftButton, 2));
        chrome().mouseUp (clickEvent (chrome(), { 10.0f, 10.0f }, leftButton, 2));
        chrome().mouseDoubleClick (clickEvent (chrome(), { 10.0f, 10.0f }, leftButton, 2));
        // Runs whatever is still queued. A cycle that had survived would move the height from 0 to
        // 1 here.
        runPending();
        EXPECT_EQ (editor->getEditorState().scopeMode(), 0) << "the double click took the pending cycle";
        EXPECT_FLOAT_EQ (editor->getEditorState().scrollTraceCrossfade(), 0.35f);
        EXPECT_FLOAT_EQ (editor->getEditorState().scrollLineWidth(), 1.0f);
    }

    TEST_F (ScrollScopeChromeTest, APendingCycleOutlivedByTheEditorDoesNothing)
    {
        click (1);
        ASSERT_EQ (pending.size(), 1u);
        // Taken out of the list and kept, so it can be run by hand after the editor it was made
        // for is gone.
        auto action = std::move (pending.front());
        pending.clear();
        closeEditor();
        ASSERT_EQ (processor->editorSide().editorViewState().scopeMode, 0);

        // The next editor stands where the first stood; the stale cycle must not reach it either.
        open();
        ASSERT_EQ (editor->getEditorState().scopeMode(), 0);
        action();
        EXPECT_EQ (editor->getEditorState().scopeMode(), 0);
        // Closing the second editor before reading the saved view covers both places where a stale
        // cycle could leave a trace.
        closeEditor();
        EXPECT_EQ (processor->editorSide().editorViewState().scopeMode, 0) << "the saved view keeps its height";
    }

    // Sideways travel moves the crossfade by 0.0035 a pixel, so 100 px gives 0.35. Vertical travel
    // scales the window exponentially: 50 px down turns 400 ms into 400 * e^0.2, about 488.6, and
    // 30 px up into about 354.8. Alt turns vertical travel into line width.
    TEST_F (ScrollScopeChromeTest, DragsCrossfadeZoomAndThicken)
    {
        const struct
        {
            const char* name;
            Mods mods;
            juce::Point<float> to;
            float crossfade, windowMs, thickness;
        } rows[] = {
            { "sideways", leftButton, { 100.0f, 0.0f }, 0.0f + 100.0f * 0.0035f, 400.0f, 1.0f },
            { "down", leftButton, { 0.0f, 50.0f }, 0.0f, 400.0f * std::exp (50.0f * 0.004f), 1.0f },
            { "both", leftButton, { 40.0f, -30.0f }, 40.0f * 0.0035f, 400.0f * std::exp (-30.0f * 0.004f), 1.0f },
            { "shift across", leftShift, { 40.0f, -30.0f }, 40.0f * 0.0035f, 400.0f, 1.0f },
            { "alt up", leftAlt, { 0.0f, -50.0f }, 0.0f, 400.0f, 2.0f },
            { "within three", leftButton, { 3.0f, -3.0f }, 0.0f, 400.0f, 1.0f },
            { "far down", leftButton, { 0.0f, 5000.0f }, 0.0f, 4000.0f, 1.0f },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            editor->getEditorState().setScrollTraceCrossfade (0.0f);
            editor->getEditorState().setScrollLineWidth (1.0f);
            // The window length is held by both the state and the scope, so both are put back to
            // 400 before a row and both are checked after it.
            editor->getEditorState().setScrollWindowMs (400.0f);
            editor->scopePanel().getScrollScope().setWindowMs (400.0f);
            editor->getEditorState().setFreeWindow (false);
            const juce::Point<float> from (10.0f, 10.0f);
            const MouseScript script{ chrome(), from, row.mods };
            chrome().mouseDown (script.press());
            chrome().mouseDrag (script.event (from + row.to, row.mods));
            chrome().mouseUp (script.event (from + row.to, row.mods));
            EXPECT_NEAR (editor->getEditorState().scrollTraceCrossfade(), row.crossfade, 1.0e-5f);
            EXPECT_NEAR (editor->getEditorState().scrollWindowMs(), row.windowMs, 1.0e-2f);
            EXPECT_NEAR (editor->scopePanel().getScrollScope().getWindowMs(), row.windowMs, 1.0e-2f);
            EXPECT_NEAR (editor->getEditorState().scrollLineWidth(), row.thickness, 1.0e-5f);
        }
        // Covers the whole table at once: none of the seven gestures, the one within three pixels
        // included, may leave a height cycle queued.
        EXPECT_TRUE (pending.empty()) << "a drag is no click";
    }

    // When Shift is released, the freed axis has to count from the pointer's present place.
    // Counting from the press would apply the 20 px already travelled and jump the window from 400
    // to about 433 ms.
    TEST_F (ScrollScopeChromeTest, ShiftLetGoMidDragPicksTheOtherAxisUpWithoutAJump)
    {
        editor->getEditorState().setScrollTraceCrossfade (0.0f);
        editor->getEditorState().setScrollWindowMs (400.0f);
        const juce::Point<float> from (10.0f, 10.0f);
        const MouseScript script{ chrome(), from, leftShift };
        chrome().mouseDown (script.press());
        chrome().mouseDrag (script.event (from + juce::Point<float> (30.0f, 20.0f), leftShift));
        EXPECT_FLOAT_EQ (editor->getEditorState().scrollWindowMs(), 400.0f) << "Shift keeps the sideways drag sideways";
        EXPECT_NEAR (editor->getEditorState().scrollTraceCrossfade(), 30.0f * 0.0035f, 1.0e-5f);
        // Same position, different modifiers: this event exists to show the release of Shift by
        // itself, with no movement mixed in.
        chrome().mouseDrag (script.event (from + juce::Point<float> (30.0f, 20.0f), leftButton));
        EXPECT_FLOAT_EQ (editor->getEditorState().scrollWindowMs(), 400.0f)
            << "the joining axis starts where the pointer is";
        chrome().mouseDrag (script.event (from + juce::Point<float> (30.0f, 30.0f), leftButton));
        // Only the 10 px travelled since Shift was let go count, giving 400 * e^0.04, about 416.3
        // ms. The crossfade keeps its value because x has not changed.
        EXPECT_NEAR (editor->getEditorState().scrollWindowMs(), 400.0f * std::exp (10.0f * 0.004f), 1.0e-2f);
        EXPECT_NEAR (editor->getEditorState().scrollTraceCrossfade(), 30.0f * 0.0035f, 1.0e-5f);
        chrome().mouseUp (script.event (from + juce::Point<float> (30.0f, 30.0f), leftButton));
    }

    // Some devices send sideways scrolling with a vertical delta of zero, so a handler that looked
    // at deltaY alone would do nothing here. One step multiplies the window by 1.1, from 500 to
    // 550 ms.
    TEST_F (ScrollScopeChromeTest, AHorizontalOnlyWheelWidensTheWindowByATenth)
    {
        editor->getEditorState().setScrollWindowMs (500.0f);
        juce::MouseWheelDetails wheel{};
        wheel.deltaX = 0.5f;
        wheel.deltaY = 0.0f;
        chrome().mouseWheelMove (clickEvent (chrome(), { 5.0f, 5.0f }, {}, 1), wheel);
        EXPECT_NEAR (editor->getEditorState().scrollWindowMs(), 550.0f, 1.0e-3f);
        // The start value was set on the editor state alone, so this also checks that the new
        // length reaches the scope.
        EXPECT_NEAR (editor->scopePanel().getScrollScope().getWindowMs(), 550.0f, 1.0e-3f);
    }

    // Probes two heights of the plot. Just under the top both bands can paint; midway between the
    // -3 and -20 dB lines only the deeper input band can. The pair tells which band is drawn for
    // each setting of the stages and the crossfade.
    TEST_F (ScrollScopeChromeTest, TheClipBandsFollowTheStagesAndTheCrossfade)
    {
        editor->globalStrip().updateCeilingFlashes (33.0); // the clip intensities rest at 0.2
        ASSERT_NEAR (editor->globalStrip().getChromeIntensity (false), 0.2f, 1.0e-6f);
        ASSERT_GT (chrome().getHeight(), 20);
        const auto& view = editor->scopePanel().getScrollScope();
        const auto plot = view.getPlotArea();
        // The input band reaches deeper (-20 dB) than the output band (-3 dB).
        setParameter ("inClipDb", -20.0f);
        setParameter ("outClipDb", -3.0f);
        const int x = (int) plot.getCentreX();
        const int top = (int) plot.getY() + 1;
        const int between = (int) std::lround ((view.decibelsToY (-20.0f) + view.decibelsToY (-3.0f)) / 2.0f);
        // Y grows downwards, so this makes sure the middle probe lies clearly below the output
        // band's edge and not on its border pixel.
        ASSERT_GT (between, (int) view.decibelsToY (-3.0f) + 1);
        // These tints belong to the grey clip colour set in SetUp and have to change along with
        // it.
        const juce::Colour inColour (90, 115, 143);
        const juce::Colour outColour (100, 115, 99);

        const struct
        {
            const char* name;
            bool in, out;
            float crossfade;
            bool topPainted, betweenIsInput;
        } rows[] = {
            { "both off", false, false, 0.0f, false, false }, { "input only", true, false, 0.0f, true, true },
            { "both at 0", true, true, 0.0f, true, true },    { "both at 1", true, true, 1.0f, true, false },
            { "both at -1", true, true, -1.0f, true, true },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            setParameter ("inClipOn", row.in ? 1.0f : 0.0f);
            setParameter ("outClipOn", row.out ? 1.0f : 0.0f);
            editor->getEditorState().setScrollTraceCrossfade (row.crossfade);
            const auto image = paintOf (chrome());
            if (!row.topPainted)
            {
                // With both stages off the whole image must be empty, not just the two probe
                // points.
                EXPECT_EQ (paintedPixels (image), 0);
                continue;
            }
            EXPECT_GT (alphaAt (image, x, top), 0);
            const auto mid = image.getPixelAt (x, between);
            if (row.betweenIsInput)
            {
                EXPECT_TRUE (sameHue (mid, inColour));
                // 0.2 of 255 is 51: the resting intensity appears directly as the band's alpha.
                EXPECT_EQ (mid.getAlpha(), 51);
            }
            else
            {
                // At crossfade 1 the input band is gone although its stage is on, so the middle is
                // empty and the top shows the output tint.
                EXPECT_EQ (mid.getAlpha(), 0);
                EXPECT_TRUE (sameHue (image.getPixelAt (x, top), outColour)) << "output only";
            }
        }
    }

    // Follows the bands through press, drag and release. They stay at full strength for as long as
    // the drag is held and then fade over 250 ms, here in two steps of 125.
    TEST_F (ScrollScopeChromeTest, TheCentreBandsShowOnADragBehindTheCurveAndFadeAQuarterSecondAfter)
    {
        auto& bands = editor->scopePanel().chrome().getCentreClipBands();
        auto& curve = editor->curvePanel().area().getCurveEditor();
        ASSERT_FALSE (bands.isVisible());
        // Both flags start as true, so a false result must come from the component.
        bool clicks = true, childClicks = true;
        bands.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);

        const MouseScript script{ curve, { 40.0f, 40.0f }, leftButton };
        // The bands let clicks pass through, so their handlers are called directly, with events
        // that belong to the curve.
        bands.mouseDown (script.press());
        bands.mouseDrag (script.event ({ 50.0f, 40.0f }, leftButton));
        ASSERT_TRUE (bands.isVisible());
        EXPECT_FLOAT_EQ (editor->scopePanel().chrome().getCentreClipBands().fadeAlpha(), 1.0f);
        EXPECT_EQ (bands.getBounds(), editor->scopePanel().getOscilloscope().getBounds());
        auto& content = editor->getContent();
        // Child order is paint order, so an index one below the curve's puts the bands directly
        // behind it.
        EXPECT_EQ (content.getIndexOfChildComponent (&bands) + 1, content.getIndexOfChildComponent (&curve));

        // 200 ms would use up most of the fade if it were already running, so an alpha of exactly
        // 1 shows that it has not started.
        editor->scopePanel().chrome().getCentreClipBands().updateFade (200.0);
        EXPECT_FLOAT_EQ (editor->scopePanel().chrome().getCentreClipBands().fadeAlpha(), 1.0f)
            << "held while the drag lasts";
        bands.mouseUp (script.event ({ 50.0f, 40.0f }, leftButton));
        editor->scopePanel().chrome().getCentreClipBands().updateFade (125.0);
        EXPECT_TRUE (bands.isVisible());
        editor->scopePanel().chrome().getCentreClipBands().updateFade (125.0);
        EXPECT_FALSE (bands.isVisible());
    }

    TEST_F (ScrollScopeChromeTest, TheCentreBandsDrawNothingWithBothClipStagesOff)
    {
        auto& bands = editor->scopePanel().chrome().getCentreClipBands();
        auto& oscilloscope = editor->scopePanel().getOscilloscope();
        oscilloscope.setVisible (true);
        oscilloscope.setAlpha (1.0f);
        editor->globalStrip().updateCeilingFlashes (33.0);
        // Puts the bands in the following state without a mouse gesture, at the same 0.2 that the
        // intensities rest at.
        editor->scopePanel().chrome().getCentreClipBands().setFollowing (true, 0.2f, 0.2f);
        bands.setBounds (oscilloscope.getBounds());
        // Guards the pixel checks: in a plot of almost no height, the bands could paint nothing
        // for reasons unrelated to the clip stages.
        ASSERT_GT (oscilloscope.getPlotArea().getHeight(), 4.0f) << oscilloscope.getBounds().toString();
        processor->editorSide().uiProperties().scopeCrossfade = 0.0f;
        setParameter ("inClipDb", -12.0f);
        setParameter ("outClipDb", -6.0f);
        // The second pass paints with the stages on and everything else unchanged, which proves
        // that the empty image of the first is due to the stages.
        for (const bool on : { false, true })
        {
            setParameter ("inClipOn", on ? 1.0f : 0.0f);
            setParameter ("outClipOn", on ? 1.0f : 0.0f);
            EXPECT_EQ (paintedPixels (paintOf (bands)) > 0, on);
        }
    }

    // The veil skips its drawing when it is fully opaque and the background already holds its
    // colour. At 0.78 it draws even so, with alpha 0.78 * 255, about 199.
    TEST_F (ScrollScopeChromeTest, TheVeilDrawsItsColourUnlessTheBakedBackgroundHoldsIt)
    {
        auto& veil = editor->scopePanel().chrome().getScrollScopeVeil();
        const struct
        {
            float alpha;
            bool plated;
            int alphaByte;
        } rows[] = { { 1.0f, false, 255 }, { 1.0f, true, 0 }, { 0.78f, true, 199 }, { 0.0f, false, 0 } };
        for (const auto& row : rows)
        {
            veil.setAlpha (row.alpha);
            veil.setGround (juce::Colour (0xff102030), row.plated);
            auto image = blankImage (8, 8);
            {
                // The inner block ends the Graphics object before the image is read, so the
                // drawing is complete by then.
                juce::Graphics g (image);
                veil.paint (g);
            }
            EXPECT_EQ (alphaAt (image, 4, 4), row.alphaByte) << row.alpha << " " << row.plated;
            // A fully transparent pixel carries no colour to compare, so the hue is checked just
            // where something was drawn.
            if (row.alphaByte > 0)
            {
                EXPECT_TRUE (sameHue (image.getPixelAt (4, 4), juce::Colour (0xff102030)));
            }
        }
    }

    TEST_F (ScrollScopeChromeTest, TheTooltipIsTheTablesFourLines)
    {
        const auto text = chrome().getTooltip();
        EXPECT_EQ (text, ui::tooltipText ("scrollScope.tooltip"));
        EXPECT_EQ (juce::StringArray::fromLines (text).size(), 4);
        EXPECT_TRUE (text.startsWith ("**SCROLL SCOPE:** the waveform scrolling across the top"));
    }

    TEST_F (ScrollScopeChromeTest, TheFullScopePanelHoldsTheScopeColourGlyph)
    {
        // Compares addresses, so the glyph must sit directly in this view and not in a container
        // inside it.
        EXPECT_EQ (editor->stagePanel().glyphs().getScopeColourGlyph().getParentComponent(),
                   &editor->scopePanel().fullScopeMode().getFullScopeView());
    }

    TEST_F (ScrollScopeChromeTest, TheFullScopeClosesTheTransientPopups)
    {
        auto& morph = editor->padPanel().getMorphPad();
        // Shown by hand first, so that entering the full scope has something to hide.
        morph.setVisible (true);
        editor->scopePanel().fullScopeMode().setFullScope (true);
        EXPECT_FALSE (morph.isVisible());
        EXPECT_TRUE (editor->getEditorState().fullScope());
    }

} // namespace
} // namespace shaper::test
