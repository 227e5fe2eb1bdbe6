#include "engine/ThreadIdentity.h"

namespace shaper
{

ThreadIdentity currentThreadIdentity() noexcept
{
    static std::atomic<ThreadIdentity> nextIdentity{ 1 };
    // thread_local of a trivial type needs no dynamic initialisation, so this never allocates.
    thread_local ThreadIdentity identity = noThread;

    if (identity == noThread)
        identity = nextIdentity.fetch_add (1, std::memory_order_relaxed);

    return identity;
}

} // namespace shaper
