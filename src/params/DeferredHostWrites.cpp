/*
 * Lets a thread collect parameter writes while it holds a lock and make them later in the same
 * order. A Scope sets a per-thread pointer to a queue; the free functions look at that pointer and
 * either queue the write or make it at once. Each queued entry records the origin, programmatic
 * mark and generation of that moment, and send recreates the first two around the write and
 * compares the third.
 */
#include "params/DeferredHostWrites.h"

#include "params/ChangeOrigin.h"
#include "params/EqNodeParam.h"
#include "params/ProgrammaticChange.h"

#include <optional>

namespace shaper
{

namespace
{
    // Each thread has its own pointer, so a scope on one thread does not divert writes made on
    // another.
    thread_local DeferredHostWrites* openQueue = nullptr;
} // namespace

// The previous pointer is saved before being replaced, so an inner scope hands back to the outer
// one. Scopes must therefore end in reverse order, on the thread that opened them.
DeferredHostWrites::Scope::Scope (DeferredHostWrites& queue) noexcept
    : outer (openQueue)
{
    openQueue = &queue;
}

DeferredHostWrites::Scope::~Scope()
{
    openQueue = outer;
}

DeferredHostWrites* DeferredHostWrites::active() noexcept
{
    return openQueue;
}

void DeferredHostWrites::queue (juce::AudioProcessorParameter& parameter, Kind kind, float value,
                                std::atomic<std::uint8_t>* busy, std::function<void()> action)
{
    // A scope opened by another thread does not count, so its code is not stamped on this thread's
    // write.
    const int origin = ChangeOrigin::isActiveOnThisThread() ? ChangeOrigin::current() : noOrigin;
    writes.push_back ({ &parameter, kind, value, origin, ProgrammaticChange::isActive(), busy, std::move (action),
                        generation.load() });
}

void DeferredHostWrites::queueWrite (juce::AudioProcessorParameter& parameter, float normalisedValue,
                                     std::function<void()> action)
{
    queue (parameter, Kind::action, normalisedValue, nullptr, std::move (action));
}

void DeferredHostWrites::queueValue (juce::AudioProcessorParameter& parameter, float normalisedValue,
                                     std::atomic<std::uint8_t>* busyCount)
{
    queue (parameter, Kind::value, normalisedValue, busyCount);
}

void DeferredHostWrites::queueGesture (juce::AudioProcessorParameter& parameter, bool starting)
{
    queue (parameter, starting ? Kind::gestureStart : Kind::gestureEnd, 0.0f, nullptr);
}

float DeferredHostWrites::valueAfterSending (const juce::AudioProcessorParameter& parameter) const noexcept
{
    // The search runs from the newest entry and passes over gestures, whose 0.0 is only a filler:
    // after 0.2, 0.7 and a gesture end, the answer is 0.7.
    for (auto write = writes.rbegin(); write != writes.rend(); ++write)
        if (write->parameter == &parameter && (write->kind == Kind::value || write->kind == Kind::action))
            return write->value;
    return parameter.getValue();
}

void DeferredHostWrites::send()
{
    // The listeners a write reaches may write again: those go out at once, after this one.
    sending.clear();
    // Swapping leaves `writes` empty, so anything queued during the loop cannot disturb the
    // iteration. The loop walks `sending`, so send must not be called from a listener it reaches.
    sending.swap (writes);
    for (const auto& write : sending)
    {
        std::optional<ChangeOrigin> origin;
        std::optional<ProgrammaticChange> programmatic;
        // One scope is enough, since a ChangeOrigin also raises the programmatic mark. Both
        // optionals live until the end of the loop pass, so the write and its listeners run inside
        // the scope.
        if (write.origin != noOrigin)
            origin.emplace (write.origin);
        else if (write.programmatic)
            programmatic.emplace();

        // A restore may land while earlier writes go out, so each write is checked as it goes.
        const bool superseded = write.generation != generation.load();
        if (write.busyCount != nullptr)
            write.busyCount->fetch_add (1);
        switch (write.kind)
        {
        case Kind::value:
            // A value queued at generation 4 is dropped once supersede has moved the counter to 5.
            if (!superseded)
                write.parameter->setValueNotifyingHost (write.value);
            break;
        case Kind::gestureStart:
            eqnode::beginGesture (*write.parameter);
            break;
        case Kind::gestureEnd:
            eqnode::endGesture (*write.parameter);
            break;
        case Kind::action:
            if (!superseded)
                write.action();
            break;
        }
        if (write.busyCount != nullptr)
            write.busyCount->fetch_sub (1);
    }
    // Destroys the queued actions and whatever they captured, while the vector keeps its capacity
    // for the next swap.
    sending.clear();
}

void setValueNotifyingHostOrDefer (juce::AudioProcessorParameter& parameter, float normalisedValue,
                                   std::atomic<std::uint8_t>* busyCount)
{
    if (auto* queue = DeferredHostWrites::active())
    {
        queue->queueValue (parameter, normalisedValue, busyCount);
        return;
    }
    // The count goes up before the call and down after it because JUCE runs the listeners inside
    // the call, and they must see it raised.
    if (busyCount != nullptr)
        busyCount->fetch_add (1);
    parameter.setValueNotifyingHost (normalisedValue);
    if (busyCount != nullptr)
        busyCount->fetch_sub (1);
}

void changeGestureOrDefer (juce::AudioProcessorParameter& parameter, bool starting)
{
    // Gestures share the queue with values, so a start, its values and its end keep their order.
    if (auto* queue = DeferredHostWrites::active())
    {
        queue->queueGesture (parameter, starting);
        return;
    }
    if (starting)
        eqnode::beginGesture (parameter);
    else
        eqnode::endGesture (parameter);
}

float valueAfterDeferredWrites (const juce::AudioProcessorParameter& parameter) noexcept
{
    if (const auto* queue = DeferredHostWrites::active())
        return queue->valueAfterSending (parameter);
    return parameter.getValue();
}

} // namespace shaper
