/*
 * Copies one op's default control values to the caller, from a prepared table when the chain is
 * the shared catalogue chain and by a direct registry lookup for other chains. The table is a
 * function-local static, so the first catalogue call pays for all the lookups.
 */
#include "curve/OpDefaults.h"

#include "chain/AlgoRegistry.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace shaper::model
{

namespace
{
    struct KnownDefaults
    {
        bool found = false;
        float values[chain::Op::controlCount]{};
    };

    const std::vector<KnownDefaults>& catalogueDefaults()
    {
        static const std::vector<KnownDefaults> table = []
        {
            const auto& ops = chain::catalogueChain()->ops;
            std::vector<KnownDefaults> known (ops.size());
            for (size_t i = 0; i < ops.size(); ++i)
                known[i].found = algo::defaultControlValues (ops[i].algoId, known[i].values);
            return known;
        }();
        return table;
    }
} // namespace

bool chainOpDefaults (const chain::Chain& chain, std::size_t index, float* out)
{
    // Compared by address, so a different chain object with equal ops still takes the direct
    // lookup.
    if (&chain == chain::catalogueChain().get())
    {
        const auto& known = catalogueDefaults();
        if (index < known.size())
        {
            std::copy (std::begin (known[index].values), std::end (known[index].values), out);
            return known[index].found;
        }
    }
    return algo::defaultControlValues (chain.ops[index].algoId, out);
}

} // namespace shaper::model
