/*
 * Lets the user drag the travel range of an axis on two bars beside the full-size surface. A press
 * picks the axis and records the grab, each drag previews a new range through the panel, and the
 * release commits it as one undo step. activeRange holds the bar between press and release and is
 * -1 when idle. The bars exist only in the full-size form with a panel and while the shown face
 * isn't a ring.
 */
#include "zemra/DualXYPopup.h"

#include <algorithm>

namespace zemra
{

RangeStripGeometry rangeBars::track (int bar, juce::Rectangle<float> surface, juce::Rectangle<float> barArea)
{
    // The inset comes from the width for both bars, so their ends keep the same distance: a
    // surface 300 wide gives 3.6 at each end and a track of 292.8.
    const float inset = 0.012f * surface.getWidth();
    RangeStripGeometry strip;
    if (bar == 0)
    {
        strip.length = std::max (0.0f, surface.getWidth() - 2.0f * inset);
        strip.originX = surface.getX() + inset;
        strip.originY = barArea.getCentreY();
        strip.dirX = 1.0f;
        strip.dirY = 0.0f;
    }
    else
    {
        strip.length = std::max (0.0f, surface.getHeight() - 2.0f * inset);
        strip.originX = barArea.getCentreX();
        // The Y track starts at the lower end and runs upwards, so low values sit at the bottom.
        strip.originY = surface.getY() + inset + strip.length;
        strip.dirX = 0.0f;
        strip.dirY = -1.0f;
    }
    return strip;
}

int DualXYControl::Popup::rangeBarAxis (int bar) const
{
    // Side B's axes follow those of the first side by two, so with Command held bar 1 edits axis 3
    // instead of 1.
    return popupModifiers().isCommandDown() || owner.forcedSide == 1 ? bar + 2 : bar;
}

RangeStripGeometry DualXYControl::Popup::rangeBarTrack (int bar) const
{
    return rangeBars::track (bar, layout().surfaceRect(), bar == 0 ? layout().rangeXRect() : layout().rangeYRect());
}

int DualXYControl::Popup::rangeBarAt (juce::Point<float> point) const
{
    if (!fullSize || panel == nullptr || shownFace().isRing())
        return -1;
    for (int bar = 0; bar < 2; ++bar)
    {
        float low = 0.0f, high = 1.0f;
        // A bar whose axis has no range can't be hit, just as paintRangeBars leaves it out.
        if ((bar == 0 ? layout().rangeXRect() : layout().rangeYRect()).contains (point) &&
            panel->axisRange (rangeBarAxis (bar), low, high))
            return bar;
    }
    return -1;
}

void DualXYControl::Popup::pressRangeBar (int bar, juce::Point<float> point)
{
    float low = 0.0f, high = 1.0f;
    activeRange = bar;
    // The axis is fixed at the press, so letting go of Command in mid-drag doesn't send the edit
    // to another axis.
    activeRangeAxis = rangeBarAxis (bar);
    if (fullSize && panel != nullptr && !shownFace().isRing())
        panel->axisRange (activeRangeAxis, low, high);
    rangeGrab = grabControlRange (rangeBarTrack (bar), point, low, high, rangeBars::grabRadius);
    if (panel != nullptr)
        panel->setAxisRange (activeRangeAxis, low, high, false);
    repaint();
    owner.repaint();
}

void DualXYControl::Popup::dragRangeBar (juce::Point<float> point, bool fine)
{
    if (activeRange < 0 || panel == nullptr)
        return;
    // Starts from the range stored at the press, not from the last preview.
    float low = rangeGrab.startLo, high = rangeGrab.startHi;
    dragControlRange (rangeGrab, rangeBarTrack (activeRange), point, fine, low, high);
    panel->setAxisRange (activeRangeAxis, low, high, false);
    repaint();
}

void DualXYControl::Popup::releaseRangeBar (juce::Point<float> point, bool fine)
{
    if (activeRange < 0)
        return;
    // A pop-up closed during the drag has lost its panel: the window is left as it was previewed.
    if (panel != nullptr)
    {
        float low = rangeGrab.startLo, high = rangeGrab.startHi;
        dragControlRange (rangeGrab, rangeBarTrack (activeRange), point, fine, low, high);
        panel->setAxisRange (activeRangeAxis, low, high, true);
    }
    // Cleared even when the panel has gone, otherwise later drags would still count as part of
    // this gesture.
    activeRange = -1;
    repaint();
    owner.repaint();
}

void DualXYControl::Popup::resetRangeBar (int bar)
{
    if (panel == nullptr)
        return;
    panel->resetAxisRange (rangeBarAxis (bar));
    repaint();
    owner.repaint();
}

void DualXYControl::Popup::paintRangeBars (juce::Graphics& g)
{
    if (!fullSize || panel == nullptr || shownFace().isRing())
        return;
    const auto& scheme = owner.scheme;
    RangeStripStyle style;
    style.trackThickness = 4.0f;
    style.handleWidth = 9.0f;
    style.handleLength = 12.0f;
    style.trackColour = juce::Colours::black.withAlpha (static_cast<juce::uint8> (140)).getARGB();
    style.fillColour = scheme.popupAccent.withAlpha (static_cast<juce::uint8> (230)).getARGB();
    style.handleColour = scheme.popupAccent.getARGB();
    style.outlineColour = scheme.background.withAlpha (static_cast<juce::uint8> (217)).getARGB();

    for (int bar = 0; bar < 2; ++bar)
    {
        float low = 0.0f, high = 1.0f;
        if (!panel->axisRange (rangeBarAxis (bar), low, high))
            continue;
        // Only the bar being dragged passes on its grab mode; the other gets 0.
        const int hot = activeRange == bar ? rangeGrab.mode : 0;
        paintControlRange (g, rangeBarTrack (bar), low, high, style, true, hot);
    }
}

} // namespace zemra
