#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace shaper::ui::skin
{

// Loading of skin images, which come from users: every file is probed before it is decoded, and
// while a skin loads a decoded-image budget caps what it may take. Failures are messages appended
// to the caller's list with a null image; nothing throws. Message thread.

inline constexpr std::uint64_t decodedBudgetBytes = 67'108'864;

/** Loads one image file, naming it by the label in its messages. */
juce::Image loadImage (const juce::File& file, const juce::String& label, juce::StringArray& messages);

/** "background" or "panel": name.jpg when it decodes, else name.png. */
juce::Image loadNamedImage (const juce::File& folder, const juce::String& baseName, juce::StringArray& messages);

/** An image named by a theme (plates, plate frames, knob, fader cap); the extension is optional. */
juce::Image loadSkinImage (const juce::File& folder, const juce::String& text, juce::StringArray& messages);

/** A copy whose centre region, flood-filled from the centre pixel, is made transparent. */
juce::Image knockOutFrameCentre (const juce::Image& image);

/** The rule every path from a theme passes: relative, inside the skin folder, at most 256 characters. */
bool isSafeRelativePath (const juce::String& path);

/** The file that a relative path names inside a skin folder; an empty path when it resolves (through
    links) outside the folder, so that it reads as missing. */
juce::File fileInSkinFolder (const juce::File& folder, const juce::String& relativePath);

// The process-wide decoded-image budget, active only while one skin loads.
class DecodedImageBudget
{
public:
    static void begin() noexcept;
    static void end() noexcept;
    static bool isActive() noexcept;
    static bool isOver() noexcept;
    static std::uint64_t used() noexcept;

    /** True when an image of that size still fits (always, with no budget active); when it does
        not, the over-budget mark is set. */
    static bool fits (std::uint64_t bytes) noexcept;

    /** Adds a decoded image's size to the count of an active budget. */
    static void charge (std::uint64_t bytes) noexcept;

    /** Begins a budget and ends it on every way out of the scope. */
    struct Scope
    {
        Scope() noexcept { begin(); }
        ~Scope() { end(); }
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };
};

} // namespace shaper::ui::skin
