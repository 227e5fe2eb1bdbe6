/*
 * Clips blocks at full scale, either at the host rate or inside an oversampler, and then applies
 * the chosen clamp limit to the oversampled result. prepare builds the oversamplers and their
 * twins but initialises just some of them; process requests an unready one through an atomic
 * index, clips at the host rate meanwhile, and serveRequest initialises it. process also records
 * the path it took in lastBlock. runDryTwin replays that path's filtering and averaging on a
 * second signal without the clipping, so it has to follow process for the same block.
 */
#include "engine/OversamplingManager.h"

#include "engine/KneeClip.h"

#include <algorithm>
#include <cmath>

namespace shaper
{
namespace
{
    using Oversampler = juce::dsp::Oversampling<float>;

    // The framework's oversampling factor is an exponent: 1 is 2x, 4 is 16x.
    std::unique_ptr<Oversampler> makeOversampler (int index)
    {
        // Without integer latency the filters' delay can be a fraction of a sample, which is why
        // latencySamples returns a float.
        constexpr bool maximumQuality = true, integerLatency = false;
        const auto iir = Oversampler::filterHalfBandPolyphaseIIR;
        const auto fir = Oversampler::filterHalfBandFIREquiripple;
        struct Design
        {
            size_t exponent;
            Oversampler::FilterType type;
        };
        constexpr int count = OversamplingManager::numOversamplers;
        // The order must match the indices indexForMode returns.
        const std::array<Design, count> designs{
            { { 1, iir }, { 2, iir }, { 3, iir }, { 4, iir }, { 3, fir }, { 4, fir } }
        };
        const auto& design = designs[(size_t) index];
        return std::make_unique<Oversampler> (2, design.exponent, design.type, maximumQuality, integerLatency);
    }

    float hardClip (float x) noexcept
    {
        return std::clamp (x, -1.0f, 1.0f);
    }

    float antiAliasedClip (float x, float& history) noexcept
    {
        // With a threshold of 1 this averages a hard clip along the line from the previous sample.
        // From 0.5 to 1.5 the first half averages 0.75 and the second 1, giving 0.875. The outer
        // clamp stops rounding from leaving -1..1.
        const float y = std::clamp (kneeClipAverage (x, history, 1.0f), -1.0f, 1.0f);
        history = x;
        return y;
    }

    float requiredGain (float x) noexcept
    {
        const float magnitude = std::abs (x);
        // A sample of 2 needs a gain of 0.5; anything within full scale needs 1, so the limiters
        // never boost.
        return magnitude > 1.0f ? 1.0f / magnitude : 1.0f;
    }

    // A fixed-capacity double-ended queue of (gain, position) pairs, kept increasing in gain from
    // front to back, whose front is the smallest gain still inside the look-ahead window.
    class MinimumQueue
    {
    public:
        void push (float gain, int position) noexcept
        {
            // An older entry whose gain is no smaller leaves the window first and can never be the
            // minimum again, so it goes. Pushing 0.6 onto 0.5, 0.8 leaves 0.5, 0.6.
            while (size > 0 && gains[index (size - 1)] >= gain)
                --size;
            gains[index (size)] = gain;
            positions[index (size)] = position;
            ++size;
        }

        void dropBefore (int position) noexcept
        {
            // Positions rise from front to back, so the search can stop at the first one still
            // inside the window.
            while (size > 0 && positions[(size_t) head] < position)
            {
                head = (head + 1) % capacity;
                --size;
            }
        }

        float front() const noexcept { return size > 0 ? gains[(size_t) head] : 1.0f; }

    private:
        // push has no check for a full queue. Steadily rising gains keep every entry, which makes
        // 33 at a lookahead of 32, so the capacity must not be below that.
        static constexpr int capacity = OversamplingManager::ringSize;
        size_t index (int offset) const noexcept { return (size_t) ((head + offset) % capacity); }

        std::array<float, capacity> gains{};
        std::array<int, capacity> positions{};
        int head = 0, size = 0;
    };
} // namespace

OversamplingManager::OversamplingManager() = default;
OversamplingManager::~OversamplingManager() = default;

int OversamplingManager::indexForMode (int clampMode) noexcept
{
    // A plain mode and its Aa partner share one oversampler and differ just in the clip applied
    // inside it. Modes that run at the host rate give -1.
    switch (clampMode)
    {
    case os2:
    case os2Aa:
        return 0;
    case os4:
    case os4Aa:
        return 1;
    case os8:
    case os8Aa:
        return 2;
    case os16:
    case os16Aa:
        return 3;
    case os8Linear:
        return 4;
    case os16Linear:
        return 5;
    default:
        return -1;
    }
}

bool OversamplingManager::isAntiAliased (int clampMode) noexcept
{
    // The constant has bits 1, 3, 5, 7 and 11 set, so mode 3 gives true and mode 4 false. It
    // depends on the numeric order of the modes and must change with it; the range test keeps the
    // shift valid.
    return clampMode >= 0 && clampMode < numClampModes && ((0x8AA >> clampMode) & 1) != 0;
}

void OversamplingManager::prepare (int maximumBlockSize, double sampleRate, int clampMode)
{
    scale = std::isfinite (sampleRate) && sampleRate > 0.0 ? (float) (sampleRate / 48000.0) : 1.0f;
    // One-pole coefficients with time constants of 1 and 40 samples at 48 kHz, about 0.632 and
    // 0.025 per sample. At 96 kHz scale is 2, so they span 2 and 80 samples and last equally long.
    // The lower bound prevents a division by zero.
    attackFraction = 1.0f - std::exp (-1.0f / std::max (scale, 0.001f));
    releaseFraction = 1.0f - std::exp (-1.0f / std::max (40.0f * scale, 0.001f));

    historyPrimed = false;
    over = false;
    hostHistory = {};
    oversampledHistory = {};
    lastBlock = {};
    twinOversampledHistory = {};
    twinHostHistory = {};
    twinHostPrimed = false;
    lastMode = 0;
    // process clamps the limit to 0 or more, so -1 never matches and the first block after prepare
    // takes the path for changed settings.
    lastLimit = -1;
    lastEnabled = false;
    resetLimiter();

    // The block loops advance by this size, so a 0 here would keep them from ending.
    blockSize = std::max (maximumBlockSize, 1);
    pending.store (-1, std::memory_order_relaxed);
    for (int index = 0; index < numOversamplers; ++index)
    {
        // Relaxed stores do not hold back a running process, and the next lines destroy the old
        // oversamplers, so prepare must not overlap with processing.
        ready[(size_t) index].store (false, std::memory_order_relaxed);
        oversamplers[(size_t) index] = makeOversampler (index);
        twins[(size_t) index] = makeOversampler (index);
    }

    // Indices 0, 1 and 3 are made ready up front along with the current mode's; the rest wait for
    // a request. A repeated index returns early in prepareOversampler, and -1 is skipped.
    for (int index : { 0, 1, 3, indexForMode (clampMode) })
        if (index >= 0)
            prepareOversampler (index);
}

void OversamplingManager::prepareOversampler (int index)
{
    if (index < 0 || index >= numOversamplers || isReady (index))
        return;
    for (auto* made : { oversamplers[(size_t) index].get(), twins[(size_t) index].get() })
    {
        made->initProcessing ((size_t) blockSize);
        made->reset();
    }
    // The release store pairs with the acquire load in isReady: a thread that sees true also sees
    // both oversamplers fully initialised. It must therefore stay after the loop.
    ready[(size_t) index].store (true, std::memory_order_release);
}

int OversamplingManager::serveRequest()
{
    const int index = pending.load (std::memory_order_acquire);
    if (index < 0 || index >= numOversamplers)
        return -1;

    // Read before the preparation, so that the return value tells a newly readied index from one
    // that was ready already.
    const bool wasReady = isReady (index);
    prepareOversampler (index);
    int expected = index;
    // Clears the request just when it is still the one served. If process stores 4 while 2 is
    // being prepared, the exchange fails and 4 stays pending for the next call.
    pending.compare_exchange_strong (expected, -1, std::memory_order_acq_rel);
    return wasReady ? -1 : index;
}

bool OversamplingManager::isReady (int index) const noexcept
{
    return index >= 0 && index < numOversamplers && ready[(size_t) index].load (std::memory_order_acquire);
}

// Does not look at the ready flag, so the latency is answered for the chosen mode even while its
// oversampler awaits initialisation. process has to check isReady itself.
juce::dsp::Oversampling<float>* OversamplingManager::oversamplerFor (int clampMode) const noexcept
{
    const int index = indexForMode (clampMode);
    return index >= 0 ? oversamplers[(size_t) index].get() : nullptr;
}

float OversamplingManager::latencySamples (bool enabled, int clampMode, int clampLimit) const noexcept
{
    const auto* oversampler = enabled ? oversamplerFor (clampMode) : nullptr;
    if (oversampler == nullptr)
        return 0.0f;

    // The filters' delay may be fractional, while the lookahead adds a whole 16 or 32 samples.
    return oversampler->getLatencyInSamples() + (float) lookaheadSamples (enabled, clampMode, clampLimit);
}

int OversamplingManager::lookaheadSamples (bool enabled, int clampMode, int clampLimit) const noexcept
{
    // Modes without an oversampler never reach applyClampLimit in process, so the lookahead adds
    // no delay for them.
    if (!enabled || oversamplerFor (clampMode) == nullptr)
        return 0;
    return clampLimit == lookahead16 ? 16 : clampLimit == lookahead32 ? 32 : 0;
}

void OversamplingManager::resetLimiter() noexcept
{
    limiterGain = { 1.0f, 1.0f };
    lookaheadGain = { 1.0f, 1.0f };
    // Unity gains and silence match each other, so a cleared ring asks for no reduction. The first
    // 16 or 32 samples out of the lookahead are then zeros.
    for (auto& channel : lookahead)
    {
        channel.requiredGain.fill (1.0f);
        channel.delayed.fill (0.0f);
    }
    writePosition = 0;
}

void OversamplingManager::reset() noexcept
{
    resetLimiter();
    // Unready oversamplers can be passed over because prepareOversampler resets each one as it
    // initialises it.
    for (int index = 0; index < numOversamplers; ++index)
        if (isReady (index))
            oversamplers[(size_t) index]->reset();
    clearDryTwin();
}

void OversamplingManager::clearDryTwin() noexcept
{
    for (int index = 0; index < numOversamplers; ++index)
        if (isReady (index))
            twins[(size_t) index]->reset();
    twinOversampledHistory = {};
    twinHostHistory = {};
    twinHostPrimed = false;
}

void OversamplingManager::runDryTwin (float* const* channels, int numChannels, int numSamples) noexcept
{
    // The twins carry two channels, so any further channel is left as it came.
    const int twinChannels = std::clamp (numChannels, 0, 2);
    if (twinChannels == 0 || numSamples <= 0)
        return;

    // Passing through the same filters gives this signal the delay and phase shift the clipped one
    // received. The twin is a separate object because the filters keep state that two signals
    // cannot share.
    if (lastBlock.oversampler >= 0)
    {
        auto& twin = *twins[(size_t) lastBlock.oversampler];
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int length = std::min (blockSize, numSamples - start);
            float* piece[2] = { channels[0] + start, twinChannels > 1 ? channels[1] + start : nullptr };
            juce::dsp::AudioBlock<float> block (piece, (size_t) twinChannels, (size_t) length);
            auto up = twin.processSamplesUp (juce::dsp::AudioBlock<const float> (block));
            if (lastBlock.antiAliased)
                for (size_t channel = 0; channel < up.getNumChannels(); ++channel)
                {
                    float* samples = up.getChannelPointer (channel);
                    float& history = twinOversampledHistory[channel];
                    for (size_t i = 0; i < up.getNumSamples(); ++i)
                    {
                        const float x = samples[i];
                        // This midpoint is what antiAliasedClip yields while both samples lie
                        // within full scale, so the twin gets the same half-sample delay and
                        // treble loss without being clipped.
                        samples[i] = 0.5f * (history + x);
                        history = x;
                    }
                }
            twin.processSamplesDown (block);
        }
        return;
    }

    // The plain hard clip delays nothing, so after such a block, or a disabled one, the signal
    // needs no matching.
    if (!lastBlock.hostAverage)
        return;
    if (!twinHostPrimed)
    {
        // Starting the history at the first sample makes the first output equal to it, where a
        // history of 0 would halve it.
        for (int channel = 0; channel < twinChannels; ++channel)
            twinHostHistory[(size_t) channel] = channels[channel][0];
        twinHostPrimed = true;
    }
    for (int channel = 0; channel < twinChannels; ++channel)
    {
        float& history = twinHostHistory[(size_t) channel];
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = channels[channel][i];
            channels[channel][i] = 0.5f * (history + x);
            history = x;
        }
    }
}

void OversamplingManager::process (float* const* channels, int numChannels, int numSamples, bool enabled, int clampMode,
                                   int clampLimit) noexcept
{
    clampMode = std::clamp (clampMode, 0, numClampModes - 1);
    clampLimit = std::clamp (clampLimit, 0, numClampLimits - 1);
    numChannels = std::max (numChannels, 0);
    numSamples = std::max (numSamples, 0);

    const int index = indexForMode (clampMode);
    // Cleared before the early returns, so that a disabled block leaves runDryTwin with nothing to
    // do.
    lastBlock = {};
    // Old histories and limiter gains belong to another signal path, so they are dropped when the
    // mode or limit changes and when clipping is switched back on. Switching it off clears
    // nothing, since the return to enabled does.
    if (clampMode != lastMode || clampLimit != lastLimit || (enabled && !lastEnabled))
    {
        historyPrimed = false;
        over = false;
        oversampledHistory = {};
        twinOversampledHistory = {};
        twinHostPrimed = false;
        resetLimiter();
        // An oversampler coming back into use must not replay what it held when it was left.
        if (clampMode != lastMode && isReady (index))
        {
            oversamplers[(size_t) index]->reset();
            twins[(size_t) index]->reset();
        }
    }
    lastMode = clampMode;
    lastLimit = clampLimit;
    lastEnabled = enabled;

    if (!enabled)
        return;

    Oversampler* oversampler = nullptr;
    if (index >= 0)
    {
        if (isReady (index))
            oversampler = oversamplers[(size_t) index].get();
        else
            pending.store (index, std::memory_order_release);
    }

    if (oversampler == nullptr)
    {
        // An oversampled mode that is still waiting is hard-clipped here, because just the adaa
        // mode averages at the host rate. The clamp limit is not applied on this path.
        lastBlock.hostAverage = clipHostRate (channels, numChannels, numSamples, clampMode);
        if (!lastBlock.hostAverage)
            twinHostPrimed = false;
        return;
    }

    // The oversampler was initialised for blocks up to the stored size; longer ones run in pieces.
    const bool antiAliased = isAntiAliased (clampMode);
    lastBlock.oversampler = index;
    lastBlock.antiAliased = antiAliased;
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = std::min (blockSize, numSamples - start);
        float* piece[2] = { nullptr, nullptr };
        for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
            piece[channel] = channels[channel] + start;
        clipOversampled (*oversampler, piece, numChannels, length, antiAliased);
    }

    // The filter on the way down can lift clipped peaks above full scale again, so the limit comes
    // after it. It runs over the whole block, not per piece.
    applyClampLimit (channels, numChannels, numSamples, clampLimit);
}

void OversamplingManager::applyClampLimit (float* const* channels, int numChannels, int numSamples,
                                           int clampLimit) noexcept
{
    numChannels = std::max (numChannels, 0);
    numSamples = std::max (numSamples, 0);
    // A limit outside these cases leaves the filter's overshoot in the signal.
    switch (clampLimit)
    {
    case hard:
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                channels[channel][i] = hardClip (channels[channel][i]);
        break;
    case limiter:
        runLimiter (channels, numChannels, numSamples);
        break;
    case lookahead16:
        runLookahead (channels, numChannels, numSamples, 16);
        break;
    case lookahead32:
        runLookahead (channels, numChannels, numSamples, 32);
        break;
    default:
        break;
    }
}

// Keeps no state and adds no delay, so it does not disturb the histories of the other clippers.
void OversamplingManager::boundAtFullScale (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            channels[channel][i] = hardClip (channels[channel][i]);
}

bool OversamplingManager::clipHostRate (float* const* channels, int numChannels, int numSamples, int clampMode) noexcept
{
    if (clampMode == adaa)
    {
        // One sample over full scale in any channel decides for the whole block, so the channels
        // switch to averaging together.
        bool overNow = false;
        for (int channel = 0; channel < numChannels && !overNow; ++channel)
            for (int i = 0; i < numSamples; ++i)
                if (std::abs (channels[channel][i]) > 1.0f)
                {
                    overNow = true;
                    break;
                }

        // Averaging goes on for one block after the last one that was over. Block peaks of 0.9,
        // 1.2, 0.8 and 0.8 run plain, averaged, averaged and plain.
        if (overNow || over)
        {
            const int clipped = std::min (numChannels, 2);
            // On entering the averaged path the first sample becomes its own predecessor, so
            // nothing older is mixed in.
            if (!historyPrimed && numSamples > 0)
            {
                for (int channel = 0; channel < clipped; ++channel)
                    hostHistory[(size_t) channel] = channels[channel][0];
                historyPrimed = true;
            }
            for (int channel = 0; channel < clipped; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    channels[channel][i] = antiAliasedClip (channels[channel][i], hostHistory[(size_t) channel]);
            over = overNow;
            return true;
        }
    }

    // The plain path does not update hostHistory, so it must be primed again before the next
    // averaged block.
    historyPrimed = false;
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            channels[channel][i] = hardClip (channels[channel][i]);
    over = false;
    return false;
}

void OversamplingManager::clipOversampled (Oversampler& oversampler, float* const* channels, int numChannels,
                                           int numSamples, bool antiAliased) noexcept
{
    // The oversamplers carry two channels; any further channel is hard-clipped at the host rate.
    const int oversampledChannels = std::min (numChannels, 2);
    for (int channel = oversampledChannels; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            channels[channel][i] = hardClip (channels[channel][i]);
    if (oversampledChannels == 0 || numSamples == 0)
        return;

    juce::dsp::AudioBlock<float> block (channels, (size_t) oversampledChannels, (size_t) numSamples);
    // The clip works in the oversampler's own buffer, and processSamplesDown writes the result
    // back over the input. oversampledHistory carries the last oversampled value across pieces and
    // blocks, so the averaging has no seam.
    auto up = oversampler.processSamplesUp (juce::dsp::AudioBlock<const float> (block));
    for (size_t channel = 0; channel < up.getNumChannels(); ++channel)
    {
        float* samples = up.getChannelPointer (channel);
        const size_t count = up.getNumSamples();
        if (antiAliased)
            for (size_t i = 0; i < count; ++i)
                samples[i] = antiAliasedClip (samples[i], oversampledHistory[channel]);
        else
            for (size_t i = 0; i < count; ++i)
                samples[i] = hardClip (samples[i]);
    }
    oversampler.processSamplesDown (block);
}

void OversamplingManager::runLimiter (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Channels beyond the second share the second channel's gain.
        float& gain = limiterGain[(size_t) std::min (channel, 1)];
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = channels[channel][i];
            const float required = requiredGain (x);
            // The gain moves a fraction of the way to its target, quickly down and slowly up. At
            // 48 kHz a sample of 2 takes it from 1 to about 0.684, so the level is eased down over
            // several samples.
            gain += (required - gain) * (required < gain ? attackFraction : releaseFraction);
            channels[channel][i] = gain * x;
        }
    }
}

void OversamplingManager::runLookahead (float* const* channels, int numChannels, int numSamples,
                                        int lookaheadSamples) noexcept
{
    // One slot more than the delay, 17 or 33, so that the slot after the write position holds the
    // sample from exactly 16 or 32 steps ago.
    const int slots = lookaheadSamples + 1;
    const int start = writePosition % slots;
    int position = start;

    // The rings hold one history per channel; a further channel is hard-clipped.
    for (int channel = 2; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            channels[channel][i] = hardClip (channels[channel][i]);

    for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
    {
        auto& state = lookahead[(size_t) channel];
        float& gain = lookaheadGain[(size_t) channel];

        MinimumQueue queue;
        // The queue lives for one call, so it is rebuilt from the stored gains, oldest first. With
        // start 0 and a lookahead of 16, slot 1 gets position -16 and slot 16 gets -1. Slot start
        // has already left the window and is about to be overwritten.
        for (int i = 1; i <= lookaheadSamples; ++i)
            queue.push (state.requiredGain[(size_t) ((start + i) % slots)], -lookaheadSamples + i - 1);

        // Each channel starts from the same slot, which keeps the two rings in step and lets one
        // writePosition serve both.
        position = start;
        float* samples = channels[channel];
        for (int j = 0; j < numSamples; ++j)
        {
            const float x = samples[j];
            const float required = requiredGain (x);
            const float delayed = state.delayed[(size_t) ((position + 1) % slots)];
            state.delayed[(size_t) position] = x;
            state.requiredGain[(size_t) position] = required;

            // The window runs from the delayed sample to the newest one, both included.
            queue.dropBefore (j - lookaheadSamples);
            queue.push (required, j);
            // The gain recovers slowly, then is cut at once to the smallest one in the window.
            // This order matters: the cut comes last, so the gain never exceeds what the delayed
            // sample needs. A peak lowers the gain as it enters, 16 or 32 samples before it comes
            // out.
            gain += (1.0f - gain) * releaseFraction;
            gain = std::min (gain, queue.front());
            samples[j] = delayed * gain;
            position = (position + 1) % slots;
        }
    }

    if (numChannels > 0)
        writePosition = position;
}

} // namespace shaper
