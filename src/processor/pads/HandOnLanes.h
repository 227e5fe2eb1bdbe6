#pragma once

#include "processor/PendingIndexSet.h"
#include "processor/ThreadRoles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace shaper
{

// Stops host automation from overriding a parameter the user is holding: while a change gesture is
// open on a parameter, the value the system itself wrote into it is held, and a host write that
// differs from it is reverted. One per processor, listening to every parameter of the flat list.
// Gestures and values arrive on any thread, so counts, held values and flags are atomics; the
// listener allocates nothing and takes no lock of its own. Off the message thread (a host's render
// thread applying automation) the revert itself, a parameter write with its notifications, is
// only marked and the processor tick makes it.
class HandOnLanes : public juce::AudioProcessorParameter::Listener
{
public:
    HandOnLanes() = default;
    ~HandOnLanes() override;

    /** [message thread] Sizes the records to the parameter list and listens to every parameter;
        the roles tell the message thread (null: every thread reverts at once). */
    void attach (const juce::Array<juce::AudioProcessorParameter*>& parameterList, const ThreadRoles* roles = nullptr);
    /** [message thread] Stops listening to every parameter. */
    void detach();

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** [any thread] Whether a host write of the value would be reverted now. */
    bool holdsAgainst (int parameterIndex, float value) const noexcept;

    std::atomic<std::uint8_t> enabled{ 1 };
    std::atomic<std::int32_t> overrideCount{ 0 };

    int gestureCount (int parameterIndex) const noexcept;

    /** [message thread] Makes the reverts that were found off the message thread, for parameters
        the hold still applies to. */
    void serviceDeferredReverts();

private:
    struct Record
    {
        std::atomic<std::int32_t> gestures{ 0 };
        std::atomic<float> heldValue{ 0.0f };
        std::atomic<std::uint8_t> held{ 0 };
    };

    bool valid (int parameterIndex) const noexcept
    {
        return records != nullptr && parameterIndex >= 0 && parameterIndex < (int) parameters.size();
    }

    void revert (int parameterIndex);

    std::vector<juce::AudioProcessorParameter*> parameters;
    std::unique_ptr<Record[]> records;
    const ThreadRoles* threadRoles = nullptr;
    PendingIndexSet deferredReverts;
};

} // namespace shaper
