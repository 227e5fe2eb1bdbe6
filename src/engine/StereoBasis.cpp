/*
 * Turns a stage's angle and spread into a matrix pair and joins the pairs of neighbouring stages
 * into one step. refresh must run after a change of angle or spread, because the other functions
 * read only the stored results. boundary handles the transparent ends and leaves two real stages
 * to between, which returns the raised identity flag for a shared basis and otherwise multiplies
 * through compose.
 */
#include "engine/StereoBasis.h"

#include <array>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float radiansPerUnit = 0.7853982f;
    constexpr float spreadRadians = 1.2217305f;
    constexpr float wholeTolerance = 1.0e-4f;
    constexpr int positions = 8;

    struct WholeRow
    {
        std::array<float, 4> encode, decode;
    };

    constexpr std::array<WholeRow, positions> wholeTable{ {
        { { 1.0f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 1.0f } },
        { { 0.5f, 0.5f, -0.5f, 0.5f }, { 1.0f, -1.0f, 1.0f, 1.0f } },
        { { 0.0f, 1.0f, -1.0f, 0.0f }, { 0.0f, -1.0f, 1.0f, 0.0f } },
        { { -0.5f, 0.5f, -0.5f, -0.5f }, { -1.0f, -1.0f, 1.0f, -1.0f } },
        { { -1.0f, 0.0f, 0.0f, -1.0f }, { -1.0f, 0.0f, 0.0f, -1.0f } },
        { { -0.5f, -0.5f, 0.5f, -0.5f }, { -1.0f, 1.0f, -1.0f, -1.0f } },
        { { 0.0f, -1.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, -1.0f, 0.0f } },
        { { 0.5f, -0.5f, 0.5f, 0.5f }, { 1.0f, 1.0f, -1.0f, 1.0f } },
    } };

    StereoBoundary matrix (float m0, float m1, float m2, float m3, bool identity) noexcept
    {
        return { m0, m1, m2, m3, identity };
    }

    StereoBoundary fromRow (const std::array<float, 4>& m, bool identity) noexcept
    {
        return matrix (m[0], m[1], m[2], m[3], identity);
    }
} // namespace

void StageBasis::refresh (float newAngle, float newSpread, bool angleGliding) noexcept
{
    angle = newAngle;
    spread = newSpread;

    const float nearest = std::round (newAngle);
    // The table needs exactly neutral spread and a resting angle within 1e-4 of 0..8. Negative
    // whole angles such as -1 are computed instead.
    if (newSpread == 0.5f && !angleGliding && std::abs (newAngle - nearest) <= wholeTolerance && nearest >= 0.0f &&
        nearest <= (float) positions)
    {
        // The modulo folds angle 8 onto row 0, so 8 and 0 share the identity row.
        wholePosition = (int) nearest % positions;
        const auto& row = wholeTable[(size_t) wholePosition];
        encode = fromRow (row.encode, wholePosition == 0);
        decode = fromRow (row.decode, wholePosition == 0);
        return;
    }

    wholePosition = -1;
    const float t = newAngle * radiansPerUnit;
    const float c = std::cos (t), s = std::sin (t);
    if (newSpread == 0.5f)
    {
        // The factor g scales encode and 1/g scales decode, so their product stays the identity.
        // At angle 1, t is 45 degrees, g is 0.7071 and g * c is 0.5, as in row 1 of the table.
        const float s2 = std::sin (2.0f * t);
        const float g = 1.0f / std::sqrt (1.0f + s2 * s2);
        encode = matrix (g * c, g * s, -g * s, g * c, false);
        decode = matrix (c / g, -s / g, s / g, c / g, false);
        return;
    }

    // Spread 0..1 gives p within plus or minus 35 degrees. That keeps c2p at 0.34 or more, so the
    // division below stays finite.
    const float p = (newSpread - 0.5f) * spreadRadians;
    const float s2t = std::sin (2.0f * t), c2p = std::cos (2.0f * p);
    const float u = std::sqrt (1.0f - std::sin (2.0f * p) * std::cos (2.0f * t) + s2t * s2t * c2p * c2p);
    const float minus = t - p, plus = t + p;
    encode = matrix (std::cos (minus) / u, std::sin (minus) / u, -std::sin (plus) / u, std::cos (plus) / u, false);
    // The determinant of encode is c2p / (u * u), so its inverse carries the factor u / c2p.
    const float d = u / c2p;
    decode = matrix (d * std::cos (plus), -d * std::sin (minus), d * std::sin (plus), d * std::cos (minus), false);
}

bool StageBasis::sameBasis (const StageBasis& a, const StageBasis& b) noexcept
{
    // The second test lets angles 0 and 8 match although their floats differ. Computed matrices
    // hold -1 and match only on equal angle and spread.
    return (a.angle == b.angle && a.spread == b.spread) || (a.wholePosition >= 0 && a.wholePosition == b.wholePosition);
}

StereoBoundary StageBasis::between (const StageBasis& a, const StageBasis& b) noexcept
{
    if (sameBasis (a, b))
        return {};
    return compose (a.decode, b.encode);
}

StereoBoundary StageBasis::compose (const StereoBoundary& d, const StereoBoundary& e) noexcept
{
    // The product is e times d, in that order, because d acts on the signal first.
    return matrix (e.m0 * d.m0 + e.m1 * d.m2, e.m0 * d.m1 + e.m1 * d.m3, e.m2 * d.m0 + e.m3 * d.m2,
                   e.m2 * d.m1 + e.m3 * d.m3, false);
}

StereoBoundary StageBasis::boundary (const StageBasis* a, const StageBasis* b) noexcept
{
    if (a != nullptr && b != nullptr)
        return between (*a, *b);
    if (a != nullptr)
        return a->wholePosition == 0 ? StereoBoundary{} : a->decode;
    if (b != nullptr)
        return b->wholePosition == 0 ? StereoBoundary{} : b->encode;
    return {};
}

} // namespace shaper
