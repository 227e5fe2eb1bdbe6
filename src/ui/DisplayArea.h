#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// The few platform facts the window sizing needs: the usable display areas and the native window
// frame around the editor. Linux through JUCE's display list and window peers; message thread.

/** The usable area of the display under the pointer, else of the main display, else empty. */
juce::Rectangle<int> pointerDisplayUserArea();

/** The usable area of the display that holds most of the screen rectangle, else empty. */
juce::Rectangle<int> displayUserAreaHolding (juce::Rectangle<int> screenBounds);

/** The usable area of the main display, else empty. */
juce::Rectangle<int> mainDisplayUserArea();

/** Replaces all three answers by one area (tests: the CI display differs); empty restores them. */
void setDisplayAreaForTesting (std::function<juce::Rectangle<int>()> area);

/** The width and height the window frame adds around the peer's client area, in logical pixels. */
struct FrameInsets
{
    int width = 0;
    int height = 0;
    bool valid = false;
};

/** The peer's frame insets; not valid without a peer or when the window manager reports no frame. */
FrameInsets windowFrameInsets (juce::ComponentPeer* peer);

} // namespace shaper::ui
