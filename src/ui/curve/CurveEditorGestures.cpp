#include "ui/CurveEditor.h"

#include <algorithm>

// The gesture handlers, the segment drag and the menus of the curve editor are not written yet:
// until they are, every event is ignored and every gesture operation changes nothing. Only the
// selection and the index remapping that the docked node needs are here already.

namespace shaper::ui
{

void CurveEditor::WheelUndoCoalescer::timerCallback()
{
    stopTimer();
    editor->finishWheelGesture();
}

bool CurveEditor::isSelected (int node) const noexcept
{
    return std::binary_search (selection.begin(), selection.end(), node);
}

void CurveEditor::toggleSelected (int node)
{
    const auto at = std::lower_bound (selection.begin(), selection.end(), node);
    if (at != selection.end() && *at == node)
        selection.erase (at);
    else
        selection.insert (at, node);
}
void CurveEditor::removeNodes (std::vector<int>) {}
void CurveEditor::moveDragNode (float, float, bool) {}
void CurveEditor::nodeIndexMoved (int from, int to)
{
    // A node that crossed its neighbours keeps its identity: every index after the move names the
    // same node as before it.
    const auto remap = [from, to] (int i) {
        if (i < 0)
            return i;
        if (i == from)
            return to;
        if (from < to && i > from && i <= to)
            return i - 1;
        if (to < from && i >= to && i < from)
            return i + 1;
        return i;
    };
    dragNode = remap (dragNode);
    for (auto& i : selection)
        i = remap (i);
    std::sort (selection.begin(), selection.end());
    currentSegment = juce::jmax (0, remap (currentSegment));
    padSegment = remap (padSegment);
}
void CurveEditor::toggleGravityMode (juce::ModifierKeys, juce::Point<float>) {}
void CurveEditor::dragGravity (juce::Point<float>, bool) {}
void CurveEditor::dragSkewSqueeze (juce::Point<float>, bool) {}
void CurveEditor::nudgeGravity (int, float) {}
void CurveEditor::nudgeFoldSpan (int, float) {}
juce::String CurveEditor::tooltipIdAt (juce::Point<float>) { return {}; }

int CurveEditor::segmentDragKindFor (juce::ModifierKeys) noexcept { return 0; }
void CurveEditor::beginSegmentDrag (int, juce::Point<float>) {}
void CurveEditor::switchSegmentDragKind (juce::ModifierKeys, juce::Point<float>) {}
void CurveEditor::applySegmentDrag (juce::Point<float>, juce::ModifierKeys) {}

void CurveEditor::showNodeMenu (int) {}
void CurveEditor::showSegmentMenu (int, juce::Point<int>, bool) {}
void CurveEditor::buildNodeMenu (juce::PopupMenu&, int) {}
void CurveEditor::buildSegmentMenu (juce::PopupMenu&, int) {}
void CurveEditor::buildHostSlotMenu (juce::PopupMenu&, int, int) {}
CurveEditor::NodeMenuTarget CurveEditor::nodeMenuFlags (int) { return {}; }
void CurveEditor::applyNodeMenuItem (const NodeMenuTarget&, int) {}
void CurveEditor::applySegmentMenuItem (const SegmentMenuTarget&, int) {}
void CurveEditor::toggleShapeTravels (int) {}
void CurveEditor::setNodeBypassMode (int, int) {}

void CurveEditor::mouseDown (const juce::MouseEvent&) {}
void CurveEditor::mouseDrag (const juce::MouseEvent&) {}
void CurveEditor::mouseUp (const juce::MouseEvent&) {}
void CurveEditor::mouseDoubleClick (const juce::MouseEvent&) {}
void CurveEditor::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
bool CurveEditor::keyPressed (const juce::KeyPress&) { return false; }
void CurveEditor::modifierKeysChanged (const juce::ModifierKeys&) {}
juce::String CurveEditor::getTooltip() { return {}; }

} // namespace shaper::ui
