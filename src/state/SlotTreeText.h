#pragma once

#include <juce_core/juce_core.h>

namespace shaper::slot::treeText
{

// The number texts inside "SLOT" trees ("wheel", "p", "ov"). Stored texts come from files, so
// every reader is total: no overflow, no non-finite result. Any thread.

/** Digits after the point of a control value ("p") and of a range bound ("ov"). */
constexpr int valueDecimals = 9;
constexpr int rangeDecimals = 6;

/** The integer at the start of the text: leading white space, an optional '-', then digits; 0
    when there are none; saturated at the int range. */
int leadingInteger (const juce::String& text) noexcept;

/** The decimal number at the start of the text (leading white space and '+' skipped) as a float;
    0 when the text starts with no number; the fallback when the number is not finite as a float
    ("nan", "inf", 1e39) or beyond the range of a double. */
float finiteDecimal (const juce::String& text, float fallback) noexcept;

/** The value in fixed notation with that many digits after the point. */
juce::String fixed (float value, int decimals);

} // namespace shaper::slot::treeText
