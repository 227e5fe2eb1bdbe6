#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// A pop-up with a title, a body text and one button (the notice and the what's-new pop-ups). Owned
// by the editor; message thread. Its texts are help-table keys; its drawing comes later.
class InfoPopup final : public juce::Component
{
public:
    InfoPopup (const char* titleKey, const char* bodyKey, const juce::String& buttonCaption);
    ~InfoPopup() override;

    const char* const titleId;
    const char* const bodyId;
    const juce::String caption;

    JUCE_DECLARE_NON_COPYABLE (InfoPopup)
};

} // namespace shaper::ui
