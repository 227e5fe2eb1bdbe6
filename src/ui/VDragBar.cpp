/*
 * Turns a vertical drag into steps from the value held at the press, using the scaled positions of
 * VelocitySlider.
 */
#include "ui/VDragBar.h"

#include <cmath>

namespace shaper
{
namespace
{
    constexpr double pixelsPerRange = 180.0;
    constexpr double fineFactor = 0.1;
} // namespace

void VDragBar::mouseDown (const juce::MouseEvent& event)
{
    valueAtPress = getValue();
    lastPixel = 0.0;
    accumulated = 0.0;
    VelocitySlider::mouseDown (event);
}

void VDragBar::mouseDrag (const juce::MouseEvent& event)
{
    if (rightClickPending)
        return;
    const auto scaled = scaledDragEvent (event);
    const double d = std::round (scaled.position.y - scaled.mouseDownPosition.y);
    // Shift scales only this step, so earlier movement keeps its worth. 18 pixels up raise the
    // value by a tenth of the range, or a hundredth with Shift.
    const double step = (d - lastPixel) * (event.mods.isShiftDown() ? fineFactor : 1.0);
    lastPixel = d;
    accumulated += step;
    setValue (valueAtPress + (accumulated / -pixelsPerRange) * (getMaximum() - getMinimum()),
              juce::sendNotificationSync);
}

} // namespace shaper
