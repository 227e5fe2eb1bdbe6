/*
 * Collects signals from several points of the engine, lines them up in time and writes them to two
 * rings for a reader. prepare sizes every buffer and must run before the other calls. For each
 * block, copyEngineInput saves the input first, then feedBlock picks the chosen taps, delays the
 * earlier ones to match the later ones and writes ring2 (a mono tap beside the mono output) and
 * ring4 (two stereo taps). The five alignment lines share one write index, which moves on once per
 * block.
 */
#include "eqkit/TapFeed.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace shaper::analysis
{

namespace
{
    // The history holds 64 x 10 ms, the longest stage lookahead at the highest oversampling.
    constexpr double historySeconds = 0.01;
    constexpr int historyFactor = 64;
    constexpr int ringBlocks = 8;
    // Wrapping by mask requires alignLength to be a power of two; it also brings negative
    // positions back into the line.
    constexpr int alignMask = TapFeed::alignLength - 1;

    // Strictly greater than value: 8 gives 16, whereas powerOfTwoAtLeast gives 8.
    int powerOfTwoAbove (int value) noexcept
    {
        int size = 1;
        while (size <= value)
            size *= 2;
        return size;
    }

    int powerOfTwoAtLeast (int value) noexcept
    {
        int size = 1;
        while (size < value)
            size *= 2;
        return size;
    }

    // A delay in host samples as a whole part and a fraction for reading an alignment line.
    struct Delay
    {
        int whole = 0;
        float fraction = 0.0f;
        bool active = false;

        explicit Delay (float d) noexcept
        {
            // NaN and negative delays become 0. The upper limit leaves room for the second sample
            // that read takes at whole + 1, which would otherwise wrap round to the newest one.
            const float clamped = !(d > 0.0f) ? 0.0f : std::min (d, (float) (TapFeed::alignLength - 2));
            whole = (int) clamped;
            fraction = clamped - (float) whole;
            active = clamped > 0.0f;
        }

        // Linear interpolation between neighbouring samples: a delay of 2.25 takes 0.75 of the
        // sample 2 back and 0.25 of the one 3 back. The sample at position must already be
        // written, since a delay below 1 reads it.
        float read (const std::vector<float>& line, int position) const noexcept
        {
            return (1.0f - fraction) * line[(size_t) ((position - whole) & alignMask)] +
                   fraction * line[(size_t) ((position - whole - 1) & alignMask)];
        }
    };

    // How late a tap runs against the engine input; the three stage taps share the probe's
    // latency.
    float latencyOf (const TapFeed& feed, std::int32_t tap, float latency) noexcept
    {
        if (tap == engineInput)
            return 0.0f;
        return tap == engineOutput ? latency : feed.probeLatency;
    }

    struct Pair
    {
        const float* left;
        const float* right;
    };

    // The pointers refer to the feed's own buffers or the caller's output and hold for the current
    // block. Mono output serves as both sides, and an unknown tap code reads the engine input.
    Pair sourceOf (const TapFeed& feed, std::int32_t tap, const float* const* output, int numChannels) noexcept
    {
        switch (tap)
        {
        case stageInput:
            return { feed.stageInputLeft.data(), feed.stageInputRight.data() };
        case stageShaped:
            return { feed.stageShapedLeft.data(), feed.stageShapedRight.data() };
        case stageOutput:
            return { feed.stageOutputLeft.data(), feed.stageOutputRight.data() };
        case engineOutput:
            return { output[0], numChannels >= 2 ? output[1] : output[0] };
        default:
            return { feed.engineInputLeft.data(), feed.engineInputRight.data() };
        }
    }
} // namespace

void TapFeed::prepare (double sampleRate, int maximumBlockSize)
{
    for (auto& line : alignDelay)
        line.assign ((size_t) alignLength, 0.0f);
    alignIndex = 0;

    // Eight blocks of 512 samples need 4096 frames, unless the minimum capacity is larger.
    const int capacity = powerOfTwoAtLeast (std::max (minimumRingCapacity, ringBlocks * maximumBlockSize));
    // With an unchanged capacity the rings are neither reset nor waited for, so their contents
    // survive this call.
    if (capacity != appliedCapacity)
    {
        // A read that tested the pause before it rose may still be copying: wait for it.
        readerPause.store (true);
        while (readerActive.load())
            std::this_thread::yield();
        ring2.reset (capacity);
        ring4.reset (capacity);
        appliedCapacity = capacity;
        readerPause.store (false);
    }

    const auto length = (size_t) std::max (maximumBlockSize, 1);
    for (auto* array : { &stageInputLeft, &stageInputRight, &stageShapedLeft, &stageShapedRight, &stageOutputLeft,
                         &stageOutputRight, &engineInputLeft, &engineInputRight, &staging2[0], &staging2[1],
                         &staging4[0], &staging4[1], &staging4[2], &staging4[3] })
        array->assign (length, 0.0f);

    const double rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    // At 48 kHz, 64 x 480 = 30720 samples gives a length of 32768. Being strictly longer than the
    // lookahead, the buffer can reach back that far without meeting the slot being written.
    const int historyLength = powerOfTwoAbove (historyFactor * (int) std::ceil (historySeconds * rate));
    historyLeft.assign ((size_t) historyLength, 0.0f);
    historyRight.assign ((size_t) historyLength, 0.0f);
    historyMask = historyLength - 1;
    historyIndex = 0;
    probeCount = decimationCounter = 0;
    probeLatency = 0.0f;
}

void TapFeed::copyEngineInput (const float* const* channels, int numChannels, int count) noexcept
{
    // A block that does not fit is skipped whole and the previous copy stays; feedBlock checks the
    // same size and feeds nothing for such a block.
    if (numChannels < 1 || count < 0 || count > (int) engineInputLeft.size())
        return;
    std::copy (channels[0], channels[0] + count, engineInputLeft.begin());
    const float* right = numChannels >= 2 ? channels[1] : channels[0];
    std::copy (right, right + count, engineInputRight.begin());
}

void feedBlock (TapFeed& feed, const float* const* output, int numChannels, int count, float latency, bool feed2,
                bool feed4) noexcept
{
    if (count <= 0 || numChannels < 1)
        return;
    // Each tap is read once, so a change made by another thread during the block takes effect from
    // the next one.
    const std::int32_t tap2 = feed.tap2.load (std::memory_order_relaxed);
    const std::int32_t tapA = feed.tapA.load (std::memory_order_relaxed);
    const std::int32_t tapB = feed.tapB.load (std::memory_order_relaxed);
    // Besides its staging buffers, a feed may read the engine input copy, so the block has to fit
    // both.
    feed2 = feed2 && count <= (int) feed.staging2[0].size() && count <= (int) feed.engineInputLeft.size();
    feed4 = feed4 && count <= (int) feed.staging4[0].size() && count <= (int) feed.engineInputLeft.size();

    // Samples the probe did not write this block read as silence.
    const bool probeTapFed = (feed2 && TapFeed::isProbePoint (tap2)) ||
                             (feed4 && (TapFeed::isProbePoint (tapA) || TapFeed::isProbePoint (tapB)));
    if ((feed.probeWanted || probeTapFed) && count <= feed.probeCapacity())
    {
        // With a probed stage, only the part after probeCount is cleared: 500 samples written in a
        // block of 512 clears 500 to 511. Without one, the whole block is cleared, so old probe
        // data is not shown again.
        const int from = feed.probeStage >= 0 ? std::clamp ((int) feed.probeCount, 0, count) : 0;
        for (auto* array : { &feed.stageInputLeft, &feed.stageInputRight, &feed.stageShapedLeft, &feed.stageShapedRight,
                             &feed.stageOutputLeft, &feed.stageOutputRight })
            std::fill (array->begin() + from, array->begin() + count, 0.0f);
    }

    const int p0 = feed.alignIndex;
    const float* outLeft = output[0];
    const float* outRight = numChannels >= 2 ? output[1] : output[0];

    if (feed2)
    {
        // Delays the tap to meet the output: with a latency of 64, the engine input waits 64
        // samples, a stage tap with probe latency 20 waits 44, and the output itself waits 0.
        const Delay delay (latency - latencyOf (feed, tap2, latency));
        const auto source = sourceOf (feed, tap2, output, numChannels);
        auto& line = feed.alignDelay[0];
        for (int i = 0, p = p0; i < count; ++i, p = (p + 1) & alignMask)
        {
            const float v = (source.left[i] + source.right[i]) * 0.5f;
            // Stored even when no delay is active, so the line already holds recent samples if the
            // latency or the tap changes.
            line[(size_t) p] = v;
            feed.staging2[0][(size_t) i] = delay.active ? delay.read (line, p) : v;
            feed.staging2[1][(size_t) i] = numChannels < 2 ? outLeft[i] : (outLeft[i] + outRight[i]) * 0.5f;
        }
        feed.ring2.write2 (feed.staging2[0].data(), feed.staging2[1].data(), count);
    }

    if (feed4)
    {
        const float la = latencyOf (feed, tapA, latency), lb = latencyOf (feed, tapB, latency);
        // The pair is aligned to its later tap rather than to the output, which adds no more delay
        // than needed: latencies 0 and 64 delay A by 64 and B by 0.
        const float top = std::max (la, lb);
        const Delay delayA (top - la), delayB (top - lb);
        const auto a = sourceOf (feed, tapA, output, numChannels);
        const auto b = sourceOf (feed, tapB, output, numChannels);
        for (int side = 0; side < 2; ++side)
        {
            const float* fromA = side == 0 ? a.left : a.right;
            const float* fromB = side == 0 ? b.left : b.right;
            auto& lineA = feed.alignDelay[(size_t) (1 + side)];
            auto& lineB = feed.alignDelay[(size_t) (3 + side)];
            auto& intoA = feed.staging4[(size_t) side];
            auto& intoB = feed.staging4[(size_t) (2 + side)];
            for (int i = 0, p = p0; i < count; ++i, p = (p + 1) & alignMask)
            {
                lineA[(size_t) p] = fromA[i];
                lineB[(size_t) p] = fromB[i];
                intoA[(size_t) i] = delayA.active ? delayA.read (lineA, p) : fromA[i];
                intoB[(size_t) i] = delayB.active ? delayB.read (lineB, p) : fromB[i];
            }
        }
        feed.ring4.write4 (feed.staging4[0].data(), feed.staging4[1].data(), feed.staging4[2].data(),
                           feed.staging4[3].data(), count);
    }

    // Moved only after both feeds, which each start from p0, so that all lines stay in step. It
    // advances even when neither feed ran.
    feed.alignIndex = (p0 + count) & alignMask;
}

} // namespace shaper::analysis
