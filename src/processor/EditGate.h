#pragma once

#include "engine/ThreadIdentity.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace shaper
{

// The processor's edit lock: the re-entrant mutex that every model edit made off the rendering
// thread holds, and the handshake that keeps the rendering thread's own model work apart from
// those edits. Owned by the processor (`editGate()`); edits take it on the message thread or a
// host thread, the rendering thread enters and leaves it around model work inside a block.
class EditGate
{
public:
    /** renderingThread is the identity of the thread rendering a block (noThread outside blocks);
        outermostRelease runs when the outermost holder lets go, while it still holds the lock. */
    EditGate (const std::atomic<ThreadIdentity>& renderingThread, std::function<void()> outermostRelease);

    EditGate (const EditGate&) = delete;
    EditGate& operator= (const EditGate&) = delete;

    /** [any thread but the rendering one] Takes the lock (nested takes only count) and waits for
        the rendering side to leave; true when taken, which nothing is on the rendering thread. */
    bool lock();
    /** [the holder's thread] Lets go of a lock lock() took. */
    void unlock();

    /** [audio thread] The audio side of the handshake, for model work done while rendering. */
    void enterRender() noexcept;
    void leaveRender() noexcept;

    /** [any thread] Whether the calling thread holds the lock (the mutex, not the rendering
        thread's empty guard). */
    bool holdsLock() const noexcept { return owner.load() == currentThreadIdentity(); }

    /** [any thread] Whether some thread is inside an edit right now. */
    bool editInProgress() const noexcept { return editing.load (std::memory_order_acquire) != 0; }

    /** [any thread] Counts (and asserts on) a model publication made by a thread inside neither the
        lock nor the rendering side of the handshake. */
    void checkPublicationGuarded() noexcept;

    /** [any thread] Model publications (frame banks, morph cell snapshots) made by a thread that
        held neither the lock nor the rendering side of the handshake. Each exchange has one
        producer at a time only because every producer is inside one of the two; an unguarded
        publication could run beside another producer. */
    int getUnguardedPublicationCount() const noexcept { return unguardedPublications.load(); }

    /** [message thread] Keeps a parameter-name notice for later when the calling thread holds the
        lock; false (nothing kept) when it does not, so the caller gives the notice at once. */
    bool deferParameterInfoNotice() noexcept;
    /** [message thread] Keeps a parameter-name notice for a later tick to give. */
    void keepParameterInfoNotice() noexcept { parameterInfoPending.store (true); }
    /** [message thread] Takes the kept parameter-name notice: true when one was waiting. */
    bool takeParameterInfoNotice() noexcept { return parameterInfoPending.exchange (false); }

private:
    const std::atomic<ThreadIdentity>& renderingThread;
    std::function<void()> outermostRelease;

    std::atomic<int> editing{ 0 };
    std::atomic<std::uint8_t> inRender{ 0 };
    std::recursive_mutex mutex;
    int nesting = 0;
    std::atomic<ThreadIdentity> owner{ noThread }; // the outermost holder's identity
    std::atomic<int> unguardedPublications{ 0 };
    std::atomic<bool> parameterInfoPending{ false };

    static_assert (std::atomic<int>::is_always_lock_free);
    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);
};

} // namespace shaper
