#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The floor under the scope views. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class ScopeFloor final : public juce::Component
{
public:
    ScopeFloor();
    ~ScopeFloor() override;

    JUCE_DECLARE_NON_COPYABLE (ScopeFloor)
};

} // namespace shaper::ui
