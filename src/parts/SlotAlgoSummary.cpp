/*
 * Walks from a part's payload to its "SLOT" child, reads the routing and collects its algorithms'
 * captions into one line of text, main side first.
 */
#include "parts/SlotAlgoSummary.h"

#include "chain/algo/AlgoRegistry.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"

namespace shaper::parts
{

juce::String slotAlgoSummary (const juce::ValueTree& partTree)
{
    // A part's PAYLOAD holds one payload tree; a pad payload keeps its routing as a SLOT child.
    const auto holder = partTree.getChildWithName (statekeys::partPayloadType);
    // Each lookup is tested before the next, so a missing holder, an empty one or a payload
    // without a routing all end in the empty text below.
    const auto payload = holder.isValid() && holder.getNumChildren() > 0 ? holder.getChild (0) : juce::ValueTree();
    const auto slotTree = payload.isValid() ? payload.getChildWithName (slot::treeIds::slot) : juce::ValueTree();
    if (!slotTree.isValid())
        return {};

    const auto routing = slot::readSlot (slotTree);
    juce::StringArray captions;
    const auto collect = [&captions] (const slot::Slot::Side& side)
    {
        // An id that is not registered, or whose entry has no caption, is passed over; a routing
        // made up only of these reads "empty".
        for (const auto& instance : side.instances)
            if (const auto* desc = algo::find (instance.algoId.toRawUTF8());
                desc != nullptr && desc->caption != nullptr)
                captions.addIfNotAlreadyThere (juce::String (desc->caption));
    };
    collect (routing.main);
    if (routing.hasAlt)
        collect (routing.alt);
    return captions.isEmpty() ? juce::String ("empty") : captions.joinIntoString (", ");
}

} // namespace shaper::parts
