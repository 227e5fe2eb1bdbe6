#include "ui/CurveEditor.h"

namespace shaper::ui
{

// A wheel run is one edit: its nodes are reported once each and the edit closes when the wheel has
// rested for the interval. A press or a Delete key closes it earlier through finishWheelGesture.
void CurveEditor::WheelUndoCoalescer::timerCallback()
{
    editor->inModelScope (
        [this]
        {
            editor->flushNodeNotifications();
            if (!isTimerRunning())
                return;
            stopTimer();
            if (editor->onEditFinished)
                editor->onEditFinished();
        });
}

} // namespace shaper::ui
