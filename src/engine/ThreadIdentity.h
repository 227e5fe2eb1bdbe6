#pragma once

#include <atomic>
#include <cstdint>

namespace shaper
{

// A process-unique, never-zero identity of the calling thread. Native thread ids are pointer-wide
// on Linux and may be reused, so the identity is a counter handed out once per thread; 0 stands
// for "no thread". Safe and allocation-free on any thread, the audio thread included.
using ThreadIdentity = std::uint64_t;

constexpr ThreadIdentity noThread = 0;

/** [any thread] The calling thread's identity (never noThread). */
ThreadIdentity currentThreadIdentity() noexcept;

static_assert (std::atomic<ThreadIdentity>::is_always_lock_free);

} // namespace shaper
