// The grid as the stage map and the tick see it: presence by column, the routing matrix and the
// off-route test (both from the renderer's own route resolution over the created flags and the
// current sends), the automatic creation of cells for hidden stages the user edited and the
// send setters by address. Message thread; the queries only read atomics and may run anywhere.

#include "processor/grid/GridTopology.h"

#include "processor/StageRecord.h"
#include "processor/model/StageModel.h"
#include "processor/morph/MorphEngine.h"

#include "engine/GridQueries.h"
#include "engine/GridRoute.h"
#include "params/ChangeOrigin.h"
#include "params/ParameterWrites.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    using CellFlags = std::array<bool, GridRoute::cells>;
    // Floats per transition in the matrix: three source rows by three target rows.
    constexpr int matrixBlock = 9;
    // Position of the output block after the three transition blocks, so it starts at 3 * 9 = 27.
    constexpr int outputBlock = 3;
    // Send values are percentages; 50 becomes a gain of 0.5.
    constexpr float percent = 0.01f;

    // For every cell: whether some route of the resolution leads from it to an output row. A band
    // feed reaches every band row of its column's splitter, a pass-through wire the middle row.
    CellFlags cellsReachingOutput (const GridRoute& route, const CellFlags& routed) noexcept
    {
        // Starts from the output rows of the last column and spreads the mark backwards along the
        // routes. The result says nothing about whether signal arrives at a cell; isCellOffRoute
        // combines it with the routed flags for that.
        CellFlags reaches{};
        const int last = GridRoute::columns - 1;
        for (int i = 0; i < route.outputRowCount; ++i)
            reaches[(size_t) GridRoute::cellIndex (last, route.outputRows[(size_t) i])] = true;
        // The walk must go from the last transition to the first: a source cell is judged by the
        // marks of its target column, which are complete only once the later transition is done.
        for (int transition = GridRoute::transitions - 1; transition >= 0; --transition)
        {
            const int target = transition + 1;
            const int bands = route.bands[(size_t) target];
            for (int i = 0; i < route.routeCount[(size_t) transition]; ++i)
            {
                const auto& r = route.routes[(size_t) transition][(size_t) i];
                bool onward = false;
                if (r.kind == GridRoute::Kind::bandFeed)
                {
                    // One band row that is routed and reaches the output is enough for the feed's
                    // source to count.
                    for (int row = 0; row < GridRoute::rows; ++row)
                        if (GridRoute::isBandRow (bands, row))
                            onward = onward || (reaches[(size_t) GridRoute::cellIndex (target, row)] &&
                                                routed[(size_t) GridRoute::cellIndex (target, row)]);
                }
                else
                    onward = reaches[(size_t) GridRoute::cellIndex (target, r.targetRow)];
                // Marks are only ever set, so a source with several routes keeps its mark when one
                // of them leads nowhere.
                if (onward)
                    reaches[(size_t) GridRoute::cellIndex (transition, r.sourceRow)] = true;
            }
        }
        return reaches;
    }
} // namespace

//==============================================================================
// Presence by column

bool GridTopology::columnIsLive (int column) const noexcept
{
    // The range test runs first, so columnHasLiveCell is given a valid 0-based index.
    return column >= 1 && column <= numColumns && columnHasLiveCell (column - 1);
}

bool GridTopology::isCreatedOrOutOfRange (int stage) const noexcept
{
    // The range tests short-circuit before the record is touched. Unlike cellExists, this ignores
    // band rows: a split column's row without its created flag gives false.
    return stage < 0 || stage >= numStages || stageArea.stage (stage).cellExists.load();
}

int GridTopology::bandColumnOf (int column, int row) const noexcept
{
    if (column < 1 || column > numColumns || row < 0 || row >= numRows)
        return 0;
    // The band count is looked up 0-based but the answer stays 1-based, which keeps 0 free to mean
    // no band row.
    return GridRoute::isBandRow (columnBandCount (column - 1), row) ? column : 0;
}

//==============================================================================
// The routing matrix and the off-route test

void GridTopology::resolveCurrentRoute (GridRoute& route, float* values) const
{
    // Shared by routingMatrix and resolvedSendAmounts. Handing back the values the route was
    // resolved from lets them scale each route by the very sends that produced it, even if a
    // parameter moves meanwhile. The array needs GridRoute::sendCount entries; the routed flags
    // are dropped.
    std::array<int, numColumns> bands{};
    CellFlags exists{};
    for (int column = 0; column < numColumns; ++column)
        bands[(size_t) column] = columnBandCount (column);
    for (int stage = 0; stage < numStages; ++stage)
        exists[(size_t) GridQueries::cellOfStage (stage)] = stageArea.stage (stage).cellExists.load();
    sendValuesInRoutingOrder (values);
    CellFlags routed{};
    GridRoute::resolve (route, routed, exists, bands.data(), values);
}

void GridTopology::routingMatrix (std::array<float, 36>& out) const
{
    // Only resolved routes write below, so the entries of all other paths must be zero beforehand.
    out.fill (0.0f);
    std::array<float, GridRoute::sendCount> values{};
    GridRoute route;
    resolveCurrentRoute (route, values.data());

    for (int transition = 0; transition < GridRoute::transitions; ++transition)
    {
        float* block = out.data() + transition * matrixBlock;
        // Band count of the column the transition leads into, needed to spread a band feed over
        // its rows.
        const int targetBands = route.bands[(size_t) transition + 1];
        for (int i = 0; i < route.routeCount[(size_t) transition]; ++i)
        {
            const auto& r = route.routes[(size_t) transition][(size_t) i];
            switch (r.kind)
            {
            case GridRoute::Kind::wire:
                // A wire has no send parameter behind it, so it counts as full level.
                block[r.sourceRow * 3 + r.targetRow] = 1.0f;
                break;
            case GridRoute::Kind::rowSend:
            case GridRoute::Kind::bandRowSend:
                // Added rather than assigned, because a band feed can contribute to the same
                // entry. For transition 1, source row 2 and target row 0 the send index is 9 + 6 +
                // 0 = 15; a value of 25 there plus a bus send of 40 gives 0.65. The sum is not
                // limited, so 80 plus 50 gives 1.3.
                block[r.sourceRow * 3 + r.targetRow] +=
                    values[(size_t) (9 * transition + 3 * r.sourceRow + r.targetRow)] * percent;
                break;
            case GridRoute::Kind::bandFeed:
                // The bus reaches every band row: the map shows effective levels (direct plus bus).
                for (int row = 0; row < numRows; ++row)
                    if (GridRoute::isBandRow (targetBands, row))
                        block[r.sourceRow * 3 + row] +=
                            values[(size_t) (GridRoute::firstBusSend + 3 * transition + r.sourceRow)] * percent;
                break;
            }
        }
    }
    for (int i = 0; i < route.outputRowCount; ++i)
    {
        const int row = route.outputRows[(size_t) i];
        // Each output row uses the first entry of its group of three: row 2 lands at 27 + 6 = 33.
        out[(size_t) (outputBlock * matrixBlock + row * 3)] =
            values[(size_t) (GridRoute::firstOutputSend + row)] * percent;
    }
}

void GridTopology::resolvedSendAmounts (float (&out)[4][3][3]) const
{
    // The caller's array may hold earlier results, and entries without a route are not written
    // again.
    for (auto& column : out)
        for (auto& row : column)
            std::fill (std::begin (row), std::end (row), 0.0f);
    std::array<float, GridRoute::sendCount> values{};
    GridRoute route;
    resolveCurrentRoute (route, values.data());
    for (int transition = 0; transition < GridRoute::transitions; ++transition)
        for (int i = 0; i < route.routeCount[(size_t) transition]; ++i)
        {
            const auto& r = route.routes[(size_t) transition][(size_t) i];
            // Skipping the feeds leaves the direct send alone in each entry, where routingMatrix
            // would show direct plus bus.
            if (r.kind == GridRoute::Kind::bandFeed)
                continue;
            out[transition][r.sourceRow][r.targetRow] =
                r.kind == GridRoute::Kind::wire
                    ? 1.0f
                    : values[(size_t) (9 * transition + 3 * r.sourceRow + r.targetRow)] * percent;
        }
    for (int i = 0; i < route.outputRowCount; ++i)
    {
        const int row = route.outputRows[(size_t) i];
        out[3][row][0] = values[(size_t) (GridRoute::firstOutputSend + row)] * percent;
    }
}

bool GridTopology::isCellOffRoute (int stage) const
{
    // A cell that is not live is never reported as off route.
    if (!cellExists (stage))
        return false;
    std::array<int, numColumns> bands{};
    CellFlags exists{};
    for (int column = 0; column < numColumns; ++column)
        bands[(size_t) column] = columnBandCount (column);
    for (int s = 0; s < numStages; ++s)
        exists[(size_t) GridQueries::cellOfStage (s)] = stageArea.stage (s).cellExists.load();
    std::array<float, GridRoute::sendCount> values{};
    sendValuesInRoutingOrder (values.data());

    GridRoute route;
    // The resolution is made here and not through resolveCurrentRoute, because the routed flags it
    // discards are needed for the answer.
    CellFlags routed{};
    GridRoute::resolve (route, routed, exists, bands.data(), values.data());
    const auto cell = (size_t) GridRoute::cellIndex (stageColumnIndex (stage), stageRowIndex (stage));
    // Both halves are required for a cell to be on route: the resolution routes it, and an onward
    // path from it ends at an output row. A routed cell whose onward paths all stop short is
    // therefore off route.
    return !(routed[cell] && cellsReachingOutput (route, routed)[cell]);
}

//==============================================================================
// Automatic creation of edited hidden stages

void GridTopology::markStageSeen (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    const auto& layers = stageArea.stage (stage).layers;
    // Both layers are stored together; autoCreateEditedCells later compares each layer's revision
    // with its own entry.
    seenFrameRevisions[(size_t) stage] = { layers[0].framesRevision, layers[1].framesRevision };
}

bool GridTopology::hasPendingAutoCreate() const
{
    // The same gate as in autoCreateEditedCells, so the tick is not told of work that call would
    // refuse.
    if (morph.countMorphCells() >= 2)
        return false;
    // A cheap test without the neutrality check, so it can be true for a stage that ends up
    // getting no cell. autoCreateEditedCells then clears that stage's mark, and the next tick is
    // quiet again.
    for (int stage = 0; stage < numStages; ++stage)
        if (model.edits().stages[(size_t) stage].userEdited && !cellExists (stage))
            return true;
    return false;
}

void GridTopology::autoCreateEditedCells()
{
    if (morph.countMorphCells() >= 2)
        return;
    // Stages are gathered first and created in one call, so creating a cell cannot affect the
    // tests of stages later in the loop.
    std::vector<int> candidates;
    for (int stage = 0; stage < numStages; ++stage)
    {
        // A stage without the edited mark is never created here, and taking its frames as seen
        // changes nothing later (new frames raise the revision past any seen value): skip it, so
        // the idle tick does not test every hidden stage for neutrality.
        auto& edited = model.edits().stages[(size_t) stage].userEdited;
        if (!edited || cellExists (stage))
            continue;
        const auto& layers = stageArea.stage (stage).layers;
        const auto& seen = seenFrameRevisions[(size_t) stage];
        // A stage qualifies when its settings differ from the defaults. Failing that, a layer with
        // frames whose revision moved on since it was last seen is enough, for example revision 5
        // against a seen 4.
        bool candidate = !stageIsNeutral (stage);
        for (int layer = 0; layer < 2 && !candidate; ++layer)
            candidate =
                layers[(size_t) layer].hasFrames() && layers[(size_t) layer].framesRevision != seen[(size_t) layer];
        if (!candidate)
        {
            // Nothing worth a cell was found, so the mark is dropped and the revisions are
            // recorded; only another edit brings the stage back here.
            edited = false;
            markStageSeen (stage);
        }
        else
            candidates.push_back (stage);
    }
    // Mode 1 is automatic creation, and -1 means there is no origin row. The list is moved from
    // and must not be used afterwards.
    if (!candidates.empty())
        createCells (std::move (candidates), 1, -1);
}

//==============================================================================
// Sends by address

void GridTopology::writeSend (const SendAddress& address, float plain, std::uint64_t& mask)
{
    // The index doubles as the bit position in mask, so an address without one is refused before
    // anything is written.
    const int index = sendIndex (address);
    if (index < 0)
        return;
    auto* parameter = routingSendParam (address.kind, address.row, address.target);
    if (parameter == nullptr)
        return;
    // Compares stored values before and after instead of comparing with plain, so a write that
    // leaves the parameter where it was sets no bit.
    const float before = parameter->getValue();
    setParameterProgrammaticallyIfChanged (parameter, plain);
    // The constant is 64 bits wide because send indices go beyond 31. Bits are only added, so one
    // mask can collect a series of writes.
    if (parameter->getValue() != before)
        mask |= std::uint64_t{ 1 } << index;
}

void GridTopology::setSendValue (const SendAddress& address, float plain)
{
    if (sendIndex (address) < 0)
        return;
    // The scope object must stay named to live until the write is done. writeSend opens no scope
    // itself, and this function reports no change mask.
    const ChangeOrigin scope (ChangeOrigin::userEdit);
    setParameterProgrammaticallyIfChanged (routingSendParam (address.kind, address.row, address.target), plain);
}

} // namespace shaper
