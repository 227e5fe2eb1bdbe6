// The stage menu's "Copy to", "Link" and "Pads" submenus and the commands their ids carry out.
// The submenus are built afresh each time the stage menu opens, from the link state and the stages
// as they are then; nothing here keeps state between menus. Message thread only.

#include "editor/ShaperAudioProcessorEditor.h"

#include "params/LinkState.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"

namespace shaper
{
namespace
{
    // Copy targets: 100 + 16 x group + stage; group 5 copies everything, stage 15 every other cell.
    constexpr int firstCopyItem = 100;
    // Group 5 with target 15 gives id 195, the highest copy id the menu hands out, which still
    // sits below the first link id at 200.
    constexpr int everythingGroup = 5;
    // Link targets: 200 + 16 x group + stage; stage 15 links every stage in the group.
    constexpr int firstLinkItem = 200;
    // The stride leaves remainders 0 to 15 for the target, so a real stage id must stay below 15
    // or it would be read as the all-stages entry. Id 237 splits as 37 / 16 = 2 and 37 % 16 = 5:
    // group 2, stage 5.
    constexpr int groupStride = 16;
    constexpr int allStagesTarget = 15;
    // The CURVE link's parts: 280 + bit index.
    constexpr int firstCurvePartItem = 280;
    constexpr int resyncItem = 290;
    // Pads: 400 + 4a + b swaps pads a and b, 420 + 4a + b copies pad a onto pad b.
    constexpr int firstSwapItem = 400;
    // Both pad ranges span 16 ids, 400 to 415 and 420 to 435, so neither reaches into the other.
    constexpr int firstCopyPadItem = 420;
    constexpr int padCount = 4;

    constexpr std::array<const char*, 4> curvePartNames{ "Scalars", "Nodes", "Segments", "Warps" };

    juce::String padName (int pad)
    {
        // Pads count from 0 in ids and calls, and from 1 in what the user reads.
        return "Pad " + juce::String (pad + 1);
    }

    /** s and t are linked together in the group: both have partners there and share their id. */
    bool linkedTogether (const ShaperAudioProcessor& processor, int group, int s, int t)
    {
        // Equal ids alone don't count. A stage without partners in the group is treated as
        // unlinked whatever id it holds.
        const auto& links = processor.links();
        return links.hasLinkPartners (group, s) && links.hasLinkPartners (group, t) &&
               links.state().linkIdOf (group, s) == links.state().linkIdOf (group, t);
    }
} // namespace

std::vector<int> ShaperAudioProcessorEditor::existingCells() const
{
    // Stages come out column by column, top row number last, and that is the order the submenus
    // list them in.
    std::vector<int> stages;
    for (int column = 1; column <= numColumns; ++column)
        for (int row = 1; row <= numRows; ++row)
            if (const int stage = stageAt (column, row); processor.grid().cellExists (stage))
                stages.push_back (stage);
    return stages;
}

//==============================================================================
// The submenus

juce::PopupMenu ShaperAudioProcessorEditor::buildCopyToMenu (int stage)
{
    // The lambda below holds this list by reference, which is fine because it is only called
    // before this function returns.
    const auto cells = existingCells();
    const auto groupMenu = [&cells, stage] (int group)
    {
        juce::PopupMenu sub;
        int listed = 0;
        for (const int target : cells)
            if (target != stage)
            {
                sub.addItem (firstCopyItem + groupStride * group + target, stagePrefixString (target));
                ++listed;
            }
        // With just one other stage, an "All stages" entry would do the same as that stage's own
        // entry, so it needs at least two.
        if (listed > 1)
        {
            sub.addSeparator();
            sub.addItem (firstCopyItem + groupStride * group + allStagesTarget, "All stages");
        }
        return sub;
    };

    juce::PopupMenu menu;
    menu.addSubMenu ("Everything", groupMenu (everythingGroup));
    menu.addSeparator();
    // The loop index goes into the id unchanged and later comes back as the part to copy.
    for (int group = 0; group < numLinkGroups; ++group)
        menu.addSubMenu (linkGroupName (group), groupMenu (group));
    return menu;
}

juce::PopupMenu ShaperAudioProcessorEditor::buildLinkMenu (int stage)
{
    const auto cells = existingCells();
    const auto& links = processor.links();
    juce::PopupMenu menu;
    for (int group = 0; group < numLinkGroups; ++group)
    {
        juce::PopupMenu sub;
        // The tick shows the link as it is now, and choosing the entry flips it.
        for (const int target : cells)
            if (target != stage)
                sub.addItem (firstLinkItem + groupStride * group + target, stagePrefixString (target), true,
                             linkedTogether (processor, group, stage, target));
        sub.addSeparator();
        sub.addItem (firstLinkItem + groupStride * group + allStagesTarget, "All stages");
        menu.addSubMenu (linkGroupName (group), sub);
    }

    const bool partnered = links.hasLinkPartners (curveGroup, stage);
    const bool padsDiffer = links.padsDifferFromPartners (stage);
    // A set bit means the part is excluded from the link, so flags of 4 (1 << 2) leave "Segments"
    // unticked and the other three ticked. An id that is no stage reads as nothing excluded, which
    // also keeps the array index in range.
    const auto excluded = isStageId (stage) ? links.state().partFlags[(size_t) curveGroup][(size_t) stage] : 0;
    juce::PopupMenu parts;
    for (int bit = 0; bit < (int) curvePartNames.size(); ++bit)
    {
        const bool linked = (excluded & (1 << bit)) == 0;
        juce::String label (curvePartNames[(size_t) bit]);
        // Bit 3 is "Warps". Its tick stays, because the part is still set to link; the note
        // explains why it has no effect while the pads differ.
        if (bit == 3 && linked && padsDiffer)
            label << "  (not linked: the pads differ)";
        parts.addItem (firstCurvePartItem + bit, label, partnered, linked);
    }
    menu.addSeparator();
    menu.addSubMenu ("Curve parts", parts, partnered);

    // The out-of-sync flag also holds a linked stage's saved frames, which a re-sync rewrites.
    if (links.linkOutOfSync (curveGroup, stage) || padsDiffer)
    {
        menu.addSeparator();
        menu.addItem (resyncItem,
                      padsDiffer ? "Re-sync curve and pads from this stage" : "Re-sync curve from this stage");
    }
    return menu;
}

juce::PopupMenu ShaperAudioProcessorEditor::buildPadsMenu (int stage)
{
    // A negative peeked stage means no peek is on. During a peek the pad entries are listed but
    // greyed out.
    const bool free = editorState.peekedStage() < 0;
    juce::PopupMenu menu;
    menu.addSectionHeader ("Order: Pad 1 runs first, TAME last");
    for (int a = 0; a < padCount; ++a)
        for (int b = a + 1; b < padCount; ++b)
        {
            // Swapping has no direction, so b starts above a and four pads give six entries: 401,
            // 402, 403, 406, 407 and 411.
            auto label = "Swap " + padName (a) + " and " + padName (b);
            if (isStageId (stage) && !processor.pads().padSwapChangesCurve (stage, a, b))
                label << "  (no audible change)";
            menu.addItem (firstSwapItem + padCount * a + b, label, free);
        }

    menu.addSeparator();
    for (int a = 0; a < padCount; ++a)
    {
        juce::PopupMenu targets;
        // Copying has a direction, so here each ordered pair gets an entry, leaving out a pad onto
        // itself.
        for (int b = 0; b < padCount; ++b)
            if (b != a)
                targets.addItem (firstCopyPadItem + padCount * a + b, padName (b), free);
        menu.addSubMenu ("Copy " + padName (a) + " to", targets, free);
    }
    return menu;
}

//==============================================================================
// Their commands

bool ShaperAudioProcessorEditor::runStageSubmenuCommand (int stage, int id)
{
    // The result says whether the id lies in one of the ranges handled here, not whether anything
    // changed.
    auto& links = processor.links();
    if (id >= firstCopyItem && id < firstLinkItem)
    {
        // Id 187 gives 87 / 16 = 5 and 87 % 16 = 7: copy everything to stage 7.
        const int group = (id - firstCopyItem) / groupStride;
        const int target = (id - firstCopyItem) % groupStride;
        // Ids 196 to 199 decode to group 6, which no entry uses; they count as handled and do
        // nothing.
        if (group > everythingGroup)
            return true;
        // The copy call takes -1 for all parts, otherwise the link group's own index.
        const int part = group == everythingGroup ? -1 : group;
        // Each copy is its own step, recorded only when it changed something.
        if (target == allStagesTarget)
        {
            // The cells are read again at this point, so the copies go to the stages that exist
            // when the command runs.
            for (const int other : existingCells())
                if (other != stage)
                    links.copyStage (stage, other, part, true);
        }
        else if (isStageId (target))
            links.copyStage (stage, target, part, true);
        return true;
    }

    if (id >= firstLinkItem && id < firstCurvePartItem)
    {
        const int group = (id - firstLinkItem) / groupStride;
        const int target = (id - firstLinkItem) % groupStride;
        // "All stages" only ever links; the single-stage branch below is the one that toggles.
        if (target == allStagesTarget)
            links.linkAll (group, stage);
        else if (isStageId (target))
            links.linkStages (group, stage, target, !linkedTogether (processor, group, stage, target));
        return true;
    }

    if (id >= firstCurvePartItem && id < firstCurvePartItem + (int) curvePartNames.size())
    {
        // Id 282 gives 1 << 2 = 4, the bit for "Segments".
        const auto bit = (std::uint8_t) (1 << (id - firstCurvePartItem));
        const bool excluded = (links.state().partFlags[(size_t) curveGroup][(size_t) stage] & bit) != 0;
        // The old excluded state is passed as the new linked state, which flips the part: excluded
        // becomes linked and linked becomes excluded.
        links.setCurvePartLink (stage, bit, excluded);
        return true;
    }

    if (id == resyncItem)
    {
        links.relinkToStage (stage);
        return true;
    }

    if (id >= firstSwapItem && id < firstSwapItem + padCount * padCount)
    {
        // Id 406 gives 6 / 4 = 1 and 6 % 4 = 2, which swaps "Pad 2" and "Pad 3".
        padSide.swapPadsNamed (stage, (id - firstSwapItem) / padCount, (id - firstSwapItem) % padCount, "Swap pads");
        return true;
    }

    if (id >= firstCopyPadItem && id < firstCopyPadItem + padCount * padCount)
    {
        // Id 423 gives 3 / 4 = 0 and 3 % 4 = 3, which copies "Pad 1" onto "Pad 4".
        padSide.copyPadInStage (stage, (id - firstCopyPadItem) / padCount, (id - firstCopyPadItem) % padCount);
        return true;
    }
    return false;
}

} // namespace shaper
