/*
 * Drives the wavetable frame editor as a user would and checks what lands in the processor. The
 * fixture builds a processor and an editor, then sends mouse events straight to the component
 * handlers. Results are read from the editor's own state, the stage's kept source and the undo
 * history. Two clocks are plain fields moved by hand, so timeouts and the merging of undo steps
 * need no waiting. Tests that change cells through the processor must refresh or tick the editor
 * before reading it.
 */
#include "ui/FrameGridEditor.h"

#include "chain/CurveTable.h"
#include "parts/WavetableCells.h"
#include "support/ProcessorFixture.h"
#include "ui/SliderTestSupport.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using ui::FrameGridEditor;
    using ui::tooltipText;
    using namespace wt;

    constexpr int frameSize = 64;
    constexpr int stage = 3;
    // Modifiers hold the mouse button as well as the key, because a press event carries both in
    // one set of flags.
    const juce::ModifierKeys commandLeft{ juce::ModifierKeys::leftButtonModifier |
                                          juce::ModifierKeys::commandModifier };
    const juce::ModifierKeys shiftLeft{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

    // Holds the editor, its parent and a sibling outside it. The sibling starts at x 600 and the
    // editor is 559 wide, so a press on the one is never inside the other.
    class FrameGridEditorTest : public ProcessorFixture
    {
    protected:
        juce::Component owner;
        juce::Component outside;
        std::unique_ptr<FrameGridEditor> editor;
        // Times messages in the editor; it moves only when a test adds to it.
        std::uint32_t clockMs = 10000;
        // Times the merging of undo steps and is separate from the editor's clock, so a test can
        // move one without the other.
        std::uint32_t undoMs = 50000;

        void SetUp() override
        {
            ProcessorFixture::SetUp();
            // The lambda reads the field at each call, so a later change to undoMs takes effect at
            // once. The editor's clock below works the same way.
            processor->history().setUndoClock ([this] { return undoMs; });
            owner.setBounds (0, 0, 900, 900);
            outside.setBounds (600, 0, 100, 100);
            owner.addAndMakeVisible (outside);
            editor = ui::makeFrameGridEditor (*processor, owner);
            editor->setClock ([this] { return clockMs; });
            // A constant seed keeps whatever draws on it the same from run to run.
            editor->setSeedSource ([] { return 0x1234567800000042ull; });
            // Added without being made visible: showing it is left to the editor's open.
            owner.addChildComponent (*editor);
            editor->setTopLeftPosition (0, 0);
        }

        void TearDown() override
        {
            // The editor was built on the processor, so it must be gone before the base class
            // tears that down.
            editor.reset();
            ProcessorFixture::TearDown();
        }

        /** Keeps a source of frames sine frames, fills the grid EVEN and opens the editor. */
        void keepAndOpen (int frames, bool fill = true)
        {
            // Frame k holds k % 7 + 1 whole sine cycles with a peak of 0.8, so neighbouring frames
            // differ and frame 7 looks like frame 0 again.
            std::vector<float> samples ((size_t) (frameSize * frames));
            for (int k = 0; k < frames; ++k)
                for (int i = 0; i < frameSize; ++i)
                    samples[(size_t) (k * frameSize + i)] =
                        0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * (k % 7 + 1) * i / frameSize);
            // Only the source is replaced. A pick that a test set beforehand stays and is what the
            // editor opens with.
            auto& kept = processor->frames().stageSource (stage);
            kept.source = makeSource (samples.data(), samples.size(), frameSize, frames, false);
            // A failed ASSERT in this helper ends the helper alone; the calling test goes on.
            ASSERT_TRUE (kept.hasSource());
            if (fill)
            {
                CellReport report;
                FrameSelection even;
                ASSERT_EQ (reselectFrames (*processor, stage, even, false, report, false), cellDone);
            }
            // Taken after the fill and before opening, so the setup belongs to the baseline and
            // not to the first step a test makes.
            processor->history().recaptureBaseline();
            editor->open (stage);
            ASSERT_TRUE (editor->isEditorOpen());
        }

        // Reads the editor's copy of the cells and not the processor, so it also shows whether the
        // editor has synced.
        int status (int cell) { return editor->sourceInfo().cells[(size_t) cell].state; }
        int cellFrame (int cell) { return editor->sourceInfo().cells[(size_t) cell].frame; }
        juce::String lastStep() { return processor->history().undoManager().getUndoDescription(); }
        // Counts the steps that can be undone. Tests compare it before and after an action, since
        // the setup may leave some behind.
        int steps() { return processor->history().undoManager().getUndoDescriptions().size(); }

        // Half a frame is added to hit the middle of the frame, clear of its borders with the
        // neighbours.
        juce::Point<float> reelPoint (int frame) const { return { editor->frameX (frame + 0.5), 130.0f }; }
        juce::Point<float> cellPoint (int cell) const { return editor->cellBounds (cell).getCentre().toFloat(); }

        /** A press at from, drags through the steps to to, and a release there. */
        void gesture (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                      juce::ModifierKeys mods = leftButton, int moves = 4)
        {
            // The drags are evenly spaced and the last one lands on the target: from x 100 to 140
            // in four moves gives 110, 120, 130 and 140. With equal points there are no drags and
            // the release is marked as unmoved, which makes it a click. The release drops the
            // mouse button but keeps keys such as command.
            const MouseScript mouse{ c, from, mods };
            c.mouseDown (mouse.press());
            const bool moved = from != to;
            for (int i = 1; moved && i <= moves; ++i)
                c.mouseDrag (mouse.event (from + (to - from) * ((float) i / (float) moves), mods));
            c.mouseUp (mouse.event (to, mods.withoutMouseButtons(), moved));
        }
        void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = leftButton)
        {
            gesture (c, at, at, mods);
        }
        /** A press on the outside component as the owner's listeners hear it. */
        void pressOutside()
        {
            // Calls the watcher directly, with an event whose component is the outside one,
            // because no real window delivers the press.
            editor->outsideWatcher().mouseDown (MouseScript{ outside, { 5.0f, 5.0f }, leftButton }.press());
        }
        void clickButton (int index)
        {
            auto& b = editor->button (index);
            // A hidden or disabled button fails here by name instead of showing up later as a
            // missing effect.
            ASSERT_TRUE (b.isVisible() && b.isEnabled()) << b.getButtonText();
            click (b, b.getLocalBounds().getCentre().toFloat());
        }
    };

    // The inner width is 559 - 16 = 543. A quarter of it, rounded down, is the pitch of 135, and
    // the 3 pixels left over are split, which puts the grid at 8 + 1 = 9. Cell 5 is in the second
    // row and column: x is 9 + 135 = 144, y is 270 + 110 = 380. The grid ends at 549 by 710, so
    // 548, 709 is the last pixel of cell 15.
    TEST_F (FrameGridEditorTest, LayoutFollowsTheWidth)
    {
        EXPECT_EQ (editor->getWidth(), 559);
        EXPECT_EQ (editor->getHeight(), 763);
        EXPECT_EQ (editor->innerWidth(), 543);
        EXPECT_EQ (editor->cellPitch(), 135);
        EXPECT_EQ (editor->gridLeft(), 9);
        EXPECT_EQ (editor->cellBounds (5), juce::Rectangle<int> (144, 380, 135, 110));
        EXPECT_EQ (editor->cellAt ({ 9, 270 }), 0);
        EXPECT_EQ (editor->cellAt ({ 8, 270 }), -1);
        EXPECT_EQ (editor->cellAt ({ 548, 709 }), 15);
        EXPECT_EQ (editor->button (FrameGridEditor::closeButton).getBounds(), juce::Rectangle<int> (523, 6, 28, 24));
        EXPECT_EQ (editor->button (FrameGridEditor::importButton).getBounds(), juce::Rectangle<int> (453, 6, 64, 24));
        EXPECT_EQ (editor->getStepSlider().getBounds(), juce::Rectangle<int> (134, 234, 52, 28));
        EXPECT_EQ (editor->button (FrameGridEditor::handButton).getBounds(), juce::Rectangle<int> (332, 234, 58, 28));
        EXPECT_EQ (editor->getSkewSlider().getBounds(), juce::Rectangle<int> (376, 726, 169, 22));
    }

    TEST_F (FrameGridEditorTest, ZoomStopsAtTheSmallestSpanAndTheBarShowsOnlyWhenZoomed)
    {
        struct Case
        {
            int frames;
            double smallest;
        };
        // Zoom stops when a frame is 64 pixels wide: 543 / 64 is about 8.5 frames. Three frames
        // are already 181 pixels wide each, so that source cannot be zoomed at all.
        for (const auto c : { Case{ 3, 3.0 }, Case{ 512, 543.0 / 64.0 } })
        {
            SCOPED_TRACE (c.frames);
            // Opening again on the same stage would keep the zoom of the previous case, so the
            // editor is closed first.
            editor->close();
            keepAndOpen (c.frames);
            EXPECT_EQ (editor->getViewSpan(), (double) c.frames);
            const MouseScript mouse{ *editor, { 200.0f, 120.0f }, {} };
            juce::MouseWheelDetails in{};
            in.deltaY = 1.0f;
            // Forty notches are far more than needed, so the span is held at its limit for many of
            // them and must not drift.
            for (int i = 0; i < 40; ++i)
                editor->mouseWheelMove (mouse.press(), in);
            EXPECT_EQ (editor->getViewSpan(), c.smallest);
            EXPECT_GE (editor->getViewStart(), 0.0);
            EXPECT_LE (editor->getViewStart() + editor->getViewSpan(), (double) c.frames);
        }
        // Scrolling by the bar: pressing its right end shows the last frames.
        gesture (*editor, { 550.0f, 220.0f }, { 550.0f, 220.0f });
        // Uses the zoomed view of 512 frames that the last case left. The start is the frame count
        // minus the span, about 503.5.
        EXPECT_DOUBLE_EQ (editor->getViewStart(), 512.0 - 543.0 / 64.0);
    }

    TEST_F (FrameGridEditorTest, APressByBothHandlesTakesTheEnd)
    {
        auto& kept = processor->frames().stageSource (stage);
        // Set before opening and without a fill, so the editor starts with both handles on frame
        // 100.
        kept.pick.first = 100;
        kept.pick.last = 100;
        keepAndOpen (512, false);
        ASSERT_EQ (editor->getFirst(), 100);
        const float x = editor->frameX (100);
        // A frame is 543 / 512, or about 1.06, pixels wide, so a drag of 50 pixels moves the end
        // by about 47 frames. That leaves room above the 140 checked below.
        gesture (*editor, { x, 46.0f }, { x + 50.0f, 46.0f });
        EXPECT_EQ (editor->getFirst(), 100);
        EXPECT_GT (editor->getLast(), 140);
        EXPECT_EQ (kept.pick.last, editor->getLast());
        EXPECT_EQ (lastStep(), "Select wavetable frames");
        // The release has already committed the range, so nothing is left waiting.
        EXPECT_FALSE (editor->isCommitPending());
    }

    TEST_F (FrameGridEditorTest, AShortFramePressArmsAndASecondClickDisarms)
    {
        keepAndOpen (20);
        const auto at = reelPoint (7);
        // Three pixels of movement still count as a click. A frame is about 27 pixels wide here,
        // so the release stays on frame 7.
        gesture (*editor, at, at + juce::Point<float> (3.0f, 0.0f));
        EXPECT_EQ (editor->getArmedFrame(), 7);
        click (*editor, at);
        EXPECT_EQ (editor->getArmedFrame(), -1);
    }

    TEST_F (FrameGridEditorTest, AFrameDroppedOnAnEmptyCellFillsAndOnAPinnedOneAsks)
    {
        keepAndOpen (20, false);
        ASSERT_EQ (status (4), cellEmpty);
        gesture (*editor, reelPoint (11), cellPoint (4));
        EXPECT_EQ (status (4), cellFromSource);
        EXPECT_EQ (cellFrame (4), 11);
        EXPECT_EQ (lastStep(), "Select wavetable frame");
        EXPECT_EQ (editor->getBannerAction(), 0);

        // Pinned through the processor and not the editor, so the editor's copy is out of date
        // until the refresh.
        ASSERT_EQ (pinCell (*processor, stage, 4, true), cellDone);
        editor->refresh();
        const int before = steps();
        gesture (*editor, reelPoint (2), cellPoint (4));
        EXPECT_EQ (editor->getBannerAction(), 1);
        // Cells and frames count from zero in code and from one in the text: cell 4 is "Cell 5",
        // frame 2 is "frame 3".
        EXPECT_EQ (editor->getMessage(), "Cell 5 is pinned or edited. Replace it with frame 3?");
        // The question alone changes nothing: the cell keeps its frame and no undo step is made
        // until the answer.
        EXPECT_EQ (cellFrame (4), 11);
        EXPECT_EQ (steps(), before);
        // While the banner asks, its buttons are shown and the EVEN button is hidden; the answer
        // swaps them back.
        EXPECT_TRUE (editor->button (FrameGridEditor::replaceButton).isVisible());
        EXPECT_FALSE (editor->button (FrameGridEditor::evenButton).isVisible());
        EXPECT_EQ (editor->button (FrameGridEditor::replaceButton).getButtonText(), "REPLACE EDIT");
        clickButton (FrameGridEditor::replaceButton);
        EXPECT_EQ (cellFrame (4), 2);
        // Replacing also takes away the pin: the cell counts as an ordinary one from the source
        // again.
        EXPECT_EQ (status (4), cellFromSource);
        EXPECT_EQ (editor->getBannerAction(), 0);
        EXPECT_TRUE (editor->button (FrameGridEditor::evenButton).isVisible());
    }

    TEST_F (FrameGridEditorTest, FrameTwelveOntoEditedCellFiveAsksAndKeepLeavesIt)
    {
        keepAndOpen (20);
        CurveTable redrawn;
        CurveTable::makeBlank (redrawn);
        auto& layer = processor->stageArea().stage (stage).layers[0];
        // Storing a curve in the layer without going through the frame picks is what makes the
        // cell count as edited.
        ASSERT_TRUE (layer.storeFrame (4, redrawn));
        editor->refresh();
        ASSERT_EQ (status (4), cellEdited);
        gesture (*editor, reelPoint (11), cellPoint (4));
        EXPECT_EQ (editor->getMessage(), "Cell 5 is pinned or edited. Replace it with frame 12?");
        // Keeping closes the question and leaves the edit as it was.
        clickButton (FrameGridEditor::keepButton);
        EXPECT_EQ (status (4), cellEdited);
        EXPECT_EQ (editor->getBannerAction(), 0);
        EXPECT_FALSE (editor->button (FrameGridEditor::keepButton).isVisible());
    }

    TEST_F (FrameGridEditorTest, EvenWithPinnedCellsAsksInTheRightNumberAndReplaceAsksNothing)
    {
        struct Case
        {
            std::vector<int> pinned;
            const char* question;
        };
        // Two pinned cells and one, because the question has a plural and a singular wording.
        const Case cases[] = { { { 2, 9 }, "2 pinned or edited cells were kept. Replace them too?" },
                               { { 6 }, "1 pinned or edited cell was kept. Replace it too?" } };
        for (const auto& c : cases)
        {
            editor->close();
            keepAndOpen (40);
            // No pin is left from the case before: its REPLACE turned every cell back into one
            // from the source.
            for (int cell : c.pinned)
                ASSERT_EQ (pinCell (*processor, stage, cell, true), cellDone);
            editor->refresh();
            clickButton (FrameGridEditor::evenButton);
            EXPECT_EQ (editor->getMessage(), juce::String (c.question));
            // Action 2 is the question about the whole grid; a frame dropped on a single cell
            // gives 1, and 0 means nothing is asked.
            EXPECT_EQ (editor->getBannerAction(), 2);
            EXPECT_EQ (editor->button (FrameGridEditor::replaceButton).getButtonText(), "REPLACE");
            for (int cell : c.pinned)
                EXPECT_EQ (status (cell), cellPinned) << cell;
            clickButton (FrameGridEditor::replaceButton);
            EXPECT_EQ (editor->getBannerAction(), 0);
            // Looks at the whole grid and not just the pinned cells, so that a replace which upset
            // the others would show.
            for (int cell = 0; cell < frameMapCells; ++cell)
                EXPECT_EQ (status (cell), cellFromSource) << cell;
            EXPECT_EQ (lastStep(), "Select wavetable frames");
        }
    }

    TEST_F (FrameGridEditorTest, CommandClickDeletesCommandDragCopiesShiftClickDoesNothing)
    {
        keepAndOpen (20);
        // Read before any gesture, as the checks below compare the cells with what they held at
        // first.
        const int frameOf0 = cellFrame (0);
        const int frameOf1 = cellFrame (1);
        click (*editor, cellPoint (1), shiftLeft);
        EXPECT_EQ (cellFrame (1), frameOf1);
        EXPECT_EQ (editor->getArmedFrame(), -1);

        // A copy leaves the first cell as it was; with the same key but no movement, the gesture
        // below deletes instead.
        gesture (*editor, cellPoint (0), cellPoint (2), commandLeft);
        EXPECT_EQ (cellFrame (2), frameOf0);
        EXPECT_EQ (cellFrame (0), frameOf0);
        EXPECT_EQ (lastStep(), "Copy frame");

        click (*editor, cellPoint (1), commandLeft);
        EXPECT_EQ (status (1), cellEmpty);
        EXPECT_EQ (lastStep(), "Delete frame");

        // A plain click arms the frame the cell came from; a cell dropped on itself does nothing.
        click (*editor, cellPoint (3));
        EXPECT_EQ (editor->getArmedFrame(), cellFrame (3));
        const int count = steps();
        // Ten pixels from the centre is still well inside a cell of 135 by 110.
        gesture (*editor, cellPoint (3), cellPoint (3) + juce::Point<float> (10.0f, 10.0f));
        EXPECT_EQ (steps(), count);
    }

    TEST_F (FrameGridEditorTest, StepSliderDragIsOneStepAndChangesMergeWithinABurst)
    {
        keepAndOpen (64);
        // The step slider belongs to the EVERY mode, so that mode is chosen first; its own undo
        // step is made before the counting starts.
        clickButton (FrameGridEditor::everyButton);
        auto& slider = editor->getStepSlider();
        const int before = steps();
        // The gesture sends four drags, each of which can change the value, yet they must end up
        // as one step.
        gesture (slider, { 5.0f, 14.0f }, { 45.0f, 14.0f });
        EXPECT_EQ (steps(), before + 1);
        EXPECT_EQ (lastStep(), "Select wavetable frames");
        EXPECT_FALSE (editor->isCommitPending());

        // Moves well past the drag, so the next change cannot merge into the drag's step.
        undoMs += 1000;
        const int afterDrag = steps();
        // The synchronous notification runs the editor's handler inside the call, so the effects
        // can be checked on the next line.
        slider.setValue (3.0, juce::sendNotificationSync);
        undoMs += 200;
        slider.setValue (4.0, juce::sendNotificationSync);
        EXPECT_EQ (steps(), afterDrag + 1);
        EXPECT_EQ (processor->frames().stageSource (stage).pick.step, 4);
        // A pause of 451 ms starts a new step, while the 200 ms above was still part of the burst.
        undoMs += 451;
        slider.setValue (5.0, juce::sendNotificationSync);
        EXPECT_EQ (steps(), afterDrag + 2);
    }

    TEST_F (FrameGridEditorTest, EachWheelNotchOnTheStepSliderMovesItByOne)
    {
        keepAndOpen (64);
        clickButton (FrameGridEditor::everyButton);
        auto& slider = editor->getStepSlider();
        slider.setValue (10.0, juce::sendNotificationSync);
        // Notches of the sizes mice and touch pads send, up and down.
        double expected = 10.0;
        // The size of a notch must not matter, only its sign: four up and three down take 10 to
        // 11.
        for (const float delta : { 0.05f, 0.15f, 0.5f, 1.0f, -0.05f, -0.6f, -0.15f })
        {
            juce::MouseWheelDetails wheel{};
            wheel.deltaY = delta;
            // Built by hand as an event of the slider itself, at a point inside it; the wheel's
            // movement is passed separately.
            const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 14.0f }, {}, 0.0f,
                                          0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, juce::Time(), { 20.0f, 14.0f },
                                          juce::Time(), 0, false);
            slider.mouseWheelMove (event, wheel);
            expected += delta > 0.0f ? 1.0 : -1.0;
            EXPECT_EQ (slider.getValue(), expected) << "notch " << delta;
        }
        EXPECT_EQ (processor->frames().stageSource (stage).pick.step, juce::roundToInt (expected));
    }

    TEST_F (FrameGridEditorTest, AmountAtItsFarRightIsFit)
    {
        keepAndOpen (20);
        editor->getAmountSlider().setValue (0.5, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor->frames().stageSource (stage).am, 0.5f);
        EXPECT_EQ (lastStep(), "Wavetable conditioning");
        editor->getAmountSlider().setValue (1.0, juce::sendNotificationSync);
        // The right end is stored as the marker -1 and not as an amount of 1. Other positions,
        // like 0.5 above, are stored as they are.
        EXPECT_EQ (processor->frames().stageSource (stage).am, -1.0f);
        EXPECT_EQ (editor->sourceInfo().am, -1.0f);
    }

    TEST_F (FrameGridEditorTest, OutsideClicksCloseUnlessKeptOpen)
    {
        keepAndOpen (20);
        int closed = 0;
        editor->onClosed = [&] { ++closed; };
        // The callback gets the component that was pressed, and returning true for it keeps the
        // editor open.
        editor->keepOpenFor = [this] (juce::Component* c) { return c == &outside; };
        pressOutside();
        EXPECT_TRUE (editor->isEditorOpen());

        // A range drag without its release leaves a pending step that the closing click commits.
        editor->keepOpenFor = nullptr;
        const MouseScript drag{ *editor, reelPoint (2), leftButton };
        // There is no mouseUp on purpose: the release is what would commit the range.
        editor->mouseDown (drag.press());
        editor->mouseDrag (drag.event (reelPoint (9), leftButton));
        ASSERT_TRUE (editor->isCommitPending());
        const int before = steps();
        pressOutside();
        EXPECT_FALSE (editor->isEditorOpen());
        EXPECT_FALSE (editor->isVisible());
        // One call in total: the press that was kept open earlier did not report a close.
        EXPECT_EQ (closed, 1);
        // Closing commits the unfinished range exactly once, so the drag is not lost and can be
        // undone.
        EXPECT_EQ (steps(), before + 1);
        EXPECT_EQ (lastStep(), "Select wavetable frames");
    }

    TEST_F (FrameGridEditorTest, AMessageGoesAtTheFirstTickAfterFourSeconds)
    {
        keepAndOpen (20);
        editor->showMessage ("hello");
        // The limit is exclusive: at exactly 4000 ms the message still stands, and one more
        // millisecond removes it. Nothing happens between ticks.
        clockMs += 4000;
        editor->tick (false);
        EXPECT_EQ (editor->getMessage(), "hello");
        clockMs += 1;
        editor->tick (false);
        EXPECT_TRUE (editor->getMessage().isEmpty());
        // A tick with true closes the editor, without a click or a key.
        editor->tick (true);
        EXPECT_FALSE (editor->isEditorOpen());
    }

    TEST_F (FrameGridEditorTest, ReopeningOnTheSameStageKeepsHandArmedFrameAndView)
    {
        keepAndOpen (512);
        clickButton (FrameGridEditor::handButton);
        const juce::MouseWheelDetails in{ 0.0f, 1.0f, false, false, false };
        editor->mouseWheelMove (MouseScript{ *editor, { 300.0f, 100.0f }, {} }.press(), in);
        // The frame is looked up after the zoom, so the click falls on one that is in view.
        click (*editor, reelPoint (editor->frameAt (300)));
        const int armed = editor->getArmedFrame();
        ASSERT_GE (armed, 0);
        const double span = editor->getViewSpan();
        ASSERT_LT (span, 512.0);

        // Opening without a close in between keeps the mode, the armed frame and the zoom. A
        // close, as below, drops all three.
        editor->open (stage);
        EXPECT_TRUE (editor->inHandMode());
        EXPECT_EQ (editor->getArmedFrame(), armed);
        EXPECT_EQ (editor->getViewSpan(), span);

        editor->close();
        editor->open (stage);
        EXPECT_FALSE (editor->inHandMode());
        EXPECT_EQ (editor->getArmedFrame(), -1);
        EXPECT_EQ (editor->getViewSpan(), 512.0);
    }

    TEST_F (FrameGridEditorTest, AMorphRunningRefusesWithItsText)
    {
        keepAndOpen (20, false);
        // The flag is set directly, which stands for a running morph without having to start one.
        processor->morph().bookkeeping().gestureActive = true;
        gesture (*editor, reelPoint (3), cellPoint (0));
        EXPECT_EQ (editor->getMessage(), FrameGridEditor::morphRunningText);
        EXPECT_EQ (status (0), cellEmpty);
        // Put back by hand, so the teardown does not meet a morph that seems to be running.
        processor->morph().bookkeeping().gestureActive = false;
    }

    TEST_F (FrameGridEditorTest, OutsideChangesResyncOnTheTick)
    {
        keepAndOpen (20);
        // The first tick takes up whatever opening left to sync. Only after it can the next one
        // show that an unchanged state costs no sync.
        editor->tick (false);
        const int syncs = editor->getSyncCount();
        editor->tick (false);
        EXPECT_EQ (editor->getSyncCount(), syncs);
        ASSERT_EQ (pinCell (*processor, stage, 0, true), cellDone);
        editor->tick (false);
        // Exactly one more sync: the outside change is noticed, and noticed once.
        EXPECT_EQ (editor->getSyncCount(), syncs + 1);
        EXPECT_EQ (status (0), cellPinned);
    }

    TEST_F (FrameGridEditorTest, ReelPictureIsCachedUntilTheViewChanges)
    {
        keepAndOpen (512);
        // All three paintings go to the same image. What is counted is how often the reel's
        // picture is built, not how often the editor is painted.
        juce::Image canvas (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        {
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, false);
        }
        EXPECT_EQ (editor->reelBuildCount(), 1);
        {
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, false);
        }
        EXPECT_EQ (editor->reelBuildCount(), 1);
        const juce::MouseWheelDetails in{ 0.0f, 1.0f, false, false, false };
        // The zoom changes the span, so the cached picture no longer fits and the next painting
        // must build it again.
        editor->mouseWheelMove (MouseScript{ *editor, { 300.0f, 100.0f }, {} }.press(), in);
        {
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, false);
        }
        EXPECT_EQ (editor->reelBuildCount(), 2);
        // The picture is as wide as the inner width of the editor.
        EXPECT_EQ (editor->getReelImage().getWidth(), 543);
        EXPECT_EQ (editor->getReelImage().getHeight(), 160);
    }

    TEST_F (FrameGridEditorTest, TooltipsNameTheReelAndTheCells)
    {
        keepAndOpen (20);
        EXPECT_TRUE (tooltipText ("wtReel.tooltip").startsWith ("**SOURCE REEL:** every frame of the loaded file"));
        EXPECT_EQ (tooltipText ("wtClose.tooltip"),
                   "**CLOSE:** close the wavetable editor. Every pick has already landed.\nEsc: the same.");
        EXPECT_EQ (tooltipText ("wtEveryN.tooltip"),
                   "**n:** the step for EVERY n, in frames.\ndrag or wheel: change it. The grid follows.");
        EXPECT_EQ (editor->button (FrameGridEditor::importButton).getTooltip(), tooltipText ("wtLoad.tooltip"));
        // {cmd} is a placeholder for a key name and must be filled in before the text is shown.
        EXPECT_FALSE (tooltipText ("wtCell.tooltip").contains ("{cmd}"));
    }

    TEST_F (FrameGridEditorTest, TheActiveModeIsUnderlinedInTheAccentColour)
    {
        keepAndOpen (20);
        // Paints the whole editor afresh for each question, so a change of mode shows without a
        // repaint being waited for.
        const auto paintAt = [this] (int button)
        {
            juce::Image canvas (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, false);
            const auto& b = editor->button (button);
            // The buttons end at 234 + 28 = 262, so row 265 lies just below them, where the
            // underline is drawn.
            return canvas.getPixelAt (b.getX() + b.getWidth() / 2, 265);
        };
        const auto accent = ui::colours::accent;
        EXPECT_EQ (paintAt (FrameGridEditor::evenButton), accent);
        EXPECT_NE (paintAt (FrameGridEditor::handButton), accent);
        clickButton (FrameGridEditor::handButton);
        EXPECT_EQ (paintAt (FrameGridEditor::handButton), accent);
        EXPECT_NE (paintAt (FrameGridEditor::evenButton), accent);
    }

    TEST_F (FrameGridEditorTest, ACellPreviewDrawsItsFrameAcrossTheWholePlot)
    {
        keepAndOpen (16);
        const int cell = 1;
        // Taken from the layer itself, so the drawing is compared with the stored data and not
        // with the editor's copy.
        const float* table = processor->stageArea().stage (stage).layers[0].frameTable (cell);
        ASSERT_NE (table, nullptr);
        juce::Image canvas (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        {
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, false);
        }
        const auto box = editor->cellBounds (cell);
        // The plot lies 11 pixels in from both sides and 19 below the top of the cell. For cell 1
        // that gives x 155, a width of 113 and rows 289 to 360.
        const juce::Rectangle<float> plot ((float) box.getX() + 11.0f, (float) box.getY() + 19.0f,
                                           (float) box.getWidth() - 22.0f, 72.0f);
        const auto accent = ui::colours::accent;
        // The row in a column of the plot whose pixel is nearest the stroke's colour.
        const auto strokeRow = [&] (int x)
        {
            int best = -1;
            int bestDistance = 1 << 30;
            for (int y = (int) plot.getY(); y < (int) plot.getBottom(); ++y)
            {
                const auto p = canvas.getPixelAt (x, y);
                // A smoothed stroke may not contain the exact accent colour, so the nearest one
                // wins. On a tie the upper row is kept.
                const int distance = std::abs (p.getRed() - accent.getRed()) +
                                     std::abs (p.getGreen() - accent.getGreen()) +
                                     std::abs (p.getBlue() - accent.getBlue());
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = y;
                }
            }
            return best;
        };
        // Across the plot, left to right, the frame from its first coarse point to its last: where
        // the frame lies well away from zero, the stroke does too, on both halves of the plot.
        int checkedOnTheRight = 0;
        for (int sixteenth = 1; sixteenth < 16; ++sixteenth)
        {
            SCOPED_TRACE (sixteenth);
            const double fraction = sixteenth / 16.0;
            // The fraction runs over the coarse points from first to last, hence the minus one: a
            // fraction of 1 would be the last point.
            const auto value = table[(int) std::lround (fraction * (CurveTable::coarsePointCount - 1))];
            // Near zero the expected row is close to the middle line, where a wrong drawing could
            // pass by chance.
            if (std::abs (value) < 0.3f)
                continue;
            checkedOnTheRight += fraction > 0.5 ? 1 : 0;
            const int x = (int) (plot.getX() + (float) fraction * plot.getWidth());
            // Rows grow downwards, so a positive value is subtracted. With a centre at 325 and a
            // height of 72, a value of 0.5 is expected at 325 - 18 = 307.
            const float expectedY = plot.getCentreY() - value * plot.getHeight() / 2.0f;
            EXPECT_NEAR ((float) strokeRow (x), expectedY, 3.0f);
        }
        // Without this the test could pass on a frame whose points on the right were all skipped.
        EXPECT_GE (checkedOnTheRight, 3) << "the frame has crests in the right half to look at";
    }

    TEST_F (FrameGridEditorTest, ReelCellLabelsKeepFourteenPixelsApartAndClearOfTheHandles)
    {
        // Ticks one pixel apart (neighbouring frames of a large source), then two near the handles.
        const std::vector<float> ticks{ 100.0f, 101.0f, 102.0f, 110.0f, 113.0f, 114.0f, 130.0f, 300.0f, 545.0f };
        // The two numbers after the ticks are the positions of the handles.
        const auto labels = FrameGridEditor::reelLabelPositions (ticks, 295.0f, 551.0f);
        ASSERT_EQ (labels.size(), ticks.size());
        // A dropped label is -1, and its place in the list stays. Distances count from the last
        // label kept: 113 is only 13 from 100 and goes, 114 stays. Labels near a handle move to 12
        // pixels from it, 300 to 295 + 12 = 307 and 545 to 551 - 12 = 539.
        const std::vector<float> expected{ 100.0f, -1.0f, -1.0f, -1.0f, -1.0f, 114.0f, 130.0f, 307.0f, 539.0f };
        EXPECT_EQ (labels, expected);
        // Far enough to the left that the first label passes at any position from zero up.
        float previous = -100.0f;
        for (const float x : labels)
        {
            if (x < 0.0f)
                continue;
            EXPECT_GE (x - previous, 14.0f);
            previous = x;
        }
    }

} // namespace
} // namespace shaper::test
