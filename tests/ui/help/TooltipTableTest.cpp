/*
 * Pins down the table of tooltip and help texts, and the functions that look a row up and fill its
 * placeholders. The table is first checked directly for order, row counts, fixed wording and the
 * placeholders allowed in it. The lookup tests then compare the returned strings with rows found
 * by a plain scan, so that the expected text does not come from the lookup being tested. Key names
 * are filled on each lookup, whereas placeholders such as {band} stay until a caller passes values
 * for them.
 */
#include "ui/help/TooltipTable.h"

#include "ui/help/TourText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
using namespace shaper::ui;

// An unknown identifier yields this prefix followed by the identifier, instead of an empty string.
// The literal holds bytes outside ASCII, hence the explicit UTF-8 conversion.
const juce::String missing = juce::String::fromUTF8 ("\xe2\x9a\xa0 missing: ");

// The rows whose wording is fixed, as written: line breaks as "\n", placeholders unfilled.
struct GivenRow
{
    const char* id;
    const char* text;
};

// clang-format off
    const GivenRow givenRows[] = {
        { "autoGain.tooltip",
          "**AUTO GAIN:** output gain mirrors input gain, inverted.\nclick: on/off." },
        { "bGain.tooltip",
          "**BAND {band} GAIN:** applied just before the bands sum.\ndrag: set the gain." },
        { "bSelect.tooltip",
          "**BAND {band}:** the stage on row {band} of this column.\nhold the mouse on the band, or {alt}-click its empty space: work on this band - its curve, its EQ, its controls.\nA plain click never changes bands; a new node always goes to the selected one." },
        { "curve.node.tooltip",
          "**NODE:** one point the curve passes through.\nclick: remove it. drag: move it. {alt}+drag or wheel: gravity, hard point through to soft.\nShift+click: add to the selection. Delete: remove what is selected.\nright-click: hard / medium / soft, point type, link across layers.\nThe two end nodes move but never go. The first 16 nodes on each layer have host automation lanes." },
        { "curve.segment.tooltip",
          "**SEGMENT:** the curve between two nodes.\nclick: add a node on the line here.\ndrag: bend it. {alt}+drag: fold it. Shift: lock the bend to one axis, or snap the fold.\nShift+click: select both its nodes. {cmd}+{alt}+drag: fold height and edge ramp.\n{alt}+double-click: reset the whole segment. Shift+double-click: reset the whole curve. {alt}+wheel: the fold blend.\nright-click: its full controls on the docked widget." },
        { "eqNode.tooltip",
          "**EQ NODE:** one filter - its frequency, its shape, and the amount it applies.\ndrag: frequency, and the shape's main amount (gain, or Q where there is no gain).\n{alt}+drag: slope and Q. {cmd}+{alt}+drag: the slope moves continuously, not in 6 dB steps.\n{cmd}: the type ring - sweep type and frequency together.\nwheel: Q, or slope on a cut. double-click: delete.\nright-click: the stereo puck (angle: L, M, R or S; out from the centre: that side only; Shift: free) beside the type list." },
        { "curve.background.tooltip",
          "**CURVE:** the transfer shape - in across the bottom, out up the side.\nclick: add a node here.\ndrag: box-select nodes. Shift+drag: add to that selection.\n{alt}+drag: pan. wheel: zoom.\nright-click: save this curve to a cell or a morph slot, and wavetable import." },
        { "dock.xy.tooltip",
          "**DOCKED WIDGET:** the large face of the control you touched last.\ndrag: {x} across, {y} up.\nShift+drag: lock to the axis you started in.\ndouble-click: reset this face. Shift+double-click: reset both. {alt}: hold for the second one.\nright-click: open it full size." },
        { "dock.ringLine.tooltip",
          "**FILTER TYPE:** the ring picks the type, the line under it sets {r}.\nThe ring: Low Pass, Band Pass, Bell, Notch, Low Shelf, High Shelf, High Pass.\nOther types (Tilt Shelf, All Pass, the vowels): right-click the node.\ndrag up and down: step through the types.\ndrag left and right: {r}.\nHold {cmd} over an EQ node to reach this face." },
        { "smoothKnob.tooltip",
          "**GLIDE:** motion smoothing for curve changes and automated node moves.\ndrag: set the time.\nwheel: the same, in steps.\nright-click: tempo sync.\ndouble-click: default.\ncurrent: {current}" },
        { "stageGlyph.tooltip",
          "**STAGES - {name}:** where you are in the stage grid.\nclick: open or close the overview.\ndrag: walk to the next slot (Shift: one direction only).\nright-click: this stage's menu.\narrow keys: move to the next slot. Tab: the stereo ring on the docked widget.\nA control you click takes the arrow keys instead (an amber outline marks it); Esc or a click on empty space gives them back." },
        { "stageOverview.bandRow.tooltip",
          "**BAND SLOT - COLUMN {column}, ROW {row}:** add a band to use it." },
        { "stageOverview.cell.tooltip",
          "**{name}:** its curve and where its signal goes.\nclick: edit it (the overview stays open). double-click: edit it and close the overview. Shift+double-click: delete it.\ndrag onto the X: delete it. drag onto another: swap them.\nright-click: reset, delete, copy, link, colour, add or remove a band split.\n{alt}+Shift+click: link it to the stage you are on (again: unlink). A dot = linked; hollow = its curve has drifted.\narrow keys: move between slots." },
        { "stageOverview.empty.tooltip",
          "**EMPTY SLOT - COLUMN {column}, ROW {row}:** passes the signal through untouched.\nclick: edit it - it starts doing something on your first change. double-click: edit it and close the overview. Shift+double-click: delete it." },
        { "resetCluster.tooltip",
          "**RESET:** returns the selected stage to neutral.\ndown arrow: the curve.\nX: the whole stage.\nup arrow: the EQ.\n{cmd}+Shift: every stage instead of the selected one.\nright-click: the same scopes as a menu." },
        { "helpClose.tooltip",
          "**CLOSE:** puts the reference away.\nclick: close it.\nEscape or a click outside does the same." },
        { "intro.help",
          "**QUORVANEL** is a waveshaper. You draw a transfer curve and it reshapes every sample that passes\nthrough - clipping, saturation, fold, or a compressor when you give a curve a RELEASE.\n\nThe curve is the instrument. Everything else on screen either feeds it, splits it across bands and\nstages, or shows you what it did." },
        { "hover.help",
          "**When in doubt, hover.** Hold the pointer over a knob, button, glyph or tab and a tooltip gives\nits name, what it does, and every gesture it answers to. That is where the detail lives; this\npopup is only the conventions they all share." },
        { "drag.help",
          "**DRAG** is the universal verb: press on a control and move to change it.\n\n- Drags are **speed-sensitive**. Move slowly for fine adjustment, quickly for coarse - there is no\n  key to hold and no fine-adjust modifier.\n- **Shift** locks a two-dimensional drag to the axis you started in. Free is the default.\n- **double-click** on a knob or button returns it to its default.\n- The **scroll wheel** over a knob nudges it too.\n\nOn the four grids of saved shapes and presets, **Shift+drag** picks a cell up and rearranges it\ninstead - a grid has no axis to lock." },
        { "secondary.help",
          "**{alt} is the second surface.** Many controls carry a second set of values behind the one you\nsee; holding {alt} shows and edits those instead. Let go and you are back - nothing is latched.\n\n**{cmd} is the command key.**\n{cmd}+Z: undo. {cmd}+Shift+Z or {cmd}+Y: redo.\n{cmd}+Shift on a reset arrow: every stage, instead of just the selected one.\n{cmd}+click on a morpher cell: store the current state there, or clear it." },
        { "rightclick.help",
          "**right-click opens the options for the thing under the pointer**, every time.\n\n- a curve node: that node's menu\n- a curve segment: its full controls on the docked widget\n- empty curve background: save this curve to a grid cell\n- a stage on the overview or the stage glyph: reset, delete, copy, link or colour that stage\n- the scope eye: the full scope -- every scope control, and which signal it shows" },
        { "curve.help",
          "**The curve editor is the big panel**, and it answers to single clicks rather than menus.\n\n- click **on the curve**: add a node. Click **on a node**: remove it.\n- drag a node to move it, or a segment to bend it.\n- {alt}+double-click a segment: reset that whole segment." },
        { "widget.help",
          "**The docked widget is the large face of a small control.** The small pads and glyphs around the\ncurve are draggable where they sit, and **clicking one opens it full size** on the widget in the\nbottom-left corner, where its extra controls live.\n\nIt follows whatever you touched last, so those controls are always in the same place." },
        { "reopen.help",
          "**This page opens from the last page of the tour** - Settings > Guided tour, or F1 - and from\nSettings > About. Escape, a click outside, or the close cross puts it away." },
    };
// clang-format on

const TooltipRow* rowOf (const char* id)
{
    // Walks the rows by reference because the address of the match is returned; a copy would be
    // gone after the loop. The scan does not rely on the order of the rows, so it still finds them
    // if the sorting breaks.
    for (const auto& row : tooltipTable)
        if (std::strcmp (row.id, id) == 0)
            return &row;

    return nullptr;
}

// Counts rows, not occurrences: "curve.segment.tooltip" holds {alt} four times and adds one. When
// a set is passed, the identifiers of the matching rows are added to what it already holds, so
// callers hand in an empty one.
int rowsHolding (const char* placeholder, std::set<std::string>* ids = nullptr)
{
    int count = 0;

    for (const auto& row : tooltipTable)
    {
        if (std::strstr (row.text, placeholder) != nullptr)
        {
            ++count;

            if (ids != nullptr)
                ids->insert (row.id);
        }
    }

    return count;
}

TEST (TooltipTable, HoldsItsRowsInByteOrder)
{
    int tooltips = 0, sections = 0;

    for (size_t i = 0; i < tooltipTable.size(); ++i)
    {
        // The suffix tells the two kinds of row apart, and no identifier can end in both.
        const juce::String id (tooltipTable[i].id);
        tooltips += id.endsWith (".tooltip") ? 1 : 0;
        sections += id.endsWith (".help") ? 1 : 0;
        // An empty text would look like a valid row to the lookup, so it is caught here.
        EXPECT_GT (std::strlen (tooltipTable[i].text), 0u) << id;

        if (i > 0)
        {
            // Strictly less, so a duplicate identifier fails just as a misplaced one does. The
            // first row has no predecessor and is skipped by the condition above.
            EXPECT_LT (std::strcmp (tooltipTable[i - 1].id, tooltipTable[i].id), 0) << id;
        }
    }

    // The two counts below add up to this total, 116 + 8 = 124, so there is no row with some other
    // suffix. Adding or removing a row means changing the total and one of the two counts.
    EXPECT_EQ (tooltipTable.size(), 124u);
    EXPECT_EQ (tooltips, 116);
    EXPECT_EQ (sections, 8);
    // Shows which order is meant: a capital G (0x47) sorts before a small a (0x61). An order that
    // ignores case would put "bandInStrip" first, and the check on neighbouring rows would fail.
    EXPECT_LT (std::strcmp ("bGain.tooltip", "bandInStrip.tooltip"), 0);
}

// The ceiling bounds the output, except under the one limit that bounds nothing: its tooltip says so.
TEST (TooltipTable, TheCeilingSaysThatTheBypassLimitLeavesTheOutputUnbounded)
{
    const juce::String text (rowOf ("ceilBtn.tooltip")->text);
    EXPECT_TRUE (text.startsWith ("**CEILING:**"));
    // Takes the last line, so the remark has to close the tooltip; the same words further up would
    // not satisfy the checks below.
    const auto remark = juce::StringArray::fromLines (text)[juce::StringArray::fromLines (text).size() - 1];
    EXPECT_TRUE (remark.contains ("\"Bypass\"")) << remark;
    EXPECT_TRUE (remark.contains ("bounds nothing")) << remark;
}

TEST (TooltipTable, FixedRowsAreWordForWord)
{
    for (const auto& given : givenRows)
    {
        const auto* row = rowOf (given.id);
        // Ends the test at the first missing row, because the next line reads through the pointer.
        ASSERT_NE (row, nullptr) << given.id;
        // Compares the characters as stored, with placeholders such as {cmd} still in the text.
        // Any change to the wording of one of these rows has to be made in both places.
        EXPECT_STREQ (row->text, given.text) << given.id;
    }
}

TEST (TooltipTable, EveryRowHasItsNameAndNoKeyNames)
{
    for (const auto& row : tooltipTable)
    {
        const auto text = juce::String::fromUTF8 (row.text);

        if (juce::String (row.id).endsWith (".tooltip"))
        {
            // Every tooltip opens with its name in bold, and the colon belongs inside the bold
            // part, as in "**MIX:**". Help sections are exempt, since they open with ordinary
            // sentences or headings.
            EXPECT_TRUE (text.startsWith ("**")) << row.id;
            // Looks only at the first line, so a bold label further down cannot stand in for the
            // name. A tooltip without a line break is searched as a whole.
            EXPECT_TRUE (text.upToFirstOccurrenceOf ("\n", false, false).contains (":**")) << row.id;
        }

        // Rows have to write {cmd} and {alt} so that the names are filled in at lookup. "Alt" is
        // searched for only with a following space, plus or hyphen, which lets a word such as
        // "Alternate" pass. Help sections are checked too.
        for (const char* keyName : { "Ctrl", "Cmd", "Alt ", "Alt+", "Alt-" })
            EXPECT_FALSE (text.contains (keyName)) << row.id << " names " << keyName;
    }
}

TEST (TooltipTable, PlaceholdersStandInTheirRows)
{
    // These two placeholders occur in too many rows to list, so just the number of rows is fixed.
    // The rarer ones below are tied to named rows.
    EXPECT_EQ (rowsHolding ("{cmd}"), 18);
    EXPECT_EQ (rowsHolding ("{alt}"), 21);

    struct Case
    {
        const char* placeholder;
        // A set, so the order in which the rows are listed below has no influence on the
        // comparison.
        std::set<std::string> rows;
    };
    const Case cases[] = {
        { "{band}", { "bGain.tooltip", "bMute.tooltip", "bSelect.tooltip", "bSolo.tooltip" } },
        { "{r}", { "dock.ringLine.tooltip" } },
        { "{x}", { "dock.xy.tooltip" } },
        { "{y}", { "dock.xy.tooltip" } },
        { "{current}", { "smoothKnob.tooltip" } },
        { "{name}", { "stageGlyph.tooltip", "stageOverview.cell.tooltip" } },
        { "{column}", { "stageOverview.bandRow.tooltip", "stageOverview.empty.tooltip" } },
        { "{row}", { "stageOverview.bandRow.tooltip", "stageOverview.empty.tooltip" } },
    };

    for (const auto& c : cases)
    {
        // Fresh for each placeholder, because rowsHolding adds to the set without clearing it.
        std::set<std::string> found;
        rowsHolding (c.placeholder, &found);
        // Equality works in both directions: it fails if a listed row loses the placeholder and
        // also if another row starts to use it.
        EXPECT_EQ (found, c.rows) << c.placeholder;
    }

    // No other placeholder appears anywhere.
    std::set<std::string> known{ "{cmd}", "{alt}" };

    // The placeholders listed above complete the set, so a new one has to be entered with its rows
    // before any text may use it.
    for (const auto& c : cases)
        known.insert (c.placeholder);

    for (const auto& row : tooltipTable)
    {
        const std::string text (row.text);

        // Cuts out each piece from an opening brace through the next closing one: for "{band}" at
        // position 0 the brace closes at 5, and 5 - 0 + 1 gives all six characters. A brace that
        // is never closed yields a piece without "}", which is not in the set and fails too. The
        // search resumes one character further on, so each opening brace is examined.
        for (auto open = text.find ('{'); open != std::string::npos; open = text.find ('{', open + 1))
            EXPECT_EQ (known.count (text.substr (open, text.find ('}', open) - open + 1)), 1u) << row.id;
    }
}

TEST (TooltipText, LooksUpExactIdentifiersOnly)
{
    struct Case
    {
        const char* id;
        bool found;
    };
    // The misses are mostly near ones: a different capital, no suffix, one character too many, one
    // too few. They would slip through a lookup that ignored case or compared only a prefix.
    const Case cases[] = {
        { "bGain.tooltip", true },
        { "bandInStrip.tooltip", true },
        { "autoGain.tooltip", true },
        { "xo2.tooltip", true },
        { "intro.help", true },
        { "BGain.tooltip", false },
        { "bGain", false },
        { "bGain.tooltipx", false },
        { "", false },
        { "zzz.tooltip", false },
        { "AAA", false },
        { "bGain.toolti", false },
    };

    for (const auto& c : cases)
    {
        const auto text = tooltipText (c.id);

        if (c.found)
        {
            // The expected text fills just the two key names. "bGain.tooltip" therefore still has
            // to contain {band}, which the plain lookup does not touch.
            EXPECT_EQ (text,
                       juce::String::fromUTF8 (rowOf (c.id)->text).replace ("{cmd}", "Ctrl").replace ("{alt}", "Alt"))
                << c.id;
        }
        else
        {
            // The identifier is repeated exactly as it was asked for, so a misspelt one can be
            // read off the screen.
            EXPECT_EQ (text, missing + c.id) << c.id;
        }
    }
}

TEST (TooltipText, FillsEveryKeyNameAndLeavesOtherSpellings)
{
    const auto segment = tooltipText ("curve.segment.tooltip");
    // Two different placeholders side by side, {cmd}+{alt}+drag, both have to be replaced.
    EXPECT_TRUE (segment.contains ("Ctrl+Alt+drag: fold height"));
    EXPECT_FALSE (segment.contains ("{cmd}"));
    EXPECT_FALSE (segment.contains ("{alt}"));

    const auto secondary = tooltipText ("secondary.help");
    // The same placeholder three times in one line, which would show a replacement that stops
    // after the first.
    EXPECT_TRUE (secondary.contains ("Ctrl+Z: undo. Ctrl+Shift+Z or Ctrl+Y: redo."));
    EXPECT_FALSE (secondary.contains ("{cmd}"));

    // The lookup fills through fillKeyNames: capitals or other spellings are no placeholder.
    EXPECT_EQ (fillKeyNames ("{CMD}+Z {Cmd} {cmd}+{cmd} {ALT} {alt}"), "{CMD}+Z {Cmd} Ctrl+Ctrl {ALT} Alt");
    // This row uses no placeholders but {cmd} and {alt}, so not a single brace may remain after a
    // plain lookup.
    EXPECT_FALSE (tooltipText ("eqNode.tooltip").contains ("{"));
}

TEST (TooltipTextWith, FillsTheNamedPlaceholdersInOrder)
{
    const auto select = tooltipTextWith ("bSelect.tooltip", { { "band", "2" } });
    // The row holds {band} twice, in its name and in the sentence after it, and one pair fills
    // both.
    EXPECT_TRUE (select.startsWith ("**BAND 2:** the stage on row 2 of this column.\n"));
    // Key names are filled here as well, so callers pass just the values that belong to the row.
    EXPECT_TRUE (select.contains ("or Alt-click its empty space"));
    EXPECT_FALSE (select.contains ("{"));

    // The first pair turns {column} into 3, and the second then writes a literal "{column}" into
    // the row's place. As the first pair is already done, that text stays. With the pairs swapped,
    // both places would read 3.
    const auto cell = tooltipTextWith ("stageOverview.bandRow.tooltip", { { "column", "3" }, { "row", "{column}" } });
    EXPECT_EQ (cell, "**BAND SLOT - COLUMN 3, ROW {column}:** add a band to use it.") << "pairs apply in order";

    // Leaves out a value for {y} on purpose: a forgotten pair stays visible in the text and
    // neither blanks the place nor fails the lookup.
    const auto unnamed = tooltipTextWith ("dock.xy.tooltip", { { "x", "drive" } });
    EXPECT_TRUE (unnamed.contains ("drag: drive across, {y} up.")) << "placeholders no pair names stay";

    // Values for an unknown identifier do not change the message; it is the same one tooltipText
    // gives.
    EXPECT_EQ (tooltipTextWith ("nope.tooltip", { { "band", "1" } }), missing + "nope.tooltip");
}

TEST (TooltipTable, HelpSectionsAndKeyNames)
{
    // This is a reading order that starts with the introduction, unlike the byte order of the
    // table, where "curve.help" comes first among these. The comparison takes the order into
    // account.
    const juce::StringArray expected{ "intro.help",      "hover.help", "drag.help",   "secondary.help",
                                      "rightclick.help", "curve.help", "widget.help", "reopen.help" };
    EXPECT_EQ (helpSectionIds(), expected);

    // Each listed section must exist in the table; a misspelt identifier would otherwise surface
    // only as the missing message on the page.
    for (const auto& id : helpSectionIds())
        EXPECT_FALSE (tooltipText (id.toRawUTF8()).startsWith (missing)) << id;

    // The lookup tests above write these two names out in their expected strings, so a change of
    // either name has to be carried through to them.
    EXPECT_STREQ (commandKeyName(), "Ctrl");
    EXPECT_STREQ (altKeyName(), "Alt");
}
} // namespace
