#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace scope::kit
{

// The vectorscope view. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class VectorscopeView final : public juce::Component
{
public:
    VectorscopeView();
    ~VectorscopeView() override;

    JUCE_DECLARE_NON_COPYABLE (VectorscopeView)
};

} // namespace scope::kit
