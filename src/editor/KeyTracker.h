#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// Follows the pointer over the editor's controls to choose the keyboard target. A mouse listener
// of the editor, owned by it; message thread. Its tracking comes with the key handling.
class KeyTracker final : public juce::MouseListener
{
public:
    KeyTracker();
    ~KeyTracker() override;

    JUCE_DECLARE_NON_COPYABLE (KeyTracker)
};

} // namespace shaper::ui
