#pragma once

#include "ui/skin/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace shaper::ui
{

// The editor's drawing style: one copy of a skin palette mapped onto the framework's colour ids, and
// the drawing of buttons, toggles, combo boxes, menus, alert boxes, labels, sliders and tooltips.
// Owned by the editor (one main instance and two specialised ones); message thread only.
class ZemraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit ZemraLookAndFeel (const skin::Palette& palette);
    ZemraLookAndFeel();

    /** Replaces the palette and rewrites the colour ids; the caller repaints. */
    void setPalette (const skin::Palette& newPalette);

    /** Writes the palette into the framework's colour ids. */
    void applyPalette();

    const skin::Palette& palette() const noexcept { return paletteCopy; }

    /** Makes "Lucida Sans Unicode" the process's default sans-serif typeface when the system has it,
        else the embedded typeface set in its line box (useEmbeddedSansTypeface). */
    static void applyDefaultTypeface();

    /** The name applyDefaultTypeface last made the default; empty while it has made none. JUCE 7 cannot
        tell the default look-and-feel's name back. */
    static juce::String appliedDefaultTypeface();

    /** Where applyDefaultTypeface finds the system's typeface names (JUCE's list by default). */
    static void setTypefaceList (std::function<juce::StringArray()> list);

    /** The knob cap of the size: the skin's knob rescaled, else the procedural knob, both cached. */
    juce::Image knobImage (int size) const;

    /** The cache key of the procedural knob of the size under this palette. */
    std::uint64_t proceduralKnobKey (int size) const noexcept;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float position, float minPosition,
                           float maxPosition, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion, float startAngle,
                           float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    void drawBarSlider (juce::Graphics&, int x, int y, int width, int height, float position, juce::Slider::SliderStyle,
                        juce::Slider&);
    void drawFader (juce::Graphics&, int x, int y, int width, int height, float position, bool vertical, juce::Slider&);

    skin::Palette paletteCopy;
};

/** knobTop when set, else panel2 brighter(0.38). */
juce::Colour knobTopColour (const skin::Palette& p);
/** track when set, else line brighter(0.1). */
juce::Colour trackColour (const skin::Palette& p);
/** faderFill brighter(0.35) when set, else accent2. */
juce::Colour faderFillEnd (const skin::Palette& p);

/** A soft radial glow of the colour, alpha at the centre fading to 0 at the radius. */
void paintRadialGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float alpha);

/** A lit radial fill of the rectangle, brighter at the centre as the amount (0..1) grows. */
void paintLitFill (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float amount);

/** Inner shadows along the top and left edges and a faint highlight along the bottom. */
void drawInsetWell (juce::Graphics& g, juce::Rectangle<float> area, float corner);

/** The fader cap: the skin's cap image, else a drawn cap with a grip line. */
void drawFaderCap (juce::Graphics& g, const ZemraLookAndFeel& lookAndFeel, juce::Rectangle<float> cap, bool horizontal);

/** The image rescaled to w x h (at least 1 x 1), cached under the skin generation and the kind. */
juce::Image cachedSkinImage (const juce::Image& image, int width, int height, int kind);

/** The cache key of cachedSkinImage. */
std::uint64_t skinImageKey (const juce::Image& image, int width, int height, int kind) noexcept;

} // namespace shaper::ui
