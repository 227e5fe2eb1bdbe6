/*
 * Checks that help text is coloured, wrapped and sized as expected, from single characters up to
 * whole tooltips. One group of tests asks which characters of a line count as a gesture label or
 * key name, turning the per-character flags back into substrings so that the expectations stay
 * readable. The other lays out marked-up text at 13 points and reads line counts, sizes and run
 * colours from the result. The last test overrides a font in the shared tune registry, so it has
 * to take its entry out again before other tests lay out tooltips.
 */
#include "ui/help/RichText.h"

#include "state/TuneRegistry.h"
#include "ui/help/TooltipTable.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;

// The coloured stretches of a line, in order.
juce::StringArray colouredParts (const juce::String& line)
{
    // One flag per character is expected, because the loop below uses the character position as an
    // index into the flags.
    const auto bits = gestureHighlights (line);
    EXPECT_EQ (bits.size(), (size_t) line.length());

    juce::StringArray parts;
    juce::String current;

    for (int i = 0; i < line.length(); ++i)
    {
        // Coloured characters pile up until the first plain one closes the stretch: "Shift+ alone"
        // has six flagged characters and gives the single part "Shift+". Two stretches that touch
        // come out as one part, since no plain character separates them.
        if (bits[(size_t) i])
            current += juce::String::charToString (line[i]);
        else if (current.isNotEmpty())
            parts.add (std::exchange (current, {}));
    }

    // A stretch that runs to the end of the line meets no plain character, so it is added here.
    // Without this step "note: Ctrl" would give no parts.
    if (current.isNotEmpty())
        parts.add (current);

    return parts;
}

// The index counts from zero and includes blank lines. Index 4 of "secondary.help" is the "Ctrl+Z:
// undo." line, after two lines of text, a blank one and the heading. Key names are already filled
// in.
juce::String lineOf (const char* id, int index)
{
    return juce::StringArray::fromLines (tooltipText (id))[index];
}

struct HighlightCase
{
    juce::String line;
    juce::StringArray coloured;
};

TEST (GestureHighlights, ColourLabelsAndKeyStretches)
{
    const juce::String bullet = juce::String::fromUTF8 ("\xe2\x80\xa2 ");
    // A label opening the line is coloured together with its colon, while later in a line only
    // stretches around key names are: "Tab. Shift+click: select." gives "Shift+click" without the
    // colon. A name inside a longer word does not count, as in "Alternate".
    const HighlightCase cases[] = {
        { "double-click: default.", { "double-click:" } },
        { "Shift+drag: lock to the axis you started in.", { "Shift+drag:" } },
        { lineOf ("secondary.help", 4), { "Ctrl+Z:", "Ctrl+Shift+Z", "Ctrl+Y" } },
        { lineOf ("bSelect.tooltip", 1), { "Alt-click" } },
        { "B: tap to stay in, hold to draw once. Esc or right-click: leave.", { "Esc" } },
        { "Alternate", {} },
        { "-Alt", {} },
        { "xAlt+Z no", {} },
        { "xAlt+Z: the label holds alt", { "xAlt+Z:" } },
        { "Alt", { "Alt" } },
        { "Alt+Shift+click: link it.", { "Alt+Shift+click:" } },
        { "Tab. Shift+click: select.", { "Shift+click" } },
        { "when the pointer rests, Shift+wheel: zoom", { "Shift+wheel" } },
        { "Escape or a click outside does the same.", { "Escape" } },
        { "ESC and Option+drag, Cmd+K", { "ESC", "Option+drag", "Cmd+K" } },
        { "Shift+ alone", { "Shift+" } },
        { "right-click: the stereo puck (Shift: free)", { "right-click:", "Shift" } },
        { "note: Ctrl", { "Ctrl" } },
        { ": drag", {} },
        { bullet + "click: add a node.", { bullet + "click:" } },
        // Only the first occurrence of each name is looked at; "Alternate" blocks the later "Alt".
        { "Alternate Alt", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (colouredParts (c.line), c.coloured) << c.line;
}

TEST (GestureHighlights, LabelsEndAtTwentySixCharacters)
{
    // Four letters of "drag" plus 22 fillers make 26 characters, not counting the colon. This is
    // the longest label still coloured; the next check adds one more character and expects
    // nothing.
    const juce::String longest = "drag" + juce::String::repeatedString ("x", 22);
    ASSERT_EQ (longest.length(), 26);

    EXPECT_EQ (colouredParts (longest + ": y"), juce::StringArray (longest + ":"));
    EXPECT_TRUE (colouredParts (longest + "x: y").isEmpty());
    EXPECT_TRUE (colouredParts ("a.drag: y").isEmpty()) << "a full stop makes a sentence";
}

TEST (GestureHighlights, GestureWordsAndWordCharacters)
{
    for (const char* label : { "click", "Drag", "WHEEL", "esc", "shift", "ctrl", "cmd", "alt", "option", "hold" })
        EXPECT_TRUE (isGestureLabel (label)) << label;

    for (const char* label : { "B", "current", "name", "" })
        EXPECT_FALSE (isGestureLabel (label)) << label;

    EXPECT_TRUE (isWordChar ('a'));
    EXPECT_TRUE (isWordChar ('Z'));
    EXPECT_TRUE (isWordChar ('7'));
    // The hyphen counts as part of a word, which fits the highlight case where "-Alt" stays
    // uncoloured. The plus sign does not.
    EXPECT_TRUE (isWordChar ('-'));
    EXPECT_FALSE (isWordChar ('+'));
    EXPECT_FALSE (isWordChar (' '));
    EXPECT_FALSE (isWordChar (':'));
}

const juce::Colour normal{ 0xffece0d3 }, highlight{ 0xffffb15e };

juce::TextLayout layoutOf (const juce::String& text, float width = 400.0f)
{
    return layoutRichText (text, width, 13.0f, normal, highlight, defaultMetricsKind);
}

// The colours of the layout's runs in order, repeats merged: "h" highlight, "n" normal.
juce::StringArray colouredGlyphRuns (const juce::TextLayout& layout)
{
    juce::StringArray colours;

    for (const auto& line : layout)
    {
        for (const auto* run : line.runs)
        {
            // Whatever is not exactly the highlight colour is reported as "n", so a third colour
            // would not show up here.
            const juce::String colour = run->colour == highlight ? "h" : "n";

            // Merging repeats makes the result independent of how many runs the layout splits a
            // colour into, for example at a line wrap or a change to bold.
            if (colours.isEmpty() || colours[colours.size() - 1] != colour)
                colours.add (colour);
        }
    }

    return colours;
}

TEST (RichTextLayout, BlankLinesKeepTheirHeightAndAFinalBreakAddsNone)
{
    const auto one = layoutOf ("word");
    const auto two = layoutOf ("word\nword");
    const auto paragraphs = layoutOf ("word\n\nword");
    const auto finalBreak = layoutOf ("word\n");

    // A height of zero would satisfy the multiples checked below, so this is ruled out first.
    ASSERT_GT (one.getHeight(), 0.0f);
    EXPECT_EQ (one.getNumLines(), 1);
    EXPECT_EQ (two.getNumLines(), 2);
    EXPECT_EQ (paragraphs.getNumLines(), 3);
    // The multiples may be off by one pixel, which leaves room for rounding but not for a missing
    // or extra line.
    EXPECT_NEAR (two.getHeight(), 2.0f * one.getHeight(), 1.0f);
    EXPECT_NEAR (paragraphs.getHeight(), 3.0f * one.getHeight(), 1.0f);
    EXPECT_FLOAT_EQ (finalBreak.getHeight(), one.getHeight());
    EXPECT_EQ (layoutOf ({}).getNumLines(), 0);
}

TEST (RichTextLayout, ShrinksToItsTextAndWrapsAtTheWidth)
{
    const auto word = layoutOf ("word");
    const auto wordWidth = juce::Font (13.0f).getStringWidthFloat ("word");
    // The layout may differ from the plain font measurement by a fifth. What matters is that the
    // width comes from the word and not from the 400 pixels offered.
    EXPECT_NEAR (word.getWidth(), wordWidth, 0.2f * wordWidth);
    EXPECT_LT (word.getWidth(), 100.0f);

    const auto wide = layoutOf ("word word word word word word word word word word", 60.0f);
    EXPECT_GT (wide.getNumLines(), 3);
    EXPECT_LE (wide.getWidth(), 60.0f);

    const auto bold = layoutOf ("**word**");
    EXPECT_GE (bold.getWidth(), word.getWidth()) << "bold runs use the bold face";
}

TEST (RichTextLayout, ColoursFollowTheHighlights)
{
    EXPECT_EQ (colouredGlyphRuns (layoutOf ("drag: set it")), juce::StringArray ("h", "n"));
    EXPECT_EQ (colouredGlyphRuns (layoutOf ("plain words")), juce::StringArray ("n"));
    EXPECT_EQ (colouredGlyphRuns (layoutOf ("- click: add")), juce::StringArray ("h", "n")) << "bullet coloured";
    // The bold name opens the line, so "drag:" no longer stands at its start and is not coloured
    // either.
    EXPECT_EQ (colouredGlyphRuns (layoutOf ("**GAIN:** drag: x")), juce::StringArray ("n")) << "a name is no label";
    EXPECT_EQ (colouredGlyphRuns (layoutOf ("a\n\ndrag: b")), juce::StringArray ("n", "h", "n"));
}

TEST (RichTextLayout, TooltipsTakeTheirHeightFromTheTuneRegistry)
{
    const juce::String text = "**GAIN:** in dB.\ndrag: set it.";
    const auto standard = layoutTooltipText (text, normal, highlight, defaultMetricsKind);
    const auto direct = layoutOf (text);
    EXPECT_FLOAT_EQ (standard.getHeight(), direct.getHeight());
    EXPECT_FLOAT_EQ (standard.getWidth(), direct.getWidth());

    // Twice the 13 points used by layoutOf, so height and width should roughly double. The entry
    // is removed right after the layout is made, because the registry outlives this test.
    tuneRegistry().setFont ("tooltip.body", 26.0f, juce::Font::plain);
    const auto tuned = layoutTooltipText (text, normal, highlight, defaultMetricsKind);
    tuneRegistry().remove ("tooltip.body");

    // Accepts anything from 1.75 to 2.25 times the standard height, since font metrics need not
    // scale exactly.
    EXPECT_NEAR (tuned.getHeight(), 2.0f * standard.getHeight(), 0.25f * standard.getHeight());
    EXPECT_EQ (tuned.getNumLines(), 2);
    EXPECT_NEAR (tuned.getWidth(), 2.0f * standard.getWidth(), 0.25f * standard.getWidth());

    const auto longText = juce::String::repeatedString ("word ", 200);
    EXPECT_LE (layoutTooltipText (longText, normal, highlight, defaultMetricsKind).getWidth(), 400.0f)
        << "wraps at 400";
}
} // namespace
