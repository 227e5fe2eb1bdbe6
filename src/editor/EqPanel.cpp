/*
 * Connects the spectrum overlay's selected EQ node to a docked XY control, in both directions.
 * Drags, wheel turns and chips on the control are written through the overlay's parameter fields,
 * while a per-frame step moves the handles and redraws the response curve when the parameters
 * change elsewhere. The control is shared through a broker, so it is adjusted for the node mostly
 * while the node's claim is the active one. Modifier keys choose between the normal faces, the
 * vowel faces and a type ring. A drag opens parameter gestures lazily, ends them together and then
 * records one undo step.
 */
#include "editor/EqPanel.h"

#include "ui/VowelGlyphsClear.h"
#include "zemra/PadFaceLabels.h"

#include "editor/KeyState.h"
#include "engine/StageId.h"
#include "params/EqFields.h"
#include "params/EqNodeParam.h"
#include "params/ProgrammaticChange.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/history/History.h"
#include "ui/skin/Palette.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr int vowelType = SpectrumOverlay::vowelType;
    // The overlay is repainted at least this often while nothing it shows changes.
    constexpr int ticksBetweenRepaints = 15;
    constexpr int tiltShelfType = 8;
    constexpr int ringSize = 7;
    // Type ids in their order around the ring. A ring position is an index into this list plus a
    // blend towards the following entry: 1.25 means type 6 blended by 0.25 with type 0. The last
    // entry, type 4, is followed by type 3. A type that is not listed here, such as tiltShelfType,
    // has no ring position.
    constexpr int ringTypes[ringSize]{ 3, 6, 0, 5, 1, 2, 4 };
    constexpr int freqAxis = 1;
    constexpr int qAxis = 3;
    constexpr int slopeAxis = 4;
    constexpr int f2Axis = 5;
    constexpr int f1Axis = 6;
    constexpr int amountAxis = 7;
    constexpr int floorAxis = 9;
    constexpr int balanceAxis = 10;
    constexpr float wheelAmountStep = 0.05f;

    juce::String percentOf (float normalised)
    {
        return juce::String ((int) std::lround (normalised * 100.0f)) + " %";
    }

    juce::String nodeName (int node, int type)
    {
        if (node < 0)
            return "NODE -";
        return juce::String (node + 1) + " " + eqtarget::eqTypeName (type).toUpperCase();
    }
    // Menu results 1 to 16 stand for the slots, so the release entry needs an id outside that
    // range. Raising eqSlotCount to 100 or more would make the two collide.
    constexpr int releaseSlotId = 100;
    constexpr int eqSlotCount = 16;
    constexpr int inputDetailTarget = 12;
    constexpr int outputDetailTarget = 13;
} // namespace

EqPanel::EqPanel (Wiring wiring)
    : processor (wiring.processor)
    , editorState (wiring.state)
    , dockedGizmo (wiring.dockedControl)
    , dockBroker (wiring.broker)
    , showMenu (std::move (wiring.showMenu))
    , slotsChanged (std::move (wiring.slotsChanged))
    , inputDetailEqButton (wiring.inputDetailEqButton)
    , outputDetailEqButton (wiring.outputDetailEqButton)
    , selectStage (std::move (wiring.selectStage))
    , bandsChanged (std::move (wiring.bandsChanged))
    , toggleSpectrumFront (std::move (wiring.toggleSpectrumFront))
    , resetEq (std::move (wiring.resetEq))
    , showMenuAtMouse (std::move (wiring.showMenuAtMouse))
{
}

EqPanel::~EqPanel() = default;

//==============================================================================
// The overlay and what it shows

void EqPanel::wireSpectrumOverlay (scope::kit::SpectrumView& view, const skin::Palette& palette)
{
    auto& overlay = spectrumOverlay;
    overlay.setProcessor (&processor);
    overlay.setView (&view);
    // The curve editor's palette follows every skin change, so the overlay reads it there.
    overlay.setPalettes (&palette, &palette);
    // A negative stored band becomes band 0 here.
    overlay.setHighlightBand (std::max (0, editorState.overlayBand()));
    overlay.primeValueCache();

    // These callbacks capture this and run later, so they must not be called once the panel is
    // gone. Those that need the band, the target or the control's size read it at the time of the
    // call, not at wiring time.
    overlay.onBandSelected = [this] (int band) { selectStage (spectrumOverlay.bands().stageOfBandIndex (band)); };
    overlay.onBandsChanged = [this] { bandsChanged(); };
    overlay.onExpand = [this] { toggleSpectrumFront(); };
    overlay.onResetEq = [this] { resetEq(); };
    overlay.onSideChosen = [this] (bool pre)
    {
        spectrumOverlay.closeEqPopout();
        setPreEqView (pre);
    };
    // The smaller side of the docked control is measured on each call, so a resize needs no
    // rewiring.
    overlay.vowelSpan = [this] { return (float) std::min (dockedGizmo.getWidth(), dockedGizmo.getHeight()); };
    overlay.showMenu = [this] (juce::PopupMenu menu, std::function<void (int)> onResult)
    { showMenuAtMouse (std::move (menu), spectrumOverlay, std::move (onResult)); };
}

// The pre side is passed on only for real stages. For another target the result has pre false,
// even while the editor state still remembers that the pre side is shown.
EqPanel::OverlayTarget EqPanel::overlayTargetFor (int stage) const noexcept
{
    return { stage, editorState.preSideShown() && isStageId (stage) };
}

// An overlay that shows one of the detail EQs is left alone, so changing the edited stage does not
// pull the user away from it.
void EqPanel::retargetOverlayToEditedStage()
{
    if (!isStageId (spectrumOverlay.getTarget().stage))
        return;
    const auto target = overlayTargetFor (editorState.editedStage());
    spectrumOverlay.setTarget ({ target.stage, target.pre });
}

// Works as a toggle: 0 stands for target 12 and 1 for target 13, and asking for the target already
// shown goes back to the edited stage. Other values of which are ignored.
void EqPanel::focusDetailEq (int which)
{
    if (which != 0 && which != 1)
        return;
    const int target = inputDetailTarget + which;
    if (spectrumOverlay.getTarget().stage == target)
    {
        selectStage (editorState.editedStage());
        return;
    }
    spectrumOverlay.setTarget ({ target, false });
    spectrumOverlay.repaint();
    syncDetailEqButtons();
}

// Unlike focusDetailEq, asking twice for the same detail target keeps it shown. Stages go through
// the selectStage callback instead of setting the overlay's target directly; an id that is neither
// a stage nor a detail target changes nothing.
void EqPanel::showOverlayTarget (int target)
{
    if (isStageId (target))
    {
        selectStage (target);
        return;
    }
    if (target != inputDetailTarget && target != outputDetailTarget)
        return;
    spectrumOverlay.setTarget ({ target, false });
    spectrumOverlay.repaint();
    syncDetailEqButtons();
}

// Switching off returns to the edited stage only if the overlay still shows this target. If the
// user has moved on to something else in the meantime, that view stays.
void EqPanel::followPreserveSwitch (int target, bool on)
{
    if (on)
        showOverlayTarget (target);
    else if (spectrumOverlay.getTarget().stage == target)
        selectStage (editorState.editedStage());
}

// The choice is stored before the target is checked, so a switch made while a detail EQ is shown
// still counts: overlayTargetFor reads it the next time a stage is targeted.
void EqPanel::setPreEqView (bool on)
{
    editorState.setPreSideShown (on);
    if (!isStageId (spectrumOverlay.getTarget().stage))
        return;
    spectrumOverlay.setTarget ({ spectrumOverlay.getTarget().stage, on });
    // While a stage is being peeked, the side remembered for the kept target has to follow the
    // switch as well. It is set to pre only if that kept target is itself a stage.
    if (editorState.peekedStage() >= 0)
        editorState.setPeekKeptPre (on && isStageId (editorState.peekKeptTarget()));
    spectrumOverlay.repaint();
}

void EqPanel::syncDetailEqButtons()
{
    // The toggle states mirror the overlay's target. Without dontSendNotification, setting them
    // here would notify the buttons' listeners as if the user had clicked.
    inputDetailEqButton.setToggleState (spectrumOverlay.getTarget().stage == inputDetailTarget,
                                        juce::dontSendNotification);
    outputDetailEqButton.setToggleState (spectrumOverlay.getTarget().stage == outputDetailTarget,
                                         juce::dontSendNotification);
}

//==============================================================================
// The overlay's view and frame steps

void EqPanel::applyOverlayViewState()
{
    spectrumOverlay.setHistoryOn (editorState.waterfall());
    // A stored range of 0 or below leaves the overlay's current range untouched.
    if (editorState.eqDisplayRange() > 0.0f)
        spectrumOverlay.setDbRange (editorState.eqDisplayRange());
}

void EqPanel::advanceOverlayHold()
{
    spectrumOverlay.advanceBandHold();
}

void EqPanel::refreshSpectrumOverlay (double dtMs, double nowMs, bool motionInFlight)
{
    // An overlay without its processor draws nothing, so there is nothing to bring up to date.
    if (!spectrumOverlay.hasProcessor())
        return;
    if (spectrumOverlay.isHistoryOn())
    {
        // The trails drift between captures, so every frame is drawn.
        spectrumOverlay.captureHistory (dtMs);
        spectrumOverlay.repaint();
        return;
    }
    const auto signature = spectrumOverlay.signature (motionInFlight, nowMs);
    // The counter is raised only when the signature is unchanged, because && stops at the first
    // false operand. After a repaint, 14 unchanged ticks are skipped and the 15th repaints; a
    // changed signature repaints at once. Both paths to the repaint reset the counter.
    if (signature == overlaySignatureSeen && ++overlayTicksUnchanged < ticksBetweenRepaints)
        return;
    overlaySignatureSeen = signature;
    overlayTicksUnchanged = 0;
    spectrumOverlay.repaint();
}

//==============================================================================
// The peek ring

int EqPanel::peekRingType (int index) noexcept
{
    // Out-of-range indices are clamped, not wrapped: -3 gives the first type, 3, and 9 gives the
    // last, 4.
    return index < 0 ? ringTypes[0] : ringTypes[juce::jmin (index, ringSize - 1)];
}

int EqPanel::peekRingIndex (int type) noexcept
{
    for (int i = 0; i < ringSize; ++i)
        if (ringTypes[i] == type)
            return i;
    return -1;
}

juce::String EqPanel::peekRingName (int index)
{
    return index >= 0 && index < ringSize ? eqtarget::eqTypeName (ringTypes[index]) : juce::String();
}

juce::StringArray EqPanel::peekRingNames()
{
    juce::StringArray names;
    for (int i = 0; i < ringSize; ++i)
        names.add (peekRingName (i));
    return names;
}

// The inverse of applyEqTypePeek: turns the stored type, blend and blend type into a ring
// position. Type 6 sits at index 1, so with a blend of 0.25 towards type 0 the result is 1.25. A
// blend towards a type that is not the next one on the ring cannot be shown as a position, so the
// whole index is returned. A full blend on the last index gives 7, which applyEqTypePeek wraps to
// 0. Types off the ring give 0.
float EqPanel::eqTypePeekPosition (int node) const
{
    const auto t = spectrumOverlay.getTarget();
    const auto type = spectrumOverlay.fields().rawField (eqtarget::typeId (t, node), -1.0f);
    // The finite check comes before the cast because converting NaN or infinity to int is
    // undefined.
    const int i = std::isfinite (type) ? peekRingIndex ((int) type) : -1;
    if (i < 0)
        return 0.0f;
    const auto blend = spectrumOverlay.fields().rawField (eqtarget::blendId (t, node), 0.0f);
    const auto blendType = spectrumOverlay.fields().rawField (eqtarget::blendTypeId (t, node), 0.0f);
    if (blend > 0.0f && (int) blendType == ringTypes[(i + 1) % ringSize])
        return (float) i + juce::jmin (blend, 1.0f);
    return (float) i;
}

// Writes a plain value for the type ring. During a dock gesture the first write to an id opens
// that parameter's gesture and notes the id, which is how onGestureEnd knows what to close.
// Outside a dock gesture the value is written without one.
void EqPanel::setPeekField (const juce::String& id, float value)
{
    auto* parameter = spectrumOverlay.fields().parameterOf (id);
    if (parameter == nullptr)
        return;
    if (dockGestureRunning && !dockTouchedIds.contains (id))
    {
        eqnode::beginGesture (*parameter);
        dockTouchedIds.add (id);
    }
    const auto& range = parameter->getNormalisableRange();
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue (value));
    // Values are compared after snapping, so a small move that lands on the same legal step sends
    // nothing to the host.
    if (normalised != parameter->getValue())
        parameter->setValueNotifyingHost (normalised);
}

// Turns one move on the type ring into parameter writes: frequency first, then blend type, blend,
// type, slope and, where needed, gain. A ring position of 1.25 gives type 6, blend type 0 and
// blend 0.25. The frequency is written even if the target has no type parameter, since the return
// for an empty type id comes after it.
void EqPanel::applyEqTypePeek (int node, float ringPos, float freqPos)
{
    if (node < 0)
        return;
    const ProgrammaticChange programmatic;
    const auto t = spectrumOverlay.getTarget();

    const auto freqId = eqtarget::freqId (t, node);
    // setFieldFromNorm opens no gesture, so it has to be opened here before the first frequency
    // write of a drag. The id is noted only if the parameter exists.
    if (auto* freq = spectrumOverlay.fields().parameterOf (freqId);
        freq != nullptr && dockGestureRunning && !dockTouchedIds.contains (freqId))
    {
        eqnode::beginGesture (*freq);
        dockTouchedIds.add (freqId);
    }
    spectrumOverlay.fields().setFieldFromNorm (t, node, freqAxis, juce::jlimit (0.0f, 1.0f, freqPos));

    const auto typeId = eqtarget::typeId (t, node);
    if (typeId.isEmpty())
        return;

    // Any real position wraps into 0..7; a blend within a hair of either end snaps to the type.
    const auto q = std::fmod (std::fmod (ringPos, (float) ringSize) + (float) ringSize, (float) ringSize);
    // The limit keeps the index inside ringTypes should rounding in the wrap produce exactly 7.
    int i = juce::jlimit (0, ringSize - 1, (int) std::floor (q));
    auto f = q - (float) i;
    // A position such as 6.99995 belongs to the next type, so the index moves on, here from 6
    // round to 0, and the blend is dropped.
    if (f > 0.9999f)
    {
        i = (i + 1) % ringSize;
        f = 0.0f;
    }
    else if (f < 0.0001f)
    {
        f = 0.0f;
    }

    const int type = ringTypes[i];
    const int blendType = ringTypes[(i + 1) % ringSize];
    setPeekField (eqtarget::blendTypeId (t, node), (float) blendType);
    setPeekField (eqtarget::blendId (t, node), f);

    // The type itself is written only on entering another sector of the ring.
    if (i != eqLastPeekIndex)
    {
        // onGestureBegin and onGestureEnd reset this index to -1, so the first move of a drag is
        // treated as entering a sector even if the ring starts where the last drag left it. The
        // comparison below then avoids rewriting a type that is already set.
        eqLastPeekIndex = i;
        const auto current = spectrumOverlay.fields().rawField (typeId, -1.0f);
        if (spectrumOverlay.fields().parameterOf (typeId) != nullptr &&
            (!std::isfinite (current) || (int) current != type))
            setPeekField (typeId, (float) type);
    }

    const auto slopeId = eqtarget::slopeId (t, node);
    if (spectrumOverlay.fields().parameterOf (slopeId) != nullptr)
    {
        // While two types are blended, the slope may lie anywhere in the joined spans of both.
        // Once the blend is 0, the span of the single type applies again and a slope outside it is
        // pulled to the nearest end.
        auto range = eqtarget::slopeRangeOfType (type);
        if (f > 0.0f && type != blendType)
            range = range.getUnionWith (eqtarget::slopeRangeOfType (blendType));
        setPeekField (slopeId, range.clipValue (spectrumOverlay.fields().rawField (slopeId, 12.0f)));
    }

    // Pass, notch and band types carry no gain.
    if (!eqtarget::isGainType (type) && (f <= 0.0f || !eqtarget::isGainType (blendType)) &&
        std::abs (spectrumOverlay.fields().cachedGain (t, node)) >= 0.01f)
        setPeekField (eqtarget::gainId (t, node), 0.0f);
}

zemra::DualXYFace EqPanel::buildTypePeekFace() const
{
    zemra::DualXYFace face;
    face.kind = zemra::DualXYFace::ring;
    // The names come in the order of ringTypes, so an item's index on the face equals the ring
    // index that applyEqTypePeek expects.
    face.items = peekRingNames();
    face.ringMax = 1.0f;
    face.itemsAsText = true;
    face.countLine = true;
    face.xCaption = "FREQ";
    face.showTitle = false;
    face.unipolar = false;
    return face;
}

void EqPanel::setEqTypeFacePeek (bool on)
{
    // Set before anything is installed, because refreshEqNodeClaim, which can run through
    // onInstall below, reads the flag to decide which faces to put on the control.
    eqTypePeekOn = on;
    auto* claim = nodeClaim;
    if (on)
    {
        dockedGizmo.setFace (buildTypePeekFace());
        // Replaces the control's alternate-move callback for as long as the ring is shown, so its
        // coordinates are read as ring position and frequency. Switching the ring off must put the
        // claim's own callback back.
        dockedGizmo.callbacks().onAltMoved = [this] (float ring, float count)
        { applyEqTypePeek (spectrumOverlay.selectedNode(), ring, count); };
        const auto node = spectrumOverlay.selectedNode();
        // The handle is not placed during a drag, where it follows the user's hand.
        if (node >= 0 && !dockGestureRunning)
            dockedGizmo.setAltFacePosition (
                eqTypePeekPosition (node),
                spectrumOverlay.fields().fieldNorm (spectrumOverlay.getTarget(), node, freqAxis));
        return;
    }

    // The ring may be closing because the control has passed to another claim. The active claim is
    // therefore looked up again: the node's callback is restored only if the node claim still
    // holds the control, and otherwise the new holder just gets its onInstall.
    auto* active = dockBroker.activeClaim();
    if (active == nullptr)
        return;
    if (active == claim)
        dockedGizmo.callbacks().onAltMoved = claim->onAltMoved;
    if (active->onInstall)
        active->onInstall();
}

//==============================================================================
// Nodes, faces and fields

int EqPanel::activeEqNode() const
{
    // Gives -1 for no selection, for an index past the target's node count and for a disabled
    // node. The move and wheel handlers start from this, so a disabled node stays selected but
    // cannot be dragged from the docked control.
    const auto node = spectrumOverlay.selectedNode();
    if (node < 0 || node >= spectrumOverlay.nodeCount() ||
        !spectrumOverlay.fields().nodeEnabled (spectrumOverlay.getTarget(), node))
        return -1;
    return node;
}

// Gives -1 for targets that are not stages. The NAN fallback makes an absent type parameter end up
// as -1 too, rather than as type 0.
int EqPanel::eqNodeType (int node) const
{
    if (!spectrumOverlay.isStageTarget() || node < 0)
        return -1;
    const auto raw = spectrumOverlay.fields().rawField (eqtarget::typeId (spectrumOverlay.getTarget(), node), NAN);
    return std::isfinite (raw) ? (int) raw : -1;
}

// Writes a handle position to one axis, opening the parameter's gesture on its first write within
// a drag. An axis without a parameter on this target is skipped. The id is noted even when no
// parameter object is found, which does no harm because onGestureEnd looks the parameter up again
// before ending its gesture.
void EqPanel::setEqDockField (int node, int axis, float value)
{
    const auto t = spectrumOverlay.getTarget();
    const auto id = eqtarget::axisParamId (t, node, axis);
    if (id.isEmpty())
        return;
    if (dockGestureRunning && !dockTouchedIds.contains (id))
    {
        if (auto* parameter = spectrumOverlay.fields().parameterOf (id))
            eqnode::beginGesture (*parameter);
        dockTouchedIds.add (id);
    }
    spectrumOverlay.fields().setFieldFromNorm (t, node, axis, value);
}

void EqPanel::moveEqNodeOnAltFace (int node, float x, float y)
{
    const auto axes = eqfields::vowelFaceAxes (eqDockFace);
    setEqDockField (node, axes.x, x);
    setEqDockField (node, axes.y, y);
    // Face 3 shows AMOUNT on its y axis alone. The handle is put back to the middle of x after
    // each move, so sideways motion has no visible effect.
    if (eqDockFace == 3)
    {
        dockedGizmo.setPosition (0.5f, y);
        dockedGizmo.setAltFacePosition (0.5f, y);
    }
}

// Returns true only when the control was re-docked on another face. Callers then drop the current
// move, because its coordinates belong to the axes of the previous face. Latched modifiers take
// precedence over the keys held at this moment.
bool EqPanel::followEqVowelModifiers()
{
    const auto node = activeEqNode();
    if (node < 0 || eqNodeType (node) != vowelType)
        return false;
    const auto keys = latchedEqModifiers.has_value() ? *latchedEqModifiers : ui::modifiersNow();
    return dockEqNode (eqfields::vowelFaceFromKeys (keys.isCtrlDown(), keys.isAltDown()));
}

juce::Point<float> EqPanel::eqFacePosition (int face, int node) const
{
    const auto t = spectrumOverlay.getTarget();
    const auto norm = [this, t, node] (int axis) { return spectrumOverlay.fields().fieldNorm (t, node, axis); };
    switch (face)
    {
    case 0:
        // With orientation 1 the pad shows F1 across and F2 up; otherwise both are mirrored. For
        // F2 at 0.8 and F1 at 0.3 the handle sits at (0.3, 0.8) or at (0.2, 0.7). onMainMoved
        // applies the reverse mapping, so the two must be changed together.
        if (spectrumOverlay.vowelPad().orientation == 1)
            return { norm (f1Axis), norm (f2Axis) };
        return { 1.0f - norm (f2Axis), 1.0f - norm (f1Axis) };
    case 1:
        return { norm (freqAxis), norm (qAxis) };
    case 2:
        return { norm (balanceAxis), norm (floorAxis) };
    case 3:
        // The middle x matches where moveEqNodeOnAltFace pins the handle.
        return { 0.5f, norm (amountAxis) };
    default:
        return {};
    }
}

zemra::DualXYFace EqPanel::buildVowelFace (int face, const juce::String& title) const
{
    const auto axes = eqfields::vowelFaceAxes (face);
    zemra::DualXYFace built;
    built.kind = zemra::DualXYFace::pad;
    built.xCaption = eqtarget::axisName (axes.x);
    built.yCaption = eqtarget::axisName (axes.y);
    built.showTitle = false;
    built.ringMax = 16.0f;
    built.unipolar = true;
    built.name = title;
    built.dimXLabel = axes.x == 11;
    built.jumpOnPress = true;
    built.edgeFollow = true;
    return built;
}

zemra::DualXYFace EqPanel::eqNodeDockFace (bool cmd, int type, const juce::String& title) const
{
    const auto axes = cmd ? eqfields::altFaceAxes (type) : eqfields::faceAxes (type);
    zemra::DualXYFace face;
    face.kind = zemra::DualXYFace::pad;
    face.unipolar = true;
    face.ringMax = 16.0f;
    face.xCaption = eqtarget::axisName (axes.x);
    face.yCaption = eqtarget::axisName (axes.y);
    if (type == vowelType && !cmd)
    {
        // The captions name the ends of the pad as the user sees them, so they depend on the
        // orientation just as the coordinates in eqFacePosition do.
        const bool across = spectrumOverlay.vowelPad().orientation == 1;
        face.xCaption = across ? "OPEN" : "BACK";
        face.yCaption = across ? "FRONT" : "CLOSE";
        // The vowel pad is aimed at, not nudged: a press takes the handle to the glyph under the
        // pointer, and pushing past an edge brings it back at once.
        face.jumpOnPress = true;
        face.edgeFollow = true;
    }
    face.name = title;
    return face;
}

// Returns true only if the control's faces were actually replaced. The new face is remembered even
// when nothing can be installed, for example while another claim holds the control, and
// refreshEqNodeClaim puts it up at the next install.
bool EqPanel::dockEqNode (int face)
{
    if (face == eqDockFace)
        return false;
    const auto previous = eqDockFace;
    eqDockFace = face;

    // Faces 0 and 1 are installed together; only a built face needs the control re-docked.
    auto* claim = nodeClaim;
    const bool built = previous >= 2 || face >= 2;
    // Going between faces 0 and 1 stops here, since both are already on the control. The type ring
    // also stops it, as installing a vowel face would replace the ring.
    if (!built || claim == nullptr || dockBroker.activeClaim() != claim || eqTypePeekOn)
        return false;
    const auto node = spectrumOverlay.selectedNode();
    if (node < 0)
        return false;

    const auto title = nodeName (node, spectrumOverlay.fields().nodeType (spectrumOverlay.getTarget(), node));
    if (face < 2)
    {
        // Coming back from a built face, both standard faces and both handle positions have to be
        // restored, because the built face had replaced them.
        dockedGizmo.setFaces (claim->mainFace, claim->altFace);
        const auto main = eqFacePosition (0, node);
        dockedGizmo.setPosition (main.x, main.y);
        const auto alt = eqFacePosition (1, node);
        dockedGizmo.setAltFacePosition (alt.x, alt.y);
        dockedGizmo.setLatchedFace (face == 1 ? 1 : 0);
    }
    else
    {
        dockedGizmo.setFace (buildVowelFace (face, title));
        const auto p = eqFacePosition (face, node);
        dockedGizmo.setPosition (p.x, p.y);
        dockedGizmo.setAltFacePosition (p.x, p.y);
        dockedGizmo.setLatchedFace (0);
    }
    // vowelPick carries the glyph search's state from one move to the next, and a pick made on the
    // old face must not influence the first move on the new one.
    vowelPick = {};
    // The frame tick places both handles afresh on the new faces.
    seenHandles.forgetHandles();
    dockedGizmo.contentChanged();
    return true;
}

//==============================================================================
// The claim: its install refresh, readouts and backdrop

void EqPanel::refreshEqNodeClaim()
{
    // Brings the claim up to date with the selected node. It runs when the claim is installed,
    // when followEqNodeDock sees another node or type, and after the ON chip is used. The claim's
    // faces are rebuilt even if it is not active, so that they are ready when it is.
    auto* claim = nodeClaim;
    if (claim == nullptr)
        return;
    const auto node = activeEqNode();
    const auto type = eqNodeType (node);
    const auto name = nodeName (node, type);
    claim->mainFace = eqNodeDockFace (false, type, name);
    claim->altFace = eqNodeDockFace (true, type, name);
    // Faces above 0 exist only for the vowel type, so a number left over from a vowel node must
    // not carry over to another node.
    if (type != vowelType)
        eqDockFace = 0;

    if (dockBroker.activeClaim() == claim && !eqTypePeekOn)
    {
        if (eqDockFace >= 2)
            dockedGizmo.setFace (buildVowelFace (eqDockFace, name));
        else
            dockedGizmo.setFaces (claim->mainFace, claim->altFace);
    }
    dockedGizmo.setTitle (node < 0 ? juce::String ("NODE -") : "NODE " + juce::String (node + 1));
    // During a drag the handle is already where the user holds it; placing it again from the
    // snapped parameter values could make it jump.
    if (node < 0 || dockGestureRunning)
        return;

    const auto t = spectrumOverlay.getTarget();
    if (eqDockFace >= 2 && !eqTypePeekOn)
    {
        const auto p = eqFacePosition (eqDockFace, node);
        dockedGizmo.setPosition (p.x, p.y);
        dockedGizmo.setAltFacePosition (p.x, p.y);
        return;
    }
    const auto main = spectrumOverlay.typeFacePosition (t, node, type);
    dockedGizmo.setPosition (main.x, main.y);
    // While the ring is shown, the alternate handle stands for ring position and frequency, so the
    // alternate face's values must not be written to it.
    if (!eqTypePeekOn)
    {
        const auto axes = eqfields::altFaceAxes (type);
        dockedGizmo.setAltFacePosition (spectrumOverlay.fields().fieldNorm (t, node, axes.x),
                                        spectrumOverlay.fields().fieldNorm (t, node, axes.y));
    }
}

void EqPanel::eqNodeReadout (int face, juce::String& caption, juce::String& value) const
{
    const auto node = activeEqNode();
    if (node < 0)
    {
        // With no node to read, both texts show a dash instead of stale values.
        caption = value = "-";
        return;
    }
    const auto t = spectrumOverlay.getTarget();
    const auto type = eqNodeType (node);
    const auto text = [this, t, node] (int axis) { return spectrumOverlay.fields().axisText (t, node, axis); };

    if (eqTypePeekOn)
    {
        const auto i = peekRingIndex (type);
        if (i >= 0)
        {
            const auto position = eqTypePeekPosition (node);
            // The fractional part is the blend. A position of 1.25 names the type at index 1, then
            // the one at index 2, followed by "25 %"; a whole position names one type.
            const auto fraction = position - std::floor (position);
            caption = peekRingName (i);
            if (fraction > 0.0f)
                caption << " > " << peekRingName ((i + 1) % ringSize) << " " << percentOf (fraction);
        }
        else
        {
            caption = eqtarget::eqTypeName (type) + " (off ring)";
        }
        value = text (freqAxis);
        return;
    }

    if (type != vowelType || eqDockFace <= 1)
    {
        if (face == 1)
        {
            const auto axes = eqfields::altFaceAxes (type);
            caption = text (axes.x);
            value = text (axes.y);
        }
        else if (type == vowelType)
        {
            caption = spectrumOverlay.vowelCaption (t, node);
            // The handle of the vowel pad shows the two formant axes, so AMOUNT appears only in
            // this text.
            value = "AMOUNT " + percentOf (spectrumOverlay.fields().fieldNorm (t, node, amountAxis));
        }
        else
        {
            const auto axes = eqfields::faceAxes (type);
            caption = text (axes.x);
            value = text (axes.y);
        }
        return;
    }

    if (eqDockFace == 3)
    {
        caption = {};
        value = "AMOUNT " + percentOf (spectrumOverlay.fields().fieldNorm (t, node, amountAxis));
        return;
    }
    const auto balance = spectrumOverlay.fields().fieldNorm (t, node, balanceAxis);
    caption = ui::EqNodeFields::balanceText (balance);
    // The floor's text depends on the balance, so both values are read before either text is
    // complete.
    value = ui::EqNodeFields::floorText (spectrumOverlay.fields().fieldNorm (t, node, floorAxis), balance);
}

void EqPanel::paintEqNodeBackdrop (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (eqTypePeekOn)
        return;
    // The curve is painted first so that the vowel glyphs lie on top of it.
    paintDockedEqResponse (g, area);

    const auto node = activeEqNode();
    if (node < 0 || eqNodeType (node) != vowelType || eqDockFace > 1 || dockedGizmo.isPopupOpen())
        return;
    const auto t = spectrumOverlay.getTarget();
    const auto& palette = spectrumOverlay.palette();
    // The glyphs sit on the docked control's dark ground, whatever the skin.
    const auto colours = vowel::glyphColoursOn (
        { palette.text, palette.accent, palette.textDim, palette.textDim.withAlpha ((juce::uint8) 0xcc) },
        dockedGizmo.view().scheme.background, dockedGizmo.view().scheme.text);
    // The face writes its axis captions, readouts and name over the glyphs; the glyphs keep clear
    // of them, so that neither covers the other.
    std::vector<juce::Rectangle<float>> faceTexts;
    if (const auto* claim = nodeClaim)
    {
        const auto& face = claim->mainFace;
        juce::String caption, value;
        // The exact strings the main face will show are needed here, because the areas to avoid
        // depend on the text. As in eqNodeReadout, the caption belongs to the x axis and the value
        // to the y axis.
        eqNodeReadout (0, caption, value);
        zemra::PadFaceTexts texts;
        texts.yLabel = face.yPrefix.isEmpty() ? face.yCaption : face.yPrefix + " " + face.yCaption;
        texts.xLabel = face.xPrefix.isEmpty() ? face.xCaption : face.xPrefix + " " + face.xCaption;
        texts.yReadout = zemra::readoutWithoutName (value, face.yCaption);
        texts.xReadout = zemra::readoutWithoutName (caption, face.xCaption);
        texts.title = face.name;
        texts.yLabelKey = face.yLabelKey;
        texts.xLabelKey = face.xLabelKey;
        faceTexts = zemra::padFaceTextAreas (area, texts);
    }
    vowel::paintGlyphsClearOf (
        g, area,
        { spectrumOverlay.fields().fieldNorm (t, node, f2Axis), spectrumOverlay.fields().fieldNorm (t, node, f1Axis) },
        spectrumOverlay.vowelPad().language, spectrumOverlay.vowelPad().orientation, colours, faceTexts);
}

// Returns whether the docked curve needs repainting. Cheap checks come first: unchanged keys with
// a known revision skip the calculation, and only otherwise is the response computed and compared
// with the cached one. The second channel is fetched only after that comparison has found a
// change.
bool EqPanel::refreshDockedEqResponse()
{
    auto& cache = dockedEqResponse;
    const auto node = activeEqNode();
    if (dockBroker.activeClaim() != nodeClaim || node < 0)
    {
        // Losing the node or the control asks for one repaint, to remove the old curve. After that
        // the cache is empty and further calls return false.
        const bool had = cache.node >= 0;
        cache = {};
        return had;
    }

    const auto t = spectrumOverlay.getTarget();
    // The offset of 100 separates the two sides of a stage in one number: stage 3 gives 3 for post
    // and 103 for pre. Stage ids have to stay below 100 for this to hold.
    const int key = t.stage + (t.pre ? 100 : 0);
    const auto revision = (std::uint64_t) (std::uint32_t) spectrumOverlay.displayEngineRevision (t);
    const auto plot = spectrumOverlay.plotArea();
    const auto range = spectrumOverlay.getDbRange();
    const bool dragging = dockGestureRunning || spectrumOverlay.isNodeGestureOpen();
    // A revision of 0 is not accepted as proof that nothing changed, and during a drag the
    // response is worked out on each call whatever the revision says.
    if (cache.node == node && cache.targetKey == key && revision != 0 && cache.revision == revision &&
        cache.plot == plot && !dragging)
    {
        // The dB range only scales the drawing, so a new range needs a repaint but no new
        // response.
        if (cache.dbRange == range)
            return false;
        cache.dbRange = range;
        return true;
    }

    spectrumOverlay.nodeResponseDb (t, node, dockedEqScratchHz, dockedEqScratchDb);
    if (cache.node == node && cache.targetKey == key && cache.dbRange == range &&
        cache.frequencies == dockedEqScratchHz && cache.db == dockedEqScratchDb)
    {
        // The curve came out the same, so no repaint is needed. Storing the new revision lets the
        // next call leave through the cheap check above.
        cache.revision = revision;
        cache.plot = plot;
        return false;
    }

    cache.node = node;
    cache.targetKey = key;
    cache.revision = revision;
    cache.plot = plot;
    cache.dbRange = range;
    cache.frequencies = dockedEqScratchHz;
    cache.db = dockedEqScratchDb;
    // The second curve is drawn against the first curve's frequencies by index. It is kept only if
    // its own frequencies come back identical, and is cleared otherwise, which makes
    // paintDockedEqResponse leave it out.
    auto secondHz = cache.frequencies;
    if (!spectrumOverlay.nodeSecondChannelDb (t, node, secondHz, cache.secondDb) || secondHz != cache.frequencies)
        cache.secondDb.clear();
    return true;
}

void EqPanel::paintDockedEqResponse (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto& cache = dockedEqResponse;
    const auto count = juce::jmin (cache.frequencies.size(), cache.db.size());
    if (cache.node < 0 || count < 2 || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto& palette = spectrumOverlay.palette();
    // A floor of 1 dB keeps the division in pointOf valid, also for a range of 0.
    const auto d = juce::jmax (cache.dbRange, 1.0f);
    const auto mid = area.getCentreY();
    const auto h = area.getHeight() * 0.5f;
    // 0 dB lies on the centre line and the range reaches the edges: with a range of 12, +6 dB is
    // drawn a quarter of the area's height above the centre. The limit of 1.1 lets a curve run
    // slightly past the edge instead of flattening visibly along it.
    const auto pointOf = [&] (float hz, float db)
    {
        return juce::Point<float> (area.getX() + area.getWidth() * spectrumOverlay.frequencyToUnit (hz),
                                   mid - juce::jlimit (-1.1f, 1.1f, db / d) * h);
    };
    const auto curveOf = [&] (const std::vector<float>& values)
    {
        juce::Path path;
        for (size_t i = 0; i < count; ++i)
        {
            const auto p = pointOf (cache.frequencies[i], values[i]);
            if (i == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        return path;
    };

    g.setColour (palette.textDim.withAlpha ((juce::uint8) 71));
    g.drawHorizontalLine ((int) std::round (mid), area.getX(), area.getRight());

    const auto curve = curveOf (cache.db);
    auto fill = curve;
    // The outline is closed along the 0 dB line, so the fill lies between the curve and the
    // centre, both for boosts and for cuts.
    fill.lineTo (pointOf (cache.frequencies[count - 1], 0.0f));
    fill.lineTo (pointOf (cache.frequencies[0], 0.0f));
    fill.closeSubPath();
    g.setColour (palette.accent.withAlpha ((juce::uint8) 26));
    g.fillPath (fill);

    const juce::PathStrokeType stroke (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (palette.accent.withAlpha ((juce::uint8) 140));
    g.strokePath (curve, stroke);

    if (cache.secondDb.size() == cache.frequencies.size())
    {
        juce::Path dashed;
        const float lengths[]{ 5.0f, 3.0f };
        const juce::PathStrokeType thin (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        thin.createDashedStroke (dashed, curveOf (cache.secondDb), lengths, 2);
        g.setColour (palette.accent.withAlpha ((juce::uint8) 204));
        g.fillPath (dashed);
    }
}

//==============================================================================
// The frame's dock step

namespace
{
    // Handle changes of up to this size on both axes are treated as no movement, which spares the
    // control updates for rounding noise.
    constexpr float handleStep = 1.0e-4f;

    bool movedPast (float x, float y, float seenX, float seenY) noexcept
    {
        return std::abs (x - seenX) > handleStep || std::abs (y - seenY) > handleStep;
    }
} // namespace

// The per-frame step. The order matters: the type ring is switched first, since dockEqNode refuses
// to install a face while the ring is on; then the vowel face is chosen; then the handles are
// compared with the positions last sent. Positions go to the control only when they moved, so an
// idle node costs a few comparisons.
void EqPanel::followEqNodeDock (juce::ModifierKeys liveKeys)
{
    auto* claim = nodeClaim;
    const bool lent = claim != nullptr && dockBroker.activeClaim() == claim;
    const auto t = spectrumOverlay.getTarget();
    const auto selected = spectrumOverlay.selectedNode();
    // Unlike activeEqNode, this keeps a disabled node, whose handles still follow its parameters.
    // Whether it is enabled is tested separately for the ring and the vowel faces.
    const auto node = selected >= 0 && selected < spectrumOverlay.nodeCount() ? selected : -1;
    const bool enabled = node >= 0 && spectrumOverlay.fields().nodeEnabled (t, node);
    const auto type = eqNodeType (node);
    const auto keys = latchedEqModifiers.value_or (liveKeys);
    auto& seen = seenHandles;

    // Ctrl alone turns the docked control into the type ring of an enabled node that has one.
    const bool peek = lent && enabled && type != vowelType && keys.isCtrlDown() && !keys.isAltDown();
    if (peek != eqTypePeekOn)
        setEqTypeFacePeek (peek);
    if (eqTypePeekOn && node >= 0 && !dockGestureRunning)
    {
        const auto ring = eqTypePeekPosition (node);
        const auto freq = spectrumOverlay.fields().fieldNorm (t, node, freqAxis);
        if (movedPast (ring, freq, seen.cmdX, seen.cmdY))
        {
            seen.cmdX = ring;
            seen.cmdY = freq;
            dockedGizmo.setAltFacePosition (ring, freq);
        }
    }

    // A Vowel Bell's faces follow the keys; every other node keeps face 0.
    const bool vowelFaces = lent && !eqTypePeekOn && enabled && type == vowelType;
    dockEqNode (vowelFaces ? eqfields::vowelFaceFromKeys (keys.isCtrlDown(), keys.isAltDown()) : 0);

    if (lent)
    {
        // The claim's faces, names and captions depend on node and type, so they are rebuilt when
        // either changes, before the handles are compared.
        if (node != seen.node || type != seen.type)
        {
            seen.node = node;
            seen.type = type;
            refreshEqNodeClaim();
        }
        if (spectrumOverlay.isNodeGestureOpen())
        {
            // The overlay's own drag moves the node; the docked control redraws from it.
            dockedGizmo.contentChanged();
        }
        else if (node >= 0 && !eqTypePeekOn)
        {
            const bool built = eqDockFace >= 2;
            const auto main =
                built ? eqFacePosition (eqDockFace, node) : spectrumOverlay.typeFacePosition (t, node, type);
            if (movedPast (main.x, main.y, seen.mainX, seen.mainY))
            {
                seen.mainX = main.x;
                seen.mainY = main.y;
                dockedGizmo.setPosition (main.x, main.y);
                if (built)
                {
                    // A built face uses one position for both handles. Recording it for the
                    // alternate handle too keeps the remembered values in line with what the
                    // control holds.
                    seen.cmdX = main.x;
                    seen.cmdY = main.y;
                    dockedGizmo.setAltFacePosition (main.x, main.y);
                }
            }
            if (type == vowelType)
            {
                const auto amount = spectrumOverlay.fields().fieldNorm (t, node, amountAxis);
                // On the standard vowel faces no handle shows AMOUNT, so a change from elsewhere
                // would go unseen by the handle comparison. It is tracked on its own to refresh
                // the readout.
                if (std::abs (amount - seen.amount) > handleStep)
                {
                    seen.amount = amount;
                    dockedGizmo.contentChanged();
                }
            }
            if (!built)
            {
                const auto axes = eqfields::altFaceAxes (type);
                const auto cmdX = spectrumOverlay.fields().fieldNorm (t, node, axes.x);
                const auto cmdY = spectrumOverlay.fields().fieldNorm (t, node, axes.y);
                if (movedPast (cmdX, cmdY, seen.cmdX, seen.cmdY))
                {
                    seen.cmdX = cmdX;
                    seen.cmdY = cmdY;
                    dockedGizmo.setAltFacePosition (cmdX, cmdY);
                }
            }
        }
    }

    // Runs even if the claim is not active, because that is how the cached curve gets cleared
    // after the control has gone to someone else.
    if (refreshDockedEqResponse())
        dockedGizmo.repaint();
}

//==============================================================================
// Moves, gestures, wheel and chips

void EqPanel::configureEqNodeClaim (DockClaim& eqNodeClaim)
{
    // The address is kept, so the claim must stay in place for as long as the panel uses it.
    nodeClaim = &eqNodeClaim;
    auto* claim = nodeClaim;

    claim->onMainMoved = [this] (float x, float y)
    {
        const auto node = activeEqNode();
        if (node < 0 || followEqVowelModifiers())
            return;
        if (eqDockFace >= 2)
        {
            moveEqNodeOnAltFace (node, x, y);
            return;
        }
        const auto type = eqNodeType (node);
        const auto axes = eqfields::faceAxes (type);
        if (type != vowelType)
        {
            setEqDockField (node, axes.x, x);
            setEqDockField (node, axes.y, y);
            return;
        }
        // Undoes the mapping of eqFacePosition to get (F2, F1) in either orientation. Without
        // orientation 1, a handle at (0.2, 0.7) gives (0.8, 0.3).
        const auto point = spectrumOverlay.vowelPad().orientation == 1 ? juce::Point<float> (y, x)
                                                                       : juce::Point<float> (1.0f - x, 1.0f - y);
        const auto nowMs = spectrumOverlay.nowMs();
        const auto picked = vowel::nearestGlyph (point, vowel::glyphsForLanguage (spectrumOverlay.vowelPad().language),
                                                 spectrumOverlay.vowelPad().glyphMode, &vowelPick, nowMs);
        // What is written is the point returned by the glyph search, which may differ from the
        // handle's own position.
        setEqDockField (node, axes.x, juce::jlimit (0.0f, 1.0f, picked.x));
        setEqDockField (node, axes.y, juce::jlimit (0.0f, 1.0f, picked.y));
    };

    claim->onAltMoved = [this] (float x, float y)
    {
        const auto node = activeEqNode();
        if (node < 0)
            return;
        // The ring is tested before the vowel keys, since its x is a ring position and would make
        // no sense as an axis value.
        if (eqTypePeekOn)
        {
            applyEqTypePeek (node, x, y);
            return;
        }
        if (followEqVowelModifiers())
            return;
        if (eqDockFace >= 2)
        {
            moveEqNodeOnAltFace (node, x, y);
            return;
        }
        const auto type = eqNodeType (node);
        // The tilt shelf takes no input from the alternate face. For the other types y is Q, while
        // x is FREQ on the vowel type and SLOPE elsewhere.
        if (type == tiltShelfType)
            return;
        setEqDockField (node, type == vowelType ? freqAxis : slopeAxis, x);
        setEqDockField (node, qAxis, y);
    };

    claim->onGestureBegin = [this]
    {
        // No parameter gesture is opened yet. They open on the first write to each id, so
        // parameters the drag does not touch get no empty gesture.
        dockGestureRunning = true;
        dockTouchedIds.clear();
        eqLastPeekIndex = -1;
        vowelPick = {};
        // For a detail EQ the whole state is captured now, before the drag's first write, as it is
        // what undo has to return to. Stage targets skip this and are committed as an ordinary
        // undo transaction at the end.
        if (!spectrumOverlay.isStageTarget() && detailDockStep == nullptr)
        {
            const ShaperAudioProcessor::EditLock lock (processor);
            detailDockStep = std::make_shared<History::WholeStateStep> (processor.history());
        }
    };

    claim->onGestureEnd = [this]
    {
        // The gestures are ended before the undo step is recorded. Ids whose parameter cannot be
        // found are passed over.
        for (const auto& id : dockTouchedIds)
            if (auto* parameter = spectrumOverlay.fields().parameterOf (id))
                eqnode::endGesture (*parameter);
        dockTouchedIds.clear();
        dockGestureRunning = false;
        eqLastPeekIndex = -1;
        auto step = std::static_pointer_cast<History::WholeStateStep> (detailDockStep);
        // The member is cleared at once, so the next drag on a detail EQ captures a new starting
        // state.
        detailDockStep.reset();
        if (step != nullptr)
        {
            auto& history = processor.history();
            bool recorded = false;
            {
                // The step is pushed and released, and the baseline recaptured, under the edit
                // lock. The inner scope ends before notifyStateRestored, so listeners are called
                // without this lock held.
                const ShaperAudioProcessor::EditLock lock (processor);
                recorded = step->push ("Adjust EQ node");
                step.reset();
                if (recorded)
                    history.recaptureBaseline();
            }
            if (recorded)
                history.notifyStateRestored();
            return;
        }
        processor.history().commitUndoTransaction ("Adjust EQ node");
    };

    claim->onWheel = [this] (const juce::MouseWheelDetails& wheel)
    {
        const auto node = activeEqNode();
        if (node < 0)
            return true;
        const auto type = eqNodeType (node);
        // A deltaY of exactly 0 counts as upwards.
        const bool up = wheel.deltaY >= 0.0f;
        if (type != vowelType)
        {
            const auto i = peekRingIndex (type);
            if (i < 0)
                return true;
            // Adding ringSize - 1 steps one back without a negative remainder: from index 0, down
            // gives 6 % 7 = 6, the last type.
            const auto next = ringTypes[(i + (up ? 1 : ringSize - 1)) % ringSize];
            // Undo restores whole snapshots: the type change is a step of its own, so that undo
            // reverts it alone and redo brings it back.
            const ProgrammaticChange programmatic;
            spectrumOverlay.applyEqNodeType (node, next);
            processor.history().commitUndoTransaction ("EQ node type");
            return true;
        }

        const int direction = up ? 1 : -1;
        // During a drag the amount goes through setEqDockField, so it joins the open gesture and
        // the drag's undo step. Without a drag, the overlay's own adjustment is used. A step from
        // 0.98 upwards is limited to 1.
        if (dockGestureRunning)
        {
            const auto amount = spectrumOverlay.fields().fieldNorm (spectrumOverlay.getTarget(), node, amountAxis);
            setEqDockField (node, amountAxis, juce::jlimit (0.0f, 1.0f, amount + wheelAmountStep * (float) direction));
            // Face 3 shows the amount as its handle's height, so the handle must follow the wheel.
            if (eqDockFace == 3)
            {
                const auto p = eqFacePosition (3, node);
                dockedGizmo.setPosition (p.x, p.y);
                dockedGizmo.setAltFacePosition (p.x, p.y);
                dockedGizmo.setLatchedFace (-1);
            }
        }
        else
        {
            spectrumOverlay.adjustVowelAmount (node, direction);
        }
        dockedGizmo.contentChanged();
        return true;
    };

    claim->chipsProvider = [this] (int page) { return eqNodeDockChips (page); };
    claim->onInstall = [this] { refreshEqNodeClaim(); };
    claim->readoutText = [this] (int face, juce::String& caption, juce::String& value)
    { eqNodeReadout (face, caption, value); };
    claim->padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area) { paintEqNodeBackdrop (g, area); };
}

std::vector<zemra::DualXYControl::ToggleChip> EqPanel::eqNodeDockChips (int page)
{
    std::vector<zemra::DualXYControl::ToggleChip> chips;
    const auto t = spectrumOverlay.getTarget();

    // The chip captures the target and node it was built for by value, so its state and its switch
    // refer to that node even if the overlay moves on to another target.
    const auto onChip = [this, t] (int node)
    {
        zemra::DualXYControl::ToggleChip chip;
        chip.label = "ON";
        chip.isOn = [this, t, node]
        { return spectrumOverlay.fields().rawField (eqtarget::enabledId (t, node), 0.0f) > 0.5f; };
        chip.setOn = [this, t, node] (bool on)
        {
            {
                // The inner scope ends the ProgrammaticChange before the undo transaction is
                // committed.
                const ProgrammaticChange programmatic;
                if (auto* enabled = spectrumOverlay.fields().parameterOf (eqtarget::enabledId (t, node)))
                {
                    eqnode::beginGesture (*enabled);
                    enabled->setValueNotifyingHost (on ? 1.0f : 0.0f);
                    eqnode::endGesture (*enabled);
                }
            }
            processor.history().commitUndoTransaction ("EQ node on/off");
            refreshEqNodeClaim();
            spectrumOverlay.repaint();
        };
        return chip;
    };

    const auto node = activeEqNode();
    // A selected but disabled node also arrives here. On a stage it still gets its ON chip, which
    // is the way to enable it again from the docked control.
    if (node < 0)
    {
        const auto selected = spectrumOverlay.selectedNode();
        if (selected >= 0 && spectrumOverlay.isStageTarget())
            chips.push_back (onChip (selected));
        return chips;
    }

    if (page == 0 && eqNodeType (node) == vowelType)
    {
        zemra::DualXYControl::ToggleChip language;
        language.label = vowel::languageLabel (spectrumOverlay.vowelPad().language);
        // The chip works as a button that steps through the languages, so it reads as on
        // throughout and the value passed to setOn is ignored.
        language.isOn = [] { return true; };
        language.setOn = [this] (bool)
        {
            const auto& list = vowel::languageList();
            if (list.isEmpty())
                return;
            const auto at = list.indexOf (spectrumOverlay.vowelPad().language);
            auto pad = spectrumOverlay.vowelPad();
            // A language that is not in the list has index -1, so the step starts over at the
            // first entry; the last entry wraps round to it as well.
            pad.language = list[(at + 1) % list.size()];
            spectrumOverlay.setVowelPad (pad);
            dockedGizmo.repaint();
        };
        chips.push_back (std::move (language));

        zemra::DualXYControl::ToggleChip snap;
        snap.label = "SNAP " + vowel::snapModeName (spectrumOverlay.vowelPad().glyphMode);
        snap.isOn = [this] { return spectrumOverlay.vowelPad().glyphMode != 0; };
        snap.setOn = [this] (bool)
        {
            auto pad = spectrumOverlay.vowelPad();
            // Cycles through modes 0, 1 and 2; the chip is lit for 1 and 2.
            pad.glyphMode = (pad.glyphMode + 1) % 3;
            spectrumOverlay.setVowelPad (pad);
            dockedGizmo.repaint();
        };
        chips.push_back (std::move (snap));
    }

    if (spectrumOverlay.isStageTarget())
    {
        const auto side = eqtarget::sideOf (t);
        const auto slot = processor.pools().eqSlotOf (side, node);
        zemra::DualXYControl::ToggleChip slotChip;
        slotChip.label = slot < 0 ? juce::String ("SLOT -") : "SLOT " + juce::String (slot + 1);
        slotChip.isOn = [this, side, node] { return processor.pools().eqSlotOf (side, node) >= 0; };
        // A click opens the slot menu rather than toggling. The chip's lit state comes from the
        // pools and changes once a slot is assigned or freed.
        slotChip.setOn = [this, side, node] (bool) { showEqSlotMenu (side, node); };
        chips.push_back (std::move (slotChip));
        chips.push_back (onChip (node));
    }
    return chips;
}

//==============================================================================
// The node's EQ host slot

juce::PopupMenu EqPanel::buildEqSlotMenu (int side, int node)
{
    auto& pools = processor.pools();
    const int current = pools.eqSlotOf (side, node);
    juce::PopupMenu menu;
    // Ids start at 1 because a JUCE popup menu reports 0 when it is dismissed without a choice.
    for (int slot = 0; slot < eqSlotCount; ++slot)
        menu.addItem (slot + 1, pools.eqSlotLabel (slot), true, slot == current);
    menu.addSeparator();
    menu.addItem (releaseSlotId, "No slot (free this node's)", current >= 0, false);
    return menu;
}

void EqPanel::onEqSlotMenuResult (int side, int node, int result)
{
    // Drops a dismissed menu, which gives 0, and ids the menu does not contain. Of the rest, 5
    // becomes slot 4 and releaseSlotId becomes -1, which frees the node's slot.
    if (result != releaseSlotId && (result < 1 || result > eqSlotCount))
        return;
    // Assigning takes the slot from whichever node held it. A curve step's restore keeps locked
    // claims, so the claim is recorded as a step of the whole state.
    const int slot = result == releaseSlotId ? -1 : result - 1;
    processor.history().runWholeStateStep ("EQ host slot",
                                           [this, side, node, slot]
                                           {
                                               processor.pools().assignEqSlot (side, node, slot);
                                               return true;
                                           });
    // Both listeners are optional and are told after the assignment has been recorded, so they
    // read the new slot owners.
    if (slotChangeObserver != nullptr)
        slotChangeObserver();
    if (slotsChanged != nullptr)
        slotsChanged();
}

void EqPanel::showEqSlotMenu (int side, int node)
{
    showMenu (buildEqSlotMenu (side, node), spectrumOverlay,
              [this, side, node] (int result) { onEqSlotMenuResult (side, node, result); });
}

} // namespace shaper::ui
