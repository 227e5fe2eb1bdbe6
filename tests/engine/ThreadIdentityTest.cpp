/*
 * Compares the identity of the calling thread with those of sixteen others, to show that it is
 * stable, unique and never the reserved noThread value.
 */
#include "engine/ThreadIdentity.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace shaper
{
namespace
{
    TEST (ThreadIdentity, IsStablePerThreadAndNeverSharedOrZero)
    {
        const auto own = currentThreadIdentity();
        EXPECT_NE (own, noThread);
        EXPECT_EQ (currentThreadIdentity(), own);

        constexpr int numThreads = 16;
        std::vector<ThreadIdentity> seen (numThreads);
        std::vector<std::thread> threads;
        // Each thread writes only its own element of a vector sized beforehand, so no lock is
        // needed.
        for (int i = 0; i < numThreads; ++i)
            threads.emplace_back ([&seen, i] { seen[(size_t) i] = currentThreadIdentity(); });
        for (auto& thread : threads)
            thread.join();

        // The set drops duplicates, so 17 entries prove 17 different identities.
        std::set<ThreadIdentity> distinct (seen.begin(), seen.end());
        distinct.insert (own);
        EXPECT_EQ (distinct.size(), (size_t) numThreads + 1);
        EXPECT_EQ (distinct.count (noThread), 0u);
    }

} // namespace
} // namespace shaper
