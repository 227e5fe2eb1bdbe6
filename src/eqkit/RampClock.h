#pragma once

#include <cstdint>

namespace eqkit
{

// How long a band's smoothers ramp: as many control ticks as have passed since its settings last
// changed, up to a cap, so a host moving a setting at a steady rate gets straight ramps that end
// about when the next value arrives, while a lone change ramps over the whole cap. Several
// retargets within one frame all use the count from before the first. [the engine's thread]
class RampClock
{
public:
    static constexpr std::int32_t longAgo = 1 << 24;

    /** One control tick of an updating band; saturates at longAgo. */
    void tick() noexcept
    {
        if (ticksSinceChange < longAgo)
            ++ticksSinceChange;
    }

    /** The band settled or was reset hard: its last change counts as long ago. */
    void settle() noexcept { ticksSinceChange = longAgo; }

    /** A hard reset in the given frame: the last change counts as long ago, also for the
        retargets that follow within this frame. */
    void restart (std::uint64_t frame) noexcept
    {
        ticksSinceChange = longAgo;
        savedTicks = longAgo;
        lastRetargetFrame = frame;
    }

    /** Whether the next retarget in this frame is the frame's first. */
    bool firstInFrame (std::uint64_t frame) const noexcept { return frame != lastRetargetFrame; }

    /** Before a retarget in the given frame: the first of a frame saves the count, later ones
        put it back. */
    void beginRetarget (std::uint64_t frame) noexcept
    {
        if (frame != lastRetargetFrame)
        {
            savedTicks = ticksSinceChange;
            lastRetargetFrame = frame;
        }
        else
        {
            ticksSinceChange = savedTicks;
        }
    }

    /** After the retarget: 0 when a target differs from those held before this frame's first. */
    void endRetarget (bool targetsChanged) noexcept { ticksSinceChange = targetsChanged ? 0 : savedTicks; }

    /** The ramp length in ticks for a cap: max(1, min(ticks since change, cap)). */
    std::int32_t rampTicks (std::int32_t cap) const noexcept
    {
        const std::int32_t ticks = ticksSinceChange < cap ? ticksSinceChange : cap;
        return ticks < 1 ? 1 : ticks;
    }

    std::int32_t ticks() const noexcept { return ticksSinceChange; }

private:
    std::int32_t ticksSinceChange = longAgo;
    std::int32_t savedTicks = longAgo;
    std::uint64_t lastRetargetFrame = ~std::uint64_t{ 0 };
};

} // namespace eqkit
