#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace scope::plugin
{

// Colour words are 32-bit ARGB: alpha in the top byte, then red, green and blue.

/** A hue in degrees in [0, 360), a saturation and a value (brightness) in [0, 1]. */
struct Hsv
{
    double hue = 0.0;
    double saturation = 0.0;
    double value = 0.0;
};

/** The hue folded into [0, 360); a non-finite hue gives the fallback. */
double wrapHue (double hue, double fallback) noexcept;

/** x when finite and within [0, 1], else the fallback. */
double unitOr (double x, double fallback) noexcept;

/** x of [0, 1] as a byte, rounded half away from zero and clamped. */
std::uint8_t channelFromUnit (double x) noexcept;

std::uint8_t channelByte (std::uint32_t word, int shift) noexcept;
std::uint32_t opaque (std::uint32_t word) noexcept;

/** Hue, saturation and value of the colour bytes (alpha ignored); greys take the fallback hue. */
Hsv rgbToHsv (std::uint32_t word, double fallbackHue) noexcept;

/** The colour word; a saturation or value outside [0, 1] (or non-finite) counts as 1. */
std::uint32_t hsvToArgb (const Hsv& hsv, std::uint8_t alpha) noexcept;

/** Hue and saturation of a point (dx, dy) from the centre of a disc of the radius; y grows downwards,
    so hue 0 lies to the right and hues grow clockwise. The value is kept when usable, else 1. */
Hsv polarToHsv (double dx, double dy, double radius, double value) noexcept;

/** The nearest multiple of 30 degrees, wrapped (345 and above give 0); non-finite gives 0. */
double snapHue30 (double hue) noexcept;

/** The nearest eighth in [0, 1]; 1 when non-finite or outside [0, 1]. */
double snapEighth (double x) noexcept;

/** 0 stays 0; any other word gets an alpha of at least 26 (about 10 percent). */
std::uint32_t withMinimumAlpha (std::uint32_t word) noexcept;

/** "#RRGGBB" for an opaque word, else "#AARRGGBB". */
juce::String colourHexText (std::uint32_t word);

/** Perceived brightness of the bytes (0..255), weighted by alpha. */
double perceivedLuminance (std::uint32_t word) noexcept;

/** True when the colour stands out against the scope views' dark ground. */
bool readsOnScopeGround (std::uint32_t word) noexcept;

/** The shorter way round the hue circle between the two colours, in degrees. */
double hueDistance (std::uint32_t a, std::uint32_t b) noexcept;

/** True when both colours are saturated enough to read as hues and those lie within 20 degrees. */
bool huesClash (std::uint32_t a, std::uint32_t b) noexcept;

/** The alpha byte as a percentage. */
double alphaPercent (std::uint8_t alpha) noexcept;

/** A percentage, kept within about 10 to 100, as an alpha byte of 26 to 255. */
std::uint8_t alphaFromPercent (double percent) noexcept;

// A small colour chooser: eight preset swatches, a hue/saturation disc, a brightness bar that marks
// how dark the colour may go and still read on the scope ground, an opacity bar, an opacity readout
// and a hex readout. User edits are reported through onColourChanged; setColour is the owner's
// silent path. Message thread only.
class ColourPickerPane : public juce::Component
{
public:
    ColourPickerPane();
    ~ColourPickerPane() override;

    std::function<void (std::uint32_t)> onColourChanged;
    /** Where a double-click outside the opacity bar returns to. */
    std::uint32_t defaultColour = 0xff2fe6a0;
    /** When not 0, colours whose hue lies too near this one show a warning. */
    std::uint32_t clashColour = 0;

    void setColour (std::uint32_t word);
    std::uint32_t getColour() const noexcept;

    Hsv hsv() const noexcept { return { hue, saturation, value }; }
    std::uint8_t alpha() const noexcept { return alphaByte; }

    /** The lowest brightness (0..1) at which the current hue and saturation read on the scope ground. */
    double readableValueFloor() const noexcept;
    bool showsHueClash() const noexcept;
    /** "A " and the opacity in whole percent, as the readout shows it. */
    juce::String opacityText() const;

    // Regions in pane coordinates, from the current size.
    int fieldSize() const noexcept;
    juce::Rectangle<int> swatchRowArea() const noexcept;
    juce::Rectangle<int> swatchArea (int index) const noexcept;
    juce::Rectangle<int> fieldArea() const noexcept;
    juce::Rectangle<int> brightnessBarArea() const noexcept;
    juce::Rectangle<int> opacityRowArea() const noexcept;
    juce::Rectangle<int> opacityBarArea() const noexcept;
    juce::Rectangle<int> opacityReadoutArea() const noexcept;
    juce::Rectangle<int> hexRowArea() const noexcept;

    static constexpr std::uint32_t swatchColours[8]{ 0xff3ed6c5, 0xffc9944a, 0xff6ec4f0, 0xffd98fc0,
                                                     0xffb097e8, 0xffe0895b, 0xfff0d858, 0xff7fd88f };

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void setHsva (double newHue, double newSaturation, double newValue, std::uint8_t newAlpha);
    void setHsv (double newHue, double newSaturation, double newValue);
    void editField (juce::Point<float> at, bool snap);
    void editBrightness (float y, bool snap);
    void editOpacity (float x, bool snap);
    void rebuildDiscImage();
    void rebuildCheckerImage();
    int paneInnerWidth() const noexcept;
    int opacityBarWidth() const noexcept;

    double hue = 0.0;
    double saturation = 0.0;
    double value = 0.0;
    std::uint8_t alphaByte = 255;
    juce::Image discImage;
    int discSize = 0;
    juce::Image checkerImage;
    int checkerWidth = 0;
    int checkerHeight = 0;

    JUCE_DECLARE_NON_COPYABLE (ColourPickerPane)
};

} // namespace scope::plugin
