/*
 * Checks that the flags share one integer as separate bits, and that taking one clears it and
 * leaves the other pending.
 */
#include "processor/ChangeFlags.h"

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    TEST (ChangeFlagsTest, FlagsKeepTheirBitsAndAreTakenOneByOne)
    {
        ChangeFlags flags;
        EXPECT_EQ ((int) ChangeFlag::modelSync, 1);
        EXPECT_EQ ((int) ChangeFlag::audioSync, 2);

        flags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
        // 1 | 2 gives 3; taking audioSync removes the 2 and leaves 1.
        EXPECT_EQ (flags.load(), 3);
        EXPECT_TRUE (flags.take (ChangeFlag::audioSync));
        EXPECT_FALSE (flags.take (ChangeFlag::audioSync)) << "taken once";
        EXPECT_EQ (flags.load(), 1);
        EXPECT_TRUE (flags.take (ChangeFlag::modelSync));
        EXPECT_EQ (flags.load(), 0);

        // Clearing drops a pending flag, so the later take finds nothing.
        flags.set (ChangeFlag::audioSync);
        flags.clear();
        EXPECT_FALSE (flags.take (ChangeFlag::audioSync));
    }
} // namespace
} // namespace shaper::test
