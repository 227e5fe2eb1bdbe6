#pragma once

namespace shaper
{

// A stage gain (drive or output) gliding in decibels: two one-pole stages move once every 16
// samples and the gain is interpolated linearly in between. It lands exactly on the target's gain
// once both poles are within the tolerance, then stops. With `decibels` clear it smooths a plain
// value (the over-slope amount) with its own tolerance. Kept in the stage record; audio thread.
struct TwoPoleSmoother
{
    static constexpr int segment = 16;
    static constexpr float gainTolerance = 0.001f;
    static constexpr float plainTolerance = 1.0e-4f;

    float coefficient = 1.0f;
    float target = 0.0f;
    float firstPole = 0.0f;
    float secondPole = 0.0f;
    float exactGain = 1.0f;
    float current = 1.0f;
    float step = 0.0f;
    int remaining = 0;
    bool active = false;
    bool converged = false;
    bool decibels = true;

    /** Sets the value at once (poles, target and current), at rest. */
    void snap (float value, float exactValue) noexcept;

    /** A new target (dB, or the plain value) with its exact gain; starts moving. */
    void setTarget (float value, float exactValue) noexcept;

    /** One sample; nothing happens while not active. Inline: the kernel steps the moving
        smoothers every sample, and the poles move only every 16th. */
    void advance() noexcept
    {
        if (!active)
            return;
        if (remaining > 0)
        {
            current += step;
            if (--remaining == 0 && converged)
            {
                current = exactGain;
                active = converged = false;
                step = 0.0f;
            }
            return;
        }
        movePoles();
    }

    /** advance() `count` times, values[k] = scale x the value after the (k + 1)th step: the same
        values, a segment's steps taken in a loop of their own. */
    void advanceInto (float* values, int count, float scale) noexcept
    {
        int k = 0;
        while (k < count)
        {
            if (!active)
            {
                const float held = scale * current;
                for (; k < count; ++k)
                    values[k] = held;
                return;
            }
            if (remaining == 0)
            {
                movePoles();
                values[k++] = scale * current;
                continue;
            }
            const int steps = remaining < count - k ? remaining : count - k;
            float value = current;
            for (int j = 0; j < steps; ++j)
            {
                value += step;
                values[k + j] = scale * value;
            }
            current = value;
            remaining -= steps;
            k += steps;
            if (remaining == 0 && converged)
            {
                current = exactGain;
                active = converged = false;
                step = 0.0f;
                values[k - 1] = scale * current;
            }
        }
    }

    bool isMoving() const noexcept { return active; }

private:
    /** The step of advance that moves the poles and starts the next segment. */
    void movePoles() noexcept;
};

} // namespace shaper
