/*
 * Edits the algorithms on one side of a slot, main or alt, and builds the palette they are picked
 * from. A side holds a list of instances and a list of assigns, each tying a target axis to one
 * control of an instance by uid. Queries and edits both reach that data through side(), so
 * switching sides redirects them together. Edits change the slot in place and then report an undo
 * name through commitStep(). The palette depends on the face kind, the filters and the segment
 * mode, so it must be rebuilt after a change to one of them.
 */
#include "ui/AlgoPage.h"

#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "ui/ControlValueText.h"

#include <algorithm>

namespace shaper::ui
{
namespace
{
    // The preview of a tile samples the default curve at this many points.
    constexpr int previewPoints = 193;
    // Highest axis that rangeFor() looks up; larger targets are clamped to it.
    constexpr int lastTarget = 3;
    constexpr int firstCategory = 1;
    constexpr int lastCategory = 7;
    constexpr float paletteHeaderHeight = 16.0f;

    // Targets 2 and 3 are the CMD axes, which assignAlgorithm() gives room of their own.
    bool isCmdTarget (int target) noexcept
    {
        return target == 2 || target == 3;
    }
} // namespace

// The slot is kept by reference and edited in place, so it must outlive the page. The palette
// comes last because its filter already reads the slot.
AlgoPage::AlgoPage (juce::String pageTitle, slot::Slot& editedSlot, Commit onCommit)
    : title (std::move (pageTitle))
    , slot (editedSlot)
    , commit (std::move (onCommit))
    , previewCurve (std::make_unique<model::CurveModel>())
{
    rebuildPalette();
}

// Deleting previewCurve needs the complete CurveModel type, which is included here.
AlgoPage::~AlgoPage() = default;

//==============================================================================

void AlgoPage::setHost (juce::Component* newHost)
{
    host = newHost;
}

// Shows used and allowed instances, so a side titled "Pad" with 1 of 2 reads "Pad 1/2". An alt
// side without a title of its own falls back to the main title.
juce::String AlgoPage::caption() const
{
    const auto& shown = side();
    const auto& sideTitle = altSideShown && altTitle.isNotEmpty() ? altTitle : title;
    auto text = sideTitle + " " + juce::String (shown.instances.size()) + "/" + juce::String (faceLimit());
    if (segmentMode && freeSegmentSlots)
        text << "   W " << juce::String (freeSegmentSlots()) << "/4";
    return text;
}

void AlgoPage::altHeldChanged (bool altHeld)
{
    if (altHeld == altSideShown)
        return;
    // Selection and chain drag refer to the instance list of the side being left, so both are
    // dropped. A tile or control drag keeps the dragging flag alive across the switch.
    altSideShown = altHeld;
    dragChainEntry = -1;
    selectedUid = 0;
    if (dragTile < 0 && dragControl < 0)
        dragging = false;
    rebuildPalette();
}

//==============================================================================
// Queries

slot::Slot::Side& AlgoPage::side() const
{
    // The slot is held by reference, so even const methods get a side they can change.
    return altSideShown ? slot.alt : slot.main;
}

int AlgoPage::faceLimit() const
{
    return slot::faceKindFor (side().kind).maxAlgorithms;
}

int AlgoPage::indexOfUid (int uid) const
{
    // Uid 0 stands for "no instance" and must not match an entry that carries 0.
    if (uid == 0)
        return -1;
    const auto& instances = side().instances;
    for (int i = 0; i < instances.size(); ++i)
        if (instances.getReference (i).uid == uid)
            return i;
    return -1;
}

// The selection is stored as a uid and looked up on each call, so it survives reordering.
int AlgoPage::selectedIndex() const
{
    return indexOfUid (selectedUid);
}

// A selected instance wins over the pending algorithm, even when its descriptor is null; the
// pending one shows only while nothing is selected.
const AlgoPage::Desc* AlgoPage::shownAlgo() const
{
    const int index = selectedIndex();
    if (index >= 0)
        return side().instances.getReference (index).descriptor();
    return pendingAlgo;
}

int AlgoPage::setCardCount() const
{
    const auto* desc = shownAlgo();
    if (desc == nullptr || side().kind == slot::ringFace)
        return 0;
    // One card per full quad plus one per full pair: 8 controls give 2 + 4 = 6 cards, 5 controls
    // give 1 + 2 = 3.
    return desc->controlCount / 4 + desc->controlCount / 2;
}

std::optional<AlgoPage::SetKind> AlgoPage::setCardKind (int index) const
{
    const auto* desc = shownAlgo();
    if (desc == nullptr || index < 0 || index >= setCardCount())
        return std::nullopt;
    // Pairs come first, then quads. With 8 controls, index 3 is pair 3 and index 4 is quad 0. The
    // flag and number fit the arguments of loadSet().
    const int pairs = desc->controlCount / 2;
    if (index < pairs)
        return SetKind{ false, index };
    return SetKind{ true, index - pairs };
}

const AlgoPage::Desc* AlgoPage::draggedAlgo() const
{
    if (dragTile >= 1)
        return layout().tileAlgo (dragTile);
    if (dragControl >= 0)
        return shownAlgo();
    return nullptr;
}

// Takes the first bound assign of the target that leads to an existing control. Assigns with a
// missing instance, a missing descriptor or a rank out of range are passed over, and an empty
// string means none was left.
juce::String AlgoPage::controlNameFor (int target) const
{
    const auto& shown = side();
    for (const auto& assign : shown.assigns)
    {
        if (!assign.bound || assign.axis != target)
            continue;
        const auto* instance = shown.findInstance (assign.inst);
        if (instance == nullptr)
            continue;
        const auto* desc = instance->descriptor();
        if (desc == nullptr || assign.rank < 0 || assign.rank >= desc->controlCount)
            continue;
        return juce::String (desc->controls[(size_t) assign.rank].name);
    }
    return {};
}

// The pointer leads into the instance's own overrides array, so use it before that array or the
// instance list changes. Null means that no bound assign of the axis has an override entry.
slot::RangeOverride* AlgoPage::rangeFor (int target) const
{
    auto& shown = side();
    const int wanted = std::min (target, lastTarget);
    for (const auto& assign : shown.assigns)
    {
        if (!assign.bound || assign.axis != wanted)
            continue;
        auto* instance = shown.findInstance (assign.inst);
        if (instance == nullptr || assign.rank < 0 || assign.rank >= instance->overrides.size())
            continue;
        return &instance->overrides.getReference (assign.rank);
    }
    return nullptr;
}

bool AlgoPage::getRange (int target, float& lo, float& hi) const
{
    if (side().kind == slot::ringFace)
        return false;
    const auto* range = rangeFor (target);
    if (range == nullptr)
        return false;
    // An override that is switched off reads as the full 0..1 range. When the method returns
    // false, lo and hi are left untouched.
    lo = range->on ? range->lo : 0.0f;
    hi = range->on ? range->hi : 1.0f;
    return true;
}

juce::String AlgoPage::controlNames (const Desc& desc)
{
    juce::StringArray names;
    // Names no more controls than there are axes: 4 controls on 2 axes give the first two names, 3
    // controls on 4 axes give all three.
    const int count = juce::jlimit (0, desc.controlCount, desc.axisCount);
    for (int i = 0; i < count; ++i)
        names.add (desc.controls[(size_t) i].name);
    return names.joinIntoString ("/");
}

const algo::AlgoDisplay& AlgoPage::previewFor (const Desc& desc)
{
    const auto found = previewCache.find (&desc);
    if (found != previewCache.end())
        return found->second;

    // The entry is made before the build and keyed by the descriptor's address. A build that makes
    // no picture therefore stays cached as an empty display and is not tried again.
    auto& display = previewCache[&desc];
    float values[algo::maxControls] = {};
    desc.previewValues (values);
    algo::buildDisplay (*previewCurve, desc, values, previewPoints, display);
    return display;
}

float AlgoPage::controlValueAt (const algo::AlgoParam& control, float x)
{
    // Linear from min to max: with -24..24, an x of 0.75 gives 12. x is not clamped here.
    return control.min + (control.max - control.min) * x;
}

juce::String AlgoPage::controlValueText (const algo::AlgoParam& control, float x)
{
    const float value = controlValueAt (control, x);
    // The threshold applies to the scaled value, not to x; exactly 0.5 reads "off".
    if (control.kind == algo::ControlKind::toggle)
        return value > 0.5f ? "on" : "off";
    return slotwin::formatValue (control, value);
}

//==============================================================================
// Operations

void AlgoPage::commitStep (const juce::String& undoName)
{
    if (commit)
        commit (undoName);
}

slot::AlgoInstance AlgoPage::makeInstance (const Desc& desc) const
{
    slot::AlgoInstance instance;
    instance.uid = slot.nextInstanceUid();
    instance.algoId = desc.id;
    instance.resetToDefaults();
    return instance;
}

// Does nothing on a full face, so callers that need the new instance check for room first. The
// index is clamped, and passing the current size appends.
void AlgoPage::insertAlgorithm (int index, const Desc& desc)
{
    auto& shown = side();
    if (shown.instances.size() >= faceLimit())
        return;
    shown.instances.insert (juce::jlimit (0, shown.instances.size(), index), makeInstance (desc));
    shown.normalise();
    commitStep ("Add algorithm");
}

void AlgoPage::replaceAlgorithm (int index, const Desc& desc)
{
    auto& shown = side();
    if (index < 0 || index >= shown.instances.size())
        return;
    auto copy = shown.instances.getReference (index);
    // The uid is normally kept so that existing assigns still find the instance. If the other side
    // holds the same uid, this copy gets a new one, or one uid would name two different
    // algorithms. Callers must read the uid again afterwards.
    if (slot.hasAlt)
    {
        const auto& other = altSideShown ? slot.main : slot.alt;
        if (other.findInstance (copy.uid) != nullptr)
            copy.uid = slot.nextInstanceUid();
    }
    copy.algoId = desc.id;
    copy.unknown = false;
    // Values and overrides are stored per control of the old algorithm and mean nothing for the
    // new one.
    copy.values.clear();
    copy.overrides.clear();
    copy.resetToDefaults();
    shown.instances.set (index, copy);
    shown.normalise();
    commitStep ("Replace algorithm");
}

void AlgoPage::removeAlgorithm (int index)
{
    auto& shown = side();
    if (index < 0 || index >= shown.instances.size())
        return;
    if (shown.instances.getReference (index).uid == selectedUid)
        selectedUid = 0;
    shown.instances.remove (index);
    shown.normalise();
    commitStep ("Remove algorithm");
}

void AlgoPage::moveAlgorithm (int from, int to)
{
    auto& shown = side();
    const int count = shown.instances.size();
    if (from < 0 || from >= count)
        return;
    // `to` is a gap between entries, counted before the moved one is taken out. Among 4 entries,
    // moving 1 to gap 3 ends at index 2, while gaps 1 and 2 leave it where it is.
    int destination = juce::jlimit (0, count, to);
    if (from < destination)
        --destination;
    if (destination == from)
        return;
    shown.instances.move (from, std::min (destination, count - 1));
    shown.normalise();
    commitStep ("Reorder algorithms");
}

void AlgoPage::assignControl (int target, int instanceUid, int control)
{
    auto& shown = side();
    if (instanceUid == 0 || shown.findInstance (instanceUid) == nullptr)
        return;
    // Marks the assigns as the side's own. A target keeps one assign, so earlier ones go first;
    // the loop runs backwards because each removal shifts the entries behind it.
    shown.custom = true;
    for (int i = shown.assigns.size(); --i >= 0;)
        if (shown.assigns.getReference (i).axis == target)
            shown.assigns.remove (i);
    shown.assigns.add (slot::Assign (target, instanceUid, control));
    commitStep ("Assign control");
}

// Finds or places an instance of the algorithm in three steps, then binds the control to the
// target. If nothing can be reused, placed or replaced, it returns with the side unchanged.
void AlgoPage::assignAlgorithm (int target, const Desc& desc, int control)
{
    auto& shown = side();
    const juce::String algoId (desc.id);
    int uid = 0;

    // 1: an instance of the algorithm that this side can reuse.
    if (shown.kind == slot::padFace)
    {
        // The uid found may exist on the other side alone. It is then copied over under the same
        // uid, provided both sides are pads and this one has room.
        const int best = slot.instanceUidFor (altSideShown, target, algoId);
        if (best != 0 && shown.findInstance (best) != nullptr)
            uid = best;
        else if (best != 0 && slot.hasAlt && slot.main.kind == slot::padFace && slot.alt.kind == slot::padFace &&
                 shown.instances.size() < faceLimit())
        {
            const auto& other = altSideShown ? slot.main : slot.alt;
            if (other.findInstance (best) != nullptr && slot.copyInstanceToSide (altSideShown, best))
            {
                shown.normalise();
                uid = best;
            }
        }
    }
    else
    {
        for (const auto& instance : shown.instances)
            if (instance.algoId == algoId && instance.uid != 0)
            {
                uid = instance.uid;
                break;
            }
    }

    // 2: otherwise place one, by what the target drives now.
    if (uid == 0)
    {
        // The instance this target drives now, or 0 when it drives none.
        int driven = 0;
        for (const auto& assign : shown.assigns)
            if (assign.bound && assign.axis == target)
            {
                driven = assign.inst;
                break;
            }
        // An instance that another target drives as well is not replaced while there is room,
        // since that would change the other axis too.
        bool shared = false;
        for (const auto& assign : shown.assigns)
            if (assign.bound && assign.axis != target && assign.inst == driven)
                shared = true;
        const int drivenIndex = indexOfUid (driven);
        const bool room = shown.instances.size() < faceLimit();
        // The CMD face is a pad face of its own in the pop-up: it has room while fewer instances
        // than a face holds are driven by the CMD axes alone, whatever X and Y hold.
        int cmdOnly = 0;
        // With a limit of 2, one instance on X, one on Y and one on CMD count as 1 here, so a CMD
        // target may still add a fourth.
        for (const auto& instance : shown.instances)
        {
            bool onCmd = false, onMain = false;
            for (const auto& assign : shown.assigns)
                if (assign.bound && assign.inst == instance.uid)
                    (isCmdTarget (assign.axis) ? onCmd : onMain) = true;
            cmdOnly += onCmd && !onMain ? 1 : 0;
        }
        const bool cmdRoom = isCmdTarget (target) && cmdOnly < faceLimit();

        if (drivenIndex < 0 || shared)
        {
            if ((room || cmdRoom) && isCmdTarget (target))
            {
                // Added by hand because insertAlgorithm() refuses a side at its limit, which
                // cmdRoom may exceed. The assign goes in before normalise(), so the new instance
                // is already driven by then; step 3 makes the commit.
                auto instance = makeInstance (desc);
                uid = instance.uid;
                shown.instances.add (std::move (instance));
                shown.custom = true;
                for (int i = shown.assigns.size(); --i >= 0;)
                    if (shown.assigns.getReference (i).axis == target)
                        shown.assigns.remove (i);
                shown.assigns.add (slot::Assign (target, uid, control));
                shown.normalise();
            }
            else if (room)
            {
                // The other axes keep what they drive: assigns derived from the instances would be
                // derived anew for the grown side (its new second instance on Y), so they become
                // the side's own first.
                shown.custom = true;
                insertAlgorithm (shown.instances.size(), desc);
                uid = shown.instances.getLast().uid;
            }
            else if (drivenIndex >= 0)
            {
                // The face is full, so the driven instance is replaced even if other axes share
                // it. Its uid is read back because replaceAlgorithm() may have changed it.
                replaceAlgorithm (drivenIndex, desc);
                uid = shown.instances.getReference (drivenIndex).uid;
            }
            else
            {
                return;
            }
        }
        else
        {
            replaceAlgorithm (drivenIndex, desc);
            uid = shown.instances.getReference (drivenIndex).uid;
        }
    }

    // 3: bind and show it.
    assignControl (target, uid, control);
    selectedUid = uid;
    // Otherwise the old pending algorithm would show again once the selection is cleared.
    pendingAlgo = nullptr;
}

void AlgoPage::clearAxis (int target)
{
    auto& shown = side();
    int removedUid = 0;
    for (int i = shown.assigns.size(); --i >= 0;)
    {
        // A copy, because the entry is removed below.
        const auto assign = shown.assigns.getReference (i);
        if (assign.axis != target)
            continue;
        removedUid = assign.inst;
        shown.assigns.remove (i);
    }
    // Set before the removal below, so that normalise() does not derive anew the assign just
    // cleared.
    shown.custom = true;

    if (removedUid != 0)
    {
        const bool stillUsed =
            std::any_of (shown.assigns.begin(), shown.assigns.end(),
                         [removedUid] (const slot::Assign& a) { return a.bound && a.inst == removedUid; });
        const int index = indexOfUid (removedUid);
        if (!stillUsed && index >= 0)
        {
            // An instance that no bound assign uses goes with its axis. removeAlgorithm() commits
            // its own step, hence the return before the commit below.
            removeAlgorithm (index);
            return;
        }
    }
    commitStep ("Clear axis");
}

void AlgoPage::setFaceKind (int kind)
{
    auto& shown = side();
    if (shown.kind == kind)
        return;
    shown.kind = kind;
    const int limit = slot::faceKindFor (kind).maxAlgorithms;
    // Drops instances from the end: 4 of them on a face that allows 2 lose indices 2 and 3. A
    // limit of 0 trims nothing.
    if (limit > 0 && shown.instances.size() > limit)
        shown.instances.removeRange (limit, shown.instances.size() - limit);
    // Hand-made assigns belonged to the old face, so the side goes back to derived ones.
    shown.custom = false;
    shown.normalise();
    selectedUid = 0;
    rebuildPalette();
    commitStep ("Face type");
}

void AlgoPage::loadSet (bool quad, int k)
{
    auto& shown = side();
    if (selectedIndex() < 0 && pendingAlgo != nullptr)
    {
        insertAlgorithm (shown.instances.size(), *pendingAlgo);
        if (!shown.instances.isEmpty())
        {
            selectedUid = shown.instances.getLast().uid;
            pendingAlgo = nullptr;
        }
    }

    const int index = selectedIndex();
    if (index < 0)
        return;
    const auto* desc = shown.instances.getReference (index).descriptor();
    if (desc == nullptr)
        return;

    shown.custom = true;
    // A set replaces the assigns of all targets, so a pair leaves targets 2 and 3 unbound.
    shown.assigns.clear();
    const int width = quad ? 4 : 2;
    for (int i = 0; i < width; ++i)
    {
        // Set k starts at control k * width: quad 1 puts controls 4..7 on targets 0..3, pair 2
        // puts controls 4 and 5 on targets 0 and 1.
        const int control = k * width + i;
        if (control < 0 || control >= desc->controlCount)
            break;
        shown.assigns.add (slot::Assign (i, selectedUid, control));
    }
    commitStep (quad ? "Load quad set" : "Load pair set");
}

void AlgoPage::resetRange (int target)
{
    auto* range = rangeFor (target);
    if (range == nullptr)
        return;
    range->on = false;
    range->lo = 0.0f;
    range->hi = 1.0f;
    commitStep ("Reset control range");
}

// With commitNow false the range changes without an undo step, which suits a running drag. Both
// ends are clamped to 0..1 but not sorted.
void AlgoPage::setRange (int target, float lo, float hi, bool commitNow)
{
    auto* range = rangeFor (target);
    if (range == nullptr)
        return;
    range->on = true;
    range->lo = juce::jlimit (0.0f, 1.0f, lo);
    range->hi = juce::jlimit (0.0f, 1.0f, hi);
    if (commitNow)
        commitStep ("Adjust control range");
}

void AlgoPage::notifyShownAlgo()
{
    const auto* shown = shownAlgo();
    if (shown == notifiedAlgo)
        return;
    // Stored before the callback runs, so a nested call with the same algorithm returns at once.
    // Null is reported too, when nothing is shown any more.
    notifiedAlgo = shown;
    if (onShownAlgo)
        onShownAlgo (shown);
}

void AlgoPage::showTameOnly()
{
    // Limits the palette to category 3; the rebuild resets a selected category that is no longer
    // listed.
    categoryFilter = 3;
    rebuildPalette();
}

void AlgoPage::setSegmentMode (std::function<int()> freeSlots)
{
    segmentMode = true;
    freeSegmentSlots = std::move (freeSlots);
    rebuildPalette();
}

//==============================================================================
// Palette

void AlgoPage::rebuildPalette()
{
    const auto& shown = side();
    const bool segmentSlot = slot.id == slot::Slot::benderId;
    const auto kept = [&] (const Desc& desc)
    {
        if (desc.id == nullptr)
            return false;
        if (categoryFilter != 0 && desc.category != categoryFilter)
            return false;
        if (desc.segmentRecipe != 0 && !segmentSlot)
            return false;
        if (segmentMode && !desc.fitsFace (shown.kind))
            return false;
        // In the bender slot, algorithms without a segment recipe appear only in segment mode and
        // not on a ring face. The check above keeps those with a recipe out of other slots.
        if (segmentSlot && desc.segmentRecipe == 0 && (shown.kind == slot::ringFace || !segmentMode))
            return false;
        return true;
    };

    std::vector<const Desc*> descriptors;
    for (const auto& desc : algo::registry())
        if (kept (desc))
            descriptors.push_back (&desc);

    // Category 0 means all and is always listed; the others follow only if a kept algorithm
    // belongs to them.
    categories.assign (1, 0);
    for (int category = firstCategory; category <= lastCategory; ++category)
        if (std::any_of (descriptors.begin(), descriptors.end(),
                         [category] (const Desc* d) { return d->category == category; }))
            categories.push_back (category);

    if (std::find (categories.begin(), categories.end(), selectedCategory) == categories.end())
        selectedCategory = 0;

    const auto metrics = pickerMetrics();
    const int columns = std::max (metrics.tileCols, 1);
    const bool allShown = selectedCategory == 0;
    // The full view leaves the whole first row free, a single category only the first cell. With
    // tiles of 40 and a gap of 4, the full view puts its first header at 44 and its first tiles at
    // 44 + 16 + 4 = 64.
    float y = allShown ? metrics.tileH + metrics.cellGap : 0.0f;
    int column = allShown ? 0 : 1;

    paletteEntries.clear();
    for (int category = firstCategory; category <= lastCategory; ++category)
    {
        if (!allShown && category != selectedCategory)
            continue;
        bool first = true;
        for (const auto* desc : descriptors)
        {
            if (desc->category != category)
                continue;
            if (allShown && first)
            {
                // A part-filled row is closed before the next header. With 3 columns, 4 tiles
                // starting at 64 fill that row and one cell at 108, so the next header sits at
                // 152.
                if (column != 0)
                {
                    y += metrics.tileH + metrics.cellGap;
                    column = 0;
                }
                paletteEntries.push_back ({ nullptr, category, y, paletteHeaderHeight, 0, true });
                y += paletteHeaderHeight + metrics.cellGap;
            }
            first = false;
            paletteEntries.push_back ({ desc, category, y, metrics.tileH, column, false });
            if (++column >= columns)
            {
                column = 0;
                y += metrics.tileH + metrics.cellGap;
            }
        }
    }
    if (column != 0)
        y += metrics.tileH + metrics.cellGap;
    // Takes off the gap after the last row: a y of 152 with a gap of 4 gives a height of 148.
    paletteHeight = std::max (y - metrics.cellGap, 0.0f);
}

} // namespace shaper::ui
