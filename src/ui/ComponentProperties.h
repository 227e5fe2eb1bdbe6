#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <optional>

namespace shaper::ui
{

/** A component property as a number: ints, doubles and booleans count; anything else, and NaN, is
    absent. Properties come from anywhere in the editor, so no type is trusted. */
inline std::optional<double> numberProperty (const juce::Component& component, const juce::Identifier& name)
{
    const auto* value = component.getProperties().getVarPointer (name);
    if (value == nullptr || !(value->isInt() || value->isInt64() || value->isDouble() || value->isBool()))
        return std::nullopt;
    const double number = static_cast<double> (*value);
    if (std::isnan (number))
        return std::nullopt;
    return number;
}

/** A boolean property: true only for a number that is not 0. */
inline bool flagProperty (const juce::Component& component, const juce::Identifier& name)
{
    const auto number = numberProperty (component, name);
    return number.has_value() && *number != 0.0;
}

} // namespace shaper::ui
