/*
 * Turns a sample stream into trigger frames. Each sample updates the peak envelope, then counts
 * down or ends the hold-off, then arms or fires. A trigger after an earlier one stores their
 * spacing in a ring of four, which sets the next hold-off. process moves framesSeen on only after
 * a whole block, so within it a frame number is framesSeen plus the index.
 */
#include "scope/EdgeTrigger.h"

namespace scope::kit
{

EdgeTrigger::Params::Params (double sampleRate)
{
    // The same fall per second at every rate; 0.99995 per frame is the 48 kHz figure.
    if (sampleRate > 0.0 && sampleRate != 48000.0)
        envelopeDecay = (float) std::pow ((double) 0.99995f, 48000.0 / sampleRate);
    defaultHoldoff = (int) std::lround (sampleRate * 10.0 / 1000.0);
}

EdgeTrigger::EdgeTrigger()
    : params (44100.0)
{
}

void EdgeTrigger::setParams (const Params& newParams) noexcept
{
    params = newParams;
    minHoldoff = 0;
    reset();
}

void EdgeTrigger::reset() noexcept
{
    envelope = 0.0f;
    armed = false;
    holdoffLeft = 0;
    lastTriggerFrame = -1;
    framesSeen = 0;
    intervalCount = 0;
    intervalIndex = 0;
}

bool EdgeTrigger::processSample (float x, int i) noexcept
{
    // An infinity would stay in the envelope for good, since multiplying it by the decay leaves it
    // infinite.
    if (!std::isfinite (x))
        x = 0.0f;

    const float prev = envelope;
    envelope = std::max (std::abs (x), prev * params.envelopeDecay);
    const float threshold = std::max (params.minThreshold, envelope * params.thresholdRatio);

    if (holdoffLeft > 0)
    {
        // A sudden jump well above the envelope is a new event: it ends the hold-off at once.
        if (params.rearmJump > 0.0f && prev > params.minThreshold && std::abs (x) >= prev * params.rearmJump)
        {
            holdoffLeft = 0;
            armed = false;
        }
        else
        {
            --holdoffLeft;
            armed = false;
            return false;
        }
    }

    if (!armed)
    {
        armed = x < -threshold;
        return false;
    }
    if (x < threshold)
        return false;

    const std::int64_t t = framesSeen + i;
    std::int64_t holdoff = 0;
    if (lastTriggerFrame >= 0)
    {
        intervals[intervalIndex] = t - lastTriggerFrame;
        intervalIndex = (intervalIndex + 1) % 4;
        intervalCount = std::min (4, intervalCount + 1);
        const std::int64_t shortest = *std::min_element (intervals, intervals + intervalCount);
        // The cast truncates: a shortest spacing of 1000 with factor 0.7f, which is slightly below
        // 0.7, gives 699 frames.
        holdoff = (std::int64_t) ((double) params.holdFactor * (double) shortest);
        // The cap is applied last, so it wins over a larger minHoldoff and the result fits an int.
        holdoff = std::min (std::max (holdoff, (std::int64_t) minHoldoff), (std::int64_t) maxHoldoff);
    }
    else
    {
        holdoff = std::min (std::max (params.defaultHoldoff, minHoldoff), maxHoldoff);
    }
    holdoffLeft = (int) holdoff;
    lastTriggerFrame = t;
    armed = false;
    return true;
}

} // namespace scope::kit
