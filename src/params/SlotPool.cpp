/*
 * Lends a fixed set of host parameter slots to integer keys, so that a slot's lanes carry the
 * values and names of its current key. A change of claims edits a copy from currentTable, stores
 * it with install and then calls applyChangeRule, which has the owner push values for slots with a
 * new key. Values go out through pushNormalised, which leaves an echo stamp, and notifications
 * come back through handleHostChange, which uses that stamp to tell an echo from a host touch. A
 * touch on a claimed slot locks it against eviction by claim and is passed to the owner.
 */
#include "params/SlotPool.h"

#include "chain/TreeValues.h"
#include "engine/StageId.h"
#include "params/ChangeOrigin.h"
#include "params/DeferredHostWrites.h"
#include "params/ParameterWrites.h"
#include "params/PoolLaneParam.h"
#include "params/ProgrammaticChange.h"
#include "state/StateTreeKeys.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace shaper::pool
{

namespace
{
    // Raised with the programmatic depth around every value write a pool makes, so that the
    // synchronous notification of the pool's own write is recognised on its thread.
    thread_local std::int32_t poolWriteDepth = 0;

    struct PoolWriteScope
    {
        PoolWriteScope() noexcept { ++poolWriteDepth; }
        ~PoolWriteScope() { --poolWriteDepth; }
        // Built before the constructor body runs and destroyed after the destructor body, so the
        // pool depth rises and falls inside the programmatic one.
        const ProgrammaticChange programmatic;
    };

    // An echo stamp packs a lane's recent pushes into 64 bits: the number of expected echoes in
    // bits 0 to 7, the time in milliseconds in bits 8 to 31 and the float bits of the last value
    // in bits 32 to 63. A single atomic word keeps the three consistent with each other.
    constexpr std::uint64_t echoCountMask = 0xFF;
    constexpr int echoTimeShift = 8;
    constexpr std::uint32_t echoTimeMask = 0xFFFFFF;
    constexpr int echoValueShift = 32;
    constexpr std::uint64_t maxPendingEchoes = 8;
    constexpr std::uint32_t echoWindowMs = 250;
    constexpr float echoValueTolerance = 1.0e-6f;

    // A key holds the stage in bits 28 to 31, the layer in bit 27 and the uid below: 0x28000005 is
    // stage 2, layer 1, uid 5. lowKeyMask keeps layer and uid together.
    constexpr int stageShift = 28;
    constexpr int layerShift = 27;
    constexpr std::uint32_t uidMask = (1u << layerShift) - 1u;
    constexpr std::uint32_t lowKeyMask = (1u << stageShift) - 1u;

    const juce::Identifier treeType ("SLOTPOOL");
    using namespace statekeys;
    const juce::Identifier slotChildType ("S");
    const juce::Identifier indexProperty ("i");
    const juce::Identifier keyProperty ("t");
    const juce::Identifier lockedProperty ("l");
    const juce::Identifier stampProperty ("s");

    const juce::String& separator()
    {
        static const juce::String text (juce::CharPointer_UTF8 (" \xc2\xb7 "));
        return text;
    }

    std::uint32_t floatBits (float value) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    float bitsToFloat (std::uint32_t bits) noexcept
    {
        float value = 0.0f;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    std::uint32_t systemMilliseconds()
    {
        return juce::Time::getMillisecondCounter();
    }

    std::uint32_t stageOfKey (int key) noexcept
    {
        // The unsigned cast makes the shift bring in zeros: 0x90000000 gives stage 9, where a
        // shift of the negative int would give -7.
        return (std::uint32_t) key >> stageShift;
    }
} // namespace

SlotPool::SlotPool (PoolKind poolKind, Owner* poolOwner, std::vector<LaneDesc> descs)
    : kind (std::move (poolKind))
    , owner (poolOwner)
    , laneDescs (std::move (descs))
    , listeners (std::make_unique<Listener[]> ((size_t) maxLaneEntries))
    , millisecondClock (&systemMilliseconds)
{
    cachedKeys.fill (noClaim);
    // NaN compares unequal to every number, so it marks a lane without a remembered value.
    lastValues.fill (std::numeric_limits<float>::quiet_NaN());
    for (auto& k : keys)
        k.store (noClaim);
}

SlotPool::~SlotPool()
{
    unbindParameters();
}

juce::String SlotPool::parameterId (const PoolKind& poolKind, const std::vector<LaneDesc>& descs, int slot, int lane)
{
    const juce::String suffix = lane >= 0 && lane < (int) descs.size() ? descs[(size_t) lane].suffix : juce::String();
    // Slots count from 0 in code and from 1 in identifiers: slot 2 of the node kind with suffix
    // "H" is nodeSlot3H. The parameter tree looks parameters up by this string, so a change to its
    // form breaks that link for saved states.
    return poolKind.id + "Slot" + juce::String (slot + 1) + suffix;
}

void SlotPool::addParameters (const PoolKind& poolKind, const std::vector<LaneDesc>& descs,
                              juce::AudioProcessorParameterGroup& group)
{
    // The smaller count wins, so descs is not indexed past its end.
    const int lanes = juce::jmin (poolKind.lanes, (int) descs.size());

    for (int slot = 0; slot < poolKind.slots; ++slot)
        for (int lane = 0; lane < lanes; ++lane)
        {
            const auto& desc = descs[(size_t) lane];
            const juce::ParameterID id{ parameterId (poolKind, descs, slot, lane), 1 };
            const juce::String name = poolKind.displayName + " " + juce::String (slot + 1) + " " + desc.name;

            switch (desc.kind)
            {
            case LaneDesc::choiceLane:
                group.addChild (std::make_unique<LaneParam<juce::AudioParameterChoice>> (id, name, desc.choices,
                                                                                         (int) desc.defaultValue));
                break;
            case LaneDesc::boolLane:
                group.addChild (
                    std::make_unique<LaneParam<juce::AudioParameterBool>> (id, name, desc.defaultValue > 0.5f));
                break;
            default:
                group.addChild (std::make_unique<LaneParam<juce::AudioParameterFloat>> (
                    id, name, desc.range, desc.defaultValue,
                    juce::AudioParameterFloatAttributes().withLabel (desc.label)));
                break;
            }
        }
}

void SlotPool::bindParameters (juce::AudioProcessorValueTreeState& tree)
{
    bindParameters (tree,
                    [&tree] (const juce::String& id) {
                        return Found{ tree.getParameter (id), tree.getRawParameterValue (id) };
                    });
}

void SlotPool::bindParameters (juce::AudioProcessorValueTreeState& tree, const Finder& find)
{
    // Takes the listeners off the previously bound parameters. It also frees the listener array,
    // which is why that is made again below.
    unbindParameters();

    if (listeners == nullptr)
        listeners = std::make_unique<Listener[]> ((size_t) maxLaneEntries);

    parameterTree = &tree;

    for (int slot = 0; slot < kind.slots; ++slot)
        for (int lane = 0; lane < kind.lanes; ++lane)
        {
            // Rows are maxLanes wide whatever the pool's own lane count, so slot 2, lane 3 is
            // entry 2 * 19 + 3 = 41.
            const auto entry = (size_t) (slot * maxLanes + lane);
            const auto found = find (parameterId (slot, lane));
            auto* parameter = found.parameter;
            parameters[entry] = parameter;
            rawValues[entry] = found.raw;
            // Null when the parameter is missing or has no LiveName base; refreshLiveNames skips
            // such a lane.
            liveNames[entry] = dynamic_cast<LiveName*> (parameter);

            auto& listener = listeners[entry];
            // The listener is filled in before it is added, since a notification may arrive as
            // soon as it is registered.
            listener.pool = this;
            listener.slot = slot;
            listener.lane = lane;
            listener.parameter = parameter;

            if (parameter != nullptr)
                parameter->addListener (&listener);
        }

    refreshLiveNames();
}

void SlotPool::unbindParameters()
{
    if (listeners == nullptr)
        return;

    // Parameters hold plain pointers to these listeners, so each one has to be removed before the
    // array is freed.
    for (int entry = 0; entry < maxLaneEntries; ++entry)
    {
        auto& listener = listeners[(size_t) entry];
        if (listener.parameter != nullptr)
            listener.parameter->removeListener (&listener);
        listener.parameter = nullptr;
        parameters[(size_t) entry] = nullptr;
        rawValues[(size_t) entry] = nullptr;
        liveNames[(size_t) entry] = nullptr;
    }

    listeners.reset();
    parameterTree = nullptr;
}

SlotPool::Table SlotPool::currentTable() const noexcept
{
    Table table{};
    for (int slot = 0; slot < maxSlots; ++slot)
    {
        table.keys[(size_t) slot] = keys[(size_t) slot].load (std::memory_order_relaxed);
        table.locked[(size_t) slot] = locked[(size_t) slot].load (std::memory_order_relaxed) != 0;
        table.stamps[(size_t) slot] = stamps[(size_t) slot];
    }
    table.nextStamp = nextStamp;
    return table;
}

// The previous table has to be the one the change started from, because the comparison with it
// decides which locks are written.
void SlotPool::install (const Table& table, const Table& previous)
{
    for (int slot = 0; slot < maxSlots; ++slot)
    {
        const auto i = (size_t) slot;
        keys[i].store (table.keys[i], std::memory_order_relaxed);
        // A host touch may have locked the slot since the previous table was read: a lock is
        // written only where this change meant to alter it, so that touch is not undone.
        if (table.keys[i] != previous.keys[i] || table.locked[i] != previous.locked[i])
            locked[i].store (table.locked[i] ? 1 : 0, std::memory_order_relaxed);
        stamps[i] = table.stamps[i];
    }
    nextStamp = table.nextStamp;
}

void SlotPool::clearLastValues (int slot) noexcept
{
    for (int lane = 0; lane < maxLanes; ++lane)
        lastValues[(size_t) (slot * maxLanes + lane)] = std::numeric_limits<float>::quiet_NaN();
}

// Has to run after install, since it compares the live keys with those from before the change. A
// slot with the same key gets no push. A freed slot keeps its parameter values and loses just its
// remembered values and its names.
void SlotPool::applyChangeRule (const std::array<int, maxSlots>& previousKeys)
{
    bool anyChanged = false;

    for (int slot = 0; slot < kind.slots; ++slot)
    {
        const int key = keys[(size_t) slot].load (std::memory_order_relaxed);
        if (key == previousKeys[(size_t) slot])
            continue;

        anyChanged = true;
        clearLastValues (slot);

        if (key != noClaim && owner != nullptr)
            owner->pushClaimValues (slot, key);
    }

    if (anyChanged)
        refreshLiveNames();
}

Claims SlotPool::claims() const
{
    const auto table = currentTable();
    Claims snapshot;
    snapshot.slotCount = kind.slots;
    snapshot.keys = table.keys;
    snapshot.locked = table.locked;
    snapshot.stamps = table.stamps;
    snapshot.nextStamp = table.nextStamp;
    return snapshot;
}

void SlotPool::setClaims (const Claims& snapshot)
{
    const auto previous = currentTable();
    Table table{};
    table.keys = snapshot.keys;
    table.locked = snapshot.locked;
    table.stamps = snapshot.stamps;
    table.nextStamp = snapshot.nextStamp;

    // Tables hold 16 entries while the segment pool uses 8, so whatever the snapshot has beyond
    // the pool's size is cleared.
    for (int slot = kind.slots; slot < maxSlots; ++slot)
    {
        table.keys[(size_t) slot] = noClaim;
        table.locked[(size_t) slot] = false;
        table.stamps[(size_t) slot] = 0;
    }

    install (table, previous);
    applyChangeRule (previous.keys);
}

// Tries three places in order: the slot that already holds the key, the lowest free slot, then the
// unlocked slot with the smallest stamp. Returns -1 for noClaim, or when the key has no slot and
// the others are all locked. The changed flag is set only when the table was altered.
int SlotPool::claim (int key, bool* changed)
{
    if (changed != nullptr)
        *changed = false;

    if (key == noClaim)
        return -1;

    const auto previous = currentTable();
    auto table = previous;

    // A key that already has a slot keeps its old stamp, so eviction goes by the time of claiming
    // and not by the last use.
    for (int slot = 0; slot < kind.slots; ++slot)
        if (table.keys[(size_t) slot] == key)
            return slot;

    int chosen = -1;

    for (int slot = 0; slot < kind.slots && chosen < 0; ++slot)
        if (table.keys[(size_t) slot] == noClaim)
            chosen = slot;

    // With stamps 5, 2 and 9, where the slot stamped 2 is locked, the slot stamped 5 is taken. The
    // strict comparison gives a tie to the lower slot.
    if (chosen < 0)
        for (int slot = 0; slot < kind.slots; ++slot)
            if (!table.locked[(size_t) slot] &&
                (chosen < 0 || table.stamps[(size_t) slot] < table.stamps[(size_t) chosen]))
                chosen = slot;

    if (chosen < 0)
        return -1;

    const auto previousKeys = table.keys;
    table.keys[(size_t) chosen] = key;
    table.locked[(size_t) chosen] = false;
    table.stamps[(size_t) chosen] = table.nextStamp++;
    install (table, previous);
    applyChangeRule (previousKeys);

    if (changed != nullptr)
        *changed = true;
    return chosen;
}

// Puts the key into a chosen slot and locks it there, even if the present occupant is locked. The
// occupant trades places with the key if that had a slot elsewhere; otherwise it loses its claim.
void SlotPool::assign (int key, int slot)
{
    if (key == noClaim || !isSlotIndex (slot))
        return;

    const auto previous = currentTable();
    auto table = previous;
    const auto previousKeys = table.keys;

    if (table.keys[(size_t) slot] == key)
    {
        // Written straight to the atomic, with no new stamp and no push, because the key stays
        // where it is.
        locked[(size_t) slot].store (1);
        return;
    }

    for (int other = 0; other < kind.slots; ++other)
    {
        if (other == slot || table.keys[(size_t) other] != key)
            continue;

        // With A in slot 3 and B in slot 1, assign (A, 1) moves B to slot 3. If nextStamp is 7, B
        // gets stamp 7 and A gets 8. B ends up locked even if it was not before; had slot 1 been
        // free, slot 3 would become free with stamp 0.
        const int displaced = table.keys[(size_t) slot];
        table.keys[(size_t) other] = displaced;
        table.locked[(size_t) other] = displaced != noClaim;
        table.stamps[(size_t) other] = displaced != noClaim ? table.nextStamp++ : 0;
        break;
    }

    table.keys[(size_t) slot] = key;
    table.locked[(size_t) slot] = true;
    table.stamps[(size_t) slot] = table.nextStamp++;
    install (table, previous);
    applyChangeRule (previousKeys);
}

void SlotPool::release (int key)
{
    if (key == noClaim)
        return;

    // The search ends at the first match, as claim, assign and fromTree keep a key to a single
    // slot.
    for (int slot = 0; slot < kind.slots; ++slot)
        if (keys[(size_t) slot].load (std::memory_order_relaxed) == key)
        {
            releaseSlot (slot);
            return;
        }
}

void SlotPool::releaseSlot (int slot)
{
    if (!isSlotIndex (slot))
        return;

    const auto previous = currentTable();
    auto table = previous;
    const auto previousKeys = table.keys;
    table.keys[(size_t) slot] = noClaim;
    table.locked[(size_t) slot] = false;
    table.stamps[(size_t) slot] = 0;
    install (table, previous);
    applyChangeRule (previousKeys);
}

// Exchanges the stage bits of the claimed keys; locks and stamps stay with their slots. For stages
// 1 and 3, 0x18000005 becomes 0x38000005. A rewritten key counts as changed, so its values are
// pushed again and its names rebuilt.
void SlotPool::swapStageKeys (int stageA, int stageB)
{
    const auto previous = currentTable();
    auto table = previous;
    const auto previousKeys = table.keys;

    for (int slot = 0; slot < kind.slots; ++slot)
    {
        const int key = table.keys[(size_t) slot];
        if (key == noClaim)
            continue;

        const auto stage = stageOfKey (key);
        const auto low = (std::uint32_t) key & lowKeyMask;

        if (stage == (std::uint32_t) stageA)
            table.keys[(size_t) slot] = (int) (low | ((std::uint32_t) stageB << stageShift));
        else if (stage == (std::uint32_t) stageB)
            table.keys[(size_t) slot] = (int) (low | ((std::uint32_t) stageA << stageShift));
    }

    install (table, previous);
    applyChangeRule (previousKeys);
}

void SlotPool::pulseGestures (int slot)
{
    if (!isSlotIndex (slot))
        return;

    // Sends a begin and then an end for each bound lane, with no value written between them.
    for (int lane = 0; lane < kind.lanes; ++lane)
        if (auto* parameter = parameters[(size_t) (slot * maxLanes + lane)])
        {
            changeGestureOrDefer (*parameter, true);
            changeGestureOrDefer (*parameter, false);
        }
}

// Builds one title per slot and one name per lane, such as "Node 3 · free · Tilt" for lane 4 of
// the unclaimed slot 2.
void SlotPool::refreshLiveNames()
{
    bool anyChanged = false;

    for (int slot = 0; slot < kind.slots; ++slot)
    {
        const int key = keys[(size_t) slot].load (std::memory_order_relaxed);
        juce::String title;

        // cachedKeys starts out as noClaim, which a free slot matches too, so the title must also
        // be non-empty before it is reused. While the key stays the same, a curve pool does not
        // ask the owner for the label again.
        if (isCurvePool() && cachedKeys[(size_t) slot] == key && cachedTitles[(size_t) slot].isNotEmpty())
        {
            title = cachedTitles[(size_t) slot];
        }
        else
        {
            const juce::String label =
                key == noClaim || owner == nullptr ? juce::String ("free") : owner->claimLabel (key);
            title = kind.displayName + " " + juce::String (slot + 1) + separator() + label;
        }

        cachedKeys[(size_t) slot] = key;
        cachedTitles[(size_t) slot] = title;

        for (int lane = 0; lane < kind.lanes && lane < (int) laneDescs.size(); ++lane)
        {
            auto* liveName = liveNames[(size_t) (slot * maxLanes + lane)];
            if (liveName == nullptr)
                continue;

            const auto& defaultName = laneDescs[(size_t) lane].name;
            const juce::String laneName =
                key == noClaim || owner == nullptr ? defaultName : owner->laneNameFor (key, lane, defaultName);
            // The |= evaluates its right side even when anyChanged is already true, so the
            // remaining names are still set; a short-circuiting || would skip them.
            anyChanged |= liveName->setLiveName (title + separator() + laneName);
        }
    }

    // One call after the loops covers all renamed lanes, and none is made when the names stayed
    // the same.
    if (anyChanged && owner != nullptr)
        owner->parameterInfoChanged();
}

// The 24-bit time wraps after about 4.7 hours. Differences are masked in the same way, so from
// 0xFFFFF0 to 0x000010 is still 32 ms.
std::uint32_t SlotPool::nowMilliseconds() const noexcept
{
    return (millisecondClock != nullptr ? millisecondClock() : 0u) & echoTimeMask;
}

void SlotPool::stampEcho (int entry, float normalisedValue) noexcept
{
    auto& stamp = echoStamps[(size_t) entry];
    const std::uint64_t old = stamp.load (std::memory_order_relaxed);
    const std::uint32_t now = nowMilliseconds();
    const std::uint64_t pending = old & echoCountMask;
    const auto then = (std::uint32_t) ((old >> echoTimeShift) & echoTimeMask);

    // A push within 250 ms of the last one adds to the count, so 2 pending become 3; after a
    // longer gap it restarts at 1. The cap of 8 limits how many notifications can be swallowed and
    // keeps the count inside its 8 bits.
    const std::uint64_t count =
        pending > 0 && ((now - then) & echoTimeMask) <= echoWindowMs ? std::min (pending + 1, maxPendingEchoes) : 1;

    stamp.store (count | ((std::uint64_t) now << echoTimeShift) |
                     ((std::uint64_t) floatBits (normalisedValue) << echoValueShift),
                 std::memory_order_relaxed);
}

bool SlotPool::pushValue (int slot, int lane, float plainValue)
{
    auto* parameter = laneParameter (slot, lane);
    if (parameter == nullptr)
        return false;
    return pushNormalised (slot, lane, normalisedFromPlain (*parameter, plainValue));
}

// Returns true once the write is made or queued, and false when the lane has no parameter or the
// value, counting queued writes, is already there.
bool SlotPool::pushNormalised (int slot, int lane, float normalisedValue)
{
    auto* parameter = laneParameter (slot, lane);
    if (parameter == nullptr)
        return false;

    if (std::abs (valueAfterDeferredWrites (*parameter) - normalisedValue) <= normalisedWriteTolerance)
        return false;

    // Captures pointer, entry and value by copy, because the queue may run this after the method
    // has returned.
    const auto write = [this, parameter, entry = slot * maxLanes + lane, normalisedValue]
    {
        {
            // The scope covers the synchronous notification; a value the host reports back later
            // is recognised by the echo stamp instead.
            const PoolWriteScope scope;
            parameter->setValueNotifyingHost (normalisedValue);
        }
        // Stamps the stored value, not the requested one, since a lane may snap: 0.4 on the
        // three-way Bypass choice is stored as index 1 and reads back as 0.5, which is what an
        // echo will show.
        stampEcho (entry, parameter->getValue());
    };
    // Under the processor's edit lock the write waits, with its echo stamp, for the lock to go.
    if (auto* queue = DeferredHostWrites::active())
        queue->queueWrite (*parameter, normalisedValue, write);
    else
        write();
    return true;
}

void SlotPool::Listener::parameterValueChanged (int, float)
{
    if (pool != nullptr && parameter != nullptr)
        pool->handleHostChange (slot, lane);
}

void SlotPool::handleHostChange (int slot, int lane)
{
    const auto entry = (size_t) (slot * maxLanes + lane);
    auto* parameter = parameters[entry];

    // The owner hears of the pool's own pushes and of echoes too, so this call comes before the
    // filters.
    if (owner != nullptr)
        owner->laneChanged (slot, lane, parameter);

    if (poolWriteDepth > 0 || parameter == nullptr)
        return;

    // A system write goes on to the tests below if no ChangeOrigin is open or if it is marked
    // userEdit or initial. With another origin it ends here, without locking the slot or using up
    // an expected echo.
    if (ProgrammaticChange::isActive() && ChangeOrigin::isActive())
    {
        const int code = ChangeOrigin::current();
        if (code != ChangeOrigin::userEdit && code != ChangeOrigin::initial)
            return;
    }

    const float x = parameter->getValue();
    auto& stamp = echoStamps[entry];
    const std::uint64_t word = stamp.load (std::memory_order_relaxed);
    const std::uint64_t pending = word & echoCountMask;

    if (pending > 0)
    {
        const auto then = (std::uint32_t) ((word >> echoTimeShift) & echoTimeMask);
        const float echoed = bitsToFloat ((std::uint32_t) (word >> echoValueShift));

        // A push of 0.5 at 1000 ms that comes back as 0.5 at 1100 ms is an echo. At 1300 ms, or
        // with the value 0.6, it counts as a host touch.
        if (((nowMilliseconds() - then) & echoTimeMask) <= echoWindowMs && std::abs (x - echoed) <= echoValueTolerance)
        {
            // Subtracting 1 from the whole word lowers just the count: pending is above zero, so
            // nothing is borrowed from the time bits.
            stamp.store (word - 1, std::memory_order_relaxed);
            return;
        }
    }

    // A value that is no echo cancels the echoes still expected, so a later return to the pushed
    // value is taken as a touch as well. This happens for free slots too.
    stamp.store (0, std::memory_order_relaxed);

    const int key = keys[(size_t) slot].load (std::memory_order_relaxed);
    if (key == noClaim)
        return;

    touchTime[(size_t) slot].store (touchClock != nullptr ? (int) touchClock->load (std::memory_order_relaxed) : 0,
                                    std::memory_order_relaxed);
    touched[(size_t) slot].store (1, std::memory_order_relaxed);
    // From here on claim does not evict the slot; assign, release and setClaims can still change
    // it.
    locked[(size_t) slot].exchange (1);

    if (owner != nullptr)
        owner->hostLaneValue (key, lane, parameter->convertFrom0to1 (x));
}

// Returns an invalid tree when nothing is claimed, which fromTree reads back as an empty snapshot.
// nextStamp is not written, since fromTree derives it from the stamps.
juce::ValueTree SlotPool::toTree() const
{
    const auto table = currentTable();
    bool anyClaimed = false;
    for (int slot = 0; slot < kind.slots; ++slot)
        anyClaimed |= table.keys[(size_t) slot] != noClaim;

    if (!anyClaimed)
        return {};

    juce::ValueTree tree (treeType);
    tree.setProperty (poolKindKey, kind.id, nullptr);

    for (int slot = 0; slot < kind.slots; ++slot)
    {
        const int key = table.keys[(size_t) slot];
        if (key == noClaim)
            continue;

        juce::ValueTree child (slotChildType);
        child.setProperty (indexProperty, slot, nullptr);
        // Going through the unsigned type keeps a key with bit 31 set positive: 0x90000001 is
        // written as 2415919105.
        child.setProperty (keyProperty, (juce::int64) (std::uint32_t) key, nullptr);
        child.setProperty (lockedProperty, table.locked[(size_t) slot] ? 1 : 0, nullptr);
        child.setProperty (stampProperty, (juce::int64) table.stamps[(size_t) slot], nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

// Builds a snapshot and leaves the pool itself unchanged; setClaims puts it into effect. A child
// with an unusable index, no key or a key already taken is skipped, and the rest still load.
Claims SlotPool::fromTree (const juce::ValueTree& tree) const
{
    Claims snapshot;
    snapshot.slotCount = kind.slots;

    if (!tree.isValid())
        return snapshot;

    bool anyAccepted = false;
    std::uint32_t largestStamp = 0;

    for (const auto& child : tree)
    {
        // The upper bound is kind.slots, one past the last slot, so an index that is too large
        // fails the next test instead of landing on the last slot.
        const int slot = chain::readClampedInt (child[indexProperty], -1, -1, kind.slots);
        if (slot < 0 || slot >= kind.slots)
            continue;

        const int key = (int) (std::uint32_t) chain::readInt64 (child[keyProperty], noClaim);
        if (key == noClaim)
            continue;

        // The first child with a key wins: if slot 0 and then slot 3 name it, the second is
        // dropped. A later child for the same slot is no duplicate and replaces the earlier one.
        bool taken = false;
        for (int other = 0; other < kind.slots; ++other)
            taken |= other != slot && snapshot.keys[(size_t) other] == key;
        if (taken)
            continue;

        const auto stamp = (std::uint32_t) chain::readInt64 (child[stampProperty], 0);
        snapshot.keys[(size_t) slot] = key;
        snapshot.locked[(size_t) slot] = chain::readInt64 (child[lockedProperty], 0) != 0;
        snapshot.stamps[(size_t) slot] = stamp;
        largestStamp = anyAccepted ? std::max (largestStamp, stamp) : stamp;
        anyAccepted = true;
    }

    // Stamps 4, 9 and 6 give 10, so new claims count as younger than the loaded ones.
    snapshot.nextStamp = anyAccepted ? largestStamp + 1 : 1;
    return snapshot;
}

// Frees the curve pool claims whose node nodeExists does not confirm. An empty function confirms
// nothing, so it frees every claim with a stage below numStages.
void SlotPool::dropStaleNodeClaims (const std::function<bool (int, int, std::uint32_t)>& nodeExists)
{
    if (!isCurvePool())
        return;

    const auto previous = currentTable();
    auto table = previous;
    const auto previousKeys = table.keys;

    for (int slot = 0; slot < kind.slots; ++slot)
    {
        const int key = table.keys[(size_t) slot];
        // A stage number of numStages or more is not one that nodeExists is asked about, so such a
        // claim stays.
        if (key == noClaim || stageOfKey (key) >= (std::uint32_t) numStages)
            continue;

        const int stage = (int) stageOfKey (key);
        const int layer = (int) (((std::uint32_t) key >> layerShift) & 1u);
        const std::uint32_t uid = (std::uint32_t) key & uidMask;

        if (nodeExists != nullptr && nodeExists (stage, layer, uid))
            continue;

        table.keys[(size_t) slot] = noClaim;
        table.locked[(size_t) slot] = false;
        table.stamps[(size_t) slot] = 0;
    }

    install (table, previous);
    applyChangeRule (previousKeys);
}

int SlotPool::keyOf (int slot) const noexcept
{
    return isSlotIndex (slot) ? keys[(size_t) slot].load (std::memory_order_relaxed) : noClaim;
}

bool SlotPool::isLocked (int slot) const noexcept
{
    return isSlotIndex (slot) && locked[(size_t) slot].load (std::memory_order_relaxed) != 0;
}

// Releasing or moving a claim does not itself reset this flag; clearTouched does.
bool SlotPool::isTouched (int slot) const noexcept
{
    return isSlotIndex (slot) && touched[(size_t) slot].load (std::memory_order_relaxed) != 0;
}

void SlotPool::clearTouched (int slot) noexcept
{
    if (isSlotIndex (slot))
        touched[(size_t) slot].store (0, std::memory_order_relaxed);
}

// Also 0 for an invalid slot or when no clock was set at the touch, so isTouched has to be asked
// whether a touch took place.
int SlotPool::touchTimeOf (int slot) const noexcept
{
    return isSlotIndex (slot) ? touchTime[(size_t) slot].load (std::memory_order_relaxed) : 0;
}

std::uint32_t SlotPool::stampOf (int slot) const noexcept
{
    return isSlotIndex (slot) ? stamps[(size_t) slot] : 0u;
}

juce::RangedAudioParameter* SlotPool::laneParameter (int slot, int lane) const noexcept
{
    // The lane needs its own check because rows are 19 wide: lane 19 of slot 0 would otherwise be
    // read as lane 0 of slot 1.
    if (!isSlotIndex (slot) || lane < 0 || lane >= kind.lanes)
        return nullptr;
    return parameters[(size_t) (slot * maxLanes + lane)];
}

const std::atomic<float>* SlotPool::rawValue (int slot, int lane) const noexcept
{
    if (!isSlotIndex (slot) || lane < 0 || lane >= kind.lanes)
        return nullptr;
    // The atomic belongs to whatever the finder returned at binding; this is null once the pool is
    // unbound.
    return rawValues[(size_t) (slot * maxLanes + lane)];
}

} // namespace shaper::pool
