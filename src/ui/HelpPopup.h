#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The help pop-up. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class HelpPopup final : public juce::Component
{
public:
    HelpPopup();
    ~HelpPopup() override;

    JUCE_DECLARE_NON_COPYABLE (HelpPopup)
};

} // namespace shaper::ui
