/*
 * Holds the process-wide interface colours and derives them, and the XY controls' default scheme,
 * from a skin's palette. applyPaletteToGlobals overwrites every global from the palette it is
 * given, filling unset optional colours from related ones or fixed grounds, and shading the well
 * colour for its tints and rims. retintXYScheme works separately: it turns the scheme's base
 * colours from the Ember accent to the skin's, then checks text against the resulting ground. The
 * globals start with Ember values, so code that paints before the first apply still finds usable
 * colours. lerpHueDegrees is a free-standing helper that uses none of this state.
 */
#include "ui/skin/GlobalColours.h"

#include "ui/skin/Contrast.h"
#include "zemra/DualXYControl.h"

#include <cmath>

namespace shaper::ui
{

namespace colours
{
    // "Ember" values from program start, before any skin is applied.
    skin::Palette activePalette;

    // The tints at the end read well, so well must stay declared before them: variables in one
    // file are initialised in order. With well at 23232a, wellCool starts as 2f2f3a.
    juce::Colour panel{ 0xff15100b }, text{ 0xffefe2d4 }, textDim{ 0xffa88f76 }, textOnDark{ 0xffefe2d4 },
        textOnDarkDim{ 0xffa88f76 }, accent{ 0xffff5a24 }, preEq{ 0xffffa52e }, input{ 0xff4a8dff },
        output{ 0xffe9c44f }, well{ 0xff23232a }, clip{ 0xffe0491f }, warn{ 0xffe0574f }, amber{ 0xffe8a33d },
        buttonOff{ 0xff2a2a30 }, thumb{ 0xffe8e8ec }, label{ 0xffff5a24 }, meter{ 0xffff5a24 },
        ceilingLine{ 0xffe0574f }, spectrumGround{ 0xff070709 }, scopeGround{ 0xff06070b },
        wellCool{ skin::tintOfWell (well, 12, 12, 16) }, wellWarm{ skin::tintOfWell (well, 16, 10, 4) },
        wellLift{ skin::tintOfWell (well, 16, 16, 16) }, rim{ skin::tintOfWell (well, 23, 23, 24) },
        rimBright{ skin::tintOfWell (well, 33, 33, 34) }, rimCool{ skin::tintOfWell (well, 35, 35, 40) },
        rimWarm{ skin::tintOfWell (well, 40, 31, 24) };
} // namespace colours

namespace skin
{
    namespace
    {
        const juce::Colour emberAccent{ 0xffff5a24 };
        const juce::Colour defaultSpectrumGround{ 0xff070709 };
        const juce::Colour defaultScopeGround{ 0xff06070b };

        // Adds as int before narrowing, so 250 + 16 stops at 255 instead of wrapping round to 10.
        juce::uint8 addCapped (juce::uint8 channel, int offset)
        {
            return static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (channel) + offset));
        }
    } // namespace

    juce::Colour tintOfWell (juce::Colour well, int red, int green, int blue)
    {
        return juce::Colour (addCapped (well.getRed(), red), addCapped (well.getGreen(), green),
                             addCapped (well.getBlue(), blue), static_cast<juce::uint8> (0xff));
    }

    void applyPaletteToGlobals (const Palette& p)
    {
        using namespace colours;
        activePalette = p;
        panel = p.panel;
        text = p.text;
        textDim = p.textDim;
        // Each fallback is taken from p, not from a global, so nothing of the previous skin
        // survives when an optional colour is unset.
        textOnDark = p.textOnDark.value_or (p.text);
        textOnDarkDim = p.textOnDarkDim.value_or (p.textDim);
        accent = p.accent;
        preEq = p.preEq;
        input = p.input;
        output = p.output;
        well = p.well;
        clip = p.clip;
        warn = p.warn;
        amber = p.amber;
        buttonOff = p.buttonOff;
        thumb = p.thumb;
        label = p.label.value_or (p.accent);
        meter = p.meter.value_or (p.accent);
        ceilingLine = p.ceilingLine.value_or (p.warn);
        spectrumGround = p.spectrumGround.value_or (defaultSpectrumGround);
        scopeGround = p.scopeGround.value_or (defaultScopeGround);
        // The offsets repeat those of the initialisers above; change both together, or the tints
        // shift at the first apply even when well is unchanged.
        wellCool = tintOfWell (p.well, 12, 12, 16);
        wellWarm = tintOfWell (p.well, 16, 10, 4);
        wellLift = tintOfWell (p.well, 16, 16, 16);
        rim = tintOfWell (p.well, 23, 23, 24);
        rimBright = tintOfWell (p.well, 33, 33, 34);
        rimCool = tintOfWell (p.well, 35, 35, 40);
        rimWarm = tintOfWell (p.well, 40, 31, 24);
    }

    juce::Colour rotateSchemeColour (juce::Colour c, juce::Colour from, juce::Colour to)
    {
        // Equal colours return c bit for bit, without the rounding of a trip through HSV.
        if (from.getARGB() == to.getARGB())
            return c;

        // Hues are fractions of a turn, and dropping the whole part wraps them: from 0.1 to 0.3
        // with c at 0.95 gives 2.15, hence 0.15.
        const float turned = to.getHue() - from.getHue() + c.getHue() + 1.0f;
        const float hue = turned - std::floor (turned);
        // A nearly grey source has no usable saturation to divide by, so c keeps its own.
        // Otherwise 0.5 scaled from 0.8 to 0.4 becomes 0.25.
        const float saturation = from.getSaturation() > 0.01f
                                     ? c.getSaturation() * to.getSaturation() / from.getSaturation()
                                     : c.getSaturation();
        return juce::Colour::fromHSV (hue, juce::jlimit (0.0f, 1.0f, saturation), c.getBrightness(), 1.0f)
            .withAlpha (c.getAlpha());
    }

    void retintXYScheme (const Palette& mainPalette)
    {
        const auto base = zemra::DualXYControl::baseScheme();
        auto& scheme = zemra::DualXYControl::defaultPalette();
        const auto accent = mainPalette.accent;
        const bool isEmberAccent = accent.getARGB() == emberAccent.getARGB();

        // Must run first: entry 0 is the ground that the text entries below are tested against.
        for (int i = 0; i <= 4; ++i)
            scheme[i] = rotateSchemeColour (base[i], emberAccent, accent);
        // The controls keep their near-black ground under every skin, so a light skin's dark text
        // would vanish on it: a text colour that does not read there gives way to the skin's text
        // for dark grounds, else to the default light text.
        const auto ground = scheme[0];
        const auto onGround = [&] (juce::Colour wanted)
        {
            if (readsOn (wanted, ground))
                return wanted;
            if (mainPalette.textOnDark && readsOn (*mainPalette.textOnDark, ground))
                return *mainPalette.textOnDark;
            return base[5];
        };
        scheme[5] = isEmberAccent ? base[5] : onGround (mainPalette.text);
        // Entry 5 has to be settled before this, as it stands in for a missing label.
        scheme[6] = mainPalette.label ? onGround (*mainPalette.label) : scheme[5];
        // The pop-up's tabs, chips and boxes fill with entry 7 and write entry 5 on it: a light
        // skin's panel colour would leave that text unread, so the shade stays dark then.
        scheme[7] = isEmberAccent                             ? base[7]
                    : readsOn (scheme[5], mainPalette.panel2) ? mainPalette.panel2
                                                              : rotateSchemeColour (base[7], emberAccent, accent);
        scheme[8] = isEmberAccent ? base[8] : mainPalette.analyzer;
    }

    // Takes the shorter arc and wraps the result: 350 to 10 at 0.5 gives a step of 20, then 360,
    // returned as 0. A NaN t counts as the end b, and t outside 0 to 1 is held to the nearer end.
    // Angles exactly 180 apart always turn upwards.
    float lerpHueDegrees (float a, float b, float t)
    {
        float value;
        if (std::isnan (t) || t >= 1.0f)
            value = b;
        else if (t <= 0.0f)
            value = a;
        else
        {
            float d = std::fmod (b - a, 360.0f);
            if (d < 0.0f)
                d += 360.0f;
            if (d > 180.0f)
                d -= 360.0f;
            value = a + d * t;
        }
        value = std::fmod (value, 360.0f);
        if (value < 0.0f)
            value += 360.0f;
        return value;
    }

} // namespace skin

} // namespace shaper::ui
