/*
 * Runs the pop-out that edits one EQ node of the overlay, together with its amount slider. Opening
 * a node looks up its raw fields, turns them into a band and stores both in the EqPopout record;
 * syncEqPopout then rereads those fields and refreshes or closes the pop-out. Edits go the other
 * way: callbacks wired once, when the record is made, write to the parameters inside host gestures
 * and commit undo steps. The record's node index ties it together, with -1 meaning that nothing is
 * shown. Gestures are opened and closed in pairs through the flags amountDragging and
 * placementEditOpen.
 */
#include "editor/SpectrumOverlayPopout.h"

#include "chain/SignalPrimitives.h"
#include "engine/StageId.h"
#include "params/EqNodeParam.h"
#include "params/ProgrammaticChange.h"

#include <cmath>
#include <cstring>

namespace shaper::ui
{
namespace
{
    // These three indices continue after the kinds below and must match the order documented for
    // EqPopoutFields.
    constexpr int channelAngleField = 17;
    constexpr int enabledField = 18;
    constexpr int weightField = 19;
    // The overlay's field kinds of the pop-out's fields 0-16; 17 is the stage's channel angle.
    constexpr std::array<int, 17> popoutKinds{ eqnode::typeKind,      eqnode::freqKind,  eqnode::gainKind,
                                               eqnode::qKind,         eqnode::slopeKind, eqnode::structureKind,
                                               eqnode::aux1Kind,      eqnode::aux2Kind,  eqnode::aux3Kind,
                                               eqnode::aux4Kind,      eqnode::aux5Kind,  eqnode::driveKind,
                                               eqnode::blendTypeKind, eqnode::blendKind, eqnode::ringPhiKind,
                                               eqnode::linkKind,      eqnode::followKind };
    // Its low 13 bits are zero, so a small side number can be ORed in without disturbing it, and
    // it still fits a positive int after the shift by 8 in the wheel's undo key.
    constexpr int amountWheelTag = 0x5EA000;

    float fieldOr (const ShaperAudioProcessor::RawValue& value, float absent) noexcept
    {
        return value.exists() ? value.get() : absent;
    }

    // Turns a raw float into a whole index from 0 to hi. NaN and infinities give 0, and fractions
    // are cut off: with hi at 7, 7.9 gives 7 and -3 gives 0.
    int wholeIn (float v, int hi) noexcept
    {
        if (!std::isfinite (v))
            return 0;
        return std::clamp ((int) v, 0, hi);
    }

    // Compares the stored bits, not the values. A NaN therefore equals itself and does not look
    // like a change on every sync, while 0 and -0 count as different.
    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    // Decides whether syncEqPopout passes a new band on. A member added to BandParams has to be
    // compared here too, or a change in it alone would never reach the open pop-out.
    bool sameBand (const eqkit::BandParams& x, const eqkit::BandParams& y) noexcept
    {
        return x.type == y.type && sameBits (x.freq, y.freq) && sameBits (x.gain, y.gain) && sameBits (x.q, y.q) &&
               sameBits (x.slope, y.slope) && sameBits (x.ringphi, y.ringphi) && sameBits (x.linka, y.linka) &&
               sameBits (x.linkb, y.linkb) && sameBits (x.weight, y.weight) && x.phase == y.phase &&
               x.structure == y.structure && sameBits (x.drive, y.drive) && sameBits (x.aux1, y.aux1) &&
               sameBits (x.aux2, y.aux2) && sameBits (x.aux3, y.aux3) && sameBits (x.aux4, y.aux4) &&
               sameBits (x.aux5, y.aux5) && x.blendtype == y.blendtype && sameBits (x.blend, y.blend) && x.on == y.on;
    }

    float normalisedOf (juce::RangedAudioParameter* parameter)
    {
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }

    void setPlainNotifying (juce::RangedAudioParameter* parameter, float plain)
    {
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
} // namespace

// Walks around the unit square in four equal quarters: (1,1) at 0, (0,1) at 0.25, (0,0) at 0.5,
// (1,0) at 0.75 and back to (1,1) at 1. One weight moves per quarter, so 0.1 gives (0.6, 1) and
// 0.625 gives (0.5, 0). NaN and negative values count as 0, values above 1 as 1.
std::pair<float, float> linkWeights (float link) noexcept
{
    const float l = std::isnan (link) || link < 0.0f ? 0.0f : std::min (link, 1.0f);
    if (l < 0.25f)
        return { 1.0f - 4.0f * l, 1.0f };
    if (l < 0.5f)
        return { 0.0f, 2.0f - 4.0f * l };
    if (l < 0.75f)
        return { 4.0f * l - 2.0f, 0.0f };
    if (l < 1.0f)
        return { 1.0f, 4.0f * l - 3.0f };
    return { 1.0f, 1.0f };
}

// Finds the side of the square the pair lies on and measures along it: (0.6, 1) gives 0.1 and (1,
// 0.4) gives 0.85. The pair must lie on an edge, since each side reads only one of the weights.
// The corner (1,1) comes back as 0, so a Link of 1 does not survive a round trip as 1.
float linkCode (float a, float b) noexcept
{
    if (b >= 1.0f && a > 0.0f)
        return (1.0f - a) / 4.0f;
    if (a <= 0.0f && b > 0.0f)
        return (1.0f - b) / 4.0f + 0.25f;
    if (b <= 0.0f && a < 1.0f)
        return a / 4.0f + 0.5f;
    return b / 4.0f + 0.75f;
}

// Rebuilds the band from the current raw values, both when the pop-out opens and at each sync. The
// Enabled field is not used here: the band is always on, and syncEqPopout closes the pop-out when
// the node is disabled.
eqkit::BandParams bandFromFields (const EqPopoutFields& f) noexcept
{
    eqkit::BandParams band;
    band.type = wholeIn (fieldOr (f[0], 0.0f), 63);
    band.freq = fieldOr (f[1], 1000.0f);
    band.gain = fieldOr (f[2], 0.0f);
    band.q = fieldOr (f[3], 0.707f);
    band.slope = fieldOr (f[4], 12.0f);
    band.structure = wholeIn (fieldOr (f[5], 0.0f), 7);
    band.aux1 = fieldOr (f[6], 0.0f);
    band.aux2 = fieldOr (f[7], 0.0f);
    band.aux3 = fieldOr (f[8], 0.0f);
    band.aux4 = fieldOr (f[9], 0.0f);
    band.aux5 = fieldOr (f[10], 0.5f);
    band.drive = fieldOr (f[11], 0.0f);
    band.blendtype = wholeIn (fieldOr (f[12], 0.0f), 63);
    band.blend = fieldOr (f[13], 0.0f);
    band.weight = fieldOr (f[weightField], 1.0f);
    band.on = true;

    // A node follows its stage's channel angle by its Follow amount, the short way round.
    float stageAngle = std::fmod (fieldOr (f[channelAngleField], 0.0f) * 90.0f, 360.0f);
    // The remainder keeps the sign of its input, so a channel angle of -1 gives -90 and becomes
    // 270 here.
    if (stageAngle < 0.0f)
        stageAngle += 360.0f;
    const float nodeAngle = fieldOr (f[14], 0.0f);
    const float follow = fieldOr (f[16], 1.0f);
    float phase = nodeAngle;
    // At follow 1 or more, or NaN, the node keeps its own angle; at 0 or less it takes the
    // stage's. In between, the difference is folded into -180 to 180 first: node 350, stage 10 and
    // follow 0.5 give a difference of -20 and a phase of 0, not 180.
    if (!std::isnan (follow) && follow < 1.0f)
    {
        if (follow <= 0.0f)
            phase = stageAngle;
        else
        {
            float delta = std::fmod (nodeAngle - stageAngle, 360.0f);
            if (delta <= -180.0f)
                delta += 360.0f;
            else if (delta > 180.0f)
                delta -= 360.0f;
            phase = stageAngle + follow * delta;
        }
    }
    band.ringphi = wrapDegrees (phase);
    const auto [a, b] = linkWeights (fieldOr (f[15], 0.0f));
    band.linka = a;
    band.linkb = b;
    return band;
}

//==============================================================================
int SpectrumOverlay::eqPopoutNode() const noexcept
{
    return eqPopout != nullptr ? eqPopout->node : -1;
}

// Only asks the pop-out to close. The record is reset in the onClosed handler, so node still names
// the old node until that has run.
void SpectrumOverlay::closeEqPopout()
{
    if (eqPopout != nullptr && eqPopout->popout.isOpen())
        eqPopout->popout.close();
}

void SpectrumOverlay::dismissEqPopout()
{
    if (eqPopout != nullptr && eqPopout->popout.isOpen())
        eqPopout->popout.dismiss();
}

// Opens the pop-out on a node, or moves an open one to it. It does nothing if the node has no type
// parameter, the overlay has no parent, or the pop-out is being dragged. Values are read before
// opening, and the slider is set up only once opening has succeeded.
void SpectrumOverlay::showEqNodePopout (int node)
{
    if (processor == nullptr || view == nullptr)
        return;
    const auto type = eqtarget::typeId (target, node);
    auto* parent = getParentComponent();
    if (type.isEmpty() || nodeFields.parameterOf (type) == nullptr || parent == nullptr)
        return;
    if (eqPopout == nullptr)
    {
        eqPopout = std::make_shared<EqPopout>();
        // Must follow the assignment above, because the wiring reaches the pop-out and slider
        // through eqPopout. It runs once per record, so moving to another node does not wire the
        // callbacks again.
        wireEqPopout();
    }
    auto& record = *eqPopout;
    auto& popout = record.popout;
    if (popout.isDragging())
        return;
    setSelectedNode (node);

    // The pop-out is a child of the overlay's parent and fills it, which lets the panel extend
    // past the overlay. It also means panel coordinates are parent coordinates, as
    // placeAmountSlider assumes.
    if (popout.getParentComponent() != parent)
        parent->addChildComponent (popout);
    popout.setBounds (parent->getLocalBounds());
    popout.setVisible (true);
    popout.toFront (true);
    popout.setSampleRate (nodeFields.sampleRate());

    EqPopoutFields fields{};
    for (size_t k = 0; k < popoutKinds.size(); ++k)
        fields[k] = processor->findRawParameterValue (eqtarget::stageKindId (target, node, popoutKinds[k]));
    // For other targets this entry stays empty, and bandFromFields then takes the stage angle as
    // 0.
    if (isStageTarget())
        fields[channelAngleField] =
            processor->findRawParameterValue (juce::String (stagePrefix (target.stage)) + "chanAng");
    fields[enabledField] = processor->findRawParameterValue (eqtarget::enabledId (target, node));
    fields[weightField] = processor->findRawParameterValue (eqtarget::weightId (target, node));
    const auto band = bandFromFields (fields);

    const auto dot = nodeDotRect (target, node);
    const auto anchorPoint = parent->getLocalPoint (this, dot.getCentre());
    const float radius = std::max (0.5f * dot.getWidth(), 1.0f);

    // Kept so that a failed opening can put them back. A pop-out already showing another node then
    // goes on syncing from that node's own fields.
    const int previousNode = record.node;
    const auto previousFields = record.fields;
    record.node = node;
    record.target = target;
    record.band = band;
    record.fields = fields;
    // The checks run left to right, so open is never reached with a position that is not finite or
    // a node above 65534. Each of these cases counts as not opened.
    const bool opened = std::isfinite (anchorPoint.x) && std::isfinite (anchorPoint.y) && std::isfinite (radius) &&
                        node <= 65534 && popout.open (node, anchorPoint, radius, band);
    if (!opened)
    {
        record.node = previousNode;
        record.fields = previousFields;
        // With no earlier node there is nothing left to show, so the components made visible above
        // are hidden again.
        if (previousNode == -1)
        {
            popout.setVisible (false);
            record.amount.setVisible (false);
        }
        return;
    }

    record.amountParam = nodeFields.parameterOf (eqtarget::weightId (target, node));
    auto& amount = record.amount;
    if (amount.getParentComponent() != parent)
        parent->addChildComponent (amount);
    // Weight 1 shows as 100. No notification is sent, so filling in the slider does not run
    // onValueChange and write the value back to the parameter.
    amount.setValue (fieldOr (fields[weightField], 1.0f) * 100.0, juce::dontSendNotification);
    amount.setVisible (true);
    // Above the pop-out, so the slider takes its own clicks while the pop-out catches the others.
    amount.toFront (false);
    placeAmountSlider();
    repaint();
}

void SpectrumOverlay::placeAmountSlider()
{
    if (eqPopout == nullptr || eqPopout->node < 0)
        return;
    auto& record = *eqPopout;
    auto* parent = record.popout.getParentComponent();
    if (parent == nullptr)
        return;
    const auto panel = record.popout.panelBounds();
    const int x = juce::roundToInt (panel.getX()), y = juce::roundToInt (panel.getY());
    const int w = juce::roundToInt (panel.getWidth()), h = juce::roundToInt (panel.getHeight());
    if (w <= 0 || h <= 0)
        return;
    // The slider sits 4 px under the panel, or 4 px above it when the parent has no room below. A
    // panel at y 100 with height 200 puts it at 304 to 320; in a parent 310 high it moves to 80 to
    // 96.
    juce::Rectangle<int> bounds (x, y + h + 4, w, 16);
    if (parent->getHeight() < y + h + 4 + 16)
        bounds = { x, y - 20, w, 16 };
    if (record.amount.getBounds() != bounds)
        record.amount.setBounds (bounds);
}

// Changes the node's type and brings its other fields in line first, so they already fit when the
// type is written last. Blend is reset to 0, types without gain get gain 0, and the slope is
// clipped to the new type's range. No undo step is committed here; for the pop-out, onEditEnd does
// that.
void SpectrumOverlay::applyEqNodeType (int node, int type)
{
    if (eqtarget::typeId (target, node).isEmpty())
        return;
    auto write = [this] (const juce::String& id, float value)
    {
        if (nodeFields.parameterOf (id) != nullptr)
            nodeFields.setFieldPlain (id, value);
    };
    const auto blend = eqtarget::blendId (target, node);
    if (nodeFields.parameterOf (blend) != nullptr && nodeFields.rawField (blend, 0.0f) != 0.0f)
        write (blend, 0.0f);
    if (!eqtarget::isGainType (type))
    {
        if (type == vowelType)
        {
            const float a1 = nodeFields.rawField (eqtarget::auxId (target, node, 1), 0.0f);
            const float a2 = nodeFields.rawField (eqtarget::auxId (target, node, 2), 0.0f);
            const float a3 = nodeFields.rawField (eqtarget::auxId (target, node, 3), 0.0f);
            // The three values move to the middle only if all of them are zero. One nonzero value
            // is taken as a setting to keep, so coming back to this type does not overwrite it.
            if (a1 == 0.0f && a2 == 0.0f && a3 == 0.0f)
                for (int aux = 1; aux <= 3; ++aux)
                    write (eqtarget::auxId (target, node, aux), 0.5f);
        }
        write (eqtarget::gainId (target, node), 0.0f);
    }
    const auto slope = eqtarget::slopeId (target, node);
    if (nodeFields.parameterOf (slope) != nullptr)
    {
        const float now = nodeFields.rawField (slope, 12.0f);
        const float clamped = eqtarget::slopeRangeOfType (type).clipValue (now);
        // Writes only when the clip changed something, so a slope already in range is left alone.
        if (clamped != now)
            write (slope, clamped);
    }
    write (eqtarget::typeId (target, node), (float) type);
    repaint();
}

// Brings an open pop-out up to date with the parameters. It closes when the overlay is hidden, the
// target has changed or the node is no longer enabled; the pre/post side matters for stage targets
// only. An enabled value of NaN also closes it, because the test is a negated comparison.
void SpectrumOverlay::syncEqPopout()
{
    if (eqPopout == nullptr || eqPopout->node < 0)
        return;
    auto& record = *eqPopout;
    const bool sameTarget =
        target.stage == record.target.stage && (!isStageTarget() || target.pre == record.target.pre);
    const auto& enabled = record.fields[enabledField];
    if (!isVisible() || !sameTarget || (enabled.exists() && !(enabled.get() > 0.5f)))
    {
        closeEqPopout();
        return;
    }
    // Comes before the drag check so that the slider keeps up with a panel on the move. The band
    // is left alone during a drag, so a refresh cannot work against the user's hand.
    placeAmountSlider();
    if (record.popout.isDragging())
        return;
    const auto band = bandFromFields (record.fields);
    if (!sameBand (band, record.band))
    {
        record.band = band;
        record.popout.setBand (band);
    }
    // Skipped while the user holds the slider, as otherwise the parameter's value would pull it
    // back in mid-drag.
    if (!record.amountDragging && !record.amount.isMouseButtonDown())
    {
        const double shown = fieldOr (record.fields[weightField], 1.0f) * 100.0;
        if (record.amount.getValue() != shown)
            record.amount.setValue (shown, juce::dontSendNotification);
    }
}

//==============================================================================
void SpectrumOverlay::wireEqPopout()
{
    wireEqPopoutAmount();
    wireEqPopoutPlacement();
    wireEqPopoutPointer();
}

void SpectrumOverlay::wireEqPopoutAmount()
{
    auto& amount = eqPopout->amount;
    // An interval of 0 makes the slider continuous. The text is rounded for display only, so 49.6
    // reads as 50 % but is written as 0.496.
    amount.setRange (0.0, 100.0, 0.0);
    amount.setDoubleClickReturnValue (true, 100.0);
    amount.setCaption (true, "AMOUNT");
    amount.setWantsKeyboardFocus (false);
    amount.setMouseClickGrabsKeyboardFocus (false);
    amount.textFromValueFunction = [] (double v) { return juce::String (juce::roundToInt (v)) + " %"; };

    amount.onDragStart = [this]
    {
        auto& r = *eqPopout;
        if (r.amountDragging)
            return;
        // A drag that starts with no mouse button down is taken to come from the wheel. onDragEnd
        // uses this to choose the kind of undo step.
        r.amountByWheel = !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
        if (r.node >= 0 && r.amountParam != nullptr)
        {
            ProgrammaticChange programmatic;
            eqnode::beginGesture (*r.amountParam);
            r.amountDragging = true;
        }
    };
    amount.onValueChange = [this]
    {
        auto& r = *eqPopout;
        if (r.node < 0 || r.amountParam == nullptr)
            return;
        ProgrammaticChange programmatic;
        // A change that arrives with no gesture open gets its own gesture and its own undo step.
        // During a drag it only writes the value, and onDragEnd commits once for the whole
        // movement.
        const bool single = !r.amountDragging;
        if (single)
            eqnode::beginGesture (*r.amountParam);
        setPlainNotifying (r.amountParam, (float) (r.amount.getValue() / 100.0));
        if (single)
        {
            eqnode::endGesture (*r.amountParam);
            nodeFields.commitStep ("Adjust EQ node amount");
        }
    };
    amount.onDragEnd = [this]
    {
        auto& r = *eqPopout;
        if (r.amountDragging)
        {
            r.amountDragging = false;
            ProgrammaticChange programmatic;
            if (r.amountParam != nullptr)
                eqnode::endGesture (*r.amountParam);
        }
        if (processor == nullptr)
            return;
        if (r.amountByWheel)
        {
            const int side = eqtarget::sideOf (r.target);
            // Makes one key per side and node, so wheel steps on the same node share it and those
            // on another node do not. Side 1 and node 3 give 0x5EA00103. Negative values become 0,
            // which keeps them from overwriting the tag bits.
            const int key = ((std::max (side, 0) | amountWheelTag) << 8) | std::max (r.node, 0);
            processor->history().commitUndoTransactionCoalesced ("Adjust EQ node amount", key);
        }
        else
            nodeFields.commitStep ("Adjust EQ node amount");
    };
}

void SpectrumOverlay::wireEqPopoutPlacement()
{
    auto& popout = eqPopout->popout;
    popout.onEditBegin = [this] (eqkit::view::PopoutEdit kind)
    {
        auto& r = *eqPopout;
        if (kind != eqkit::view::PopoutEdit::Placement || r.node < 0 || r.placementEditOpen)
            return;
        // Two snapshots are taken: the placement as shown, with the stage angle already mixed in,
        // and the exact normalised parameter values. The first detects a return to the start, the
        // second restores it.
        r.placementAtStart = { r.band.ringphi, r.band.linka, r.band.linkb };
        const std::array<juce::String, 3> ids{ eqtarget::ringPhiId (r.target, r.node),
                                               eqtarget::linkId (r.target, r.node),
                                               eqtarget::followId (r.target, r.node) };
        ProgrammaticChange programmatic;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            auto* parameter = nodeFields.parameterOf (ids[i]);
            r.paramsAtStart[i] = normalisedOf (parameter);
            if (parameter != nullptr)
                eqnode::beginGesture (*parameter);
        }
        r.placementEditOpen = true;
        nodeGesture.open = true;
    };
    popout.onPlacementChanged = [this] (float phase, float a, float b)
    {
        auto& r = *eqPopout;
        if (r.node < 0 || !r.placementEditOpen)
            return;
        ProgrammaticChange programmatic;
        auto* ringPhi = nodeFields.parameterOf (eqtarget::ringPhiId (r.target, r.node));
        auto* link = nodeFields.parameterOf (eqtarget::linkId (r.target, r.node));
        auto* follow = nodeFields.parameterOf (eqtarget::followId (r.target, r.node));
        const auto& start = r.placementAtStart;
        // Without this case, returning to the start would still rewrite the parameters: a Follow
        // of 0.5 would become 1 and a Link of 1 would become 0, although the picture is the same
        // as before.
        if (sameBits (phase, start[0]) && sameBits (a, start[1]) && sameBits (b, start[2]))
        {
            // Back where the edit began: the parameters take back their exact values.
            const std::array<juce::RangedAudioParameter*, 3> parameters{ ringPhi, link, follow };
            for (size_t i = 0; i < parameters.size(); ++i)
                if (parameters[i] != nullptr)
                    parameters[i]->setValueNotifyingHost (r.paramsAtStart[i]);
            return;
        }
        setPlainNotifying (ringPhi, wrapDegrees (phase));
        setPlainNotifying (link, linkCode (a, b));
        // The phase handed in is the final angle, so Follow has to be 1 for bandFromFields to give
        // it back unchanged. With a lower Follow the stage angle would be mixed in a second time
        // and the node would jump away from the pointer.
        setPlainNotifying (follow, 1.0f);
    };
    popout.onEditEnd = [this] (eqkit::view::PopoutEdit kind)
    {
        auto& r = *eqPopout;
        if (kind == eqkit::view::PopoutEdit::Type)
        {
            nodeFields.commitStep ("EQ node type");
            return;
        }
        // Any kind other than Type ends an open placement edit; with none open there is no gesture
        // to close. The node index must still be the one the edit began with, since the parameter
        // ids are rebuilt from it.
        if (!r.placementEditOpen)
            return;
        {
            // The inner block ends the ProgrammaticChange before the undo step is committed.
            ProgrammaticChange programmatic;
            for (const auto& id : { eqtarget::ringPhiId (r.target, r.node), eqtarget::linkId (r.target, r.node),
                                    eqtarget::followId (r.target, r.node) })
                if (auto* parameter = nodeFields.parameterOf (id))
                    eqnode::endGesture (*parameter);
        }
        nodeFields.commitStep ("Adjust EQ stereo placement");
        r.placementEditOpen = false;
        nodeGesture.open = false;
    };
}

void SpectrumOverlay::wireEqPopoutPointer()
{
    auto& popout = eqPopout->popout;
    popout.onTypeChosen = [this] (const eqkit::BandParams& band)
    {
        auto& r = *eqPopout;
        if (r.node < 0)
            return;
        ProgrammaticChange programmatic;
        applyEqNodeType (r.node, band.type);
    };
    popout.onRightClick = [this] (juce::Point<float> p)
    {
        // The pop-out covers the whole parent, so clicks meant for nodes land on it first. The
        // point is converted to overlay coordinates before the lookup, and a hit moves the pop-out
        // to that node.
        const int node = nodeAt (getLocalPoint (&eqPopout->popout, p));
        if (node >= 0)
            showEqNodePopout (node);
    };
    popout.onPassThrough = [this] (juce::Point<float> p)
    {
        const int node = nodeAt (getLocalPoint (&eqPopout->popout, p));
        if (node < 0)
            return;
        // Only the selection changes; the pop-out stays on the node it was showing.
        setSelectedNode (node);
        repaint();
    };
    popout.onClosed = [this]
    {
        auto& r = *eqPopout;
        // Closing in the middle of a slider drag must still end the host gesture and commit the
        // step. This has to come before node is set to -1, because the wheel's undo key is built
        // from it.
        if (r.amountDragging && r.amount.onDragEnd)
            r.amount.onDragEnd();
        r.node = -1;
        r.popout.setVisible (false);
        r.amount.setVisible (false);
        repaint();
    };
}

} // namespace shaper::ui
