#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace scope::kit
{

// A Schmitt-style rising-edge trigger: it arms below minus the threshold and fires on a rise through
// plus the threshold, the threshold following a peak envelope of the signal. After a trigger it ignores
// a hold-off learned from the spacing of recent triggers, unless a sudden jump ends it early.
class EdgeTrigger
{
public:
    struct Params
    {
        /** The constants for a sample rate; the envelope falls by the same amount per second at any rate. */
        explicit Params (double sampleRate);

        float thresholdRatio = 0.08f;
        float envelopeDecay = 0.99995f;
        float holdFactor = 0.7f;
        int defaultHoldoff = 441;
        float minThreshold = 0.001f;
        float rearmJump = 1.5f;
    };

    static constexpr int maxHoldoff = 262144;

    /** Starts with the constants of 44.1 kHz. */
    EdgeTrigger();

    /** Takes new constants with the running state cleared and minHoldoff 0. */
    void setParams (const Params& newParams) noexcept;
    const Params& getParams() const noexcept { return params; }

    /** Clears the running state; keeps the constants and minHoldoff. */
    void reset() noexcept;

    /** The lowest hold-off in frames. */
    int minHoldoff = 0;

    /** Runs count samples; sink (std::int64_t frame) learns each trigger's frame counted from the last
        reset. Returns the number of triggers. */
    template <typename Sink>
    int process (const float* samples, int count, Sink&& sink) noexcept
    {
        int triggers = 0;
        for (int i = 0; i < count; ++i)
        {
            if (processSample (samples[i], i))
            {
                ++triggers;
                sink (lastTriggerFrame);
            }
        }
        framesSeen += count;
        return triggers;
    }

    float getEnvelope() const noexcept { return envelope; }
    bool isArmed() const noexcept { return armed; }
    int getHoldoffLeft() const noexcept { return holdoffLeft; }
    std::int64_t getLastTrigger() const noexcept { return lastTriggerFrame; }
    std::int64_t getFramesSeen() const noexcept { return framesSeen; }

private:
    /** One sample at index i of the current block; true when it triggers. */
    bool processSample (float x, int i) noexcept;

    Params params;
    float envelope = 0.0f;
    bool armed = false;
    int holdoffLeft = 0;
    std::int64_t lastTriggerFrame = -1;
    std::int64_t framesSeen = 0;
    std::int64_t intervals[4] = {};
    int intervalCount = 0;
    int intervalIndex = 0;
};

} // namespace scope::kit
