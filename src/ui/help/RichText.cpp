/*
 * Turns help markup into a word-wrapped text layout with gesture labels and key names in a second
 * colour. The markup parser cuts the text into lines of runs; appendLine joins each line's runs,
 * asks highlightsOf for one bit per character, and appends stretches of equal style and bit to a
 * single attributed string, which JUCE then wraps. The tooltip entry point only fixes the width
 * and font height.
 */
#include "ui/help/RichText.h"

#include "state/TuneRegistry.h"
#include "ui/help/TextLines.h"
#include "ui/help/TooltipMarkup.h"

#include <cwctype>

namespace shaper::ui
{

namespace
{
    // A gesture label is a short phrase before the line's first colon; a longer one is a sentence.
    constexpr size_t maxLabelLength = 26;

    constexpr float tooltipWrapWidth = 400.0f;
    constexpr float tooltipBodyHeight = 13.0f;

    // Matched with case. "Escape" needs its own entry because the "Esc" inside it is followed by a
    // lower-case letter and is rejected.
    const std::u32string keyNames[] = { U"Ctrl", U"Cmd", U"Alt", U"Option", U"Shift", U"ESC", U"Escape", U"Esc" };

    bool isLowerCaseLetter (char32_t c)
    {
        return std::iswlower ((wint_t) c) != 0;
    }

    // Works in two steps: a leading gesture label is marked first, then key names are searched for
    // behind it. For "Shift+drag: lock" the colon is at 10, so bits 0 to 10 are set and the search
    // goes on from 11.
    std::vector<bool> highlightsOf (const std::u32string& line)
    {
        std::vector<bool> bits (line.size(), false);
        size_t scan = 0;

        const auto colon = line.find (U':');

        // The colon's index is also the label's length, so a line starting with a colon has no
        // label.
        if (colon != std::u32string::npos && colon >= 1 && colon <= maxLabelLength)
        {
            const auto label = line.substr (0, colon);

            // A full stop before the colon means the text is a sentence, not a label.
            if (label.find (U'.') == std::u32string::npos && isGestureLabel (fromCodePoints (label)))
            {
                std::fill (bits.begin(), bits.begin() + (std::ptrdiff_t) colon + 1, true);
                scan = colon + 1;
            }
        }

        // Each pass marks the leftmost key name still ahead and moves the scan behind it, until no
        // name qualifies.
        for (;;)
        {
            auto best = std::u32string::npos;

            // Only each name's first occurrence from the scan position is looked at in one pass.
            for (const auto& name : keyNames)
            {
                const auto at = line.find (name, scan);

                if (at == std::u32string::npos)
                    continue;

                const auto after = at + name.size();
                // The character before may lie in the part already scanned; "-" counts as a word
                // character, so a name after a hyphen is not free.
                const bool freeBefore = at == 0 || !isWordChar ((juce::juce_wchar) line[at - 1]);
                const bool freeAfter = after >= line.size() || !isLowerCaseLetter (line[after]);

                if (freeBefore && freeAfter && at < best)
                    best = at;
            }

            if (best == std::u32string::npos)
                return bits;

            // The name is made of word characters, so the stretch always moves the scan on.
            auto end = best;
            const auto skipWord = [&]
            {
                while (end < line.size() && isWordChar ((juce::juce_wchar) line[end]))
                    ++end;
            };

            skipWord();

            // Takes the whole chord: "Ctrl+Shift+Z" becomes one stretch, while in "Ctrl + Z" the
            // space ends it after "Ctrl".
            while (end < line.size() && line[end] == U'+')
            {
                ++end;
                skipWord();
            }

            std::fill (bits.begin() + (std::ptrdiff_t) best, bits.begin() + (std::ptrdiff_t) end, true);
            scan = end;
        }
    }

    void appendLine (juce::AttributedString& target, const MarkupLine& line, bool anotherFollows, float fontHeight,
                     juce::Colour normal, juce::Colour highlight, TypefaceMetricsKind metrics)
    {
        std::u32string characters;
        std::vector<int> styles;

        // Keeps both containers the same length, so one index addresses a character and its style.
        const auto add = [&] (const std::u32string& text, int style)
        {
            characters += text;
            styles.insert (styles.end(), text.size(), style);
        };

        // The bullet is added before highlighting, so it uses two of the label's 26 characters and
        // is coloured along with a label.
        if (line.bullet)
            add (U"\u2022 ", juce::Font::plain);

        for (const auto& run : line.runs)
            add (toCodePoints (run.text),
                 run.bold ? juce::Font::bold : (run.italic ? juce::Font::italic : juce::Font::plain));

        if (characters.empty())
        {
            // A blank line between paragraphs keeps its height; a trailing one adds nothing.
            if (anotherFollows)
                target.append ("\n", makeFont (fontHeight, juce::Font::plain, metrics), normal);

            return;
        }

        // Runs over the joined text, so a label or key name split by bold or italic markers is
        // still found.
        const auto bits = highlightsOf (characters);

        for (size_t start = 0; start < characters.size();)
        {
            auto end = start + 1;

            while (end < characters.size() && styles[end] == styles[start] && bits[end] == bits[start])
                ++end;

            auto group = fromCodePoints (characters.substr (start, end - start));

            // The break travels with the line's last stretch; the final line gets none, which
            // would add height.
            if (end == characters.size() && anotherFollows)
                group += "\n";

            target.append (group, makeFont (fontHeight, styles[start], metrics), bits[start] ? highlight : normal);
            start = end;
        }
    }
} // namespace

bool isWordChar (juce::juce_wchar c)
{
    return c == '-' || std::iswalnum ((wint_t) c) != 0;
}

bool isGestureLabel (const juce::String& label)
{
    static const char* const words[] = { "click", "drag", "wheel", "esc",    "shift",
                                         "ctrl",  "cmd",  "alt",   "option", "hold" };
    // Words match anywhere in the label, so "Double-Click" passes through "click".
    const auto lower = label.toLowerCase();

    for (const auto* word : words)
        if (lower.contains (word))
            return true;

    return false;
}

std::vector<bool> gestureHighlights (const juce::String& line)
{
    return highlightsOf (toCodePoints (line));
}

juce::TextLayout layoutRichText (const juce::String& text, float wrapWidth, float fontHeight, juce::Colour normal,
                                 juce::Colour highlight, TypefaceMetricsKind metrics)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);

    const auto lines = parseTooltipMarkup (text);

    for (size_t i = 0; i < lines.size(); ++i)
        appendLine (attributed, lines[i], i + 1 < lines.size(), fontHeight, normal, highlight, metrics);

    juce::TextLayout layout;
    layout.createLayout (attributed, wrapWidth);

    // Shrink to the content: the union of the lines' bounds (empty ones skipped by the union), the
    // lines moved left to its edge. JUCE 7 already does this inside createLayout; calling it again
    // is harmless and keeps the result the same under a framework that does not.
    layout.recalculateSize();
    return layout;
}

juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour normal, juce::Colour highlight,
                                    TypefaceMetricsKind metrics)
{
    // Only the height of the tuned font is used; the fonts themselves are made in appendLine.
    const auto height = tuneRegistry().font ("tooltip.body", tooltipBodyHeight, juce::Font::plain).getHeight();
    return layoutRichText (text, tooltipWrapWidth, height, normal, highlight, metrics);
}

} // namespace shaper::ui
