/*
 * Tracks open change gestures per parameter and puts back the last value written under
 * ProgrammaticChange when another write departs from it. Gesture callbacks open and close a hold,
 * and value callbacks either record a new held value or test the incoming one against it. A
 * conflicting write is reverted at once or, off the message thread, marked by index for
 * serviceDeferredReverts to test again later. Attaching must come first, since the callbacks
 * ignore an index that has no record.
 */
#include "processor/pads/HandOnLanes.h"

#include "params/ProgrammaticChange.h"

#include <cmath>

namespace shaper
{

namespace
{
    constexpr float holdTolerance = 1.0e-6f;
    constexpr int maxRevertRounds = 4;
} // namespace

HandOnLanes::~HandOnLanes()
{
    detach();
}

void HandOnLanes::attach (const juce::Array<juce::AudioProcessorParameter*>& parameterList, const ThreadRoles* roles)
{
    detach();
    threadRoles = roles;
    // Null entries are kept so that positions here stay equal to the indices the listener
    // callbacks report.
    parameters.assign (parameterList.begin(), parameterList.end());
    records = std::make_unique<Record[]> (parameters.size());
    deferredReverts.resize ((int) parameters.size());
    for (auto* parameter : parameters)
        if (parameter != nullptr)
            parameter->addListener (this);
}

void HandOnLanes::detach()
{
    for (auto* parameter : parameters)
        if (parameter != nullptr)
            parameter->removeListener (this);
    parameters.clear();
    records.reset();
    deferredReverts.clear();
}

int HandOnLanes::gestureCount (int parameterIndex) const noexcept
{
    return valid (parameterIndex) ? records[(size_t) parameterIndex].gestures.load() : 0;
}

void HandOnLanes::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (!valid (parameterIndex))
        return;
    auto& record = records[(size_t) parameterIndex];
    if (gestureIsStarting)
    {
        // Only the first of several overlapping gestures clears the held flag, so a hold starts
        // with nothing to defend until a programmatic write arrives.
        if (record.gestures.fetch_add (1) == 0)
            record.held.store (0, std::memory_order_relaxed);
        return;
    }
    int previous = record.gestures.load();
    // The count never drops below zero, even on an unmatched end. With two gestures open, the
    // first end sees 2 and keeps the hold; the second sees 1 and clears it.
    while (previous > 0 && !record.gestures.compare_exchange_weak (previous, previous - 1))
    {
    }
    if (previous <= 1)
        record.held.store (0, std::memory_order_relaxed);
}

void HandOnLanes::parameterValueChanged (int parameterIndex, float newValue)
{
    if (!valid (parameterIndex))
        return;
    auto& record = records[(size_t) parameterIndex];
    if (record.gestures.load() <= 0)
        return;
    if (ProgrammaticChange::isActive())
    {
        record.heldValue.store (newValue, std::memory_order_relaxed);
        record.held.store (1, std::memory_order_relaxed);
        return;
    }
    if (!holdsAgainst (parameterIndex, newValue))
        return;
    if (threadRoles != nullptr && !threadRoles->onMessageThread())
    {
        deferredReverts.mark (parameterIndex);
        return;
    }
    revert (parameterIndex);
}

void HandOnLanes::serviceDeferredReverts()
{
    if (records == nullptr)
        return;
    deferredReverts.take (
        [this] (int parameterIndex)
        {
            if (!valid (parameterIndex))
                return;
            auto* parameter = parameters[(size_t) parameterIndex];
            // The gesture may have ended or the value changed since the mark, so the parameter's
            // present value decides.
            if (parameter != nullptr && holdsAgainst (parameterIndex, parameter->getValue()))
                revert (parameterIndex);
        });
}

void HandOnLanes::revert (int parameterIndex)
{
    auto& record = records[(size_t) parameterIndex];
    // The system may write a new held value meanwhile: follow it for a few rounds.
    auto* parameter = parameters[(size_t) parameterIndex];
    float value = record.heldValue.load (std::memory_order_relaxed);
    // The bound keeps a held value that changes constantly from trapping the thread here.
    for (int round = 0; round < maxRevertRounds; ++round)
    {
        parameter->setValue (value);
        const float now = record.heldValue.load (std::memory_order_relaxed);
        if (now == value)
            break;
        value = now;
    }
    overrideCount.fetch_add (1, std::memory_order_relaxed);
    // This calls parameterValueChanged again, but a value equal to the held one passes the
    // tolerance test, so the revert does not recurse. With 0.5 held, a write of 0.7 differs by 0.2
    // and is reverted; the notification of 0.5 differs by 0.
    parameter->sendValueChangedMessageToListeners (value);
}

bool HandOnLanes::holdsAgainst (int parameterIndex, float value) const noexcept
{
    if (!valid (parameterIndex) || enabled.load (std::memory_order_relaxed) == 0)
        return false;
    const auto& record = records[(size_t) parameterIndex];
    return record.gestures.load() > 0 && !ProgrammaticChange::isActive() &&
           record.held.load (std::memory_order_relaxed) != 0 &&
           std::abs (value - record.heldValue.load (std::memory_order_relaxed)) > holdTolerance;
}

} // namespace shaper
