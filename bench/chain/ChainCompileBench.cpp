/*
 * Times two operations on one full op list, compiling it and sending it through a tree write and
 * read, with the list built before each timed loop so that only the operation itself is measured.
 */
#include "chain/Chain.h"
#include "chain/ChainTree.h"
#include "chain/Program.h"

#include <benchmark/benchmark.h>

namespace
{
// A full chain: every catalogue algorithm, a few of them on pads and segments.
std::vector<shaper::chain::Op> fullChain()
{
    auto ops = shaper::chain::catalogueChain()->ops;
    for (size_t i = 0; i < ops.size(); i += 5)
        ops[i].padSlot = (std::uint8_t) (i % 5);
    // Index i = 2 gets node uids 12 and 13, i = 9 gets 19 and 20.
    for (size_t i = 2; i < ops.size(); i += 7)
    {
        ops[i].leftNodeUid = 10 + (std::uint32_t) i;
        ops[i].rightNodeUid = 11 + (std::uint32_t) i;
    }
    return ops;
}

void compileFullChain (benchmark::State& state)
{
    const auto ops = fullChain();
    for (auto _ : state)
        benchmark::DoNotOptimize (shaper::chain::compile (ops));
}

void chainTreeRoundTrip (benchmark::State& state)
{
    const auto ops = fullChain();
    for (auto _ : state)
        benchmark::DoNotOptimize (shaper::chain::readTree (shaper::chain::writeTree (ops)));
}
} // namespace

BENCHMARK (compileFullChain);
BENCHMARK (chainTreeRoundTrip);
