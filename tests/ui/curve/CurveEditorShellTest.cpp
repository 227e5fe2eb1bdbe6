/*
 * Opens the whole editor and checks how the curve editor is wired into it: its model, render
 * clock, popup host and drag settings. Addresses are compared, so an equal copy would not pass.
 */
#include "editor/EditorFixture.h"
#include "editor/XYControlClock.h"
#include "ui/curve/CurveEditorTestAccess.h"

namespace shaper::test
{
namespace
{
    using CurveEditorShell = EditorFixture;

    TEST_F (CurveEditorShell, TheEditorShowsTheEditedStagesFirstLayerOnItsClockWithThePadInThePopupLayer)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        EXPECT_EQ (curveEditor.curveModel(),
                   &processor->model().curveForEdit (ui::EditorState::defaultEditedStage(), 0));
        EXPECT_EQ (internals (curveEditor).renderClock(), &shown.getRenderClock());
        EXPECT_EQ (curveEditor.clock, &shown.getRenderClock());
        // With a render clock attached the editor's own timer has to stay idle, or the animation
        // would have two drivers.
        EXPECT_FALSE (curveEditor.isTimerRunning()) << "the clock drives it";
        auto& pad = curveEditor.getSegmentPad();
        EXPECT_EQ (pad.popupSetup().host, &shown.getPopupLayer());
        EXPECT_EQ (ui::XYControlClock::clockOf (pad), &shown.getRenderClock());
        EXPECT_EQ (pad.view().config, &curveEditor.dragConfig()) << "the pad's own drag feel";
        letFitRechecksRun();
    }
} // namespace
} // namespace shaper::test
