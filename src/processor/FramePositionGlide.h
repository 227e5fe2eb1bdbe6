#pragma once

namespace shaper
{

// The per-stage bookkeeping of frame-position changes: it remembers the last targets and how
// often they move, so that a position automated in small regular steps glides over about one
// step interval (smooth sweeps), while a single large jump, or a change after a rest, glides over
// the player's short glide length. Owned by the stage record; audio thread only.
class FramePositionGlide
{
public:
    static constexpr int countLimit = 1 << 30;

    struct Move
    {
        bool changed = false; // the targets moved this block
        bool jump = false;    // take the new position at once
        int glideSamples = 0; // otherwise glide over this many samples
    };

    /** [audio thread] One block of n samples with targets (x, y). window is the statistics window
        (100 ms at the player's rate), glideLength the player's own glide (5 ms); gridActive says
        whether the stage's player plays a frame grid; with legacy smoothing no statistics are
        kept and every change glides over glideLength. */
    Move update (float x, float y, int numSamples, int window, int glideLength, bool gridActive, bool legacy) noexcept;

    /** [audio thread] Forgets the targets: the next update takes its position at once. */
    void reset() noexcept { initialised = false; }

    int samplesSinceChange() const noexcept { return sinceChange; }
    float averageInterval() const noexcept { return average; }

private:
    bool initialised = false;
    float targetX = 0.0f;
    float targetY = 0.0f;
    int sinceChange = countLimit;
    float average = 0.0f;
};

} // namespace shaper
