/*
 * Answers how much of the screen a window may use and how much its native frame adds, from JUCE's
 * display list and window peers. The three area queries consult one shared override before they
 * touch the desktop, so a single setting replaces them together. The pointer query falls back to
 * the main display, while the query by rectangle returns an empty area when JUCE finds no display.
 */
#include "ui/DisplayArea.h"

namespace shaper::ui
{
namespace
{
    std::function<juce::Rectangle<int>()>& areaOverride()
    {
        // Returned by reference so that the setter can assign to the same object the queries read;
        // it starts empty, which means no override.
        static std::function<juce::Rectangle<int>()> area;
        return area;
    }

    juce::Rectangle<int> wholePixels (juce::Rectangle<double> area)
    {
        // Halves to even, as the window system rounds.
        return { (int) std::nearbyint (area.getX()), (int) std::nearbyint (area.getY()),
                 (int) std::nearbyint (area.getWidth()), (int) std::nearbyint (area.getHeight()) };
    }
} // namespace

juce::Rectangle<int> mainDisplayUserArea()
{
    if (areaOverride())
        return areaOverride()();
    if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return main->userArea;
    return {};
}

juce::Rectangle<int> pointerDisplayUserArea()
{
    if (areaOverride())
        return areaOverride()();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    // The whole display is tested, not its usable area, so a pointer over a panel still finds its
    // display.
    for (const auto& display : displays.displays)
        if (display.totalArea.toFloat().contains (pointer))
            return wholePixels (display.userArea.toDouble());
    return mainDisplayUserArea();
}

juce::Rectangle<int> displayUserAreaHolding (juce::Rectangle<int> screenBounds)
{
    if (areaOverride())
        return areaOverride()();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds))
        return display->userArea;
    return {};
}

void setDisplayAreaForTesting (std::function<juce::Rectangle<int>()> area)
{
    areaOverride() = std::move (area);
}

FrameInsets windowFrameInsets (juce::ComponentPeer* peer)
{
    // On X11 the window manager's frame is the only one around the client area; JUCE reports it
    // once the manager has told it, already in logical pixels.
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return {};
    const auto frame = peer->getFrameSizeIfPresent();
    if (!frame)
        return {};
    // A reported frame of zero size is still valid, which keeps it distinct from an unknown frame.
    return { std::max (0, frame->getLeftAndRight()), std::max (0, frame->getTopAndBottom()), true };
}

} // namespace shaper::ui
