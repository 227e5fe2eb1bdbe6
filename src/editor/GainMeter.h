#pragma once

#include "editor/LevelMeter.h"

namespace shaper::ui
{

struct GainMeterLevels
{
    float main = 0.0f; // after the input gain
    float core = 0.0f; // after the input clip stage
    float clip = 0.0f; // over the input ceiling, 24 dB = 1
    float back = 0.0f; // raw input
};

// The input meter behind the input gain slider: segment columns of the raw input, the level after
// the input gain, the level after the input clip stage and, from the top down, how far the input
// clip stage clips. The editor's frame tick sets the levels, which repaints. Owned by the editor;
// message thread.
class GainMeter final : public LevelMeter<GainMeterLevels>
{
public:
    void paint (juce::Graphics& g) override;
};

} // namespace shaper::ui
