#pragma once

#include "state/XmlReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace shaper::ui::skin
{

// Builds a skin's wordmark drawable from an SVG file that a user supplied. JUCE's XML and SVG
// readers trust their input (entity expansion, DOCTYPE SYSTEM files, recursion per level, <image>
// hrefs anywhere, <use> followed by recursion), so the text goes through XmlReader and the tree
// is bounded and cleaned before the SVG reader sees it. Message thread.
class WordmarkReader
{
public:
    static constexpr std::int64_t maxBytes = 1'048'576;
    static constexpr int maxNesting = 32;
    // Far above any wordmark, and low enough that JUCE's by-id lookups (a walk of the whole tree
    // per reference) and the expansion of references stay quick.
    static constexpr int maxElements = 20'000;

    /** The drawable of the SVG file, or null when the file is refused or does not parse. */
    static std::unique_ptr<juce::Drawable> read (const juce::File& file);

    /** The same for SVG text. */
    static std::unique_ptr<juce::Drawable> parse (const juce::String& text);

private:
    static XmlReader::Limits readerLimits() noexcept;
    static std::unique_ptr<juce::Drawable> fromXml (XmlReader::Result result);
};

} // namespace shaper::ui::skin
