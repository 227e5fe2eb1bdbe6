#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The panel of scope look controls. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class ScopeLookPanel final : public juce::Component
{
public:
    ScopeLookPanel();
    ~ScopeLookPanel() override;

    JUCE_DECLARE_NON_COPYABLE (ScopeLookPanel)
};

} // namespace shaper::ui
