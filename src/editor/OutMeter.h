#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The output meter behind the output gain slider. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class OutMeter final : public juce::Component
{
public:
    OutMeter();
    ~OutMeter() override;

    JUCE_DECLARE_NON_COPYABLE (OutMeter)
};

} // namespace shaper::ui
