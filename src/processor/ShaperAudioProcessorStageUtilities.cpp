// Small stage services of ShaperAudioProcessor (the no-glide marks, the symmetry and collapse
// setters and the recency of rendered-block stamps are the stage model's, the level histogram the
// audio engine's): the two one-click level tools, which write parameters as gestures, and the
// parameter changes that ask for an engine model synchronisation.

#include "processor/ShaperAudioProcessor.h"

#include "chain/SignalPrimitives.h"
#include "params/ChangeOrigin.h"
#include "params/ParamIds.h"
#include "params/ProgrammaticChange.h"
#include "processor/CurveLayers.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float levelFloor = 1.0e-6f;
    constexpr float decibelFloor = -100.0f;
    constexpr float inputGainCeiling = 24.0f;
} // namespace

//==============================================================================
// Parameter changes

void ShaperAudioProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    juce::ignoreUnused (newValue);
    // Any thread: only atomic flags change here (the user-edited mark checks its thread itself).
    // A value the host wrote (not one of the system's own) comes through the instance it has set up.
    if (!ProgrammaticChange::isActive() && !ChangeOrigin::isActiveOnThisThread())
        hostSetUp.store (true, std::memory_order_relaxed);
    // The quality and the ceiling are listened to for that alone; the tick's presets follow them.
    if (parameterId == "quality" || parameterId == "ceilLevel")
        return;

    if (parameterId.endsWith ("_chanInd"))
        for (auto& flag : stageModel.edits().curveSplitChanged)
            flag.store (true);

    // A band count changed by the user or the host (not by the system's own writes on this thread)
    // re-routes the column's input sends at the next tick: the listener itself stays free of locks
    // and allocation on every thread, the host's automation thread and the audio thread included.
    int column = 0, which = 0;
    if (parseCrossoverParamId (parameterId.toRawUTF8(), column, which) && which == 0 &&
        !ChangeOrigin::isActiveOnThisThread())
    {
        gridTopology.noteBandCountChange (column - 1);
    }
    stageModel.markStageUserEdited (stageFromParamId (parameterId.toRawUTF8()));
    changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

//==============================================================================
// Level tools

namespace
{
    void setGainInGesture (juce::RangedAudioParameter* parameter, float decibels)
    {
        if (parameter == nullptr)
            return;
        const ChangeOrigin origin (ChangeOrigin::userEdit);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (
            parameter->convertTo0to1 (parameter->getNormalisableRange().snapToLegalValue (decibels)));
        parameter->endChangeGesture();
    }
} // namespace

void ShaperAudioProcessor::compensateStageDrive (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    // The loudest input the stage saw since the hold was last taken; taking it starts a new
    // measurement, so a second click measures what the new drive does to the next audio.
    auto& hold = renderEngine.frameState().meters.stages[(size_t) stage].stagePeakHold;
    const float level = hold.exchange (0.0f, std::memory_order_relaxed);
    if (!(level > levelFloor))
        return;
    const float l = std::max (decibelFloor, 20.0f * std::log10 (level));
    setGainInGesture (parameterTree.getParameter (stagePrefixString (stage) + "drive"), -l);
}

void ShaperAudioProcessor::normalizeInput()
{
    // The renderer only raises the input's hold; its reader lowers it again, measured or not, so the
    // next click measures only what comes after this one.
    const float level = renderEngine.inputPeakHold().exchange (0.0f, std::memory_order_relaxed);
    if (!(level > levelFloor))
        return;
    const float l = std::max (decibelFloor, 20.0f * std::log10 (level));
    setGainInGesture (parameterTree.getParameter ("inGain"), std::clamp (-l, decibelFloor, inputGainCeiling));
}

} // namespace shaper
