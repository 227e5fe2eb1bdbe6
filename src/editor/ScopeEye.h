#pragma once

#include "ui/HoverComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The scope eye of the glyph row: an eye that opens with the scope underlay's opacity and blinks
// now and then. Its hover light and its hit area are the ellipse inside its inset square, so the
// corners of its bounds stay free. Owned by the editor; message thread.
class ScopeEye final : public HoverComponent
{
public:
    explicit ScopeEye (::shaper::ShaperAudioProcessorEditor& owner);
    ~ScopeEye() override;

    /** The inset area: min (0.3 w, 0.3 h, 12) in from every side. */
    juce::Rectangle<float> hoverBounds() const override;
    /** Half the inset area's height: a circle or a pill. */
    float hoverCornerRadius() const override;
    /** Inside the ellipse inscribed in the inset area; never when it is empty. */
    bool hitTest (int x, int y) override;

    /** The frame tick's step: moves the blink on by the elapsed seconds; true when the eye has to
        be repainted. */
    bool advanceBlink (double seconds);

    /** Reseeds the blink's random waits and draws the first wait again, so a test knows them. */
    void setRandomSeed (juce::int64 seed);

    double getSecondsToBlink() const noexcept { return secondsToBlink; }
    float getBlinkAmount() const noexcept { return blinkAmount; }
    bool isBlinking() const noexcept { return blinking; }

private:
    /** Seconds to wait for the next blink: base plus up to 20 more. */
    double nextWait (double base);

    ::shaper::ShaperAudioProcessorEditor& editor;
    juce::Random random;
    double secondsToBlink = 0.0;
    bool blinking = false;
    double blinkProgress = 0.0;
    float blinkAmount = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (ScopeEye)
};

} // namespace shaper::ui
