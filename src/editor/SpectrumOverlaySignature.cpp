/*
 * Folds the state the overlay's picture depends on into one 64-bit number, so two results can be
 * compared to see whether any of it changed. The order of the adds is part of the result. A stage
 * target also mixes in the crossovers and the nodes of the column's band stages, with pre off and
 * on.
 */
#include "editor/SpectrumOverlay.h"

#include <cstring>

namespace shaper::ui
{
namespace
{
    // FNV-1a over the bits of each value, so any change to one shows.
    struct SignatureHash
    {
        std::uint64_t value = 0xcbf29ce484222325ull;

        void add (float v) noexcept
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &v, sizeof (bits));
            value = (value ^ bits) * 0x100000001b3ull;
        }
    };
} // namespace

std::uint64_t SpectrumOverlay::signature (bool motionInFlight, double nowMs) const
{
    SignatureHash hash;
    const int bands = columnBands.bandCount();
    hash.add ((float) bands);
    if (isStageTarget())
    {
        hash.add (columnBands.crossoverFreq (0));
        hash.add (columnBands.crossoverFreq (1));
    }
    for (int band = bands - 1; band >= 0; --band)
    {
        hash.add (columnBands.bandGain (band));
        hash.add (columnBands.isBandSoloed (band) ? 1.0f : 0.0f);
        hash.add (columnBands.isBandMuted (band) ? 1.0f : 0.0f);
    }
    hash.add ((float) (hover.on ? nodeAt (hover.mouse) : -1));
    hash.add ((float) target.stage);
    hash.add (isStageTarget() && target.pre ? 1.0f : 0.0f);
    // While something moves, the clock joins in, so the number changes from one millisecond to the
    // next even if no value does. The low 16 bits wrap after 65536 ms and fit a float exactly.
    if (motionInFlight)
        hash.add ((float) ((std::uint32_t) nowMs & 0xffffu));

    const auto addNodes = [&hash, this] (Target t)
    {
        for (int node = 0; node < eqtarget::nodeCountOf (t); ++node)
        {
            hash.add (nodeFields.cachedGain (t, node));
            hash.add (nodeFields.cachedFreq (t, node));
            hash.add (nodeFields.cachedQ (t, node));
        }
    };
    if (isStageTarget())
    {
        for (int band = 0; band < bands; ++band)
            if (const int stage = columnBands.stageOfBandIndex (band); stage >= 0)
                for (const bool pre : { false, true })
                    addNodes ({ stage, pre });
    }
    // The edited EQ itself, which a detail filter has no band stage for.
    addNodes (target);
    return hash.value;
}

} // namespace shaper::ui
