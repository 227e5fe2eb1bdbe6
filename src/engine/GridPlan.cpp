/*
 * Copies a resolved route into the compact plan that the general kernel reads, with each stereo
 * boundary it uses set to identity. The routing is resolved once, into a local route and the
 * plan's own live flags, and all the other fields are derived from that one result, so they agree
 * with each other.
 */
#include "engine/GridPlan.h"

namespace shaper
{

void GridPlan::build (GridPlan& plan, const std::array<bool, cells>& cellCreated, const int* bandCounts,
                      const LinearRamp* sendRamps, const std::array<GridRoute::ColumnTail, columns>* tails) noexcept
{
    GridRoute route;
    GridRoute::resolveConnections (route, plan.liveCell, cellCreated, bandCounts,
                                   GridRoute::Connections::fromRamps (sendRamps), -1, tails);

    // A present cell is a created one or a band row of a split column.
    plan.cellPresent = route.live;
    plan.columnPresent = route.columnLive;
    plan.bandCount = route.bands;
    for (int column = 0; column < columns; ++column)
        plan.splitSource[(size_t) column] = { route.bandSourceColumn[(size_t) column],
                                              route.bandSourceRow[(size_t) column] };
    plan.rowTakesInput = route.inputRow;
    plan.inputBandRow = route.inputBandRow;

    for (int transition = 0; transition < GridRoute::transitions; ++transition)
    {
        // Entries from this count on keep whatever the plan held before, so a reader must stop at
        // routeCount.
        const int count = route.routeCount[(size_t) transition];
        plan.routeCount[(size_t) transition] = count;
        for (int i = 0; i < count; ++i)
        {
            const auto& packed = route.routes[(size_t) transition][(size_t) i];
            auto& send = plan.routes[(size_t) transition][(size_t) i];
            send.sourceRow = (std::int8_t) packed.sourceRow;
            send.targetRow = (std::int8_t) packed.targetRow;
            send.targetIndex = (std::int8_t) packed.target;
            send.kind = (std::int8_t) packed.kind;
            send.boundary.setIdentity();
        }
    }

    // The route lists the output rows in the grid pass's order: 2, 1, 0 when split, else 0, 1, 2.
    plan.tapCount = route.outputRowCount;
    // All three taps are written, the unused ones as -1: output rows 2 and 1 give 2, 1, -1.
    for (int tap = 0; tap < rows; ++tap)
    {
        plan.tapRow[(size_t) tap] = tap < plan.tapCount ? (std::int8_t) route.outputRows[(size_t) tap] : -1;
        plan.tapBoundary[(size_t) tap].setIdentity();
    }
    // This covers every cell, whether its column is split or not, so a plan that is built again
    // keeps no boundary from an earlier block.
    for (auto& boundary : plan.bandRowBoundary)
        boundary.setIdentity();
}

} // namespace shaper
