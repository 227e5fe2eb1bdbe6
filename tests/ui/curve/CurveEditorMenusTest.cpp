/*
 * Opens the editor's context menus with a right click, reads what they offer and picks items by id
 * to see the effect on the curve. The rig keeps the last menu in shownMenu and counts openings in
 * menusShown; choose() then delivers an id as the menu's result, so a test can change the curve
 * between the opening and the choice. Most tests start from the same seven nodes and set the link
 * or slot callbacks before the click, because the menu is built from them at that time. Closed
 * edits are followed through the calls the rig records.
 */
#include "ui/curve/CurveEditorRig.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <gtest/gtest.h>

namespace
{

using shaper::test::CurveEditorRig;
using shaper::test::findItem;
using shaper::test::itemTexts;
using shaper::test::rightButton;

using Texts = std::vector<std::string>;

// Press and release both count: the press opens the menu, while the release can record a
// "finished" of its own that later counts have to allow for.
void rightPress (CurveEditorRig& rig, juce::Point<float> p)
{
    rig.press (p, {}, rightButton);
    rig.release (p);
}

// Seven nodes on the identity line: 0 and 6 are the ends.
void sevenNodes (CurveEditorRig& rig)
{
    // The ends are added at -1 and 1, so the given points take the indices 1 to 5, with node 3 at
    // the centre.
    rig.setLine ({ -0.6f, -0.3f, 0.0f, 0.3f, 0.6f });
}

TEST (CurveEditorNodeMenu, TheFirstNodeWithNoLinkAndNoSlotsOpensNothing)
{
    CurveEditorRig rig;
    sevenNodes (rig);
    rightPress (rig, rig.atNode (0));
    EXPECT_EQ (rig.menusShown, 0);
    EXPECT_EQ (rig.curve.nodes.size(), 7u);

    // The same node and click now open a menu, so an end node is not barred from having one; it
    // had nothing to offer before.
    internals (rig.editor).linkAvailable() = true;
    rightPress (rig, rig.atNode (0));
    EXPECT_EQ (rig.menusShown, 1) << "a link to offer opens it";
}

TEST (CurveEditorNodeMenu, AnEndNodeWithSlotsShowsOnlyTheHostSlots)
{
    CurveEditorRig rig;
    sevenNodes (rig);
    // Pool 0 is the one that serves the nodes here. Its two slots do not appear in the list of
    // texts, just the one entry that leads to them.
    rig.editor.slotCount = [] (int pool) { return pool == 0 ? 2 : 0; };
    rightPress (rig, rig.atNode (6));
    ASSERT_EQ (rig.menusShown, 1);
    EXPECT_EQ (itemTexts (rig.shownMenu), (Texts{ "Host slot" }));
}

TEST (CurveEditorNodeMenu, AnInnerNodeShowsTheWholeMenuInOrder)
{
    CurveEditorRig rig;
    sevenNodes (rig);
    // A node starts at smooth 0.5, so it is set to 0 to move the tick to the first preset. In this
    // menu the ids 1 and 2 are the first two presets and 20 is bypass mode 0.
    rig.curve.nodes[3].smooth = 0.0f;
    rig.editor.slotCount = [] (int) { return 1; };
    internals (rig.editor).linkAvailable() = true;
    rightPress (rig, rig.atNode (3));
    ASSERT_EQ (rig.menusShown, 1);
    EXPECT_EQ (
        itemTexts (rig.shownMenu),
        (Texts{ "Hard (through point)", "Medium", "Soft (gravity)", "Bypass: On", "Bypass: Off", "Bypass: Aura only",
                "Host slot", "Link to other layer", "Lock against transform knobs", "Delete node" }));
    EXPECT_TRUE (findItem (rig.shownMenu, 1)->isTicked) << "smooth 0 is hard";
    EXPECT_FALSE (findItem (rig.shownMenu, 2)->isTicked);
    EXPECT_TRUE (findItem (rig.shownMenu, 20)->isTicked) << "bypass mode 0";
}

TEST (CurveEditorNodeMenu, DeleteActsOnTheSelectionFromASelectedNodeElseOnTheNode)
{
    struct Case
    {
        int node;
        const char* text;
        size_t nodesAfter;
    };
    // Node 2 is part of the selection, so both selected nodes go: 7 - 2 = 5. Node 5 is not, so it
    // goes alone and leaves 6, even though two other nodes are selected.
    for (const auto c : { Case{ 2, "Delete selected nodes", 5u }, Case{ 5, "Delete node", 6u } })
    {
        CurveEditorRig rig;
        sevenNodes (rig);
        rig.editor.setSelection ({ 2, 3 });
        // Names a node that must survive: the selected node 2 when the unselected node 5 is
        // deleted, and node 5 when the selection is. The uid is taken before the deletion because
        // indices shift after it.
        const auto kept = rig.curve.nodes[c.node == 5 ? 2 : 5].uid;
        rightPress (rig, rig.atNode (c.node));
        ASSERT_EQ (rig.menusShown, 1);
        EXPECT_EQ (itemTexts (rig.shownMenu).back(), c.text);
        EXPECT_EQ (rig.editor.getSelection(), (std::vector<int>{ 2, 3 })) << "opening keeps the selection";
        rig.choose (4);
        EXPECT_EQ (rig.curve.nodes.size(), c.nodesAfter) << c.text;
        EXPECT_GE (rig.curve.nodeIndexOfUid (kept), 0) << c.text;
    }
}

// Unlike delete, a preset ignores the selection: node 2 becomes 0 while node 3, also selected,
// stays at 0.5.
TEST (CurveEditorNodeMenu, AGravityPresetShapesThePressedNodeOnly)
{
    CurveEditorRig rig;
    sevenNodes (rig);
    rig.editor.setSelection ({ 2, 3 });
    rightPress (rig, rig.atNode (2));
    rig.choose (1);
    EXPECT_EQ (rig.curve.nodes[2].smooth, 0.0f);
    EXPECT_EQ (rig.curve.nodes[3].smooth, 0.5f);
    EXPECT_EQ (rig.count ("edited"), 1);
    EXPECT_EQ (rig.count ("finished"), 2) << "the release of the press closed an edit, the preset one of its own";

    // A preset the node already has changes nothing and closes no edit.
    rightPress (rig, rig.atNode (2));
    // Read after the second right click, since its release may add a "finished" that has nothing
    // to do with the preset.
    const int edited = rig.count ("edited"), finished = rig.count ("finished");
    rig.choose (1);
    EXPECT_EQ (rig.count ("edited"), edited);
    EXPECT_EQ (rig.count ("finished"), finished);
}

// Node 2 is linked and node 3 is not, so the item shows no tick and a choice links. The callback
// is called for both nodes, the one already linked included; a mixed selection is not flipped node
// by node.
TEST (CurveEditorNodeMenu, LinkOfAPartlyLinkedSelectionIsUntickedAndLinksAll)
{
    CurveEditorRig rig;
    sevenNodes (rig);
    internals (rig.editor).linkAvailable() = true;
    rig.curve.nodes[2].link = 7;
    rig.editor.setSelection ({ 2, 3 });
    std::vector<std::pair<int, bool>> links;
    rig.editor.onLinkToOtherLayer = [&links] (int node, bool link) { links.emplace_back (node, link); };
    rightPress (rig, rig.atNode (2));
    const auto* item = findItem (rig.shownMenu, 10);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->text, "Link selected to other layer");
    EXPECT_FALSE (item->isTicked);
    rig.choose (10);
    EXPECT_EQ (links, (std::vector<std::pair<int, bool>>{ { 2, true }, { 3, true } }));
}

TEST (CurveEditorNodeMenu, HostSlotItemsNameTheSlotsAndFreeOnlyAHeldOne)
{
    // Tries a node that holds no slot and one that holds slot 1. Slot items have the ids 1000 plus
    // the slot, while their texts count from 1, so id 1001 reads "2".
    for (const int held : { -1, 1 })
    {
        CurveEditorRig rig;
        sevenNodes (rig);
        rig.editor.slotCount = [] (int) { return 2; };
        rig.editor.slotOf = [held] (int, int) { return held; };
        std::vector<int> assigned;
        rig.editor.assignSlot = [&assigned] (int pool, int index, int slot)
        {
            EXPECT_EQ (pool, 0);
            EXPECT_EQ (index, 3);
            assigned.push_back (slot);
        };
        rightPress (rig, rig.atNode (3));
        ASSERT_NE (findItem (rig.shownMenu, 1000), nullptr);
        EXPECT_EQ (findItem (rig.shownMenu, 1000)->text, "1") << "no name callback: the slot number";
        EXPECT_EQ (findItem (rig.shownMenu, 1001)->text, "2");
        EXPECT_EQ (findItem (rig.shownMenu, 1001)->isTicked, held == 1);
        EXPECT_EQ (findItem (rig.shownMenu, 1099)->text, "No slot (free this one's)");
        EXPECT_EQ (findItem (rig.shownMenu, 1099)->isEnabled, held >= 0);
        // The freeing item passes slot -1 and id 1000 passes slot 0. choose() delivers the id even
        // when the item is disabled, so the expected list is the same in both passes.
        rig.choose (1099);
        rig.choose (1000);
        EXPECT_EQ (assigned, (std::vector<int>{ -1, 0 }));
    }
}

// The menu remembers its node by uid and not by index, because the curve can change while the menu
// is open. The choice must then find the node where it now stands, or do nothing when it is gone
// or another curve is shown.
TEST (CurveEditorNodeMenu, AChoiceActsOnlyOnTheNodeStillShownAtItsCurrentIndex)
{
    enum Change
    {
        removedByRestore,
        movedPastNeighbour,
        curveReplaced
    };
    for (const auto change : { removedByRestore, movedPastNeighbour, curveReplaced })
    {
        CurveEditorRig rig;
        sevenNodes (rig);
        const auto uid = rig.curve.nodes[3].uid;
        rightPress (rig, rig.atNode (3));
        ASSERT_EQ (rig.menusShown, 1);

        shaper::model::CurveModel other;
        if (change == removedByRestore)
            rig.curve.removeNode (3);
        else if (change == movedPastNeighbour)
            rig.curve.moveNode (3, -0.45f, -0.45f); // a lane takes it to index 2
        else
            rig.editor.setModel (&other);
        // Taken after the change, so in the removal case it is already 6 and a second node lost to
        // the choice would show.
        const auto countBefore = rig.curve.nodes.size();

        rig.choose (4);
        if (change == movedPastNeighbour)
        {
            // The move to -0.45 puts the node between -0.6 and -0.3, at index 2, and the old node
            // 2 moves up to index 3. Deleting by the remembered index would have removed that
            // neighbour.
            EXPECT_EQ (rig.curve.nodes.size(), countBefore - 1);
            EXPECT_LT (rig.curve.nodeIndexOfUid (uid), 0) << "the chosen node went, wherever it stood";
        }
        else
        {
            EXPECT_EQ (rig.curve.nodes.size(), countBefore) << "nothing removed";
            EXPECT_EQ (other.nodes.size(), 3u);
        }
    }
}

TEST (CurveEditorNodeMenu, BypassItemsCloseAnEditOnlyWhenTheyChangeTheMode)
{
    CurveEditorRig rig;
    sevenNodes (rig);
    rightPress (rig, rig.atNode (3));
    // Drops what the right click itself recorded, so an empty list after the first choice means
    // that picking the current mode reports nothing at all.
    rig.calls.clear();
    rig.choose (20);
    EXPECT_TRUE (rig.calls.empty()) << "already on";
    // The bypass ids are 20 plus the mode, so 22 stores mode 2. This is a real change and closes
    // one edit.
    rig.choose (22);
    EXPECT_EQ (rig.curve.nodes[3].bypass, 2);
    EXPECT_EQ (rig.count ("finished"), 1);
}

TEST (CurveEditorSegmentMenu, ShowsShapeItemsAndTogglesShapeTravelOfItsNodeByUid)
{
    CurveEditorRig rig;
    sevenNodes (rig);
    // Halfway between node 1 at -0.6 and node 2 at -0.3 and away from both, so the click finds the
    // segment. A segment has the index of its left node, whose shape settings it uses.
    const auto p = rig.at (-0.45f, -0.45f); // segment 1
    std::vector<bool> altSeen;
    rig.editor.onShapeControls = [&altSeen] (juce::Point<int>, bool alt) { altSeen.push_back (alt); };
    rightPress (rig, p);
    ASSERT_EQ (rig.menusShown, 1);
    EXPECT_EQ (rig.editor.getCurrentSegment(), 1);
    EXPECT_EQ (itemTexts (rig.shownMenu), (Texts{ "Shape controls", "Shape travels with node" }));
    EXPECT_TRUE (findItem (rig.shownMenu, 2)->isTicked);

    const auto uid = rig.curve.nodes[1].uid;
    // The new node takes index 1 and pushes the old one to 2. The toggle must follow the uid taken
    // above and set shapeStay there, turning off the ticked travel, and must not touch the node
    // that now has index 1.
    rig.curve.insertNode (-0.8f, -0.8f); // the segment's node is now index 2
    rig.choose (2);
    EXPECT_EQ (rig.curve.nodes[(size_t) rig.curve.nodeIndexOfUid (uid)].shapeStay, 1);
    // Id 1 in this menu is the shape controls item, not a preset as in the node menu. Chosen from
    // the menu it calls back once with alt false.
    rig.choose (1);
    EXPECT_EQ (altSeen, (std::vector<bool>{ false }));
}

} // namespace
