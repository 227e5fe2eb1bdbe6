#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace scope::kit
{

// An oscilloscope or scrolling scope view. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class ScopeView final : public juce::Component
{
public:
    ScopeView();
    ~ScopeView() override;

    JUCE_DECLARE_NON_COPYABLE (ScopeView)
};

} // namespace scope::kit
