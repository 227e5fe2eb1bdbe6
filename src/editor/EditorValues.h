#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace shaper::ui
{

// Small value readers of the editor: a parameter's normalised value, a stage's stereo spread with
// the stereo ring's readouts, and the frequency window of an EQ filter type. Message thread.

/** The parameter's normalised value, 0 when the tree has no such parameter. */
float parameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id);

/** The stage's "chanSep" value clamped to 0..1; 0.5 without the parameter. */
float stageSpread (juce::AudioProcessorValueTreeState& state, int stageIndex);

/** The spread as the ring's arc angle, 20 to 160 degrees. */
int spreadAngleDegrees (float spread) noexcept;

/** Half the width of the spread's arc in ring positions. */
float spreadHalfWidth (float spread, int positions) noexcept;

/** The ring label at the arc's end in the direction (1 forward, else back); empty unless 8 positions. */
juce::String ringPositionLabel (float centre, int direction, int positions, float halfWidth);

/** True with the window stored when the type's frequency runs in a window of its own. */
bool eqTypeFrequencyWindow (int type, float& lowHz, float& highHz) noexcept;

/** The gain-reduction readout of a smoothed reduction in dB: "GR -0.2 dB" at -0.15 and below,
    "GR +1.5 dB" at 0.15 and above, "GR --" between. */
juce::String gainReductionText (float reductionDb);

} // namespace shaper::ui
