/*
 * Rolls random values, and on request new algorithms, for the curves and warp pads of one stage,
 * and keeps a roll only if its loudness is acceptable. rollGroup drives the work: it captures the
 * pads, then builds trials on copies of the curve until one passes or maxAttempts is reached.
 * Within a trial, rollPad turns a pad into a payload tree, while curves go through the segment
 * randomiser. measureLoudness judges the copy, and an accepted trial is then written to the owner.
 * The juce::Random passed down is shared state: adding, removing or reordering a draw changes what
 * a seed produces.
 */
#include "ui/Randomizer.h"

#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "curve/SegmentRandomiser.h"
#include "params/ChangeOrigin.h"
#include "parts/PartFiles.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/model/StageModel.h"
#include "state/AlgoInstance.h"
#include "state/FaceKinds.h"
#include "state/Slot.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"

#include <cmath>
#include <cstring>

namespace shaper
{

// How a roll draws: every draw comes from the roll generator, in a fixed order, so that one seed on
// one state always gives the same values and the same number of attempts.

namespace
{
    using statekeys::padValuesType;
    using statekeys::padValueType;
    using statekeys::partPayloadType;
    using statekeys::slotType;

    // algorithmPool leaves this category out, so a new arrangement does not add such an algorithm
    // to a pad. One that already sits on a pad still gets its values rolled when the arrangement
    // is kept.
    constexpr int tameCategory = 3;
    // A loudness outside these bounds (dB for a test sine through the curve) rejects an attempt.
    constexpr float quietestLevel = -19.5f;
    // As gain factors the bounds are about 0.11 and 7.5, from 10^(-19.5/20) and 10^(17.5/20). A
    // level exactly on a bound still passes.
    constexpr float loudestLevel = 17.5f;
    // The share of continuous draws that use a control's whole range instead of its sweet spot.
    constexpr float wholeRangeShare = 0.08f;

    // Turns a pad number into an index in the slot bank. The tame pad has index 4 to itself; other
    // numbers are clamped to 0..3 rather than rejected. The result is used unchecked as an array
    // index, so the bank must have room for index 4.
    int holdSlotOf (int pad) noexcept
    {
        if (pad == slot::Slot::tameId)
            return 4;
        return juce::jlimit (0, 3, pad);
    }

    // Pairs a rolled payload with the bank index it belongs to, so that applyRolledPads can match
    // its values against the ops of that pad and look up what the pad held before.
    struct RolledPad
    {
        int holdSlot = 0;
        juce::ValueTree payload;
    };

    /** Draws an index into the pool whatever happens, then moves that algorithm onto the side when
        the side still has room. */
    void addRandomAlgorithm (slot::Slot& slot, slot::Slot::Side& side, std::vector<const algo::AlgoDesc*>& pool,
                             juce::Random& rng)
    {
        // The bound is at least 1 because nextInt needs a positive range. With an empty pool the
        // draw gives index 0, which the check below discards, yet the generator has advanced just
        // as it would for a successful pick.
        const int index = rng.nextInt (std::max (1, (int) pool.size()));
        if (pool.empty() || side.instances.size() >= slot::maxAlgosOnFace (side.kind))
            return;
        const auto* algorithm = pool[(size_t) index];
        // Taking the entry out of the pool keeps an algorithm from being picked twice in one
        // arrangement, including once on each side, because the caller passes the same pool for
        // both.
        pool.erase (pool.begin() + index);

        slot::AlgoInstance instance;
        instance.algoId = algorithm->id;
        instance.resetToDefaults();
        // The uid ties rolled values to this instance: rollInstanceValues writes it into the
        // entries and applyRolledPads compares it with the op's instance id. It therefore has to
        // be set before values are rolled.
        instance.uid = slot.nextInstanceUid();
        side.instances.add (instance);
    }

    // Lists what a new arrangement may pick from. Entries without an id, entries with a segment
    // recipe, the tame category and the audio-rate algorithms are left out. The pool holds
    // pointers into the registry, so erasing from it does not change the registry, and the
    // registry's order decides which algorithm a drawn index means.
    std::vector<const algo::AlgoDesc*> algorithmPool()
    {
        std::vector<const algo::AlgoDesc*> pool;
        for (const auto& algorithm : algo::registry())
            if (algorithm.id != nullptr && algorithm.id[0] != 0 && algorithm.segmentRecipe == 0 &&
                algorithm.category != tameCategory && !Randomizer::isAudioRate (algorithm.id))
                pool.push_back (&algorithm);
        return pool;
    }

    // Searches both sides of every pad in the bank, without regard to hasAlt, because
    // applyRolledPads resets controls per algorithm and must know whether another pad still uses
    // it.
    bool routesAlgorithm (const slot::PadBank& bank, const juce::String& id)
    {
        for (const auto& routing : bank)
            for (const auto* side : { &routing.main, &routing.alt })
                for (const auto& instance : side->instances)
                    if (instance.algoId == id)
                        return true;
        return false;
    }

    /** The test curve takes the rolled routings, the rolled values, and the defaults of every
        algorithm a rolled pad stopped routing. */
    void applyRolledPads (model::CurveModel& curve, const slot::PadBank& oldSlots, const slot::PadBank& testSlots,
                          const std::vector<RolledPad>& rolledPads)
    {
        // The new routing goes in before the ops are listed, so that the list describes the rolled
        // pads and not the ones they replace. The values below are then set through the uids of
        // those ops.
        curve.applyPadRouting (testSlots);
        const auto ops = curve.opsWithLiveValues();
        for (const auto& pad : rolledPads)
        {
            const auto values = pad.payload.getChildWithName (padValuesType);
            for (const auto& op : ops)
            {
                if (op.padSlot != pad.holdSlot)
                    continue;
                // Instance uid and algorithm id must both match, so a value meant for one instance
                // does not reach another one on the same pad. The rank is the control index that
                // rollInstanceValues stored.
                for (const auto& value : values)
                    if (value.hasType (padValueType) && (int) value[statekeys::padValueInstanceKey] == op.instanceId &&
                        value[statekeys::padValueAlgoKey].toString() == juce::String (op.algoId))
                        curve.setOpControl (op.uid, (int) value[statekeys::padValueRankKey],
                                            (float) (double) value[statekeys::padValueKey]);
            }

            // The old bank tells which algorithms the pad used before the roll. If pad 0 held A
            // and now holds B, the controls of A return to their defaults, unless A is still
            // routed on some pad of the new bank. setAlgoControl addresses an algorithm by id and
            // not by instance, which is why the whole bank is searched first.
            const auto& old = oldSlots[(size_t) pad.holdSlot];
            for (const auto* side : { &old.main, &old.alt })
            {
                for (const auto& instance : side->instances)
                {
                    const auto* algorithm = algo::find (instance.algoId.toRawUTF8());
                    if (algorithm == nullptr || algorithm->segmentRecipe != 0 ||
                        routesAlgorithm (testSlots, instance.algoId))
                        continue;
                    for (int control = 0; control < algorithm->controlCount; ++control)
                        curve.setAlgoControl (algorithm->id, control, algorithm->controls[(size_t) control].def);
                }
            }
        }
    }

    // Lets the segment randomiser continue the roll generator's sequence: the seed goes out as a
    // plain 64-bit state and the resulting state is put back. Without the write-back, a second
    // curve in the same trial would start from the same seed as the first.
    void randomizeWith (model::CurveModel& curve, juce::Random& rng, int mode)
    {
        auto state = (std::uint64_t) rng.getSeed();
        model::randomizeSegments (curve, state, mode, 1.0f);
        rng.setSeed ((juce::int64) state);
    }
} // namespace

//==============================================================================
const std::array<const char*, 4> Randomizer::audioRateAlgorithms{ "warp.sub", "noise.breath", "noise.jitter",
                                                                  "noise.erode" };

// Compares the full id, case included. The answer has two effects: such an algorithm stays out of
// the pool for new arrangements, and where it is already routed its controls roll to their neutral
// value if they have one.
bool Randomizer::isAudioRate (const juce::String& algorithm)
{
    for (const auto* id : audioRateAlgorithms)
        if (algorithm == id)
            return true;
    return false;
}

// A row gives the algorithm id, the control index, a label, the low and high ends of the preferred
// range, and the chance that a toggle comes up on. Toggles ignore low and high, and other controls
// ignore the chance. The table is built on first use and then stays in place, so the pointers
// handed out by findSweetSpot remain valid.
const std::vector<Randomizer::SweetSpot>& Randomizer::sweetSpots()
{
    static const std::vector<SweetSpot> rows{
        { "warp.sync", 0, "SYNC", 1.0f, 5.0f, 0.0f },        { "warp.sync", 1, "ANCHOR", -1.0f, 0.0f, 0.0f },
        { "warp.sync", 2, "SKEW", -0.5f, 0.5f, 0.0f },       { "warp.sync", 3, "FOLD", 0.0f, 1.0f, 0.3f },
        { "warp.quantize", 0, "STEP", 10.0f, 28.0f, 0.0f },  { "warp.wiggle", 0, "HZ", 1.0f, 8.0f, 0.0f },
        { "warp.wiggle", 1, "AMP", 0.05f, 0.4f, 0.0f },      { "warp.coil", 0, "SLEW", 0.1f, 0.6f, 0.0f },
        { "warp.coil", 1, "AMOUNT", 0.5f, 1.5f, 0.0f },      { "warp.coil", 2, "FOCUS", 0.0f, 6.0f, 0.0f },
        { "warp.coil", 3, "CURL", 1.0f, 2.0f, 0.0f },        { "warp.coil", 4, "PIVOT", -1.0f, 1.0f, 0.0f },
        { "xform.stretch", 0, "X", -0.6f, 0.6f, 0.0f },      { "xform.stretch", 1, "Y", -0.6f, 0.6f, 0.0f },
        { "xform.stretch", 2, "ANCHOR", -1.0f, 0.0f, 0.0f }, { "xform.radial", 0, "R", -0.6f, 0.6f, 0.0f },
        { "xform.radial", 1, "ANCHOR", -1.0f, 0.0f, 0.0f },  { "xform.skew", 0, "SKX", -0.6f, 0.6f, 0.0f },
        { "xform.skew", 1, "SKY", -0.6f, 0.6f, 0.0f },       { "xform.skew", 2, "ANCHOR", -1.0f, 0.0f, 0.0f },
        { "warp.gamma", 0, "GAMMA", -0.7f, 0.7f, 0.0f },     { "warp.gamma", 1, "ANCHOR", -1.0f, 0.0f, 0.0f },
        { "warp.ripple", 0, "RATE", 1.0f, 8.0f, 0.0f },      { "warp.ripple", 1, "AMT", 0.05f, 0.4f, 0.0f },
        { "warp.comb", 0, "RATE", 1.0f, 8.0f, 0.0f },        { "warp.comb", 1, "AMT", 0.1f, 0.6f, 0.0f },
        { "warp.harmonic", 0, "H3", -0.6f, 0.6f, 0.0f },     { "warp.harmonic", 1, "H5", -0.6f, 0.6f, 0.0f },
        { "warp.xcrush", 0, "XCR", 6.0f, 24.0f, 0.0f },      { "warp.bounce", 0, "BNC", 0.1f, 0.7f, 0.0f },
        { "curve.lp", 0, "LP", 0.1f, 0.6f, 0.0f },           { "curve.rotate", 0, "ROT", -0.5f, 0.5f, 0.0f },
        { "tame.squeeze", 0, "SQUEEZE", 0.1f, 0.7f, 0.0f },  { "tame.squeeze", 1, "FIT", 0.0f, 1.0f, 0.0f },
        { "tame.squeeze", 2, "DEGREE", 2.0f, 6.0f, 0.0f },   { "tame.pull", 0, "PULL", 0.1f, 0.7f, 0.0f },
        { "tame.gravity", 0, "GRAVITY", 0.1f, 0.8f, 0.0f },  { "tame.round", 0, "RADIUS", 0.02f, 0.3f, 0.0f },
        { "tame.round", 1, "AMOUNT", 0.5f, 1.0f, 0.0f },     { "tame.iron", 0, "REACH", 0.1f, 0.6f, 0.0f },
        { "tame.iron", 1, "EDGE", 0.1f, 0.5f, 0.0f },        { "tame.taylor", 0, "AMOUNT", 0.1f, 0.7f, 0.0f },
        { "tame.taylor", 1, "FIT", 0.0f, 1.0f, 0.0f },       { "tame.taylor", 2, "ORDER", 1.0f, 5.0f, 0.0f },
        { "tame.taylor", 3, "FUND", 0.0625f, 0.5f, 0.0f },   { "filter.hp", 0, "CUT", 0.05f, 0.5f, 0.0f },
        { "filter.morpho", 0, "WIDTH", -0.5f, 0.5f, 0.0f },  { "tame.slew", 0, "SLEW", 0.1f, 0.6f, 0.0f },
        { "tame.soften", 0, "ZERO", 0.0f, 0.5f, 0.0f },      { "tame.soften", 1, "ENDS", 0.7f, 1.0f, 0.0f },
        { "fold.pulse", 0, "DEPTH", 0.1f, 0.6f, 0.0f },      { "fold.pulse", 1, "WIDTH", 0.2f, 0.8f, 0.0f },
        { "fold.pulse", 2, "COUNT", 2.0f, 8.0f, 0.0f },      { "warp.cheby", 0, "AMT", -0.5f, 0.5f, 0.0f },
        { "warp.cheby", 1, "ORDER", 2.0f, 7.0f, 0.0f },      { "warp.pinch", 0, "FOCUS", -0.7f, 0.7f, 0.0f },
        { "warp.pinch", 1, "PINCH", -0.6f, 0.6f, 0.0f },     { "warp.mirror", 0, "PIVOT", 0.0f, 0.9f, 0.0f },
        { "warp.foldback", 0, "GAIN", 0.1f, 0.6f, 0.0f },    { "warp.foldback", 1, "THRESH", 0.4f, 1.0f, 0.0f },
        { "warp.foldback", 2, "FOLDS", 2.0f, 8.0f, 0.0f },   { "quantize.soft", 0, "TERRACE", 0.2f, 0.8f, 0.0f },
        { "quantize.soft", 1, "STEPS", 4.0f, 16.0f, 0.0f },  { "fold.softsat", 0, "AMT", 0.2f, 0.9f, 0.0f },
        { "fold.softsat", 1, "DRIVE", 1.0f, 6.0f, 0.0f },    { "warp.paint", 0, "REACH", 0.15f, 0.7f, 0.0f },
        { "warp.paint", 1, "BALANCE", -0.8f, 0.8f, 0.0f },   { "warp.paint", 2, "MIX", 0.5f, 1.0f, 0.0f },
        { "warp.paint", 3, "ORDER", 3.0f, 8.0f, 0.0f },      { "warp.paint", 4, "FLAT", 0.0f, 1.0f, 0.2f },
        { "warp.shapeof", 0, "TARGET", 0.0f, 2.0f, 0.0f },   { "warp.shapeof", 1, "AMOUNT", 0.2f, 0.8f, 0.0f },
        { "warp.shapeof", 2, "ORDER", 3.0f, 9.0f, 0.0f },    { "warp.shapeof", 3, "FLAT", 0.0f, 1.0f, 0.2f },
        { "filter.vowel", 0, "VOWEL", 0.0f, 4.0f, 0.0f },    { "filter.vowel", 1, "DEPTH", 0.2f, 0.8f, 0.0f },
        { "filter.vowel", 2, "SHIFT", 0.8f, 1.25f, 0.0f },   { "filter.vowel", 3, "FLAT", 0.0f, 1.0f, 0.2f },
        { "noise.grain", 0, "AMOUNT", 0.03f, 0.25f, 0.0f },  { "noise.grain", 1, "DENSITY", 4.0f, 9.0f, 0.0f },
        { "noise.grain", 2, "SEED", 0.0f, 65535.0f, 0.0f },  { "noise.latch", 0, "COLOR", 0.2f, 1.0f, 0.0f },
        { "noise.latch", 1, "LEVEL", 0.03f, 0.25f, 0.0f },   { "noise.latch", 2, "SEED", 0.0f, 65535.0f, 0.0f },
        { "warp.sub", 0, "DEPTH", 0.2f, 0.7f, 0.0f },        { "warp.sub", 1, "TONE", 0.0f, 1.0f, 0.0f },
        { "noise.breath", 0, "PLACE", 0.0f, 1.0f, 0.0f },    { "noise.breath", 1, "AMOUNT", 0.05f, 0.4f, 0.0f },
        { "noise.breath", 2, "COLOR", 0.2f, 1.0f, 0.0f },    { "noise.breath", 3, "TRACK", -1.0f, 0.5f, 0.0f },
        { "noise.jitter", 0, "FREQ", 7.64f, 12.97f, 0.0f },  { "noise.jitter", 1, "AMOUNT", 0.1f, 0.6f, 0.0f },
        { "noise.erode", 0, "FREQ", 7.64f, 12.97f, 0.0f },   { "noise.erode", 1, "AMOUNT", 0.2f, 0.8f, 0.0f },
        { "noise.erode", 2, "BLEND", 0.0f, 1.0f, 0.0f },     { "noise.erode", 3, "WIDTH", 0.5f, 2.0f, 0.0f },
        { "noise.erode", 4, "STEREO", 0.0f, 0.6f, 0.0f },
    };
    return rows;
}

// Matches on id and control index; the label in the row is not compared, so reordering an
// algorithm's controls means renumbering its rows here. The first match wins. A null result is
// normal and makes rollControlValue fall back to its generic range.
const Randomizer::SweetSpot* Randomizer::findSweetSpot (const juce::String& algorithm, int control)
{
    for (const auto& row : sweetSpots())
        if (row.control == control && algorithm == row.algorithm)
            return &row;
    return nullptr;
}

// The SplitMix64 mixing step as a pure function. It relies on unsigned arithmetic wrapping at 64
// bits, and since each stage can be inverted, two different seeds cannot give the same result.
std::uint64_t Randomizer::splitMix64 (std::uint64_t seed) noexcept
{
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Randomizer::rollControlValue (const algo::AlgoDesc& algorithm, int control, juce::Random& rng)
{
    // Three numbers are drawn for a control of any kind, although a toggle needs just u3 and the
    // others need u1 and u2. Changing a control's kind or its sweet spot thus leaves the draws of
    // the controls after it in place.
    const float u1 = rng.nextFloat();
    const float u2 = rng.nextFloat();
    const float u3 = rng.nextFloat();
    const auto& param = algorithm.controls[(size_t) control];
    const auto* row = findSweetSpot (algorithm.id, control);

    float value = 0.0f;
    if (param.kind == algo::ControlKind::toggle)
    {
        value = u3 < (row != nullptr ? row->toggleProbability : 0.5f) ? 1.0f : 0.0f;
    }
    else
    {
        // Without a sweet spot the middle half of the range is used: a control from 0 to 10 rolls
        // between 2.5 and 7.5.
        float low = param.min + (param.max - param.min) / 4.0f;
        float high = param.max - (param.max - param.min) / 4.0f;
        // This test comes before the sweet spot, so about 8 rolls in 100 can leave even a listed
        // range. With u1 = 0.05 a control from 0 to 10 whose sweet spot is 2 to 4 rolls over 0 to
        // 10.
        if (u1 < wholeRangeShare)
        {
            low = param.min;
            high = param.max;
        }
        else if (row != nullptr)
        {
            low = row->low;
            high = row->high;
        }
        // For example, a stepped control with a range of 2 to 6 and u2 = 0.9 gives 2 + 4 * 0.9 =
        // 5.6, which rounds to 6. The clamp follows the rounding because a rounded value, or a
        // table row wider than the control, could fall outside the control's limits.
        value = low + (high - low) * u2;
        if (param.kind == algo::ControlKind::stepped)
            value = std::round (value);
        value = value < param.min ? param.min : std::min (param.max, value);
    }

    float neutral = 0.0f;
    // The neutral value replaces the result after the draws have been made, so audio-rate
    // algorithms use up as many random numbers as others do.
    if (isAudioRate (algorithm.id) && param.neutralIfAny (neutral))
        value = neutral;
    return value;
}

// Appends one entry per control to values, in control order. An unknown algorithm, one with a
// segment recipe or one without controls adds nothing and draws nothing.
void Randomizer::rollInstanceValues (const slot::AlgoInstance& instance, juce::Random& rng, juce::ValueTree& values)
{
    const auto* algorithm = algo::find (instance.algoId.toRawUTF8());
    if (algorithm == nullptr || algorithm->segmentRecipe != 0 || algorithm->controlCount <= 0)
        return;
    for (int control = 0; control < algorithm->controlCount; ++control)
    {
        const float value = rollControlValue (*algorithm, control, rng);
        juce::ValueTree entry (padValueType);
        // The position is 0 whichever pad is rolled, like the slot id that rollPad writes for a
        // new arrangement. The real pad travels separately, as the address rollGroup passes when
        // it applies the payload.
        entry.setProperty (statekeys::padValuePositionKey, 0, nullptr);
        entry.setProperty (statekeys::padValueInstanceKey, instance.uid, nullptr);
        entry.setProperty (statekeys::padValueAlgoKey, juce::String (algorithm->id), nullptr);
        entry.setProperty (statekeys::padValueControlKey, juce::String (algorithm->controls[(size_t) control].name),
                           nullptr);
        entry.setProperty (statekeys::padValueRankKey, control, nullptr);
        entry.setProperty (statekeys::padValueKey, (double) value, nullptr);
        values.appendChild (entry, nullptr);
    }
}

juce::ValueTree Randomizer::rollPad (const juce::ValueTree& startPart, int pad, const Target& target, juce::Random& rng,
                                     slot::Slot& rolledSlot)
{
    // Works on a copy, so the captured start part stays intact and the next attempt begins from
    // the same state. If the part has no payload or no slot, the result is an invalid tree and no
    // random number has been drawn.
    auto payload = startPart.getChildWithName (partPayloadType).getChild (0).createCopy();
    const auto slotTree = payload.getChildWithName (slotType);
    if (!slotTree.isValid())
        return {};

    auto routing = slot::readSlot (slotTree);
    if (target.newAlgorithms == 1)
    {
        routing = rollArrangement (routing, rng);
        auto written = slot::writeSlot (routing);
        written.setProperty (statekeys::slotIdKey, 0, nullptr);
        // The index is read before the removal so that the new slot takes the old one's place
        // among the payload's children.
        const int position = payload.indexOf (slotTree);
        payload.removeChild (position, nullptr);
        payload.addChild (written, position, nullptr);
    }

    // Uids already rolled are remembered across both sides. An instance with uid 0 is never
    // treated as a repeat, so it gets its own values each time it occurs.
    juce::ValueTree values (padValuesType);
    juce::Array<int> seenUids;
    const auto rollSide = [&] (const slot::Slot::Side& side)
    {
        for (const auto& instance : side.instances)
        {
            // An instance placed on both sides (same uid) gets one set of values.
            if (instance.uid != 0)
            {
                if (seenUids.contains (instance.uid))
                    continue;
                seenUids.add (instance.uid);
            }
            rollInstanceValues (instance, rng, values);
        }
    };
    rollSide (routing.main);
    if (routing.hasAlt)
        rollSide (routing.alt);

    // The old values must go before the new ones are appended. getChildWithName returns the first
    // match, so a leftover node would hide the rolled values from applyRolledPads.
    const auto oldValues = payload.getChildWithName (padValuesType);
    if (oldValues.isValid())
        payload.removeChild (oldValues, nullptr);
    payload.appendChild (values, nullptr);

    // This id is set after the payload was built, so it reaches the caller through rolledSlot but
    // does not appear in the payload.
    routing.id = juce::jlimit (0, 3, pad);
    rolledSlot = routing;
    return payload;
}

// Keeps the rest of the original slot, such as hasAlt, and refills its two sides. The main side
// gets one algorithm, and a second one in 40 % of rolls; an enabled alt side gets one in half of
// them and otherwise stays empty. With u1 = 0.3 and u2 = 0.7 that means two tries on main and none
// on alt.
slot::Slot Randomizer::rollArrangement (const slot::Slot& original, juce::Random& rng)
{
    auto pool = algorithmPool();
    auto rolled = original;
    rolled.main = {};
    rolled.alt = {};
    rolled.main.kind = slot::padFace;
    rolled.alt.kind = slot::padFace;

    const float u1 = rng.nextFloat();
    const float u2 = rng.nextFloat();
    addRandomAlgorithm (rolled, rolled.main, pool, rng);
    if (u1 < 0.4f)
        addRandomAlgorithm (rolled, rolled.main, pool, rng);
    if (rolled.hasAlt && u2 < 0.5f)
        addRandomAlgorithm (rolled, rolled.alt, pool, rng);

    // These steps wait until both sides are filled. The slot began as a copy of the original, so
    // its wheel bindings date from instances that have just been replaced.
    rolled.main.normalise();
    rolled.alt.normalise();
    rolled.dropStaleWheelBindings();
    return rolled;
}

// Sends one full sine period at amplitudes 0.1 and 0.5 through the curve and compares output RMS
// with input RMS in dB. A curve y = x gives 0 dB at both, and y = 2x gives about 6 dB. Two
// amplitudes are used because a nonlinear curve can treat soft and loud input very differently.
Randomizer::Loudness Randomizer::measureLoudness (model::CurveModel& curve)
{
    Loudness loudness;
    loudness.finite = true;
    constexpr int count = 512;
    const double amplitudes[2] = { 0.1, 0.5 };
    for (int a = 0; a < 2; ++a)
    {
        double sum = 0.0;
        double squares = 0.0;
        for (int k = 0; k < count; ++k)
        {
            // The half-step offset places the 512 points symmetrically around the period and keeps
            // x = 0 itself from being sampled.
            const double x = std::sin ((k + 0.5) * juce::MathConstants<double>::twoPi / count) * amplitudes[a];
            const double y = curve.evaluate ((float) x);
            loudness.finite = loudness.finite && std::isfinite (y);
            sum += y;
            squares += y * y;
        }
        const double mean = sum / count;
        // Subtracting the squared mean removes a constant offset, so a curve that just outputs DC
        // counts as silent. Rounding can push the difference slightly below zero, where the square
        // root would give NaN, hence the maximum with 0. The 1e-9 floor below does the same for
        // the logarithm: silence at amplitude 0.1 reads about -157 dB.
        const double rms = std::sqrt (std::max (squares / count - mean * mean, 0.0));
        const auto level = (float) (20.0 * std::log10 (std::max (rms, 1e-9) / (amplitudes[a] / std::sqrt (2.0))));
        loudness.levels[(size_t) a] = level;
        loudness.finite = loudness.finite && std::isfinite (level);
    }
    return loudness;
}

bool Randomizer::loudnessAcceptable (const Loudness& loudness) noexcept
{
    // This check has to come first: a NaN level compares false against both bounds and would
    // otherwise be accepted.
    if (!loudness.finite)
        return false;
    for (float level : loudness.levels)
        if (level < quietestLevel || level > loudestLevel)
            return false;
    return true;
}

//==============================================================================
std::pair<bool, int> Randomizer::rollGroup (const std::vector<Candidate>& group, const Target& target,
                                            juce::Random& rng)
{
    // The group must not be empty, and its first candidate decides the stage for all of them.
    const int stage = group.front().address.stage;
    auto& base = owner.model().curveForEdit (stage, target.layer);

    // This vector, curveSeeds and rolledPayloads run parallel to group by index; entries that do
    // not fit a candidate's kind keep their initial value.
    std::vector<juce::ValueTree> starts (group.size());
    bool hasPads = false;
    for (const auto& candidate : group)
        hasPads = hasPads || candidate.kind == parts::warpPad;
    if (hasPads)
    {
        const auto state = parts::stateForParts (owner);
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i].kind == parts::warpPad)
                starts[i] = parts::capturePart (owner, state, parts::warpPad, group[i].address, "pre", juce::String());
    }
    // Read once before the attempts: each trial starts from this bank, and applyRolledPads
    // compares against it to find algorithms that lost their routing.
    const auto oldSlots = slot::readStageSlots (owner.model().slotRoutingTree(), stage);

    std::vector<juce::int64> curveSeeds (group.size());
    std::vector<juce::ValueTree> rolledPayloads (group.size());
    std::vector<RolledPad> rolledPads;
    for (int attempt = 1; attempt <= maxAttempts; ++attempt)
    {
        // Curve and slots are copied afresh so that nothing from a rejected attempt carries over.
        // The generator is not reset, which is why the next attempt draws different values.
        model::CurveModel test (base);
        auto testSlots = oldSlots;
        rolledPads.clear();
        std::fill (rolledPayloads.begin(), rolledPayloads.end(), juce::ValueTree());
        for (size_t i = 0; i < group.size(); ++i)
        {
            const auto& candidate = group[i];
            if (candidate.kind == parts::warpPad)
            {
                slot::Slot rolledSlot;
                RolledPad rolled{ holdSlotOf (candidate.address.pad),
                                  rollPad (starts[i], candidate.address.pad, target, rng, rolledSlot) };
                // A pad with nothing to roll is passed over without failing the attempt; it keeps
                // its old slot in the trial.
                if (!rolled.payload.isValid())
                    continue;
                testSlots[(size_t) rolled.holdSlot] = rolledSlot;
                rolledPayloads[i] = rolled.payload;
                rolledPads.push_back (std::move (rolled));
            }
            else
            {
                // The seed is noted before the draws, because replaying the roll later needs the
                // generator's state from this point.
                curveSeeds[i] = rng.getSeed();
                randomizeWith (test, rng, target.mode);
            }
        }
        // Runs after the last candidate so that testSlots is complete. Otherwise an algorithm
        // dropped by one pad could be reset although a later pad in the group had just picked it
        // up.
        if (!rolledPads.empty())
            applyRolledPads (test, oldSlots, testSlots, rolledPads);

        if (!loudnessAcceptable (measureLoudness (test)))
            continue;

        const auto applyPad = parts::kindInfo (parts::warpPad).apply;
        for (size_t i = 0; i < group.size(); ++i)
        {
            const auto& candidate = group[i];
            if (candidate.kind == parts::curve)
            {
                // Replaying the accepted attempt's draws on the real curve gives the tested shape,
                // and leaves the roll generator where the attempt left it.
                juce::Random replay;
                replay.setSeed (curveSeeds[i]);
                {
                    // The inner block ends this origin before commitCurveEdit is called.
                    const ChangeOrigin origin (ChangeOrigin::randomiserRoll);
                    randomizeWith (owner.model().curveForEdit (stage, candidate.address.layer), replay, target.mode);
                }
                owner.model().commitCurveEdit (stage, candidate.address.layer == 1 ? 1 : 0, -1.0f);
            }
            else if (rolledPayloads[i].isValid() && applyPad != nullptr)
            {
                const ChangeOrigin origin (ChangeOrigin::userEdit);
                applyPad (owner, rolledPayloads[i], candidate.address, nullptr);
            }
        }
        return { true, attempt };
    }
    // When no attempt passes, no rolled value or payload has been applied, but the generator has
    // moved on by the draws of the failed attempts.
    return { false, maxAttempts };
}

} // namespace shaper
