#pragma once

#include "state/Slot.h"

#include <array>
#include <cstdint>

namespace shaper::slot
{

// The built-in routings every algorithm host starts from, and their builders. Each call builds a
// fresh routing from the registry's defaults; nothing is cached. Message thread.

/** One row of the fold-shape table: the code a ring and a curve store, the algorithm, its caption. */
struct FoldShape
{
    std::uint8_t code;
    const char* algoId;
    const char* caption;
};

/** Codes 0-4: "fold.saw", "fold.sine", "fold.tri", "fold.sqr", "fold.step". */
extern const std::array<FoldShape, 5> foldShapes;

/** [any thread] The fold-shape code of an algorithm id; -1 for any other id. */
int foldShapeCode (const char* algoId) noexcept;

/** One half (main or alt) of a built-in pad routing: a first algorithm, an optional second one
    (null for none) and their uids. A half without a first algorithm is an empty side. */
struct RouteTableHalf
{
    const char* first;
    std::int32_t firstUid;
    const char* second;
    std::int32_t secondUid;
};

/** A built-in pad routing of the table: its id and its two halves. */
struct RouteTableEntry
{
    Slot::Id id;
    RouteTableHalf main;
    RouteTableHalf alt;
};

/** The four warp pads (ids 0-3) and TAME (id 6), in that order. TAME's third algorithm and its
    CMD assigns are added by defaultPadRoute. */
extern const std::array<RouteTableEntry, 5> routeTable;

/** An instance with the uid, id and position, the other fields at their defaults and the
    registry's default values and overrides. */
AlgoInstance makeInstance (std::int32_t uid, const juce::String& algoId, int pos);

/** A pad side with one instance: X to its rank 0 and Y to its rank 1, whatever its pad-axis count. */
Slot::Side makeSingleSide (const juce::String& algoId, std::int32_t uid);

/** A pad side with two instances: X to rank 0 of the first, Y to rank 0 of the second. */
Slot::Side makePairSide (const juce::String& firstId, std::int32_t firstUid, const juce::String& secondId,
                         std::int32_t secondUid);

Slot::Side makeTableSide (const RouteTableHalf& half);

/** Both halves of the entry with hasAlt set; an extra algorithm is appended to the main side with
    CMD X and CMD Y to its ranks 0 and 1. */
Slot makeTableSlot (Slot::Id id, const RouteTableEntry& entry, const char* extraAlgoId = nullptr,
                    std::int32_t extraUid = 0);

/** A ring side of `count` fold shapes with uids 10 onward (code 1 for each when codes is null) and
    the radius assigned to rank 0 of uid 10. */
Slot::Side makeFoldRingSide (const std::uint8_t* codes, int count);

} // namespace shaper::slot

namespace shaper
{

/** The built-in routing of a host id: the table's pads and TAME, the bender, and for every other
    id (the macro host included) two empty pad sides without alt. */
slot::Slot defaultPadRoute (slot::Slot::Id id);

/** The built-in routings of ids 0 to 6, in order. */
std::array<slot::Slot, 7> defaultPadRoutes();

} // namespace shaper
