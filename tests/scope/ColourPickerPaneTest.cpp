/*
 * Drives the colour picker pane with scripted mouse events and compares three results: the colour
 * it holds, the reports it sends through its callback and the pixels it paints. A helper owns the
 * pane, fixes its size and counts the reports. Two tables hold named conditions, one for the pane
 * in normal use and one for odd numbers given to the colour functions or the pane. The last two
 * tests cover the colour maths and a running sequence of edits, where each step starts from the
 * state the previous one left.
 */
#include "scope/ColourPickerPane.h"

#include "editor/PixelProbe.h"
#include "ui/RepaintCounter.h"
#include "ui/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using namespace scope::plugin;
using shaper::test::leftButton;
using shaper::test::MouseScript;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A pane at the size the colour pop-up gives it, shown so that its repaints are counted.
struct Pane
{
    ColourPickerPane pane;
    int reports = 0;
    std::uint32_t lastReport = 0;

    Pane()
    {
        pane.setBounds (0, 0, 224, 158);
        pane.setVisible (true);
        // The callback captures this object's address, so a Pane has to stay where it was built;
        // the cases take it by reference.
        pane.onColourChanged = [this] (std::uint32_t word)
        {
            ++reports;
            lastReport = word;
        };
    }

    // A complete click without movement. The cases count one report for it, so the release must
    // not report a second time.
    void press (int x, int y, juce::ModifierKeys mods = leftButton)
    {
        const MouseScript mouse{ pane, { (float) x, (float) y }, mods };
        pane.mouseDown (mouse.press());
        pane.mouseUp (mouse.event ({ (float) x, (float) y }, mods, false));
    }

    void doubleClick (int x, int y)
    {
        const MouseScript mouse{ pane, { (float) x, (float) y }, leftButton };
        // Calls the double-click handler alone, without the presses that come before it in real
        // use, so the report count belongs to the double-click.
        pane.mouseDoubleClick (mouse.press());
    }

    void wheel (int x, int y, float deltaY)
    {
        const MouseScript mouse{ pane, { (float) x, (float) y }, {} };
        // Braces clear the other wheel fields, leaving a purely vertical, unreversed movement.
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        pane.mouseWheelMove (mouse.event ({ (float) x, (float) y }, {}, false), details);
    }

    juce::Image snapshot()
    {
        auto image = shaper::test::blankImage (224, 158);
        juce::Graphics g (image);
        // Paints straight into the blank image without a window. Pixels the pane leaves alone keep
        // alpha 0, which the cases use to find unpainted areas.
        pane.paintEntireComponent (g, false);
        return image;
    }
};

// The brightness bar's own colour at row j, before any dimming.
juce::Colour barColour (const ColourPickerPane& pane, int row)
{
    const auto hsv = pane.hsv();
    // The bar's 96 rows span 95 steps, so row 0 has value 1, row 95 has value 0 and row 47 has 1 -
    // 47 / 95, about 0.505.
    return juce::Colour (hsvToArgb ({ hsv.hue, hsv.saturation, 1.0 - row / 95.0 }, 255));
}

// Black at alpha 115 over the colour, within the renderer's rounding (probe rows well above black).
bool isDimmed (juce::Colour seen, juce::Colour under)
{
    const auto close = [] (int a, double b) { return std::abs (a - b) <= 1.0; };
    // Black at alpha 115 leaves 255 - 115 = 140 parts of 255. A channel of 200 becomes 109.8, so
    // 109 and 110 both pass.
    const double keep = 140.0 / 255.0;
    return close (seen.getRed(), under.getRed() * keep) && close (seen.getGreen(), under.getGreen() * keep) &&
           close (seen.getBlue(), under.getBlue() * keep);
}

TEST (ColourPickerPane, EdgeCasesAtThePopUpSize)
{
    struct Case
    {
        const char* name;
        std::function<bool (Pane&)> holds;
    };
    const Case cases[]{
        { "regions at 224 x 158",
          [] (Pane& p)
          {
              const auto& q = p.pane;
              // The other cases take their coordinates from these areas. The disc centre is (2 +
              // 48, 22 + 48) = (50, 70), the middle of the brightness bar is x 115, and the
              // opacity bar runs from x 2 to x 165.
              return q.fieldSize() == 96 && q.fieldArea() == juce::Rectangle<int> (2, 22, 96, 96) &&
                     q.brightnessBarArea() == juce::Rectangle<int> (106, 22, 18, 96) &&
                     q.opacityBarArea() == juce::Rectangle<int> (2, 123, 164, 12) &&
                     q.opacityReadoutArea() == juce::Rectangle<int> (174, 122, 48, 14) &&
                     q.hexRowArea() == juce::Rectangle<int> (2, 140, 220, 16);
          } },
        { "the disc fills the field and the checkerboard sits under the faint end of the opacity bar",
          [] (Pane& p)
          {
              const auto image = p.snapshot();
              // Hue 0 lies right of the centre at full brightness; the field corner stays clear.
              const auto right = image.getPixelAt (2 + 48 + 40, 22 + 48);
              // At 40 of 48 pixels from the centre the saturation is about 0.83, which leaves
              // green and blue near 43. Red is 255 although the initial colour's value is 230/255,
              // so the disc does not follow the pane's brightness. The last pair of pixels, x 5
              // and x 9, lies on squares of different shade.
              return right.getRed() == 255 && right.getGreen() < 100 && right.getBlue() < 100 &&
                     shaper::test::alphaAt (image, 2, 22) == 0 &&
                     shaper::test::pixelAt (image, 5, 126) != shaper::test::pixelAt (image, 9, 126);
          } },
        { "a press at the disc centre gives saturation 0 and hue 0",
          [] (Pane& p)
          {
              // Starts from hue 120, so the 0 found afterwards must come from the press. Setting
              // the colour in code sends no report, which leaves the count at 1.
              p.pane.setColour (0xff00ff00);
              p.press (50, 70);
              return p.pane.hsv().saturation == 0.0 && p.pane.hsv().hue == 0.0 && p.reports == 1;
          } },
        { "a press in a field corner outside the disc gives saturation 1 at that angle",
          [] (Pane& p)
          {
              // The offset from the centre is (-48, -48), about 67.9 pixels long, so the
              // saturation is limited to 1. With y growing downwards its angle is 225 degrees; the
              // opposite corner, at (47, 47), gives 45.
              p.press (2, 22);
              const bool topLeft = p.pane.hsv().saturation == 1.0 && std::abs (p.pane.hsv().hue - 225.0) < 1e-9;
              p.press (97, 117);
              return topLeft && p.pane.hsv().saturation == 1.0 && std::abs (p.pane.hsv().hue - 45.0) < 1e-9;
          } },
        { "Shift on the field snaps the hue to 30 degrees (345 and above to 0) and the saturation to eighths",
          [] (Pane& p)
          {
              const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier |
                                              juce::ModifierKeys::shiftModifier);
              p.press (90, 63, shift); // about 350 degrees, saturation 0.85
              // The hue would round up to 360 and is kept as 0. The saturation, about 0.85 x 8 =
              // 6.8, rounds to 7 eighths.
              const bool wrapped = p.pane.hsv().hue == 0.0 && p.pane.hsv().saturation == 0.875;
              p.press (50 + 20, 70 + 35, shift); // about 60.3 degrees, saturation 0.84
              return wrapped && p.pane.hsv().hue == 60.0 && p.pane.hsv().saturation == 0.875;
          } },
        { "Shift on the opacity bar gives 10 percent steps, and 10 percent yields alpha 26",
          [] (Pane& p)
          {
              const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier |
                                              juce::ModifierKeys::shiftModifier);
              p.press (2, 128, shift);
              const bool lowest = p.pane.alpha() == 26;
              p.press (2 + 79, 128, shift); // about 53.5 percent
              // Half of 255 is 127.5 and rounds up to 128, just as 10 percent, 25.5, becomes 26.
              return lowest && p.pane.alpha() == alphaFromPercent (50.0) && p.pane.alpha() == 128;
          } },
        { "the opacity bar's ends give alpha 26 and 255, read as 10 and 100 percent",
          [] (Pane& p)
          {
              p.press (2, 128);
              const bool left = p.pane.alpha() == 26 && p.pane.opacityText() == "A 10%";
              // The last pixel inside the bar: 2 + 164 - 1.
              p.press (165, 128);
              return left && p.pane.alpha() == 255 && p.pane.opacityText() == "A 100%";
          } },
        { "alpha 255 shows six hex digits and the initial colour survives the round trip",
          [] (Pane& p)
          {
              const bool initial = p.pane.getColour() == 0xff2fe6a0 && colourHexText (p.pane.getColour()) == "#2FE6A0";
              p.pane.setColour (0x802fe6a0);
              return initial && colourHexText (p.pane.getColour()) == "#802FE6A0";
          } },
        { "setColour 0 gives opaque black with the hue kept; 0x10ffffff gives white with alpha 26",
          [] (Pane& p)
          {
              p.pane.setColour (0xff0080ff); // hue 210
              const double hue = p.pane.hsv().hue;
              // Black has no hue of its own, so the earlier one must be carried over. The word 0
              // becomes fully opaque, while the alpha 0x10 = 16 below is only raised to the
              // minimum of 26, 0x1a.
              p.pane.setColour (0);
              const bool black = p.pane.getColour() == 0xff000000 && p.pane.hsv().hue == hue;
              p.pane.setColour (0x10ffffff);
              return black && p.pane.getColour() == 0x1affffff && p.reports == 0;
          } },
        { "the current colour again, or an edit landing on the same values, neither repaints nor reports",
          [] (Pane& p)
          {
              // Counting starts here, after the repaints caused by building and showing the pane.
              auto& repaints = shaper::test::countRepaints (p.pane);
              p.pane.setColour (p.pane.getColour());
              const bool silent = repaints.areas.empty();
              p.press (60, 60);
              const auto afterFirst = repaints.areas.size();
              // The same point yields the same hue and saturation, so this press must end without
              // a repaint or a report.
              p.press (60, 60);
              return silent && afterFirst == 1 && repaints.areas.size() == 1 && p.reports == 1;
          } },
        { "a wheel notch over the field or the swatches changes nothing",
          [] (Pane& p)
          {
              p.wheel (50, 70, 1.0f);
              p.wheel (10, 10, -1.0f);
              const bool still = p.reports == 0 && p.pane.getColour() == 0xff2fe6a0;
              p.wheel (115, 70, -1.0f); // the brightness bar does take it
              // One notch takes 0.02 off the value: 230/255, about 0.902, drops to about 0.882.
              return still && p.reports == 1 && std::abs (p.pane.hsv().value - (230.0 / 255.0 - 0.02)) < 1e-6;
          } },
        { "a double-click outside the opacity bar with a default of 0 gives black with alpha 0",
          [] (Pane& p)
          {
              p.pane.defaultColour = 0;
              // This path keeps the word 0 as it is, alpha included, whereas setColour turns 0
              // into opaque black.
              p.doubleClick (60, 60);
              return p.pane.getColour() == 0 && p.lastReport == 0 && p.reports == 1;
          } },
        { "pure blue never reads on the scope ground: rows 1 to 95 dimmed, the floor line on row 0",
          [] (Pane& p)
          {
              p.pane.setColour (0xff000080); // hue 240, saturation 1; the value marker sits on row 47
              const auto image = p.snapshot();
              bool dimmed = true;
              // Rows 46 and 48 sit on either side of the value marker, whose own pixels would not
              // match the dimmed bar.
              for (int row : { 1, 2, 46, 48, 90 })
                  dimmed = dimmed && isDimmed (image.getPixelAt (115, 22 + row), barColour (p.pane, row));
              // No brightness of this hue and saturation is light enough, so the floor stays at
              // 1.0 and its line takes the top row.
              return p.pane.readableValueFloor() == 1.0 && dimmed &&
                     shaper::test::pixelAt (image, 115, 22) == 0xff8b92a0;
          } },
        { "any grey is readable from 49/96 on: rows 48 to 95 dimmed, the floor line on row 47",
          [] (Pane& p)
          {
              p.pane.setColour (0xff404040); // the value marker sits on row 71
              const auto image = p.snapshot();
              const bool above = image.getPixelAt (115, 22 + 46) == barColour (p.pane, 46) &&
                                 image.getPixelAt (115, 22 + 10) == barColour (p.pane, 10);
              bool below = true;
              for (int row : { 48, 49, 70, 72, 90 })
                  below = below && isDimmed (image.getPixelAt (115, 22 + row), barColour (p.pane, row));
              // 49/96 of 255 is about grey 130, which reads on the ground, while 48/96 is about
              // 128, which does not. The floor line lies on row 96 - 49 = 47.
              return p.pane.readableValueFloor() == 49.0 / 96.0 && above && below &&
                     shaper::test::pixelAt (image, 115, 22 + 47) == 0xff8b92a0;
          } },
    };
    for (const auto& c : cases)
    {
        // A new pane for each case, so no edit or report carries over.
        Pane p;
        EXPECT_TRUE (c.holds (p)) << c.name;
    }
}

TEST (ColourPickerPane, OddAndNonFiniteInputsTakeTheFallbacks)
{
    struct Case
    {
        const char* name;
        std::function<bool()> holds;
    };
    // The second argument of wrapHue and unitOr is the fallback. A finite hue is folded instead,
    // and -1e-20 + 360 rounds to 360 itself in a double, so it has to come out as 0. unitOr
    // replaces 1.5 by the fallback, where channelFromUnit limits 2.0 to 255.
    const Case cases[]{
        { "wrapHue of NaN and infinity", [] { return wrapHue (nan, 12.0) == 12.0 && wrapHue (-inf, 7.0) == 7.0; } },
        { "wrapHue folds negatives and a tiny negative lands on 0",
          [] { return wrapHue (-30.0, 0.0) == 330.0 && wrapHue (720.0, 5.0) == 0.0 && wrapHue (-1e-20, 0.0) == 0.0; } },
        { "unitOr outside [0, 1]",
          [] { return unitOr (nan, 0.5) == 0.5 && unitOr (1.5, 0.2) == 0.2 && unitOr (-0.1, 0.3) == 0.3; } },
        { "channelFromUnit clamps and drops NaN",
          [] { return channelFromUnit (nan) == 0 && channelFromUnit (2.0) == 255 && channelFromUnit (-1.0) == 0; } },
        { "hsvToArgb of non-finite or out-of-range fields is full red",
          [] {
              // Unusable fields fall back one by one to hue 0, saturation 1 and value 1. The alpha
              // of 7 passes through without being raised to the minimum.
              return hsvToArgb ({ nan, nan, nan }, 255) == 0xffff0000 &&
                     hsvToArgb ({ inf, 2.0, -1.0 }, 7) == 0x07ff0000;
          } },
        { "polarToHsv with a non-finite offset or no radius",
          []
          {
              // An offset that is not finite, or a radius of 0 or less, counts as the disc centre.
              // The value is judged separately: 0.5 and 0.25 stay, while NaN and 2.0 become 1.
              const auto a = polarToHsv (nan, 1.0, 48.0, 0.5);
              const auto b = polarToHsv (1.0, 1.0, 0.0, nan);
              const auto c = polarToHsv (1.0, inf, 48.0, 2.0);
              const auto d = polarToHsv (1.0, 1.0, -4.0, 0.25);
              return a.saturation == 0.0 && a.hue == 0.0 && a.value == 0.5 && b.saturation == 0.0 && b.value == 1.0 &&
                     c.saturation == 0.0 && c.value == 1.0 && d.saturation == 0.0 && d.value == 0.25;
          } },
        { "polarToHsv beyond double range still lies on the rim",
          [] { return polarToHsv (1e300, 1e300, 1.0, 1.0).saturation == 1.0; } },
        { "snapEighth and snapHue30 of odd values",
          []
          {
              // Anything outside [0, 1] becomes 1, even -0.1, which is not limited to 0. Inside
              // the range, 0.07 x 8 = 0.56 rounds to one eighth. For the hue, 344 / 30 = 11.47
              // rounds to 11, giving 330.
              return snapEighth (nan) == 1.0 && snapEighth (-0.1) == 1.0 && snapEighth (1.01) == 1.0 &&
                     snapEighth (0.07) == 0.125 && snapHue30 (nan) == 0.0 && snapHue30 (inf) == 0.0 &&
                     snapHue30 (346.0) == 0.0 && snapHue30 (344.0) == 330.0;
          } },
        { "alphaFromPercent of odd percentages",
          []
          {
              // NaN gives full opacity; other values are limited to 10 to 100 percent, so the
              // result lies between 26 and 255.
              return alphaFromPercent (nan) == 255 && alphaFromPercent (-50.0) == 26 &&
                     alphaFromPercent (1000.0) == 255 && alphaFromPercent (inf) == 255;
          } },
        { "a word without alpha is raised to 26; 0 stays 0",
          [] { return withMinimumAlpha (0x00123456) == 0x1a123456 && withMinimumAlpha (0) == 0; } },
        { "hex text of a transparent word", [] { return colourHexText (0) == "#00000000"; } },
        { "a NaN or infinite wheel moves nothing",
          []
          {
              Pane p;
              p.wheel (115, 70, std::numeric_limits<float>::quiet_NaN());
              p.wheel (60, 128, std::numeric_limits<float>::infinity()); // clamped to one notch up
              // Alpha already stands at 255, so one notch up has nowhere to go and must not count
              // as an edit.
              return p.pane.hsv().value == 230.0 / 255.0 && p.pane.alpha() == 255 && p.reports == 0;
          } },
        { "presses far outside, or with the right button, change nothing",
          []
          {
              Pane p;
              p.press (100000, -100000);
              p.press (60, 60, shaper::test::rightButton);
              return p.reports == 0 && p.pane.getColour() == 0xff2fe6a0;
          } },
        { "a pane too small for a field draws only its swatches and takes no field edits",
          []
          {
              Pane p;
              // Shrinks the pane after it was built at the full size, so the areas must follow the
              // new bounds. The press at (10, 30) would hit the field at the full size.
              p.pane.setSize (40, 50);
              p.press (10, 30);
              auto image = shaper::test::blankImage (40, 50);
              juce::Graphics g (image);
              p.pane.paintEntireComponent (g, false);
              int below = 0;
              for (int y = 20; y < 50; ++y)
                  for (int x = 0; x < 40; ++x)
                      below += shaper::test::alphaAt (image, x, y) > 0 ? 1 : 0;
              // Nothing may be painted from row 20 down, yet the first swatch at (8, 10) must
              // still be solid.
              return p.pane.fieldSize() < 1 && p.reports == 0 && below == 0 &&
                     shaper::test::alphaAt (image, 8, 10) == 255;
          } },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (c.holds()) << c.name;
}

TEST (ColourPickerPane, ColourMathsRoundTripsAndReadings)
{
    for (std::uint32_t word : { 0xff2fe6a0u, 0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xff808080u, 0xff3ed6c5u })
        EXPECT_EQ (hsvToArgb (rgbToHsv (word, 0.0), 255), word) << std::hex << word;
    // A grey has no hue, so the hue passed in is returned. That is how the pane can keep its hue
    // through black and greys.
    EXPECT_EQ (rgbToHsv (0xff808080, 123.0).hue, 123.0);
    // 0.299 x 8 + 0.587 x 9 + 0.114 x 12 = 2.392 + 5.283 + 1.368 = 9.043.
    EXPECT_NEAR (perceivedLuminance (0xff08090c), 9.043, 1e-9);
    EXPECT_FALSE (readsOnScopeGround (0xff808080));
    EXPECT_TRUE (readsOnScopeGround (0xff828282));
    // The second hue is about 344.9, so the distance has to be taken across 0: about 15.06
    // degrees, not 344.9.
    EXPECT_NEAR (hueDistance (0xffff0000, 0xffff0040), 64.0 / 255.0 * 60.0, 1e-9);
    EXPECT_TRUE (huesClash (0xffff0000, 0xffff0040));
    EXPECT_FALSE (huesClash (0xffff0000, 0xff00ff00));
    EXPECT_FALSE (huesClash (0xffff0000, 0xffffeeee)); // too pale to read as a hue

    Pane p;
    // Its hue is about 161 degrees against 157 for the initial colour, close enough to clash. A
    // clash colour of 0 switches the comparison off.
    p.pane.clashColour = 0xff30e0a8;
    EXPECT_TRUE (p.pane.showsHueClash());
    p.pane.clashColour = 0;
    EXPECT_FALSE (p.pane.showsHueClash());
}

TEST (ColourPickerPane, SwatchesDragsAndDoubleClicksEditThroughOneReport)
{
    Pane p;
    // Swatches repeat every 16 pixels from x 2, so the third starts at 34. An offset of 6 hits it
    // and an offset of 14 falls in the gap before the next.
    p.press (2 + 16 * 2 + 6, 10); // the third swatch
    EXPECT_EQ (p.pane.getColour(), 0xff6ec4f0);
    EXPECT_EQ (p.reports, 1);
    p.press (2 + 16 * 2 + 14, 10); // between swatches
    EXPECT_EQ (p.reports, 1);

    // A drag that began on the brightness bar keeps editing brightness when it leaves the bar.
    const MouseScript mouse{ p.pane, { 115.0f, 22.0f }, leftButton };
    // The top row sets the value to 1, up from the swatch's 240/255, which makes the second
    // report.
    p.pane.mouseDown (mouse.press());
    // The end point is over the field but on the bar's bottom row, so the value falls to 0 and the
    // third report follows.
    p.pane.mouseDrag (mouse.event ({ 40.0f, 22.0f + 95.0f }, leftButton));
    EXPECT_EQ (p.pane.hsv().value, 0.0);
    EXPECT_EQ (p.reports, 3);

    p.press (60, 128); // some opacity
    ASSERT_LT (p.pane.alpha(), 255);
    // On the opacity bar a double-click restores the alpha only; the value stays at 0. Elsewhere,
    // as in the last step, it brings back the whole default colour.
    p.doubleClick (60, 128);
    EXPECT_EQ (p.pane.alpha(), 255);
    EXPECT_EQ (p.pane.hsv().value, 0.0);

    p.doubleClick (60, 60);
    EXPECT_EQ (p.pane.getColour(), 0xff2fe6a0);
}

} // namespace
