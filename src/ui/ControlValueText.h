#pragma once

#include "chain/algo/AlgoParam.h"

#include <juce_core/juce_core.h>

namespace shaper::slotwin
{

/** The decimals a continuous control without a special unit shows: 2 when its displayed span is at
    most 2, 1 when at most 40, else -1 for the general form (at most six significant digits). */
int valueDecimals (const algo::AlgoParam& control);

/** The short text next to a control for its plain value, in the form its unit asks for (seconds or
    milliseconds, hertz or kilohertz, decibels with "-inf dB" at -96 and below, quantize steps,
    soft-edge percentages, else a number with the unit). Pure. */
juce::String formatValue (const algo::AlgoParam& control, float value);

} // namespace shaper::slotwin
