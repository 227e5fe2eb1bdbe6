#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// Watches presses outside the full-scope panel (to leave full-scope mode). A mouse listener of the
// editor, owned by it; message thread. Its reactions come with full-scope mode.
class FullScopeOutside final : public juce::MouseListener
{
public:
    FullScopeOutside();
    ~FullScopeOutside() override;

private:
    JUCE_DECLARE_NON_COPYABLE (FullScopeOutside)
};

} // namespace shaper::ui
