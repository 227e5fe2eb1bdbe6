/*
 * Drives the editor's small glyph widgets with hand-made mouse events and checks what reaches the
 * parameters, the undo history, the dock's active claim and the painted pixels. The fixture opens
 * an editor for each test and addresses parameters through the prefix of the stage being edited.
 * Gesture tests go through Press, dragThrough or doubleClick; painting tests swap the global
 * colours for plain ones, resize a glyph and read pixels from an off-screen image. Undo tests
 * first commit a "Setup" transaction, so that their own parameter writes stay out of the step they
 * check. The last tests cover the scrolling scope's chrome.
 */
#include "EditorFixture.h"
#include "FakeKeyboard.h"
#include "PixelProbe.h"
#include "params/ParamIds.h"
#include "ui/RepaintCounter.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using Mods = juce::ModifierKeys;

    const Mods left{ Mods::leftButtonModifier };
    const Mods leftAlt{ Mods::leftButtonModifier | Mods::altModifier };
    const Mods leftShift{ Mods::leftButtonModifier | Mods::shiftModifier };

    // Mouse events for one press on a component, made by hand with a fixed clock.
    struct Press
    {
        juce::Component& component;
        juce::Point<float> at;

        // The press point stays fixed at `at`, so drag distances are measured from there, and the
        // event counts as dragged as soon as the position differs from it. Press time and event
        // time are equal, so no time ever passes within a gesture.
        juce::MouseEvent event (juce::Point<float> position, Mods mods, int clicks = 1) const
        {
            const auto time = juce::Time (1000);
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f,
                                     0.0f, 0.0f, 0.0f, &component, &component, time, at, time, clicks, position != at);
        }
    };

    /** Press, drag through the points, release at the last one. */
    void dragThrough (juce::Component& glyph, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
                      Mods mods)
    {
        const Press press{ glyph, from };
        glyph.mouseDown (press.event (from, mods));
        // The release repeats the last drag point, or the press point when the path is empty, so
        // it adds no movement of its own.
        auto last = from;
        for (const auto point : path)
        {
            glyph.mouseDrag (press.event (point, mods));
            last = point;
        }
        glyph.mouseUp (press.event (last, mods));
    }

    /** A double click in the framework's order: press, release, second press, second release, then
        the double click. */
    void doubleClick (juce::Component& glyph, juce::Point<float> at, Mods mods)
    {
        // By the time mouseDoubleClick arrives, the glyph has already seen two complete clicks.
        // Whatever a single click does has therefore happened before the double click acts, which
        // is what the undo tests rely on.
        const Press press{ glyph, at };
        glyph.mouseDown (press.event (at, mods, 1));
        glyph.mouseUp (press.event (at, mods, 1));
        glyph.mouseDown (press.event (at, mods, 2));
        glyph.mouseUp (press.event (at, mods, 2));
        glyph.mouseDoubleClick (press.event (at, mods, 2));
    }

    // Plain colours for the painting checks, so every drawn part shows in its own channel.
    struct PlainColours
    {
        PlainColours()
        {
            using namespace ui::colours;
            // The member initialiser of `saved` has run before this body, so the real colours are
            // already kept when they are overwritten here.
            well = wellCool = wellWarm = juce::Colours::black;
            rim = rimCool = rimWarm = juce::Colour (0xff00ff00);
            accent = juce::Colour (0xffff0000);
            textDim = juce::Colour (0xff0000ff);
            // Replaces the black set above with a dark blue. The cool well must differ from the
            // plain well, because the Alt test tells the two faces apart by the background pixel
            // alone.
            wellCool = juce::Colour (0xff000040);
        }
        ~PlainColours()
        {
            using namespace ui::colours;
            // Puts the global colours back for the tests that follow. The order in this tie has to
            // match the order of `saved`: all the types are the same, so a mix-up would still
            // compile.
            std::tie (well, wellCool, wellWarm, rim, rimCool, rimWarm, accent, textDim) = saved;
        }

        std::tuple<juce::Colour, juce::Colour, juce::Colour, juce::Colour, juce::Colour, juce::Colour, juce::Colour,
                   juce::Colour>
            saved{ ui::colours::well,    ui::colours::wellCool, ui::colours::wellWarm, ui::colours::rim,
                   ui::colours::rimCool, ui::colours::rimWarm,  ui::colours::accent,   ui::colours::textDim };
    };

    // Calls paint() directly, so the image holds the component's own drawing without its children,
    // and no window or repaint message is needed.
    juce::Image paintOf (juce::Component& component)
    {
        auto image = blankImage (component.getWidth(), component.getHeight());
        juce::Graphics g (image);
        component.paint (g);
        return image;
    }

    class GlyphWidgets : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            // The sink goes in before the editor opens, so the cursor locks of a glyph drag are
            // counted from the start.
            ui::installCursorLockSink (&sink);
            open();
            prefix = stagePrefixString (editor->getEditorState().editedStage());
        }

        void TearDown() override
        {
            // The fixture is torn down while the sink is still installed. The sink is a member of
            // this object, so the global pointer to it has to be cleared before the object dies.
            EditorFixture::TearDown();
            ui::installCursorLockSink (nullptr);
        }

        juce::RangedAudioParameter& parameter (const char* name)
        {
            // The name goes without its stage prefix and must exist for the edited stage. The
            // prefix is read once in SetUp, so a test that only peeks at another stage still gets
            // the edited stage's parameter here.
            auto* found = processor->parameters().getParameter (prefix + name);
            EXPECT_NE (found, nullptr) << name;
            return *found;
        }

        float normalised (const char* name) { return parameter (name).getValue(); }
        // Turns the stored 0 to 1 value into the parameter's own units, for instance 0.5 into 50
        // for a 0 to 100 percentage. setRaw goes the other way.
        float raw (const char* name) { return parameter (name).convertFrom0to1 (parameter (name).getValue()); }
        void setNormalised (const char* name, float value) { parameter (name).setValueNotifyingHost (value); }
        void setRaw (const char* name, float value)
        {
            parameter (name).setValueNotifyingHost (parameter (name).convertTo0to1 (value));
        }
        int undoSteps() { return processor->history().undoManager().getUndoDescriptions().size(); }

        ui::DockClaim* activeClaim() { return editor->dock().getDockBroker().activeClaim(); }

        /** The glyph at a size of its own, for the drawing checks. */
        template <typename Glyph>
        Glyph& sized (Glyph& glyph, int width, int height)
        {
            // Keeps the position and changes the size alone, so the pixel coordinates in the
            // painting tests hold whatever the editor's layout gave the glyph.
            glyph.setBounds (glyph.getX(), glyph.getY(), width, height);
            return glyph;
        }

        ui::CursorLockSink sink;
        juce::String prefix;
    };

    //==============================================================================
    // Gestures

    struct ClickOrDrag
    {
        const char* name;
        float dx, dy;
        bool drags;
    };

    TEST_F (GlyphWidgets, ThreePixelsAreAClickAndFourOnEitherAxisADrag)
    {
        // The threshold applies to each axis by itself. A move of 3 px on both axes is about 4.24
        // px long and is still a click, while 4 px on one axis is a drag. Fractions are rounded
        // first: 3.4 becomes 3.
        const ClickOrDrag cases[] = {
            { "3 px on both axes", 3.0f, 3.0f, false },  { "3 px back on both", -3.0f, -3.0f, false },
            { "4 px across", 4.0f, 0.0f, true },         { "4 px up", 0.0f, -4.0f, true },
            { "3.4 px rounds down", 3.4f, 3.4f, false },
        };
        auto& glyph = editor->stagePanel().glyphs().getCompGlyph();
        auto* ctc = editor->dock().findDockClaim ("ctc");
        ASSERT_NE (ctc, nullptr);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Another claim is made active before each case. Otherwise the "ctc" claim left by the
            // case before would satisfy the last check without the glyph doing anything.
            editor->dock().getDockBroker().install (editor->dock().findDockClaim ("curve"));
            const juce::Point<float> from (10.0f, 10.0f);
            const Press press{ glyph, from };
            glyph.mouseDown (press.event (from, left));
            glyph.mouseDrag (press.event (from + juce::Point<float> (c.dx, c.dy), left));
            EXPECT_EQ (glyph.isDragging(), c.drags);
            // Only a drag holds the docked control's gesture and the glyph's flag.
            EXPECT_EQ (editor->dock().getDockBroker().isGestureActive(), c.drags);
            glyph.mouseUp (press.event (from + juce::Point<float> (c.dx, c.dy), left));
            EXPECT_FALSE (editor->dock().getDockBroker().isGestureActive());
            // Both hand the claim to the docked control: the click by its own action.
            EXPECT_EQ (activeClaim(), ctc);
        }
    }

    TEST_F (GlyphWidgets, A140PixelDragSpansTheRangeAndDraggingUpRaisesY)
    {
        auto& glyph = editor->stagePanel().glyphs().getCompGlyph();
        setNormalised ("atk", 0.2f);
        setNormalised ("time", 0.1f);

        // The value is measured from the point where the drag starts, x = 14, and not from the
        // press at x = 10. So x = 84 is 70 px, and 70/140 of the range added to 0.2 gives 0.7.
        // Upwards, 70 px added to 0.1 gives 0.6.
        const Press press{ glyph, { 10.0f, 10.0f } };
        glyph.mouseDown (press.event ({ 10.0f, 10.0f }, left));
        glyph.mouseDrag (press.event ({ 14.0f, 10.0f }, left)); // starts; writes nothing
        EXPECT_FLOAT_EQ (normalised ("atk"), 0.2f);
        glyph.mouseDrag (press.event ({ 84.0f, 10.0f }, left)); // 70 px: half the range
        EXPECT_NEAR (normalised ("atk"), 0.7f, 1.0e-6f);
        glyph.mouseDrag (press.event ({ 224.0f, 10.0f }, left)); // clamped at the top
        EXPECT_FLOAT_EQ (normalised ("atk"), 1.0f);
        glyph.mouseDrag (press.event ({ 224.0f, -60.0f }, left)); // 70 px up
        EXPECT_NEAR (normalised ("time"), 0.6f, 1.0e-6f);
        EXPECT_FLOAT_EQ (normalised ("atk"), 1.0f);
        // The docked control's handle follows the drag.
        EXPECT_NEAR (editor->dock().getDockedControl().view().sides[0].mainPos.x, 1.0f, 1.0e-6f);
        glyph.mouseUp (press.event ({ 224.0f, -60.0f }, left));

        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Compressor");
        // The cursor is locked once for the whole drag and freed once at its end, however many
        // moves came between.
        EXPECT_EQ (sink.engageCount, 1);
        EXPECT_EQ (sink.releaseCount, 1);
    }

    TEST_F (GlyphWidgets, ShiftKeepsTheAxisTheDragBeganOnForTheWholeDrag)
    {
        auto& glyph = editor->stagePanel().glyphs().getCompGlyph();
        // The first move is 5 px up, so the drag begins on the vertical axis at y = 35. The next
        // goes 15 px up, and the last comes back down by 5. The 140 px of sideways travel in
        // between must leave "atk" alone.
        dragThrough (glyph, { 10.0f, 40.0f },
                     { { 10.0f, 35.0f }, { 11.0f, 20.0f }, { 80.0f, 20.0f }, { 150.0f, 25.0f } }, leftShift);
        EXPECT_FLOAT_EQ (normalised ("atk"), 0.0f);
        // The result is 10/140, about 0.071: movement back along the kept axis is subtracted.
        EXPECT_NEAR (normalised ("time"), 15.0f / 140.0f - 5.0f / 140.0f, 1.0e-6f);

        // Without Shift the same path moves both.
        setNormalised ("time", 0.0f);
        // "atk" is still 0 from the first drag, so its 110 px from x = 10 to x = 120 show up
        // directly as 110/140.
        dragThrough (glyph, { 10.0f, 40.0f },
                     { { 10.0f, 35.0f }, { 11.0f, 20.0f }, { 80.0f, 20.0f }, { 120.0f, 25.0f } }, left);
        EXPECT_NEAR (normalised ("atk"), 110.0f / 140.0f, 1.0e-6f);
    }

    TEST_F (GlyphWidgets, AnAltDragMovesOnlyLookaheadAndAsymmetry)
    {
        auto& glyph = editor->stagePanel().glyphs().getCompGlyph();
        // Past the start at (14, 80), the drag covers 70 px to the right and 70 px up, which is
        // half the range on both axes. Alt sends that to the second pair of parameters, and the
        // first pair stays at zero.
        dragThrough (glyph, { 10.0f, 80.0f }, { { 14.0f, 80.0f }, { 84.0f, 10.0f } }, leftAlt);
        EXPECT_NEAR (normalised ("look"), 0.5f, 1.0e-6f);
        EXPECT_NEAR (normalised ("asym"), 0.5f, 1.0e-6f);
        EXPECT_FLOAT_EQ (normalised ("atk"), 0.0f);
        EXPECT_FLOAT_EQ (normalised ("time"), 0.0f);
    }

    TEST_F (GlyphWidgets, TheQuadSetterWritesCollapseAndOneMinusBipolar)
    {
        auto* quad = editor->dock().findDockClaim ("quad");
        ASSERT_NE (quad, nullptr);
        ASSERT_TRUE (quad->onMainMoved);
        // x maps straight to the collapse, 0.5 to 50, while y is inverted for the symmetry: 100 *
        // (1 - 0.25) = 75. Reading the position back must undo the inversion and give the same
        // pair again.
        quad->onMainMoved (0.5f, 0.25f);
        EXPECT_FLOAT_EQ (raw ("qcCollapse"), 50.0f);
        EXPECT_FLOAT_EQ (raw ("symWarp"), 75.0f);

        // Its values come from the curve, which follows the parameters.
        processor->model().syncStageSymWarp (editor->getEditorState().editedStage());
        const auto shown = quad->facePosition (0);
        EXPECT_FLOAT_EQ (shown.x, 0.5f);
        EXPECT_FLOAT_EQ (shown.y, 0.25f);
    }

    TEST_F (GlyphWidgets, ADoubleClickOnTheTransferShapeGlyphLeavesOneStep)
    {
        setRaw ("symWarp", 50.0f);
        setRaw ("qcCollapse", 30.0f);
        // Closes the setup as a transaction of its own, so that `before` includes it and the
        // difference below counts the double click alone.
        processor->history().commitUndoTransaction ("Setup");
        const int before = undoSteps();

        auto& glyph = editor->stagePanel().glyphs().getBipolarGlyph();
        doubleClick (glyph, { 5.0f, 5.0f }, left);

        // A single click on this glyph records a "Symmetry" step, as the next test shows, and a
        // double click contains such clicks. The history must nevertheless end up with one new
        // step, named after the reset.
        EXPECT_EQ (undoSteps(), before + 1);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Quadrant clip");
        EXPECT_FLOAT_EQ (raw ("symWarp"), 100.0f);
        EXPECT_FLOAT_EQ (raw ("qcCollapse"), 0.0f);
    }

    TEST_F (GlyphWidgets, ASingleClickOnTheTransferShapeGlyphSnapsTheSymmetry)
    {
        setRaw ("symWarp", 50.0f);
        processor->history().commitUndoTransaction ("Setup");
        auto& glyph = editor->stagePanel().glyphs().getBipolarGlyph();
        const Press press{ glyph, { 5.0f, 5.0f } };
        // Press and release at the same point, with no drag, make a click. It takes the symmetry
        // from the middle, 50, to the bipolar end at 0, switches the button on to match, and makes
        // the quad claim active.
        glyph.mouseDown (press.event ({ 5.0f, 5.0f }, left));
        glyph.mouseUp (press.event ({ 5.0f, 5.0f }, left));

        EXPECT_TRUE (glyph.didClickAddUndoStep());
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Symmetry");
        EXPECT_TRUE (editor->stagePanel().glyphs().getBipolarButton().getToggleState());
        EXPECT_FLOAT_EQ (raw ("symWarp"), 0.0f);
        EXPECT_EQ (activeClaim(), editor->dock().findDockClaim ("quad"));
    }

    TEST_F (GlyphWidgets, TheBipolarButtonSnapsBothAmountsToOneEnd)
    {
        const struct
        {
            const char* name;
            bool on;
            float value;
            bool marked;
        } cases[] = { { "on: bipolar", true, 0.0f, false }, { "off: symmetric", false, 100.0f, true } };
        auto& button = editor->stagePanel().glyphs().getBipolarButton();
        const int stage = editor->getEditorState().editedStage();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            setRaw ("symWarp", 40.0f);
            setRaw ("qcCollapse", 40.0f);
            processor->history().commitUndoTransaction ("Setup");
            // The mark starts as the opposite of what the case expects, so the check passes only
            // if the click handler really sets or clears it.
            editor->curvePanel().setSymResetMark (stage, !c.marked);
            // The toggle is set silently and onClick called by hand, so the handler runs exactly
            // once with the state already changed, as it would be after a real click.
            button.setToggleState (c.on, juce::dontSendNotification);
            ASSERT_TRUE (button.onClick);
            button.onClick();
            EXPECT_FLOAT_EQ (raw ("symWarp"), c.value);
            EXPECT_FLOAT_EQ (raw ("qcCollapse"), c.value);
            EXPECT_EQ (editor->curvePanel().hasSymResetMark (stage), c.marked);
            EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Symmetry");
        }
    }

    TEST_F (GlyphWidgets, DuringAPeekTheGlyphsShowThePeekedStageAndDragTheEditedOne)
    {
        // Gives the two stages clearly different attacks, 0.8 on the peeked one and 0.1 on the
        // edited one, so that each later check shows which stage was read or written.
        auto& peekedAttack = *processor->parameters().getParameter (stagePrefixString (c1r1) + "atk");
        peekedAttack.setValueNotifyingHost (0.8f);
        setNormalised ("atk", 0.1f);
        auto& glyph = editor->stagePanel().glyphs().getCompGlyph();

        editor->peekStage (c1r1);
        ASSERT_EQ (editor->stagePanel().glyphStage(), (int) c1r1);
        EXPECT_FLOAT_EQ (glyph.currentValues().first, 0.8f);
        // The drag starts at x = 14 and moves 14 px, a tenth of the range. Shown 0.8 plus 0.1
        // makes 0.9, which is written to the edited stage in place of its own 0.1; the peeked
        // stage stays as it was.
        dragThrough (glyph, { 10.0f, 10.0f }, { { 14.0f, 10.0f }, { 28.0f, 10.0f } }, left);
        EXPECT_NEAR (normalised ("atk"), 0.9f, 1.0e-6f); // the drag starts from the shown 0.8
        EXPECT_FLOAT_EQ (peekedAttack.getValue(), 0.8f);

        // A stage of -1 ends the peek, and the glyph goes back to the edited stage with the value
        // the drag left there.
        editor->peekStage (-1);
        EXPECT_EQ (editor->stagePanel().glyphStage(), editor->getEditorState().editedStage());
        EXPECT_NEAR (glyph.currentValues().first, 0.9f, 1.0e-6f);
    }

    struct ResetCase
    {
        // The keys held during the double click, and which of the two pairs of values must return
        // to zero: "atk" and "time" for main, "look" and "asym" for alt.
        const char* name;
        Mods mods;
        bool mainReset, altReset;
    };

    TEST_F (GlyphWidgets, ADoubleClickResetsTheFacesTheKeysPick)
    {
        const ResetCase cases[] = {
            { "Shift: every face", Mods (Mods::leftButtonModifier | Mods::shiftModifier), true, true },
            { "Alt: the ALT face", leftAlt, false, true },
            { "plain: MAIN", left, true, false },
        };
        auto& glyph = editor->stagePanel().glyphs().getCompGlyph();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // All four start away from zero, so a value of zero afterwards can only come from the
            // reset. A face counts as reset when both its values are zero.
            for (const char* name : { "atk", "time", "look", "asym" })
                setNormalised (name, 0.5f);
            processor->history().commitUndoTransaction ("Setup");
            doubleClick (glyph, { 5.0f, 5.0f }, c.mods);
            EXPECT_EQ (normalised ("atk") == 0.0f && normalised ("time") == 0.0f, c.mainReset);
            EXPECT_EQ (normalised ("look") == 0.0f && normalised ("asym") == 0.0f, c.altReset);
            EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Compressor");
        }
    }

    TEST_F (GlyphWidgets, TheCompressorMenuSwitchesAsymmetryByItself)
    {
        editor->dock().getDockBroker().install (editor->dock().findDockClaim ("curve"));
        const auto menu = editor->stagePanel().buildCompGlyphMenu();
        // JUCE leaves separators out of getNumItems, whereas the iterator below does visit them. A
        // loop over the items therefore has to skip them itself.
        EXPECT_EQ (menu.getNumItems(), 2); // A-SYM and More controls..., a separator between

        // The menu's own item acts by itself.
        juce::PopupMenu::MenuItemIterator items (menu);
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().text, "Asymmetric detector (A-SYM)");
        EXPECT_FALSE (items.getItem().isTicked);
        // Running the item's action directly avoids showing the menu. The action must switch the
        // parameter and record its own undo step without taking the dock, so the "curve" claim
        // installed above stays active.
        items.getItem().action();
        EXPECT_FLOAT_EQ (normalised ("asym"), 1.0f);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "A-SYM");
        EXPECT_EQ (activeClaim(), editor->dock().findDockClaim ("curve"));
    }

    // Counts the change gestures a parameter reports.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        // The conditional yields one of the two counters itself, not a copy, so the increment
        // lands in the member.
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
        int begins = 0, ends = 0;
    };

    TEST_F (GlyphWidgets, ADragIsOneGestureOnEachOfTheClaimsParameters)
    {
        std::array<GestureCounter, 4> counters;
        const char* names[] = { "atk", "time", "look", "asym" };
        for (size_t i = 0; i < counters.size(); ++i)
            parameter (names[i]).addListener (&counters[i]);

        // A plain drag still opens and closes a gesture on "look" and "asym", the pair that an Alt
        // drag moves. Three moves must not produce more than one begin and one end per parameter.
        dragThrough (editor->stagePanel().glyphs().getCompGlyph(), { 10.0f, 10.0f },
                     { { 15.0f, 10.0f }, { 30.0f, 5.0f }, { 60.0f, 0.0f } }, left);
        for (size_t i = 0; i < counters.size(); ++i)
        {
            EXPECT_EQ (counters[i].begins, 1) << names[i];
            EXPECT_EQ (counters[i].ends, 1) << names[i];
            // The counters are locals and the parameters outlive them, so each listener has to be
            // taken off before this test returns.
            parameter (names[i]).removeListener (&counters[i]);
        }
        EXPECT_FALSE (editor->stagePanel().glyphs().getCompGlyph().isDragging());
    }

    TEST_F (GlyphWidgets, DraggingTheTransferShapeGlyphLeavesTheSnappedEnd)
    {
        const int stage = editor->getEditorState().editedStage();
        editor->curvePanel().setSymResetMark (stage, true);
        // The drag starts at y = 4, and the remaining 4 px upwards do the moving. Up raises y and
        // so lowers the symmetry: 100 - 100 * 4/140 is about 97.14, rounded to the parameter's
        // step.
        dragThrough (editor->stagePanel().glyphs().getBipolarGlyph(), { 10.0f, 10.0f },
                     { { 10.0f, 4.0f }, { 10.0f, 0.0f } }, left);
        EXPECT_FALSE (editor->curvePanel().hasSymResetMark (stage));
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Quadrant clip");
        EXPECT_NEAR (raw ("symWarp"), 100.0f - 100.0f * 4.0f / 140.0f, 0.1f); // a 0.1 % step
    }

    TEST_F (GlyphWidgets, TheCompressorPadOpensFullSizeOnItsClaim)
    {
        editor->stagePanel().openCompressorPad();
        EXPECT_EQ (activeClaim(), editor->dock().findDockClaim ("ctc"));
        EXPECT_TRUE (editor->dock().getDockedControl().isPopupOpen());

        // "More controls..." of the glyph's menu does the same.
        editor->dock().getDockedControl().closePopup();
        editor->dock().getDockBroker().install (editor->dock().findDockClaim ("curve"));
        const auto menu = editor->stagePanel().buildCompGlyphMenu();
        juce::PopupMenu::MenuItemIterator items (menu);
        juce::String last;
        // The loop runs through to the end after it has triggered the action, so `last` also
        // proves that this entry is the final one in the menu.
        while (items.next())
            if (!items.getItem().isSeparator)
            {
                last = items.getItem().text;
                if (last == "More controls...")
                    items.getItem().action();
            }
        EXPECT_EQ (last, "More controls...");
        EXPECT_EQ (activeClaim(), editor->dock().findDockClaim ("ctc"));
        EXPECT_TRUE (editor->dock().getDockedControl().isPopupOpen());
    }

    TEST_F (GlyphWidgets, TheTameGlyphsRightClickClosesItsOwnOpenPad)
    {
        auto& glyph = editor->stagePanel().glyphs().getTameGlyph();
        auto& docked = editor->dock().getDockedControl();
        // The pad is opened on the glyph's own claim, which is the case where a right click has to
        // close the pad first and then bring up the menu.
        editor->dock().getDockBroker().install (glyph.getClaim());
        docked.openPopup ({ 100, 100 }, false, nullptr, {});
        ASSERT_TRUE (docked.isPopupOpen());
        int menus = 0;
        // The capture counts the requested menus through a reference to a local, so it is cleared
        // again at the end of the test.
        editor->menus().setMenuCapture ([&menus] (const juce::StringArray&) { ++menus; });
        EXPECT_TRUE (glyph.contextMenu());
        EXPECT_FALSE (docked.isPopupOpen());
        EXPECT_EQ (menus, 1) << "and the pad's menu follows";
        editor->menus().setMenuCapture ({});
    }

    TEST_F (GlyphWidgets, TheGlyphsNameTheirTooltips)
    {
        EXPECT_EQ (editor->stagePanel().glyphs().getBipolarGlyph().getTooltip(),
                   ui::tooltipText ("bipolarGlyph.tooltip"));
        EXPECT_EQ (editor->stagePanel().glyphs().getTameGlyph().getTooltip(), ui::tooltipText ("tameGlyph.tooltip"));
        EXPECT_EQ (editor->stagePanel().glyphs().getCompGlyph().getTooltip(), ui::tooltipText ("compGlyph.tooltip"));
        EXPECT_TRUE (editor->stagePanel().glyphs().getScopeColourGlyph().getTooltip().startsWith (
            "Layer colours. Drag: hue across"));
        // JUCE's findChildWithID looks at direct children and does not search deeper, so these
        // glyphs must sit directly in the editor's content under exactly these IDs.
        for (const char* id : { "bipolarGlyph", "tameGlyph", "compGlyph", "scopeEye" })
            EXPECT_NE (editor->getContent().findChildWithID (id), nullptr) << id;
    }

    //==============================================================================
    // Painting

    TEST_F (GlyphWidgets, AFullSymmetryShowsTheRimAndTheL)
    {
        // Must exist before the glyph is painted and live until the last paint. With it, the rim
        // shows up as green, the accent as red and the dim text colour as blue, so one channel
        // identifies one part.
        const PlainColours plain;
        auto& glyph = sized (editor->stagePanel().glyphs().getBipolarGlyph(), 40, 40);
        processor->model().syncStageSymWarp (editor->getEditorState().editedStage());
        const auto image = paintOf (glyph);

        // The outline is the rim's, the L is drawn up its left leg and along its foot, no plus.
        EXPECT_GT (image.getPixelAt (1, 20).getGreen(), 0);
        EXPECT_EQ (image.getPixelAt (1, 20).getRed(), 0);
        EXPECT_GT (image.getPixelAt (7, 20).getBlue(), 150);
        EXPECT_GT (image.getPixelAt (20, 33).getBlue(), 150);
        EXPECT_EQ (image.getPixelAt (20, 20).getRed(), 0);

        // Bipolar: the accent outline and the plus, the L gone.
        setRaw ("symWarp", 0.0f);
        // The glyph draws from the model's curve, so the changed parameter has to be synced into
        // the model before the second paint.
        processor->model().syncStageSymWarp (editor->getEditorState().editedStage());
        const auto bipolar = paintOf (glyph);
        EXPECT_GT (bipolar.getPixelAt (1, 20).getRed(), 0);
        EXPECT_GT (bipolar.getPixelAt (20, 14).getRed(), 150);
        EXPECT_EQ (bipolar.getPixelAt (7, 20).getBlue(), 0);
    }

    TEST_F (GlyphWidgets, HalfACollapseTintsTwoQuadrantsAtTheirShare)
    {
        const PlainColours plain;
        auto& glyph = sized (editor->stagePanel().glyphs().getBipolarGlyph(), 40, 40);
        setRaw ("qcCollapse", 50.0f);
        processor->model().syncStageSymWarp (editor->getEditorState().editedStage());
        const auto image = paintOf (glyph);

        // The well is black, so the red channel gives the strength of the accent tint directly:
        // 0.275 * 255 = 70.125, which rounds to 70. One step of tolerance covers the blending's
        // own rounding.
        const int expected = juce::roundToInt (0.275f * 255.0f);
        EXPECT_NEAR (image.getPixelAt (14, 4).getRed(), expected, 1);  // top left
        EXPECT_NEAR (image.getPixelAt (30, 30).getRed(), expected, 1); // bottom right
        EXPECT_EQ (image.getPixelAt (30, 4).getRed(), 0);              // top right
        EXPECT_EQ (image.getPixelAt (14, 25).getRed(), 0);             // bottom left
    }

    struct EnvelopeCase
    {
        // Either value at zero leaves a vertical edge on its side, so the box's top corner there
        // is filled; at full it becomes a slope and that corner stays empty.
        const char* name;
        float attack, release;
        bool innerTopLeft, innerTopRight;
    };

    TEST_F (GlyphWidgets, TheEnvelopeAtZeroFillsTheInnerBoxCorners)
    {
        const PlainColours plain;
        const EnvelopeCase cases[] = {
            { "no attack, no release", 0.0f, 0.0f, true, true },
            { "full attack", 1.0f, 0.0f, false, true },
            { "full release", 0.0f, 1.0f, true, false },
        };
        auto& glyph = sized (editor->stagePanel().glyphs().getCompGlyph(), 40, 30);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            setNormalised ("atk", c.attack);
            setNormalised ("time", c.release);
            const auto image = paintOf (glyph);
            // Green is left out on purpose: the frame is drawn in the rim's pure green and must
            // not count as part of the envelope.
            const auto filled = [&image] (int x, int y)
            {
                const auto pixel = image.getPixelAt (x, y);
                return pixel.getRed() > 0 || pixel.getBlue() > 0;
            };
            // Inner box (6, 6, 28, 18): its corners, and nothing outside it but the frame.
            EXPECT_EQ (filled (7, 7), c.innerTopLeft);
            EXPECT_EQ (filled (32, 7), c.innerTopRight);
            EXPECT_TRUE (filled (7, 22));
            EXPECT_TRUE (filled (32, 22));
            EXPECT_FALSE (filled (4, 4));
        }
    }

    TEST_F (GlyphWidgets, TheTameGlyphTurnsCoolAsAltGoesDownBeforeAnyDrag)
    {
        const PlainColours plain;
        FakeKeyboard keys;
        auto& glyph = sized (editor->stagePanel().glyphs().getTameGlyph(), 34, 34);
        double now = 1000.0;
        const auto tick = [this, &now]
        {
            now += 33.333;
            editor->tickFrame (33.333, now);
        };

        // The first tick settles the face and the repaint state before counting begins, so the
        // repeat tick below must cause no repaint at all.
        tick();
        EXPECT_EQ (glyph.shownFace(), 0);
        EXPECT_EQ (paintOf (glyph).getPixelAt (4, 4), ui::colours::well);
        // The tick repaints the glyph only when the face it shows changes.
        auto& repaints = countRepaints (glyph);
        tick();
        EXPECT_TRUE (repaints.areas.empty());

        // Alt goes down with no mouse event at all. The frame tick has to notice the key by itself
        // and ask for one repaint.
        keys.mods = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        tick();
        EXPECT_EQ (glyph.shownFace(), 1);
        EXPECT_EQ (repaints.areas.size(), 1u) << "the frame tick repaints the glyph for its new face";
        // Clears the glyph's cached image before it is painted by hand again; `repaints` is not
        // read after this.
        glyph.setCachedComponentImage (nullptr);
        EXPECT_EQ (paintOf (glyph).getPixelAt (4, 4), ui::colours::wellCool);
        EXPECT_FALSE (glyph.isDragging());

        // With the sides swapped Alt shows the MAIN face again.
        editor->dock().getDockedControl().options().swappedSides = true;
        // No tick runs between the swap and this check, so the face is worked out when asked for.
        // Alt and the swapped sides cancel out and give face 0.
        EXPECT_EQ (glyph.shownFace(), 0);
        editor->dock().getDockedControl().options().swappedSides = false;
    }

    TEST_F (GlyphWidgets, TheTameGlyphAndTheChromeLightFaintly)
    {
        // Alpha bytes come from the highlight's strength: 0.05 * 255 = 12.75 rounds to 13, and
        // 0.15 * 255 = 38.25 rounds to 38. The pixel read at (15, 15) lies inside all three sizes,
        // clear of the rounded corners.
        const struct
        {
            const char* name;
            ui::HoverComponent& widget;
            float radius;
            int alphaByte;
        } rows[] = { { "TAME", sized (editor->stagePanel().glyphs().getTameGlyph(), 34, 34), 5.0f, 13 },
                     { "chrome", sized (editor->scopePanel().chrome().getScrollScopeChromeGlyph(), 60, 30), 4.0f, 13 },
                     { "transfer shape", sized (editor->stagePanel().glyphs().getBipolarGlyph(), 34, 34), 4.0f, 38 } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            auto image = blankImage (row.widget.getWidth(), row.widget.getHeight());
            {
                // The inner scope ends the Graphics before the pixel is read, so all drawing has
                // reached the image.
                juce::Graphics g (image);
                row.widget.paintHoverHighlight (g);
            }
            EXPECT_EQ (alphaAt (image, 15, 15), row.alphaByte); // 0.05 or 0.15 of 255
            EXPECT_FLOAT_EQ (row.widget.hoverCornerRadius(), row.radius);
        }
    }

    TEST_F (GlyphWidgets, TheScopeEyeLightsAndHitsOnlyItsEllipse)
    {
        auto& eye = editor->scopePanel().chrome().getScopeEyeGlyph();
        eye.setBounds (eye.getX(), eye.getY(), 40, 20);
        // The bounds are the 40 by 20 glyph inset by 6 px on each side, which leaves an ellipse
        // centred on (20, 10) with half axes of 14 and 4.
        EXPECT_EQ (eye.hoverBounds(), juce::Rectangle<float> (6.0f, 6.0f, 28.0f, 8.0f));
        EXPECT_FLOAT_EQ (eye.hoverCornerRadius(), 4.0f);

        const struct
        {
            // Points on the edge count as hits, such as (6, 10), exactly 14 px from the centre.
            // (7, 7) lies inside the bounding box but outside the ellipse: (13/14)² + (3/4)² is
            // about 1.42, more than 1.
            int x, y;
            bool hits;
        } points[] = { { 20, 10, true }, { 6, 10, true },  { 34, 10, true }, { 20, 6, true },  { 5, 10, false },
                       { 7, 7, false },  { 20, 5, false }, { 0, 0, false },  { 33, 13, false } };
        for (const auto& p : points)
            EXPECT_EQ (eye.hitTest (p.x, p.y), p.hits) << p.x << ", " << p.y;

        // A glyph without any size, as before a layout, must not claim the mouse even at its own
        // origin.
        eye.setBounds (eye.getX(), eye.getY(), 0, 0);
        EXPECT_FALSE (eye.hitTest (0, 0));
    }

    TEST_F (GlyphWidgets, TheScopeEyeBlinksAfterItsWaitAndOnlyWhileTheScopeShows)
    {
        auto& eye = editor->scopePanel().chrome().getScopeEyeGlyph();
        // The editor's own frame ticks have already moved an unseeded wait on; a seeded one is
        // drawn afresh and known to the test.
        eye.setRandomSeed (20261229);
        const double wait = eye.getSecondsToBlink();
        EXPECT_GE (wait, 10.0);
        EXPECT_LT (wait, 30.0);

        // The call returns false while the eye just waits, and true on the steps that start, move
        // or end a blink. Both parts together add up to exactly the wait that was read.
        EXPECT_FALSE (eye.advanceBlink (wait - 0.5));
        EXPECT_TRUE (eye.advanceBlink (0.5)); // the wait is over: the blink starts
        EXPECT_TRUE (eye.isBlinking());
        EXPECT_TRUE (eye.advanceBlink (0.064)); // 0.4 of the blink: shut
        EXPECT_FLOAT_EQ (eye.getBlinkAmount(), 1.0f);
        // If 0.064 s is 0.4 of the blink, the whole lasts 0.16 s, and 0.064 + 0.096 reaches that
        // end. The next wait is then drawn from a later range, 15 to 35 s instead of 10 to 30.
        EXPECT_TRUE (eye.advanceBlink (0.096)); // over
        EXPECT_FALSE (eye.isBlinking());
        EXPECT_GE (eye.getSecondsToBlink(), 15.0);
        EXPECT_LT (eye.getSecondsToBlink(), 35.0);

        // With the scope invisible, even 100 s, far beyond the longest wait, must not start a
        // blink.
        processor->editorSide().uiProperties().scopeOpacity = 0.0f;
        EXPECT_FALSE (eye.advanceBlink (100.0));
        EXPECT_FALSE (eye.isBlinking());
    }

    TEST_F (GlyphWidgets, AGlyphRepaintsOnlyWhenItsValuesMoved)
    {
        auto& glyph = sized (editor->stagePanel().glyphs().getCompGlyph(), 40, 30);
        // Painting first gives the glyph a drawn state to compare with. Afterwards a change of
        // 0.001 is too small to be worth a repaint, while 0.01 is enough.
        paintOf (glyph);
        auto& repaints = countRepaints (glyph);
        setNormalised ("atk", 0.001f);
        glyph.repaintIfMoved();
        EXPECT_TRUE (repaints.areas.empty());
        setNormalised ("atk", 0.01f);
        glyph.repaintIfMoved();
        EXPECT_EQ (repaints.areas.size(), 1u);
    }

    //==============================================================================
    // The scrolling-scope chrome

    TEST_F (GlyphWidgets, TheWheelZoomsTheScrollWindowWithinItsRange)
    {
        auto& chrome = editor->scopePanel().chrome().getScrollScopeChromeGlyph();
        const struct
        {
            // One notch scales the window by 0.9 or 1.1 and then clamps it to 5 to 4000 ms: 3900 *
            // 1.1 = 4290 becomes 4000, and 5.2 * 0.9 = 4.68 becomes 5. A delta of zero is treated
            // like a negative one and zooms out.
            float from, deltaY, to;
        } steps[] = { { 1000.0f, 1.0f, 900.0f },
                      { 1000.0f, -1.0f, 1100.0f },
                      { 1000.0f, 0.0f, 1100.0f },
                      { 3900.0f, -1.0f, 4000.0f },
                      { 5.2f, 1.0f, 5.0f } };
        for (const auto& step : steps)
        {
            editor->getEditorState().setScrollWindowMs (step.from);
            // Cleared before each step, so the last check shows that the wheel itself switches to
            // the free window.
            editor->getEditorState().setFreeWindow (false);
            juce::MouseWheelDetails wheel{};
            wheel.deltaY = step.deltaY;
            const Press press{ chrome, { 5.0f, 5.0f } };
            chrome.mouseWheelMove (press.event ({ 5.0f, 5.0f }, {}), wheel);
            EXPECT_NEAR (editor->getEditorState().scrollWindowMs(), step.to, 1.0e-3f)
                << step.from << " " << step.deltaY;
            EXPECT_TRUE (editor->getEditorState().freeWindow());
        }
    }

    // A play head that reports a tempo and nothing else.
    struct TempoHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            // The other fields of PositionInfo stay unset, so the processor gets a tempo without a
            // position or a time signature.
            info.setBpm (120.0);
            return info;
        }
    };

    TEST_F (GlyphWidgets, ADoubleClickOnTheChromeResetsTheWindowToTwoBeats)
    {
        TempoHead head;
        processor->setPlayHead (&head);
        processor->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        // The engine learns the host's tempo while it processes a block, so one silent block has
        // to run before the tempo can be used.
        processor->processBlock (buffer, midi);
        // The play head is a local object and must not stay installed in the processor. The tempo
        // taken from it has to survive its removal, as the next line checks.
        processor->setPlayHead (nullptr);
        ASSERT_FLOAT_EQ (processor->audioEngine().hostTempo(), 120.0f);

        editor->getEditorState().setScrollWindowMs (37.0f);
        editor->getEditorState().setFreeWindow (true);
        auto& chrome = editor->scopePanel().chrome().getScrollScopeChromeGlyph();
        const int clicks = chrome.getClickCounter();
        const Press press{ chrome, { 5.0f, 5.0f } };
        // The event is sent by itself, without the clicks that normally lead up to it, so the
        // click counter rises by exactly one.
        chrome.mouseDoubleClick (press.event ({ 5.0f, 5.0f }, left, 2));

        EXPECT_EQ (chrome.getClickCounter(), clicks + 1);
        EXPECT_FALSE (editor->getEditorState().freeWindow());
        EXPECT_EQ (editor->scopePanel().getScopeValues().beatsIndex, 4);
        // At 120 beats per minute a beat lasts 60000 / 120 = 500 ms, so two beats make 1000 ms.
        // The earlier 37 ms are dropped together with the free window.
        EXPECT_FLOAT_EQ (editor->getEditorState().scrollWindowMs(), 1000.0f);
    }

} // namespace
} // namespace shaper::test
