// The grid's routing questions: routing resolutions on the current parameters, the grid's share of
// the latency, stage neutrality and the simple-grid test that lets the renderer choose a
// specialised kernel. They only read parameters (atomic floats), the stage records and the audio
// engine's block state and write caller-owned records, so the queries run on any thread without a
// lock.

#include "processor/grid/GridTopology.h"

#include "processor/ColumnSplit.h"
#include "processor/FiniteParameterReader.h"
#include "processor/StageRecord.h"
#include "processor/Telemetry.h"
#include "processor/audio/AudioEngine.h"

#include "engine/GridQueries.h"
#include "engine/GridRoute.h"
#include "params/CachedParameters.h"

#include <cmath>

namespace shaper
{

namespace
{
    // The chanSep value that isSimpleGrid accepts as neutral. It is also the fallback for an
    // absent address, so a missing parameter passes that test.
    constexpr float neutralSeparation = 0.5f;

    // A ramp still travelling fails even when it heads for unity, because the samples on the way
    // are scaled. The product is compared exactly: target 0.5 with gain 2 passes, 0.999 with gain
    // 1 does not.
    bool rampAtUnity (const LinearRamp& ramp, float gain) noexcept
    {
        return !ramp.isRamping() && ramp.target * gain == 1.0f;
    }
} // namespace

// The parameter holds the band count minus one, and the cast drops fractions: 0.9 gives 1 band,
// 1.0 gives 2, 2.0 gives 3 and 5.0 is held at 3.
int GridTopology::bandCountFromParameter (const std::atomic<float>* bands) noexcept
{
    if (bands == nullptr)
        return 1;
    const float value = bands->load();
    // A non-finite float has no defined conversion to int, so it is replaced by 0 before the cast
    // and ends as one band.
    const int n = std::isfinite (value) ? (int) value : 0;
    return n > 0 ? std::min (n + 1, 3) : 1;
}

// The column indexes the cached addresses unchecked, so callers must pass 0 to numColumns - 1.
// Unlike bandCountFromParameter, the value goes through the parameter reader and the limit is
// ColumnSplit::maxBands.
int GridTopology::requestedBandCount (int column) const noexcept
{
    const auto* bands = cachedParameters.columns[(size_t) column].bands;
    if (bands == nullptr)
        return 1;
    const int value = (int) parameterReader.read (bands, 0.0f);
    return value > 0 ? std::min (value + 1, ColumnSplit::maxBands) : 1;
}

// The order written here is the index layout the route code relies on: a cell send sits at 9 *
// transition + 3 * source row + target row, and bus sends follow from GridRoute::firstBusSend.
// Moving one of these loops would silently pair routes with the wrong sends. The array must have
// room for GridRoute::sendCount floats.
void GridTopology::sendValuesInRoutingOrder (float* values) const noexcept
{
    const auto& p = cachedParameters;
    int index = 0;
    for (const auto* address : p.cellSends)
        values[index++] = parameterReader.read (address, 0.0f);
    for (const auto* address : p.busSends)
        values[index++] = parameterReader.read (address, 0.0f);
    for (const auto* address : p.inputSends)
        values[index++] = parameterReader.read (address, 0.0f);
    values[index++] = parameterReader.read (p.inputBusSend, 0.0f);
    for (const auto* address : p.outputSends)
        values[index++] = parameterReader.read (address, 0.0f);
}

void GridTopology::resolveGrid (CellFlags& routed, int forcedColumn, const int* bandCounts,
                                const CellFlags* exists) const noexcept
{
    // Backing store for a null bandCounts. It is declared outside the branch because bandCounts
    // points into it until the resolution at the end.
    std::array<int, numColumns> requested{};
    if (bandCounts == nullptr)
    {
        for (int column = 0; column < numColumns; ++column)
            requested[(size_t) column] = requestedBandCount (column);
        bandCounts = requested.data();
    }

    // The same arrangement for a null exists. Records are indexed by stage but the flags by cell,
    // hence the cellOfStage mapping; only created flags enter here, band rows are conveyed through
    // the band counts.
    CellFlags created{};
    if (exists == nullptr)
    {
        for (int stage = 0; stage < numStages; ++stage)
            created[(size_t) GridQueries::cellOfStage (stage)] = stageArea.stage (stage).cellExists;
        exists = &created;
    }

    std::array<float, GridRoute::sendCount> values{};
    sendValuesInRoutingOrder (values.data());
    GridRoute route;
    GridRoute::resolve (route, routed, *exists, bandCounts, values.data(), forcedColumn);
}

bool GridTopology::isStageRouted (int stage) const noexcept
{
    if (stage < 0 || stage >= numStages)
        return false;
    CellFlags routed{};
    resolveGrid (routed, -1, nullptr, nullptr);
    return GridQueries::isStageRouted (routed, stage);
}

// Gathers the same inputs as resolveGrid but hands them to GridQueries directly, since the answer
// is a row and not a set of routed cells.
int GridTopology::activeRowOfColumn (int column) const noexcept
{
    if (column < 0 || column >= numColumns)
        return -1;
    std::array<int, numColumns> bands{};
    CellFlags exists{};
    for (int c = 0; c < numColumns; ++c)
        bands[(size_t) c] = requestedBandCount (c);
    for (int stage = 0; stage < numStages; ++stage)
        exists[(size_t) GridQueries::cellOfStage (stage)] = stageArea.stage (stage).cellExists;
    std::array<float, GridRoute::sendCount> values{};
    sendValuesInRoutingOrder (values.data());
    return GridQueries::activeRowOfColumn (exists, bands.data(), values.data(), column);
}

int GridTopology::stageLookaheadSamples (int stage) const noexcept
{
    if (stage < 0 || stage >= numStages)
        return 0;
    // The ready mask has one bit per 0-based column, so a stage in column 3 tests bit 2. The
    // result goes into the sample conversion as prepared, together with the look value and the
    // base sample rate.
    const int column = stageColumnDigit (stage) - 1;
    const bool prepared =
        ((audioEngine.frameState().lookaheadReadyMask.load (std::memory_order_relaxed) >> column) & 1u) != 0;
    return GridQueries::lookaheadSamples (parameterReader.read (cachedParameters.stages[(size_t) stage].look, 0.0f),
                                          telemetry.baseSampleRate.load(), prepared);
}

// Only the band counts can be overridden; the created flags and sends are read from the current
// state, and no column is forced.
int GridTopology::gridLookaheadSamples (const int* bandCounts) const noexcept
{
    CellFlags routed{};
    resolveGrid (routed, -1, bandCounts, nullptr);
    return gridLookaheadSamples (routed);
}

int GridTopology::gridLookaheadSamples (const CellFlags& routed) const noexcept
{
    // Lookahead is collected for every stage, routed or not, and reordered from stage to cell
    // index so that it lines up with the routed flags.
    std::array<int, GridRoute::cells> lookahead{};
    for (int stage = 0; stage < numStages; ++stage)
        lookahead[(size_t) GridQueries::cellOfStage (stage)] = stageLookaheadSamples (stage);
    return GridQueries::gridLookaheadSamples (routed, lookahead);
}

float GridTopology::busSendGain (int sourceColumn, int row) const noexcept
{
    std::array<float, GridRoute::sendCount> values{};
    sendValuesInRoutingOrder (values.data());
    return GridQueries::busSendGain (values.data(), sourceColumn, row);
}

bool GridTopology::isStageNeutral (int stage) const noexcept
{
    if (stage < 0 || stage >= numStages)
        return false;

    // An EQ side that runs, or has a node on (whether or not its engine exists yet), keeps the
    // kernel running: its update pushes the bands or asks for the engine.
    const auto& mainEq = audioEngine.kernelState().eq[(size_t) stage];
    // The eq array holds the main side of all stages first and the pre side after them, so stage 2
    // uses entries 2 and 2 + numStages.
    const auto& preEq = audioEngine.kernelState().eq[(size_t) (stage + numStages)];
    if (mainEq.active || preEq.active || mainEq.anyNodeEnabled() || preEq.anyNodeEnabled())
        return false;

    const auto& record = stageArea.stage (stage);
    const auto& smoothing = record.smoothing;
    // Every condition must hold, because one moving ramp, one non-unity gain or one player that is
    // not a static identity would alter samples. Both players are tested, not just one. The
    // negated comparison treats a look value of zero or below as none.
    return !record.audioRate.audioRateActive &&
           !(parameterReader.read (cachedParameters.stages[(size_t) stage].look, 0.0f) > 0.0f) &&
           rampAtUnity (smoothing.ramps.driveFade, smoothing.driveGain) &&
           rampAtUnity (smoothing.ramps.outputFade, smoothing.outputGain) && !smoothing.ramps.drive.isMoving() &&
           !smoothing.ramps.output.isMoving() && record.players[0].isStaticIdentity() &&
           record.players[1].isStaticIdentity();
}

bool GridTopology::isSimpleGrid (int& splitColumn, int& splitBands) const noexcept
{
    // An EQ engine that is still to be made may start shaping any stage: the general kernel runs.
    if (audioEngine.kernelState().eqEngineRequestMask.load (std::memory_order_relaxed) != 0)
    {
        splitColumn = -1;
        splitBands = 1;
        return false;
    }
    // From here on the test uses the band counts held in the stage area and the send ramps, not
    // the parameters that resolveGrid reads. The call also fills splitColumn and splitBands, which
    // the remaining checks depend on.
    if (!GridQueries::findSplitColumn (stageArea.columnBandCounts.data(), splitColumn, splitBands))
        return false;

    GridRoute route;
    CellFlags routed{};
    const LinearRamp* sendRamps = audioEngine.sendRamps();
    // Resolves from the ramps, so the route follows the smoothed sends rather than their parameter
    // values.
    GridRoute::resolveSmoothed (route, routed, audioEngine.cellGrid(), stageArea.columnBandCounts.data(), sendRamps);
    if (!GridQueries::isSimpleRoute (route, sendRamps, splitColumn, splitBands))
        return false;

    for (int stage = 0; stage < numStages; ++stage)
    {
        const int column = stageColumnDigit (stage) - 1, row = stageRowDigit (stage) - 1;
        const int cell = GridQueries::cellOfStage (stage);
        // A cell beside the simple path must also have its hold counter at zero. This check comes
        // before the skip below, so it covers cells that are no longer live.
        if (!GridQueries::isCellOnSimplePath (column, row, splitColumn, splitBands) &&
            audioEngine.columnSplit (column).holdCounters[(size_t) row] != 0)
            return false;

        const bool splitBandRow = column == splitColumn && GridRoute::isBandRow (splitBands, row);
        // These cells need no neutrality test here: c2r2 is judged at the end, the split column's
        // band rows may process, and a cell that is not live in the route carries nothing.
        if (stage == c2r2 || splitBandRow || !route.live[(size_t) cell])
            continue;

        // Any other live cell must pass its input through untouched. The three channel values are
        // tested here because isStageNeutral does not look at them.
        const auto& addresses = cachedParameters.stages[(size_t) stage];
        if (!isStageNeutral (stage) || parameterReader.read (addresses.chanAng, 0.0f) != 0.0f ||
            parameterReader.read (addresses.chanInd, 0.0f) > 0.0f ||
            parameterReader.read (addresses.chanSep, neutralSeparation) != neutralSeparation)
            return false;
    }

    // A live c2r2 may do any processing; when it is not live in the route, it has to be neutral.
    return route.live[(size_t) GridQueries::cellOfStage (c2r2)] || isStageNeutral (c2r2);
}

} // namespace shaper
