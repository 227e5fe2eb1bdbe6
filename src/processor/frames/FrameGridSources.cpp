// Kept wavetable sources of FrameGrid: reading the stages' sources back from a state and
// the editor's summary of one.

#include "processor/frames/FrameGrid.h"

#include "processor/ShaperAudioProcessor.h"

#include "chain/TreeValues.h"
#include "parts/WavetableSource.h"
#include "state/StateTreeKeys.h"

#include <algorithm>

namespace shaper
{

namespace
{
    using namespace statekeys;
} // namespace

// Restores and saves what the frame grid keeps outside the parameters: a wavetable source per
// stage and the ghosts. Reading clears the kept sources before it takes any from the state, so a
// stage without an entry ends up empty. The summary for the editor compares a kept source with
// fingerprints of the stage's current cell tables.
void FrameGrid::readWavetableSources (const juce::ValueTree& state, const PinnedSources* pinned)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    for (auto& kept : stageSources)
        kept.reset();
    for (const auto& child : state)
    {
        if (!child.hasType (sourceType))
            continue;
        // The limits lie one step outside the valid stages at both ends, so a number out of range
        // fails the next test instead of landing on a real stage.
        const int stage = chain::readClampedInt (child[sourceStageKey], -1, -1, numStages);
        if (stage < 0 || stage >= numStages)
            continue;
        wt::StageSource read;
        if (wt::readSource (child, pinned != nullptr ? (*pinned)[(size_t) stage] : nullptr, read))
            stageSources[(size_t) stage] = std::move (read);
    }
}

namespace wt
{
    StageSourceInfo stageSourceInfo (ShaperAudioProcessor& processor, int stage)
    {
        if (stage < 0 || stage >= numStages)
            return {};
        const ShaperAudioProcessor::EditLock lock (processor);
        auto& layer = processor.stageArea().stage (stage).layers[0];
        // A cell without a table keeps its value-initialised fingerprint.
        CellFingerprints saved{};
        for (int cell = 0; cell < frameMapCells; ++cell)
            if (const float* table = layer.frameTable (cell))
                saved[(size_t) cell] = tableFingerprint (table);
        return sourceInfoOf (processor.frames().stageSource (stage), saved);
    }
} // namespace wt

// Ghosts are written even when withSources is false. An invalid tree means there is no entry to
// store and is left out.
void FrameGrid::writeFrameState (juce::ValueTree& root, bool withSources, bool byReference) const
{
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto ghost = writeGhost (stage);
        if (ghost.isValid())
            root.appendChild (ghost, nullptr);
    }
    if (!withSources)
        return;
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& kept = stageSources[(size_t) stage];
        const auto source = byReference ? wt::writeSourceRef (stage, kept) : wt::writeSource (stage, kept);
        if (source.isValid())
            root.appendChild (source, nullptr);
    }
}

} // namespace shaper
