#include "editor/ScopeEye.h"

#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper::ui
{
namespace
{
    constexpr double blinkSeconds = 0.16;
    constexpr float hiddenOpacity = 0.02f;
} // namespace

ScopeEye::ScopeEye (::shaper::ShaperAudioProcessorEditor& owner)
    : editor (owner)
{
    setComponentID ("scopeEye");
    random.setSeedRandomly();
    secondsToBlink = nextWait (10.0);
}

ScopeEye::~ScopeEye() = default;

juce::Rectangle<float> ScopeEye::hoverBounds() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float e = std::min ({ 0.3f * w, 0.3f * h, 12.0f });
    return { e, e, std::max (0.0f, w - 2.0f * e), std::max (0.0f, h - 2.0f * e) };
}

float ScopeEye::hoverCornerRadius() const
{
    return hoverBounds().getHeight() / 2.0f;
}

bool ScopeEye::hitTest (int x, int y)
{
    const auto box = hoverBounds();
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return false;
    const float nx = ((float) x - box.getCentreX()) / (box.getWidth() / 2.0f);
    const float ny = ((float) y - box.getCentreY()) / (box.getHeight() / 2.0f);
    return nx * nx + ny * ny <= 1.0f;
}

void ScopeEye::setRandomSeed (juce::int64 seed)
{
    random.setSeed (seed);
    blinking = false;
    blinkProgress = 0.0;
    blinkAmount = 0.0f;
    secondsToBlink = nextWait (10.0);
}

double ScopeEye::nextWait (double base)
{
    return base + 20.0 * (double) random.nextFloat();
}

bool ScopeEye::advanceBlink (double seconds)
{
    // A closed eye does not blink; one caught mid-blink opens again at once.
    if (editor.getProcessor().editorSide().uiProperties().scopeOpacity <= hiddenOpacity)
    {
        if (!blinking && blinkAmount == 0.0f)
            return false;
        blinking = false;
        blinkProgress = 0.0;
        blinkAmount = 0.0f;
        secondsToBlink = nextWait (10.0);
        return true;
    }

    if (blinking)
    {
        blinkProgress += seconds / blinkSeconds;
        if (blinkProgress >= 1.0)
        {
            blinking = false;
            blinkProgress = 0.0;
            blinkAmount = 0.0f;
            secondsToBlink = nextWait (15.0);
            return true;
        }
        // Shuts quickly, opens more slowly, eased at both ends.
        const double a =
            std::clamp (blinkProgress < 0.4 ? blinkProgress / 0.4 : 1.0 - (blinkProgress - 0.4) / 0.6, 0.0, 1.0);
        blinkAmount = (float) (a * a * (3.0 - 2.0 * a));
        return true;
    }

    secondsToBlink -= seconds;
    if (secondsToBlink > 0.0)
        return false;
    blinking = true;
    blinkProgress = 0.0;
    return true;
}

} // namespace shaper::ui
