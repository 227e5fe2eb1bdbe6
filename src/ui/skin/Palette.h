#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace shaper::ui::skin
{

// The named set of colours a skin supplies. Each skin has two: the main palette (global colours,
// XY schemes, curve editor) and the chrome palette (look-and-feels, picker). A plain value;
// message thread.
struct Palette
{
    using OptionalColour = std::optional<juce::Colour>;

    juce::Colour bg{ 0xff0a0806 };
    juce::Colour panel{ 0xff15100b };
    juce::Colour panel2{ 0xff1e140d };
    juce::Colour line{ 0xff3a2015 };
    juce::Colour accent{ 0xffff5a24 };
    juce::Colour accent2{ 0xffff9d5a };
    juce::Colour dim{ 0xff8a4a26 };
    juce::Colour analyzer{ 0xff00b8c0 };
    juce::String name{ "Ember" };
    juce::Colour input{ 0xff4a8dff };
    juce::Colour output{ 0xffe9c44f };
    juce::Colour preEq{ 0xffffa52e };
    juce::Colour clip{ 0xffe0491f };
    juce::Colour warn{ 0xffe0574f };
    juce::Colour amber{ 0xffe8a33d };
    juce::Colour buttonOff{ 0xff2a2a30 };
    juce::Colour well{ 0xff23232a };
    juce::Colour thumb{ 0xffe8e8ec };
    OptionalColour label;
    OptionalColour meter;
    OptionalColour faderFill;
    OptionalColour knobTop;
    OptionalColour knobRim;
    OptionalColour scopeGround;
    OptionalColour spectrumGround;
    OptionalColour editorGround;
    OptionalColour track;
    OptionalColour ceilingLine;
    OptionalColour textOnDark;
    OptionalColour textOnDarkDim;
    bool fieldInset = false;
    float curveGlow = 1.0f;
    juce::Colour text{ 0xffefe2d4 };
    juce::Colour textDim{ 0xffa88f76 };
};

/** The "Ember" palette with ten colours of the built-in look; chrome palette of the built-in skin. */
Palette builtInPalette();

/** One colour key of a theme and the member it fills: a required colour or an optional one. */
struct ColourKey
{
    const char* key;
    juce::Colour Palette::*colour;
    Palette::OptionalColour Palette::*optionalColour;

    bool isRequired() const noexcept { return colour != nullptr; }
};

inline constexpr int requiredColourKeyCount = 19;

/** The 31 colour keys in reading order: the 19 required, then the 12 optional ones. */
extern const std::array<ColourKey, 31> colourKeys;

} // namespace shaper::ui::skin
