#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace shaper::ui
{

/** The label of each fold code in order ("SAW", "SINE", "TRI", "SQR", "STEP" for 0 to 4), "?" for
    a code outside the table; empty for a null list. [any thread] */
juce::StringArray foldLabels (const std::uint8_t* codes, int count);

/** The ring labels of a curve with the default fold bank: "SINE", "TRI", "SQR", "STEP", "SAW". */
juce::StringArray defaultRingLabels();

} // namespace shaper::ui
