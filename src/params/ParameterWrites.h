#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace shaper
{

// The three ways the system writes a host parameter on its own behalf. Each sets the value and
// notifies the parameter's listeners and the host synchronously on the calling thread, inside a
// programmatic change, so listeners can tell the write from a user's or the host's; under an open
// DeferredHostWrites scope the write is queued instead, and "already there" means the value the
// queued writes will leave. None opens a change gesture. Called on the message thread (and on the
// rendering thread by offline ticks).

/** Snaps the plain value to the range, converts it to 0..1 and writes it, always. */
void setParameterProgrammatically (juce::RangedAudioParameter& parameter, float plainValue);

/** As above, but does nothing for a null parameter or when the normalised target lies within
    1e-6 of the parameter's current value. */
void setParameterProgrammaticallyIfChanged (juce::RangedAudioParameter* parameter, float plainValue);

/** Writes a normalised value unchanged, unless the parameter is null or already within 1e-6. */
void setNormalisedProgrammaticallyIfChanged (juce::AudioProcessorParameter* parameter, float normalisedValue);

/** The normalised form of a plain value: snapped to a legal value, then converted through the range. */
float normalisedFromPlain (const juce::RangedAudioParameter& parameter, float plainValue);

/** Normalised values closer than this are the same value to every system write. */
constexpr float normalisedWriteTolerance = 1.0e-6f;

} // namespace shaper
