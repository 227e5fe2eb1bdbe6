// Frame banks of FrameGrid: the check for missing frame storage, its allocation, and the
// publication that copies a stage's frame grid into a bank and hands it to the audio side.

#include "processor/frames/FrameGrid.h"

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <optional>

namespace shaper
{

namespace
{
    constexpr int tablePoints = CurveTable::totalPointCount;
    static_assert (tablePoints == model::CurveModel::baseTableSize, "a frame table holds one table's points");

    void copyPoints (CurveTable& target, const float* points) noexcept
    {
        std::copy (points, points + CurveTable::coarsePointCount, target.coarse);
        std::copy (points + CurveTable::coarsePointCount, points + tablePoints, target.fine);
    }

    void copyPoints (CurveTable& target, const CurveTable& source) noexcept
    {
        std::copy (source.coarse, source.coarse + CurveTable::coarsePointCount, target.coarse);
        std::copy (source.fine, source.fine + CurveTable::finePointCount, target.fine);
    }

    bool layerNeedsStorage (const model::CurveModel& layer)
    {
        return (!layer.frames.empty() && layer.needsPreallocation()) || layer.baseTableNeedsReserve();
    }

    FrameSignature frameSignatureOf (const StageRecord& record, std::int32_t ghostEdits)
    {
        const auto& layerA = record.layers[0];
        const auto& ghost = record.frames.ghost;
        FrameSignature signature;
        signature.framesRevision = layerA.framesRevision;
        signature.frameCount = layerA.frameCount();
        signature.hasGhost = ghost.curve != nullptr;
        signature.ghostRevision = ghost.editRevision + ghost.stamp + ghostEdits;
        signature.ghostX = ghost.gridX;
        signature.ghostY = ghost.gridY;
        signature.ghostCell = signature.hasGhost ? ghost.cell : -1;
        signature.anySaved = signature.frameCount > 0;
        return signature;
    }
} // namespace

void FrameGrid::needsFrameStorage (bool& flag) const
{
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& record = processor.stageArea().stage (stage);
        const auto& frames = record.frames;
        const int saved = record.layers[0].frameCount();
        const auto* ghost = frames.ghost.curve.get();

        const bool short_ = layerNeedsStorage (record.layers[0]) || layerNeedsStorage (record.layers[1]) ||
                            (ghost != nullptr && !ghost->frames.empty() && ghost->needsPreallocation()) ||
                            (saved >= 2 && (frames.gridFrameTables == nullptr ||
                                            record.audio.gridFrameSet.load (std::memory_order_acquire) == nullptr ||
                                            !record.players[0].ensureTables())) ||
                            (saved >= 1 && (frames.frameBakeBuffer.empty() || frames.frameMorphScratch == nullptr ||
                                            frameGridCaches[(size_t) stage].tables == nullptr));
        if (short_)
            flag = true;
    }
}

void FrameGrid::ensureFrameBanks()
{
    // Offline, the rendering thread's model work captures ghosts and changes frame lists between
    // ticks, so even the test for missing storage runs under the edit lock; in realtime rendering
    // only this thread writes the model and the test needs no lock.
    std::optional<ShaperAudioProcessor::EditLock> lock;
    if (services.offlineRenderingSeen())
        lock.emplace (processor);
    bool needed = false;
    needsFrameStorage (needed);
    if (!needed)
        return;

    if (!lock.has_value())
        lock.emplace (processor);
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& record = processor.stageArea().stage (stage);
        auto& frames = record.frames;
        for (auto& layer : record.layers)
        {
            layer.reserveBaseTable();
            if (!layer.frames.empty())
                layer.preallocate();
        }
        if (frames.ghost.curve != nullptr && !frames.ghost.curve->frames.empty())
            frames.ghost.curve->preallocate();

        const int saved = record.layers[0].frameCount();
        if (saved >= 2 && frames.gridFrameTables == nullptr)
        {
            frames.gridFrameTables = std::make_unique<FrameSet>();
            resetFrameTables (*frames.gridFrameTables);
        }
        // Layer A's player plays the grid's frames; it gets its frame sets before the audio side
        // can find the grid set, and never gives them back.
        if (saved >= 2)
            record.players[0].allocateFrameSets();
        auto& audio = record.audio;
        if (saved >= 2 && audio.gridFrameSetStorage == nullptr)
        {
            // Announced only once filled; the audio side writes it from then on.
            audio.gridFrameSetStorage = std::make_unique<FrameSet>();
            resetFrameTables (*audio.gridFrameSetStorage);
            audio.gridFrameSet.store (audio.gridFrameSetStorage.get(), std::memory_order_release);
        }
        if (saved >= 1)
        {
            // The filled cells' tables, so that an offline frame morph finds them allocated.
            auto& cache = frameGridCaches[(size_t) stage];
            if (cache.tables == nullptr)
            {
                cache.tables = std::make_unique<FrameSet>();
                cache.valid = false;
            }
            if (frames.frameBakeBuffer.empty())
                frames.frameBakeBuffer.assign ((size_t) tablePoints, 0.0f);
            if (frames.frameMorphScratch == nullptr)
            {
                // Also the curve a ghost captured on the audio thread takes: its storage is ready.
                frames.frameMorphScratch = std::make_unique<model::CurveModel>();
                frames.frameMorphScratch->reserveStorage();
                frames.frameMorphScratch->reserveBaseTable();
            }
        }
    }
}

const FrameSet* FrameGrid::frameGridTables (int stage) const noexcept
{
    if (stage < 0 || stage >= numStages)
        return nullptr;
    return processor.stageArea().stage (stage).frames.gridFrameTables.get();
}

void FrameGrid::publishStageFrames (int stage)
{
    publishFrames (stage, GridSide::message);
}

void FrameGrid::publishStageFramesOffline (int stage)
{
    publishFrames (stage, GridSide::offline);
}

void FrameGrid::publishFrames (int stage, GridSide side)
{
    if (stage < 0 || stage >= numStages)
        return;
    services.checkPublicationGuarded();

    auto& record = processor.stageArea().stage (stage);
    auto& frames = record.frames;
    const FrameSignature signature =
        frameSignatureOf (record, processor.model().edits().stages[(size_t) stage].ghostRevision);
    if (frames.signatureStored && frames.publishedSignature == signature)
        return;

    // A stage that never had a saved frame has nothing the audio side could play from a bank.
    if (!signature.anySaved && !frames.everPublished)
    {
        frames.publishedSignature = signature;
        frames.signatureStored = true;
        return;
    }

    if (!mayAllocate (side))
        for (const auto& frame : record.layers[0].frames)
            if (frame.set && !frame.baked)
            {
                // Its lazy bake would allocate a table; the next publication tries again.
                frames.bankMisses.fetch_add (1);
                return;
            }
    FrameBank*& slot = frames.bankExchange.backSlot();
    if (slot == nullptr)
    {
        if (!mayAllocate (side))
        {
            // The signature stays unstored, so the next publication tries again.
            frames.bankMisses.fetch_add (1);
            return;
        }
        frames.banks.push_back (FrameBank::create());
        slot = frames.banks.back().get();
    }

    auto& bank = *slot;
    auto& layerA = record.layers[0];
    auto& ghost = frames.ghost;
    const bool hasGhost = ghost.curve != nullptr;
    if (hasGhost)
    {
        CurveTable::makeBlank (bank.ghostTable);
        ghost.curve->bake (bank.ghostTable, nullptr);
        bank.ghostTable.setFlagWord (CurveTable::flagFineValid);
        bank.ghostTable.identity = false;
    }
    else
    {
        CurveTable::makeBlank (bank.ghostTable);
    }

    FrameTableRefs filled;
    frameGridTables (layerA, stage, filled, side);
    const int ghostCell = hasGhost ? ghost.cell : -1;
    for (int cell = 0; cell < framesPerSet; ++cell)
    {
        auto& target = bank.frames[(size_t) cell];
        const auto source = frameCellSource (layerA, cell / frameGridSide, cell % frameGridSide, ghostCell,
                                             &bank.ghostTable, CurveTable::identityTable(), filled);
        if (source.values != nullptr)
            copyPoints (target, source.values);
        else
            copyPoints (target, *source.table);
        target.setFlagWord (CurveTable::flagFineValid);
        target.identity = source.table == &CurveTable::identityTable();
    }

    std::uint16_t savedMask = 0;
    for (int n = 0; n < std::min ((int) layerA.frames.size(), framesPerSet); ++n)
        if (layerA.frames[(size_t) n].set && layerA.frames[(size_t) n].curve != nullptr)
            savedMask = std::uint16_t (savedMask | (1u << n));

    bank.hasGhost = hasGhost ? 1 : 0;
    bank.ghostX = hasGhost ? ghost.gridX : 0.0f;
    bank.ghostY = hasGhost ? ghost.gridY : 0.0f;
    bank.ghostCell = ghostCell;
    bank.savedCount = signature.frameCount;
    bank.slotCount = (int) layerA.frames.size();
    bank.anySaved = signature.anySaved ? 1 : 0;
    bank.savedMask = savedMask;
    bank.sequence = ++frames.bankCounter;

    frames.bankExchange.publish();
    frames.everPublished = true;
    frames.publishedSignature = signature;
    frames.signatureStored = true;

    // Later publications find their bank ready and never allocate.
    if (mayAllocate (side) && frames.bankExchange.backSlot() == nullptr)
    {
        frames.banks.push_back (FrameBank::create());
        frames.bankExchange.backSlot() = frames.banks.back().get();
    }
}

} // namespace shaper
