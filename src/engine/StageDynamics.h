#pragma once

#include "engine/StageId.h"

#include <array>
#include <cstdint>

namespace shaper
{

class CurvePlayer;

// One stage's curve on one sample: a transfer curve with dynamics off, or with dynamics on a level
// curve whose output-to-input ratio at the detector's peak envelope is applied as a gain. The
// kernel's per-block context for the step; it borrows the envelopes from the stage records and
// owns the block's level and gain meters. Audio thread only.
struct StageDynamics
{
    struct Settings
    {
        bool enabled = false;
        double releaseMul = 0.0;
        float asymBlend = 0.0f;
        int lookahead = 0;
        bool attackOn = false;
        double attackCoef = 0.0;
        bool sidechain = false;
    };

    // Where a stage's envelope pair lives: positive and negative, one value per channel.
    struct Envelopes
    {
        std::array<double, 2>* positive = nullptr;
        std::array<double, 2>* negative = nullptr;
    };

    static constexpr float ratioLimit = 15.848932f;
    static constexpr float envelopeFloor = 1.0e-4f;

    std::array<Settings, numStages> settings{};
    std::array<Envelopes, numStages> envelopes{};
    std::array<float, 2 * numStages> levelMeters{};
    std::array<float, 2 * numStages> gainMeters{};
    bool legacySign = false;

    // The stage level histogram; records nothing while `record` is null.
    void (*record) (void* owner, int stage, float value) noexcept = nullptr;
    void* recordOwner = nullptr;

    /** Meters start at 0 (level) and 1 (gain) for a block. */
    void resetMeters() noexcept;

    /** The shaped sample (see the type's comment); `advance` lets one evaluation step the player. */
    float shapeSample (CurvePlayer& player, bool layerActive, float detector, float sample, bool advance, int stage,
                       int channel, float overSlope) noexcept;

private:
    void histogram (int stage, float value) noexcept
    {
        if (record != nullptr)
            record (recordOwner, stage, value);
    }
};

} // namespace shaper
