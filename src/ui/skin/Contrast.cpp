/*
 * Measures the contrast between two colours from their luminance and picks or adjusts a text
 * colour until it reaches minimumTextContrast on a given ground. The other functions all rest on
 * contrastRatio, which ignores alpha.
 */
#include "ui/skin/Contrast.h"

#include <cmath>

namespace shaper::ui::skin
{
namespace
{
    // The relative luminance of an sRGB colour: each channel linearised, then weighted.
    double luminance (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 channel)
        {
            const double v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    }
} // namespace

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    // The lighter colour goes on top, so argument order does not matter and the ratio is at least
    // 1; black on white gives 1.05 / 0.05 = 21.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

bool readsOn (juce::Colour text, juce::Colour ground)
{
    return contrastRatio (text, ground) >= minimumTextContrast;
}

juce::Colour readableOn (juce::Colour ground, juce::Colour preferred)
{
    if (readsOn (preferred, ground))
        return preferred;
    const juce::Colour black (0xff000000), white (0xffffffff);
    return contrastRatio (black, ground) >= contrastRatio (white, ground) ? black : white;
}

juce::Colour liftedToRead (juce::Colour colour, juce::Colour ground)
{
    // Mixing works on an opaque copy so that alpha is not blended too; the caller's alpha is put
    // back on return.
    const auto opaque = colour.withAlpha ((juce::uint8) 0xff);
    if (readsOn (opaque, ground))
        return colour;
    const juce::Colour black (0xff000000), white (0xffffffff);
    const auto towards = contrastRatio (black, ground) >= contrastRatio (white, ground) ? black : white;
    // Twenty steps find the mix to within five per cent of the way; the last one is the target.
    constexpr int steps = 20;
    // Steps run from 5% to 95% and the first that reads wins, which keeps the result near the
    // original colour.
    for (int step = 1; step < steps; ++step)
    {
        const auto mixed = opaque.interpolatedWith (towards, (float) step / (float) steps);
        if (readsOn (mixed, ground))
            return mixed.withAlpha (colour.getAlpha());
    }
    return towards.withAlpha (colour.getAlpha());
}

} // namespace shaper::ui::skin
