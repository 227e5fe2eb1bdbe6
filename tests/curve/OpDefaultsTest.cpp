#include "curve/OpDefaults.h"
#include "chain/AlgoRegistry.h"
#include "chain/Chain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace shaper::model
{
namespace
{
    // The looked-up defaults of the shared catalogue chain must be those of each op's own
    // algorithm, op by op; any other chain is asked of the registry itself.
    TEST (OpDefaultsTest, EveryOpGetsTheDefaultsOfItsOwnAlgorithm)
    {
        auto ops = chain::catalogueChain()->ops;
        ASSERT_GT (ops.size(), 2u);
        chain::Op unknown;
        unknown.setAlgoId ("no.such");
        auto reversed = std::vector<chain::Op> (ops.rbegin(), ops.rend());
        reversed.push_back (unknown);
        const auto other = chain::makeChain (std::move (reversed));

        for (const auto* chain : { chain::catalogueChain().get(), other.get() })
            for (size_t i = 0; i < chain->ops.size(); ++i)
            {
                float expected[chain::Op::controlCount] = {}, given[chain::Op::controlCount] = {};
                const bool found = algo::defaultControlValues (chain->ops[i].algoId, expected);
                EXPECT_EQ (chainOpDefaults (*chain, i, given), found) << chain->ops[i].algoId;
                if (found)
                {
                    EXPECT_EQ (std::memcmp (expected, given, sizeof (expected)), 0) << chain->ops[i].algoId;
                }
            }
    }
} // namespace
} // namespace shaper::model
