#pragma once

#include <cstdint>

namespace shaper
{

/*  The message side's record of how far the audio side has handed a grid-mode stage's frame set
    to its player: the applied mask (16 bits, -1 when complete), the frames revision it refers to
    and the ticks counted while it is incomplete. */
struct GridHandover
{
    static constexpr std::int32_t complete = -1;

    std::uint8_t flags = 0;
    std::int32_t mask = 0;
    std::int32_t framesRevision = 0;
    std::int32_t counter = 0;
};

/*  What the grid synchronisation last saw of a stage: whether it had a saved frame, the nearest
    saved frame, the frame whose node counts and controls were last applied (-1 for none) and
    whether the grid sat on the ghost. */
struct GridBookkeeping
{
    bool hadSavedFrame = false;
    std::int32_t lastNearest = 0;
    std::int32_t lastApplied = 0;
    bool lastOnGhost = false;
};

/*  Where the audio side last blended a stage's frames into its base table: X and Y (X below 0 for
    never), the bank revision, and two words kept clear. Audio thread only. */
struct GridPosition
{
    float x = -1.0f;
    float y = 0.0f;
    std::int32_t bankRevision = 0;
    std::int32_t reserved[2]{};
};

} // namespace shaper
