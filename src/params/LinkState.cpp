/*
 * Answers questions about the link tables and supplies the fixed lists of parameter names that the
 * groups cover. Stages holding the same non-zero id within a group form one link, and linkIdOf is
 * the bounds-checked read that linkedStages and isParamLinked build on. An identifier finds its
 * group by losing its stage prefix and being searched for in the lists, which are built once and
 * then shared by reference.
 */
#include "params/LinkState.h"

#include "params/EqFieldTable.h"
#include "params/EqFields.h"

namespace shaper
{

namespace
{
    juce::StringArray buildEqList()
    {
        juce::StringArray names;
        // Nodes count from 1 in the names but fields from 0, so a name's position is (node - 1) *
        // numFields + field. Swapping the loops would move the slots.
        for (int node = 1; node <= eqnode::numNodes; ++node)
            for (int field = 0; field < eqnode::numFields; ++field)
                names.add ("eqN" + juce::String (node) + eqfields::fieldId (field));
        return names;
    }

    const std::array<juce::StringArray, numLinkGroups>& groupLists()
    {
        // The order must match the LinkGroup enumerators, because the group number is the index
        // into this array.
        static const std::array<juce::StringArray, numLinkGroups> lists{
            juce::StringArray{ "drive", "outGain" },
            juce::StringArray{ "mix", "framePos", "framePosY", "symWarp", "qcCollapse", "overSlope" },
            juce::StringArray{ "time", "atk", "asym", "look", "scSrc" },
            juce::StringArray{ "chanAng", "chanInd", "chanSep" }, buildEqList()
        };
        return lists;
    }
} // namespace

int LinkState::linkIdOf (int group, int stage) const noexcept
{
    if (!validGroup (group) || !validStage (stage))
        return 0;
    return linkIds[(size_t) group][(size_t) stage];
}

LinkedStages LinkState::linkedStages (int group, int stage) const noexcept
{
    LinkedStages out;
    const int id = linkIdOf (group, stage);
    // Id 0 means unlinked. Without this exit, the unlinked stages of a group would be returned as
    // if they formed one link.
    if (id == 0)
        return out;
    for (int other = 0; other < numStages; ++other)
        if (linkIds[(size_t) group][(size_t) other] == id)
            out.stages[(size_t) out.count++] = other;
    return out;
}

bool LinkState::isExcluded (int group, int stage, const juce::String& name) const
{
    if (!validGroup (group) || !validStage (stage))
        return false;
    return exclusions[(size_t) group][(size_t) stage].contains (name, false);
}

bool LinkState::isParamLinked (int group, int stage, const juce::String& name) const
{
    if (linkIdOf (group, stage) == 0)
        return false;
    if (group == curveGroup && (partFlags[(size_t) group][(size_t) stage] & scalarsPart) != 0)
        return false;
    return !isExcluded (group, stage, name);
}

bool LinkState::anyActive() const noexcept
{
    // Counting starts at id 1, so unlinked stages sharing 0 never count as a link.
    for (const auto& ids : linkIds)
        for (int id = 1; id <= maxLinkId; ++id)
        {
            int holders = 0;
            for (auto held : ids)
                holders += held == id ? 1 : 0;
            if (holders >= 2)
                return true;
        }
    return false;
}

void LinkState::pruneSingletons (int group) noexcept
{
    if (!validGroup (group))
        return;
    auto& ids = linkIds[(size_t) group];
    // With ids 1, 1, 2 and the rest 0, id 1 keeps its two holders while the lone 2 becomes 0. The
    // stage's part flags and exclusions stay as they are.
    for (int id = 1; id <= maxLinkId; ++id)
    {
        int holders = 0, holder = -1;
        for (int stage = 0; stage < numStages; ++stage)
            if (ids[(size_t) stage] == id)
            {
                ++holders;
                holder = stage;
            }
        if (holders == 1)
            ids[(size_t) holder] = 0;
    }
}

bool LinkState::operator== (const LinkState& other) const
{
    // Exclusion lists compare name by name in order, so the same names in a different order make
    // two states unequal.
    return linkIds == other.linkIds && partFlags == other.partFlags && exclusions == other.exclusions;
}

const char* linkGroupName (int group) noexcept
{
    static constexpr const char* names[] = { "GAIN", "CURVE", "DYN", "STEREO", "EQ" };
    return LinkState::validGroup (group) ? names[group] : "?";
}

const juce::StringArray& linkGroupParams (int group)
{
    // The function returns a reference, so the empty result needs static storage too.
    static const juce::StringArray none;
    return LinkState::validGroup (group) ? groupLists()[(size_t) group] : none;
}

int largestLinkGroupSize()
{
    static const int largest = []
    {
        int size = 0;
        for (const auto& list : groupLists())
            size = std::max (size, list.size());
        return size;
    }();
    return largest;
}

juce::String paramIdSuffix (const juce::String& parameterId)
{
    // Without this check, an identifier lacking a stage prefix would lose its first characters and
    // could match a group's name by accident.
    if (stageFromParamId (parameterId.toRawUTF8()) < 0)
        return {};
    return parameterId.substring (stagePrefixLength);
}

int linkGroupOfParamId (const juce::String& parameterId)
{
    const auto suffix = paramIdSuffix (parameterId);
    if (suffix.isEmpty())
        return -1;
    for (int group = 0; group < numLinkGroups; ++group)
        if (groupLists()[(size_t) group].contains (suffix, false))
            return group;
    return -1;
}

} // namespace shaper
