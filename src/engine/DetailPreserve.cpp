/*
 * Runs the detail of two clip stages back into a finished block, sample by sample. The rising-edge
 * check comes first and may clear a side's filters; then a SideRun per side fixes for the whole
 * block whether that side is filtered and whether its character moves. Within a sample the output
 * side works on the input side's result.
 */
#include "engine/DetailPreserve.h"

#include "engine/BlockFrame.h"

namespace shaper
{

namespace
{
    bool anyNodeActive (const DetailPreserve::Side& side) noexcept
    {
        if (side.nodes == nullptr || side.nodeActive == nullptr)
            return false;
        for (int node = 0; node < DetailPreserve::nodesPerSide; ++node)
            if (side.nodeActive[node])
                return true;
        return false;
    }

    void resetOnRisingEdge (DetailPreserve::Side& side) noexcept
    {
        // Without a wasActive flag the previous block counts as off, so an active side then resets
        // its nodes in every block.
        const bool was = side.wasActive != nullptr && *side.wasActive;
        if (side.detailActive && !was && side.nodes != nullptr)
            for (int node = 0; node < DetailPreserve::nodesPerSide; ++node)
                side.nodes[node].resetDesign();
        // Stored for an inactive side too, otherwise its next start would not be seen as an edge.
        if (side.wasActive != nullptr)
            *side.wasActive = side.detailActive;
    }

    // A side's state while the block runs: the character moves per sample only while its ramp was
    // counting down at the start of the block.
    struct SideRun
    {
        DetailPreserve::Side& side;
        bool filtered;
        bool characterMoves;
        float character;

        explicit SideRun (DetailPreserve::Side& s) noexcept
            : side (s)
            , filtered (s.detailActive && anyNodeActive (s))
            , characterMoves (s.detailActive && s.characterRamp != nullptr && s.characterRamp->isRamping())
            , character (s.characterTarget)
        {
        }

        void advanceCharacter() noexcept
        {
            // Called once per sample, outside the channel loop, so that all channels share one
            // character value and the ramp moves at the sample rate.
            if (characterMoves)
                character = side.characterRamp->next();
        }

        float detailOf (int channel, int index) noexcept
        {
            const float raw = side.detail[channel][index];
            if (!filtered)
                return raw;
            // The active nodes run in series, in index order and in double precision; an inactive
            // node is skipped and its filter memory stands still.
            double value = raw;
            for (int node = 0; node < DetailPreserve::nodesPerSide; ++node)
                if (side.nodeActive[node])
                    value = side.nodes[node].process (channel, value);
            return (float) value;
        }
    };
} // namespace

void DetailPreserve::process (float* const* channels, int numChannels, int numSamples, Side& input,
                              Side& output) noexcept
{
    // Both sides are checked before the early return, so that a block with no detail at all still
    // records the two sides as off.
    resetOnRisingEdge (input);
    resetOnRisingEdge (output);
    if (!input.detailActive && !output.detailActive)
        return;

    SideRun in (input), out (output);
    for (int i = 0; i < numSamples; ++i)
    {
        in.advanceCharacter();
        out.advanceCharacter();
        // An inactive side's weights and detail are not read, so its pointers may be null.
        const float weightIn = input.detailActive ? input.weights[i] : 0.0f;
        const float weightOut = output.detailActive ? output.weights[i] : 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            float y = channels[channel][i];
            if (input.detailActive)
                y = restoreDetail (y, in.detailOf (channel, i), in.character, weightIn);
            if (output.detailActive)
                y = restoreDetail (y, out.detailOf (channel, i), out.character, weightOut);
            channels[channel][i] = y;
        }
    }
}

} // namespace shaper
