#include "editor/KeyRing.h"

#include "state/TuneRegistry.h"

namespace shaper::ui
{
namespace
{
    constexpr juce::uint32 defaultRingArgb = 0xFFE8A33D;
    constexpr juce::uint8 ringAlpha = 217;
} // namespace

KeyRing::KeyRing()
{
    setInterceptsMouseClicks (false, false);
}

KeyRing::~KeyRing() = default;

juce::Colour KeyRing::ringColour()
{
    // A tune entry carries no colour field of its own: its integer, when set, is the ring's ARGB.
    if (const auto* entry = tuneRegistry().find ("keyTarget.ring"); entry != nullptr && entry->hasIntValue)
        return juce::Colour ((juce::uint32) entry->intValue);
    return juce::Colour (defaultRingArgb);
}

void KeyRing::paint (juce::Graphics& g)
{
    g.setColour (ringColour().withAlpha (ringAlpha));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 3.0f, 1.0f);
}

} // namespace shaper::ui
