#include "ui/AlgoPage.h"

namespace shaper::ui
{

// Placeholder body: the page's painting is filled in with its painting work; until then it only
// records the area that the hit tests work in.

void AlgoPage::paint (juce::Graphics&, juce::Rectangle<float> body, const skin::Palette&)
{
    area = body;
}

} // namespace shaper::ui
