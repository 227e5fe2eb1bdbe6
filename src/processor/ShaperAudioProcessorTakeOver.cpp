// What the curve bridge's take-over asks of ShaperAudioProcessor: the morph cells' exchange, and
// what a merge into a running glide keeps because lanes, pads or the motion replay drive it.
// Audio thread only; nothing here allocates or frees.

#include "processor/ProcessorServices.h"

#include <algorithm>

namespace shaper
{

// keepMotionNodes gathers up to slotsPerSide uids and writes the settled ones into an array of
// motionSlots entries, with no bounds test of its own; equal sizes keep those writes inside the
// array.
static_assert (CurveBridgeServices::motionSlots == MotionCapture::slotsPerSide);

void ShaperAudioProcessor::BridgeServices::takeOverMorphCells() noexcept
{
    auto& cells = processor.morph().cells();
    // Without a newly published set the cells in use and their sequence stay as they are.
    if (cells.exchange.take())
    {
        cells.current = cells.exchange.frontSlot();
        // The sequence is stored after the pointer it describes is in place; 0 stands for an empty
        // front slot.
        cells.morphSeenSequence.store (cells.current != nullptr ? cells.current->snapshotSequence : 0);
    }
}

// Fills uids from the front and returns how many were written. Entries past that count keep what
// the caller had in them, so only the first count may be read.
int ShaperAudioProcessor::BridgeServices::laneDrivenUids (
    int stage, int layer, const model::CurveModel& curve, bool segments,
    std::array<std::uint32_t, pool::maxSlots>& uids) const noexcept
{
    const auto& slotPool = segments ? processor.slotPools.segmentPool() : processor.slotPools.nodePool();
    std::array<int, pool::maxSlots> slots{};
    const int count = processor.stageModel.collectClaims (slotPool, stage, layer, curve, false, segments, slots);
    for (int k = 0; k < count; ++k)
        uids[(size_t) k] = (std::uint32_t) slotPool.keyOf (slots[(size_t) k]) & model::CurveModel::maxNodeUid;
    return count;
}

// Sets bits and clears none, so marks add to what the caller passes in. masks is indexed by the op
// slot within curve, with one bit for each control: control 3 of the op in slot 2 sets 8 in
// masks[2].
void ShaperAudioProcessor::BridgeServices::markLaneBoundControls (
    int stage, int layer, const model::CurveModel& curve,
    std::array<std::uint32_t, model::CurveModel::maxOpSlots>& masks) const noexcept
{
    const auto mark = [&] (std::uint32_t uid, int control)
    {
        // A lane may still name an op this curve does not hold; the lookup is then negative and
        // the mark is dropped.
        const int k = curve.opSlotIndex (uid);
        if (k >= 0 && control >= 0 && control < 8)
            masks[(size_t) k] |= 1u << control;
    };

    if (processor.pads().arePadLanesActive())
        for (int pad = 0; pad < padlane::numPads; ++pad)
            for (int lane = 0; lane < padlane::numLanes; ++lane)
            {
                const auto& record =
                    processor.pads().stagePads (stage).lanes[(size_t) StagePadLanes::laneIndex (pad, layer, lane)];
                if (record.parameter == nullptr)
                    continue;
                // Uid and control come out of a single loaded word, so they belong to the same
                // route even when it is changed meanwhile.
                const auto route = padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed));
                if (route.isComplete())
                    mark (route.uid, route.control);
            }

    // A binding caught while it is being rewritten marks nothing; the next take-over sees it whole.
    std::array<int, pool::maxSlots> slots{};
    const int count =
        processor.stageModel.collectClaims (processor.slotPools.segmentPool(), stage, layer, curve, false, true, slots);
    for (int k = 0; k < count; ++k)
    {
        const int slot = slots[(size_t) k];
        PadSystem::LaneBindingSnapshot binding;
        // The range test has to come first, as the slot number picks the binding to copy.
        if (slot >= PadSystem::laneBindingCount ||
            !PadSystem::copyLaneBinding (processor.pads().laneBinding (slot), binding) || !binding.custom)
            continue;
        for (const auto word : binding.words)
        {
            std::uint32_t uid = 0;
            int control = 0;
            if (PadSystem::boundOpControl (word, uid, control))
                mark (uid, control);
        }
    }
}

// Carries what the motion replay is driving from audioModel into target. Nodes whose motion has
// settled are not copied: target keeps its own values for them, and their uids go to the caller
// through settled, with the count as the result.
int ShaperAudioProcessor::BridgeServices::keepMotionNodes (
    int stage, int layer, const model::CurveModel& audioModel, model::CurveModel& target,
    std::array<std::uint32_t, CurveBridgeServices::motionSlots>& settled) noexcept
{
    // Collected first: the settle test drops the slots it finds settled.
    std::array<std::uint32_t, MotionCapture::slotsPerSide> moving{};
    int movingCount = 0;
    for (int k = 0; k < MotionCapture::slotsPerSide; ++k)
    {
        const auto& slot = processor.motion().audioSlot (stage, k);
        if (slot.active == 0 || slot.layer != layer || slot.uid == 0)
            continue;
        // Segments are copied at once, since they have no settle test. A node uid is gathered once
        // even if several slots carry it, so it is asked about once.
        if (slot.kind == MotionCapture::segmentKind)
            target.copySegmentRecipeFrom (audioModel, slot.uid);
        else if (slot.kind == MotionCapture::nodeKind &&
                 std::find (moving.begin(), moving.begin() + movingCount, slot.uid) == moving.begin() + movingCount)
            moving[(size_t) movingCount++] = slot.uid;
    }

    int settledCount = 0;
    for (int k = 0; k < movingCount; ++k)
    {
        const auto uid = moving[(size_t) k];
        if (processor.motion().nodeMotionSettled (stage, layer, uid))
            settled[(size_t) settledCount++] = uid;
        else
            target.copyNodeFrom (audioModel, uid);
    }
    return settledCount;
}

} // namespace shaper
