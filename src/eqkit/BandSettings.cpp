/*
 * Merges incoming settings into a stored band field by field, so one bad value leaves its own
 * field as it was while the others still update. The type to run is worked out last from the
 * merged result.
 */
#include "eqkit/BandSettings.h"
#include "eqkit/BandTraits.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    constexpr std::int32_t typeCount = 64;
    constexpr std::int32_t structureCodes = 8;
    constexpr float gainLimitDb = 30.0f;

    bool inRange (std::int32_t value, std::int32_t count) noexcept
    {
        return value >= 0 && value < count;
    }

    void storeFinite (float& field, float value) noexcept
    {
        if (std::isfinite (value))
            field = value;
    }

    void storeClamped (float& field, float value, float low, float high) noexcept
    {
        // An infinite value is ignored, not clamped: a gain of 45 stores 30, but infinity keeps
        // the old gain.
        if (std::isfinite (value))
            field = std::clamp (value, low, high);
    }
} // namespace

void storeBandSettings (BandSettings& band, const BandParams& p) noexcept
{
    BandParams& s = band.stored;
    if (inRange (p.type, typeCount))
        band.primaryType = p.type;
    if (std::isfinite (p.ringphi))
        s.ringphi = wrapDegrees (p.ringphi);
    storeClamped (s.linka, p.linka, 0.0f, 1.0f);
    storeClamped (s.linkb, p.linkb, 0.0f, 1.0f);
    storeClamped (s.weight, p.weight, 0.0f, 1.0f);
    if (inRange (p.structure, structureCodes))
        s.structure = p.structure;
    if (p.phase == 0)
        s.phase = 0;
    // Frequency and Q are stored unclamped here; effectiveBandParams applies their limits when it
    // reads them.
    storeFinite (s.freq, p.freq);
    storeFinite (s.q, p.q);
    storeFinite (s.slope, p.slope);
    storeFinite (s.reservedB, p.reservedB);
    storeFinite (s.drive, p.drive);
    storeFinite (s.aux1, p.aux1);
    storeFinite (s.aux2, p.aux2);
    storeFinite (s.aux3, p.aux3);
    storeFinite (s.aux4, p.aux4);
    storeFinite (s.aux5, p.aux5);
    storeClamped (s.gain, p.gain, -gainLimitDb, gainLimitDb);
    if (inRange (p.blendtype, typeCount))
        s.blendtype = p.blendtype;
    storeClamped (s.blend, p.blend, 0.0f, 1.0f);
    s.reservedA = p.reservedA;
    s.on = p.on;
    // This has to follow the stores above, since it reads the merged types and blend, not the
    // incoming ones.
    s.type = effectiveType (band.primaryType, s.blendtype, s.blend);
}

} // namespace eqkit
