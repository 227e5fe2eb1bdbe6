#pragma once

#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"

namespace shaper::test
{

/** Replaces a stage's pad routings (warp pads and TAME) with the built-in ones changed by the edit,
    so a test starts from a known routing with one difference it names. */
template <typename Edit>
void editRoutings (ShaperAudioProcessor& processor, int stage, Edit edit)
{
    auto routes = defaultPadRoutes();
    juce::Array<slot::Slot> list;
    for (const int id : { 0, 1, 2, 3, 6 })
    {
        auto route = routes[(size_t) id];
        edit (route);
        list.add (route);
    }
    processor.pads().setStageRoutingTree (stage, slot::writeSlotList (list), 15);
}

} // namespace shaper::test
