#include "ui/AlgoPage.h"

namespace shaper::ui
{

// Placeholder bodies: the page's gestures, drops and help are filled in with their own work;
// until then the page takes no press and drops nothing.

bool AlgoPage::mouseDown (juce::Point<float>, const juce::MouseEvent&)
{
    return false;
}
void AlgoPage::mouseDrag (juce::Point<float>, const juce::MouseEvent&) {}
bool AlgoPage::mouseUp (juce::Point<float>, const juce::MouseEvent&)
{
    return false;
}
bool AlgoPage::mouseDoubleClick (juce::Point<float>, const juce::MouseEvent&)
{
    return false;
}
bool AlgoPage::mouseWheel (juce::Point<float>, const juce::MouseWheelDetails&)
{
    return false;
}
bool AlgoPage::dropOnPad (int, bool)
{
    return false;
}
bool AlgoPage::dropOnRing (float)
{
    return false;
}
AlgoPage::RingDropTarget AlgoPage::ringDropTarget (float) const
{
    return {};
}
bool AlgoPage::previewRingLabels (float, juce::StringArray&) const
{
    return false;
}
int AlgoPage::dragKind() const
{
    return 0;
}
juce::String AlgoPage::dragLabel() const
{
    return {};
}

void AlgoPage::cancelDrag()
{
    dragControl = -1;
    dragTile = -1;
    pressedItem = -1;
    dragging = false;
}

bool AlgoPage::wheelMenuAt (juce::Point<float>)
{
    return false;
}
juce::String AlgoPage::hoverHelp (juce::Point<float>) const
{
    return {};
}

} // namespace shaper::ui
