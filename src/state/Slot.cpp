/*
 * Looks up, numbers and copies the algorithm instances of a two-sided slot, and checks its routing
 * against the built-in bender routing. Instances are tied to assigns and wheel bindings by uid,
 * and one uid may sit on both sides when copyInstanceToSide has placed it there. Lookups skip the
 * alt side while hasAlt is false, but nextInstanceUid still counts it, so switching alt back on
 * brings no clash with a new uid. The functions work on the slot in memory and leave renumbering
 * and deriving assigns to the sides' own methods.
 */
#include "state/Slot.h"

#include "chain/algo/AlgoRegistry.h"
#include "state/DefaultPadRoutes.h"

#include <algorithm>
#include <limits>

namespace shaper::slot
{

namespace
{
    constexpr int maxUidCandidates = 16;
    // One above the worst bound score, 4 + 2 + 1 = 7, so an instance without an assign sorts
    // behind those that have one.
    constexpr int unassignedScore = 8;

    bool isCmdAxis (int axis)
    {
        return axis == 2 || axis == 3;
    }

    bool isSecondAxis (int axis)
    {
        return axis == 1 || axis == 3;
    }

    struct UidCandidate
    {
        int uid;
        int score;
        // Position of first discovery, main before alt; it settles equal scores, since std::sort
        // alone does not keep their order.
        int order;
    };

    /** How directly a side's assigns point at an instance: CMD axes count 4, the alt side 2 and
        the second axis of a face 1; without a bound assign 8. */
    int candidateScore (const Slot::Side& side, bool onAlt, int uid)
    {
        int best = unassignedScore;
        for (const auto& assign : side.assigns)
            if (assign.bound && assign.inst == uid)
                best = std::min (best, (isCmdAxis (assign.axis) ? 4 : 0) + (onAlt ? 2 : 0) +
                                           (isSecondAxis (assign.axis) ? 1 : 0));
        return best;
    }
} // namespace

AlgoInstance* Slot::findInstance (int uid)
{
    if (auto* instance = main.findInstance (uid))
        return instance;
    return hasAlt ? alt.findInstance (uid) : nullptr;
}

const AlgoInstance* Slot::findInstance (int uid) const
{
    // The cast is sound because the other overload only searches and changes nothing.
    return const_cast<Slot*> (this)->findInstance (uid);
}

std::int32_t Slot::nextInstanceUid() const
{
    std::int32_t largest = 0;
    for (const auto* side : { &main, &alt })
        for (const auto& instance : side->instances)
            largest = std::max (largest, instance.uid);

    if (largest < std::numeric_limits<std::int32_t>::max())
        return largest + 1;

    // One more than the largest would overflow: take the smallest free positive uid instead.
    // Among n instances one of 1..n+1 is always free, so the search ends.
    const auto inUse = [this] (std::int32_t uid)
    { return main.findInstance (uid) != nullptr || alt.findInstance (uid) != nullptr; };
    std::int32_t candidate = 1;
    while (inUse (candidate))
        ++candidate;
    return candidate;
}

// Algorithm ids must match in order. Instance values, assigns, the alt side and the wheel play no
// part, so a slot with edited controls still counts as default.
bool Slot::isDefaultSegmentRouting() const
{
    const auto bender = defaultPadRoute (benderId);
    if (main.kind != bender.main.kind || main.instances.size() != bender.main.instances.size())
        return false;
    for (int i = 0; i < main.instances.size(); ++i)
        if (main.instances.getReference (i).algoId != bender.main.instances.getReference (i).algoId)
            return false;
    return true;
}

bool Slot::dropStaleWheelBindings()
{
    bool changed = false;
    for (auto& binding : wheel)
    {
        if (!binding.bound)
            continue;
        // The lookup honours hasAlt, so a binding to an instance found only on a switched-off alt
        // side is dropped as well.
        const auto* instance = findInstance (binding.inst);
        const auto* desc = instance != nullptr ? instance->descriptor() : nullptr;
        if (desc != nullptr && binding.rank >= 0 && binding.rank < desc->controlCount)
            continue;
        binding = WheelBinding{};
        changed = true;
    }
    return changed;
}

int Slot::instanceUidFor (bool onAlt, int axis, const juce::String& algoId) const
{
    std::array<UidCandidate, maxUidCandidates> candidates{};
    int count = 0;

    const auto collect = [&] (const Side& side, bool sideIsAlt)
    {
        if (side.kind == ringFace)
            return;
        for (const auto& instance : side.instances)
        {
            // Uid 0 is skipped because 0 is the answer for "none".
            if (instance.algoId != algoId || instance.unknown || instance.uid == 0)
                continue;
            const int score = candidateScore (side, sideIsAlt, instance.uid);
            // An instance on both sides is one candidate with its better score. When the array is
            // full, new uids are passed over but known ones can still improve.
            auto* known = std::find_if (candidates.begin(), candidates.begin() + count,
                                        [&] (const UidCandidate& c) { return c.uid == instance.uid; });
            if (known != candidates.begin() + count)
                known->score = std::min (known->score, score);
            else if (count < maxUidCandidates)
            {
                candidates[(size_t) count] = { instance.uid, score, count };
                ++count;
            }
        }
    };
    collect (main, false);
    if (hasAlt)
        collect (alt, true);

    if (count == 0)
        return 0;
    if (count == 1)
        return candidates[0].uid;

    std::sort (candidates.begin(), candidates.begin() + count,
               [] (const UidCandidate& a, const UidCandidate& b)
               { return a.score != b.score ? a.score < b.score : a.order < b.order; });

    // Halving a score drops its second-axis point and leaves the face and side: 0 main, 1 alt, 2
    // main CMD, 3 alt CMD. Axis 2 on alt wants 3, which scores 6 and 7 give; an unassigned 8 gives
    // 4 and never matches.
    const int wanted = (isCmdAxis (axis) ? 2 : 0) + (onAlt ? 1 : 0);
    for (int i = 0; i < count; ++i)
        if (candidates[(size_t) i].score / 2 == wanted)
            return candidates[(size_t) i].uid;

    // With no assign on the wanted face, first axes take the best candidate and second axes the
    // next one; the minimum keeps the index inside the list.
    return candidates[(size_t) std::min (count - 1, isSecondAxis (axis) ? 1 : 0)].uid;
}

bool Slot::copyInstanceToSide (bool toAlt, int uid)
{
    if (!hasAlt || uid == 0)
        return false;

    auto& destination = toAlt ? alt : main;
    const auto& source = toAlt ? main : alt;
    // Tested before the face kind and capacity, so repeating a copy succeeds even when the
    // destination is full.
    if (destination.findInstance (uid) != nullptr)
        return true;

    const auto* instance = source.findInstance (uid);
    if (destination.kind == ringFace || source.kind == ringFace || instance == nullptr ||
        destination.instances.size() >= maxAlgosOnFace (padFace))
        return false;

    // Only the instance list grows; the destination's assigns stay as they were until the side is
    // normalised.
    destination.instances.add (*instance);
    return true;
}

Slot conformSegmentSlot (const Slot& slot)
{
    const auto bender = defaultPadRoute (Slot::benderId);
    auto conformed = slot;
    // Each side is measured against the same side of the bender. A switched-off alt side is copied
    // unchanged.
    conformed.main.conformToFace (bender.main);
    if (conformed.hasAlt)
        conformed.alt.conformToFace (bender.alt);
    return conformed;
}

} // namespace shaper::slot
