#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace zemra
{

// The two-sided XY control. So far a component with its colour scheme: the nine colours it and its
// pop-up paint with, and the one default scheme that every control of the process starts from and
// that the skin code recolours in place. Message thread.
class DualXYControl : public juce::Component
{
public:
    /** Nine colours, in entry order 0 to 8. */
    struct Scheme
    {
        juce::Colour background, border, line, accent, bright, text, caption, popupShade, popupAccent;

        static constexpr int size = 9;

        /** Entry 0 to 8 in the order above. */
        juce::Colour& operator[] (int index) noexcept;
        const juce::Colour& operator[] (int index) const noexcept;
    };

    /** The base values of the default scheme. */
    static Scheme baseScheme();

    /** The process-wide default scheme, made from the base values on first use. */
    static Scheme& defaultPalette();
};

} // namespace zemra
