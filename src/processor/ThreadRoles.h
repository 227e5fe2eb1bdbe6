#pragma once

#include "engine/ThreadIdentity.h"

#include <atomic>

namespace shaper
{

// Tells the processor's threads apart without asking the framework: JUCE 7's message-thread
// checks lock a mutex, and a host's render thread runs parameter listeners (and setNonRealtime)
// outside the block, where no lock may be taken. The message thread records itself (the
// processor is made there, and the tick confirms it, so a host that moves the message thread is
// followed at the next tick); a thread recorded as rendering a block is the audio thread, even
// where it is the message thread itself (offline renders driven from it, tests).
class ThreadRoles
{
public:
    explicit ThreadRoles (const std::atomic<ThreadIdentity>& renderingThread) noexcept
        : rendering (renderingThread)
    {
    }

    /** [message thread] Records the calling thread as the message thread. */
    void recordMessageThread() noexcept { messageThread.store (currentThreadIdentity(), std::memory_order_relaxed); }

    /** [any thread] Lock-free: the caller is the recorded message thread and renders no block. */
    bool onMessageThread() const noexcept
    {
        const auto self = currentThreadIdentity();
        return self == messageThread.load (std::memory_order_relaxed) &&
               self != rendering.load (std::memory_order_relaxed);
    }

    /** [any thread] Lock-free: the caller renders a block right now. */
    bool onAudioThread() const noexcept
    {
        return currentThreadIdentity() == rendering.load (std::memory_order_relaxed);
    }

private:
    const std::atomic<ThreadIdentity>& rendering;
    std::atomic<ThreadIdentity> messageThread{ noThread };
};

} // namespace shaper
