#include "curve/BakeScratch.h"

#include "curve/CurveModel.h"

#include <juce_core/juce_core.h>

namespace shaper::model
{

namespace
{
    // The plain pointer is what every lookup reads: a trivially destructible thread_local, so
    // reading it never registers anything at thread exit (which would allocate). Only a thread
    // that creates its scratch touches the owning holder, whose destructor frees it at thread exit.
    thread_local BakeScratch* ownScratch = nullptr;
    thread_local bool threadIsRealtime = false;

    struct OwnScratchHolder
    {
        std::unique_ptr<BakeScratch> scratch;

        ~OwnScratchHolder() { ownScratch = nullptr; }
    };

    BakeScratch* createOwnScratch()
    {
        thread_local OwnScratchHolder holder;
        if (holder.scratch == nullptr)
            holder.scratch = std::make_unique<BakeScratch>();
        ownScratch = holder.scratch.get();
        return ownScratch;
    }

    std::unique_ptr<float[]> zeroedBuffer (int size)
    {
        return std::unique_ptr<float[]> (new float[(std::size_t) size]());
    }
} // namespace

BakeScratch::BakeScratch()
{
    lowPass.reserve();
    for (auto& record : boundTables)
    {
        record.table = zeroedBuffer (tableSize);
        record.input = zeroedBuffer (tableSize);
    }
    for (auto& record : belowCurves)
        record.values = zeroedBuffer (tableSize);
    blendSaved = zeroedBuffer (blendBufferSize);
    blendResult = zeroedBuffer (blendBufferSize);
    baseLayer.values = zeroedBuffer (baseLayerPointCount);
    for (auto& side : quantizedSides)
        side.values = zeroedBuffer (baseLayerPointCount);
}

BakeScratch::~BakeScratch() = default;

BakeScratch* BakeScratch::forThread (const CurveModel& curve, bool preferScope) noexcept
{
    if (preferScope && curve.bakeScope.scopeScratch != nullptr)
        return curve.bakeScope.scopeScratch;
    if (curve.attachedScratch != nullptr)
        return curve.attachedScratch;
    if (ownScratch != nullptr)
        return ownScratch;

    if (threadIsRealtime)
    {
        // Creating the workspace here would allocate about a megabyte on a thread that must not
        // allocate: the caller should have attached the processor's scratch.
        jassertfalse;
        return nullptr;
    }

    try
    {
        return createOwnScratch();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

BakeScratch* BakeScratch::existingForThisThread() noexcept
{
    return ownScratch;
}

void BakeScratch::setThreadRealtime (bool realtime) noexcept
{
    threadIsRealtime = realtime;
}

bool BakeScratch::isThreadRealtime() noexcept
{
    return threadIsRealtime;
}

bool isOwnerThread (ThreadIdentity stored) noexcept
{
    return stored != noThread && stored == currentThreadIdentity();
}

} // namespace shaper::model
