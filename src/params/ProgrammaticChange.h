#pragma once

namespace shaper
{

// Marks parameter writes that the system makes on its own behalf. A per-thread depth counter: while
// it is above zero on a thread, every parameter notification delivered on that thread was caused by
// the system, not by the user or the host. Scope objects live on the writer's stack; the depth needs
// no synchronisation because the notification it marks is synchronous on the same thread.
// Allocation-free and lock-free on any thread.
class ProgrammaticChange
{
public:
    /** [any thread] Raises the calling thread's depth for the scope's lifetime. */
    ProgrammaticChange() noexcept;
    ~ProgrammaticChange();

    ProgrammaticChange (const ProgrammaticChange&) = delete;
    ProgrammaticChange& operator= (const ProgrammaticChange&) = delete;

    /** [any thread] The calling thread is inside a programmatic change. */
    static bool isActive() noexcept;

    /** [any thread] The calling thread's depth. */
    static int depth() noexcept;

    /** [any thread] Raw raise and lower, for scopes that manage the depth themselves. */
    static void raise() noexcept;
    static void lower() noexcept;
};

} // namespace shaper
