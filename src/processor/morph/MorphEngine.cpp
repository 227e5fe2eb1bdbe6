// Morph-cell publication: the sixteen cells' states, table sets and prepared values cross to the
// audio side as one snapshot; replaced table sets are freed only once no block can still read them.

#include "processor/morph/MorphEngine.h"

#include "chain/Fnv1a.h"

#include <algorithm>

namespace shaper
{

namespace
{
    // The change hashes of the processor start here, not at the customary FNV offset basis.
    constexpr std::uint64_t hashStart = 1469598103934665603ull;

    std::uint64_t hashStep (std::uint64_t hash, std::uint64_t value) noexcept
    {
        return Fnv1a::fold (hash, value);
    }
} // namespace

MorphEngine::MorphEngine (MorphServices& morphServices, ShaperAudioProcessor& owningProcessor) noexcept
    : services (morphServices)
    , processor (owningProcessor)
{
}

void MorphEngine::retireCellTables (int cell)
{
    if (cell < 0 || cell >= morphCellCount || cellSet.cellTables[(size_t) cell] == nullptr)
        return;
    cellSet.retiredCellTables.push_back (
        { (std::uint32_t) cellSet.morphSequence, std::move (cellSet.cellTables[(size_t) cell]) });
}

void MorphEngine::publishMorphCells()
{
    services.checkPublicationGuarded();
    // The tick, the post-edit refresh, prepare and the mode change publish; the offline engine
    // step blends from the snapshot they left and never publishes one (this frees retired sets).
    jassert (!services.onRenderingThread());
    auto& cells = cellSet;

    // A retired set may be freed once the audio side holds a newer snapshot, or, while no block
    // renders, once a newer one is published: a starting block takes it before reading a cell.
    const auto seen = (std::uint32_t) cells.morphSeenSequence.load();
    const bool idle = services.renderingIdle();
    const auto published = (std::uint32_t) cells.morphSequence;
    auto& retired = cells.retiredCellTables;
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [&] (const MorphCells::Retired& entry)
                                   { return entry.retiredAt < seen || (idle && entry.retiredAt < published); }),
                   retired.end());

    // While audio runs the morph step leaves the blend to the audio side, which can blend only
    // cells that are prepared and baked: that happens here, before the set goes out.
    services.prepareCellsForAudioBlend();

    std::uint64_t hash = hashStart;
    hash = hashStep (hash, cells.cellsRevision);
    hash = hashStep (hash, cells.morphHeld != 0 ? 1u : 0u);
    hash = hashStep (hash, cells.paramMask);
    for (int cell = 0; cell < morphCellCount; ++cell)
    {
        hash = hashStep (hash, cells.hasState[(size_t) cell] != 0 ? 1u : 0u);
        hash =
            hashStep (hash, (std::uint64_t) reinterpret_cast<std::uintptr_t> (cells.cellTables[(size_t) cell].get()));
    }
    if (hash == cells.morphHash && cells.published)
        return;

    auto*& slot = cells.exchange.backSlot();
    if (slot == nullptr)
    {
        cells.snapshots.push_back (std::make_unique<MorphCellSnapshot>());
        slot = cells.snapshots.back().get();
    }

    auto& snapshot = *slot;
    snapshot.hasState = cells.hasState;
    snapshot.filledCount = (int) std::count_if (cells.hasState.begin(), cells.hasState.end(),
                                                [] (std::uint8_t state) { return state != 0; });
    snapshot.morphHeld = cells.morphHeld;
    for (int cell = 0; cell < morphCellCount; ++cell)
    {
        snapshot.cellTables[(size_t) cell] = cells.cellTables[(size_t) cell].get();
        snapshot.cellFloats[(size_t) cell] = cells.preparedFloats[(size_t) cell];
        snapshot.cellBytes[(size_t) cell] = cells.preparedBytes[(size_t) cell];
    }
    snapshot.paramItems = cells.preparedItems;
    snapshot.paramMask = cells.paramMask;
    snapshot.cellsRevision = cells.cellsRevision;
    snapshot.presence = cells.presence;
    snapshot.bandCounts = cells.bandCounts;
    snapshot.presenceUnion = cells.presenceUnion;
    snapshot.snapshotSequence = ++cells.morphSequence;

    newestSet = &snapshot;
    cells.exchange.publish();
    cells.morphHash = hash;
    cells.published = true;
}

} // namespace shaper
