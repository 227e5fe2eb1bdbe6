/*
 * Hides the mouse pointer for the length of a drag and puts it back at the press point.
 * CursorLock's engage stores the source and the press point, and release uses them; both go to the
 * real pointer through JUCE or, with a sink installed, just record the request in it. The point
 * helpers turn component positions into the screen positions that restoring needs.
 */
#include "editor/CursorLock.h"

namespace shaper::ui
{
namespace
{
    // Shared by the whole process, not owned and read without a lock.
    CursorLockSink* installedSink = nullptr;

    // The platform side of the lock, over what JUCE offers on every desktop: unbounded movement of
    // the mouse source hides the pointer and keeps it from the screen edges, and moving the source
    // puts the system pointer back.
    void hidePointer (juce::MouseInputSource& source)
    {
        // The second argument makes JUCE hide the pointer at once instead of when it leaves the
        // screen.
        if (!source.isTouch())
            source.enableUnboundedMouseMovement (true, false);
    }

    void restorePointer (juce::MouseInputSource& source, juce::Point<float> screenPoint)
    {
        if (source.isTouch())
            return;
        // Unbounded movement ends before the pointer is placed, so the placement decides where it
        // reappears.
        source.enableUnboundedMouseMovement (false, false);
        source.setScreenPosition (screenPoint);
    }
} // namespace

void installCursorLockSink (CursorLockSink* sink) noexcept
{
    installedSink = sink;
}

CursorLockSink* cursorLockSink() noexcept
{
    return installedSink;
}

juce::Point<float> pressPointOnScreen (const juce::MouseEvent& event)
{
    if (event.eventComponent == nullptr)
        return event.mouseDownPosition;
    return pointOnScreen (*event.eventComponent, event.mouseDownPosition);
}

juce::Point<float> pointOnScreen (const juce::Component& component, juce::Point<float> point)
{
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        // The position is added before the transform because JUCE applies a component's transform
        // in its parent's space. Point (5, 5) in a component at (10, 20) with a scale of 2 becomes
        // (15, 25) and then (30, 50).
        point += c->getPosition().toFloat();
        if (c->isTransformed())
            point = point.transformedBy (c->getTransform());
    }
    return point;
}

void movePointerOnScreen (juce::Point<float> screenPoint)
{
    if (auto* sink = installedSink)
    {
        ++sink->pointerMoveCount;
        sink->lastPointerMove = screenPoint;
        return;
    }
    juce::Desktop::setMousePosition (screenPoint.roundToInt());
}

void CursorLock::engage (const juce::MouseEvent& event)
{
    // Drag handlers may call this on every event: the first press point stays.
    if (engaged)
        return;
    auto* sink = installedSink;
    if (sink == nullptr)
    {
        // These conditions apply to the real pointer only. With a sink installed, a component
        // without a window can take the lock too.
        const bool onScreen = event.eventComponent != nullptr && event.eventComponent->getPeer() != nullptr;
        if (event.source.isTouch() || event.source.isPen() || !onScreen)
            return;
    }

    source = event.source;
    hasSource = true;
    restorePoint = pressPointOnScreen (event);
    engaged = true;

    if (sink != nullptr)
    {
        ++sink->engageCount;
        sink->pointerHidden = true;
    }
    else
        hidePointer (*source);
}

void CursorLock::release() noexcept
{
    if (!engaged)
        return;
    // Cleared first, so a further call, such as the destructor's, finds nothing left to do.
    engaged = false;
    if (auto* sink = installedSink)
    {
        ++sink->releaseCount;
        sink->pointerHidden = false;
        sink->restorePoint = restorePoint;
    }
    else if (source.has_value())
        restorePointer (*source, restorePoint);
}

} // namespace shaper::ui
