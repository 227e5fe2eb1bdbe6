/*
 * Turns pointer input on the page into edits of the shown side: placing, moving and removing
 * algorithms, binding controls to axes, setting control ranges, scrolling and switching faces.
 * mouseDown records what was hit in the drag and pressed fields, mouseDrag updates them and raises
 * dragging past the threshold, and mouseUp acts on them. When a drag ends over the pad or ring,
 * dropOnPad or dropOnRing reads those same fields. ringDropTarget decides what a ring drop means,
 * both for the drop itself and for its label preview.
 */
#include "ui/AlgoPage.h"

#include "chain/algo/AlgoRegistry.h"
#include "state/FaceKinds.h"
#include "ui/AlgoTiles.h"

#include <cmath>

namespace shaper::ui
{

// The page's gestures: presses, drags and releases on its regions, double clicks, the wheel, and
// the drops its host reports when a drag that started here ends over the pad or its ring. A press
// opens exactly one gesture, which lasts until the release (or the host's drop and release, or
// cancelDrag); every region is computed from the last painted area, so what is hit is what was
// drawn.

namespace
{
    constexpr float rangeGrabRadius = 8.0f;
    // The pointer must be more than this many pixels from the press point, so a move of exactly 3
    // is still a click.
    constexpr int dragThreshold = 3;
    constexpr float wheelPixelsPerUnit = 120.0f;

    // Values of BrowserItem::kind. The painter tests the same numbers as literals, together with 0
    // for a header and 1 for a plain text line, so a renumbering has to cover both places.
    constexpr int savedPadRow = 2;
    constexpr int bankRow = 3;
    constexpr int bankPadRow = 4;
    constexpr int navigationRow = 5;

    bool isPadRow (int kind) noexcept
    {
        return kind == savedPadRow || kind == bankPadRow;
    }

    juce::String captionOf (const algo::AlgoDesc& desc)
    {
        return juce::String (desc.caption != nullptr ? desc.caption : desc.id);
    }

    juce::String controlNameOf (const algo::AlgoDesc& desc, int control)
    {
        // An index outside the descriptor's controls, -1 included, gives an empty name instead of
        // reading past the array.
        return juce::isPositiveAndBelow (control, desc.controlCount)
                   ? juce::String (desc.controls[(size_t) control].name)
                   : juce::String();
    }

    juce::String lines (std::initializer_list<juce::String> parts)
    {
        juce::StringArray all;
        for (const auto& part : parts)
            all.add (part);
        return all.joinIntoString ("\n");
    }
} // namespace

bool AlgoPage::onRingFace() const
{
    return side().kind == slot::ringFace;
}

slot::RangeOverride* AlgoPage::selectedOverride (int control) const
{
    // The pointer goes straight into the instance's overrides array, so it is fetched again for
    // each event and not kept across an edit of the chain. It is null without a selection, and
    // also when the array holds no entry for that control.
    const int index = selectedIndex();
    if (index < 0)
        return nullptr;
    auto& instance = side().instances.getReference (index);
    return juce::isPositiveAndBelow (control, instance.overrides.size()) ? &instance.overrides.getReference (control)
                                                                         : nullptr;
}

int AlgoPage::setCardAt (juce::Point<float> point, bool& quad) const
{
    const auto* desc = shownAlgo();
    const int n = desc != nullptr ? desc->controlCount : 0;
    // A card exists only when its last control does. With 5 controls the pairs are 0-1 and 2-3 and
    // the one quad is 0-3; control 4 belongs to no card.
    for (int k = 0; 2 * k + 1 < n; ++k)
        if (layout().setCardFor (false, k).contains (point))
        {
            // quad is written only on a hit. On a miss the caller's variable keeps its old value,
            // so the returned index has to be tested first.
            quad = false;
            return k;
        }
    if (n >= 4)
        for (int k = 0; 4 * k + 3 < n; ++k)
            if (layout().setCardFor (true, k).contains (point))
            {
                quad = true;
                return k;
            }
    return -1;
}

//==============================================================================
// Press, drag, release

bool AlgoPage::mouseDown (juce::Point<float> point, const juce::MouseEvent&)
{
    // The order of these tests decides which region wins a press: rail, face cards, scroll bar,
    // browser rows, then control rows, tiles, chain slots and set cards. The result tells the
    // caller whether the page took the press.
    if (const int row = layout().railRowAt (point); row >= 0)
    {
        pressedCategoryRow = row;
        return true;
    }
    if (const int card = layout().faceCardAt (point); card >= 0)
    {
        pressedFaceCard = card;
        return true;
    }

    // The scroll bar is grabbed with two pixels to spare on each side.
    const auto bar = layout().scrollBarRect();
    if (!layout().paletteRect().isEmpty() &&
        juce::Rectangle<float> (bar.getX() - 2.0f, bar.getY(), bar.getWidth() + 4.0f, bar.getHeight()).contains (point))
    {
        // Scrolling works by steps from the previous pointer position, so the press only stores
        // where the pointer is.
        scrollLastY = point.y;
        scrollDragging = true;
        return true;
    }

    if (browserOpen)
        if (const int row = layout().browserRowAt (point); row >= 0)
        {
            pressedItem = row;
            // Whether the press began on the bank's load-all button is remembered here, because
            // mouseDrag must not start a pad drag from it.
            pressedItemButton = layout().bankAllTileRect (row).contains (point);
            dragPoint = point;
            dragging = false;
            return true;
        }

    // Targets of an earlier press are dropped before new ones are looked up; mouseUp would
    // otherwise act on a stale tile or chain entry.
    dragTile = -1;
    dragChainEntry = -1;
    dragControl = layout().controlRowAt (point);
    if (dragControl >= 0 && selectedIndex() >= 0)
        if (auto* range = selectedOverride (dragControl);
            range != nullptr && layout().rangeBandRect (dragControl).contains (point))
        {
            // The press moves from dragControl to rangeControl, so that adjusting the strip cannot
            // also be taken for dragging the control onto an axis.
            rangeControl = dragControl;
            dragControl = -1;
            // An override that is off counts as the full range 0 to 1, whatever its stored ends
            // are.
            float lo = range->on ? range->lo : 0.0f;
            float hi = range->on ? range->hi : 1.0f;
            const float pressedLo = lo, pressedHi = hi;
            rangeDrag =
                zemra::grabControlRange (layout().rangeStripGeometry (rangeControl), point, lo, hi, rangeGrabRadius);
            // The grab may already move an end. Only then is the override written and switched on,
            // so a press that changes neither end leaves an unused range off.
            if (lo != pressedLo || hi != pressedHi)
            {
                range->lo = lo;
                range->hi = hi;
                range->on = true;
            }
            return true;
        }

    // Control rows take precedence over tiles, and tiles over chain slots. Chain slots are looked
    // up on the ring face only.
    if (dragControl < 0)
    {
        dragTile = layout().tileAt (point);
        if (onRingFace() && dragTile < 0)
            dragChainEntry = layout().chainSlotAt (point);
    }

    dragPoint = point;
    dragging = false;
    dragSet = setCardAt (point, dragSetQuad);
    return dragControl >= 0 || dragTile >= 0 || dragChainEntry >= 0 || dragSet >= 0;
}

void AlgoPage::mouseDrag (juce::Point<float> point, const juce::MouseEvent& event)
{
    if (scrollDragging)
    {
        const float shown = layout().paletteRect().getHeight();
        // A pixel on the bar stands for paletteHeight / shown pixels of content: with 900 of
        // content in a 300 high view, a move of 10 scrolls by 30, up to 600 at most. The condition
        // above keeps the division away from zero and the upper limit above the lower one.
        if (paletteHeight > shown && shown > 0.0f)
            paletteScroll = juce::jlimit (0.0f, paletteHeight - shown,
                                          paletteScroll + (paletteHeight / shown) * (point.y - scrollLastY));
        scrollLastY = point.y;
        return;
    }

    if (rangeControl >= 0)
    {
        // The selection is looked up on each move; if there is none any more, the drag goes on
        // without writing anything.
        if (auto* range = selectedOverride (rangeControl))
        {
            // The press may have left the override off. Its stored ends are then set to the full
            // range first, so the drag starts from what the strip shows.
            if (!range->on)
            {
                range->lo = 0.0f;
                range->hi = 1.0f;
                range->on = true;
            }
            zemra::dragControlRange (rangeDrag, layout().rangeStripGeometry (rangeControl), point,
                                     event.mods.isShiftDown(), range->lo, range->hi);
        }
        return;
    }

    // Rail rows and face cards are click targets only; mouseUp compares the release point with the
    // pressed one.
    if (pressedCategoryRow >= 0 || pressedFaceCard >= 0)
        return;

    if (pressedItem >= 0)
    {
        dragPoint = point;
        // Only rows that stand for a single pad can be carried. Headers, banks, navigation and the
        // load-all button stay clicks however far the pointer moves.
        const bool draggable = juce::isPositiveAndBelow (pressedItem, (int) browserItems.size()) &&
                               isPadRow (browserItems[(size_t) pressedItem].kind) && !pressedItemButton;
        if (!draggable)
            dragging = false;
        else if (event.getDistanceFromDragStart() > dragThreshold)
            dragging = true;
        return;
    }

    if (dragTile < 0 && dragChainEntry < 0 && dragControl < 0 && dragSet < 0)
        return;
    dragPoint = point;
    // Once raised, dragging stays up for the rest of the gesture, so going back to the press point
    // does not turn it into a click again.
    if (event.getDistanceFromDragStart() > dragThreshold)
        dragging = true;
}

bool AlgoPage::mouseUp (juce::Point<float> point, const juce::MouseEvent&)
{
    if (pressedCategoryRow >= 0)
    {
        const int row = pressedCategoryRow;
        pressedCategoryRow = -1;
        // The click counts only when it ends on the row where it began. The release is consumed
        // either way.
        if (layout().railRowAt (point) == row && juce::isPositiveAndBelow (row, (int) categories.size()))
        {
            selectedCategory = categories[(size_t) row];
            browserOpen = false;
            showingOtherFolder = false;
            // The new category has other content, so an old offset could lie beyond its end. The
            // scroll and browser state are reset before rebuildPalette runs.
            paletteScroll = 0.0f;
            pressedItem = -1;
            pressedItemButton = false;
            rebuildPalette();
        }
        return true;
    }

    if (pressedFaceCard >= 0)
    {
        const int card = pressedFaceCard;
        pressedFaceCard = -1;
        // A face that is not available ignores the click, as does a release over a different card.
        if (layout().faceCardAt (point) == card && juce::isPositiveAndBelow (card, (int) slot::faceKinds.size()) &&
            slot::faceKinds[(size_t) card].available)
            setFaceKind (slot::faceKinds[(size_t) card].id);
        return true;
    }

    if (scrollDragging)
    {
        scrollDragging = false;
        return true;
    }

    if (pressedItem >= 0)
    {
        releaseOnBrowserRow (point);
        return true;
    }

    if (rangeControl >= 0)
    {
        rangeControl = -1;
        // The moves wrote straight into the override, and the step is committed once here, so a
        // whole drag makes one step.
        commitStep ("Adjust control range");
        return true;
    }

    // The gesture is copied to locals and its fields are cleared first, so the edits below run
    // with no drag in progress.
    const int tile = dragTile, chainEntry = dragChainEntry, control = dragControl;
    const bool moved = dragging;
    dragTile = dragChainEntry = dragControl = dragSet = -1;
    dragging = false;

    // What remains here is a press on a set card or on nothing. A set that was dragged skips this
    // block and loads only through dropOnPad.
    if (!moved && tile < 0 && chainEntry < 0 && control < 0)
    {
        // A click on a set card loads it (placing a pending pick first when there is room).
        bool quad = false;
        const int k = setCardAt (point, quad);
        if (k < 0)
            return false;
        loadSet (quad, k);
        return true;
    }

    if (control < 0 && tile < 0 && chainEntry >= 0)
    {
        if (moved)
        {
            // Released over the chain, the entry moves to the gap found there; released anywhere
            // else, it is removed.
            const int to = layout().chainInsertIndexAt (point);
            if (onRingFace() && to >= 0)
                moveAlgorithm (chainEntry, to);
            else
                removeAlgorithm (chainEntry);
        }
        else if (juce::isPositiveAndBelow (chainEntry, side().instances.size()))
        {
            // selectedUid and pendingAlgo exclude each other: choosing a placed instance clears
            // the pending pick, and a click on a tile clears the selection.
            selectedUid = side().instances.getReference (chainEntry).uid;
            pendingAlgo = nullptr;
        }
    }
    else if (control < 0 && tile >= 0)
    {
        const auto* desc = layout().tileAlgo (tile);
        if (!moved)
        {
            // The None tile has no descriptor, so clicking it leaves neither a selection nor a
            // pending pick.
            pendingAlgo = desc;
            selectedUid = 0;
        }
        else if (desc != nullptr && onRingFace())
        {
            // The slot is tested before the gap: a tile dropped on a slot replaces its entry, and
            // one dropped between slots is inserted.
            if (const int slotIndex = layout().chainSlotAt (point); slotIndex >= 0)
            {
                replaceAlgorithm (slotIndex, *desc);
                // The chain may have changed in the call above, so the index is checked again
                // before the instance's uid is read and selected.
                if (juce::isPositiveAndBelow (slotIndex, side().instances.size()))
                    selectedUid = side().instances.getReference (slotIndex).uid;
            }
            else if (const int at = layout().chainInsertIndexAt (point); at >= 0)
            {
                insertAlgorithm (at, *desc);
                if (juce::isPositiveAndBelow (at, side().instances.size()))
                    selectedUid = side().instances.getReference (at).uid;
            }
        }
    }
    return true;
}

bool AlgoPage::mouseDoubleClick (juce::Point<float> point, const juce::MouseEvent&)
{
    const int row = layout().controlRowAt (point);
    if (row >= 0)
        if (auto* range = selectedOverride (row); range != nullptr && layout().rangeBandRect (row).contains (point))
        {
            // Besides being switched off, the ends go back to 0 and 1, so no old range reappears
            // when the override is turned on again.
            range->on = false;
            range->lo = 0.0f;
            range->hi = 1.0f;
            commitStep ("Reset control range");
            return true;
        }
    if (onRingFace())
        if (const int slotIndex = layout().chainSlotAt (point); slotIndex >= 0)
        {
            removeAlgorithm (slotIndex);
            return true;
        }
    return false;
}

bool AlgoPage::mouseWheel (juce::Point<float> point, const juce::MouseWheelDetails& wheel)
{
    const auto palette = layout().paletteRect();
    // Wheel events outside the palette, or over one with nothing to show, are reported as not
    // handled.
    if (!palette.contains (point) || (paletteEntries.empty() && !browserOpen))
        return false;
    const float scrolled = paletteScroll - wheel.deltaY * wheelPixelsPerUnit;
    // The inner maximum makes the limit 0 when the content is shorter than the view. With 500 of
    // content in a 300 high view at offset 180, a deltaY of -0.5 asks for 240 and gets 200.
    paletteScroll = scrolled < 0.0f ? 0.0f : std::min (scrolled, std::max (paletteHeight - palette.getHeight(), 0.0f));
    return true;
}

//==============================================================================
// Drops the host reports

bool AlgoPage::dropOnPad (int axis, bool cmd)
{
    // A carried browser row loads on either kind of face, so it is handled before the ring face is
    // turned away.
    if (pressedItem >= 0 && dragging)
    {
        const int row = pressedItem;
        pressedItem = -1;
        loadBrowserItem (row);
        return true;
    }
    if (onRingFace())
        return false;
    if (dragSet >= 0)
    {
        loadSet (dragSetQuad, dragSet);
        return true;
    }

    // Targets 0 and 1 are X and Y, and 2 and 3 are the same axes on the CMD face: axis 1 with cmd
    // gives 3.
    const int target = cmd ? axis + 2 : axis;
    if (dragControl < 0)
    {
        if (dragTile == 0)
            clearAxis (target);
        else if (const auto* desc = layout().tileAlgo (dragTile); dragTile > 0 && desc != nullptr)
            assignAlgorithm (target, *desc, 0);
        else
            return false;
        return true;
    }

    // With an instance selected, the control of that instance is bound. Without one, the pending
    // algorithm is placed together with the dragged control.
    if (selectedIndex() >= 0)
        assignControl (target, selectedUid, dragControl);
    else if (pendingAlgo != nullptr)
        assignAlgorithm (target, *pendingAlgo, dragControl);
    return true;
}

AlgoPage::RingDropTarget AlgoPage::ringDropTarget (float angle) const
{
    if (!dragging || !onRingFace())
        return {};
    const auto& instances = side().instances;
    const int n = instances.size();
    const int c = std::max (n, 1);
    // The angle is in turns, with entry i at i / n. With 4 entries, an angle of 0.95 scales to
    // 3.8: the nearest entry is 4, which wraps to 0, and the gap is 0.2.
    const float scaled = (float) c * angle;
    const int nearest = (int) std::round (scaled);
    const float gap = std::abs (scaled - (float) nearest);
    // The remainder is taken twice because % keeps the sign in C++: -1 with 4 entries gives -1,
    // then 3.
    const int wrapped = ((nearest % c) + c) % c;

    // Kind 4 moves an entry. Its index is clamped, not wrapped, since n is a valid target meaning
    // after the last entry.
    if (dragChainEntry >= 0 && n >= 1)
        return { 4, juce::jlimit (0, n, nearest) };
    // Kind 3 removes an entry, and only when the drop is within 0.3 of the spacing from it.
    if (dragTile == 0)
        return n > 0 && gap < 0.3f ? RingDropTarget{ 3, wrapped } : RingDropTarget{};

    const Desc* dropped = nullptr;
    if (dragControl >= 0)
    {
        dropped = shownAlgo();
        if (dropped == nullptr || dragControl >= dropped->controlCount)
            return {};
        // Kind 5 binds the control to an instance already on the ring, the selected one or else
        // the first with this algorithm, so no second copy is added. If neither exists, the drop
        // goes on as if the algorithm had been dropped.
        if (const int selected = selectedIndex(); selected >= 0)
            return { 5, selected };
        for (int i = 0; i < n; ++i)
            if (instances.getReference (i).algoId == dropped->id)
                return { 5, i };
    }
    else if (dragTile >= 1)
        dropped = layout().tileAlgo (dragTile);

    if (dropped == nullptr)
        return {};
    if (n == 0)
        return { 2, 0 };
    // Kind 1 replaces the nearest entry. A full ring has no room for an insert, so there the gap
    // does not matter.
    if (gap < 0.25f || n >= faceLimit())
        return { 1, wrapped };
    // Kind 2 inserts before the next entry round the ring: with 4 entries, 0.6 scales to 2.4 and
    // gives 3, while 0.9 scales to 3.6 and gives 4, the end.
    return { 2, (int) std::ceil (scaled) };
}

bool AlgoPage::dropOnRing (float angle)
{
    const auto target = ringDropTarget (angle);
    if (target.kind == 0)
        return false;
    // Read before the chain is edited and the drag fields are cleared, as both the edit and the
    // binding below need it.
    const auto* desc = draggedAlgo();
    switch (target.kind)
    {
    case 1:
        if (desc != nullptr)
            replaceAlgorithm (target.index, *desc);
        break;
    case 2:
        if (desc != nullptr)
            insertAlgorithm (target.index, *desc);
        break;
    case 3:
        removeAlgorithm (target.index);
        break;
    case 4:
        moveAlgorithm (dragChainEntry, target.index);
        break;
    // Kind 5 changes nothing in the chain; the binding below is all it does.
    default:
        break;
    }

    // A control dropped on the ring is driven by its radius on the instance it landed on.
    if (dragControl >= 0 && desc != nullptr && juce::isPositiveAndBelow (target.index, side().instances.size()))
    {
        const auto& instance = side().instances.getReference (target.index);
        // Confirms that the target index really holds the dragged algorithm after the edit, before
        // its control is bound.
        if (instance.algoId == desc->id)
        {
            // The uid is copied so that nothing is read through the array reference once
            // assignControl has run.
            const int uid = instance.uid;
            assignControl (1, uid, dragControl);
            selectedUid = uid;
        }
    }

    dragTile = dragChainEntry = dragControl = dragSet = -1;
    dragging = false;
    return true;
}

bool AlgoPage::previewRingLabels (float angle, juce::StringArray& labels) const
{
    const auto target = ringDropTarget (angle);
    if (target.kind == 0)
        return false;
    const auto* desc = draggedAlgo();
    // Replace and insert dereference the descriptor below. Returning here also leaves the caller's
    // labels untouched.
    if ((target.kind == 1 || target.kind == 2) && desc == nullptr)
        return false;

    labels.clearQuick();
    for (const auto& instance : side().instances)
    {
        const auto* placed = instance.descriptor();
        labels.add (placed != nullptr ? captionOf (*placed) : instance.algoId);
    }
    // Repeats on the labels what dropOnRing does to the chain. The two switches must agree, or the
    // preview shows a different result from the drop. Kind 5 leaves the labels as they are.
    switch (target.kind)
    {
    case 1:
        labels.set (target.index, captionOf (*desc));
        break;
    case 2:
        labels.insert (target.index, captionOf (*desc));
        break;
    case 3:
        labels.remove (target.index);
        break;
    case 4:
        if (juce::isPositiveAndBelow (dragChainEntry, labels.size()))
        {
            const auto moving = labels[dragChainEntry];
            labels.remove (dragChainEntry);
            // Taking the entry out shifts the later ones down by one. Moving A to 2 in A B C
            // removes it, then inserts at 1, giving B A C.
            labels.insert (dragChainEntry < target.index ? target.index - 1 : target.index, moving);
        }
        break;
    default:
        break;
    }
    return true;
}

int AlgoPage::dragKind() const
{
    // Returns 2 for something that fills the pad as a whole (a pad row or a set), 1 for something
    // that goes to a single axis (a tile or control), and 0 for no pad drop.
    if (!dragging)
        return 0;
    if (pressedItem >= 0)
        return juce::isPositiveAndBelow (pressedItem, (int) browserItems.size()) &&
                       isPadRow (browserItems[(size_t) pressedItem].kind)
                   ? 2
                   : 0;
    if (onRingFace())
        return 0;
    if (dragSet >= 0)
        return 2;
    return dragTile >= 0 || dragControl >= 0 ? 1 : 0;
}

juce::String AlgoPage::dragLabel() const
{
    if (!dragging)
        return {};
    if (pressedItem >= 0)
        return juce::isPositiveAndBelow (pressedItem, (int) browserItems.size())
                   ? browserItems[(size_t) pressedItem].text
                   : juce::String();
    if (dragTile == 0)
        return "NONE";
    if (dragTile > 0)
    {
        const auto* desc = layout().tileAlgo (dragTile);
        return desc != nullptr ? captionOf (*desc) : juce::String();
    }
    if (dragControl >= 0)
    {
        const auto* desc = shownAlgo();
        return desc != nullptr ? controlNameOf (*desc, dragControl) : juce::String();
    }
    if (dragSet >= 0)
        return dragSetQuad ? "QUAD" : "PAIR";
    return {};
}

void AlgoPage::cancelDrag()
{
    dragControl = -1;
    dragTile = -1;
    pressedItem = -1;
    dragging = false;
}

bool AlgoPage::wheelMenuAt (juce::Point<float> point)
{
    const int row = layout().controlRowAt (point);
    // The menu is opened for an instance's control, so a row shown only for a pending algorithm
    // has none.
    if (row < 0 || selectedIndex() < 0 || !onWheelMenu)
        return false;
    onWheelMenu (selectedUid, row);
    return true;
}

//==============================================================================
// Hover help

juce::String AlgoPage::hoverHelp (juce::Point<float> point) const
{
    // Although the method is const, it updates hoverSet, which the painter reads to highlight a
    // set card. It is cleared on each call and set again only when a card is reached below.
    hoverSet = -1;

    if (browserOpen)
        if (const int row = layout().browserRowAt (point); row >= 0)
        {
            const auto& item = browserItems[(size_t) row];
            if (item.kind == navigationRow)
                return showingOtherFolder
                           ? lines ({ item.text, "Back to this pad's own saved pads." })
                           : lines ({ "..", "Up to every saved pad and bank:", "any of them loads onto this pad." });
            // The button lies inside the bank row, so it is tested before the text for the row as
            // a whole.
            if (item.kind == bankRow && layout().bankAllTileRect (row).contains (point))
                return lines ({ "Load the whole bank", "All four pads, with their algorithms",
                                "and values. Untick pads you want to keep." });
            if (item.kind == bankRow)
                return lines ({ item.text, "Click to show its four pads;", "load any one of them onto this pad." });
            if (isPadRow (item.kind))
                return lines (
                    { item.text, "Click, or drag onto the pad:", "this pad takes its algorithms and values." });
        }

    if (const int tile = layout().tileAt (point); tile == 0)
        return lines ({ "None", "Drag onto the pad to clear the axis", "it lands on." });
    else if (const auto* desc = layout().tileAlgo (tile); tile > 0 && desc != nullptr)
        return lines ({ captionOf (*desc), "Controls: " + controlNames (*desc),
                        "Click: its controls. Drag onto the pad:", "lower triangle = X, upper = Y." });

    if (const int row = layout().controlRowAt (point); row >= 0)
    {
        const bool selected = selectedIndex() >= 0;
        // The strip can be adjusted only with an instance selected, as in mouseDown. Otherwise the
        // help for the row as a whole is given.
        if (selected && layout().rangeBandRect (row).contains (point))
            return lines ({ "Range", "Drag a handle: that end. Drag the bar:", "both ends. Shift: fine.",
                            "Double-click: full range." });
        const auto* desc = shownAlgo();
        const auto name = desc != nullptr ? controlNameOf (*desc, row) : juce::String();
        if (onRingFace())
            return lines (
                { name, "Drag onto the ring: the radius moves it.", "Its algorithm joins the ring where you drop." });
        return lines ({ name, "Drag onto the pad: lower triangle = X,", "upper = Y; hold Ctrl for the CMD face.",
                        selected ? "Bottom strip: its range. Right-click: wheel." : "Bottom strip: its range." });
    }

    for (int i = 0; i < setCardCount(); ++i)
        if (layout().setCardRect (i).contains (point))
        {
            hoverSet = i;
            const auto kind = setCardKind (i);
            if (kind.has_value() && kind->quad)
                return lines ({ "Quad set", "Loads these four controls onto", "X, Y, CMD X and CMD Y.",
                                "Click, or drag onto the pad." });
            return lines ({ "Pair set", "Loads these two controls onto", "X and Y.", "Click, or drag onto the pad." });
        }

    if (const int card = layout().faceCardAt (point); juce::isPositiveAndBelow (card, (int) slot::faceKinds.size()))
    {
        const auto& face = slot::faceKinds[(size_t) card];
        juce::StringArray text{ juce::String (face.name) };
        if (const auto* drawer = faceDrawerFor (face.key); drawer != nullptr && drawer->description != nullptr)
            text.addLines (drawer->description);
        if (face.available && face.id != side().kind)
        {
            const int limit = face.maxAlgorithms;
            const int count = side().instances.size();
            // A limit of 0 means no cap. With 3 algorithms and a limit of 1 the text says that 1
            // of 3 is kept.
            if (limit > 0 && limit < count)
                text.add ("Click: keeps " + juce::String (limit) + " of " + juce::String (count) +
                          " algorithms (the first in chain order).");
            else
                text.add ("Click to use this face; the algorithms stay.");
        }
        return text.joinIntoString ("\n");
    }

    if (const int row = layout().railRowAt (point); juce::isPositiveAndBelow (row, (int) categories.size()))
    {
        if (categories[(size_t) row] == 0)
            return lines ({ "All algorithms", "Every algorithm this side can hold,", "grouped by category." });
        return lines ({ algo::categoryName (categories[(size_t) row]), "Show only this category." });
    }

    if (const auto bar = layout().scrollBarRect(); !layout().paletteRect().isEmpty() && bar.contains (point))
        return lines ({ "Scroll", "Drag the bar, or wheel", "over the algorithm bank." });
    return {};
}

} // namespace shaper::ui
