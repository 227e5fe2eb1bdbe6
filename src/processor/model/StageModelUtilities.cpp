// The stage model's small stage utilities: the no-glide marks (which parameters of a stage change at
// once instead of gliding) and the symmetry and quadrant-collapse amounts of the stage curves.

#include "processor/model/StageModel.h"

#include "engine/NoGlideBit.h"
#include "params/ParamIds.h"
#include "processor/CurveLayers.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    // Selects the branch of setCurveShapeAmount that writes the audio models. Any other mode
    // writes the model's layers, and there 0 marks more curves than the rest.
    constexpr int audioMode = 2;
    // Length of the stage prefix that parseNoGlideId cuts off before it compares suffixes, so each
    // stage prefix must be exactly this long.
    constexpr int prefixLength = 5;
} // namespace

//==============================================================================
// No-glide marks

bool StageModel::parseNoGlideId (const juce::String& parameterId, int& stage, int& bit)
{
    const int s = stageFromParamId (parameterId.toRawUTF8());
    if (s < 0 || s >= numStages)
        return false;
    const auto rest = parameterId.substring (prefixLength);
    // The match must be exact. Both outputs are written only on a match, and bit receives the
    // index of the mark, not its mask.
    for (int i = 0; i < noGlideBitCount; ++i)
        if (rest == noGlideSuffix (noGlideBitAt (i)))
        {
            stage = s;
            bit = i;
            return true;
        }
    return false;
}

bool StageModel::canDisableGlide (const juce::String& parameterId)
{
    int stage = 0, bit = 0;
    return parseNoGlideId (parameterId, stage, bit);
}

bool StageModel::isGlideDisabled (const juce::String& parameterId) const
{
    int stage = 0, bit = 0;
    // The parse has to come first: only its success guarantees a stage that may index the array.
    return parseNoGlideId (parameterId, stage, bit) &&
           hasNoGlideBit (noGlideBits[(size_t) stage].load(), noGlideBitAt (bit));
}

bool StageModel::setNoGlide (const juce::String& parameterId, bool on)
{
    int stage = 0, bit = 0;
    if (!parseNoGlideId (parameterId, stage, bit))
        return false;
    // The atomic or/and leave the stage's other marks alone. For a mask of 4, the inverted byte is
    // 0xFB, which clears that one bit.
    const auto mask = noGlideBitMask (noGlideBitAt (bit));
    if (on)
        noGlideBits[(size_t) stage].fetch_or (mask);
    else
        noGlideBits[(size_t) stage].fetch_and ((std::uint8_t) ~mask);
    // Clearing this mark says nothing about the other marks or stages, so the summary flag is
    // recomputed from all of them.
    bool any = false;
    for (const auto& bits : noGlideBits)
        any = any || bits.load() != 0;
    anyNoGlide.store (any);
    return true;
}

// Replaces all marks of the stage at once, where setNoGlide changes one, and drops bits outside
// everyNoGlideBit.
void StageModel::setNoGlideMask (int stage, std::uint8_t mask)
{
    if (stage < 0 || stage >= numStages)
        return;
    noGlideBits[(size_t) stage].store (mask & everyNoGlideBit);
    bool any = false;
    for (const auto& bits : noGlideBits)
        any = any || bits.load() != 0;
    anyNoGlide.store (any);
}

bool StageModel::setNoGlideWithUndo (const juce::String& parameterId, bool on)
{
    int stage = 0, bit = 0;
    // An unchanged mark stops here too, so no empty undo step is made and the host is not
    // notified.
    if (!parseNoGlideId (parameterId, stage, bit) ||
        hasNoGlideBit (noGlideBits[(size_t) stage].load(), noGlideBitAt (bit)) == on)
        return false;
    services.beginUndoStep();
    setNoGlide (parameterId, on);
    services.commitUndoStep ("No glide");
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    return true;
}

//==============================================================================
// Symmetry and quadrant collapse

void StageModel::setSymWarp (int stage, float amount, int mode)
{
    setCurveShapeAmount (stage, amount, mode, CurveShapeAmount::symmetry);
}

void StageModel::setQcCollapse (int stage, float amount, int mode)
{
    setCurveShapeAmount (stage, amount, mode, CurveShapeAmount::collapse);
}

// Symmetry and quadrant collapse are set alike: on both layers of the stage (or of its audio
// models), on its ghost, then every stage's curves are marked for a new bake.
void StageModel::setCurveShapeAmount (int stage, float amount, int mode, CurveShapeAmount which)
{
    // NaN has to be rejected before the clamp, which would let it through.
    if (stage < 0 || stage >= numStages || !std::isfinite (amount))
        return;
    const float a = std::clamp (amount, 0.0f, 1.0f);
    // Returns a reference, so the same expression reads and writes the chosen amount in a layer,
    // audio model, stage state or ghost.
    const auto field = [which] (auto& holder) -> float&
    { return which == CurveShapeAmount::symmetry ? holder.symW : holder.qcColl; };
    auto& stageArea = processor.stageArea();
    auto& record = stageArea.stage (stage);
    auto& state = curveEdits.stages[(size_t) stage];

    // This branch leaves the model's layers, state and ghost untouched. The stage's own audio
    // amount is stored as well because glideStageSymmetry continues from it in audio mode.
    if (mode == audioMode)
    {
        field (record.audio.audioModels[layerA]) = a;
        field (record.audio.audioModels[layerB]) = a;
        (which == CurveShapeAmount::symmetry ? record.audio.audioSymW : record.audio.audioQcColl) = a;
        for (int s = 0; s < numStages; ++s)
            stageArea.stage (s).audio.rebakeRequested = { 1, 1 };
        return;
    }

    field (record.layers[layerA]) = a;
    field (record.layers[layerB]) = a;
    // The model side's glide takes this value as its current amount on the next step.
    field (state) = a;
    // The ghost's stamp advances only when its amount really changes.
    if (state.ghost != nullptr && field (*state.ghost) != a)
    {
        field (*state.ghost) = a;
        ++record.frames.ghost.stamp;
    }
    for (int s = 0; s < numStages; ++s)
    {
        auto& other = stageArea.stage (s);
        // Outside mode 0 only layer A of grid-mode stages is marked, which is the condition
        // syncModelSide tests before publishing outside construction.
        if (mode == 0)
            other.curveDirty = { true, true };
        else if (other.gridMode)
            other.curveDirty[layerA] = true;
    }
}

void StageModel::pushSymWarpAndCollapse()
{
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto* symWarp = services.shapeAmountValue (stage, CurveShapeAmount::symmetry);
        const auto* qcCollapse = services.shapeAmountValue (stage, CurveShapeAmount::collapse);
        // If either value is absent, the whole stage is skipped, whereas syncStageSymWarp handles
        // the two amounts independently.
        if (symWarp == nullptr || qcCollapse == nullptr)
            continue;
        // Divided as the glide divides its target, so a pushed amount is the very one a glide ends on.
        setSymWarp (stage, std::clamp (symWarp->load() / 100.0f, 0.0f, 1.0f), 0);
        setQcCollapse (stage, std::clamp (qcCollapse->load() / 100.0f, 0.0f, 1.0f), 0);
    }
}

// Applies one stage's amounts at once, without a glide: a parameter at 50 becomes 0.5. Mode 0
// still marks the curves of every stage.
void StageModel::syncStageSymWarp (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    const auto& prefix = stagePrefixString (stage);
    if (const auto* symWarp = processor.parameters().getRawParameterValue (prefix + "symWarp"))
        setSymWarp (stage, std::clamp (symWarp->load() / 100.0f, 0.0f, 1.0f), 0);
    if (const auto* collapse = processor.parameters().getRawParameterValue (prefix + "qcCollapse"))
        setQcCollapse (stage, std::clamp (collapse->load() / 100.0f, 0.0f, 1.0f), 0);
}

void StageModel::invalidateStageSymmetry() noexcept
{
    for (auto& state : curveEdits.stages)
    {
        // A negative amount cannot come from the clamped setter, so it serves as "unknown". The
        // next model-side glide then jumps to its target: with the parameter at 40 it sets 0.4
        // directly, while from 0.2 with a factor of 0.5 it would reach 0.3. The layers keep their
        // old amounts until then.
        state.symW = -1.0f;
        state.qcColl = -1.0f;
    }
}

} // namespace shaper
