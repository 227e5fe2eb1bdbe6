/*
 * Turns what the user does to a stage's pads, glyphs and menus into parameter writes, and reads
 * the parameters back for the docked pad, the captions and the marks. The wiring methods fill in
 * the callbacks of the dock claims and keep pointers to some of them, so they have to run before
 * the pads are used. After that, control arrives through the callbacks: a drag opens host
 * gestures, moves write values, and its end closes the gestures and commits one named undo step.
 * Displays mostly read the peeked stage, or the edited one when nothing is peeked, while most
 * edits go to the edited stage. Menu choices come back as ids in separate number ranges, which the
 * command methods take apart again.
 */
#include "editor/StagePanel.h"

#include "editor/EditorValues.h"
#include "editor/NoGlide.h"
#include "editor/PresetBar.h"
#include "editor/ResetCluster.h"
#include "editor/ScopePanel.h"
#include "params/LinkState.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"
#include "ui/CallOutLaunch.h"
#include "ui/DefaultStageColour.h"
#include "ui/LinkBadge.h"
#include "ui/PanelGraphics.h"
#include "ui/StageColourPopupContent.h"
#include "ui/StageGlyph.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace shaper::ui
{
namespace
{

    // The ring's angle is cyclic with this length, so 7.5 and 0.5 lie one position apart. Wrapping
    // in the drag and the distance test in resetStereo both rely on it.
    constexpr float ringPositions = 8.0f;
    // One wheel event moves the spread by this much whatever the size of its delta; the delta
    // gives just the direction.
    constexpr float spreadStep = 0.02f;
    // The middle of the spread's 0 to 1 range, which the ring shows as a separation of 90 degrees.
    // It also stands in for the default when the stage has no spread parameter.
    constexpr float neutralSpread = 0.5f;
    // Values that have been normalised and converted back can miss the default by a rounding
    // error, so resetStereo compares with this margin, not for equality.
    constexpr float atDefaultsTolerance = 0.001f;

    // The order matters: heldStereo is filled in this order, and the drag callbacks address angle,
    // independence and spread there as 0, 1 and 2.
    const char* const stereoSuffixes[] = { "chanAng", "chanInd", "chanSep" };

    // A plain value written as the host sees it: snapped, normalised, host notified.
    void writePlain (juce::RangedAudioParameter& parameter, float plain)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    }

    // JUCE reports a parameter's default as a normalised value. It is converted here so that it
    // can be compared with raw values and passed to writePlain, both of which work in plain units.
    float defaultPlain (const juce::RangedAudioParameter& parameter)
    {
        return parameter.convertFrom0to1 (parameter.getDefaultValue());
    }
    constexpr int longestAngleText = 24;
    // The integer twin of ringPositions, used for indexing the letters. The channel letters are
    // shown only when the ring's claim has exactly this many labels.
    constexpr int routings = 8;
    constexpr std::uint8_t markAlpha = 0xd9;
    constexpr std::uint8_t haloAlpha = 0xeb;
    constexpr float haloOffset = 1.2f;

    // The channel a ring position sends to, one letter per routing.
    const std::array<const char*, routings> channelLetters{ "M", "R", "S", "-L", "-M", "-R", "-S", "L" };

    // Gives the plain, unnormalised value. A parameter that doesn't exist reads as 0, so the
    // displays need no test of their own for a stage without it.
    float rawOr0 (ShaperAudioProcessor& processor, const juce::String& id)
    {
        const auto raw = processor.findRawParameterValue (id);
        return raw.exists() ? raw.get() : 0.0f;
    }

    // The second modulo is for negative positions, since % keeps the sign in C++: -1 gives -1,
    // plus 8 is 7, so it lands on the last routing. 9 gives 1, plus 8 is 9, and ends at 1.
    int wrapRouting (long position) noexcept
    {
        return (int) (((position % routings) + routings) % routings);
    }

    // Half the angle between the two split channels, in ring positions.
    float halfSeparation (float spread, int labels) noexcept
    {
        // The half angle runs from 10 degrees at spread 0 to 80 at spread 1 and is then scaled
        // from degrees to positions. With 8 labels, spread 0.5 gives 45 * 8 / 360 = 1 position to
        // either side of the angle.
        return (70.0f * spread + 10.0f) * (float) labels / 360.0f;
    }
    // The step mark is drawn at this alpha over every control whose parameter jumps.
    constexpr juce::uint8 noGlideMarkAlpha = 217;
    // Null when the stage has no such parameter, so the callers test the result before they use
    // it.
    juce::RangedAudioParameter* overSlopeOf (ShaperAudioProcessor& processor, int stage)
    {
        return processor.findParameter (stagePrefixString (stage) + "overSlope");
    }

    // The slope as a number from 0 to 1, clamped because it is used directly as the handle's x
    // position and as the amount in the preview. A missing parameter reads as 0.
    float overValueOf (ShaperAudioProcessor& processor, int stage)
    {
        const auto raw = processor.findRawParameterValue (stagePrefixString (stage) + "overSlope");
        return raw.exists() ? std::clamp (raw.get(), 0.0f, 1.0f) : 0.0f;
    }

    // For parameters kept in percent: the result stays within 0 to 100, so the callers can divide
    // by 100 and get a valid pad position.
    float percentOf (ShaperAudioProcessor& processor, int stage, const char* name)
    {
        const auto raw = processor.findRawParameterValue (stagePrefixString (stage) + name);
        return raw.exists() ? std::clamp (raw.get(), 0.0f, 100.0f) : 0.0f;
    }
    // In milliseconds, the unit of the raw lookahead value. As with the spread, one wheel event is
    // one step whatever its delta.
    constexpr float lookaheadStep = 0.25f;
    constexpr float longestLookahead = 10.0f;

    // Plain units and no clamp, for the captions and times. Where a handle has to be placed,
    // normalisedOf is used instead.
    float rawOf (ShaperAudioProcessor& processor, int stage, const char* name)
    {
        const auto raw = processor.findRawParameterValue (stagePrefixString (stage) + name);
        return raw.exists() ? raw.get() : 0.0f;
    }

    // The 0 to 1 position as the host sees it, which is what the pad's handles take. A missing
    // parameter puts the handle at 0.
    float normalisedOf (ShaperAudioProcessor& processor, int stage, const char* name)
    {
        const auto* parameter = processor.findParameter (stagePrefixString (stage) + name);
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }
} // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// That order must keep glyphRow ahead of the references taken from it, and selectStage and
// refreshEditTarget ahead of the objects that receive copies, because the wiring's own copies have
// been moved from by then. The lambdas given to overviewSide use binding and scopes, so they may
// run only once the whole panel has been built.
StagePanel::StagePanel (Wiring wiring)
    : glyphRow (std::move (wiring.glyphs))
    , processor (wiring.processor)
    , editorState (wiring.state)
    , dockBroker (wiring.broker)
    , dockedGizmo (wiring.dockedControl)
    , stereoRingIcon (glyphRow.getStereoRing())
    , refreshEditTarget (std::move (wiring.refreshEditTarget))
    , showMenu (std::move (wiring.showMenu))
    , menuHost (wiring.menuHost)
    , gainReductionText (std::move (wiring.gainReductionText))
    , showChoiceMenu (std::move (wiring.showChoiceMenu))
    , curveView (wiring.curveView)
    , overlayView (wiring.overlayView)
    , scopes (wiring.scopes)
    , presetBar (wiring.presetBar)
    , bipolarButton (glyphRow.getBipolarButton())
    , bipolarGlyph (glyphRow.getBipolarGlyph())
    , tameGlyph (glyphRow.getTameGlyph())
    , compGlyph (glyphRow.getCompGlyph())
    , resetCluster (glyphRow.getResetCluster())
    , linkBadge (wiring.linkBadge)
    , selectStage (std::move (wiring.selectStage))
    , setSymResetMark (std::move (wiring.setSymResetMark))
    , partAddressFor (std::move (wiring.partAddressFor))
    , runRollCommand (std::move (wiring.runRollCommand))
    , swapPads (std::move (wiring.swapPads))
    , copyPad (std::move (wiring.copyPad))
    , overviewSide (wiring.processor, wiring.state, glyphRow.getResetCluster(),
                    { selectStage, [this] (int stage) { binding.deleteStage (stage); },
                      [this] (int column) { return binding.columnBandCount (column); },
                      [this] (int stage) { return stageColour (stage); },
                      [this] { scopes.fullScopeMode().closeTransientPopups(); },
                      [this] { scopes.updateScopeVisuals(); } })
    , bandSet (wiring.processor, std::move (wiring.bandControls))
    , controlSet (wiring.processor, wiring.state)
    , binding (wiring.processor, wiring.state, controlSet, wiring.stageControls (bandSet),
               { selectStage, refreshEditTarget, std::move (wiring.overlayBandOf), std::move (wiring.syncWarpPadDots),
                 [this] { resetCurve (true); }, [this] (VelocitySlider& slider) { installNoGlideHooks (slider); } })
{
}

StagePanel::~StagePanel() = default;

//==============================================================================
// The pad hold and the stage colours

// While the editor holds the edited stage's pad, the processor keeps the pad's host-automatable
// lanes in an open change gesture. Only one hold is registered at a time, so moving it to another
// stage or side first lets go of the old one.
void StagePanel::watchEditedStage()
{
    unwatchEditedStage();
    // Stage and side are stored, not looked up again at the end, so that unwatchEditedStage closes
    // the very gesture that was opened here even after the edited stage or layer has changed.
    watchedStage = editorState.editedStage();
    watchedSide = editorState.editLayerB() ? 1 : 0;
    processor.pads().beginPadGesture (watchedStage, watchedSide);
}

void StagePanel::unwatchEditedStage()
{
    // A negative stage means that no pad is held. This makes a second release, or a release before
    // any hold, do nothing.
    if (watchedStage < 0)
        return;
    processor.pads().endPadGesture (watchedStage, watchedSide);
    watchedStage = -1;
    watchedSide = 0;
}

std::uint32_t StagePanel::stageColour (int stage) const
{
    // The id is checked before it is used as an index. A stored word of 0 means that the stage has
    // no colour of its own, and the default colour is used then.
    if (isStageId (stage))
        if (const auto own = processor.editorSide().uiProperties().stageColours[(size_t) stage]; own != 0)
            return own;
    return defaultStageColour (stage);
}

// Collects what the ring shows for one stage. Values whose parameters don't exist keep what
// StereoValues starts with, so the result can be used for an id without parameters too.
StagePanel::StereoValues StagePanel::stereoValuesOf (int stage)
{
    StereoValues values;
    const auto& prefix = stagePrefixString (stage);
    // An id that has no prefix has no parameters to look up, so the untouched starting values go
    // back.
    if (prefix.isEmpty())
        return values;
    if (const auto angle = processor.findRawParameterValue (prefix + "chanAng"); angle.exists())
        values.angle = angle.get();
    if (const auto independence = processor.findRawParameterValue (prefix + "chanInd"); independence.exists())
        values.independence = juce::jlimit (0.0f, 1.0f, independence.get());
    values.spread = stageSpread (processor.parameters(), stage);
    return values;
}

void StagePanel::refreshStereoRing()
{
    // A drag of the ring writes these values itself; its end refreshes once.
    if (stereoGestureActive)
        return;

    // Layer B can be edited only while the two curves run apart. When the independence has dropped
    // to 0 by some other way than a ring drag, editing falls back to layer A here. This looks at
    // the edited stage, even while the ring shows a peeked one.
    if (editorState.editLayerB() && stereoValuesOf (editorState.editedStage()).independence <= 0.0f)
    {
        editorState.setEditLayerB (false);
        refreshEditTarget();
    }

    const int stage = editorState.peekedOrEditedStage();
    const auto values = stereoValuesOf (stage);
    const auto& label = stageLabel (stage);
    // Compared with what was shown last, so calling this again without a change costs no repaint.
    // The label takes part because two stages can have equal values but need different titles.
    if (values.angle == shownStereo.angle && values.independence == shownStereo.independence &&
        values.spread == shownStereo.spread && label == shownStereoLabel)
        return;

    shownStereo = values;
    shownStereoLabel = label;
    // The docked pad is updated only while the ring's claim is the one installed there; otherwise
    // its title and handle belong to another control.
    auto& claim = getStereoClaim();
    if (dockBroker.activeClaim() == &claim && claim.onInstall)
        claim.onInstall();
    ++stereoChangeCount;
    stereoRingIcon.repaint();
}

// Works as a two-way switch. Away from the defaults it writes the defaults; when angle,
// independence and spread are already there, it sets the angle to 0 and the independence to its
// maximum, so repeated double clicks go back and forth.
void StagePanel::resetStereo()
{
    const auto& prefix = stagePrefixString (editorState.editedStage());
    auto* angle = processor.findParameter (prefix + "chanAng");
    auto* independence = processor.findParameter (prefix + "chanInd");
    // Angle and independence are both required, while the spread is optional and is skipped below
    // when it is missing.
    if (prefix.isEmpty() || angle == nullptr || independence == nullptr)
        return;
    auto* spread = processor.findParameter (prefix + "chanSep");

    float angleTarget = defaultPlain (*angle);
    float independenceTarget = defaultPlain (*independence);
    const float spreadTarget = spread != nullptr ? defaultPlain (*spread) : neutralSpread;

    // At the defaults already: the second double click sends the curves apart on plain L/R.
    const auto now = stereoValuesOf (editorState.editedStage());
    const float turn = std::abs (now.angle - angleTarget);
    // The shorter way round the ring. With a default of 0 and an angle of 7.9995, turn is 7.9995
    // but the distance is 8 - 7.9995 = 0.0005, which still counts as being at the default.
    const float ringDistance = std::min (turn, ringPositions - turn);
    if (ringDistance <= atDefaultsTolerance &&
        std::abs (now.independence - independenceTarget) <= atDefaultsTolerance &&
        std::abs (now.spread - spreadTarget) <= atDefaultsTolerance)
    {
        angleTarget = 0.0f;
        independenceTarget = independence->getNormalisableRange().end;
    }

    auto& claim = getStereoClaim();
    // Borrows the drag's own begin and end callbacks. They open and close the host gestures, hold
    // back refreshStereoRing while the three values are written one after another, and commit the
    // whole reset as one "Stereo routing" step.
    if (claim.onGestureBegin)
        claim.onGestureBegin();
    writePlain (*angle, angleTarget);
    writePlain (*independence, independenceTarget);
    if (spread != nullptr)
        writePlain (*spread, spreadTarget);
    // Both outcomes leave layer A as the edited one, also when the curves have just been sent
    // apart.
    if (editorState.editLayerB())
    {
        editorState.setEditLayerB (false);
        refreshEditTarget();
    }
    if (claim.onGestureEnd)
        claim.onGestureEnd();
    dockedGizmo.repaint();
}

// Moves the spread of the edited stage by one fixed step and records it as an undo step of its
// own. Nothing is written for a zero delta or when the end of the range has been reached.
void StagePanel::nudgeStereoSpread (float delta)
{
    auto* spread = processor.findParameter (stagePrefixString (editorState.editedStage()) + "chanSep");
    if (spread == nullptr || delta == 0.0f)
        return;
    const float from = stageSpread (processor.parameters(), editorState.editedStage());
    float to = juce::jlimit (0.0f, 1.0f, delta > 0.0f ? from + spreadStep : from - spreadStep);
    // The wheel stops once at the middle on its way across.
    if ((to - neutralSpread) * (from - neutralSpread) < 0.0f)
        to = neutralSpread;
    // At 0 or 1 the clamp gives back the starting value. Leaving here keeps empty gestures and
    // undo steps from being recorded.
    if (to == from)
        return;

    // Reached after the stop at the middle: from 0.49 a step up would give 0.51, the two
    // differences have opposite signs, and 0.5 is written instead. From 0.5 the product is 0, so
    // the next step goes on to 0.52.
    spread->beginChangeGesture();
    writePlain (*spread, to);
    spread->endChangeGesture();
    processor.history().commitUndoTransaction ("Stereo spread");
    refreshStereoRing();
}

// Fills in the ring's callbacks. The claim is kept by pointer and the closures hold this panel, so
// the claim has to stay alive as long as the panel uses it, and the callbacks must not run after
// the panel has gone.
void StagePanel::wireStereoClaim (DockClaim& stereoClaim)
{
    ringClaim = &stereoClaim;
    auto& claim = stereoClaim;
    stereoRingIcon.bindClaim (claim);
    // Looks the parameter up anew on each call, for the stage that is edited at that moment. The
    // closures below copy this helper, since it is a local of this method.
    const auto stereoParameter = [this] (const char* suffix)
    { return processor.findParameter (stagePrefixString (editorState.editedStage()) + suffix); };

    // A drag keeps the parameters it started on, so a stage change under it writes nothing else.
    claim.onGestureBegin = [this, stereoParameter]
    {
        // Set before the first gesture opens, so that a refresh or an install caused by the writes
        // leaves the handle alone.
        stereoGestureActive = true;
        for (size_t i = 0; i < heldStereo.size(); ++i)
        {
            heldStereo[i] = stereoParameter (stereoSuffixes[i]);
            if (heldStereo[i] != nullptr)
                heldStereo[i]->beginChangeGesture();
        }
    };
    claim.onGestureEnd = [this]
    {
        // The entries are cleared as their gestures close. A move that arrives outside a drag then
        // finds null and writes nothing.
        for (auto*& parameter : heldStereo)
        {
            if (parameter != nullptr)
                parameter->endChangeGesture();
            parameter = nullptr;
        }
        // Has to be cleared before the refresh below, which returns at once while the flag is set.
        stereoGestureActive = false;
        processor.history().commitUndoTransaction ("Stereo routing");
        refreshStereoRing();
    };
    // The ring: the angle in routing positions, wrapped, and how far apart the two curves run.
    claim.onAltMoved = [this] (float angle, float independence)
    {
        if (auto* parameter = heldStereo[0])
        {
            // fmod keeps the sign of its first argument, so an angle of -1.5 stays -1.5 and
            // becomes 6.5 through the addition, while 9 becomes 1.
            float wrapped = std::fmod (angle, ringPositions);
            if (wrapped < 0.0f)
                wrapped += ringPositions;
            writePlain (*parameter, wrapped);
        }
        if (auto* parameter = heldStereo[1])
            writePlain (*parameter, independence);
        // Dragging the independence down to 0 joins the curves, so editing leaves layer B in the
        // same move and doesn't wait for the end of the drag.
        if (independence <= 0.0f && editorState.editLayerB())
        {
            editorState.setEditLayerB (false);
            refreshEditTarget();
        }
    };
    claim.onFineValue = [this] (float spread)
    {
        if (auto* parameter = heldStereo[2])
            writePlain (*parameter, spread);
    };
    // Reads the shown stage, whereas onFineValue writes to the parameters held since the drag
    // began.
    claim.fineValue = [this] { return stageSpread (processor.parameters(), glyphStage()); };
    // A click switches the edited layer while the stage's curves run apart.
    claim.onClick = [this]
    {
        // With the curves linked there is no second layer to switch to, so the click is ignored.
        if (stereoValuesOf (editorState.editedStage()).independence <= 0.0f)
            return;
        editorState.setEditLayerB (!editorState.editLayerB());
        refreshEditTarget();
        dockedGizmo.repaint();
    };
    // The ring works in plain units: x is the angle in ring positions and y the independence,
    // unlike the compressor pad, whose faces use normalised values.
    claim.facePosition = [this] (int)
    {
        const auto values = stereoValuesOf (editorState.editedStage());
        return juce::Point<float> (values.angle, values.independence);
    };
    claim.defaultPosition = [stereoParameter] (int, float& angle, float& independence)
    {
        const auto* angleParameter = stereoParameter ("chanAng");
        const auto* independenceParameter = stereoParameter ("chanInd");
        angle = angleParameter != nullptr ? defaultPlain (*angleParameter) : 0.0f;
        independence = independenceParameter != nullptr ? defaultPlain (*independenceParameter) : 0.0f;
    };
    claim.onWheel = [this] (const juce::MouseWheelDetails& wheel)
    {
        nudgeStereoSpread (wheel.deltaY);
        return true;
    };
    claim.onDoubleClick = [this]
    {
        resetStereo();
        return true;
    };
    claim.chipsProvider = [this] (int) { return noGlideChips (stereoGlideParams()); };
    wireRingDisplays();
}

// Sets up what the docked ring shows. All three callbacks read the values when they are called, so
// they follow the shown stage without being wired again.
void StagePanel::wireRingDisplays()
{
    auto& claim = getStereoClaim();
    claim.readoutText = [this] (int, juce::String& caption, juce::String& value)
    {
        const int stage = glyphStage();
        const auto& prefix = stagePrefixString (stage);
        const auto* angle = processor.findParameter (prefix + "chanAng");
        // getText takes the normalised value, hence getValue and not the raw number. The text is
        // cut at longestAngleText characters.
        caption = angle != nullptr ? angle->getText (angle->getValue(), longestAngleText) : juce::String();
        const float independence = rawOr0 (processor, prefix + "chanInd");
        // An independence of 0.4 on layer A reads "SPLIT 40 % A". At 0 the layer letter is left
        // out, as both channels then share one curve.
        value = "SPLIT " + juce::String (juce::roundToInt (100.0f * independence)) + " %";
        if (independence > 0.0f)
            value << (editorState.editLayerB() ? " B" : " A");
    };
    claim.onInstall = [this] { installRingClaim(); };
    claim.ringOverlay = [this] (juce::Graphics& g, juce::Point<float> centre, float radius)
    { paintRingMarkers (g, centre, radius); };
}

// Pulls the shown stage's values into the docked ring: handle, title, the two channel captions,
// the link text and the separation. It runs when the claim is installed and again from
// refreshStereoRing after a change.
void StagePanel::installRingClaim()
{
    // A drag places the handle itself; moving it under the pointer would fight the drag.
    if (stereoGestureActive)
        return;
    const int stage = glyphStage();
    const auto& prefix = stagePrefixString (stage);
    const float angle = rawOr0 (processor, prefix + "chanAng");
    const float independence = rawOr0 (processor, prefix + "chanInd");
    const auto& labels = getStereoClaim().mainFace.items;
    // At least 1, so the modulo below can't divide by zero when the claim has no labels.
    const int count = std::max (labels.size(), 1);

    dockedGizmo.setAltFacePosition (angle, independence);
    // Ties round to even, as the ring's own label does.
    const long rounded = std::lrint (angle);
    // Wrapped because rounding can step past the last label: with 8 labels an angle of 7.6 rounds
    // to 8 and shows label 0.
    dockedGizmo.setTitle (labels[(int) (((rounded % count) + count) % count)]);

    const auto linkText = independence <= 0.0f
                              ? juce::String ("LINKED")
                              : "SPREAD " + juce::String (juce::roundToInt (100.0f * independence)) + " %";
    const float spread = stageSpread (processor.parameters(), stage);
    // The full angle between the channels: 20 degrees at spread 0, 90 at 0.5 and 160 at 1. It
    // equals twice the half angle in halfSeparation, so both formulas must be changed together.
    const auto separationText = juce::String (juce::roundToInt ((spread - 0.5f) * 140.0f + 90.0f)) +
                                juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));

    juce::String letterA, letterB;
    // The letters table has one entry per routing, so with any other label count the letters stay
    // empty and the captions are blank.
    if (count == routings)
    {
        // At angle 0 and spread 0.5 the half separation is 1. A lands on -1, wrapped to 7, which
        // is "L", and B lands on 1, which is "R".
        const float half = halfSeparation (spread, count);
        letterA = channelLetters[(size_t) wrapRouting (std::lround (angle - half))];
        letterB = channelLetters[(size_t) wrapRouting (std::lround (angle + half))];
    }
    dockedGizmo.setRingCaptions (letterA.isEmpty() ? juce::String() : "A = " + letterA,
                                 letterB.isEmpty() ? juce::String() : "B = " + letterB, linkText, separationText);
}

// Draws over the ring: the no-glide mark where one is set and, while the curves run apart, a
// spoke, a letter and an angle for each of the two channels. The edited layer is drawn stronger
// than the other.
void StagePanel::paintRingMarkers (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    if (anyNoGlide (stereoGlideParams()))
        noglide::paintMark (g, { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius },
                            colours::accent.withAlpha (markAlpha));

    const int stage = glyphStage();
    const auto& prefix = stagePrefixString (stage);
    const auto angleRaw = processor.findRawParameterValue (prefix + "chanAng");
    const auto independenceRaw = processor.findRawParameterValue (prefix + "chanInd");
    // The condition is written as "not greater than 0" so that a NaN ends here too, as well as 0.
    // Linked curves have no separate directions to draw.
    if (!angleRaw.exists() || !independenceRaw.exists() || !(independenceRaw.get() > 0.0f))
        return;

    const int count = std::max (getStereoClaim().mainFace.items.size(), 1);
    const float position = angleRaw.get();
    const float half = halfSeparation (stageSpread (processor.parameters(), stage), count);
    // Moves the angle texts inwards when the channels are not at right angles. At a half angle of
    // 45 degrees the factor is 0.62 of the radius; it falls in a straight line to 0.32 at 20 or 70
    // degrees and stays there beyond.
    const float labelDistance =
        0.62f -
        0.3f * std::clamp (std::abs (half - (float) count / 8.0f) / (25.0f * (float) count / 360.0f), 0.0f, 1.0f);
    const float r = radius;

    for (int channel = 0; channel < 2; ++channel)
    {
        const bool isB = channel == 1;
        const float v = isB ? position + half : position - half;
        // A quarter turn is taken off so that position 0 points up; with y growing downwards,
        // larger positions run clockwise. With 8 labels, position 2 gives an angle of 0 and points
        // right.
        const float theta = v / (float) count * juce::MathConstants<float>::twoPi - juce::MathConstants<float>::halfPi;
        const juce::Point<float> direction (std::cos (theta), std::sin (theta));
        const bool current = isB == editorState.editLayerB();
        const float size = current ? std::clamp (0.2f * r, 10.0f, 19.0f) : std::clamp (0.165f * r, 9.0f, 16.0f);
        const auto colour = isB ? colours::accent : colours::preEq;

        const juce::Line<float> spoke (centre + direction * (0.14f * r), centre + direction * (0.7f * r));
        if (current)
        {
            // The glow goes from the widest and faintest line to the narrow solid one. In another
            // order the wide lines would tint the core.
            g.setColour (colour.withAlpha ((std::uint8_t) 0x4c));
            g.drawLine (spoke, 7.5f);
            g.setColour (colour.withAlpha ((std::uint8_t) 0x8c));
            g.drawLine (spoke, 5.0f);
            g.setColour (colour);
            g.drawLine (spoke, 3.4f);
        }
        else
        {
            g.setColour (colour.withAlpha ((std::uint8_t) 0xb2));
            g.drawLine (spoke, 1.8f);
        }

        const float side = 1.4f * (current ? 1.15f * size : size);
        // Centred at 0.79 of the radius, just outside the spoke's end at 0.7, so the line doesn't
        // run through the letter's centre.
        const auto letterBox = juce::Rectangle<float> (side, side).withCentre (centre + direction * (0.79f * r));
        const auto letter = tuneText (g, "ring.channelLetter", letterBox, isB ? "B" : "A",
                                      current ? 1.15f * size : size, juce::Font::bold);
        // The letter is first drawn eight times in the panel colour, shifted about 1.2 units in as
        // many directions, and then once in its own colour. The rim keeps it readable over
        // whatever lies beneath.
        g.setColour (colours::panel.withAlpha (haloAlpha));
        static constexpr std::array<std::pair<float, float>, 8> haloSteps{ { { -1.0f, 0.0f },
                                                                             { 1.0f, 0.0f },
                                                                             { 0.0f, -1.0f },
                                                                             { 0.0f, 1.0f },
                                                                             { -0.7f, -0.7f },
                                                                             { 0.7f, -0.7f },
                                                                             { -0.7f, 0.7f },
                                                                             { 0.7f, 0.7f } } };
        for (const auto& [dx, dy] : haloSteps)
            g.drawText (letter, letterBox.translated (dx * haloOffset, dy * haloOffset), juce::Justification::centred,
                        false);
        g.setColour (current ? colour : colour.withAlpha (markAlpha));
        g.drawText (letter, letterBox, juce::Justification::centred, false);

        int degrees = juce::roundToInt (v * 360.0f / (float) count);
        // Brings the angle into -179 to 180. Position 7 of 8 is 315 degrees: 315 + 179 = 494,
        // modulo 360 is 134, and 134 - 179 = -45. The extra 360 is needed for negative input, and
        // exactly half a turn reads as 180.
        degrees = ((degrees + 179) % 360 + 360) % 360 - 179;
        // The box is pushed sideways off its spoke by this much. The opposite signs put B's text
        // on the clockwise side and A's on the other, so the two move away from each other and
        // don't cover the spokes.
        const float lift = isB ? 1.2f * size : -1.2f * size;
        const juce::Rectangle<float> angleBox (
            centre.x + labelDistance * r * direction.x - lift * direction.y - 0.34f * r,
            centre.y + labelDistance * r * direction.y + lift * direction.x - 0.7f * size, 0.68f * r, 1.4f * size);
        const juce::String angleText =
            juce::String (isB ? "B " : "A ") + (degrees > 0 ? "+" : "") + juce::String (degrees);
        const auto shown = tuneText (g, "ring.channelAngle", angleBox, angleText, size, 0);
        g.setColour (current ? colour : colour.withAlpha ((std::uint8_t) 0xcc));
        g.drawText (shown, angleBox, juce::Justification::centred, false);
    }
}

//==============================================================================
// The OVER claim

juce::String StagePanel::overSlopeText (double value)
{
    // The value is a slope, shown as the ratio 1 / value: 0.25 gives "OVER 4.0:1" and 0.8 gives
    // "OVER 1.25:1". Near 0 the ratio would grow without limit, so it is called a clip there; this
    // also keeps 0 out of the division.
    if (value <= 0.0005)
        return "OVER CLIP";
    return "OVER " + juce::String (1.0 / value, value > 0.5 ? 2 : 1) + ":1";
}

// Connects the OVER pad with its parameter and its slider. The slider is kept by pointer and used
// by the callbacks, so it must outlive them.
void StagePanel::wireOverClaim (DockClaim& over, OverGlyphSlider& slider, std::function<float (float)> curveSampler)
{
    overSlopeSlider = &slider;

    // Every callback works on the shown stage: a peek edits the peeked stage's OVER.
    over.onMainMoved = [this] (float x, float)
    {
        // The pad's x goes to the host unscaled as the normalised value, so it has to be within 0
        // to 1. The y coordinate isn't used, since OVER has one dimension.
        if (auto* parameter = overSlopeOf (processor, glyphStage()))
            parameter->setValueNotifyingHost (std::clamp (x, 0.0f, 1.0f));
        overSlopeSlider->repaint();
    };
    // The gesture is opened after the model has been told that the slope is set by hand, so the
    // mark is in place before the first move writes a value.
    over.onGestureBegin = [this]
    {
        const int stage = glyphStage();
        // A hand-set OVER is no longer derived from the curve.
        processor.model().setOverSlopeManual (stage, true);
        if (auto* parameter = overSlopeOf (processor, stage))
            parameter->beginChangeGesture();
    };
    over.onGestureEnd = [this]
    {
        if (auto* parameter = overSlopeOf (processor, glyphStage()))
            parameter->endChangeGesture();
        processor.history().commitUndoTransaction ("Adjust OVER");
    };
    over.onDoubleClick = [this]
    {
        resetOverSlope();
        return true;
    };
    over.readoutText = [this] (int, juce::String& caption, juce::String& value)
    {
        caption = overSlopeText (overValueOf (processor, glyphStage()));
        value = {};
    };
    // Draws two previews next to each other, one for each side of the curve. In an area 200 wide
    // the boxes are 94 wide and start at 3 and 103. The previews are members that are rebuilt on
    // every paint from the current slope.
    over.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        const float amount = overValueOf (processor, glyphStage());
        const auto& sampler = overSlopeSlider->getSampler();
        // Kept from going negative, because a very small pad would otherwise give a box with a
        // negative width.
        const float boxWidth = std::max (area.getWidth() / 2.0f - 6.0f, 0.0f);
        const float boxHeight = std::max (0.64f * area.getHeight(), 0.0f);
        const float top = area.getY() + 0.18f * area.getHeight();
        for (int side = 0; side < 2; ++side)
        {
            const float left = area.getX() + 3.0f + (float) side * area.getWidth() / 2.0f;
            auto& preview = overPreviews[(size_t) side];
            preview.buildFromSampler ({ left, top, boxWidth, boxHeight }, side, amount, 0.0f, sampler, false);
            paintOverSlopePreview (g, preview, colours::accent, colours::wellLift, 1.0f);
        }
    };
    // Places the handle from the parameter and clears the title, which would otherwise still be
    // that of the claim installed before.
    over.onInstall = [this]
    {
        dockedGizmo.setPosition (overValueOf (processor, glyphStage()), 0.0f);
        dockedGizmo.setTitle ({});
    };

    overSlopeSlider->setSliderStyle (juce::Slider::LinearBar);
    overSlopeSlider->setColour (juce::Slider::trackColourId, colours::accent.withMultipliedAlpha (0.28f));
    overSlopeSlider->setColour (juce::Slider::backgroundColourId, colours::well);
    overSlopeSlider->setColour (juce::Slider::textBoxTextColourId, colours::text);
    overSlopeSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    // The slider's picture continues the curve as the curve editor draws it.
    overSlopeSlider->setSampler (std::move (curveSampler));
}

void StagePanel::resetOverSlope()
{
    // The stage is read once, so the parameter and the manual mark belong to the same stage. The
    // default is written before the curve takes over again, because the other way round it would
    // replace the slope the curve pushes.
    const int stage = glyphStage();
    if (auto* parameter = overSlopeOf (processor, stage))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
    // Handed back to the curve, which pushes the slope it implies.
    processor.model().setOverSlopeManual (stage, false);
    processor.history().commitUndoTransaction ("Reset OVER");
    overSlopeSlider->repaint();
}

//==============================================================================
// The quadrant claim

void StagePanel::wireQuadDisplays (DockClaim& quad, const bool& glyphDragging)
{
    // Both lines read the shown stage's parameters in percent. The pad's handle uses the same
    // numbers, divided by 100 and with the symmetry turned round.
    quad.readoutText = [this] (int, juce::String& caption, juce::String& value)
    {
        const int stage = glyphStage();
        caption = "SYM " + juce::String (juce::roundToInt (percentOf (processor, stage, "symWarp"))) + " %";
        value = "COLL " + juce::String (juce::roundToInt (percentOf (processor, stage, "qcCollapse"))) + " %";
    };
    quad.chipsProvider = [this] (int) { return noGlideChips (bipolarGlideParams()); };
    quad.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        if (anyNoGlide (bipolarGlideParams()))
            noglide::paintMark (g, area, colours::accent.withAlpha (noGlideMarkAlpha));
    };
    // The flag is captured by reference and read at each install, so the bool passed in must live
    // as long as the claim; wireGlyphClaims passes a member, and a local variable would not do.
    quad.onInstall = [this, &glyphDragging]
    {
        // A drag of the glyph moves the handle itself.
        if (glyphDragging)
            return;
        const int stage = glyphStage();
        // y is one minus the symmetry warp, matching onMainMoved: a warp of 25 % puts the handle
        // at 0.75. If either side changed its direction alone, the handle would jump at the next
        // install.
        dockedGizmo.setPosition (percentOf (processor, stage, "qcCollapse") / 100.0f,
                                 1.0f - percentOf (processor, stage, "symWarp") / 100.0f);
        dockedGizmo.setTitle ("CLIP " + stageLabel (stage));
    };
}

//==============================================================================
// The compressor claim

juce::String StagePanel::compressorTimeText (double milliseconds)
{
    // Short times keep two decimals and long ones none: 3.5 becomes "3.50 ms" and 12.4 becomes "12
    // ms". Zero and negative values both read "0 ms".
    if (milliseconds <= 0.0)
        return "0 ms";
    if (milliseconds < 10.0)
        return juce::String (milliseconds, 2) + " ms";
    return juce::String (juce::roundToInt (milliseconds)) + " ms";
}

void StagePanel::wireCompressorDisplays (DockClaim& ctc, const bool& glyphDragging)
{

    // Displays follow the shown stage; every edit acts on the edited one.
    ctc.readoutText = [this] (int face, juce::String& caption, juce::String& value)
    {
        const int stage = glyphStage();
        // Face 1 is the ALT face with lookahead and A-SYM; the MAIN face shows attack and release.
        if (face == 1)
        {
            caption = "LOOK " + compressorTimeText (rawOf (processor, stage, "look"));
            value = "ASYM " + juce::String (juce::roundToInt (100.0f * normalisedOf (processor, stage, "asym"))) + " %";
            return;
        }
        const float release = rawOf (processor, stage, "time");
        const float attack = rawOf (processor, stage, "atk");
        // With attack and release both at 0 the readout says off. A release of 0 next to a
        // positive attack is a different state and reads "REL INST" further down.
        if (release <= 0.0f && attack <= 0.0f)
        {
            caption = "ATK --";
            value = "REL OFF";
            return;
        }
        caption = "ATK " + compressorTimeText (attack);
        value = release <= 0.0f ? juce::String ("REL INST") : "REL " + compressorTimeText (release);
    };
    ctc.onWheel = [this] (const juce::MouseWheelDetails& wheel)
    {
        stepLookahead (wheel.deltaY);
        return true;
    };
    // Builds the sidechain switch when the pad asks for its chips. The callbacks hold a
    // SafePointer since a chip can be kept longer than the panel exists, and they look the
    // parameter up when called, so they follow the edited stage.
    ctc.chipsProvider = [this] (int)
    {
        std::vector<zemra::DualXYControl::ToggleChip> chips;
        zemra::DualXYControl::ToggleChip chip;
        chip.label = "SIDECH";
        const juce::Component::SafePointer<StagePanel> self (this);
        chip.isOn = [self]
        {
            if (self == nullptr)
                return false;
            // The switch is stored as a normalised value, and 0.5 or more counts as on. A stage
            // without the parameter shows it as off.
            const auto* source = self->processor.findParameter (scSrcParamId (self->editorState.editedStage()));
            return source != nullptr && source->getValue() >= 0.5f;
        };
        chip.setOn = [self] (bool on)
        {
            if (self == nullptr)
                return;
            if (auto* source = self->processor.findParameter (scSrcParamId (self->editorState.editedStage())))
            {
                source->beginChangeGesture();
                source->setValueNotifyingHost (on ? 1.0f : 0.0f);
                source->endChangeGesture();
            }
        };
        chips.push_back (std::move (chip));
        return chips;
    };
    // The click's position and face are copied into the menu's action, so "More controls..." opens
    // the pop-up where the user clicked and on the face that was clicked, even though the choice
    // comes later.
    ctc.onContextClick = [this] (juce::Point<int> screen, bool altFace)
    {
        juce::PopupMenu menu;
        const juce::Component::SafePointer<StagePanel> self (this);
        buildCompressorMenu (menu,
                             [self, screen, altFace]
                             {
                                 if (self != nullptr)
                                     self->dockedGizmo.openPopupAt (screen, altFace);
                             });
        showMenu (std::move (menu), dockedGizmo, true);
        return true;
    };
    ctc.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area) { paintCompressorPreview (g, area); };
    ctc.onInstall = [this, &glyphDragging]
    {
        // A drag of the glyph moves the handles itself.
        if (glyphDragging)
            return;
        const int stage = glyphStage();
        // MAIN takes attack as x and release as y, ALT takes lookahead and A-SYM. The order has to
        // match onMainMoved and onAltMoved in wireGlyphClaims, or a drag would start from the
        // wrong value.
        dockedGizmo.setPosition (normalisedOf (processor, stage, "atk"), normalisedOf (processor, stage, "time"));
        dockedGizmo.setAltFacePosition (normalisedOf (processor, stage, "look"),
                                        normalisedOf (processor, stage, "asym"));
    };
}

// Moves the edited stage's lookahead by one step and records it as its own undo step.
void StagePanel::stepLookahead (float deltaY)
{
    auto* look = processor.findParameter (stagePrefixString (editorState.editedStage()) + "look");
    if (look == nullptr || deltaY == 0.0f)
        return;
    const float from = rawOf (processor, editorState.editedStage(), "look");
    // The clamp gives a shorter last step: from 9.9 ms up would be 10.15, so 10 is written. At 10
    // another step up changes nothing and the next test leaves without touching the history.
    const float to = std::clamp (deltaY > 0.0f ? from + lookaheadStep : from - lookaheadStep, 0.0f, longestLookahead);
    if (to == from)
        return;
    look->beginChangeGesture();
    look->setValueNotifyingHost (look->convertTo0to1 (look->getNormalisableRange().snapToLegalValue (to)));
    look->endChangeGesture();
    processor.history().commitUndoTransaction ("Lookahead");
    dockedGizmo.repaint();
}

// Paints the compressor pad's background: the step response of the shown stage, the length of its
// time window, the lookahead at the top right and the gain reduction at the bottom left. Positions
// are fractions of the area, so the picture scales with the pad.
void StagePanel::paintCompressorPreview (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int stage = glyphStage();
    // The times are held at 0 or above before the traces are built. The label below takes its
    // window length from the same result, so text and picture belong together.
    const auto stepTraces = dynamicsTraces (std::max (rawOf (processor, stage, "atk"), 0.0f),
                                            std::max (rawOf (processor, stage, "time"), 0.0f));
    drawDynamicsTrace (g, { x + 0.1f * w, y + 0.32f * h, 0.8f * w, 0.42f * h }, stepTraces, colours::textDim,
                       juce::Colour (stageColour (stage)), colours::textDim);

    // The font grows with the pad between two limits: a height of 200 gives 9, and 300 would give
    // 13.5 but stops at 11.
    const float stepFont = std::clamp (0.045f * h, 8.0f, 11.0f);
    const juce::Rectangle<float> stepBox (x + 0.1f * w, y + 0.74f * h + 1.0f, 0.8f * w, stepFont + 2.0f);
    const auto step =
        tuneText (g, "comp.stepWindow", stepBox, "STEP " + compressorTimeText (stepTraces.windowMs), stepFont, 0);
    g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0x99));
    g.drawText (step, stepBox, juce::Justification::centredLeft, false);

    const float lookFont = std::clamp (0.05f * h, 8.0f, 12.0f);
    const juce::Rectangle<float> nameBox (x + w / 2.0f - 4.0f, y + 3.0f, w / 2.0f, lookFont + 1.0f);
    const auto name = tuneText (g, "comp.lookAheadName", nameBox, "LOOKAHEAD", lookFont, 0);
    g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0xb2));
    g.drawText (name, nameBox, juce::Justification::topRight, false);
    const auto valueBox = nameBox.translated (0.0f, lookFont + 1.0f);
    const auto value = tuneText (g, "comp.lookAheadValue", valueBox,
                                 compressorTimeText (rawOf (processor, stage, "look")), lookFont, 0);
    g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0xe6));
    g.drawText (value, valueBox, juce::Justification::topRight, false);

    const float grFont = std::clamp (0.055f * h, 9.0f, 13.0f);
    // Limits the line's height to that of the pad; together with the lower bounds of 0 this keeps
    // the box from getting a negative size in a very small area.
    const float grSpan = std::min (h, grFont + 4.0f);
    const juce::Rectangle<float> grBox (x + 5.0f, y + h - grSpan + 1.0f, std::max (w - 10.0f, 0.0f),
                                        std::max (grSpan - 2.0f, 0.0f));
    const auto reduction = tuneText (g, "comp.grReadout", grBox, gainReductionText(), grFont, 0);
    g.setColour (colours::accent.withAlpha ((std::uint8_t) 0xe6));
    g.drawText (reduction, grBox, juce::Justification::centredLeft, false);
}

//==============================================================================
// No-glide controls

StagePanel::GlideParams StagePanel::bipolarGlideParams() const
{
    // Pairs of parameter id and label for the shown stage. The ids are made afresh on each call,
    // so the list must not be kept across a change of stage.
    const auto& prefix = stagePrefixString (editorState.peekedOrEditedStage());
    return { { prefix + "symWarp", "bipolar" }, { prefix + "qcCollapse", "collapse" } };
}

// Holds the angle and the spread but not the independence, so the ring's mark and chips concern
// those two.
StagePanel::GlideParams StagePanel::stereoGlideParams() const
{
    const auto& prefix = stagePrefixString (editorState.peekedOrEditedStage());
    return { { prefix + "chanAng", "angle" }, { prefix + "chanSep", "spread" } };
}

bool StagePanel::anyNoGlide (const GlideParams& list)
{
    for (const auto& [id, label] : list)
        if (noglide::isSet (processor, id))
            return true;
    return false;
}

// Makes one switch for each entry that noglide lists for these parameters. The closures copy the
// id and hold the panel weakly, so a chip stays usable when the shown stage changes and does
// nothing once the panel is gone.
std::vector<zemra::DualXYControl::ToggleChip> StagePanel::noGlideChips (const GlideParams& list)
{
    std::vector<zemra::DualXYControl::ToggleChip> chips;
    juce::Component::SafePointer<StagePanel> self (this);
    for (const auto& entry : noglide::glideEntries (processor, list))
    {
        zemra::DualXYControl::ToggleChip chip;
        chip.label = entry.label.isEmpty() ? juce::String ("NO GLIDE") : "NO GLIDE: " + entry.label.toUpperCase();
        chip.isOn = [self, id = entry.id] { return self != nullptr && noglide::isSet (self->processor, id); };
        if (entry.followsDrive)
        {
            // It shares the drive's mark: shown faint and switched from the drive.
            chip.isDimmed = [] { return true; };
        }
        else
        {
            // The requested state is ignored, because toggle flips the stored one. The repaint
            // follows at once since the mark can show in several places.
            chip.setOn = [self, id = entry.id] (bool)
            {
                if (self == nullptr)
                    return;
                noglide::toggle (self->processor, id);
                self->repaintNoGlideMarks();
            };
        }
        chips.push_back (std::move (chip));
    }
    return chips;
}

// Returns the menu and passes the number of items back through itemCount, which lets the caller
// tell an empty menu from a useful one before showing it.
juce::PopupMenu StagePanel::buildNoGlideMenu (const GlideParams& list, int& itemCount)
{
    juce::Component::SafePointer<StagePanel> self (this);
    juce::PopupMenu menu;
    itemCount = noglide::addItems (menu, processor, list,
                                   [self]
                                   {
                                       if (self != nullptr)
                                           self->repaintNoGlideMarks();
                                   });
    return menu;
}

// Returns false without opening a menu when none of the parameters has a no-glide item. Without an
// anchor the menu opens at menuHost.
bool StagePanel::showNoGlideMenu (const GlideParams& list, juce::Component* anchor)
{
    int itemCount = 0;
    auto menu = buildNoGlideMenu (list, itemCount);
    if (itemCount == 0)
        return false;

    // The items carry their own actions.
    showMenu (std::move (menu), anchor != nullptr ? *anchor : menuHost, false);
    return true;
}

void StagePanel::showNoGlideMenuFor (const juce::String& paramId, juce::Component& anchor)
{
    showNoGlideMenu ({ { paramId, {} } }, &anchor);
}

// One setting can be marked on a slider, on a glyph and on the docked pad, so the places that draw
// marks are repainted together without finding out which one applies.
void StagePanel::repaintNoGlideMarks()
{
    menuHost.repaint();
    bipolarGlyph.repaint();
    stereoRingIcon.repaint();
    dockedGizmo.repaint();
}

// Climbs from the control to the nearest component that carries a parameter id, because the
// painted slider may be a part inside the tagged one. The mark is still drawn in the bounds of the
// control itself.
void StagePanel::paintNoGlideMark (juce::Graphics& g, juce::Component& control)
{
    for (auto* c = &control; c != nullptr; c = c->getParentComponent())
    {
        const auto* id = c->getProperties().getVarPointer (paramIdProperty);
        if (id == nullptr)
            continue;
        const auto paramId = id->toString();
        if (paramId.isNotEmpty() && noglide::isSet (processor, paramId))
            noglide::paintMark (g, control.getLocalBounds().toFloat(), colours::accent.withAlpha (noGlideMarkAlpha));
        // The first id found decides, even if it is empty or its mark is off. Going on upwards
        // could pick up the parameter of an enclosing control.
        return;
    }
}

// Gives a slider its no-glide menu and its mark. The menu hook guards against the slider having
// gone, but both hooks use this panel directly, so a hooked slider must not call them after the
// panel is destroyed.
void StagePanel::installNoGlideHooks (VelocitySlider& slider)
{
    juce::Component::SafePointer<juce::Component> target (&slider);
    slider.onParamRightClick = [this, target] (const juce::String& paramId)
    {
        if (target != nullptr)
            showNoGlideMenuFor (paramId, *target);
    };
    slider.paintOverlay = [this] (juce::Graphics& g, juce::Slider& painted) { paintNoGlideMark (g, painted); };
}

//==============================================================================
// The reset cluster

namespace
{
    // The reset kinds of the cluster and its menu.
    constexpr int resetStageKind = 0;
    // The kinds are also the row numbers of resetStepNames, and resetFromCluster checks against
    // the first and the last of them. A new kind needs a row there and a new upper limit.
    constexpr int resetEqKind = 1;
    constexpr int resetCurveKind = 2;

    // Undo step names by kind: one stage, every stage.
    const char* const resetStepNames[3][2] = { { "Reset stage", "Reset all stages" },
                                               { "Reset EQ", "Reset all EQ" },
                                               { "Reset curve", "Reset all curves" } };

    // Menu ids and the (kind, all) each one asks for.
    struct ResetChoice
    {
        int id;
        const char* text;
        int kind;
        bool all;
    };
    // The one table behind both the menu and its results, so an entry added here is shown and
    // carried out without further code. Entries for all stages must stay behind the others, as the
    // menu starts its second section at id 4.
    constexpr ResetChoice resetChoices[] = {
        { 1, "Reset EQ", resetEqKind, false },           { 2, "Reset curve", resetCurveKind, false },
        { 3, "Reset stage", resetStageKind, false },     { 4, "Reset all EQ", resetEqKind, true },
        { 5, "Reset all curves", resetCurveKind, true }, { 6, "Reset all stages", resetStageKind, true }
    };

    // Writes without opening a gesture or recording an undo step; the reset that calls it is
    // responsible for the history.
    void writeDefault (ShaperAudioProcessor& processor, const juce::String& id)
    {
        if (auto* parameter = processor.findParameter (id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }
} // namespace

juce::PopupMenu StagePanel::buildResetClusterMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Reset (selected stage)");
    for (const auto& choice : resetChoices)
    {
        // The first entry that concerns all stages gets the separator and the header in front of
        // it.
        if (choice.id == 4)
        {
            menu.addSeparator();
            menu.addSectionHeader ("All stages");
        }
        menu.addItem (choice.id, choice.text);
    }
    return menu;
}

void StagePanel::showResetClusterMenu()
{
    showChoiceMenu (
        buildResetClusterMenu(), resetCluster, [this] (int id) { handleResetClusterMenuResult (id); }, false);
}

// An id that isn't in the table matches nothing, so a menu closed without a choice, which JUCE
// reports as 0, has no effect.
void StagePanel::handleResetClusterMenuResult (int id)
{
    for (const auto& choice : resetChoices)
        if (choice.id == id)
            resetFromCluster (choice.kind, choice.all);
}

// Resets one stage or all of them as one undo step. The selection may move during the work but is
// back on the stage edited before by the time the displays are refreshed.
void StagePanel::resetFromCluster (int kind, bool all)
{
    if (kind < resetStageKind || kind > resetCurveKind)
        return;
    const int edited = editorState.editedStage();
    // The edited stage is added when it isn't among the existing cells, so it is reset in either
    // case, and the search keeps it from being listed twice.
    std::vector<int> stages = all ? existingCells() : std::vector<int>();
    if (std::find (stages.begin(), stages.end(), edited) == stages.end())
        stages.push_back (edited);

    // One step for the whole reset: the per-stage resets inside it record nothing of their own.
    processor.history().runWholeStateStep (resetStepNames[kind][all ? 1 : 0],
                                           [this, kind, edited, &stages]
                                           {
                                               // The list is captured by reference from the
                                               // enclosing method, so the step has to run before
                                               // resetFromCluster returns.
                                               for (const int stage : stages)
                                               {
                                                   if (kind == resetStageKind)
                                                       binding.resetStage (stage);
                                                   else if (kind == resetEqKind)
                                                       processor.eqNodes().resetEqNodes (stage);
                                                   else
                                                   {
                                                       // resetCurve works on the edited stage and takes no
                                                       // stage argument, so the selection has to follow the
                                                       // loop for this kind.
                                                       if (stage != editorState.editedStage())
                                                           selectStage (stage);
                                                       resetCurve (false);
                                                   }
                                               }
                                               if (editorState.editedStage() != edited)
                                                   selectStage (edited);
                                               refreshEditTarget();
                                               curveView.repaint();
                                               overlayView.repaint();
                                               return true;
                                           });
}

// Clears the frames of the edited layer and, with withStereo, also sets symmetry warp and
// independence back to their defaults. It commits no undo step itself: resetCurveOf commits one,
// and resetFromCluster wraps the whole run.
void StagePanel::resetCurve (bool withStereo)
{
    const int stage = editorState.editedStage();
    const auto& prefix = stagePrefixString (stage);
    if (prefix.isEmpty())
        return;
    processor.frames().clearStageFrames (stage, editorState.editLayerB() ? 1 : 0);

    if (withStereo)
    {
        writeDefault (processor, prefix + "symWarp");
        // The mark goes with the symmetry write above it, just as bipolarButtonClicked sets it
        // after writing full symmetry; the curve editor relies on it to treat the symmetry as
        // full.
        setSymResetMark (stage, true);
        writeDefault (processor, prefix + "chanInd");
    }
    // A reset on layer B ends after its own frames. The curve mix and the gesture on pad side 0
    // are dealt with only when layer A is edited.
    if (editorState.editLayerB())
        return;

    // The curve mix goes back to its default (the whole reset curve heard) as one host gesture, and
    // the bar bound to it follows. Sending it to 0 would silence the curve the user just reset.
    curveMixResetting = true;
    // The pad gesture encloses the mix gesture and closes after it, and the flag covers both. Keep
    // the nesting, and clear the flag last.
    processor.pads().beginPadGesture (stage, 0);
    if (auto* mix = processor.findParameter (prefix + "mix"))
    {
        mix->beginChangeGesture();
        mix->setValueNotifyingHost (mix->getDefaultValue());
        curveView.repaint();
        mix->endChangeGesture();
    }
    processor.pads().endPadGesture (stage, 0);
    curveMixResetting = false;
}

// Resets the curve of any given stage by selecting it first. Unlike the cluster's reset it leaves
// that stage selected afterwards, and it records its own undo step.
void StagePanel::resetCurveOf (int stage)
{
    if (!isStageId (stage))
        return;
    if (stage != editorState.editedStage())
        selectStage (stage);
    resetCurve (false);
    refreshEditTarget();
    curveView.repaint();
    processor.history().commitUndoTransaction ("Reset curve");
}

//==============================================================================
// The one menu of a stage (from the overview, the stage glyph and the editor's own keys), what its
// ids do, the stage colour pop-up, and the randomiser's stage scopes.

namespace
{
    // The stage menu's own ids are 1 to 3 and 300 to 325. The submenus use ids between 100 and 290
    // and from 400 to 435 and are asked first, so a new id inside those ranges would never reach
    // the switch in onStageMenuCommand.
    constexpr int resetItem = 1;
    constexpr int deleteItem = 2;
    constexpr int compressorItem = 3;
    // The named colours take one id each from here on, eight of them up to 307. The list can grow
    // to twenty before it meets defaultColourItem.
    constexpr int firstNamedColourItem = 300;
    constexpr int defaultColourItem = 320;
    constexpr int unsplitItem = 321;
    constexpr int addBandItem = 322;
    constexpr int createItem = 323;
    constexpr int splitThreeItem = 324;
    constexpr int moreColoursItem = 325;

    // Command ids are this base plus 16 for each scope plus the action: rolling one stage is
    // 700032, and Forward for all stages is 700000 + 48 + 3 = 700051.
    constexpr int firstRollCommand = 700000;
    constexpr int rollScopeSize = 16;
    constexpr int stageRollScope = 2;
    constexpr int allStagesRollScope = 3;
    // The actions within a roll scope.
    constexpr int rollAction = 0;
    constexpr int rollWithAlgorithmsAction = 1;
    constexpr int backAction = 2;
    constexpr int forwardAction = 3;

    struct NamedColour
    {
        const char* name;
        std::uint32_t word;
    };
    // Each word is fully opaque ARGB and so can't be 0, which is the value kept for a stage
    // without a colour of its own. The position in the table is the offset of the menu id.
    constexpr std::array<NamedColour, 8> namedColours{ { { "Red", 0xffe0574fu },
                                                         { "Orange", 0xffff9f43u },
                                                         { "Yellow", 0xfff2d04bu },
                                                         { "Green", 0xff54d6a0u },
                                                         { "Teal", 0xff3cc8c8u },
                                                         { "Blue", 0xff4a8dffu },
                                                         { "Violet", 0xffb478ffu },
                                                         { "Pink", 0xffff6fb5u } } };

    int rollId (int scope, int action) noexcept
    {
        return firstRollCommand + scope * rollScopeSize + action;
    }
} // namespace

//==============================================================================
// Building and showing the menu

void StagePanel::showStageContextMenu (int stage, bool /*fromOverview*/)
{
    // The stage is captured when the menu opens, so the choice acts on the stage that was clicked
    // even if the selection has changed by then.
    if (!isStageId (stage))
        return;
    showChoiceMenu (
        buildStageMenu (stage), menuHost, [this, stage] (int id) { onStageMenuCommand (stage, id); }, true);
}

// Puts the whole menu together from the state of the stage at this moment: whether its cell
// exists, how many bands its column has, its colour, its links and the randomiser's history.
// Nothing is updated while it is open.
juce::PopupMenu StagePanel::buildStageMenu (int stage)
{
    juce::PopupMenu menu;
    if (!isStageId (stage))
        return menu;

    if (!processor.grid().cellExists (stage))
    {
        menu.addItem (createItem, "Create");
        menu.addSeparator();
    }
    menu.addItem (resetItem, "Reset stage");
    menu.addItem (deleteItem, "Delete");

    const int bands = binding.columnBandCount (stageColumnDigit (stage));
    // A column with one band can be split into two or three. With two bands it can be joined again
    // or get a third, and with three it can only be joined.
    if (bands > 1)
    {
        menu.addItem (unsplitItem, "Unsplit column");
        if (bands == 2)
            menu.addItem (addBandItem, "Add third band");
    }
    else
    {
        menu.addItem (addBandItem, "Split column into 2 bands");
        menu.addItem (splitThreeItem, "Split column into 3 bands");
    }

    // The tick goes to the named colour that equals the stored word. A colour from the picker that
    // matches none of them leaves all ticks off, and 0 ticks "Default colour", which is then
    // disabled as there is nothing to remove.
    const std::uint32_t own = processor.editorSide().uiProperties().stageColours[(size_t) stage];
    juce::PopupMenu colours;
    for (size_t i = 0; i < namedColours.size(); ++i)
        colours.addColouredItem (firstNamedColourItem + (int) i, namedColours[i].name,
                                 juce::Colour (namedColours[i].word), true, own == namedColours[i].word);
    colours.addSeparator();
    colours.addItem (defaultColourItem, "Default colour", own != 0, own == 0);
    colours.addSeparator();
    colours.addItem (moreColoursItem, "More colours...");
    menu.addSubMenu ("Colour", colours);

    menu.addSeparator();
    menu.addItem (compressorItem, "Compressor...");
    menu.addSeparator();
    menu.addSubMenu ("Copy to", buildCopyToMenu (stage));
    menu.addSubMenu ("Link", buildLinkMenu (stage));
    menu.addSubMenu ("Pads", buildPadsMenu (stage));

    // The stage's part entries, their ids restarting at 800000 for this menu.
    presetBar.clearPartMenuItems();
    auto partTarget = partAddressFor (parts::stage);
    partTarget.stage = stage;
    presetBar.addPartsSubmenu (menu, parts::stage, partTarget);

    // A preview of another stage would roll what is not shown, so the randomiser waits for it to end.
    const auto& randomizer = processor.editorSide().randomizer();
    const bool free = !editorState.peeking();
    const auto historyItems = [&randomizer, free] (Randomizer::Target target)
    {
        const auto info = randomizer.historyInfo (target);
        // Back needs at least one entry, Forward an entry behind the current one. With 3 entries,
        // index 1 allows both and index 2 allows just Back; during a peek both are off.
        return std::make_pair (free && info.count > 0, free && info.index >= 0 && info.index < info.count - 1);
    };
    juce::PopupMenu roll;
    for (const int scope : { stageRollScope, allStagesRollScope })
    {
        const bool all = scope == allStagesRollScope;
        if (all)
            roll.addSeparator();
        const juce::String name = all ? "Randomize all stages" : "Randomize stage";
        Randomizer::Target target;
        target.kind = scope;
        target.stage = all ? 8 : stage;
        target.layer = editorState.editLayerB() ? 1 : 0;
        const auto [back, forward] = historyItems (target);
        roll.addItem (rollId (scope, rollAction), name, free);
        roll.addItem (rollId (scope, rollWithAlgorithmsAction), name + " + new algorithms", free);
        roll.addItem (rollId (scope, backAction), all ? "Back (all stages)" : "Back", back);
        roll.addItem (rollId (scope, forwardAction), all ? "Forward (all stages)" : "Forward", forward);
    }
    menu.addSubMenu ("Randomize stage", roll);
    return menu;
}

//==============================================================================
// Carrying out a choice

void StagePanel::onStageMenuCommand (int stage, int id)
{
    // The handlers are tried from left to right and the first that takes the id ends the command.
    // The stage id is checked before all of them, because the code below uses it as an index.
    if (!isStageId (stage) || presetBar.handlePartMenuItem (id) || runRollCommand (id, stage) ||
        runStageSubmenuCommand (stage, id))
        return;

    // The offset from the first colour id is the index in the table: 302 is entry 2, "Yellow".
    if (id >= firstNamedColourItem && id < firstNamedColourItem + (int) namedColours.size())
    {
        setStageColourWord (stage, namedColours[(size_t) (id - firstNamedColourItem)].word);
        return;
    }

    const int column = stageColumnDigit (stage);
    switch (id)
    {
    case createItem:
        processor.grid().createCell (stage);
        refreshEditTarget();
        break;
    case resetItem:
    {
        // The reset works through the edited stage; the menu's reset then goes back to the stage
        // that was edited before, unlike the cluster's.
        const int kept = editorState.editedStage();
        // The selection may have moved during the reset, so the stage edited before is compared
        // and selected again before the displays are refreshed and the step is committed.
        binding.resetStageContents (stage);
        if (editorState.editedStage() != kept)
            selectStage (kept);
        refreshEditTarget();
        curveView.repaint();
        overlayView.repaint();
        processor.history().commitUndoTransaction ("Reset stage");
        break;
    }
    case deleteItem:
        binding.deleteStage (stage);
        break;
    case compressorItem:
        // The compressor pad takes its stage from the editor state, so the stage has to be
        // selected before the pad opens.
        selectStage (stage);
        openCompressorPad();
        break;
    case unsplitItem:
        selectStage (stage);
        removeBandSplits (column);
        break;
    case addBandItem:
        binding.addBandAndSelect (stage);
        break;
    case splitThreeItem:
        selectStage (stage);
        // Splitting into three starts from a single band: two additions make it 1, 2, 3. They
        // share one undo step, so a single undo takes the column back to one band.
        if (binding.columnBandCount (column) == 1)
            processor.history().runWholeStateStep ("Change bands",
                                                   [this, stage]
                                                   {
                                                       binding.addBandAndSelect (stage);
                                                       binding.addBandAndSelect (stage);
                                                       return true;
                                                   });
        break;
    case defaultColourItem:
        setStageColourWord (stage, 0);
        break;
    case moreColoursItem:
        openStageColourPicker (stage);
        break;
    default:
        break;
    }
}

// Joins a column of two or three bands back into one as a single undo step. Columns outside the
// grid and columns that aren't split are left alone, so no empty step is recorded.
void StagePanel::removeBandSplits (int column)
{
    if (column < 1 || column > numColumns || binding.columnBandCount (column) < 2)
        return;
    // Columns count from 1 here while removeBand takes an index from 0, hence column - 1. The band
    // count is read again before each removal, so a column of two bands stops after the first.
    processor.history().runWholeStateStep ("Change bands",
                                           [this, column]
                                           {
                                               // Each removal takes one band off; a column has at most three.
                                               for (int i = 0; i < 2 && binding.columnBandCount (column) > 1; ++i)
                                                   processor.grid().removeBand (column - 1, false);
                                               return true;
                                           });
    // Runs after the step, when the column has its final number of bands, so that the overlay
    // doesn't stay on one that was removed.
    binding.syncOverlayBand();
}

//==============================================================================
// Stage colours

void StagePanel::setStageColourWord (int stage, std::uint32_t colour)
{
    // A colour of 0 takes the stage's own colour away, and stageColour then returns the default.
    // Ids that are not stages are ignored, so the array is not indexed outside its range.
    if (isStageId (stage))
        processor.editorSide().uiProperties().stageColours[(size_t) stage] = colour;
}

// Opens the colour box at the mouse. Changes are written to the stage while the user is still
// choosing, and the colour the box finishes with goes to the recent ones.
void StagePanel::openStageColourPicker (int stage)
{
    if (!isStageId (stage))
        return;
    const std::uint32_t current = processor.editorSide().uiProperties().stageColours[(size_t) stage];
    auto popup =
        std::make_unique<StageColourPopupContent> (current, defaultStageColour (stage), scopes.stagePaletteRow());

    // The box deletes its content from the message loop, possibly after the editor has gone, so
    // the callbacks act only while the editor (and with it this panel) exists.
    juce::Component::SafePointer<StagePanel> safe (this);
    popup->onColourChanged = [safe, stage] (std::uint32_t colour)
    {
        if (safe != nullptr)
            safe->setStageColourWord (stage, colour);
    };
    popup->onFinished = [safe] (std::uint32_t colour)
    {
        if (safe != nullptr)
            safe->scopes.rememberRecentColour (colour);
    };

    auto* top = menuHost.getTopLevelComponent();
    // A null source means screen coordinates in JUCE. The mouse position is converted to the
    // top-level component and from there to menuHost, and a 1 by 1 rectangle at that spot is what
    // the box points to.
    const auto onTop = top->getLocalPoint (nullptr, juce::Desktop::getMousePosition());
    const auto mouse = menuHost.getLocalPoint (top, onTop);
    launchCallOutBox (std::move (popup), { mouse.x, mouse.y, 1, 1 }, menuHost);
}

//==============================================================================
// The stage menu's "Copy to", "Link" and "Pads" submenus and the commands their ids carry out.
// The submenus are built afresh each time the stage menu opens, from the link state and the stages
// as they are then; nothing here keeps state between menus.

namespace
{
    // Copy targets: 100 + 16 x group + stage; group 5 copies everything, stage 15 every other cell.
    constexpr int firstCopyItem = 100;
    // Follows the real link groups in the copy ids, so the number of link groups must not go above
    // 5, or the last group's copies would be read as "everything".
    constexpr int everythingGroup = 5;
    // Link targets: 200 + 16 x group + stage; stage 15 links every stage in the group.
    constexpr int firstLinkItem = 200;
    // An id is taken apart by dividing its offset: 135 is 35 past 100, so group 35 / 16 = 2 and
    // stage 35 % 16 = 3. Between 200 and 280 this leaves room for five groups of link ids.
    constexpr int groupStride = 16;
    // The last slot of a group. It must not be the id of a real stage, as it is tested before the
    // stage ids are.
    constexpr int allStagesTarget = 15;
    // The CURVE link's parts: 280 + bit index.
    constexpr int firstCurvePartItem = 280;
    constexpr int resyncItem = 290;
    // Pads: 400 + 4a + b swaps pads a and b, 420 + 4a + b copies pad a onto pad b.
    constexpr int firstSwapItem = 400;
    constexpr int firstCopyPadItem = 420;
    // Also the stride of the pad ids. 407 swaps a = 1 with b = 3, which the menu calls Pad 2 and
    // Pad 4, and the highest swap id, 415, stays below the copies at 420.
    constexpr int padCount = 4;

    // The position of a name is the bit it stands for in the link's part flags, so reordering the
    // names would attach them to other parts.
    constexpr std::array<const char*, 4> curvePartNames{ "Scalars", "Nodes", "Segments", "Warps" };

    juce::String padName (int pad)
    {
        return "Pad " + juce::String (pad + 1);
    }

    /** s and t are linked together in the group: both have partners there and share their id. */
    bool linkedTogether (const ShaperAudioProcessor& processor, int group, int s, int t)
    {
        // Equal ids alone are not taken as a link; both stages must also have partners in the
        // group.
        const auto& links = processor.links();
        return links.hasLinkPartners (group, s) && links.hasLinkPartners (group, t) &&
               links.state().linkIdOf (group, s) == links.state().linkIdOf (group, t);
    }
} // namespace

// Lists the stages whose cells exist, column by column and by row within a column. The copy and
// link menus show them in this order, and the resets of all stages run in it.
std::vector<int> StagePanel::existingCells() const
{
    std::vector<int> stages;
    for (int column = 1; column <= numColumns; ++column)
        for (int row = 1; row <= numRows; ++row)
            if (const int stage = stageAt (column, row); processor.grid().cellExists (stage))
                stages.push_back (stage);
    return stages;
}

//==============================================================================
// The submenus

juce::PopupMenu StagePanel::buildCopyToMenu (int stage)
{
    // The cells are read once and shared by the group menus, so the menus list the same targets.
    // The lambda refers to them and runs only inside this method.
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
        // "All stages" is added when there are at least two targets; with one it would repeat the
        // entry above it.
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
    for (int group = 0; group < numLinkGroups; ++group)
        menu.addSubMenu (linkGroupName (group), groupMenu (group));
    return menu;
}

// A ticked target is already linked with this stage, and choosing it again takes the link off, as
// runStageSubmenuCommand passes the opposite of the present state.
juce::PopupMenu StagePanel::buildLinkMenu (int stage)
{
    const auto cells = existingCells();
    const auto& links = processor.links();
    juce::PopupMenu menu;
    for (int group = 0; group < numLinkGroups; ++group)
    {
        juce::PopupMenu sub;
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
    // A set bit means that the part is left out of the link, so the ticks show the opposite. Flags
    // of binary 0101 leave "Scalars" and "Segments" without a tick and the other two with one.
    const auto excluded = isStageId (stage) ? links.state().partFlags[(size_t) curveGroup][(size_t) stage] : 0;
    juce::PopupMenu parts;
    for (int bit = 0; bit < (int) curvePartNames.size(); ++bit)
    {
        const bool linked = (excluded & (1 << bit)) == 0;
        juce::String label (curvePartNames[(size_t) bit]);
        // Bit 3 is "Warps". While the pads of the partners differ the tick alone would mislead, so
        // the label says that the link isn't in effect.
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

// Offers the swaps and copies between the four pads. Everything is disabled while a stage is
// peeked.
juce::PopupMenu StagePanel::buildPadsMenu (int stage)
{
    const bool free = editorState.peekedStage() < 0;
    juce::PopupMenu menu;
    menu.addSectionHeader ("Order: Pad 1 runs first, TAME last");
    // b starts after a, so each pair is listed once: six swaps for four pads. Copies have a
    // direction and therefore list both orders.
    for (int a = 0; a < padCount; ++a)
        for (int b = a + 1; b < padCount; ++b)
        {
            auto label = "Swap " + padName (a) + " and " + padName (b);
            // The remark is for information; the entry can still be chosen.
            if (isStageId (stage) && !processor.pads().padSwapChangesCurve (stage, a, b))
                label << "  (no audible change)";
            menu.addItem (firstSwapItem + padCount * a + b, label, free);
        }

    menu.addSeparator();
    for (int a = 0; a < padCount; ++a)
    {
        juce::PopupMenu targets;
        for (int b = 0; b < padCount; ++b)
            if (b != a)
                targets.addItem (firstCopyPadItem + padCount * a + b, padName (b), free);
        menu.addSubMenu ("Copy " + padName (a) + " to", targets, free);
    }
    return menu;
}

//==============================================================================
// Their commands

bool StagePanel::runStageSubmenuCommand (int stage, int id)
{
    // Returns true for an id that lies in one of the ranges here, even if nothing could be done
    // with it, so that the caller doesn't try it as another command. False sends the id on to the
    // rest of the stage menu.
    auto& links = processor.links();
    if (id >= firstCopyItem && id < firstLinkItem)
    {
        const int group = (id - firstCopyItem) / groupStride;
        const int target = (id - firstCopyItem) % groupStride;
        // The copy range has 100 numbers but the groups use 96 of them. An id such as 196 gives
        // group 6 and is taken without doing anything.
        if (group > everythingGroup)
            return true;
        // copyStage gets -1 for the whole stage and a group number for one part of it.
        const int part = group == everythingGroup ? -1 : group;
        // Each copy is its own step, recorded only when it changed something.
        if (target == allStagesTarget)
        {
            for (const int other : existingCells())
                if (other != stage)
                    links.copyStage (stage, other, part, true);
        }
        else if (isStageId (target))
            links.copyStage (stage, target, part, true);
        return true;
    }

    // The range ends where the curve part ids begin, so the order of these tests and the constants
    // belong together.
    if (id >= firstLinkItem && id < firstCurvePartItem)
    {
        const int group = (id - firstLinkItem) / groupStride;
        const int target = (id - firstLinkItem) % groupStride;
        if (target == allStagesTarget)
            links.linkAll (group, stage);
        else if (isStageId (target))
            links.linkStages (group, stage, target, !linkedTogether (processor, group, stage, target));
        return true;
    }

    if (id >= firstCurvePartItem && id < firstCurvePartItem + (int) curvePartNames.size())
    {
        // 282 becomes bit 4, the mask for "Segments".
        const auto bit = (std::uint8_t) (1 << (id - firstCurvePartItem));
        const bool excluded = (links.state().partFlags[(size_t) curveGroup][(size_t) stage] & bit) != 0;
        // The present exclusion is passed as the wanted link state, which flips it: a part that
        // was left out is linked, and a linked one is left out.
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
        // Quotient and remainder undo a * 4 + b from the menu, so 407 swaps pads 1 and 3, counted
        // from 0.
        swapPads (stage, (id - firstSwapItem) / padCount, (id - firstSwapItem) % padCount, "Swap pads");
        return true;
    }

    if (id >= firstCopyPadItem && id < firstCopyPadItem + padCount * padCount)
    {
        copyPad (stage, (id - firstCopyPadItem) / padCount, (id - firstCopyPadItem) % padCount);
        return true;
    }
    return false;
}

namespace
{
    float clamp01 (float v) noexcept
    {
        return std::clamp (v, 0.0f, 1.0f);
    }

    // Takes plain units and snaps them to a legal value of the parameter. A null parameter is
    // skipped, so the drag callbacks can pass on a lookup without testing it.
    void setPlainNotifying (juce::RangedAudioParameter* parameter, float plain)
    {
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (
                parameter->convertTo0to1 (parameter->getNormalisableRange().snapToLegalValue (plain)));
    }

    // For pads that work directly in the normalised range; the clamp catches positions outside the
    // pad.
    void setNormalisedNotifying (juce::RangedAudioParameter* parameter, float normalised)
    {
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (clamp01 (normalised));
    }

    float normalisedOf (const juce::RangedAudioParameter* parameter) noexcept
    {
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }

    float defaultOf (const juce::RangedAudioParameter* parameter) noexcept
    {
        return parameter != nullptr ? parameter->getDefaultValue() : 0.0f;
    }

    // Host gestures have to be paired, so endGestures must be given the same parameters as this
    // call. Missing ones are left out in both.
    void beginGestures (std::initializer_list<juce::RangedAudioParameter*> parameters)
    {
        for (auto* parameter : parameters)
            if (parameter != nullptr)
                parameter->beginChangeGesture();
    }

    void endGestures (std::initializer_list<juce::RangedAudioParameter*> parameters)
    {
        for (auto* parameter : parameters)
            if (parameter != nullptr)
                parameter->endChangeGesture();
    }
} // namespace

// Gives the quadrant and compressor claims their callbacks, binds the glyphs to their claims and
// adds the displays. The closures keep this panel, and the compressor claim is also stored for
// openCompressorPad, which does nothing before this has run.
void StagePanel::wireGlyphClaims (DockClaim& quad, DockClaim& tame, DockClaim& ctc)
{
    // Looks the parameter up by stage and name on each use, so the callbacks work on the stage
    // edited at that time and not on the one edited during wiring.
    const auto parameterOf = [this] (int stage, const char* name)
    { return processor.parameters().getParameter (stagePrefixString (stage) + name); };

    // "quad": x the quadrant collapse, y how bipolar the curve is (one minus the symmetry warp).
    quad.mainFace.defaultPos = { defaultOf (parameterOf (editorState.editedStage(), "qcCollapse")),
                                 1.0f - defaultOf (parameterOf (editorState.editedStage(), "symWarp")) };
    // x 0.3 and y 1 write a collapse of 30 and a symmetry warp of 0. The same inversion of y is
    // used in defaultPosition, facePosition and wireQuadDisplays, so all four have to agree.
    quad.onMainMoved = [this, parameterOf] (float x, float y)
    {
        setPlainNotifying (parameterOf (editorState.editedStage(), "qcCollapse"), 100.0f * clamp01 (x));
        setPlainNotifying (parameterOf (editorState.editedStage(), "symWarp"), 100.0f * (1.0f - clamp01 (y)));
        curveView.repaint();
        bipolarGlyph.repaint();
    };
    // Begin and end both look up the edited stage, so the selection has to stay the same during a
    // drag for the two to pair.
    quad.onGestureBegin = [this, parameterOf]
    {
        beginGestures ({ parameterOf (editorState.editedStage(), "symWarp"),
                         parameterOf (editorState.editedStage(), "qcCollapse") });
    };
    quad.onGestureEnd = [this, parameterOf]
    {
        endGestures ({ parameterOf (editorState.editedStage(), "symWarp"),
                       parameterOf (editorState.editedStage(), "qcCollapse") });
        processor.history().commitUndoTransaction ("Quadrant clip");
    };
    // Asks for the defaults again at the time of the call, while mainFace.defaultPos above was set
    // once from the stage that was edited during wiring.
    quad.defaultPosition = [this, parameterOf] (int, float& x, float& y)
    {
        x = defaultOf (parameterOf (editorState.editedStage(), "qcCollapse"));
        y = 1.0f - defaultOf (parameterOf (editorState.editedStage(), "symWarp"));
    };
    // Taken from the shown stage's curve in the model, layer 0, and not from the parameters. Both
    // values are fractions here, so there is no division by 100.
    quad.facePosition = [this] (int)
    {
        const auto& curve = processor.model().curveForEdit (glyphStage(), 0);
        return juce::Point<float> (clamp01 (curve.quadrantCollapse()), clamp01 (1.0f - curve.symmetryWeight()));
    };

    // "ctc": attack and release on MAIN, lookahead and A-SYM on ALT, all as normalised values.
    ctcClaim = &ctc;
    ctc.mainFace.defaultPos = { defaultOf (parameterOf (editorState.editedStage(), "atk")),
                                defaultOf (parameterOf (editorState.editedStage(), "time")) };
    ctc.altFace.defaultPos = { defaultOf (parameterOf (editorState.editedStage(), "look")),
                               defaultOf (parameterOf (editorState.editedStage(), "asym")) };
    ctc.onMainMoved = [this, parameterOf] (float x, float y)
    {
        setNormalisedNotifying (parameterOf (editorState.editedStage(), "atk"), x);
        setNormalisedNotifying (parameterOf (editorState.editedStage(), "time"), y);
        compGlyph.repaint();
    };
    ctc.onAltMoved = [this, parameterOf] (float x, float y)
    {
        setNormalisedNotifying (parameterOf (editorState.editedStage(), "look"), x);
        setNormalisedNotifying (parameterOf (editorState.editedStage(), "asym"), y);
        dockedGizmo.repaint();
    };
    // All four gestures are opened whichever face is dragged, so one drag may go from MAIN to ALT,
    // and the end closes the same four under one "Compressor" step.
    ctc.onGestureBegin = [this, parameterOf]
    {
        const int s = editorState.editedStage();
        beginGestures (
            { parameterOf (s, "atk"), parameterOf (s, "time"), parameterOf (s, "asym"), parameterOf (s, "look") });
    };
    ctc.onGestureEnd = [this, parameterOf]
    {
        const int s = editorState.editedStage();
        endGestures (
            { parameterOf (s, "atk"), parameterOf (s, "time"), parameterOf (s, "asym"), parameterOf (s, "look") });
        processor.history().commitUndoTransaction ("Compressor");
    };
    ctc.defaultPosition = [this, parameterOf] (int face, float& x, float& y)
    {
        const bool alt = face == 1;
        x = defaultOf (parameterOf (editorState.editedStage(), alt ? "look" : "atk"));
        y = defaultOf (parameterOf (editorState.editedStage(), alt ? "asym" : "time"));
    };
    // Reads the shown stage, so a peek moves the handles, whereas the moves above write to the
    // edited stage.
    ctc.facePosition = [this, parameterOf] (int face)
    {
        const bool alt = face == 1;
        const int s = glyphStage();
        return juce::Point<float> (normalisedOf (parameterOf (s, alt ? "look" : "atk")),
                                   normalisedOf (parameterOf (s, alt ? "asym" : "time")));
    };

    bipolarButton.onClick = [this] { bipolarButtonClicked(); };

    // Each glyph gets its own flag in glyphClaimOpen. The display wiring below refers to entries 0
    // and 2 and leaves the handles alone while they are set, so the indices have to match those
    // given to the glyphs.
    bipolarGlyph.bindClaim (quad, glyphClaimOpen[0]);
    tameGlyph.bindClaim (tame, glyphClaimOpen[1]);
    compGlyph.bindClaim (ctc, glyphClaimOpen[2]);

    wireQuadDisplays (quad, glyphClaimOpen[0]);
    wireCompressorDisplays (ctc, glyphClaimOpen[2]);
}

// Sets symmetry warp and collapse together to 0 when the button is on and to 100 when it is off.
// Each parameter gets its own host gesture, but both fall into one undo step.
void StagePanel::bipolarButtonClicked()
{
    const int stage = editorState.editedStage();
    const float value = bipolarButton.getToggleState() ? 0.0f : 100.0f;
    for (const char* name : { "symWarp", "qcCollapse" })
    {
        if (auto* parameter = processor.parameters().getParameter (stagePrefixString (stage) + name))
        {
            parameter->beginChangeGesture();
            setPlainNotifying (parameter, value);
            parameter->endChangeGesture();
        }
    }
    // The curve editor treats the symmetry as full only after a snap that set it so.
    setSymResetMark (stage, value == 100.0f);
    curveView.repaint();
    processor.history().commitUndoTransaction ("Symmetry");
}

// Brings the compressor claim into the docked pad and opens the pop-up on it, centred on the
// docked control.
void StagePanel::openCompressorPad()
{
    if (ctcClaim == nullptr)
        return;
    auto& ctc = *ctcClaim;
    dockBroker.install (&ctc);
    // The install callback is run once more when the claim did become the active one, so the
    // handles show the present values even if it was docked before. It is skipped if the broker
    // kept another claim.
    if (dockBroker.activeClaim() == &ctc && ctc.onInstall)
        ctc.onInstall();
    const auto onScreen = dockedGizmo.localAreaToGlobal (dockedGizmo.getLocalBounds());
    const juce::Point<int> anchor (onScreen.getX() + onScreen.getWidth() / 2,
                                   onScreen.getY() + onScreen.getHeight() / 2);
    dockedGizmo.openPopup (anchor, false, nullptr, {});
}

// The same menu as the pad's context click, except that "More controls..." first docks the
// compressor claim and opens the pop-up at the middle of the pad instead of at the mouse.
juce::PopupMenu StagePanel::buildCompGlyphMenu()
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<StagePanel> safe (this);
    buildCompressorMenu (menu,
                         [safe]
                         {
                             if (safe != nullptr)
                                 safe->openCompressorPad();
                         });
    return menu;
}

// Adds the A-SYM switch and, if a callback is given, an entry that runs it. An empty function
// leaves that entry and its separator out.
void StagePanel::buildCompressorMenu (juce::PopupMenu& menu, std::function<void()> more)
{
    const juce::Component::SafePointer<StagePanel> safe (this);
    const auto* asym = processor.parameters().getParameter (stagePrefixString (editorState.editedStage()) + "asym");
    // Read once for the tick and again used in the action, so a choice writes the opposite of what
    // the menu showed: 0 if it was ticked, 1 if not. The stage is looked up when the choice is
    // made.
    const bool asymOn = normalisedOf (asym) > 0.0005f;
    menu.addItem ("Asymmetric detector (A-SYM)", true, asymOn,
                  [safe, asymOn]
                  {
                      if (safe == nullptr)
                          return;
                      auto* parameter = safe->processor.parameters().getParameter (
                          stagePrefixString (safe->editorState.editedStage()) + "asym");
                      if (parameter == nullptr)
                          return;
                      parameter->beginChangeGesture();
                      parameter->setValueNotifyingHost (asymOn ? 0.0f : 1.0f);
                      parameter->endChangeGesture();
                      safe->processor.history().commitUndoTransaction ("A-SYM");
                  });
    if (more)
    {
        menu.addSeparator();
        menu.addItem ("More controls...", std::move (more));
    }
}

//==============================================================================
// The stage glyph's callbacks and the link badge's colour: the glyph pulls the cell flags, colours
// and names, pins the overview on a click, walks the edited stage on a drag and opens the stage
// menu on a right click.

void StagePanel::wireStageGlyph()
{
    auto& stageGlyph = overviewSide.getStageGlyph();
    // The glyph asks for its data through this callback whenever it pulls a snapshot, as
    // followEditedStageViews makes it do, so nothing has to be pushed to it.
    stageGlyph.snapshotSource = [this] (StageOverview::Snapshot& snapshot)
    { overviewSide.collectStageViews (snapshot, false); };
    stageGlyph.onClick = [this]
    {
        // The pin is changed first and the result read back from the editor state afterwards,
        // because the overview can be shown for another reason than the pin.
        overviewSide.setOverviewPinned (!overviewSide.getStageOverview().isPinned());
        overviewSide.getStageGlyph().setOverviewOpen (editorState.overviewShown());
    };
    stageGlyph.onWalk = [this] (int stage) { selectStage (stage); };
    stageGlyph.onDragActive = [this] (bool on)
    {
        // A drag counts as hovering, which keeps the overview up while the user walks through the
        // stages, and its end takes that away again.
        overviewSide.setOverviewHovered (on);
        overviewSide.getStageGlyph().setOverviewOpen (editorState.overviewShown());
    };
    stageGlyph.onStageMenu = [this] { showStageContextMenu (editorState.editedStage(), false); };
    // The overview passes the stage that was clicked, while the glyph stands for the edited stage
    // and asks for that one.
    overviewSide.getStageOverview().onStageMenu = [this] (int stage) { showStageContextMenu (stage, true); };
}

// Brings the glyph and the link badge up to date with the edited stage. It can be called as often
// as needed, since it derives everything from the present state.
void StagePanel::followEditedStageViews()
{
    auto& stageGlyph = overviewSide.getStageGlyph();
    stageGlyph.setOverviewOpen (editorState.overviewShown());
    stageGlyph.pullSnapshot();
    // The badge names the edited stage's link while the overview, which shows every link, is away.
    linkBadge.setColour (overviewSide.stageLinkColour (editorState.editedStage()));
    // A colour of 0 means that the stage has no link to show. The colour has to be set above
    // before it is tested here.
    const bool badgeShown = linkBadge.getColour() != 0 && !overviewSide.getStageOverview().isVisible();
    // The visibility is touched only when it changes, which avoids needless work on repeated
    // calls.
    if (linkBadge.isVisible() != badgeShown)
        linkBadge.setVisible (badgeShown);
}

} // namespace shaper::ui
