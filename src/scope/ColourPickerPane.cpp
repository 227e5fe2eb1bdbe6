#include "scope/ColourPickerPane.h"

#include <algorithm>
#include <cmath>

namespace scope::plugin
{
namespace
{
    // Alpha 26 of 255 as a percentage: the least opacity an edit leaves.
    constexpr double minimumPercent = 10.196078431372548;
    constexpr double percentSpan = 100.0 - minimumPercent;
    constexpr int minimumAlpha = 26;

    // The perceived luminance of 0xff08090c, the scope views' default ground.
    constexpr double scopeGroundLuminance = 9.043;
    constexpr double readableContrast = 120.0;

    constexpr std::uint32_t readoutColour = 0xff8b92a0;
    constexpr std::uint32_t opacityOutlineColour = 0xff2c333c;
    constexpr std::uint32_t clashWarningColour = 0xffc9944a;
    constexpr std::uint32_t checkerDark = 0xff2a2f38;
    constexpr std::uint32_t checkerLight = 0xff5a606c;

    constexpr int fieldTop = 22;

    int halfEvenInt (double x) noexcept
    {
        return static_cast<int> (std::nearbyint (x));
    }

    juce::Colour colourOf (std::uint32_t word)
    {
        return juce::Colour (word);
    }
} // namespace

double wrapHue (double hue, double fallback) noexcept
{
    if (!std::isfinite (hue))
        return fallback;
    double wrapped = std::fmod (hue, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

double unitOr (double x, double fallback) noexcept
{
    return std::isfinite (x) && x >= 0.0 && x <= 1.0 ? x : fallback;
}

std::uint8_t channelFromUnit (double x) noexcept
{
    const double scaled = std::round (x * 255.0);
    if (!(scaled > 0.0))
        return 0;
    return static_cast<std::uint8_t> (std::min (scaled, 255.0));
}

std::uint8_t channelByte (std::uint32_t word, int shift) noexcept
{
    return static_cast<std::uint8_t> ((word >> shift) & 255u);
}

std::uint32_t opaque (std::uint32_t word) noexcept
{
    return word | 0xff000000u;
}

Hsv rgbToHsv (std::uint32_t word, double fallbackHue) noexcept
{
    const double red = channelByte (word, 16) / 255.0;
    const double green = channelByte (word, 8) / 255.0;
    const double blue = channelByte (word, 0) / 255.0;
    const double largest = std::max ({ red, green, blue });
    const double smallest = std::min ({ red, green, blue });
    const double spread = largest - smallest;

    Hsv hsv;
    hsv.value = largest;
    hsv.saturation = largest == 0.0 ? 0.0 : spread / largest;
    if (spread > 0.0)
    {
        double sector = 0.0;
        if (largest == red)
            sector = std::fmod ((green - blue) / spread, 6.0);
        else if (largest == green)
            sector = (blue - red) / spread + 2.0;
        else
            sector = (red - green) / spread + 4.0;
        hsv.hue = wrapHue (60.0 * sector, 0.0);
    }
    else
    {
        hsv.hue = wrapHue (fallbackHue, 0.0);
    }
    return hsv;
}

std::uint32_t hsvToArgb (const Hsv& hsv, std::uint8_t alpha) noexcept
{
    const double h = wrapHue (hsv.hue, 0.0) / 60.0;
    const double s = unitOr (hsv.saturation, 1.0);
    const double v = unitOr (hsv.value, 1.0);
    const double c = v * s;
    const double x = c * (1.0 - std::abs (std::fmod (h, 2.0) - 1.0));
    const double m = v - c;

    double red = c, green = 0.0, blue = x;
    if (h < 1.0)
        red = c, green = x, blue = 0.0;
    else if (h < 2.0)
        red = x, green = c, blue = 0.0;
    else if (h < 3.0)
        red = 0.0, green = c, blue = x;
    else if (h < 4.0)
        red = 0.0, green = x, blue = c;
    else if (h < 5.0)
        red = x, green = 0.0, blue = c;

    return (std::uint32_t) alpha << 24 | (std::uint32_t) channelFromUnit (m + red) << 16 |
           (std::uint32_t) channelFromUnit (m + green) << 8 | (std::uint32_t) channelFromUnit (m + blue);
}

Hsv polarToHsv (double dx, double dy, double radius, double value) noexcept
{
    Hsv hsv;
    hsv.value = unitOr (value, 1.0);
    if (!std::isfinite (dx) || !std::isfinite (dy) || !std::isfinite (radius) || !(radius > 0.0))
        return hsv;
    hsv.saturation = std::clamp (std::sqrt (dx * dx + dy * dy) / radius, 0.0, 1.0);
    if (!std::isfinite (hsv.saturation))
        hsv.saturation = 1.0; // a distance beyond double range still lies outside the disc
    hsv.hue = hsv.saturation > 0.0 ? wrapHue (std::atan2 (dy, dx) * 180.0 / juce::MathConstants<double>::pi, 0.0) : 0.0;
    return hsv;
}

double snapHue30 (double hue) noexcept
{
    if (!std::isfinite (hue))
        return 0.0;
    return wrapHue (std::round (hue / 30.0) * 30.0, 0.0);
}

double snapEighth (double x) noexcept
{
    if (!std::isfinite (x) || x < 0.0 || x > 1.0)
        return 1.0;
    return std::clamp (std::round (8.0 * x) / 8.0, 0.0, 1.0);
}

std::uint32_t withMinimumAlpha (std::uint32_t word) noexcept
{
    if (word == 0)
        return 0;
    const auto alpha = std::max<std::uint32_t> (channelByte (word, 24), minimumAlpha);
    return alpha << 24 | (word & 0x00ffffffu);
}

juce::String colourHexText (std::uint32_t word)
{
    const auto hex2 = [] (std::uint8_t byte) { return juce::String::toHexString (byte).paddedLeft ('0', 2); };
    auto text = juce::String ("#");
    if (channelByte (word, 24) != 255)
        text << hex2 (channelByte (word, 24));
    text << hex2 (channelByte (word, 16)) << hex2 (channelByte (word, 8)) << hex2 (channelByte (word, 0));
    return text.toUpperCase();
}

double perceivedLuminance (std::uint32_t word) noexcept
{
    const double weighted =
        0.299 * channelByte (word, 16) + 0.587 * channelByte (word, 8) + 0.114 * channelByte (word, 0);
    return weighted * channelByte (word, 24) / 255.0;
}

bool readsOnScopeGround (std::uint32_t word) noexcept
{
    return perceivedLuminance (word) - scopeGroundLuminance >= readableContrast;
}

double hueDistance (std::uint32_t a, std::uint32_t b) noexcept
{
    const double d = std::abs (rgbToHsv (a, 0.0).hue - rgbToHsv (b, 0.0).hue);
    return std::min (d, 360.0 - d);
}

bool huesClash (std::uint32_t a, std::uint32_t b) noexcept
{
    return rgbToHsv (a, 0.0).saturation >= 0.15 && rgbToHsv (b, 0.0).saturation >= 0.15 && hueDistance (a, b) <= 20.0;
}

double alphaPercent (std::uint8_t alpha) noexcept
{
    return alpha * 100.0 / 255.0;
}

std::uint8_t alphaFromPercent (double percent) noexcept
{
    const double kept = std::isfinite (percent) ? std::clamp (percent, minimumPercent, 100.0) : 100.0;
    return static_cast<std::uint8_t> (std::clamp (halfEvenInt (kept * 255.0 / 100.0), minimumAlpha, 255));
}

ColourPickerPane::ColourPickerPane()
{
    const auto initial = rgbToHsv (defaultColour, 0.0);
    hue = initial.hue;
    saturation = initial.saturation;
    value = initial.value;
    alphaByte = 255;
    setComponentID ("colourPickerPane");
    setOpaque (false);
}

ColourPickerPane::~ColourPickerPane() = default;

void ColourPickerPane::setColour (std::uint32_t word)
{
    const auto next = rgbToHsv (word, hue);
    const auto nextAlpha = word == 0 ? std::uint8_t (255)
                                     : static_cast<std::uint8_t> (std::max<int> (channelByte (word, 24), minimumAlpha));
    if (next.hue == hue && next.saturation == saturation && next.value == value && nextAlpha == alphaByte)
        return;
    hue = next.hue;
    saturation = next.saturation;
    value = next.value;
    alphaByte = nextAlpha;
    repaint();
}

std::uint32_t ColourPickerPane::getColour() const noexcept
{
    return hsvToArgb (hsv(), alphaByte);
}

void ColourPickerPane::setHsva (double newHue, double newSaturation, double newValue, std::uint8_t newAlpha)
{
    if (newHue == hue && newSaturation == saturation && newValue == value && newAlpha == alphaByte)
        return;
    hue = newHue;
    saturation = newSaturation;
    value = newValue;
    alphaByte = newAlpha;
    repaint();
    if (onColourChanged)
        onColourChanged (getColour());
}

void ColourPickerPane::setHsv (double newHue, double newSaturation, double newValue)
{
    setHsva (newHue, newSaturation, newValue, alphaByte);
}

// Layout ---------------------------------------------------------------------------------------------

int ColourPickerPane::fieldSize() const noexcept
{
    return std::min ({ getWidth() - 30, getHeight() - 62, 96 });
}

int ColourPickerPane::paneInnerWidth() const noexcept
{
    return getWidth() < 5 ? 0 : getWidth() - 4;
}

int ColourPickerPane::opacityBarWidth() const noexcept
{
    return std::max (paneInnerWidth() - 56, 0);
}

juce::Rectangle<int> ColourPickerPane::swatchRowArea() const noexcept
{
    return { 2, 2, paneInnerWidth(), 16 };
}

juce::Rectangle<int> ColourPickerPane::swatchArea (int index) const noexcept
{
    return { 2 + 16 * index, 4, 12, 12 };
}

juce::Rectangle<int> ColourPickerPane::fieldArea() const noexcept
{
    const int s = fieldSize();
    return s < 1 ? juce::Rectangle<int>() : juce::Rectangle<int> (2, fieldTop, s, s);
}

juce::Rectangle<int> ColourPickerPane::brightnessBarArea() const noexcept
{
    const int s = fieldSize();
    return s < 1 ? juce::Rectangle<int>() : juce::Rectangle<int> (s + 10, fieldTop, 18, s);
}

juce::Rectangle<int> ColourPickerPane::opacityRowArea() const noexcept
{
    const int s = fieldSize();
    return { 2, s < 1 ? 22 : s + 26, paneInnerWidth(), 14 };
}

juce::Rectangle<int> ColourPickerPane::opacityBarArea() const noexcept
{
    const int s = fieldSize();
    return { 2, s < 1 ? 23 : s + 27, opacityBarWidth(), 12 };
}

juce::Rectangle<int> ColourPickerPane::opacityReadoutArea() const noexcept
{
    const int s = fieldSize();
    const int w = std::min (paneInnerWidth(), 48);
    return { paneInnerWidth() - w + 2, s < 1 ? 22 : s + 26, w, 14 };
}

juce::Rectangle<int> ColourPickerPane::hexRowArea() const noexcept
{
    const int s = fieldSize();
    return { 2, s < 1 ? 40 : s + 44, paneInnerWidth(), 16 };
}

// Derived readings -----------------------------------------------------------------------------------

double ColourPickerPane::readableValueFloor() const noexcept
{
    const int s = fieldSize();
    const int n = s > 1 ? s : 1;
    for (int k = 0; k <= n; ++k)
        if (readsOnScopeGround (hsvToArgb ({ hue, saturation, (double) k / n }, 255)))
            return (double) k / n;
    return 1.0;
}

bool ColourPickerPane::showsHueClash() const noexcept
{
    return clashColour != 0 && huesClash (getColour(), clashColour);
}

juce::String ColourPickerPane::opacityText() const
{
    return "A " + juce::String (halfEvenInt (alphaPercent (alphaByte))) + "%";
}

// Images ---------------------------------------------------------------------------------------------

void ColourPickerPane::resized()
{
    rebuildDiscImage();
    rebuildCheckerImage();
}

void ColourPickerPane::rebuildDiscImage()
{
    const int s = fieldSize();
    if (s < 1)
    {
        discImage = {};
        discSize = 0;
        return;
    }
    if (s == discSize && discImage.isValid())
        return;
    discImage = juce::Image (juce::Image::ARGB, s, s, true);
    discSize = s;
    const double radius = s / 2.0;
    const juce::Image::BitmapData pixels (discImage, juce::Image::BitmapData::writeOnly);
    for (int i = 0; i < s; ++i)
        for (int j = 0; j < s; ++j)
        {
            const double dx = j + 0.5 - radius;
            const double dy = i + 0.5 - radius;
            if (std::sqrt (dx * dx + dy * dy) <= radius)
                pixels.setPixelColour (j, i, colourOf (hsvToArgb (polarToHsv (dx, dy, radius, 1.0), 255)));
        }
}

void ColourPickerPane::rebuildCheckerImage()
{
    const int a = opacityBarWidth();
    if (a < 1)
    {
        checkerImage = {};
        checkerWidth = checkerHeight = 0;
        return;
    }
    if (checkerImage.isValid() && checkerWidth == a && checkerHeight == 12)
        return;
    checkerImage = juce::Image (juce::Image::ARGB, a, 12, false);
    checkerWidth = a;
    checkerHeight = 12;
    const juce::Image::BitmapData pixels (checkerImage, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < a; ++x)
            pixels.setPixelColour (x, y, colourOf ((x / 4 + y / 4) % 2 == 1 ? checkerLight : checkerDark));
}

// Painting -------------------------------------------------------------------------------------------

void ColourPickerPane::paint (juce::Graphics& g)
{
    for (int i = 0; i < 8; ++i)
    {
        g.setColour (colourOf (swatchColours[i]));
        g.fillEllipse (swatchArea (i).toFloat());
    }

    const int s = fieldSize();
    if (s < 1)
        return;
    const float half = s / 2.0f;
    const int travel = std::max (s - 1, 1);

    if (discImage.isValid())
        g.drawImageAt (discImage, 2, fieldTop);

    const double hueRadians = hue * juce::MathConstants<double>::pi / 180.0;
    const auto markerCentre =
        juce::Point<float> (2.0f + half + (float) (std::cos (hueRadians) * saturation * half),
                            fieldTop + half + (float) (std::sin (hueRadians) * saturation * half));
    g.setColour (juce::Colours::black.withAlpha (std::uint8_t (217)));
    g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (markerCentre), 2.0f);
    g.setColour (juce::Colours::white.withAlpha (std::uint8_t (242)));
    g.drawEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (markerCentre), 1.0f);

    const int barX = s + 10;
    for (int j = 0; j < s; ++j)
    {
        g.setColour (colourOf (hsvToArgb ({ hue, saturation, 1.0 - (double) j / travel }, 255)));
        g.fillRect (barX, fieldTop + j, 18, 1);
    }

    // Below the floor line the colour no longer stands out against the scope ground.
    const int floorRow = halfEvenInt ((1.0 - readableValueFloor()) * travel);
    if (floorRow < s - 1)
    {
        g.setColour (juce::Colours::black.withAlpha (std::uint8_t (115)));
        g.fillRect (barX, fieldTop + floorRow + 1, 18, s - floorRow - 1);
    }
    g.setColour (colourOf (readoutColour));
    g.fillRect (barX, fieldTop + std::clamp (floorRow, 0, s - 1), 18, 1);

    const int valueRow = halfEvenInt ((1.0 - value) * travel);
    g.setColour (juce::Colours::white);
    g.fillRect (s + 8, fieldTop + std::clamp (valueRow, 0, s - 1), 22, 1);

    const auto bar = opacityBarArea();
    if (bar.getWidth() > 0)
    {
        if (checkerImage.isValid())
            g.drawImageAt (checkerImage, bar.getX(), bar.getY());
        const auto colour = colourOf (getColour());
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (std::uint8_t (minimumAlpha)), (float) bar.getX(),
                                                 0.0f, colour.withAlpha (std::uint8_t (255)), (float) bar.getRight(),
                                                 0.0f, false));
        g.fillRect (bar);
        g.setColour (colourOf (opacityOutlineColour));
        g.drawRect (bar, 1);
        const int p = halfEvenInt ((alphaPercent (alphaByte) - minimumPercent) / percentSpan * (bar.getWidth() - 1));
        g.setColour (juce::Colours::white);
        g.fillRect (p + 1, s + 25, 2, 16);
    }

    g.setFont (juce::Font (13.0f, juce::Font::plain));
    g.setColour (colourOf (readoutColour));
    g.drawText (opacityText(), opacityReadoutArea(), juce::Justification::centredRight, false);
    g.drawText (colourHexText (getColour()), hexRowArea(), juce::Justification::centredLeft, false);
    if (showsHueClash())
    {
        g.setColour (colourOf (clashWarningColour));
        g.drawText ("HUE CLASH", hexRowArea(), juce::Justification::centredRight, false);
    }
}

// Input ----------------------------------------------------------------------------------------------

void ColourPickerPane::editField (juce::Point<float> at, bool snap)
{
    const double half = fieldSize() / 2.0;
    auto picked = polarToHsv (at.x - (half + 2.0), at.y - (half + fieldTop), half, value);
    if (snap)
    {
        picked.hue = snapHue30 (picked.hue);
        picked.saturation = snapEighth (picked.saturation);
    }
    setHsv (picked.hue, picked.saturation, value);
}

void ColourPickerPane::editBrightness (float y, bool snap)
{
    const double travel = std::max (fieldSize() - 1, 1);
    double next = std::clamp (1.0 - (y - fieldTop) / travel, 0.0, 1.0);
    if (snap)
        next = snapEighth (next);
    setHsv (hue, saturation, next);
}

void ColourPickerPane::editOpacity (float x, bool snap)
{
    const double travel = std::max (opacityBarWidth() - 1, 1);
    const double t = std::clamp ((x - 2.0) / travel, 0.0, 1.0);
    double percent = t * percentSpan + minimumPercent;
    if (snap)
        percent = std::round (percent / 10.0) * 10.0;
    setHsva (hue, saturation, value, alphaFromPercent (percent));
}

void ColourPickerPane::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    const auto at = e.getPosition();
    const bool snap = e.mods.isShiftDown();
    const int s = fieldSize();
    if (at.x > 1 && at.x < paneInnerWidth() + 2 && at.y > 1 && at.y < 18)
    {
        for (int i = 0; i < 8; ++i)
            if (swatchArea (i).contains (at))
            {
                const auto swatch = rgbToHsv (swatchColours[i], hue);
                setHsv (swatch.hue, swatch.saturation, swatch.value);
            }
        return;
    }
    if (s >= 1 && at.x >= 2 && at.x <= s + 1 && at.y >= fieldTop && at.y <= s + fieldTop - 1)
        editField (at.toFloat(), snap);
    else if (brightnessBarArea().contains (at))
        editBrightness ((float) at.y, snap);
    else if (opacityBarArea().contains (at))
        editOpacity ((float) at.x, snap);
}

void ColourPickerPane::mouseDrag (const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    const auto down = e.mouseDownPosition;
    const auto from = juce::Point<int> (halfEvenInt (down.x), halfEvenInt (down.y));
    const bool snap = e.mods.isShiftDown();
    const int s = fieldSize();
    if (s >= 1 && from.x >= 2 && from.x <= s + 1 && from.y >= fieldTop && from.y <= s + fieldTop - 1)
        editField (e.position, snap);
    else if (brightnessBarArea().contains (from))
        editBrightness (e.position.y, snap);
    else if (opacityBarArea().contains (from))
        editOpacity (e.position.x, snap);
}

void ColourPickerPane::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    if (opacityBarArea().contains (e.getPosition()))
    {
        setHsva (hue, saturation, value, 255);
        return;
    }
    const auto reset = rgbToHsv (defaultColour, hue);
    setHsva (reset.hue, reset.saturation, reset.value, channelByte (withMinimumAlpha (defaultColour), 24));
}

void ColourPickerPane::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel that reports no usable delta moves nothing.
    float d = std::isfinite (wheel.deltaY) ? std::clamp (wheel.deltaY, -1.0f, 1.0f) : 0.0f;
    if (wheel.isReversed)
        d = -d;
    const auto at = e.getPosition();
    if (opacityBarArea().contains (at))
    {
        if (d == 0.0f)
            return;
        const double percent = alphaPercent (alphaByte) + (d > 0.0f ? 5.0 : -5.0);
        setHsva (hue, saturation, value, alphaFromPercent (percent));
    }
    else if (brightnessBarArea().contains (at))
    {
        setHsv (hue, saturation, std::clamp (value + (double) (d * 0.02f), 0.0, 1.0));
    }
    // Elsewhere the wheel is taken and does nothing, so it does not scroll what lies beneath.
}

} // namespace scope::plugin
