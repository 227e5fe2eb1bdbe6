#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace shaper
{

// The host-notifying parameter writes a thread makes while it holds a lock no host may meet: a
// host's parameter callback can take a lock of its own that another host thread holds while it
// waits for that lock (a state restore waiting for the processor's edit lock, say). While a scope
// is open on a thread, the system's writes on that thread through `setValueNotifyingHostOrDefer`,
// `changeGestureOrDefer` and the ParameterWrites functions are queued, each with the change origin
// and programmatic mark it was made under; `send` makes them in order once the lock is let go.
// Owned by the processor; a scope and the queue belong to the thread that opened the scope (the
// message thread's tick).
class DeferredHostWrites
{
public:
    // Queues this thread's writes into a queue for the scope's lifetime (scopes nest).
    class Scope
    {
    public:
        explicit Scope (DeferredHostWrites& queue) noexcept;
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        DeferredHostWrites* outer;
    };

    /** [any thread] The queue a scope open on the calling thread collects into, or null. */
    static DeferredHostWrites* active() noexcept;

    /** [the scope's thread] Queues a value write; a listener-stopping count, when given, is raised
        around the write when it is made, as it was meant to be around the write itself. */
    void queueValue (juce::AudioProcessorParameter& parameter, float normalisedValue,
                     std::atomic<std::uint8_t>* busyCount);

    /** [the scope's thread] Queues the start or the end of a change gesture. */
    void queueGesture (juce::AudioProcessorParameter& parameter, bool starting);

    /** [the scope's thread] Queues a write a writer makes its own way (in a scope of its own,
        with bookkeeping after it): `send` runs the action, which leaves the parameter at
        `normalisedValue`. */
    void queueWrite (juce::AudioProcessorParameter& parameter, float normalisedValue, std::function<void()> action);

    /** [the scope's thread] The value the parameter will hold once the queue is sent: the newest
        value queued for it, else its own. */
    float valueAfterSending (const juce::AudioProcessorParameter& parameter) const noexcept;

    /** [message thread, outside every scope] Makes the queued writes in their order, each under the
        origin and mark it was queued with, and empties the queue. Writes the listeners make while
        it sends go out at once. A value write (or an action) queued before the last `supersede` is
        left out; gestures still go out, so that no gesture the host saw start stays open. */
    void send();

    /** [any thread] The values queued so far were worked out from a state that has just been
        replaced (a host restored one): `send` leaves them out, so that they cannot undo it. */
    void supersede() noexcept { generation.fetch_add (1); }

    /** [the scope's thread] How many writes wait. */
    int pendingCount() const noexcept { return (int) writes.size(); }

private:
    enum class Kind
    {
        value,
        gestureStart,
        gestureEnd,
        action
    };

    struct Write
    {
        juce::AudioProcessorParameter* parameter;
        Kind kind;
        float value;
        int origin; // the change origin's code, or noOrigin
        bool programmatic;
        std::atomic<std::uint8_t>* busyCount;
        std::function<void()> action;
        std::uint32_t generation;
    };

    static constexpr int noOrigin = -1;
    void queue (juce::AudioProcessorParameter& parameter, Kind kind, float value, std::atomic<std::uint8_t>* busy,
                std::function<void()> action = {});

    std::vector<Write> writes, sending;
    std::atomic<std::uint32_t> generation{ 0 };
};

/** [message thread] Sets the value and notifies the listeners and the host now, or queues the
    write when a deferral scope is open on this thread. */
void setValueNotifyingHostOrDefer (juce::AudioProcessorParameter& parameter, float normalisedValue,
                                   std::atomic<std::uint8_t>* busyCount = nullptr);

/** [message thread] Starts or ends a change gesture now, or queues it under an open scope. */
void changeGestureOrDefer (juce::AudioProcessorParameter& parameter, bool starting);

/** [message thread] The parameter's value as the writes queued on this thread will leave it. */
float valueAfterDeferredWrites (const juce::AudioProcessorParameter& parameter) noexcept;

} // namespace shaper
