#pragma once

#include "ui/VelocitySlider.h"

namespace shaper::ui
{

// The CURVE MIX bar under the TAME glyph: a well filled to the stage's curve mix, with its caption
// and percentage. Owned by the editor, bound to the edited stage's "mix"; message thread.
class CurveMixSlider final : public VelocitySlider
{
public:
    /** The filled share of the bar, 0..1 (0 for an empty range). */
    float filledShare() const;
    /** The value as a whole percentage: "50 %". */
    juce::String valueText() const;

    void paint (juce::Graphics& g) override;
};

} // namespace shaper::ui
