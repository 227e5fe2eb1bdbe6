#include "curve/CrossingCounters.h"

#include "params/EnvSwitches.h"

#include <cstdio>
#include <cstdlib>

namespace shaper::model
{

namespace
{
    std::atomic<std::uint64_t> swaps{ 0 };
    std::atomic<std::uint64_t> diverge{ 0 };

    // The trace switch is its own: "1" prints totals at exit, "2" every event too.
    bool readSwitchValueIs (const char* name, char first, char second) noexcept
    {
        const char* value = std::getenv (name);
        return value != nullptr && (value[0] == first || value[0] == second);
    }

    // Prints the totals at program exit when the trace variable (read again then) asks for them.
    struct ExitTotals
    {
        ~ExitTotals()
        {
            if (readSwitchValueIs ("ZEMRA_CROSS_TRACE", '1', '2'))
                std::fprintf (stderr, "ZEMRA_CROSS_TRACE swaps=%llu diverge=%llu\n",
                              static_cast<unsigned long long> (swaps.load()),
                              static_cast<unsigned long long> (diverge.load()));
        }
    };

    const ExitTotals exitTotals;
} // namespace

std::atomic<std::uint64_t>& swapCounter() noexcept
{
    return swaps;
}

std::atomic<std::uint64_t>& divergeCounter() noexcept
{
    return diverge;
}

bool crossSnapEnabled() noexcept
{
    return env::crossSnap;
}

void traceCrossing (const char* eventName, int nodeIndex, int nodeCount, float x)
{
    static const bool perEvent = readSwitchValueIs ("ZEMRA_CROSS_TRACE", '2', '2');
    if (!perEvent)
        return;

    std::fflush (stdout);
    std::fprintf (stderr, "ZEMRA_CROSS_TRACE %s: node %d of %d, x %.6f\n", eventName, nodeIndex, nodeCount,
                  static_cast<double> (x));
}

} // namespace shaper::model
