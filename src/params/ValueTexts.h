#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace shaper
{

// Value mappings and display texts of the host parameters that need more than a linear range and
// the framework's default texts. All functions are pure; the two name lists are built once,
// thread-safely, on first use. Message thread (and any host thread asking for texts).

/** The nine channel modes of the channel angle, index 8 repeating index 0. */
const juce::StringArray& channelModeNames();

/** The fifteen tempo-sync choices of "fadeSync" and "smoothSync", "Off" first. */
const juce::StringArray& syncNoteNames();

/** Skew that puts centre at the middle of the normalised travel of start..end. */
float skewForCentre (float start, float end, float centre) noexcept;

/** -100..+24 dB on the piecewise level scale of "inGain" and "outGain". */
juce::NormalisableRange<float> levelDbRange();

/** "-inf" at and below -99.95 dB, else the value with two decimals and " dB". */
juce::String levelDbText (float valueDb, int maximumLength);

/** -100 for "-inf" (white space around it allowed), else the number at the start of the text. */
float levelDbFromText (const juce::String& text);

/** The value rounded half away from zero, without a unit. */
juce::String wholeNumberText (float value, int maximumLength);

/** The channel mode nearest to the value, with the offset in degrees when it is 0.5° or more. */
juce::String channelAngleText (float value, int maximumLength);

/** The stereo spread 0..1 shown as 20° to 160°. */
juce::String spreadDegreesText (float value, int maximumLength);

/** 20..24000 Hz in steps of 1 Hz, skewed so that centreHz sits mid-travel (the crossovers). */
juce::NormalisableRange<float> splitFreqRange (float centreHz);

/** 20..20000 Hz in steps of 1 Hz, skewed so that centreHz sits mid-travel (the detail EQ nodes). */
juce::NormalisableRange<float> detailFreqRange (float centreHz);

} // namespace shaper
