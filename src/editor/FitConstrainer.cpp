/*
 * Applies the size limits with the aspect ratio switched off for the length of one check.
 */
#include "editor/FitConstrainer.h"

#include <algorithm>

namespace shaper::ui
{

void FitConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                  const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right)
{
    const double ratio = getFixedAspectRatio();
    // A ratio of zero makes the base class skip proportion; the stored value returns afterwards
    // for its readers.
    setFixedAspectRatio (0.0);
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
    setFixedAspectRatio (std::max (0.0, ratio));
}

} // namespace shaper::ui
