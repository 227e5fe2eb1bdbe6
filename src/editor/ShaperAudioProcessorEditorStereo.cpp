/*
 * Reads a stage's stereo angle, independence and spread, shows them on the ring icon and the
 * docked control, and writes them back from drags, clicks, double clicks and the wheel.
 * wireStereoClaim installs the callbacks. A gesture begins by holding the three parameters in
 * heldStereo, moves write to those, and the end releases them, commits one undo step and refreshes
 * the ring. While stereoGestureActive is set, refreshStereoRing does nothing. A reset goes through
 * the same begin and end callbacks, whereas a wheel step brackets its single parameter itself.
 * Layer B is left whenever independence falls to zero.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/EditorValues.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"

#include <cmath>

namespace shaper
{
namespace
{
    // The captions that name the shown stage, by their place in the editor's caption list.
    constexpr size_t inCaption = 2;
    constexpr size_t curveCaption = 3;
    constexpr size_t stereoClaimIndex = 4;

    // The angle runs in a circle of eight positions, so 8 is the same place as 0.
    constexpr float ringPositions = 8.0f;
    constexpr float spreadStep = 0.02f;
    constexpr float neutralSpread = 0.5f;
    constexpr float atDefaultsTolerance = 0.001f;

    // The order fixes the slots of heldStereo: 0 is the angle, 1 the independence and 2 the
    // spread. The move callbacks use those indices directly.
    const char* const stereoSuffixes[] = { "chanAng", "chanInd", "chanSep" };

    // A plain value written as the host sees it: snapped, normalised, host notified.
    void writePlain (juce::RangedAudioParameter& parameter, float plain)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    }

    float defaultPlain (const juce::RangedAudioParameter& parameter)
    {
        // JUCE gives the default in normalised form, so it has to be converted before it can be
        // compared with plain values.
        return parameter.convertFrom0to1 (parameter.getDefaultValue());
    }
} // namespace

ShaperAudioProcessorEditor::StereoValues ShaperAudioProcessorEditor::stereoValuesOf (int stage)
{
    // A stage with no prefix, or a parameter that doesn't exist, leaves the struct's initial value
    // in place.
    StereoValues values;
    const auto& prefix = stagePrefixString (stage);
    if (prefix.isEmpty())
        return values;
    if (const auto angle = processor.findRawParameterValue (prefix + "chanAng"); angle.exists())
        values.angle = angle.get();
    if (const auto independence = processor.findRawParameterValue (prefix + "chanInd"); independence.exists())
        values.independence = juce::jlimit (0.0f, 1.0f, independence.get());
    values.spread = ui::stageSpread (processor.parameters(), stage);
    return values;
}

void ShaperAudioProcessorEditor::refreshStereoRing()
{
    // A drag of the ring writes these values itself; its end refreshes once.
    if (stereoGestureActive)
        return;

    // Layer B can be edited only while the curves run apart. This test looks at the edited stage
    // even during a peek, while the values shown below follow the peeked stage.
    if (editorState.editLayerB() && stereoValuesOf (editorState.editedStage()).independence <= 0.0f)
    {
        editorState.setEditLayerB (false);
        refreshEditTarget();
    }

    const int stage = editorState.peekedOrEditedStage();
    const auto values = stereoValuesOf (stage);
    const auto& label = stageLabel (stage);
    // The label is compared too, since two stages can hold equal values and still need a new
    // caption.
    if (values.angle == shownStereo.angle && values.independence == shownStereo.independence &&
        values.spread == shownStereo.spread && label == shownStereoLabel)
        return;

    shownStereo = values;
    shownStereoLabel = label;
    // Installing the claim again makes the docked control read the new values, which matters only
    // while this claim holds the dock.
    auto& claim = getStereoClaim();
    if (dockBroker.activeClaim() == &claim && claim.onInstall)
        claim.onInstall();
    ++stereoChangeCount;
    stereoRingIcon.repaint();
}

void ShaperAudioProcessorEditor::resetStereo()
{
    const auto& prefix = stagePrefixString (editorState.editedStage());
    auto* angle = processor.findParameter (prefix + "chanAng");
    auto* independence = processor.findParameter (prefix + "chanInd");
    if (prefix.isEmpty() || angle == nullptr || independence == nullptr)
        return;
    // The spread is optional. Without it the target and the rest of the comparison use the neutral
    // 0.5, and nothing is written for it.
    auto* spread = processor.findParameter (prefix + "chanSep");

    float angleTarget = defaultPlain (*angle);
    float independenceTarget = defaultPlain (*independence);
    const float spreadTarget = spread != nullptr ? defaultPlain (*spread) : neutralSpread;

    // At the defaults already: the second double click sends the curves apart on plain L/R.
    const auto now = stereoValuesOf (editorState.editedStage());
    // The distance is taken the short way round. With a default of 0 and an angle of 7.9995, turn
    // is 7.9995 but the ring distance is 0.0005, so the angle counts as being at its default.
    const float turn = std::abs (now.angle - angleTarget);
    const float ringDistance = std::min (turn, ringPositions - turn);
    if (ringDistance <= atDefaultsTolerance &&
        std::abs (now.independence - independenceTarget) <= atDefaultsTolerance &&
        std::abs (now.spread - spreadTarget) <= atDefaultsTolerance)
    {
        angleTarget = 0.0f;
        independenceTarget = independence->getNormalisableRange().end;
    }

    // Borrowing the claim's gesture callbacks puts all the writes into one undo step and holds the
    // ring refresh back until the last value is written.
    auto& claim = getStereoClaim();
    if (claim.onGestureBegin)
        claim.onGestureBegin();
    writePlain (*angle, angleTarget);
    writePlain (*independence, independenceTarget);
    if (spread != nullptr)
        writePlain (*spread, spreadTarget);
    if (editorState.editLayerB())
    {
        editorState.setEditLayerB (false);
        refreshEditTarget();
    }
    if (claim.onGestureEnd)
        claim.onGestureEnd();
    dockedGizmo.repaint();
}

void ShaperAudioProcessorEditor::nudgeStereoSpread (float delta)
{
    // Only the sign of the wheel's delta counts; its size does not change the step.
    auto* spread = processor.findParameter (stagePrefixString (editorState.editedStage()) + "chanSep");
    if (spread == nullptr || delta == 0.0f)
        return;
    const float from = ui::stageSpread (processor.parameters(), editorState.editedStage());
    // One event moves the spread by 0.02. From 0.49 upwards gives 0.51, the two differences have
    // opposite signs, and the spread lands on 0.5. The next event starts at exactly 0.5, the
    // product is zero, and it goes on to 0.52.
    float to = juce::jlimit (0.0f, 1.0f, delta > 0.0f ? from + spreadStep : from - spreadStep);
    // The wheel stops once at the middle on its way across.
    if ((to - neutralSpread) * (from - neutralSpread) < 0.0f)
        to = neutralSpread;
    // At either end of the range the limited value equals the old one, so no gesture is opened and
    // no empty undo step is recorded.
    if (to == from)
        return;

    spread->beginChangeGesture();
    writePlain (*spread, to);
    spread->endChangeGesture();
    processor.history().commitUndoTransaction ("Stereo spread");
    refreshStereoRing();
}

void ShaperAudioProcessorEditor::setStageLabels (int stage)
{
    const auto& label = stageLabel (stage);
    captions[inCaption].setText ("IN " + label, juce::dontSendNotification);
    captions[curveCaption].setText ("CURVE " + label, juce::dontSendNotification);
}

ShaperAudioProcessorEditor::DockClaim& ShaperAudioProcessorEditor::getStereoClaim() noexcept
{
    return dockClaims[stereoClaimIndex];
}

void ShaperAudioProcessorEditor::wireStereoClaim()
{
    auto& claim = getStereoClaim();
    stereoRingIcon.bindClaim (claim);
    // The edited stage is looked up when a callback runs, not when it is wired, so the claim needs
    // no rewiring when the stage changes.
    const auto stereoParameter = [this] (const char* suffix)
    { return processor.findParameter (stagePrefixString (editorState.editedStage()) + suffix); };

    // A drag keeps the parameters it started on, so a stage change under it writes nothing else.
    claim.onGestureBegin = [this, stereoParameter]
    {
        stereoGestureActive = true;
        for (size_t i = 0; i < heldStereo.size(); ++i)
        {
            // The entry may be null when the stage lacks that parameter; every later use tests for
            // it.
            heldStereo[i] = stereoParameter (stereoSuffixes[i]);
            if (heldStereo[i] != nullptr)
                heldStereo[i]->beginChangeGesture();
        }
    };
    claim.onGestureEnd = [this]
    {
        for (auto*& parameter : heldStereo)
        {
            if (parameter != nullptr)
                parameter->endChangeGesture();
            // Clearing the slot makes a move that arrives after the gesture write nothing.
            parameter = nullptr;
        }
        // The flag has to be cleared before refreshStereoRing is called, or that call would return
        // at once.
        stereoGestureActive = false;
        processor.history().commitUndoTransaction ("Stereo routing");
        refreshStereoRing();
    };
    // The ring: the angle in routing positions, wrapped, and how far apart the two curves run.
    claim.onAltMoved = [this] (float angle, float independence)
    {
        if (auto* parameter = heldStereo[0])
        {
            // fmod keeps the sign of its input, so -1 stays -1 and becomes 7 after the addition,
            // while 9.5 becomes 1.5.
            float wrapped = std::fmod (angle, ringPositions);
            if (wrapped < 0.0f)
                wrapped += ringPositions;
            writePlain (*parameter, wrapped);
        }
        if (auto* parameter = heldStereo[1])
            writePlain (*parameter, independence);
        // refreshStereoRing would leave layer B as well, but it is held back during the drag, so
        // it is done here.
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
    claim.fineValue = [this] { return ui::stageSpread (processor.parameters(), glyphStage()); };
    // A click switches the edited layer while the stage's curves run apart.
    claim.onClick = [this]
    {
        // With independence at zero there is no separate layer B to switch to, so the click does
        // nothing.
        if (stereoValuesOf (editorState.editedStage()).independence <= 0.0f)
            return;
        editorState.setEditLayerB (!editorState.editLayerB());
        refreshEditTarget();
        dockedGizmo.repaint();
    };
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

} // namespace shaper
