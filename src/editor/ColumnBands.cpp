/*
 * Translates band numbers of the shown stage's column into parameter ids, and reads, weights and
 * writes those parameters. Bands count from the lowest frequency up while rows count the other
 * way, so band 0 sits on row index 2. A column digit of 0 means there is no column: ids come back
 * empty, stage lookups give -1 and the band count is 1. Reads go through the node fields; writes
 * are limited here, then snapped to the parameter's range.
 */
#include "editor/ColumnBands.h"

#include "engine/StageId.h"
#include "params/ChangeOrigin.h"
#include "params/EqNodeParam.h"
#include "params/ParamIds.h"

#include <cmath>

namespace shaper::ui
{
namespace
{
    // Linkwitz-Riley 4th-order magnitudes at r = f / crossover.
    float lowSide (float hz, float crossover) noexcept
    {
        // The floor on the crossover prevents a division by zero. At the crossover itself r is 1
        // and the result is 0.5.
        const float r = hz / juce::jmax (crossover, 1.0e-3f);
        const float r4 = r * r * r * r;
        return 1.0f / (1.0f + r4);
    }

    float highSide (float hz, float crossover) noexcept
    {
        // Complements lowSide, as the two add up to 1: at twice the crossover r4 is 16, giving
        // 16/17 here and 1/17 there.
        const float r = hz / juce::jmax (crossover, 1.0e-3f);
        const float r4 = r * r * r * r;
        return r4 / (1.0f + r4);
    }

    // Sets a band parameter as the editor's own change: snapped by its range, listeners notified.
    void writeBandValue (juce::RangedAudioParameter* parameter, float value)
    {
        if (parameter == nullptr)
            return;
        // This object lives until the function returns, so it spans the notification below.
        const ChangeOrigin origin (ChangeOrigin::userEdit);
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    }
} // namespace

int ColumnBands::columnDigit() const noexcept
{
    return onStage() ? stageColumnDigit (shownTarget.stage) : 0;
}

int ColumnBands::stageOfBand (int rowIndex) const noexcept
{
    const int column = columnDigit();
    // Row digits start at 1, and an index outside 0-2 lands on the nearest row.
    const int row = juce::jlimit (0, 2, rowIndex) + 1;
    for (int stage = 0; stage < eqtarget::numStageTargets; ++stage)
        if (column != 0 && stageColumnDigit (stage) == column && stageRowDigit (stage) == row)
            return stage;
    return -1;
}

int ColumnBands::bandCount() const
{
    if (!nodeFields.hasProcessor() || !onStage())
        return 1;
    // The stored choice counts from 0, so a raw value of 2 means three bands.
    return juce::jlimit (1, maxBands, (int) nodeFields.rawField (crossoverId (0), 0.0f) + 1);
}

float ColumnBands::crossoverFreq (int i) const
{
    // Id 0 is the band count, so crossover index 0 maps to id 1 and any other index to id 2.
    return nodeFields.rawField (crossoverId (i == 0 ? 1 : 2), 1000.0f);
}

juce::String ColumnBands::crossoverId (int which) const
{
    const int column = columnDigit();
    return column != 0 ? crossoverParamIdString (column, which) : juce::String();
}

juce::String ColumnBands::bandGainId (int band) const
{
    const int stage = stageOfBandIndex (band);
    return stage >= 0 ? stagePrefixString (stage) + "outGain" : juce::String();
}

float ColumnBands::bandGain (int band) const
{
    return nodeFields.rawField (bandGainId (band), 0.0f);
}

juce::String ColumnBands::bandSwitchId (int kind, int band) const
{
    const int column = columnDigit();
    if (column == 0)
        return {};
    return bandMuteSoloParamIdString (column, kind == 1, juce::jlimit (0, 2, 2 - band));
}

bool ColumnBands::isBandSoloed (int band) const
{
    return onStage() && nodeFields.rawField (bandSwitchId (0, band), 0.0f) > 0.5f;
}

bool ColumnBands::isBandMuted (int band) const
{
    return onStage() && nodeFields.rawField (bandSwitchId (1, band), 0.0f) > 0.5f;
}

float ColumnBands::bandWeight (int band, float hz) const
{
    const int bands = bandCount();
    if (bands < 2)
        return 1.0f;
    if (band <= 0)
        return lowSide (hz, crossoverFreq (0));
    if (bands == 2)
        return highSide (hz, crossoverFreq (0));
    // The middle band is the product of both slopes. With crossovers at 200 and 2000 Hz, a 200 Hz
    // tone weighs about 0.5 in the low and middle bands and 0.0001 in the high one.
    if (band == 1)
        return highSide (hz, crossoverFreq (0)) * lowSide (hz, crossoverFreq (1));
    return highSide (hz, crossoverFreq (1));
}

void ColumnBands::setBandGain (int band, float db)
{
    writeBandValue (nodeFields.parameterOf (bandGainId (band)), juce::jlimit (-48.0f, 48.0f, db));
}

void ColumnBands::setCrossover (int which, float hz)
{
    float low = 20.0f;
    float high = 20000.0f;
    if (which == 0)
    {
        // The second crossover limits the first just when three bands are in use: at 2200 Hz it
        // stops the first at 2000 Hz.
        if (bandCount() >= maxBands)
            high = crossoverFreq (1) / 1.1f;
    }
    else
        low = 1.1f * crossoverFreq (0);
    writeBandValue (nodeFields.parameterOf (crossoverId (which == 0 ? 1 : 2)),
                    juce::jlimit (low, juce::jmax (low, high), hz));
}

void ColumnBands::setBandSwitch (int kind, int band, bool on)
{
    auto* parameter = nodeFields.parameterOf (bandSwitchId (kind, band));
    if (parameter == nullptr)
        return;
    // Declared before the gesture begins, so it outlives the gesture's end as well as the value
    // change.
    const ChangeOrigin origin (ChangeOrigin::userEdit);
    eqnode::beginGesture (*parameter);
    parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    eqnode::endGesture (*parameter);
}

} // namespace shaper::ui
