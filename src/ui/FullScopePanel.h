#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The full-size scope panel. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class FullScopePanel final : public juce::Component
{
public:
    FullScopePanel();
    ~FullScopePanel() override;

    JUCE_DECLARE_NON_COPYABLE (FullScopePanel)
};

} // namespace shaper::ui
