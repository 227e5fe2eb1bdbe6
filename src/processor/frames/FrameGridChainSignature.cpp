// The saved-frame test of a stage's curve and the chain signature behind the editor's stale-frame
// warning on the frame grid. Message thread, under the edit lock.

#include "processor/frames/FrameGrid.h"

#include "processor/ShaperAudioProcessor.h"

#include "processor/CurveLayers.h"

#include <cstring>

namespace shaper
{

namespace
{
    // One entry per stage and layer at index stage * 2 + layer, so layer B (1) of stage 3 sits at
    // 7. Capture, comparison and stale count all rely on this order.
    constexpr int signatureSize = numStages * 2;

    /** Same arrangement for the stale-frame count: op count, and per op the algorithm, pad slot
        and the two placement nodes. */
    bool sameChainContent (const chain::Chain& a, const chain::Chain& b) noexcept
    {
        // Ops are compared by position, so the same ops in another order count as different
        // content.
        if (a.ops.size() != b.ops.size())
            return false;
        for (size_t i = 0; i < a.ops.size(); ++i)
        {
            const auto& x = a.ops[i];
            const auto& y = b.ops[i];
            // Only these four fields decide; an op may differ in anything else and still count as
            // the same.
            if (std::memcmp (x.algoId, y.algoId, chain::Op::idLength) != 0 || x.padSlot != y.padSlot ||
                x.leftNodeUid != y.leftNodeUid || x.rightNodeUid != y.rightNodeUid)
                return false;
        }
        return true;
    }
} // namespace

// The range test comes first because the stage index is used for the lookup right after it. Only
// layer A is asked.
bool FrameGrid::holdsSavedFrame (int stage) const noexcept
{
    return LinkState::validStage (stage) && processor.stageArea().stage (stage).layers[layerA].hasFrames();
}

//==============================================================================
// Chain signature

FrameGrid::ChainSignature FrameGrid::captureChainSignature() const
{
    ChainSignature signature;
    signature.reserve (signatureSize);
    // A null chain is pushed like any other, so the result has signatureSize entries whatever the
    // stages hold.
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer : { layerA, layerB })
            signature.push_back (processor.stageArea().stage (stage).layers[(size_t) layer].chain);
    return signature;
}

bool FrameGrid::chainSignatureUnchanged (const ChainSignature& signature) const
{
    // A signature that was never captured counts as changed here, whereas countStaleFrames answers
    // 0 for it.
    if ((int) signature.size() != signatureSize)
        return false;
    // The chains are compared as pointers: a new chain object with equal content already counts as
    // a change, which countStaleFrames then sorts out by content.
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer : { layerA, layerB })
            if (signature[(size_t) (stage * 2 + layer)] !=
                processor.stageArea().stage (stage).layers[(size_t) layer].chain)
                return false;
    return true;
}

int FrameGrid::countStaleFrames (const ChainSignature& signature) const
{
    if ((int) signature.size() != signatureSize)
        return 0;
    int stale = 0;
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer : { layerA, layerB })
        {
            const auto& old = signature[(size_t) (stage * 2 + layer)];
            const auto& curve = processor.stageArea().stage (stage).layers[(size_t) layer];
            const auto& now = curve.chain;
            // Frames can only be stale where the layer's chain content really changed; the pointer
            // test spares the content comparison.
            if (old == nullptr || now == nullptr || old == now || sameChainContent (*old, *now))
                continue;
            for (int frame = 0; frame < model::CurveModel::maxFrames; ++frame)
            {
                if (!curve.hasFrame (frame))
                    continue;
                const auto* frameCurve = curve.frameCurve (frame);
                if (frameCurve == nullptr || frameCurve->chain == nullptr)
                    continue;
                // With a captured chain P and a present chain Q, a frame still holding P's content
                // is counted, while one holding Q or some third chain is not.
                if (sameChainContent (*frameCurve->chain, *old) && !sameChainContent (*frameCurve->chain, *now))
                    ++stale;
            }
        }
    return stale;
}

} // namespace shaper
