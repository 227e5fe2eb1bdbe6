#include "zemra/DualXYControl.h"

namespace zemra
{

juce::Colour& DualXYControl::Scheme::operator[] (int index) noexcept
{
    std::array<juce::Colour*, size> entries{ &background, &border,  &line,       &accent,     &bright,
                                             &text,       &caption, &popupShade, &popupAccent };
    jassert (index >= 0 && index < size);
    return *entries[static_cast<std::size_t> (juce::jlimit (0, size - 1, index))];
}

const juce::Colour& DualXYControl::Scheme::operator[] (int index) const noexcept
{
    return const_cast<Scheme&> (*this)[index];
}

DualXYControl::Scheme DualXYControl::baseScheme()
{
    return { juce::Colour (0xff0c0805), juce::Colour (0xff4a3524), juce::Colour (0xff8a5230),
             juce::Colour (0xffff6a1f), juce::Colour (0xffffb15e), juce::Colour (0xffece0d3),
             juce::Colour (0xffece0d3), juce::Colour (0xff1e140d), juce::Colour (0xff00b8c0) };
}

DualXYControl::Scheme& DualXYControl::defaultPalette()
{
    static Scheme scheme = baseScheme();
    return scheme;
}

} // namespace zemra
