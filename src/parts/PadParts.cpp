/*
 * Translates pad ids into chain pad numbers and cuts one pad out of a bank payload, renumbered to
 * stand alone.
 */
#include "parts/PadParts.h"

#include "state/StateTreeKeys.h"

namespace shaper::parts
{

int normalisePadId (int id)
{
    // Tested before the clamp, which would turn 6 into 3.
    if (id == 6)
        return 6;
    return juce::jlimit (0, 3, id);
}

int padChainIndex (int id)
{
    if (id >= 0 && id <= 3)
        return id;
    return id == 6 ? 4 : -1;
}

bool padSelected (unsigned mask, int id)
{
    if (id == 6)
        return true;
    if (id < 0 || id > 31)
        return false;
    return ((mask >> static_cast<unsigned> (id)) & 1u) != 0;
}

juce::ValueTree extractBankPad (const juce::ValueTree& bankPayload, int index)
{
    // The cast makes a negative index huge, so one test rejects both ends: -1 becomes 4294967295.
    if (static_cast<unsigned> (index) > 3u)
        return {};

    juce::ValueTree pad ("WARP_PAD");
    bool found = false;
    for (const auto& child : bankPayload)
    {
        // A SLOT without an id reads as -1 and matches no index; the first match wins.
        if (child.hasType (statekeys::slotType) &&
            static_cast<int> (child.getProperty (statekeys::slotIdKey, -1)) == index)
        {
            // A tree has one parent at most, so a copy is renumbered and the bank stays intact.
            auto copy = child.createCopy();
            copy.setProperty (statekeys::slotIdKey, 0, nullptr);
            pad.appendChild (copy, nullptr);
            found = true;
            break;
        }
    }
    if (!found)
        return {};

    juce::ValueTree values (statekeys::padValuesType);
    for (const auto& v : bankPayload.getChildWithName (statekeys::padValuesType))
    {
        if (v.hasType (statekeys::padValueType) &&
            static_cast<int> (v.getProperty (statekeys::padValuePositionKey, -1)) == index)
        {
            auto copy = v.createCopy();
            // The cut pad has a single routing, so values of pad 2 move from position 2 to 0.
            copy.setProperty ("q", 0, nullptr);
            values.appendChild (copy, nullptr);
        }
    }
    pad.appendChild (values, nullptr);
    return pad;
}

} // namespace shaper::parts
