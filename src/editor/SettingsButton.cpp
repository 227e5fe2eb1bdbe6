/*
 * Paints the button as the look-and-feel's own face with three short horizontal bars across its
 * middle.
 */
#include "editor/SettingsButton.h"

#include <algorithm>

namespace shaper::ui
{

void SettingsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& look = getLookAndFeel();
    look.drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // A button 40 wide and 30 high gets bars 17.6 wide from x 11.2, centred at y 10, 15 and 20.
    const auto inset = std::max (0.28f * width, 4.0f);
    const auto barWidth = std::max (width - 2.0f * inset, 0.0f);
    const auto spacing = std::min (0.18f * height, 5.0f);
    g.setColour (findColour (juce::TextButton::textColourOffId));
    for (const int k : { -1, 0, 1 })
        g.fillRect (inset, height / 2.0f + (float) k * spacing - 0.75f, barWidth, 1.5f);
}

} // namespace shaper::ui
