#pragma once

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
// listener allocates nothing and takes no lock of its own.
class HandOnLanes : public juce::AudioProcessorParameter::Listener
{
public:
    HandOnLanes() = default;
    ~HandOnLanes() override;

    /** [message thread] Sizes the records to the parameter list and listens to every parameter. */
    void attach (const juce::Array<juce::AudioProcessorParameter*>& parameterList);
    /** [message thread] Stops listening to every parameter. */
    void detach();

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** [any thread] Whether a host write of the value would be reverted now. */
    bool holdsAgainst (int parameterIndex, float value) const noexcept;

    std::atomic<std::uint8_t> enabled{ 1 };
    std::atomic<std::int32_t> overrideCount{ 0 };

    int gestureCount (int parameterIndex) const noexcept;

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

    std::vector<juce::AudioProcessorParameter*> parameters;
    std::unique_ptr<Record[]> records;
};

} // namespace shaper
