#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace eqkit
{

// The waypoints a section passes on its way from one filter type's shape to another's: the number
// of points including start and end (2 to 8) and, for each inner point in order, its shape kind
// and damping mode. A plain value; the table behind morphPathFor is constant data, any thread.
struct MorphPath
{
    static constexpr int maxPoints = 8;

    // Shape kinds of an inner point.
    static constexpr std::int8_t asStart = 0;
    static constexpr std::int8_t asEnd = 1;
    static constexpr std::int8_t lowPassShape = 2;
    static constexpr std::int8_t highPassShape = 3;
    static constexpr std::int8_t bandPassShape = 4;
    static constexpr std::int8_t notchShape = 5;
    static constexpr std::int8_t identityShape = 6;
    static constexpr std::int8_t lowPassUnityCentre = 7;
    static constexpr std::int8_t highPassUnityCentre = 8;

    // Damping modes of an inner point.
    static constexpr std::int8_t middleDamping = 0;
    static constexpr std::int8_t butterworthDamping = 1;
    static constexpr std::int8_t bellDamping = 2;

    struct Waypoint
    {
        std::int8_t kind = 0;
        std::int8_t damping = 0;
    };

    std::int32_t count = 2;
    std::array<Waypoint, maxPoints - 2> inner{};
};

/** The Q class of the path table: 0 up to Q 1.5 (and NaN), 1 up to 3, 2 above. */
int morphQClass (double q) noexcept;

/** The path from ownType to blendType for a gain sign (NaN counts as non-negative) and Q class;
    straight when fixedPath is set, the types are equal or either is above 7. Pure; any thread. */
MorphPath morphPathFor (std::int32_t ownType, std::int32_t blendType, double gainDb, double q,
                        bool fixedPath = false) noexcept;

} // namespace eqkit
