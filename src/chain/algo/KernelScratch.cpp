/*
 * Sets up the work memory the table kernels share and holds the optional reference curve as a bare
 * pointer with a length. Construction runs allocate(), which replaces the buffers and resets the
 * cache keys together, since a key that outlived its buffer would vouch for zeroed data. A
 * supplied curve is not copied, so it has to stay alive until it is cleared or replaced.
 */
#include "chain/algo/KernelScratch.h"

namespace shaper::algo
{

KernelScratch::KernelScratch()
{
    allocate();
}

void KernelScratch::allocate()
{
    fitWeights.allocate();
    fitWeightsCount = 0;
    squeezeReference.allocate();
    squeezeResidual.allocate();
    squeezeFit.allocate();
    squeezeOutput.allocate();
    suppliedReferenceStore.allocate();
    // The pointer may aim into the store that was just replaced, so it is dropped here rather than
    // left dangling.
    suppliedReference = nullptr;
    suppliedReferenceCount = 0;
    suppliedReferenceKey = 0;

    roundPadded.allocate();
    roundPaddedIntegral.allocate();
    roundFirstPass.allocate();
    roundFirstPassIntegral.allocate();
    roundOutput.allocate();
    roundWarpCopy.allocate();

    ironDistances.allocate();
    ironValues.allocate();
    ironSlopes.allocate();
    ironOutput.allocate();
    ironInputCopy.allocate();

    // No real run length or order is -1, so a comparison with these keys cannot match after a
    // reset.
    taylorCachedCount = -1;
    taylorCachedOrder = -1;
    taylorCachedFrequency = -1.0;
    taylorBasisCount = 0;
    taylorFirstNorm = 0.0;
    taylorBasis.allocate();
    taylorSampleWeights.allocate();
    taylorCentred.allocate();
    highpassDeviation.allocate();
    highpassPassA.allocate();
    highpassPassB.allocate();

    morphoInputCopy.allocate();
    morphoQueue.allocate();
    morphoNextZero.allocate();

    slewWeights.allocate();
    slewResidual.allocate();
    slewDirectCoefficients.allocate();
    slewDirectResult.allocate();
    slewOutput.allocate();
    slewFftReal.allocate();
    slewFftImag.allocate();
}

void KernelScratch::supplyReference (const float* reference, std::int32_t count) noexcept
{
    suppliedReference = reference;
    suppliedReferenceCount = reference != nullptr ? count : 0;
}

void KernelScratch::clearSuppliedReference() noexcept
{
    suppliedReference = nullptr;
    suppliedReferenceCount = 0;
}

const float* KernelScratch::suppliedReferenceFor (std::int32_t count) const noexcept
{
    return (suppliedReference != nullptr && count == suppliedReferenceCount) ? suppliedReference : nullptr;
}

} // namespace shaper::algo
