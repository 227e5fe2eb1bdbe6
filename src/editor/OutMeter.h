#pragma once

#include "editor/LevelMeter.h"

namespace shaper::ui
{

struct OutMeterLevels
{
    float main = 0.0f; // after the output gain, into the output clip stage
    float core = 0.0f; // the block's final output
    float clip = 0.0f; // over the output ceiling, 24 dB = 1
};

// The output meter behind the output gain slider: the level after the output gain, the final
// output and, from the top down, how far the output clip stage clips. The editor's frame tick sets
// the levels, which repaints. Owned by the editor; message thread.
class OutMeter final : public LevelMeter<OutMeterLevels>
{
public:
    void paint (juce::Graphics& g) override;
};

} // namespace shaper::ui
