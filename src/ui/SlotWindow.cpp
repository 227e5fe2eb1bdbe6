/*
 * Turns one slot's state into a dock claim: the faces to draw, and the callbacks that move, read,
 * reset and label them. claimFromSlot normalises the requested shape, builds the faces and puts
 * copies of both sides and of the bridge into one shared Window, which the claim's callbacks read.
 * Axis operations start at findAssignment, convert between control values and pad positions
 * through the control's range window, and reach the value itself only through the bridge. Controls
 * that sit on no shown axis become slider chips instead. Because the sides are copies, a changed
 * instance list, assignment or range override needs a new claim to show up.
 */
#include "ui/SlotWindow.h"

#include "chain/algo/AlgoDesc.h"
#include "chain/algo/AlgoRegistry.h"
#include "state/TuneKeys.h"
#include "ui/ControlValueText.h"

#include <cstring>
#include <memory>

namespace shaper::slotwin
{

namespace
{
    using Side = slot::Slot::Side;
    using Instance = slot::AlgoInstance;
    using Chip = zemra::DualXYControl::ToggleChip;

    // Controls a window reaches per instance: the chip strip has no room for more.
    constexpr int windowControls = 8;
    // Switches of one instance that get a chip.
    constexpr int switchChips = 4;

    // The uid comparison makes a copied instance match its source, which the address alone would
    // not.
    bool sameInstance (const Instance& a, const Instance& b)
    {
        return &a == &b || a.uid == b.uid;
    }

    bool isSwitch (const algo::AlgoParam& control)
    {
        return control.kind == algo::ControlKind::toggle;
    }

    // A null name becomes an empty string, which axisLabelKey takes as "no key".
    juce::String nameOf (const algo::AlgoParam& control)
    {
        return control.name != nullptr ? juce::String (control.name) : juce::String();
    }

    juce::String captionOf (const algo::AlgoDesc& desc)
    {
        return desc.caption != nullptr ? juce::String (desc.caption) : juce::String();
    }

    // A control's switch that turns its effect off: (algorithm, control, switch).
    struct Companion
    {
        const char* algoId;
        int control;
        // Index, within the same algorithm, of the control whose value 0 dims the chip of
        // `control`.
        int companion;
    };
    constexpr Companion companions[] = { { "noise.erode", 3, 2 } }; // CORRODE's WIDTH acts through BLEND

    // The assignment must be valid, since param() is dereferenced unchecked.
    float mapToPad (const Assignment& assignment, float value)
    {
        const auto& control = *assignment.param();
        const auto window = rangeWindow (*assignment.instance, assignment.control);
        const float p = control.toPadAxis (value, window.lo, window.hi, window.skew);
        // setAxisPosition applies the same mirroring in the other direction, so the two must
        // change together; an inverted control at 0.25 would be drawn at 0.75.
        return invertedOnPad (*assignment.desc, assignment.control) ? 1.0f - p : p;
    }

    // What every callback of one claim reads: copies of the slot's sides and of the bridge.
    struct Window
    {
        Side main;
        Side alt;
        bool altShown = false;
        bool secondPairActive = false;
        int n = 1;
        SlotBridge bridge;

        // Codes 1 and 3 mean the alt side and 0 and 2 the main side; while the alt side is hidden,
        // every code falls back to main.
        const Side& sideOf (int code) const { return altShown && (code == 1 || code == 3) ? alt : main; }
        // Pair 1 starts at axis 2 * 1 = 2, so codes 2 and 3 address axes 2 and 3, and the others
        // axes 0 and 1.
        static int pairOf (int code) { return code == 2 || code == 3 ? 1 : 0; }
    };

    // The callbacks hold the instance and the bridge function by value, so the chip depends on
    // neither the window nor the list it was built from. A missing bridge function leaves the
    // matching chip callback unset.
    Chip switchChip (const Instance& instance, int control, const SlotBridge& bridge, const juce::String& label)
    {
        Chip chip;
        chip.label = label;
        chip.sourceTag = instance.uid;
        chip.controlIndex = control;
        if (bridge.isOn)
            chip.isOn = [isOn = bridge.isOn, instance, control] { return isOn (instance, control); };
        if (bridge.setOn)
            chip.setOn = [setOn = bridge.setOn, instance, control] (bool on) { setOn (instance, control, on); };
        return chip;
    }

    // A small slider for a control on no shown axis. The instance's algorithm exists and the control
    // index is valid (the caller checks both); positions are the plain pad mapping, never inverted.
    Chip sliderChip (const Instance& instance, int control, const SlotBridge& bridge, std::function<void()> onChange,
                     const juce::String& prefix)
    {
        const auto* desc = instance.descriptor();
        const auto param = desc->controls[(size_t) control];
        // The range is captured here along with the control, so an override changed later takes
        // effect only in newly built chips.
        const auto window = rangeWindow (instance, control);
        const auto name = nameOf (param);

        Chip chip;
        chip.label = chipLabel (prefix, name);
        chip.sourceTag = instance.uid;
        chip.controlIndex = control;
        // Called without a check, and an empty std::function throws when called; chipsOf therefore
        // returns before building sliders unless both value and setValue are set.
        chip.getValue = [value = bridge.value, instance, control, param, window]
        { return param.toPadAxis (value (instance, control), window.lo, window.hi, window.skew); };
        chip.setValue = [setValue = bridge.setValue, instance, control, param, window, onChange] (float p)
        {
            // The value is written before onChange runs, so a listener that reads back through the
            // bridge is told only after the write.
            setValue (instance, control, param.fromPadAxis (p, window.lo, window.hi, window.skew));
            if (onChange)
                onChange();
        };
        // Same test as chipLabel, so label and value text agree on whether the instance is named:
        // prefix "Fold 2" is shown before "Drive", while prefix "Drive" is dropped.
        const bool prefixed = prefix.isNotEmpty() && !prefix.equalsIgnoreCase (name);
        chip.valueText = [value = bridge.value, instance, control, param, prefixed, prefix]
        {
            const auto text = controlReadout (param, value (instance, control));
            return prefixed ? prefix + " " + text : text;
        };
        chip.beginGesture = bridge.beginEdit;
        chip.endGesture = bridge.endEdit;
        // A reset is a complete edit of its own: begin, write, notify, end. The notification comes
        // before endEdit so that whatever it triggers still belongs to the same edit.
        chip.resetValue = [bridge, instance, control, param, onChange]
        {
            if (bridge.beginEdit)
                bridge.beginEdit();
            bridge.setValue (instance, control, param.def);
            if (onChange)
                onChange();
            if (bridge.endEdit)
                bridge.endEdit();
        };
        const int companion = companionSwitch (*desc, control);
        // Only an exact 0 dims the chip; a NaN reading compares unequal and leaves it undimmed.
        if (companion >= 0 && companion < desc->controlCount)
            chip.isDimmed = [value = bridge.value, instance, companion] { return value (instance, companion) == 0.0f; };
        return chip;
    }

    // Chips come in a fixed order: switches of the side's instances, sliders for controls without
    // a shown axis, then controls of offered algorithms that the side does not hold yet.
    std::vector<Chip> chipsOf (const Window& window, int code)
    {
        const auto& side = window.sideOf (code);
        const auto& bridge = window.bridge;
        // Instance names are added only when there is more than one instance to tell apart.
        const bool several = side.instances.size() >= 2;
        std::vector<Chip> chips;

        for (const auto& instance : side.instances)
        {
            const auto* desc = instance.descriptor();
            if (desc == nullptr)
                continue;
            const auto prefix = several ? instanceName (side, instance) : juce::String();
            int found = 0;
            for (int c = 0; c < desc->controlCount && found < switchChips; ++c)
            {
                const auto& param = desc->controls[(size_t) c];
                if (!isSwitch (param))
                    continue;
                // Counted before showSwitch is asked, so a switch hidden by the bridge still uses
                // one of the four places.
                ++found;
                if (bridge.showSwitch && !bridge.showSwitch (instance, c))
                    continue;
                chips.push_back (switchChip (instance, c, bridge, chipLabel (prefix, nameOf (param))));
            }
        }

        // A slider has to both read and write; lacking either, the strip ends with the switches
        // and the offers are not asked for.
        if (!bridge.value || !bridge.setValue)
            return chips;

        // A ring side has no second pair, so whatever is assigned to its axes 2 and 3 counts as
        // not shown.
        const bool secondPairShown = window.secondPairActive && side.kind == slot::padFace;
        // The pointers refer to instances inside `side`; sliderChip copies the instance, so no
        // chip keeps such a pointer.
        for (const auto& [instance, control] : unplacedControls (side, window.n, secondPairShown))
        {
            if (bridge.showSlider && !bridge.showSlider (*instance, control))
                continue;
            const auto prefix = several ? instanceName (side, *instance) : juce::String();
            chips.push_back (sliderChip (*instance, control, bridge, bridge.changed, prefix));
        }

        if (!bridge.offered)
            return chips;
        for (const auto& offer : bridge.offered())
        {
            const auto* desc = offer.descriptor();
            if (desc == nullptr)
                continue;
            bool onSide = false;
            // Compared by algorithm and not by uid: an offer is dropped as soon as any instance of
            // the same algorithm is on the side.
            for (const auto& instance : side.instances)
                onSide = onSide || instance.algoId == offer.algoId;
            if (onSide)
                continue;

            // With adopt set, moving an offered slider calls adopt in place of changed. The slider
            // has already written its value through setValue by then.
            std::function<void()> onChange = bridge.changed;
            if (bridge.adopt)
                onChange = [adopt = bridge.adopt, offer] { adopt (offer); };
            // An offer has no axes here, so its first eight controls are all candidates, switches
            // and sliders alike.
            for (int c = 0; c < juce::jmin (desc->controlCount, windowControls); ++c)
            {
                const auto& param = desc->controls[(size_t) c];
                if (isSwitch (param))
                {
                    if (!bridge.showSwitch || bridge.showSwitch (offer, c))
                        chips.push_back (switchChip (offer, c, bridge, nameOf (param)));
                }
                else if (!bridge.showSlider || bridge.showSlider (offer, c))
                {
                    chips.push_back (sliderChip (offer, c, bridge, onChange, {}));
                }
            }
        }
        return chips;
    }
} // namespace

// Brings a requested shape into the range the rest relies on. Without a second pair an axisCount
// of 4 becomes 2; a count of 0 becomes 1; a count of 1 with secondPair set gives n = 1 and no
// second pair. The alt side shows only if the slot has one.
NormalShape normaliseShape (const slot::Slot& slot, WindowShape shape)
{
    NormalShape normal;
    int count = shape.axisCount;
    if (!shape.secondPair && count > 2)
        count = 2;
    normal.n = juce::jlimit (1, 4, count);
    normal.altShown = slot.hasAlt && shape.altSide;
    normal.secondPairActive = shape.secondPair && normal.n > 1;
    return normal;
}

// Returns -1 when the control has no companion. The null test on desc.id must stay ahead of
// strcmp, and an entry whose companion lies beyond the control list is ignored.
int companionSwitch (const algo::AlgoDesc& desc, int control)
{
    for (const auto& entry : companions)
        if (desc.id != nullptr && std::strcmp (desc.id, entry.algoId) == 0 && entry.control == control &&
            entry.companion < desc.controlCount)
            return entry.companion;
    return -1;
}

// The single switch for an axis's direction, asked both when a value is drawn and when a position
// is written. No control is mirrored at present.
bool invertedOnPad (const algo::AlgoDesc&, int)
{
    return false;
}

// Everything that dereferences instance, desc or param() depends on this check. The index must lie
// below both the algorithm's own count and algo::maxControls.
bool Assignment::valid() const noexcept
{
    return instance != nullptr && desc != nullptr && control >= 0 && control < desc->controlCount &&
           control < algo::maxControls;
}

const algo::AlgoParam* Assignment::param() const noexcept
{
    return valid() ? &desc->controls[(size_t) control] : nullptr;
}

// The first bound entry for the axis whose instance still exists wins; entries naming a vanished
// instance are passed over so a later one can serve. The result may still be invalid, through a
// missing descriptor or a rank out of range, so callers test valid(). It points into `side` and
// must not outlive it.
Assignment findAssignment (const Side& side, int axis)
{
    for (const auto& assign : side.assigns)
    {
        if (assign.axis != axis || !assign.bound)
            continue;
        const auto* instance = side.findInstance (assign.inst);
        if (instance == nullptr)
            continue;
        Assignment found;
        found.instance = instance;
        found.desc = instance->descriptor();
        found.control = assign.rank;
        return found;
    }
    return {};
}

// The override list may be shorter than the control list, hence the bounds check. With no active
// override the result is a default RangeOverride, which the pad conversions receive like any
// other.
slot::RangeOverride rangeWindow (const Instance& instance, int control)
{
    if (control >= 0 && control < instance.overrides.size())
    {
        const auto& override = instance.overrides.getReference (control);
        if (override.on)
            return override;
    }
    return {};
}

// One valid axis out of 2 and 3 is enough for a pad to have a second pair; a ring never has one.
bool hasSecondPair (const Side& side)
{
    return side.kind == slot::padFace && (findAssignment (side, 2).valid() || findAssignment (side, 3).valid());
}

// An unbound axis or a bridge without value reads as position 0, so a caller cannot tell this from
// a control at the start of its axis.
float axisPosition (const Side& side, int axis, const SlotBridge& bridge)
{
    const auto assignment = findAssignment (side, axis);
    if (!assignment.valid() || !bridge.value)
        return 0.0f;
    return mapToPad (assignment, bridge.value (*assignment.instance, assignment.control));
}

// Inverse of axisPosition; a move on an unbound axis is dropped silently. It opens no edit itself:
// the claim's gesture callbacks carry beginEdit and endEdit.
void setAxisPosition (const Side& side, int axis, float p, const SlotBridge& bridge)
{
    const auto assignment = findAssignment (side, axis);
    if (!assignment.valid() || !bridge.setValue)
        return;
    const auto& control = *assignment.param();
    const auto window = rangeWindow (*assignment.instance, assignment.control);
    // Mirroring is undone before the conversion, because fromPadAxis expects the uninverted
    // position.
    const float position = invertedOnPad (*assignment.desc, assignment.control) ? 1.0f - p : p;
    bridge.setValue (*assignment.instance, assignment.control,
                     control.fromPadAxis (position, window.lo, window.hi, window.skew));
}

// The bridge's homeValue takes precedence over the control's own default. The bridge is optional,
// so a face can be built without one.
float homePosition (const Side& side, int axis, const SlotBridge* bridge)
{
    const auto assignment = findAssignment (side, axis);
    if (!assignment.valid())
        return 0.0f;
    const auto& control = *assignment.param();
    const auto& instance = *assignment.instance;
    const float home =
        bridge != nullptr && bridge->homeValue ? bridge->homeValue (instance, assignment.control) : control.def;
    return mapToPad (assignment, home);
}

juce::String controlReadout (const algo::AlgoParam& control, float value)
{
    return nameOf (control) + " " + formatValue (control, value);
}

juce::String axisReadout (const Side& side, int axis, const SlotBridge& bridge)
{
    const auto assignment = findAssignment (side, axis);
    if (!assignment.valid() || !bridge.value)
        return {};
    return controlReadout (*assignment.param(), bridge.value (*assignment.instance, assignment.control));
}

// Gives "Fold" for the only instance of an algorithm and "Fold 2" for the second of several,
// counted in the side's order. Instances of other algorithms do not affect the number.
juce::String instanceName (const Side& side, const Instance& instance)
{
    const auto* desc = instance.descriptor();
    if (desc == nullptr)
        return "?";
    int count = 0;
    int ordinal = 0;
    for (const auto& other : side.instances)
    {
        if (other.algoId != instance.algoId)
            continue;
        ++count;
        // The ordinal is fixed at the first match while count runs on, since the total decides
        // whether a number is shown at all.
        if (ordinal == 0 && sameInstance (other, instance))
            ordinal = count;
    }
    const auto caption = captionOf (*desc);
    if (count < 2)
        return caption;
    return caption + " " + juce::String (ordinal);
}

juce::String chipLabel (const juce::String& prefix, const juce::String& name)
{
    return prefix.isNotEmpty() && !prefix.equalsIgnoreCase (name) ? prefix + " " + name : name;
}

// Returns an algorithm only if at least two valid axes use it and no valid axis uses another;
// unbound axes are skipped. Two instances of one algorithm still count as shared. Pair 0 spans
// axes 0 to n - 1, so n = 4 includes the second pair, and pair 1 spans axes 2 and 3.
const algo::AlgoDesc* sharedAlgorithm (const Side& side, int n, int pair)
{
    const int first = 2 * pair;
    const int end = pair == 1 ? 4 : juce::jmin (n, 4);
    const algo::AlgoDesc* shared = nullptr;
    int count = 0;
    for (int axis = first; axis < end; ++axis)
    {
        const auto assignment = findAssignment (side, axis);
        if (!assignment.valid())
            continue;
        if (shared != nullptr && std::strcmp (shared->id, assignment.desc->id) != 0)
            return nullptr;
        shared = assignment.desc;
        ++count;
    }
    return count >= 2 ? shared : nullptr;
}

// Empty when the prefix would only repeat the control's name: control "Fold" on a sole "Fold"
// instance needs none, but with two such instances "Fold 2" differs from the caption and is kept.
juce::String axisPrefix (const Side& side, int axis)
{
    const auto assignment = findAssignment (side, axis);
    if (!assignment.valid())
        return {};
    const auto name = instanceName (side, *assignment.instance);
    const auto caption = captionOf (*assignment.desc);
    if (nameOf (*assignment.param()).equalsIgnoreCase (caption) && name == caption)
        return {};
    return name;
}

const char* axisLabelKey (const Side& side, int axis)
{
    const auto assignment = findAssignment (side, axis);
    if (!assignment.valid())
        return nullptr;
    const auto name = nameOf (*assignment.param());
    if (name.isEmpty())
        return nullptr;
    // The joined key is a temporary string, so its own characters cannot be returned; the pointer
    // comes from internTuneKey.
    return ui::internTuneKey ("pad.axisLabel." + juce::String (assignment.desc->id) + "." + ui::tuneKeySlug (name));
}

// A ring shows only axis 1, its radius, because its angle drives no control. On a pad n = 1 shows
// axis 0 alone, and axes 2 and 3 depend solely on the second pair.
bool axisShown (const Side& side, int axis, int n, bool secondPairShown)
{
    if (side.kind == slot::ringFace)
        return axis == 1;
    switch (axis)
    {
    case 0:
        return true;
    case 1:
        return n > 1;
    case 2:
    case 3:
        return secondPairShown;
    default:
        return false;
    }
}

// Lists the controls that need a slider chip. The returned pointers refer to elements of
// side.instances and are valid only while that list is unchanged.
std::vector<std::pair<const Instance*, int>> unplacedControls (const Side& side, int n, bool secondPairShown)
{
    std::vector<std::pair<const Instance*, int>> unplaced;
    for (const auto& instance : side.instances)
    {
        const auto* desc = instance.descriptor();
        if (desc == nullptr)
            continue;
        for (int c = 0; c < juce::jmin (desc->controlCount, windowControls); ++c)
        {
            // Switches from axisCount upwards already have their switch chips; one below axisCount
            // can sit on an axis and stays a candidate.
            if (c >= desc->axisCount && isSwitch (desc->controls[(size_t) c]))
                continue;
            bool placed = false;
            // Being bound is not enough, the axis must also be shown: with n = 1 a control on axis
            // 1 is listed, so it stays within reach.
            for (const auto& assign : side.assigns)
                placed = placed || (assign.bound && assign.inst == instance.uid && assign.rank == c &&
                                    axisShown (side, assign.axis, n, secondPairShown));
            if (!placed)
                unplaced.emplace_back (&instance, c);
        }
    }
    return unplaced;
}

zemra::DualXYFace faceFromSlot (const Side& side, int axisCount, int pair)
{
    zemra::DualXYFace face;
    // Only the first pair of a ring side is drawn as a ring; its second pair would be a pad.
    face.kind = side.kind == slot::ringFace && pair == 0 ? zemra::DualXYFace::ring : zemra::DualXYFace::pad;
    const int xAxis = 2 * pair;
    const int yAxis = xAxis + 1;
    face.xCaption = side.axisControlName (xAxis);
    face.yCaption = side.axisControlName (yAxis);
    face.xLabelKey = axisLabelKey (side, xAxis);
    face.yLabelKey = axisLabelKey (side, yAxis);

    const auto x = findAssignment (side, xAxis);
    const auto y = findAssignment (side, yAxis);
    const bool anyBipolar = (x.valid() && x.param()->bipolar != 0) || (y.valid() && y.param()->bipolar != 0);
    // One bipolar axis makes the whole face bipolar, and so does a face with nothing bound.
    face.unipolar = (x.valid() || y.valid()) && !anyBipolar;
    // No bridge is passed, so these are the controls' own defaults; claim.defaultPosition is what
    // takes homeValue into account.
    face.defaultPos = { homePosition (side, xAxis, nullptr), homePosition (side, yAxis, nullptr) };

    if (face.isRing())
    {
        for (const auto& instance : side.instances)
        {
            const auto* desc = instance.descriptor();
            // The placeholder keeps one item per instance, so item positions match the instance
            // list.
            face.items.add (desc != nullptr ? captionOf (*desc) : juce::String ("?"));
        }
        if (y.valid())
            face.ringMax = y.param()->max;
    }

    // The title names what the face plays: one instance, or the one algorithm several axes share.
    std::vector<Assignment> considered{ x };
    // Y has a say in the title only if it is played: with two or more axes, or on the second pair,
    // which always has both.
    if (axisCount >= 2 || pair == 1)
        considered.push_back (y);
    int bound = 0;
    bool segmentShape = false;
    bool same = true;
    const Instance* first = nullptr;
    for (const auto& assignment : considered)
    {
        if (!assignment.valid())
            continue;
        ++bound;
        segmentShape = segmentShape || assignment.desc->segmentRecipe != 0;
        if (first == nullptr)
            first = assignment.instance;
        else
            same = same && first->uid == assignment.instance->uid;
    }
    const auto* shared = sharedAlgorithm (side, axisCount, pair);
    const auto sharedCaption = shared != nullptr ? captionOf (*shared) : juce::String();
    // The cases run from specific to general. A segment shape takes the shared caption, which may
    // be empty; a pad played by one instance takes that instance's name, and bound >= 1 guarantees
    // `first` is set there. X on "Fold 1" and Y on "Fold 2" reaches the last branch, where each
    // axis carries its own prefix and the title stays empty.
    if (segmentShape)
        face.name = sharedCaption;
    else if (bound >= 1 && same && !face.isRing())
        face.name = instanceName (side, *first);
    else if (bound <= 1 || same || face.isRing())
        face.name = sharedCaption;
    else
    {
        face.xPrefix = axisPrefix (side, xAxis);
        face.yPrefix = axisPrefix (side, yAxis);
    }

    // A pad whose X axis shapes the segment keeps the control's own title in view.
    if (!face.isRing())
        face.showTitle = x.valid() && x.desc->segmentRecipe != 0;
    return face;
}

// Each callback below holds the shared Window, which keeps the copied sides and bridge alive as
// long as any callback exists, independent of the slot passed in.
ui::DockClaim claimFromSlot (const slot::Slot& slot, WindowShape shape, zemra::DualXYConfig* config, SlotBridge bridge)
{
    const auto normal = normaliseShape (slot, shape);
    auto window = std::make_shared<Window>();
    window->main = slot.main;
    window->alt = slot.alt;
    window->altShown = normal.altShown;
    window->secondPairActive = normal.secondPairActive;
    window->n = normal.n;
    // The parameter is moved from here; later code must read window->bridge.
    window->bridge = std::move (bridge);
    const int n = normal.n;

    ui::DockClaim claim;
    claim.config = config;
    claim.mainFace = faceFromSlot (slot.main, n, 0);
    claim.singleFace = !normal.altShown;
    if (normal.altShown)
        claim.altFace = faceFromSlot (slot.alt, n, 0);
    if (normal.secondPairActive)
    {
        // The flags set here also decide which second-pair callbacks are installed further down,
        // so a face and its callback always come together.
        if (hasSecondPair (slot.main))
        {
            claim.ctrlFace = faceFromSlot (slot.main, n, 1);
            claim.hasCtrlMain = true;
        }
        if (normal.altShown && hasSecondPair (slot.alt))
        {
            claim.ctrlAltFace = faceFromSlot (slot.alt, n, 1);
            claim.hasCtrlAlt = true;
        }
    }

    claim.onMainMoved = [window] (float x, float y)
    {
        setAxisPosition (window->main, 0, x, window->bridge);
        // With one axis the Y position has no meaning and is ignored.
        if (window->n >= 2)
            setAxisPosition (window->main, 1, y, window->bridge);
    };
    if (normal.altShown)
    {
        claim.onAltMoved = [window] (float x, float y)
        {
            const auto& calls = window->bridge;
            if (window->alt.kind != slot::ringFace)
            {
                setAxisPosition (window->alt, 0, x, calls);
                if (window->n >= 2)
                    setAxisPosition (window->alt, 1, y, calls);
                return;
            }
            // A ring's angle drives no control: the bridge may take it; the radius drives axis 1.
            if (calls.ringMoved)
                calls.ringMoved (x);
            // Not tied to n: the radius is on axis 1 even when n is 1, in line with axisShown.
            setAxisPosition (window->alt, 1, y, calls);
        };
    }
    if (claim.hasCtrlMain)
        claim.onCtrlMainMoved = [window] (float x, float y)
        {
            setAxisPosition (window->main, 2, x, window->bridge);
            setAxisPosition (window->main, 3, y, window->bridge);
        };
    if (claim.hasCtrlAlt)
        claim.onCtrlAltMoved = [window] (float x, float y)
        {
            setAxisPosition (window->alt, 2, x, window->bridge);
            setAxisPosition (window->alt, 3, y, window->bridge);
        };
    claim.onGestureBegin = window->bridge.beginEdit;
    claim.onGestureEnd = window->bridge.endEdit;

    // The code selects side and axis pair: code 3 with the alt side shown reads axes 2 and 3 of
    // the alt side.
    claim.facePosition = [window] (int code)
    {
        const auto& side = window->sideOf (code);
        const int xAxis = 2 * Window::pairOf (code);
        return juce::Point<float> (axisPosition (side, xAxis, window->bridge),
                                   axisPosition (side, xAxis + 1, window->bridge));
    };
    // An unbound axis leaves the caller's x or y untouched, whereas homePosition alone would give
    // 0.
    claim.defaultPosition = [window] (int code, float& x, float& y)
    {
        const auto& side = window->sideOf (code);
        const int xAxis = 2 * Window::pairOf (code);
        if (findAssignment (side, xAxis).valid())
            x = homePosition (side, xAxis, &window->bridge);
        if (findAssignment (side, xAxis + 1).valid())
            y = homePosition (side, xAxis + 1, &window->bridge);
    };
    claim.readoutText = [window] (int code, juce::String& x, juce::String& y)
    {
        const auto& side = window->sideOf (code);
        const int xAxis = 2 * Window::pairOf (code);
        x = axisReadout (side, xAxis, window->bridge);
        y = axisReadout (side, xAxis + 1, window->bridge);
    };
    // Chips are built afresh on each call, so showSwitch, showSlider and offered are asked again
    // each time.
    claim.chipsProvider = [window] (int code) { return chipsOf (*window, code); };
    return claim;
}

} // namespace shaper::slotwin
