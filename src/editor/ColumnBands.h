#pragma once

#include "editor/EqNodeFields.h"

namespace shaper::ui
{

// The frequency bands of the column the spectrum overlay's stage target sits in, as processor
// parameters: how many there are, the crossovers between them, each band stage's output gain and
// its solo and mute switches. A detail filter has one band and no column. Owned by the spectrum
// overlay, reading its target; message thread.
class ColumnBands
{
public:
    using Target = eqtarget::Target;
    static constexpr int maxBands = 3;

    ColumnBands (const EqNodeFields& fields, const Target& target) noexcept
        : nodeFields (fields)
        , shownTarget (target)
    {
    }

    /** The column digit 1-4 of the target's stage; 0 on a detail filter. */
    int columnDigit() const noexcept;
    /** The stage on a row index 0-2 of the target's column, or -1. */
    int stageOfBand (int rowIndex) const noexcept;
    /** The stage of band i (0 the lowest), or -1. */
    int stageOfBandIndex (int band) const noexcept { return stageOfBand (2 - band); }
    int bandCount() const;
    float crossoverFreq (int i) const;
    /** "bands" (0), crossover 1 (1) or crossover 2 (2) of the target's column. */
    juce::String crossoverId (int which) const;
    juce::String bandGainId (int band) const;
    float bandGain (int band) const;
    bool isBandSoloed (int band) const;
    bool isBandMuted (int band) const;
    /** Solo (kind 0) or mute (kind 1) of band i. */
    juce::String bandSwitchId (int kind, int band) const;
    /** The crossover magnitudes of band i at f. */
    float bandWeight (int band, float hz) const;

    /** The band stage's output gain, clamped to +-48 dB (no gesture or step of its own). */
    void setBandGain (int band, float db);
    /** Crossover 1 (which 0) or 2, kept apart by 1.1 (no gesture or step of its own). */
    void setCrossover (int which, float hz);
    /** Solo (kind 0) or mute (kind 1) of band i, in a gesture of its own. */
    void setBandSwitch (int kind, int band, bool on);

private:
    bool onStage() const noexcept { return eqtarget::isStage (shownTarget); }

    const EqNodeFields& nodeFields;
    const Target& shownTarget;
};

} // namespace shaper::ui
