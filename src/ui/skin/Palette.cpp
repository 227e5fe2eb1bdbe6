/*
 * Supplies the built-in palette and the table that ties each theme key to the Palette member it
 * fills. Every table entry sets exactly one of two member pointers, for a required or an optional
 * colour, and isRequired tells them apart by the first. Code walking the table can therefore read
 * or write colours by key without naming members, and a new colour needs both a member and an
 * entry here.
 */
#include "ui/skin/Palette.h"

namespace shaper::ui::skin
{

Palette builtInPalette()
{
    // Starts from the member defaults, so whatever is not assigned below keeps its Ember value,
    // including the name. The optional colours stay unset, which leaves the choice of a fallback
    // to the code that reads them.
    Palette p;
    p.bg = juce::Colour (0xff080807);
    p.panel = juce::Colour (0xff11100e);
    p.panel2 = juce::Colour (0xff17140f);
    p.line = juce::Colour (0xff2c2117);
    p.accent = juce::Colour (0xffff9f3d);
    p.accent2 = juce::Colour (0xffffc16d);
    p.dim = juce::Colour (0xff6f4a25);
    p.analyzer = juce::Colour (0xff00c6c8);
    p.text = juce::Colour (0xffe6ddcf);
    p.textDim = juce::Colour (0xff9a8b78);
    return p;
}

// Reading order differs from member order: text and textDim come ninth and tenth, track and
// ceilingLine before the two grounds, so messages come out in the order skin authors know.
const std::array<ColourKey, 31> colourKeys{ {
    { "bg", &Palette::bg, nullptr },
    { "panel", &Palette::panel, nullptr },
    { "panel2", &Palette::panel2, nullptr },
    { "line", &Palette::line, nullptr },
    { "accent", &Palette::accent, nullptr },
    { "accent2", &Palette::accent2, nullptr },
    { "dim", &Palette::dim, nullptr },
    { "analyzer", &Palette::analyzer, nullptr },
    { "text", &Palette::text, nullptr },
    { "textDim", &Palette::textDim, nullptr },
    { "input", &Palette::input, nullptr },
    { "output", &Palette::output, nullptr },
    { "preEq", &Palette::preEq, nullptr },
    { "clip", &Palette::clip, nullptr },
    { "warn", &Palette::warn, nullptr },
    { "amber", &Palette::amber, nullptr },
    { "buttonOff", &Palette::buttonOff, nullptr },
    { "well", &Palette::well, nullptr },
    { "thumb", &Palette::thumb, nullptr },
    { "label", nullptr, &Palette::label },
    { "meter", nullptr, &Palette::meter },
    { "faderFill", nullptr, &Palette::faderFill },
    { "knobTop", nullptr, &Palette::knobTop },
    { "knobRim", nullptr, &Palette::knobRim },
    { "scopeGround", nullptr, &Palette::scopeGround },
    { "track", nullptr, &Palette::track },
    { "ceilingLine", nullptr, &Palette::ceilingLine },
    { "spectrumGround", nullptr, &Palette::spectrumGround },
    { "editorGround", nullptr, &Palette::editorGround },
    { "textOnDark", nullptr, &Palette::textOnDark },
    { "textOnDarkDim", nullptr, &Palette::textOnDarkDim },
} };

} // namespace shaper::ui::skin
