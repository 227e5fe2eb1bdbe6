#pragma once

namespace shaper
{

/** A stage's two curve layers, by index into its layers and players: A is the curve the stage
    plays, B its second curve. */
inline constexpr int layerA = 0;
inline constexpr int layerB = 1;

} // namespace shaper
