#pragma once

#include "engine/AudioRateSettings.h"

#include <array>
#include <cstdint>

namespace shaper::model
{
class CurveModel;
}

namespace shaper
{

// What one stage layer keeps between blocks for its audio-rate settings: where the four audio-rate
// algorithms sit in the layer's chain (and for which chain), the position maps of the placed ones
// with their key, and the colour and rate its coefficients were computed for. Owned by the stage,
// used on the audio thread only; nothing here allocates.
struct AudioRateLayerCache
{
    static constexpr int algorithmCount = 4;
    static constexpr int subIndex = 0, breathIndex = 1, jitterIndex = 2, erodeIndex = 3;
    static constexpr int maxPlacedPerKind = 8;
    static constexpr std::uint64_t mapKeySeed = 0x14650FB0739D0383ull;
    static const char* const algorithmIds[algorithmCount];

    /** [audio thread] Steps 2.1-2.3 of a block for this layer: finds (or reuses) the operation
        indices, restarts the settings and copies the controls of the first op of each algorithm,
        and rebuilds the position maps when their key changed; the map pointers follow the present
        flags. */
    void readSettings (const model::CurveModel& layer, AudioRateSettings& settings) noexcept;

    /** [audio thread] readSettings would find the indices valid, leave the maps absent and copy
        into the settings exactly the bits they hold already. */
    bool wouldReadTheSame (const model::CurveModel& layer, const AudioRateSettings& settings) const noexcept;

    /** [audio thread] Recomputes the coefficients when the colour or the rate differs from those of
        the last computation (exact comparison); true when it did. */
    bool updateCoefficients (AudioRateCoefficients& coefficients, float breathColor, double oversampledRate,
                             int oversamplingFactor) noexcept;

    /** [audio thread] The next update recomputes the coefficients. */
    void forgetCoefficients() noexcept;

    /** The 64-bit FNV-1a step over one 32-bit word. */
    static std::uint64_t foldWord (std::uint64_t hash, std::uint32_t word) noexcept;

    std::array<std::int32_t, algorithmCount> opIndex{ -1, -1, -1, -1 };
    // The chain the indices were found for, by the layer model's chain id: a chain id is never
    // given twice, while a new chain may well take a freed one's address.
    std::uint64_t indexChainId = 0;
    std::int32_t indexOpCount = -1;
    bool placed = false;

    std::uint64_t mapKey = 0;
    std::array<float, AudioRateSettings::mapPoints> subMap{};
    std::array<float, AudioRateSettings::mapPoints> breathMap{};
    bool subMapPresent = false;
    bool breathMapPresent = false;

    float coefficientColor = -1.0f;
    double coefficientRate = 0.0;

private:
    struct PlacedOp
    {
        std::int32_t index = 0;
        float lo = 0.0f, hi = 0.0f, edge = 0.0f, value = 0.0f;
    };

    bool indicesStillValid (const model::CurveModel& layer) const noexcept;
    // Hands each settings field readSettings copies, with the value it copies, to visit.
    template <typename Visit>
    void visitControls (const model::CurveModel& layer, AudioRateSettings& settings, Visit&& visit) const noexcept;
    void findIndices (const model::CurveModel& layer) noexcept;
    void updateMaps (const model::CurveModel& layer) noexcept;
    static void buildMap (std::array<float, AudioRateSettings::mapPoints>& map, const PlacedOp* ops,
                          int count) noexcept;
};

} // namespace shaper
