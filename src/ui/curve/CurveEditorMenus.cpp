/*
 * Builds the editor's two context menus, shows them without blocking and carries out the item
 * chosen. Opening a menu captures a target by value: the curve, the uid of the node and what the
 * menu was opened with. The presenter's callback hands that target and the item id to the matching
 * apply method, which checks the curve, turns the uid back into a current index and only then
 * edits. Item ids are the only link between building and applying, so both sides must agree on
 * them. Host features come through optional callbacks, each tested before it is called.
 */
#include "ui/CurveEditor.h"

#include "curve/CurveModel.h"
#include "ui/curve/CurveIndices.h"
#include "ui/curve/MenuPresenter.h"

#include <algorithm>

// The node and segment menus of the curve editor. Both are asynchronous: between opening and
// choosing a host restore or a lane may replace the curve or move its nodes, so a menu remembers its
// model and its node by uid, and a choice acts only while the editor still shows that model and the
// node is still in it, at the index it has now.

namespace shaper::ui
{

namespace
{

    // The pool number is passed to every slot callback and also picks the id range. Node slots use
    // 1000 to 1098 with 1099 to free, segment slots 1100 to 1198 with 1199 to free, so the two
    // ranges never meet.
    constexpr int nodePool = 0;
    constexpr int segmentPool = 1;
    constexpr int nodeSlotBase = 1000;
    constexpr int segmentSlotBase = 1100;
    constexpr int freeSlotOffset = 99;

    // Ids start at 1 because 0 is what a dismissed menu returns. The three shape items and the
    // three bypass items must each stay consecutive and in order, as applyNodeMenuItem subtracts
    // the first id of the group to get a preset index or a bypass mode.
    enum NodeItem
    {
        itemHard = 1,
        itemMedium = 2,
        itemSoft = 3,
        itemDelete = 4,
        itemLink = 10,
        itemLock = 11,
        itemBypassOn = 20,
        itemBypassOff = 21,
        itemBypassAura = 22
    };

    // These values overlap those of NodeItem, which is harmless because each menu has its own
    // apply method.
    enum SegmentItem
    {
        itemShapeControls = 1,
        itemShapeTravels = 2
    };

    /** A slot item of a pool's sub-menu: the slot chosen, -1 to free the held one, or nothing. */
    bool slotChoice (int id, int base, int& slot) noexcept
    {
        // With base 1000, id 1003 gives slot 3 and id 1099 gives -1. An id outside the range
        // leaves slot untouched.
        if (id < base || id > base + freeSlotOffset)
            return false;
        slot = id == base + freeSlotOffset ? -1 : id - base;
        return true;
    }

} // namespace

//==================================================================================================
// Building

void CurveEditor::buildHostSlotMenu (juce::PopupMenu& menu, int pool, int index)
{
    const int base = pool == nodePool ? nodeSlotBase : segmentSlotBase;
    // The item after the last slot frees the held one, so no more slots than that can be listed.
    const int count = std::min (slotCount ? slotCount (pool) : 0, freeSlotOffset);
    // A current of -1 ticks no slot and greys out the item that frees one.
    const int current = slotOf ? slotOf (pool, index) : -1;
    for (int i = 0; i < count; ++i)
        menu.addItem (base + i, slotName ? slotName (pool, i) : juce::String (i + 1), true, i == current);
    menu.addSeparator();
    menu.addItem (base + freeSlotOffset, "No slot (free this one's)", current >= 0, false);
}

// Gathers what a node menu acts on. Used both for the labels and ticks and for the target kept
// until a choice is made, so the two agree. A bad index returns the target as default constructed.
CurveEditor::NodeMenuTarget CurveEditor::nodeMenuFlags (int node)
{
    NodeMenuTarget target;
    if (!isNodeIndex (model, node))
        return target;
    target.curve = model;
    target.uid = model->nodes[(size_t) node].uid;
    target.index = node;
    // The selection counts only if the clicked node is part of it and it holds at least two nodes;
    // otherwise the menu concerns the clicked node alone.
    target.multiple = isSelected (node) && selection.size() >= 2;
    const auto scope = target.multiple ? selection : std::vector<int>{ node };
    for (const int i : scope)
    {
        // Selection entries that are not indices of this curve are passed over.
        if (!isNodeIndex (model, i))
            continue;
        const auto& n = model->nodes[(size_t) i];
        target.anyUnlinked = target.anyUnlinked || n.link == 0;
        target.anyUnlocked = target.anyUnlocked || n.xlock == 0;
    }
    return target;
}

void CurveEditor::buildNodeMenu (juce::PopupMenu& menu, int node)
{
    if (!isNodeIndex (model, node))
        return;
    const auto& n = model->nodes[(size_t) node];
    const bool inner = isInnerNode (model, node);
    const bool slots = slotCount && slotCount (nodePool) > 0;
    const auto scope = nodeMenuFlags (node);

    if (inner)
    {
        // The ticks cover ranges around the presets 0, 0.35 and 0.85, and the gaps between them
        // tick nothing: a smooth of 0.6 shows no shape as current.
        menu.addItem (itemHard, "Hard (through point)", true, n.smooth <= 0.01f);
        menu.addItem (itemMedium, "Medium", true, n.smooth > 0.2f && n.smooth < 0.5f);
        menu.addItem (itemSoft, "Soft (gravity)", true, n.smooth >= 0.7f);
        menu.addSeparator();
        menu.addItem (itemBypassOn, "Bypass: On", true, n.bypass == 0);
        menu.addItem (itemBypassOff, "Bypass: Off", true, n.bypass == 1);
        menu.addItem (itemBypassAura, "Bypass: Aura only", true, n.bypass == 2);
        menu.addSeparator();
    }
    if (slots)
    {
        juce::PopupMenu hostSlots;
        buildHostSlotMenu (hostSlots, nodePool, node);
        if (inner)
            menu.addSeparator();
        menu.addSubMenu ("Host slot", hostSlots);
    }
    if (linkAvailable)
    {
        if (inner)
            menu.addSeparator();
        // Ticked only when every node in scope is linked. One unlinked node clears the tick, and
        // choosing the item then links them all.
        menu.addItem (itemLink, scope.multiple ? "Link selected to other layer" : "Link to other layer", true,
                      !scope.anyUnlinked);
    }
    if (inner)
    {
        menu.addSeparator();
        menu.addItem (itemLock,
                      scope.multiple ? "Lock selected against transform knobs" : "Lock against transform knobs", true,
                      !scope.anyUnlocked);
        menu.addSeparator();
        menu.addItem (itemDelete, scope.multiple ? "Delete selected nodes" : "Delete node");
    }
}

void CurveEditor::buildSegmentMenu (juce::PopupMenu& menu, int segment)
{
    if (!isSegmentIndex (model, segment))
        return;
    menu.addItem (itemShapeControls, "Shape controls");
    // The flag is stored inverted, on the node with the segment's index: shapeStay 0 means the
    // shape travels, so 0 is ticked.
    menu.addItem (itemShapeTravels, "Shape travels with node", true, model->nodes[(size_t) segment].shapeStay == 0);
    if (slotCount && slotCount (segmentPool) > 0)
    {
        juce::PopupMenu hostSlots;
        buildHostSlotMenu (hostSlots, segmentPool, segment);
        menu.addSubMenu ("Host slot", hostSlots);
    }
}

//==================================================================================================
// Showing

void CurveEditor::showNodeMenu (int node)
{
    if (!isNodeIndex (model, node))
        return;
    const bool slots = slotCount && slotCount (nodePool) > 0;
    // Without the inner node items, the link item or slots the menu would be empty, so it is not
    // opened.
    if (!isInnerNode (model, node) && !linkAvailable && !slots)
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    buildNodeMenu (menu, node);
    const auto target = nodeMenuFlags (node);
    // The editor may be destroyed while the menu is open, hence the SafePointer. The inner lambda
    // refers to editor and target by reference, so it must not outlive this callback.
    presentMenu (std::move (menu), juce::PopupMenu::Options().withMousePosition(),
                 [editor = juce::Component::SafePointer<CurveEditor> (this), target] (int id)
                 {
                     if (editor != nullptr && id != 0)
                         editor->inModelScope ([&editor, &target, id] { editor->applyNodeMenuItem (target, id); });
                 });
}

void CurveEditor::showSegmentMenu (int segment, juce::Point<int> screenPosition, bool withAlt)
{
    if (!isSegmentIndex (model, segment))
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    buildSegmentMenu (menu, segment);
    // The segment is remembered by the uid of the node at its index, and its place is looked up
    // again on choosing.
    const SegmentMenuTarget target{ model, segment, model->nodes[(size_t) segment].uid, screenPosition, withAlt };
    presentMenu (std::move (menu),
                 juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 }),
                 [editor = juce::Component::SafePointer<CurveEditor> (this), target] (int id)
                 {
                     if (editor != nullptr && id != 0)
                         editor->inModelScope ([&editor, &target, id] { editor->applySegmentMenuItem (target, id); });
                 });
}

//==================================================================================================
// Choosing

void CurveEditor::setNodeBypassMode (int node, int mode)
{
    // Choosing the mode already set returns here, so it adds no undo step.
    if (peek.active || !isInnerNode (model, node) || model->nodes[(size_t) node].bypass == mode)
        return;
    model->setNodeBypass (node, mode);
    repaintAndNotify();
    if (onEditFinished)
        onEditFinished();
}

void CurveEditor::applyNodeMenuItem (const NodeMenuTarget& target, int id)
{
    if (model == nullptr || target.curve != model || target.uid == 0)
        return;
    // If the menu opened on node 3 and a node was since inserted before it, the uid now yields 4.
    // A negative result means the node is gone.
    const int a = model->nodeIndexOfUid (target.uid);
    if (a < 0)
        return;

    switch (id)
    {
    case itemHard:
    case itemMedium:
    case itemSoft:
    {
        // A preset shapes the node it was chosen on, even within a selection; a change is an undo
        // step of its own, as the bypass items are.
        constexpr float presets[] = { 0.0f, 0.35f, 0.85f };
        // itemMedium is 2, so 2 - 1 picks presets[1], which is 0.35.
        const float preset = presets[id - itemHard];
        if (model->nodes[(size_t) a].smooth == preset || !model->setNodeSmooth (a, preset))
            return;
        repaintAndNotify();
        if (onEditFinished)
            onEditFinished();
        return;
    }
    case itemBypassOn:
    case itemBypassOff:
    case itemBypassAura:
        // The offset is the mode itself: itemBypassAura gives 22 - 20 = 2.
        setNodeBypassMode (a, id - itemBypassOn);
        return;
    case itemDelete:
        // The conditional yields a temporary vector, so removeNodes works on a copy and not on the
        // selection member itself.
        removeNodes (target.multiple ? selection : std::vector<int>{ a });
        return;
    case itemLink:
        if (!onLinkToOtherLayer)
            return;
        // The loop runs over a copy because the callback is outside code and could change the
        // selection meanwhile. The direction comes from the target, so it matches the tick the
        // menu showed.
        if (target.multiple)
        {
            // All get linked when any was unlinked, else all get unlinked.
            for (const int node : std::vector<int> (selection))
                onLinkToOtherLayer (node, target.anyUnlinked);
        }
        else
        {
            onLinkToOtherLayer (a, model->nodes[(size_t) a].link == 0);
        }
        repaint();
        return;
    case itemLock:
        if (target.multiple)
        {
            for (const int node : selection)
                model::CurveModel::setNodeXLock (model->nodes, node, target.anyUnlocked);
        }
        else
        {
            // A single node flips its lock as it is now, not as it was when the menu opened.
            model::CurveModel::setNodeXLock (model->nodes, a, model->nodes[(size_t) a].xlock == 0);
        }
        repaintAndNotify();
        return;
    default:
        break;
    }

    // Ids that match no case above reach this point and are tried as slot items. A slot of -1 is
    // passed on to free the held one.
    if (int slot = -1; assignSlot && slotChoice (id, nodeSlotBase, slot))
    {
        assignSlot (nodePool, a, slot);
        repaint();
    }
}

void CurveEditor::toggleShapeTravels (int segment)
{
    if (!isSegmentIndex (model, segment))
        return;
    // The clicked segment decides the new value for the whole group. If it has 0 and the others
    // are mixed, all end at 1, rather than each flipping on its own.
    const bool stay = model->nodes[(size_t) segment].shapeStay == 0;
    const auto together = selectedSegments();
    // A segment outside the selected ones changes alone and leaves them as they are.
    if (std::find (together.begin(), together.end(), segment) != together.end())
    {
        for (const int s : together)
            model->nodes[(size_t) s].shapeStay = stay ? 1 : 0;
    }
    else
    {
        model->setNodeShapeStay (segment, stay);
    }
    repaintAndNotify();
}

void CurveEditor::applySegmentMenuItem (const SegmentMenuTarget& target, int id)
{
    if (model == nullptr || target.curve != model || target.uid == 0)
        return;
    const int s = model->nodeIndexOfUid (target.uid);
    // The segment test is used instead of a plain check for a negative index, since a node that
    // still exists need not still have a segment.
    if (!isSegmentIndex (model, s))
        return;

    if (id == itemShapeControls)
    {
        // Position and Alt state are those from opening the menu, as the pointer and keys may have
        // changed by now.
        if (onShapeControls)
            onShapeControls (target.screenPosition, target.altHeld);
        return;
    }
    if (id == itemShapeTravels)
    {
        toggleShapeTravels (s);
        return;
    }
    if (int slot = -1; assignSlot && slotChoice (id, segmentSlotBase, slot))
    {
        assignSlot (segmentPool, s, slot);
        repaint();
    }
}

} // namespace shaper::ui
