#pragma once

namespace shaper
{

// One stereo quantity of a stage (its angle, period 8, or its separation) gliding to its parameter
// value: a linear glide whose length stretches to 1.25 times the spacing of automation steps that
// arrive in small regular changes, so that they join up. Kept in the stage record; audio thread.
struct StereoGlide
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    int idle = 0;
    float interval = 0.0f;

    struct Rules
    {
        /** 8 for the angle (differences taken as the IEEE remainder), 0 for a plain value. */
        float period;
        /** A jump at least this large drops the spacing estimate. */
        float jumpThreshold;
    };

    static constexpr Rules angleRules{ 8.0f, 0.5f };
    static constexpr Rules separationRules{ 0.0f, 0.25f };

    /** Once per block with the parameter value d. When the glides are primed and the block is
        stereo a new target starts a glide of at least `length` samples; otherwise the value jumps.
        `idleLimit` is the 100 ms count. */
    void retarget (float d, bool glide, int length, int idleLimit, const Rules& rules) noexcept;

    /** After the block's n samples: the idle counter moves on, capped at the 100 ms count + 1. */
    void passBlock (int n, int idleLimit) noexcept;

    /** One sample of the glide; the last step lands on the target. */
    void advance() noexcept
    {
        if (remaining <= 0)
            return;
        if (--remaining == 0)
            current = target;
        else
            current += step;
    }

    bool isGliding() const noexcept { return remaining > 0; }
};

} // namespace shaper
