#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The invert-link button of the glyph row; its icon drawing comes later. Owned by the editor;
// message thread.
class LinkIconButton final : public juce::TextButton
{
};

} // namespace shaper::ui
