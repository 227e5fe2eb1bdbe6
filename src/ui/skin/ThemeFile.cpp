/*
 * Turns a skin maker's theme file, and single values out of it, into checked C++ values.
 * readThemeFile comes first: it bounds the input before parsing and hands on nothing but an
 * object, which the other readers then query by key. Each of them converts one kind of value and
 * falls back to a default, an empty result or an untouched palette entry when the value does not
 * fit. parseColours and parseFit also add a line to the caller's message list, so a bad entry does
 * not stop the rest from being read.
 */
#include "ui/skin/ThemeFile.h"

#include "state/JsonReader.h"
#include "state/RegularFile.h"

#include <cmath>

namespace shaper::ui::skin
{

bool isJsonObject (const juce::var& value)
{
    return value.isObject() && !value.isArray();
}

std::optional<juce::var> readThemeFile (const juce::File& file)
{
    const auto bytes = RegularFile::readWhole (file, maxThemeBytes);
    if (!bytes)
        return std::nullopt;

    // The parser recurses once per level, overflows on long integers and exponents and reads past
    // a cut number; a skin maker's file reaches it only through the checked reader.
    auto parsed =
        JsonReader::read (bytes->getData(), bytes->getSize(), JsonReader::Limits{ maxThemeNesting, maxThemeDigits });
    // Text can parse and still be an array or a bare number at the top level; that is refused
    // here, so callers can look up keys straight away.
    if (!parsed.value || !isJsonObject (*parsed.value))
        return std::nullopt;
    return parsed.value;
}

std::optional<juce::Colour> parseColour (const juce::var& value)
{
    if (!value.isString())
        return std::nullopt;

    auto text = value.toString().trim();
    if (text.startsWithChar ('#'))
        text = text.substring (1);
    // This has to precede the conversion, because JUCE's hex reader skips characters that are not
    // hex digits. Only one "#" was removed, so "##ff8800" still has seven characters and fails.
    if (text.length() != 6 || !text.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;
    // "#FF6A1F" reads as 0x00ff6a1f and becomes 0xffff6a1f with the opaque alpha added.
    return juce::Colour (0xff000000u | static_cast<juce::uint32> (text.getHexValue32()));
}

void parseColours (const juce::var& object, Palette& palette, juce::StringArray& messages, const juce::String& prefix)
{
    for (const auto& key : colourKeys)
    {
        const juce::Identifier id (key.key);
        // Presence is asked separately because an absent key and a JSON null both read as a void
        // value. A required key holding null is thus a bad colour, not a missing key.
        const bool present = object.hasProperty (id);
        const auto& value = object[id];

        if (key.isRequired())
        {
            if (!present)
            {
                if (prefix.isEmpty())
                    messages.add ("missing key " + juce::String (key.key));
                continue;
            }
            if (const auto colour = parseColour (value))
                palette.*key.colour = *colour;
            else
                messages.add (prefix + "bad colour for " + key.key);
        }
        else if (present && value.toString().trim().isNotEmpty())
        {
            if (const auto colour = parseColour (value))
                palette.*key.optionalColour = *colour;
            else
                messages.add (prefix + "bad colour for " + key.key);
        }
    }
}

bool themeBool (const juce::var& object, const juce::String& key, bool defaultValue)
{
    const auto& value = object[juce::Identifier (key)];
    if (value.isBool())
        return static_cast<bool> (value);
    if (value.isInt() || value.isInt64())
        return static_cast<juce::int64> (value) != 0;
    return defaultValue;
}

int themeInt (const juce::var& object, const juce::String& key, int defaultValue, int minimum, int maximum)
{
    const auto& value = object[juce::Identifier (key)];
    // Clamped as 64 bits and only then narrowed, so a value beyond int lands on a bound instead of
    // wrapping.
    if (value.isInt() || value.isInt64())
        return static_cast<int> (juce::jlimit<juce::int64> (minimum, maximum, static_cast<juce::int64> (value)));
    if (value.isDouble())
    {
        // Clamp before converting: a float beyond the int range must not reach the conversion.
        const double number = std::trunc (static_cast<double> (value));
        // NaN fails both comparisons in jlimit and would come out unclamped; an infinity does land
        // on a bound.
        if (std::isnan (number))
            return defaultValue;
        return static_cast<int> (juce::jlimit<double> (minimum, maximum, number));
    }
    return defaultValue;
}

float themeNumber (const juce::var& object, const juce::String& key, float defaultValue, float minimum, float maximum)
{
    const juce::Identifier id (key);
    if (!object.hasProperty (id))
        return defaultValue;

    const auto& value = object[id];
    // Stays 0 for null, an array or an object. A present key never yields the default: null with
    // the range 0.5 to 2 gives 0.5.
    double number = 0.0;
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        number = static_cast<double> (value);
    else if (value.isString())
        number = value.toString().getDoubleValue();
    if (std::isnan (number))
        number = 0.0;
    return static_cast<float> (juce::jlimit<double> (minimum, maximum, number));
}

juce::String themeText (const juce::var& object, const juce::String& key)
{
    const auto& value = object[juce::Identifier (key)];
    return value.isString() ? value.toString().trim() : juce::String();
}

PlateFit parseFit (const juce::var& value, const juce::String& slotName, juce::StringArray& messages)
{
    // An absent value becomes empty text and stretches without a message. Lower-casing makes "
    // Tile " match, and an unknown "Zoom" is reported as "zoom".
    const auto text = value.toString().trim().toLowerCase();
    if (text.isEmpty() || text == "stretch")
        return PlateFit::stretch;
    if (text == "tile")
        return PlateFit::tile;
    if (text == "cover")
        return PlateFit::cover;
    if (text == "contain")
        return PlateFit::contain;
    messages.add ("plates/" + slotName + ": unknown fit " + text);
    return PlateFit::stretch;
}

} // namespace shaper::ui::skin
