#pragma once

#include <chrono>
#include <thread>

namespace shaper::test
{

/** How long a wait for a condition goes on before it gives up. Only a hang guard: it ends a test
    whose condition never comes, and lies far beyond any wait a loaded machine needs. */
inline constexpr std::chrono::seconds hangGuard{ 60 };

/** Yields until the condition, which another thread makes true, holds; false when it still does
    not after the hang guard. */
template <typename Condition>
bool waitUntil (Condition condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + hangGuard;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return condition();
        std::this_thread::yield();
    }
    return true;
}

/** Lets the other threads run for many turns before a test checks that one of them is still kept
    out of something. Not a wait the code needs (a thread kept out stays out however long it is
    given): only the chance for a broken guard to let it through, counted in turns, not time. A
    thread that is already trying gets through a broken guard within its first turn; on a loaded
    machine every turn may cost a whole scheduling slice, so more turns buy nothing but minutes. */
inline void giveOtherThreadsManyTurns()
{
    constexpr int turns = 1000;
    for (int turn = 0; turn < turns; ++turn)
        std::this_thread::yield();
}

} // namespace shaper::test
