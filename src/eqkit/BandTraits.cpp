/*
 * Answers grouping and comparison questions about a band's settings and sections, keeping no state
 * between calls. settingsEqual works out the effective type itself, whereas channelAudible and
 * ringAnglesAgree take the type they are given as already effective. Both ringAnglesAgree
 * overloads run one template and differ only in how they reach a band's parameters.
 */
#include "eqkit/BandTraits.h"

#include <cmath>
#include <cstring>

namespace eqkit
{

namespace
{
    std::uint32_t bitsOf (float value) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    bool sameBits (float a, float b) noexcept
    {
        return bitsOf (a) == bitsOf (b);
    }
} // namespace

std::uint8_t typeFamily (std::uint32_t type) noexcept
{
    switch (type)
    {
    case 0:
    case 1:
    case 2:
    case 8:
        return 0;
    case 3:
    case 4:
        return 1;
    case 5:
    case 6:
        return 2;
    case 15:
        return 3;
    case 7:
    case 12:
    case 13:
    case 14:
        return 4;
    default:
        return 5;
    }
}

float wrapDegrees (float angle) noexcept
{
    if (std::isnan (angle))
        return 0.0f;

    // Below this limit the loops further down run at most 2913 times (1048576 / 360, rounded up).
    constexpr float largeAngle = 1048576.0f; // 2^20
    if (std::abs (angle) >= largeAngle)
    {
        if (std::isinf (angle))
            return 0.0f;
        angle = std::fmod (angle, 360.0f);
        // std::fmod keeps the sign of its argument, so a negative multiple of 360 leaves -0 here;
        // the literal turns it into +0.
        if (angle == 0.0f)
            return 0.0f;
    }

    while (angle >= 360.0f)
        angle -= 360.0f;
    while (angle < 0.0f)
        angle += 360.0f;
    // A tiny negative angle such as -1e-6 rounds to exactly 360 when 360 is added, which lies
    // outside the half-open range and so becomes 0.
    return angle == 360.0f ? 0.0f : angle;
}

bool settingsEqual (const BandParams& a, const BandParams& b) noexcept
{
    return effectiveType (a.type, a.blendtype, a.blend) == effectiveType (b.type, b.blendtype, b.blend) &&
           a.blendtype == b.blendtype && a.structure == b.structure && a.phase == b.phase &&
           a.reservedA == b.reservedA && sameBits (a.freq, b.freq) && sameBits (a.gain, b.gain) &&
           sameBits (a.q, b.q) && sameBits (a.slope, b.slope) && sameBits (a.ringphi, b.ringphi) &&
           sameBits (a.linka, b.linka) && sameBits (a.linkb, b.linkb) && sameBits (a.weight, b.weight) &&
           sameBits (a.reservedB, b.reservedB) && sameBits (a.drive, b.drive) && sameBits (a.aux1, b.aux1) &&
           sameBits (a.aux2, b.aux2) && sameBits (a.aux3, b.aux3) && sameBits (a.aux4, b.aux4) &&
           sameBits (a.aux5, b.aux5) && sameBits (a.blend, b.blend);
}

bool channelAudible (std::int32_t type, float amount) noexcept
{
    const bool fades = (type >= 0 && type <= 6) || type == 8 || type == 15;
    // At an amount of 0.3 a bell (0) is heard but an all-pass (7) is not. A NaN fails both
    // comparisons and counts as not heard.
    return fades ? amount > 0.0f : amount >= 0.5f;
}

namespace
{
    template <typename SettingsOf>
    bool anglesAgree (std::int32_t count, SettingsOf&& settingsOf) noexcept
    {
        bool found = false;
        float angle = 0.0f;
        for (std::int32_t b = 0; b < count; ++b)
        {
            const BandParams& p = settingsOf (b);
            const float first = p.weight * p.linka;
            const float second = p.weight * p.linkb;
            // Equal amounts treat both channels alike, so the angle has no say. Weight 0 falls
            // under this too, since both products are then 0.
            if (!p.on || first == second)
                continue;
            const bool fades = (p.type >= 0 && p.type <= 6) || p.type == 8 || p.type == 15;
            // A switching type at 0.9 and 0.6 is on in both channels and is skipped; at 0.9 and
            // 0.2 it is on in one only, so its angle counts.
            if (!fades && (first >= 0.5f) == (second >= 0.5f))
                continue;
            float a = std::fmod (p.ringphi, 360.0f);
            if (a < 0.0f)
                a += 360.0f;
            if (a >= 360.0f)
                a = 0.0f;
            if (found && a != angle)
                return false;
            found = true;
            angle = a;
        }
        return true;
    }
} // namespace

bool ringAnglesAgree (const BandParams* stored, std::int32_t count) noexcept
{
    return anglesAgree (count, [stored] (std::int32_t b) -> const BandParams& { return stored[b]; });
}

bool ringAnglesAgree (const BandSettings* bands, std::int32_t count) noexcept
{
    return anglesAgree (count, [bands] (std::int32_t b) -> const BandParams& { return bands[b].stored; });
}

bool isIdentitySection (std::int32_t structure, const SectionCoefficients& section) noexcept
{
    if (!section.isIdentity())
        return false;
    return structure != static_cast<std::int32_t> (Structure::tdf2) || (section.c0 == 0.0f && section.c1 == 0.0f);
}

} // namespace eqkit
