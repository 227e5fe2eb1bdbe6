/*
 * Builds the starting routings from constant tables. defaultPadRoute searches routeTable for its
 * id and hands a match to makeTableSlot, which turns each half into a side with one or two
 * instances; the bender is put together separately from a pair side and a ring side. Instances are
 * all made by makeInstance, and the axis assigns refer to them by uid, so each builder passes the
 * same uid to both.
 */
#include "state/DefaultPadRoutes.h"

#include <cstring>

namespace shaper::slot
{

namespace
{
    constexpr int axisX = 0;
    constexpr int axisY = 1;
    constexpr int axisCmdX = 2;
    constexpr int axisCmdY = 3;
    // Shares the value 1 with axisY; the side's kind tells which of the two an assign means.
    constexpr int ringRadius = 1;
    // The bender's five ring shapes take uids 10 to 14, clear of 8 and 9 on its main side.
    constexpr std::int32_t firstRingUid = 10;
    constexpr std::uint8_t ringFillCode = 1;

    constexpr std::int32_t benderSUid = 8;
    constexpr std::int32_t benderElUid = 9;
    constexpr const char* tameExtraAlgo = "tame.soften";
    constexpr std::int32_t tameExtraUid = 25;

    /** The bender's ring: sine, tri, sqr, step, saw. */
    constexpr std::array<std::uint8_t, 5> benderRingCodes{ 1, 2, 3, 4, 0 };
} // namespace

// makeFoldRingSide uses a code as the index into this table, so each row must stand at the
// position equal to its code.
const std::array<FoldShape, 5> foldShapes{ {
    { 0, "fold.saw", "SAW" },
    { 1, "fold.sine", "SINE" },
    { 2, "fold.tri", "TRI" },
    { 3, "fold.sqr", "SQR" },
    { 4, "fold.step", "STEP" },
} };

// Uids are unique across all rows, and also differ from the bender's 8 to 14 and the extra TAME
// instance's 25.
const std::array<RouteTableEntry, 5> routeTable{ {
    { 0, { "xform.stretch", 1, nullptr, 0 }, { "xform.skew", 2, nullptr, 0 } },
    { 1, { "warp.sync", 3, "warp.quantize", 4 }, { "warp.wiggle", 5, nullptr, 0 } },
    { 2, { "warp.paint", 30, nullptr, 0 }, { "filter.vowel", 31, nullptr, 0 } },
    { 3, { "warp.sub", 32, nullptr, 0 }, { "noise.breath", 33, nullptr, 0 } },
    { 6, { "tame.slew", 24, "curve.lp", 23 }, { "tame.squeeze", 20, "tame.pull", 21 } },
} };

int foldShapeCode (const char* algoId) noexcept
{
    if (algoId == nullptr)
        return -1;
    for (const auto& shape : foldShapes)
        if (std::strcmp (shape.algoId, algoId) == 0)
            return shape.code;
    return -1;
}

AlgoInstance makeInstance (std::int32_t uid, const juce::String& algoId, int pos)
{
    AlgoInstance instance;
    instance.uid = uid;
    instance.algoId = algoId;
    instance.pos = pos;
    // Must come after algoId is set, because the defaults are looked up by that id.
    instance.resetToDefaults();
    return instance;
}

Slot::Side makeSingleSide (const juce::String& algoId, std::int32_t uid)
{
    Slot::Side side;
    side.instances.add (makeInstance (uid, algoId, 0));
    side.appendAssign (axisX, uid, 0);
    side.appendAssign (axisY, uid, 1);
    return side;
}

Slot::Side makePairSide (const juce::String& firstId, std::int32_t firstUid, const juce::String& secondId,
                         std::int32_t secondUid)
{
    Slot::Side side;
    side.instances.add (makeInstance (firstUid, firstId, 0));
    side.instances.add (makeInstance (secondUid, secondId, 1));
    side.appendAssign (axisX, firstUid, 0);
    side.appendAssign (axisY, secondUid, 0);
    return side;
}

Slot::Side makeTableSide (const RouteTableHalf& half)
{
    // A null first algorithm gives an empty side even if a second one is named.
    if (half.first == nullptr)
        return {};
    if (half.second != nullptr)
        return makePairSide (half.first, half.firstUid, half.second, half.secondUid);
    return makeSingleSide (half.first, half.firstUid);
}

Slot makeTableSlot (Slot::Id id, const RouteTableEntry& entry, const char* extraAlgoId, std::int32_t extraUid)
{
    Slot slot;
    slot.id = id;
    slot.main = makeTableSide (entry.main);
    slot.alt = makeTableSide (entry.alt);
    slot.hasAlt = true;

    if (extraAlgoId != nullptr)
    {
        // The size is read before the add, so the new instance takes the next position: 2 for
        // TAME, whose main half already holds two.
        slot.main.instances.add (makeInstance (extraUid, extraAlgoId, slot.main.instances.size()));
        slot.main.appendAssign (axisCmdX, extraUid, 0);
        slot.main.appendAssign (axisCmdY, extraUid, 1);
    }
    return slot;
}

Slot::Side makeFoldRingSide (const std::uint8_t* codes, int count)
{
    Slot::Side side;
    side.kind = ringFace;
    for (int i = 0; i < count; ++i)
    {
        const std::uint8_t code = codes != nullptr ? codes[i] : ringFillCode;
        // The bound check keeps a code of 5 or more from reading past the table; such an entry
        // still takes up a position and a uid.
        const char* algoId = code < foldShapes.size() ? foldShapes[code].algoId : "";
        side.instances.add (makeInstance (firstRingUid + i, algoId, i));
    }
    side.appendAssign (ringRadius, firstRingUid, 0);
    return side;
}

} // namespace shaper::slot

namespace shaper
{

slot::Slot defaultPadRoute (slot::Slot::Id id)
{
    using slot::Slot;
    // Ids 4 and 5 have no row here, so they fall through to the code below the loop.
    for (const auto& entry : slot::routeTable)
        if (entry.id == id)
            return id == Slot::tameId ? slot::makeTableSlot (id, entry, slot::tameExtraAlgo, slot::tameExtraUid)
                                      : slot::makeTableSlot (id, entry);

    Slot routing;
    routing.id = id;
    if (id == Slot::benderId)
    {
        routing.main = slot::makePairSide ("bend.s", slot::benderSUid, "bend.el", slot::benderElUid);
        routing.hasAlt = true;
        routing.alt = slot::makeFoldRingSide (slot::benderRingCodes.data(), (int) slot::benderRingCodes.size());
    }
    else
    {
        routing.hasAlt = false;
    }
    return routing;
}

std::array<slot::Slot, 7> defaultPadRoutes()
{
    std::array<slot::Slot, 7> routings;
    // The index doubles as the id, so routings[6] holds TAME.
    for (int id = 0; id < (int) routings.size(); ++id)
        routings[(size_t) id] = defaultPadRoute (id);
    return routings;
}

} // namespace shaper
