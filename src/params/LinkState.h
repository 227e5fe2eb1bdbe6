#pragma once

#include "engine/StageId.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace shaper
{

/** The five link groups; within a group the stages of one link share its values. */
enum LinkGroup : int
{
    gainGroup = 0,
    curveGroup,
    dynGroup,
    stereoGroup,
    eqGroup,
    numLinkGroups
};

/** Curve-part bits of a stage's CURVE flag byte: a set bit keeps that part out of the link. */
enum CurvePart : std::uint8_t
{
    scalarsPart = 1,
    nodesPart = 2,
    segmentsPart = 4,
    warpsPart = 8,
    allCurveParts = 15
};

/** Up to twelve stages in ascending order, filled without allocating. */
struct LinkedStages
{
    std::array<int, numStages> stages{};
    int count = 0;

    const int* begin() const noexcept { return stages.data(); }
    const int* end() const noexcept { return stages.data() + count; }
    int size() const noexcept { return count; }
};

// Which stages are linked in which link group, which parts of a CURVE link a stage keeps to
// itself, and which names a stage leaves out of its links. One per processor, changed on the
// message thread under the edit lock (or by the tick that dissolves a link); the parameter
// listeners never read it, only the tables derived from it. A plain value type.
struct LinkState
{
    static constexpr int maxLinkId = 2;

    /** The stage's link id 0-2; 0 for a group outside 0-4 or a stage outside 0-11. */
    int linkIdOf (int group, int stage) const noexcept;

    /** Every stage (ascending) holding this stage's id, the stage included; empty when it has none. */
    LinkedStages linkedStages (int group, int stage) const noexcept;

    /** Linked, with the Scalars bit clear in the CURVE group, and the name not excluded. */
    bool isParamLinked (int group, int stage, const juce::String& name) const;

    /** The name is in the stage's exclusion list of the group (exact, case-sensitive). */
    bool isExcluded (int group, int stage, const juce::String& name) const;

    /** Some id of some group is held by two or more stages. */
    bool anyActive() const noexcept;

    /** Clears an id (1, then 2) that exactly one stage of the group holds. */
    void pruneSingletons (int group) noexcept;

    bool operator== (const LinkState& other) const;
    bool operator!= (const LinkState& other) const { return !(*this == other); }

    static bool validGroup (int group) noexcept { return group >= 0 && group < numLinkGroups; }
    static bool validStage (int stage) noexcept { return stage >= 0 && stage < numStages; }

    std::array<std::array<std::uint8_t, numStages>, numLinkGroups> linkIds{};
    std::array<std::array<std::uint8_t, numStages>, numLinkGroups> partFlags{};
    std::array<std::array<juce::StringArray, numStages>, numLinkGroups> exclusions;
};

/** "GAIN", "CURVE", "DYN", "STEREO", "EQ"; "?" for any other index. */
const char* linkGroupName (int group) noexcept;

/** The names a group covers, in list order (a name's position is its slot); empty for any other
    index. Built once on first use; safe to call from any thread. */
const juce::StringArray& linkGroupParams (int group);

/** The largest list size of the five groups (the EQ group's 228). */
int largestLinkGroupSize();

/** The identifier after its five-character stage prefix ("c2r1_drive" gives "drive"); empty when
    the identifier has no stage prefix. */
juce::String paramIdSuffix (const juce::String& parameterId);

/** The first group whose list holds the identifier's suffix, or -1. */
int linkGroupOfParamId (const juce::String& parameterId);

} // namespace shaper
