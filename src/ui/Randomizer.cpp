/*
 * Drives randomisation of curves and warp pads. A roll expands its target into candidates, drops
 * the held ones, groups the rest by stage and passes each group to rollGroup, then records the
 * outcome as a snapshot. A step takes the same candidate list and writes a stored snapshot back.
 * Both first reconcile the target's history with the current state, and both run under the
 * processor's edit lock inside one whole-state undo step. Holds are two bit masks indexed by
 * stage, so moving or clearing a stage must update the masks and drop the histories that mention
 * it.
 */
#include "ui/Randomizer.h"

#include "params/ChangeOrigin.h"
#include "parts/PartFiles.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/grid/GridTopology.h"
#include "processor/history/History.h"
#include "processor/links/LinkManager.h"
#include "state/StateTreeKeys.h"

namespace shaper
{

namespace
{
    constexpr int stageCount = 12;
    constexpr int padsPerStage = 5;
    constexpr int tamePad = 6;
    constexpr int curveLinkGroup = 1;
    const juce::Identifier holdsType{ "RANDHOLD" };
    const juce::Identifier curvesKey{ "curves" };
    const juce::Identifier padsKey{ "pads" };
    using statekeys::partPayloadType;

    /** The pad's place among a stage's five pad bits, or -1. */
    int padSlot (int pad) noexcept
    {
        // Pads 0 to 3 keep their own number as slot and pad 6 takes slot 4, so five bits per stage
        // are enough. Pads 4, 5 and anything else give -1.
        if (pad >= 0 && pad < padsPerStage - 1)
            return pad;
        return pad == tamePad ? padsPerStage - 1 : -1;
    }

    // Stage 3, layer 1 gives bit 7; the highest, stage 11 layer 1, is bit 23 and fits the 32-bit
    // mask. Only the lowest bit of layer counts. These positions are saved by writeHolds, so
    // changing the formula would shift the holds in stored states.
    int curveBit (int stage, int layer) noexcept
    {
        return stage >= 0 && stage < stageCount ? stage * 2 + (layer & 1) : -1;
    }

    // Stage 2, pad 6 gives 2 * 5 + 4 = 14. The last position, stage 11 slot 4, is 59, which is why
    // the pad mask needs 64 bits.
    int padBit (int stage, int pad) noexcept
    {
        const int slot = padSlot (pad);
        return stage >= 0 && stage < stageCount && slot >= 0 ? stage * padsPerStage + slot : -1;
    }

    // With no message manager in existence there is no thread to compare against, and the call
    // counts as allowed.
    bool offMessageThread()
    {
        const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        return manager != nullptr && !manager->isThisTheMessageThread();
    }

    parts::Address addressOf (int stage, int layer, int pad)
    {
        parts::Address address;
        address.stage = stage;
        address.layer = layer;
        address.pad = pad;
        return address;
    }

    // Adds the curve first and then pads 0 to 3, five candidates per stage. Snapshots are matched
    // to candidates by position, so this order has to stay the same between a roll and a later
    // step.
    void appendCandidates (std::vector<Randomizer::Candidate>& list, int stage, int layer)
    {
        list.push_back ({ parts::curve, addressOf (stage, layer, 0) });
        for (int pad = 0; pad < 4; ++pad)
            list.push_back ({ parts::warpPad, addressOf (stage, layer, pad) });
    }
} // namespace

//==============================================================================
juce::String Randomizer::Target::key() const
{
    // Mode and newAlgorithms are left out of the key, so rolls of the same place with different
    // settings share one history. For all stages the stage number is left out too.
    const auto number = [] (int value) { return juce::String (value); };
    switch (kind)
    {
    case 0:
        return "c/" + number (stage) + "/" + number (layer);
    case 1:
        return "p/" + number (stage) + "/" + number (layer) + "/" + number (pad);
    case 2:
        return "s/" + number (stage) + "/" + number (layer);
    case 3:
        return "a/" + number (layer);
    default:
        return {};
    }
}

// Pad numbers are shown from 1: pad 2 with new algorithms reads "Randomize pad 3 + algorithms". A
// curve has no algorithms to rearrange, so its name ignores the flag.
juce::String Randomizer::undoName (const Target& target)
{
    const juce::String suffix = target.newAlgorithms == 1 ? " + algorithms" : "";
    switch (target.kind)
    {
    case 0:
        return "Randomize curve";
    case 1:
        return "Randomize pad " + juce::String (target.pad + 1) + suffix;
    case 2:
        return "Randomize stage" + suffix;
    case 3:
        return "Randomize all stages" + suffix;
    default:
        return "Randomize";
    }
}

bool Randomizer::Snapshot::sameContent (const Snapshot& other) const
{
    // The size check comes first because the loop below indexes both part lists with the same i.
    if (parts.size() != other.parts.size() || stages != other.stages)
        return false;
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts::treeToBlock (parts[i]) != parts::treeToBlock (other.parts[i]))
            return false;
    return true;
}

Randomizer::Randomizer (ShaperAudioProcessor& processor)
    : owner (processor)
{
}

//==============================================================================
std::vector<Randomizer::Candidate> Randomizer::collectCandidates (const Target& target) const
{
    std::vector<Candidate> list;
    switch (target.kind)
    {
    case 0:
        list.push_back ({ parts::curve, addressOf (target.stage, target.layer, 0) });
        break;
    case 1:
        // The pad is clamped to 0-3, so 5 would address pad 3. Pad 6 is excluded beforehand,
        // otherwise the clamp would turn it into pad 3 as well.
        if (target.pad != tamePad)
            list.push_back (
                { parts::warpPad, addressOf (target.stage, target.layer, juce::jlimit (0, 3, target.pad)) });
        break;
    case 2:
        appendCandidates (list, target.stage, target.layer);
        break;
    case 3:
        // Stages are visited in ascending order, which keeps each stage's candidates adjacent as
        // the grouping in roll requires.
        for (int stage = 0; stage < stageCount; ++stage)
            if (owner.grid().isCreatedOrOutOfRange (stage))
                appendCandidates (list, stage, target.layer);
        break;
    default:
        break;
    }
    return list;
}

// A candidate is also held when its counterpart on a linked stage is held: if stages 2 and 5 are
// linked, a hold on stage 5's curve keeps stage 2's curve from rolling. Pads use the same link
// group, and a pad hold covers both layers because its bit has no layer.
bool Randomizer::isHeld (const Candidate& candidate) const
{
    const auto& address = candidate.address;
    const auto heldAt = [this, &candidate, &address] (int stage)
    { return candidate.kind == parts::curve ? isCurveHeld (stage, address.layer) : isPadHeld (stage, address.pad); };
    if (heldAt (address.stage))
        return true;
    for (int linked : owner.links().state().linkedStages (curveLinkGroup, address.stage))
        if (heldAt (linked))
            return true;
    return false;
}

// Captures every candidate it is given, held or not, so that parts[i] and stages[i] always belong
// to candidates[i].
Randomizer::Snapshot Randomizer::takeSnapshot (const std::vector<Candidate>& candidates, std::uint64_t seed)
{
    Snapshot snapshot;
    snapshot.seed = seed;
    const auto state = parts::stateForParts (owner);
    for (const auto& candidate : candidates)
    {
        snapshot.parts.push_back (
            parts::capturePart (owner, state, candidate.kind, candidate.address, "randomize", juce::String()));
        snapshot.stages.push_back (candidate.address.stage);
    }
    return snapshot;
}

void Randomizer::syncHistory (History& history, const Snapshot& current)
{
    const int count = (int) history.snapshots.size();
    const bool indexValid = history.index >= 0 && history.index < count;
    // The current index is tried before the search. Two entries can have equal content, and
    // searching straight away would move the index to the newer one.
    if (indexValid && history.snapshots[(size_t) history.index].sameContent (current))
        return;
    // Searches from the newest entry, so among duplicates the latest one becomes the index. This
    // catches states reached without step, for example by an undo.
    for (int i = count - 1; i >= 0; --i)
    {
        if (history.snapshots[(size_t) i].sameContent (current))
        {
            history.index = i;
            return;
        }
    }
    // Edited by hand since that roll: the entry takes the edit, so stepping away and back returns
    // to it rather than to the rolled values.
    if (indexValid && history.snapshots[(size_t) history.index].stages == current.stages)
    {
        auto& entry = history.snapshots[(size_t) history.index];
        entry.parts = current.parts;
        entry.stages = current.stages;
    }
}

void Randomizer::applySnapshotPart (const Candidate& candidate, const juce::ValueTree& part)
{
    // The part tree wraps its data: the payload is the first child of the payload-type child. If
    // either is absent the lookup gives an invalid tree and the part is left as it is.
    const auto payload = part.getChildWithName (partPayloadType).getChild (0);
    const auto& kind = parts::kindInfo (candidate.kind);
    if (!payload.isValid() || kind.apply == nullptr)
        return;
    const ChangeOrigin origin (ChangeOrigin::userEdit);
    kind.apply (owner, payload, candidate.address, nullptr);
}

// Checks the stages stored in the snapshots rather than the key, so an all-stages history is
// dropped too as soon as one of its entries includes either stage.
void Randomizer::forgetHistoriesTouching (int stageA, int stageB)
{
    for (auto it = histories.begin(); it != histories.end();)
    {
        bool touches = false;
        for (const auto& snapshot : it->second.snapshots)
            for (int stage : snapshot.stages)
                touches = touches || stage == stageA || stage == stageB;
        // Erasing invalidates the iterator, so the loop continues from the one erase returns.
        it = touches ? histories.erase (it) : std::next (it);
    }
}

//==============================================================================
Randomizer::Result Randomizer::roll (const Target& target, std::uint64_t seed)
{
    Result result;
    result.seed = seed;
    if (offMessageThread())
    {
        result.message = "not the message thread";
        return result;
    }
    // The unsigned cast turns a negative stage into a huge number, so one comparison rejects both
    // ends. The all-stages target skips the check because it ignores the stage field.
    if (target.kind != 3 && (unsigned) target.stage >= (unsigned) stageCount)
    {
        result.message = "no such stage";
        return result;
    }

    const ShaperAudioProcessor::EditLock lock (owner);
    const auto candidates = collectCandidates (target);
    std::vector<std::vector<Candidate>> groups;
    for (const auto& candidate : candidates)
    {
        if (isHeld (candidate))
            continue;
        // Compares only with the last group, which is enough because candidates of one stage are
        // adjacent. Held ones were skipped above, so no group is ever empty and front() is valid.
        if (groups.empty() || groups.back().front().address.stage != candidate.address.stage)
            groups.emplace_back();
        groups.back().push_back (candidate);
    }
    if (groups.empty())
    {
        // An empty candidate list, such as for pad 6 or an unknown kind, is told apart from a list
        // in which everything is held.
        result.message = candidates.empty() ? "nothing to roll" : "held";
        return result;
    }

    // The subscript creates the history if needed, so it comes after the early returns; a refused
    // roll leaves no empty entry behind.
    auto& history = histories[target.key()];
    // Taken before rollGroup writes anything. On the first roll it becomes entry 0, the state that
    // stepping back can return to.
    const auto before = takeSnapshot (candidates, 0);
    if (history.snapshots.empty())
    {
        history.snapshots.push_back (before);
        history.index = 0;
    }
    else
    {
        syncHistory (history, before);
    }

    // Opened before the first group is rolled, so that the changes of all groups end up in one
    // undo step.
    shaper::History::WholeStateStep wholeStep (owner.history());
    juce::Random rng;
    // One generator serves all groups in turn, so the values a stage receives also depend on the
    // draws made for the stages before it.
    rng.setSeed ((juce::int64) splitMix64 (seed));
    bool changed = false;
    for (const auto& group : groups)
    {
        const auto [groupChanged, attempts] = rollGroup (group, target, rng);
        // Reports the largest number of attempts any group needed, not the sum.
        result.attempts = std::max (result.attempts, attempts);
        if (!groupChanged)
            continue;
        changed = true;
        for (const auto& candidate : group)
            if (candidate.kind == parts::curve)
                owner.frames().captureGhost (candidate.address.stage, candidate.address.layer == 1 ? 1 : 0);
    }
    // One changed group is enough for success. If none changed, nothing is pushed or appended,
    // though the entry made or updated from the state before the roll stays.
    if (!changed)
    {
        result.message = "loudness";
        return result;
    }

    if (wholeStep.push (undoName (target)))
    {
        owner.history().recaptureBaseline();
        owner.history().notifyStateRestored();
    }
    result.ok = true;

    // The new entry goes to the end even after stepping back; later entries are kept, and the
    // index jumps past them to the new one.
    history.snapshots.push_back (takeSnapshot (candidates, seed));
    // With a limit of 21, the starting state and 20 rolls fit; the next roll drops the starting
    // state.
    while ((int) history.snapshots.size() > maxSnapshots)
        history.snapshots.erase (history.snapshots.begin());
    history.index = (int) history.snapshots.size() - 1;
    return result;
}

Randomizer::Result Randomizer::rollNew (const Target& target)
{
    // The drawn seed comes back in the result, so a caller can pass it to roll to start from the
    // same random sequence.
    return roll (target, (std::uint64_t) generator.nextInt64());
}

Randomizer::Result Randomizer::step (const Target& target, int delta)
{
    Result result;
    if (offMessageThread())
    {
        result.message = "not the message thread";
        return result;
    }
    // Uses find so that a step never creates a history. For targets that name a stage, an existing
    // history also implies that roll accepted the stage number.
    const auto found = histories.find (target.key());
    if (found == histories.end() || found->second.snapshots.empty())
    {
        result.message = "no history";
        return result;
    }
    auto& history = found->second;

    const ShaperAudioProcessor::EditLock lock (owner);
    const auto candidates = collectCandidates (target);
    // Must precede the index arithmetic, since it may move the index to another entry or store a
    // manual edit in the current one.
    syncHistory (history, takeSnapshot (candidates, 0));

    const int next = history.index + delta;
    if (next < 0 || next >= (int) history.snapshots.size())
    {
        result.message = next < 0 ? "start" : "end";
        return result;
    }
    const auto& snapshot = history.snapshots[(size_t) next];
    std::vector<int> stages;
    for (const auto& candidate : candidates)
        stages.push_back (candidate.address.stage);
    // Parts are applied by position, so the stage lists must match exactly. Creating a stage after
    // an all-stages roll makes the lists differ, and the step is refused before anything is
    // written.
    if (snapshot.stages != stages)
    {
        result.message = "the stages changed since that roll";
        return result;
    }

    shaper::History::WholeStateStep wholeStep (owner.history());
    // Holds are checked at the time of the step: a part held since the roll keeps its current
    // value while the others change.
    for (size_t i = 0; i < candidates.size(); ++i)
        if (!isHeld (candidates[i]))
            applySnapshotPart (candidates[i], snapshot.parts[i]);
    if (wholeStep.push (undoName (target) + (delta < 0 ? " (back)" : " (forward)")))
    {
        owner.history().recaptureBaseline();
        owner.history().notifyStateRestored();
    }
    history.index = next;
    result.ok = true;
    result.seed = snapshot.seed;
    return result;
}

Randomizer::HistoryInfo Randomizer::historyInfo (const Target& target) const
{
    const auto found = histories.find (target.key());
    if (found == histories.end())
        return {};
    return { (int) found->second.snapshots.size(), found->second.index };
}

//==============================================================================
bool Randomizer::isCurveHeld (int stage, int layer) const noexcept
{
    const int bit = curveBit (stage, layer);
    // The shift binds tighter than the mask, so this reads bit number "bit". An out-of-range stage
    // counts as not held.
    return bit >= 0 && (held.curves >> bit & 1u) != 0;
}

void Randomizer::setCurveHeld (int stage, int layer, bool on) noexcept
{
    const int bit = curveBit (stage, layer);
    if (bit >= 0)
        held.curves = on ? held.curves | (1u << bit) : held.curves & ~(1u << bit);
}

bool Randomizer::isPadHeld (int stage, int pad) const noexcept
{
    const int bit = padBit (stage, pad);
    return bit >= 0 && (held.pads >> bit & 1u) != 0;
}

void Randomizer::setPadHeld (int stage, int pad, bool on) noexcept
{
    const int bit = padBit (stage, pad);
    // The shifted 1 has to be 64 bits wide, as pad bits reach 59.
    if (bit >= 0)
        held.pads = on ? held.pads | (std::uint64_t{ 1 } << bit) : held.pads & ~(std::uint64_t{ 1 } << bit);
}

void Randomizer::swapStages (int a, int b) noexcept
{
    if (a < 0 || a >= stageCount || b < 0 || b >= stageCount || a == b)
        return;
    // Stage a's curve holds are copied first because the loop overwrites them before they are
    // written to b.
    const bool curvesA[2] = { isCurveHeld (a, 0), isCurveHeld (a, 1) };
    for (int layer = 0; layer < 2; ++layer)
    {
        setCurveHeld (a, layer, isCurveHeld (b, layer));
        setCurveHeld (b, layer, curvesA[layer]);
    }
    for (int pad : { 0, 1, 2, 3, tamePad })
    {
        const bool heldA = isPadHeld (a, pad);
        setPadHeld (a, pad, isPadHeld (b, pad));
        setPadHeld (b, pad, heldA);
    }
    // Histories are keyed by stage number and would describe the wrong stage after the swap, so
    // they are dropped rather than moved.
    forgetHistoriesTouching (a, b);
}

void Randomizer::clearStage (int stage) noexcept
{
    if (stage < 0 || stage >= stageCount)
        return;
    for (int layer = 0; layer < 2; ++layer)
        setCurveHeld (stage, layer, false);
    for (int pad : { 0, 1, 2, 3, tamePad })
        setPadHeld (stage, pad, false);
    forgetHistoriesTouching (stage, stage);
}

juce::ValueTree Randomizer::writeHolds() const
{
    if (held.curves == 0 && held.pads == 0)
        return {};
    juce::ValueTree tree (holdsType);
    // The masks are stored as signed 64-bit values; the highest bit used is 59, so the sign bit
    // stays clear.
    if (held.curves != 0)
        tree.setProperty (curvesKey, (juce::int64) held.curves, nullptr);
    if (held.pads != 0)
        tree.setProperty (padsKey, (juce::int64) held.pads, nullptr);
    return tree;
}

// Replaces both masks outright: a root without the child, or with one property absent, clears the
// corresponding holds instead of keeping the old ones. Histories are not touched.
void Randomizer::readHolds (const juce::ValueTree& root)
{
    const auto tree = root.getChildWithName (holdsType);
    held.curves = (std::uint32_t) (juce::int64) tree.getProperty (curvesKey, (juce::int64) 0);
    held.pads = (std::uint64_t) (juce::int64) tree.getProperty (padsKey, (juce::int64) 0);
}

} // namespace shaper
