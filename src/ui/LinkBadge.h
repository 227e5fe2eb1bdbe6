#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The badge on the curve area that shows a stage's link group. Owned by the editor; message thread. It is placed and
// registered under its tune key by the editor; its drawing and input come with the change that fills it.
class LinkBadge final : public juce::Component
{
public:
    LinkBadge();
    ~LinkBadge() override;

    JUCE_DECLARE_NON_COPYABLE (LinkBadge)
};

} // namespace shaper::ui
