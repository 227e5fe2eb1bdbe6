/*
 * Checks the text that slotAlgoSummary builds from a warp-pad part tree. Routings are filled by
 * instanceOf, wrapped by padPart into the tree the function reads, and compared with captions that
 * captionOf takes from the registry, so a reworded caption breaks no test. Two results must stay
 * apart: "empty" for a slot that has nothing to list, and no text where the tree holds no usable
 * slot.
 */
#include "parts/SlotAlgoSummary.h"
#include "chain/algo/AlgoRegistry.h"
#include "parts/PartFiles.h"
#include "state/SlotTree.h"

#include <gtest/gtest.h>

namespace shaper::parts
{
namespace
{
    slot::AlgoInstance instanceOf (const char* id, int uid)
    {
        slot::AlgoInstance instance;
        instance.uid = uid;
        instance.algoId = id;
        instance.resetToDefaults();
        return instance;
    }

    /** A warp-pad part tree whose payload holds the routing (or no SLOT when withSlot is false). */
    juce::ValueTree padPart (const slot::Slot& routing, bool withSlot = true)
    {
        juce::ValueTree payload ("WARP_PAD");
        if (withSlot)
            payload.appendChild (slot::writeSlot (routing), nullptr);
        payload.appendChild (juce::ValueTree ("VALUES"), nullptr);
        return buildPartTree (warpPad, "A pad", {}, 0, payload);
    }

    juce::String captionOf (const char* id)
    {
        const auto* desc = algo::find (id);
        return desc != nullptr ? juce::String (desc->caption) : juce::String();
    }

    TEST (SlotAlgoSummary, ListsEachRegisteredCaptionOnceInFirstAppearanceOrder)
    {
        slot::Slot routing;
        routing.main.instances.add (instanceOf ("warp.sync", 1));
        routing.main.instances.add (instanceOf ("warp.gamma", 2));
        routing.main.instances.add (instanceOf ("warp.sync", 3));
        routing.alt.instances.add (instanceOf ("warp.sync", 4));
        routing.alt.instances.add (instanceOf ("curve.lp", 5));
        routing.hasAlt = true;

        const auto summary = slotAlgoSummary (padPart (routing));
        // Main is read before alt: sync, gamma, sync, then sync, lp shrink to three captions, each
        // kept where it first appeared.
        EXPECT_EQ (summary, captionOf ("warp.sync") + ", " + captionOf ("warp.gamma") + ", " + captionOf ("curve.lp"));
        // Equal first and last positions mean the caption occurs once.
        EXPECT_EQ (summary.indexOf (captionOf ("warp.sync")), summary.lastIndexOf (captionOf ("warp.sync")));

        // An alt side the routing does not use is not summarised.
        routing.hasAlt = false;
        EXPECT_EQ (slotAlgoSummary (padPart (routing)), captionOf ("warp.sync") + ", " + captionOf ("warp.gamma"));
    }

    TEST (SlotAlgoSummary, NoRegisteredAlgorithmReadsEmptyAndNoSlotGivesNoText)
    {
        slot::Slot routing;
        routing.main.instances.add (instanceOf ("no.such.algorithm", 1));
        EXPECT_EQ (slotAlgoSummary (padPart (routing)), "empty");

        slot::Slot bare;
        // No instances at all reads the same as instances that the registry does not know.
        EXPECT_EQ (slotAlgoSummary (padPart (bare)), "empty");

        EXPECT_EQ (slotAlgoSummary (padPart (routing, false)), "");
        EXPECT_EQ (slotAlgoSummary (buildPartTree (warpPad, "no payload", {}, 0, juce::ValueTree())), "");
        EXPECT_EQ (slotAlgoSummary (juce::ValueTree()), "");
        // A SLOT straight under PAYLOAD is not a pad payload.
        juce::ValueTree flat ("ZEMRAPART");
        juce::ValueTree holder ("PAYLOAD");
        holder.appendChild (slot::writeSlot (routing), nullptr);
        flat.appendChild (holder, nullptr);
        // This routing would read "empty" if it were found, so the blank result shows that the
        // lookup goes through the pad payload node.
        EXPECT_EQ (slotAlgoSummary (flat), "");
    }
} // namespace
} // namespace shaper::parts
