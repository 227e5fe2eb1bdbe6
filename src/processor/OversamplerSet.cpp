/*
 * Builds the filter chains for the 2x to 64x factors and hands them to the audio thread without a
 * lock. A build completes an object and its dry twin, grows the work buffers, stores the raw
 * pointers and raises the ready flag last; get() and twin() test that flag before they load a
 * pointer. Replaced high-quality pairs and outgrown work buffers stay in lists until clear() frees
 * them, so clear() needs the audio thread to be out of all of them.
 */
#include "processor/OversamplerSet.h"

#include <algorithm>

namespace shaper
{

namespace
{
    constexpr int numChannels = 2;

    // The framework's own maximum-quality widths and attenuations for its polyphase IIR stages:
    // the first stage, which sees the whole host band, gets half the transition width.
    constexpr float iirWidthUp = 0.10f, iirWidthDown = 0.12f;
    // The stopband relaxes by 10 dB per stage: stage 0 gets -90 dB up and -75 dB down, stage 2
    // gets -70 and -55.
    constexpr float iirStopUpDb = -90.0f, iirStopDownDb = -75.0f, iirStopStepDb = 10.0f;

    // Widths are normalised transition widths and stops are in dB; both go unchanged into
    // addOversamplingStage.
    struct StageDesign
    {
        float widthUp, stopUpDb, widthDown, stopDownDb;
    };

    enum FilterType
    {
        cheap = 0,
        steep = 1,
        deeper = 2,
        rateA = 3,
        rateB = 4,
        rateD = 5
    };

    // Picks the FIR design of one stage. An unknown filter type falls through to the cheap design,
    // so a bad value still gives a working chain.
    StageDesign hqStageDesign (int stage, int filterType, double baseRate)
    {
        const bool first = stage == 0;
        const float cheapUp = first ? 0.05f : 0.1f;
        const float cheapDown = first ? 0.06f : 0.12f;

        switch (filterType)
        {
        case steep:
        {
            const float width = first ? 0.04f : 0.08f;
            return { width, -96.0f, width, -96.0f };
        }
        case deeper:
        {
            const float width = first ? 0.02f : 0.04f;
            return { width, -120.0f, width, -120.0f };
        }
        case rateA:
        case rateB:
        case rateD:
        {
            // Widen the bands so that everything above 20 kHz (40 kHz at the stage's own
            // rate) may fold: the filters get shorter at high host rates.
            const double stageRate = (double) (1 << (stage + 1)) * std::max (baseRate, 1.0);
            // At a 48 kHz base, stage 0 runs at 96 kHz and gets (0.5 - 0.4167) * 0.95 = 0.079. At
            // 44.1 kHz the same sum gives 0.044, so the cheap width of 0.05 wins below. The cheap
            // widths also catch the negative result of a very low or zero base rate.
            const float width = (float) ((0.5 - 40000.0 / stageRate) * 0.95);
            const float up = std::max (cheapUp, width);
            const float down = std::max (cheapDown, width);
            if (filterType == rateA)
                return { up, -90.0f, down, -90.0f };
            if (filterType == rateD)
                return { up, -120.0f, down, -120.0f };
            // rateB keeps the widened bands but relaxes the stopbands stage by stage, with the
            // same 10 dB step as the IIR chain.
            return { up, -90.0f + 10.0f * (float) stage, down, -75.0f + 10.0f * (float) stage };
        }
        default:
            return { cheapUp, -90.0f, cheapDown, -90.0f };
        }
    }

    // Both makeOversampling and makeIirOversampler take their stages from here, which keeps the
    // two chains identical. Stage 0 gets widths 0.05 and 0.06, later stages 0.10 and 0.12.
    std::vector<IirOversampler::StageDesign> iirStageDesigns (int stages)
    {
        std::vector<IirOversampler::StageDesign> designs;
        for (int stage = 0; stage < stages; ++stage)
        {
            const float widthScale = stage == 0 ? 0.5f : 1.0f;
            designs.push_back ({ iirWidthUp * widthScale, iirStopUpDb + iirStopStepDb * (float) stage,
                                 iirWidthDown * widthScale, iirStopDownDb + iirStopStepDb * (float) stage });
        }
        return designs;
    }

    std::unique_ptr<juce::dsp::Oversampling<float>> emptyOversampling (int channels)
    {
        auto oversampling = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) channels);
        // Starting with no stages at all makes the factor depend on nothing but the stages the
        // caller adds.
        oversampling->clearOversamplingStages();
        return oversampling;
    }
} // namespace

std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampling (int stages, int blockSize, int channels)
{
    using Filter = juce::dsp::Oversampling<float>::FilterType;
    auto oversampling = emptyOversampling (channels);

    for (const auto& design : iirStageDesigns (stages))
        oversampling->addOversamplingStage (Filter::filterHalfBandPolyphaseIIR, design.widthUp, design.stopUpDb,
                                            design.widthDown, design.stopDownDb);

    oversampling->setUsingIntegerLatency (true);
    // Comes after the stages are added, because initProcessing sizes the buffers of the stages
    // present. A block size of 0 or less is raised to 1.
    oversampling->initProcessing ((size_t) std::max (1, blockSize));
    return oversampling;
}

std::unique_ptr<IirOversampler> makeIirOversampler (int stages, int blockSize, const IirOversampler* bufferDonor)
{
    return std::make_unique<IirOversampler> (iirStageDesigns (stages), blockSize, bufferDonor);
}

// Makes two-channel chains whatever the host layout; FrameworkOversampler carries mono blocks
// through them.
std::unique_ptr<juce::dsp::Oversampling<float>> makeHqOversampling (int stages, int blockSize, int filterType,
                                                                    double baseRate)
{
    using Filter = juce::dsp::Oversampling<float>::FilterType;
    auto oversampling = emptyOversampling (numChannels);

    for (int stage = 0; stage < stages; ++stage)
    {
        const auto design = hqStageDesign (stage, filterType, baseRate);
        oversampling->addOversamplingStage (Filter::filterHalfBandFIREquiripple, design.widthUp, design.stopUpDb,
                                            design.widthDown, design.stopDownDb);
    }

    oversampling->setUsingIntegerLatency (true);
    oversampling->initProcessing ((size_t) std::max (1, blockSize));
    return oversampling;
}

//==============================================================================
void OversamplerSet::clear()
{
    for (auto* entries : { &normal, &hq })
        for (auto& slot : *entries)
        {
            // The flag and the raw pointers go down before the owners are freed, so that no
            // published pointer outlives its object.
            slot.ready.store (false);
            slot.live.store (nullptr);
            slot.twinLive.store (nullptr);
            slot.owner.reset();
            slot.twinOwner.reset();
            slot.latencySamples.store (0.0f);
            // With -1 here and the ready flag down, the next buildHighQuality cannot skip its
            // work.
            slot.builtFilterType.store (-1);
        }

    retired.clear();
    // The published pointer is cleared before the set it points to is destroyed.
    currentWork.store (nullptr);
    workSets.clear();
    normalRequest.store (none);
    highQualityRequest.store (none);
    currentIndex = noChoice;
    currentHighQuality = false;
}

// Index 0 gives one stage (2x), index 5 six stages (64x). Unlike buildHighQuality it neither skips
// a ready slot nor retires the old pair: assigning the owners frees the old objects at once, so it
// is meant for a slot that has not been ready since clear().
void OversamplerSet::buildNormal (int index, int blockSize)
{
    if (index < 0 || index >= numFactors)
        return;

    auto iir = makeIirOversampler (index + 1, blockSize);
    // The twin runs the dry route after the wet block's down pass, never between its up and down
    // pass, so the stage buffers the wet block left behind are free for it.
    std::unique_ptr<Oversampler> twin = makeIirOversampler (index + 1, blockSize, iir.get());
    // The move leaves iir empty, so the twin had to take its donor pointer before this line.
    std::unique_ptr<Oversampler> built = std::move (iir);
    auto& slot = normal[(size_t) index];
    slot.latencySamples.store (built->getLatencyInSamples());
    ensureWorkBuffers (factorOf (index), blockSize);

    // Only an object that was never ready is replaced here, so the audio thread cannot hold it.
    slot.ready.store (false);
    slot.live.store (built.get(), std::memory_order_release);
    slot.twinLive.store (twin.get(), std::memory_order_release);
    slot.owner = std::move (built);
    slot.twinOwner = std::move (twin);
    slot.ready.store (true, std::memory_order_release);
}

void OversamplerSet::buildHighQuality (int index, int blockSize, int filterType, double baseRate)
{
    if (index < 0 || index >= numFactors)
        return;

    auto& slot = hq[(size_t) index];
    // Only the filter type is compared. A new base rate or block size takes effect once clear()
    // has lowered the flag.
    if (slot.ready.load() && slot.builtFilterType.load() == filterType)
        return;

    std::unique_ptr<Oversampler> built = std::make_unique<FrameworkOversampler> (
        makeHqOversampling (index + 1, blockSize, filterType, baseRate), blockSize);
    std::unique_ptr<Oversampler> twin = std::make_unique<FrameworkOversampler> (
        makeHqOversampling (index + 1, blockSize, filterType, baseRate), blockSize);
    // Read now because built is moved into the slot before the latency is stored.
    const float latency = built->getLatencyInSamples();
    ensureWorkBuffers (factorOf (index), blockSize);

    // A reader that passed the flag earlier may go on with the old pair, which the retired list
    // keeps alive; a later reader gets null until the new pair is complete.
    slot.ready.store (false);
    if (slot.owner != nullptr) // the audio thread may still be inside the replaced pair
        retired.push_back ({ std::move (slot.owner), std::move (slot.twinOwner) });
    slot.live.store (built.get(), std::memory_order_release);
    slot.twinLive.store (twin.get(), std::memory_order_release);
    slot.owner = std::move (built);
    slot.twinOwner = std::move (twin);
    slot.latencySamples.store (latency);
    slot.builtFilterType.store (filterType);
    slot.ready.store (true, std::memory_order_release);
}

void OversamplerSet::ensureWorkBuffers (int factor, int blockSize)
{
    // Factor 8 with 512-sample blocks needs 4096. A later request for factor 4 needs 2048 and
    // keeps the current set, so the capacity does not shrink until clear().
    const int capacity = std::max (1, factor * std::max (1, blockSize));
    if (const auto* current = currentWorkBuffers(); current != nullptr && current->capacity() >= capacity)
        return;

    auto set = std::make_unique<WorkBuffers>();
    set->prepare (capacity);

    // Older sets stay alive until the next prepare: the audio thread may still be using one.
    currentWork.store (set.get(), std::memory_order_release);
    workSets.push_back (std::move (set));
}

bool OversamplerSet::isReady (int index, bool highQuality) const noexcept
{
    return index >= 0 && index < numFactors && entry (index, highQuality).ready.load (std::memory_order_acquire);
}

Oversampler* OversamplerSet::get (int index, bool highQuality) const noexcept
{
    if (!isReady (index, highQuality))
        return nullptr;
    // If a high-quality slot is swapped between the flag test and this load, the caller gets
    // either the retired object, still alive, or the complete new one.
    return entry (index, highQuality).live.load (std::memory_order_acquire);
}

// Does not ask for readiness: the result is 0 before the first build, and the old latency while a
// high-quality pair is being replaced.
float OversamplerSet::latencyOf (int index, bool highQuality) const noexcept
{
    if (index < 0 || index >= numFactors)
        return 0.0f;
    return entry (index, highQuality).latencySamples.load();
}

Oversampler* OversamplerSet::twin (int index, bool highQuality) const noexcept
{
    if (!isReady (index, highQuality))
        return nullptr;
    return entry (index, highQuality).twinLive.load (std::memory_order_acquire);
}

// Resets the wet and the dry chain together, so that neither route keeps a tail the other has
// lost. A slot that is not ready is left alone.
void OversamplerSet::resetIfReady (int index, bool highQuality) noexcept
{
    if (auto* oversampling = get (index, highQuality))
        oversampling->reset();
    if (auto* dry = twin (index, highQuality))
        dry->reset();
}

} // namespace shaper
