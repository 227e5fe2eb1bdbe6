#pragma once

#include <cctype>
#include <cmath>
#include <sstream>
#include <string>

namespace shaper::test
{

// Readable names for the cases of parameterised tests, so that a failure reads as
// "mono_sidechain_disabled" or "warp_sync_at_1p0001" instead of a dump of the case's bytes.
// Pure functions; any thread.

/** The text with every run of characters other than letters and digits made one underscore, and
    none at either end. */
inline std::string testNameFrom (const std::string& text)
{
    std::string name;
    for (const char c : text)
    {
        if (std::isalnum (static_cast<unsigned char> (c)) != 0)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

/** A number as a name: "1p5", "minus0p5", "1eminus06", "NaN". */
inline std::string numberName (double value)
{
    if (std::isnan (value))
        return "NaN";
    std::ostringstream text;
    text << value;
    std::string name;
    for (const char c : text.str())
    {
        if (c == '-')
            name += "minus";
        else if (c == '.')
            name += 'p';
        else if (c != '+')
            name += c;
    }
    return name;
}

} // namespace shaper::test
