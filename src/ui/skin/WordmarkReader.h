#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace shaper::ui::skin
{

// Builds a skin's wordmark drawable from an SVG file that a user supplied. JUCE's XML and SVG
// readers trust their input (entity expansion, DOCTYPE SYSTEM files, recursion per level, <image>
// hrefs anywhere, <use> followed by recursion), so the text is bounded and cleaned before either
// sees it. Message thread.
class WordmarkReader
{
public:
    static constexpr std::int64_t maxBytes = 1'048'576;
    static constexpr int maxNesting = 32;

    /** The drawable of the SVG file, or null when the file is refused or does not parse. */
    static std::unique_ptr<juce::Drawable> read (const juce::File& file);

    /** The same for SVG text. */
    static std::unique_ptr<juce::Drawable> parse (const juce::String& text);
};

} // namespace shaper::ui::skin
