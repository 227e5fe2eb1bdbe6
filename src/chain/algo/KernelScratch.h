#pragma once

#include <cstdint>
#include <memory>

namespace shaper::algo
{

/** Longest run a table kernel accepts. */
constexpr int maxKernelRun = 4097;

/** Longest padded run of tame.round (a 4097-sample run with its widest reflection padding). */
constexpr int maxRoundPaddedRun = 6151;

/** Longest half-run of tame.iron (middle sample included). */
constexpr int maxIronHalf = 2049;

/** Largest sine-series order of tame.taylor, 2 x 5 + 1 candidates. */
constexpr int maxTaylorBasis = 11;

/** Largest FFT the slew kernel runs. */
constexpr int maxSlewFft = 4096;

/** One zero-filled work array of fixed length, owned by the scratch. */
template <typename T, int Length>
class WorkBuffer
{
public:
    static constexpr int length = Length;

    void allocate() { storage.reset (new T[(std::size_t) Length]()); }

    T* data() noexcept { return storage.get(); }
    const T* data() const noexcept { return storage.get(); }
    T& operator[] (int index) noexcept { return storage[(std::size_t) index]; }
    const T& operator[] (int index) const noexcept { return storage[(std::size_t) index]; }

private:
    std::unique_ptr<T[]> storage;
};

/**
    The work buffers of the table kernels, allocated once at full size so that no kernel ever
    allocates. The curve model's bake scratch begins with (derives from) this class: one per baking
    thread plus the processor's own, so each is used by one thread at a time and needs no lock.
    The fields are grouped by the kernel that uses them; the cached keys let the squeeze weights
    and the taylor basis survive from one bake to the next.
*/
class KernelScratch
{
public:
    /** Allocates every buffer (zero-filled). */
    KernelScratch();
    ~KernelScratch() = default;

    KernelScratch (const KernelScratch&) = delete;
    KernelScratch& operator= (const KernelScratch&) = delete;

    /** [owning thread] (Re)creates every buffer zero-filled and resets the cached keys. Allocates:
        never call it from the audio thread. */
    void allocate();

    /** [owning thread] Hands tame.squeeze a reference curve of `count` samples (usually the
        supplied-reference store). The kernel uses it only for runs of exactly `count` samples, so a
        stale or shorter reference is never read past its end. */
    void supplyReference (const float* reference, std::int32_t count) noexcept;

    /** [owning thread] Withdraws the supplied reference. */
    void clearSuppliedReference() noexcept;

    /** [owning thread] The supplied reference for a run of `count` samples, or null. */
    const float* suppliedReferenceFor (std::int32_t count) const noexcept;

    // tame.squeeze
    WorkBuffer<double, maxKernelRun> fitWeights;
    std::int32_t fitWeightsCount = 0;
    WorkBuffer<double, maxKernelRun> squeezeReference;
    WorkBuffer<double, maxKernelRun> squeezeResidual;
    WorkBuffer<double, maxKernelRun> squeezeFit;
    WorkBuffer<double, maxKernelRun> squeezeOutput;
    WorkBuffer<float, maxKernelRun> suppliedReferenceStore;
    std::uint64_t suppliedReferenceKey = 0;

    // tame.round
    WorkBuffer<double, maxRoundPaddedRun> roundPadded;
    WorkBuffer<double, maxRoundPaddedRun> roundPaddedIntegral;
    WorkBuffer<double, maxRoundPaddedRun> roundFirstPass;
    WorkBuffer<double, maxRoundPaddedRun> roundFirstPassIntegral;
    WorkBuffer<double, maxKernelRun> roundOutput;
    WorkBuffer<double, maxKernelRun> roundWarpCopy;

    // tame.iron
    WorkBuffer<double, maxIronHalf> ironDistances;
    WorkBuffer<double, maxIronHalf> ironValues;
    WorkBuffer<double, maxIronHalf> ironSlopes;
    WorkBuffer<double, maxIronHalf> ironOutput;
    WorkBuffer<float, maxKernelRun> ironInputCopy;

    // tame.taylor (its basis is cached for one run length, order and base frequency)
    std::int32_t taylorCachedCount = -1;
    std::int32_t taylorCachedOrder = -1;
    double taylorCachedFrequency = -1.0;
    std::int32_t taylorBasisCount = 0;
    double taylorFirstNorm = 0.0;
    WorkBuffer<double, maxTaylorBasis * maxKernelRun> taylorBasis;
    WorkBuffer<double, maxKernelRun> taylorSampleWeights;

    // tame.taylor and filter.hp
    WorkBuffer<double, maxKernelRun> taylorCentred;
    WorkBuffer<double, maxKernelRun> highpassDeviation;
    WorkBuffer<double, maxKernelRun> highpassPassA;
    WorkBuffer<double, maxKernelRun> highpassPassB;

    // filter.morpho
    WorkBuffer<float, maxKernelRun> morphoInputCopy;
    WorkBuffer<std::int32_t, maxKernelRun> morphoQueue;
    WorkBuffer<std::int32_t, maxKernelRun> morphoNextZero;

    // tame.slew
    WorkBuffer<double, maxKernelRun> slewWeights;
    WorkBuffer<double, maxKernelRun> slewResidual;
    WorkBuffer<double, maxKernelRun> slewDirectCoefficients;
    WorkBuffer<double, maxKernelRun> slewDirectResult;
    WorkBuffer<double, maxKernelRun> slewOutput;
    WorkBuffer<double, maxSlewFft> slewFftReal;
    WorkBuffer<double, maxSlewFft> slewFftImag;

private:
    const float* suppliedReference = nullptr;
    std::int32_t suppliedReferenceCount = 0;
};

} // namespace shaper::algo
