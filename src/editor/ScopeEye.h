#pragma once

#include "editor/CursorLock.h"
#include "ui/HoverComponent.h"
#include "zemra/DragVelocity.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{
class ScopePanel;

// The scope eye of the glyph row: an eye that opens with the scope underlay's opacity and blinks
// now and then. Its hover light and its hit area are the ellipse inside its inset square, so the
// corners of its bounds stay free. A drag sets the underlay's opacity (up) and which wave it shows
// (sideways); with Alt the oscilloscope/vectorscope mix and the vectorscope's decay. A click
// switches the two scopes, a right click opens or closes the full scope. Owned by the editor; what
// it changes goes through the scope panel; message thread.
class ScopeEye final : public HoverComponent
{
public:
    explicit ScopeEye (ScopePanel& scopes);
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

    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** The drag's linear value of an opacity: the opacity 0.9 covers a flat stretch of 0.3. */
    static float opacityToDragValue (float opacity) noexcept;
    static float dragValueToOpacity (float value) noexcept;

    /** The 433 x 376 drawing's box fitted, centred, into the inset area. */
    juce::Rectangle<float> iconBox() const;

    double getSecondsToBlink() const noexcept { return secondsToBlink; }
    float getBlinkAmount() const noexcept { return blinkAmount; }
    bool isBlinking() const noexcept { return blinking; }

private:
    /** Seconds to wait for the next blink: base plus up to 20 more. */
    double nextWait (double base);
    /** The scope values changed: the views, the docked eye claim and the eye follow. */
    void valuesChanged();
    /** The drawing rendered at three times the icon box, whose alpha masks the iris glow. */
    const juce::Image& glowMask (juce::Rectangle<float> box);
    void paintStageDot (juce::Graphics& g, juce::Rectangle<float> box) const;

    ScopePanel& panel;
    CursorLock cursorLock;
    zemra::DragVelocity dragSpeed;
    float startDragValue = 0.0f, startCrossfade = 0.0f, startMix = 0.0f, startLogDecay = 0.0f;
    float dragValue = 0.0f, crossfade = 0.0f, mix = 0.0f, logDecay = 0.0f;
    juce::Point<int> lastOffset;
    bool moved = false;
    bool axisLocked = false;
    bool lockedHorizontal = true;
    bool rightPress = false;
    std::unique_ptr<juce::Drawable> drawing;
    bool drawingTried = false;
    juce::Image glowImage;
    int glowWidth = 0, glowHeight = 0;
    juce::Random random;
    double secondsToBlink = 0.0;
    bool blinking = false;
    double blinkProgress = 0.0;
    float blinkAmount = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (ScopeEye)
};

} // namespace shaper::ui
