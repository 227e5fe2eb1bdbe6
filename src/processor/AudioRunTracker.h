#pragma once

#include <cstdint>
#include <functional>

namespace shaper
{

/*  Whether audio blocks are flowing, as the message side sees it: the renderer counts its blocks,
    and the tracker notes the wall time at which it first saw the count move. Blocks count as
    flowing while that note is younger than a quarter second or two blocks, whichever is longer.
    Owned by the processor; asked on the message thread only (it keeps its note unguarded). The
    wall clock, in milliseconds, can be handed in (tests drive it by hand); without one it is the
    framework's high-resolution counter. */
class AudioRunTracker
{
public:
    static constexpr double minimumWindowMs = 250.0;

    /** [message thread] Notes a move of blockCount and tells whether blocks are flowing. */
    bool flowing (std::uint32_t blockCount, double sampleRate, int blockSize);

    /** [message thread] What flowing would answer now, without noting anything. */
    bool wouldCountFlowing (std::uint32_t blockCount, double sampleRate, int blockSize) const;

    /** [message thread] The wall clock to read, in milliseconds; empty for the default. */
    void setClock (std::function<double()> wallClockMs) { clock = std::move (wallClockMs); }

private:
    double nowMs() const;
    static double windowMs (double sampleRate, int blockSize);

    std::function<double()> clock;
    std::uint32_t lastCount = 0;
    double lastMoveMs = -1.0e9;
};

} // namespace shaper
