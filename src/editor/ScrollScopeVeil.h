#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The veil over the scrolling scope, its parent. Owned by the editor; message thread. Its paint
// comes with the scope kit's drawing.
class ScrollScopeVeil final : public juce::Component
{
public:
    float alpha = 1.0f;
    juce::Colour colour{ 0xff070709 };
    int state = 0;
    bool plated = false; // a skin plate covers the scope area: the veil's ground is left to it
};

} // namespace shaper::ui
