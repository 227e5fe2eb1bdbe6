#pragma once

#include "ui/VelocitySlider.h"

namespace shaper
{

// A vertical drag strip: upward movement raises the value, 180 scaled pixels cover the whole range,
// and Shift divides later movement by ten without a jump. Owned by the editor; message thread.
class VDragBar : public ui::VelocitySlider
{
public:
    VDragBar() = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    double valueAtPress = 0.0;
    double lastPixel = 0.0;
    double accumulated = 0.0;
};

} // namespace shaper
