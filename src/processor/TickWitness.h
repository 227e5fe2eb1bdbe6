#pragma once

#include <atomic>
#include <cstdint>

namespace shaper
{

// How many ticks one processor has finished, for a host that must know its tick has run (the host
// tests: under a host without a run loop the tick runs on a message thread of the plug-in's own).
// Owned by the processor; the tick counts on the message thread, a host reads from any thread. A
// host reaches it by asking the VST3 audio processor component for `interfaceId`.
class TickWitness
{
public:
    /** The private interface identifier a host asks the component for; no real interface has it. */
    static constexpr char interfaceId[16]{ 'Q', 'R', 'V', 'N', 'L', '-', 't', 'i',
                                           'c', 'k', '-', 'w', 'i', 't', 'n', 's' };

    /** [message thread] The tick has finished its work, host notices included, and counts the
        audio blocks as flowing or stopped at its end. */
    void tickFinished (bool audioCountedStopped) noexcept
    {
        if (audioCountedStopped)
            stoppedTicks.fetch_add (1, std::memory_order_release);
        finishedTicks.fetch_add (1, std::memory_order_release);
    }

    /** [any thread] Ticks finished since the processor was made. */
    std::uint32_t ticksFinished() const noexcept { return finishedTicks.load (std::memory_order_acquire); }

    /** [any thread] Of those, the ones that ended with the audio blocks counted as stopped. */
    std::uint32_t ticksFinishedWithAudioStopped() const noexcept
    {
        return stoppedTicks.load (std::memory_order_acquire);
    }

    /** [any thread] A component's answer to a host asking for `id`: this witness when the id is
        `interfaceId` (0, the VST3 "ok"), otherwise nothing (-1, "no interface"). The witness is not
        reference counted: it lives as long as the processor. */
    int answerQuery (const char* id, void** object) noexcept;

private:
    std::atomic<std::uint32_t> finishedTicks{ 0 };
    std::atomic<std::uint32_t> stoppedTicks{ 0 };
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
};

} // namespace shaper
