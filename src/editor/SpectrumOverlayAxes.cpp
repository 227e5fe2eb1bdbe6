/*
 * Turns stored node fields into what the overlay shows: a vowel caption, a node's point on the two
 * axes of its type, and the display engine's revision number.
 */
#include "editor/SpectrumOverlay.h"

#include "eqkit/Engine.h"
#include "params/EqFields.h"
#include "ui/VowelPad.h"

namespace shaper::ui
{

juce::String SpectrumOverlay::vowelCaption (Target t, int node) const
{
    if (processor == nullptr || node < 0)
        return "-";
    return vowel::describePosition ({ nodeFields.fieldNorm (t, node, 5), nodeFields.fieldNorm (t, node, 6) },
                                    vowelPadSettings.language);
}

juce::Point<float> SpectrumOverlay::typeFacePosition (Target t, int node, int type) const
{
    const auto axes = eqfields::faceAxes (type);
    const juce::Point<float> p{ nodeFields.fieldNorm (t, node, axes.x), nodeFields.fieldNorm (t, node, axes.y) };
    if (type != vowelType)
        return p;
    // Orientation 1 swaps the two axes. Any other value mirrors both instead, so (0.25, 0.9)
    // becomes (0.75, 0.1).
    return vowelPadSettings.orientation == 1 ? juce::Point<float> (p.y, p.x)
                                             : juce::Point<float> (1.0f - p.x, 1.0f - p.y);
}

std::int32_t SpectrumOverlay::displayEngineRevision (Target t)
{
    const auto* engine = displayEngineOf (t);
    // With no engine to display, the revision reads 0.
    return engine != nullptr ? engine->revision() : 0;
}

} // namespace shaper::ui
