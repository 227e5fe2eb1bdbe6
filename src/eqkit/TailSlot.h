#pragma once

#include <cstdint>

namespace eqkit
{

// One switch-over tail of a band: the old filter handed over when the band changed what it runs,
// kept producing its output while its fade falls from 1 to 0, with the input share it was given,
// an optional retirement cubic that ends it early, and the stereo frame its state is held in.
// Its coefficients and states live in the engine's tail storage. A plain value; [the engine's thread].
struct TailSlot
{
    bool active = false;
    std::uint8_t kind = 0; // 0 section filter, 2 drive filter
    std::uint8_t structureCode = 0;
    std::uint8_t sectionCount = 0;
    std::uint8_t secondSetMode = 0; // 0 none, 1 second channel on the second set, 2 both
    std::int32_t age = 0;
    float weight = 0.0f;
    float fade = 1.0f;
    float spawnShare = 0.0f;
    float olderSumAtSpawn = 0.0f;
    bool curve = false;
    std::int32_t curveCounter = 0;
    std::int32_t curveLength = 1;
    double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
    bool rotated = false;
    double m00 = 1.0, m01 = 0.0, m10 = 0.0, m11 = 1.0;

    /** What the slot adds to the band's output level: fade x weight. */
    float contribution() const noexcept { return fade * weight; }
};

// The dry share that stands in for a transparent band's output or for a tail not kept.
struct DirectTail
{
    bool active = false;
    float gain = 0.0f;
    float fade = 0.0f;
    std::int32_t counter = 0;

    float contribution() const noexcept { return active ? fade * gain : 0.0f; }
};

// The crossfade of a stereo-mode change: a drive filter that cannot be carried into the new
// coordinates exactly keeps running in its old frame while it fades out.
struct StereoTransition
{
    bool active = false;
    std::int32_t counter = 0;
    float fade = 1.0f;
    double m00 = 1.0, m01 = 0.0, m10 = 0.0, m11 = 1.0;
    std::int32_t tailIndex = -1; // the tail slot (4 band + k) it belongs to, or -1

    /** Back at rest: inactive, counter 0, fade 1, identity, no tail. */
    void rest() noexcept { *this = StereoTransition{}; }
};

} // namespace eqkit
