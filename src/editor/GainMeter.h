#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The input meter behind the input gain slider. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class GainMeter final : public juce::Component
{
public:
    GainMeter();
    ~GainMeter() override;

    JUCE_DECLARE_NON_COPYABLE (GainMeter)
};

} // namespace shaper::ui
