#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace shaper::ui
{

namespace skin
{
    struct Palette;
}

/** Named rectangles for the tune inspector: (tune key, rectangle in editor root space). */
using TuneRectList = std::vector<std::pair<juce::String, juce::Rectangle<int>>>;

/**
    A self-drawn page that fills a host area: it paints into the rectangle it is given, takes points
    in its host's coordinates and owns no component of its own. Hosts own their page through a
    unique pointer and delete it through this interface. Message thread only.
*/
class FullAreaPage
{
public:
    virtual ~FullAreaPage() = default;

    /** Paints the page into the body rectangle of its host. */
    virtual void paint (juce::Graphics& g, juce::Rectangle<float> body, const skin::Palette& palette) = 0;
    /** True when the page takes the drag that follows. */
    virtual bool mouseDown (juce::Point<float> point, const juce::MouseEvent& event) = 0;
    virtual void mouseDrag (juce::Point<float> point, const juce::MouseEvent& event) = 0;
    /** Whether the page used the release. */
    virtual bool mouseUp (juce::Point<float> point, const juce::MouseEvent& event) = 0;
    virtual bool mouseDoubleClick (juce::Point<float> point, const juce::MouseEvent& event) = 0;
    virtual bool mouseWheel (juce::Point<float> point, const juce::MouseWheelDetails& wheel) = 0;
    /** The Alt key went down (true) or up. */
    virtual void altHeldChanged (bool altHeld) = 0;
    /** The component the page is hosted in; kept (not owned) for tuned-rectangle lookups. */
    virtual void setHost (juce::Component* host) = 0;
    virtual TuneRectList tuneRects() const = 0;
    virtual juce::String caption() const = 0;
};

} // namespace shaper::ui
