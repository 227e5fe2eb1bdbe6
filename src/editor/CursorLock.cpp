#include "editor/CursorLock.h"

namespace shaper::ui
{
namespace
{
    CursorLockSink* installedSink = nullptr;

    // The platform side of the lock, over what JUCE offers on every desktop: unbounded movement of
    // the mouse source hides the pointer and keeps it from the screen edges, and moving the source
    // puts the system pointer back.
    void hidePointer (juce::MouseInputSource& source)
    {
        if (!source.isTouch())
            source.enableUnboundedMouseMovement (true, false);
    }

    void restorePointer (juce::MouseInputSource& source, juce::Point<float> screenPoint)
    {
        if (source.isTouch())
            return;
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
    auto point = event.mouseDownPosition;
    for (const auto* component = event.eventComponent; component != nullptr;
         component = component->getParentComponent())
    {
        point += component->getPosition().toFloat();
        if (component->isTransformed())
            point = point.transformedBy (component->getTransform());
    }
    return point;
}

void CursorLock::engage (const juce::MouseEvent& event)
{
    if (engaged)
        return;
    auto* sink = installedSink;
    if (sink == nullptr)
    {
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
