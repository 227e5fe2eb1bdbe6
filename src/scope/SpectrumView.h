#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace scope::kit
{

// The spectrum analyser view. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class SpectrumView final : public juce::Component
{
public:
    SpectrumView();
    ~SpectrumView() override;

    JUCE_DECLARE_NON_COPYABLE (SpectrumView)
};

} // namespace scope::kit
