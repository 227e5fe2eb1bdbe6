/*
 * Tests the parser that turns the tour's marked-up text into pages, steps, targets and bodies, and
 * then the tour text that is delivered with the program. Small inputs come first, each showing one
 * rule of the format; parsed pages are flattened into a single line to compare them. The delivered
 * tour is then parsed and walked step by step against a table of pages, titles and targets, with
 * the wording of a few bodies fixed as well. Key name placeholders survive parsing and are filled
 * by a separate call, which is why the tables contain {alt} and {cmd}.
 */
#include "ui/help/TourText.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;

// Pages as "title: step [targets] body; step ..." lines, for compact expectations.
juce::String describe (const std::vector<TourPage>& pages)
{
    juce::StringArray described;

    for (const auto& page : pages)
    {
        juce::StringArray steps;

        // Line breaks in a body turn into "/", so a blank line between two others reads
        // "one//two". Empty brackets mean that the step has no targets.
        for (const auto& step : page.steps)
            steps.add (step.title + " [" + step.at.joinIntoString (",") + "] " + step.body.replace ("\n", "/"));

        described.add (page.title + ": " + steps.joinIntoString ("; "));
    }

    return described.joinIntoString (" | ");
}

struct TourCase
{
    // Names the rule under test and is printed when a case fails, as the inputs are hard to
    // recognise by themselves.
    const char* what;
    const char* text;
    const char* pages;
};

TEST (TourText, ParsesPagesStepsTargetsAndBodies)
{
    // Everything up to the first "---" line is a guide and is dropped; without that line there are
    // no pages at all. Headings count only at the very start of a line and with a space after the
    // marks. Pages without steps disappear, and so does text between a page heading and its first
    // step. Target lines may appear anywhere in a step and add up, while blank entries between
    // commas are skipped.
    const TourCase cases[] = {
        { "no guide end", "# P\n## S\nbody", "" },
        { "empty", "", "" },
        { "guide only", "guide\n---\n", "" },
        { "guide end with blanks", "guide\n  ---  \n# P\n## S\nx", "P: S [] x" },
        { "second rule is text", "---\n# P\n## S\n---\nx", "P: S [] ---/x" },
        { "step before a page", "---\n## S\nx", ": S [] x" },
        { "empty page dropped", "---\n# A\n# B\n## S\nx\n# C\n## T\ny", "B: S [] x | C: T [] y" },
        { "text before the first step", "---\n# P\nhidden\n## S\nshown", "P: S [] shown" },
        { "targets", "---\n# P\n## S\nat: a, , b ,c\nx", "P: S [a,b,c] x" },
        { "targets any case", "---\n# P\n## S\nAT: a\n  At:b\nx", "P: S [a,b] x" },
        { "targets add up", "---\n# P\n## S\nat: a\nx\nat: b", "P: S [a,b] x" },
        { "no colon", "---\n# P\n## S\nat x", "P: S [] at x" },
        { "not headings", "---\n# P\n## S\n  ## x\n##x\n### x\n #x", "P: S [] ## x/##x/### x/ #x" },
        { "body lines", "---\n# P\n## S\n\none\n\ntwo\n\n", "P: S [] one//two" },
        { "trailing blanks", "---\n# P   \n## S  \nx   \n", "P: S [] x" },
        { "titles trimmed", "---\n#   P  \n##   S \nx", "P: S [] x" },
        { "page ends a step", "---\n# P\n## S\nx\n# Q\ny\n## T\nz", "P: S [] x | Q: T [] z" },
        { "CR LF and CR", "---\r\n# P\r## S\r\nx\ry", "P: S [] x/y" },
        { "comment joins", "---\n# P\n## S\nab<!-- one\ntwo -->cd", "P: S [] abcd" },
        { "open comment", "---\n# P\n## S\nx<!-- never closed\n## T\ny", "P: S [] x" },
        { "comment hides the rule", "<!--\n---\n-->\n# P\n## S\nx", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (parseTour (c.text)), juce::String (c.pages)) << c.what;
}

TEST (TourText, StripsCommentsAcrossLines)
{
    struct Case
    {
        const char* text;
        const char* stripped;
    };
    // The search for the end starts after the four opening characters, so "<!-->" does not close
    // itself and "<!-->x-->y" leaves just "y". Removal can also join a new opening:
    // "<!<!--x-->--y-->z" first becomes "<!--y-->z", which is a comment again, and ends as "z". A
    // comment that is never closed takes the rest of the text with it.
    const Case cases[] = {
        { "a<!--x-->b", "ab" },
        { "a<!--x\ny-->b<!--z-->c", "abc" },
        { "a<!--x", "a" },
        { "a-->b", "a-->b" },
        { "<!---->", "" },
        { "<!-->x-->y", "y" },
        { "<!<!--x-->--y-->z", "z" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stripHtmlComments (c.text), juce::String (c.stripped)) << c.text;
}

TEST (TourText, KeyNamesAreFilledOnlyOnRequest)
{
    // Only the lower-case spelling is a placeholder. Each occurrence is replaced, so {cmd} is
    // filled twice here and {CMD} is left alone.
    EXPECT_EQ (fillKeyNames ("{cmd}+{alt}+drag, {cmd} and {CMD}"), "Ctrl+Alt+drag, Ctrl and {CMD}");
}

struct ShippedStep
{
    // The page title is repeated in every row, so the flat table also fixes where one page ends
    // and the next begins.
    const char* page;
    const char* title;
    std::vector<const char*> at;
};

// clang-format off
    const ShippedStep shippedSteps[] = {
        { "The main controls", "The curve", { "curveEditor" } },
        { "The main controls", "Input", { "inGain", "normalizeButton" } },
        { "The main controls", "Output and ceiling", { "outGain", "autoGain", "ceilBtn" } },
        { "The main controls", "Mix", { "mixKnob", "deltaButton" } },
        { "The main controls", "Quality", { "osBox" } },
        { "The main controls", "Presets and history", { "presetPrevBtn", "presetMenuBtn", "presetNextBtn", "presetSaveBtn", "undoBtn", "redoBtn" } },
        { "How everything moves", "The docked widget", { "dockedGizmo" } },
        { "How everything moves", "Drag", { "pad1Widget", "pad2Widget", "pad3Widget", "pad4Widget", "tameGlyph", "bipolarGlyph", "stereoRingIcon", "dockedGizmo" } },
        { "How everything moves", "Shift locks the axis", { "pad1Widget", "pad2Widget", "pad3Widget", "pad4Widget", "tameGlyph", "dockedGizmo", "scopeEye" } },
        { "How everything moves", "{alt} is the second face", { "pad1Widget", "pad2Widget", "pad3Widget", "dockedGizmo" } },
        { "How everything moves", "{cmd} is the extra layer", { "curveEditor", "spectrum", "dockedGizmo" } },
        { "How everything moves", "The wheel", { "dockedGizmo", "spectrum", "stereoRingIcon" } },
        { "How everything moves", "Double-click resets", { "inGain", "outGain", "mixKnob", "smoothKnob", "pad1Widget", "pad2Widget", "pad3Widget", "dockedGizmo" } },
        { "How everything moves", "Right-click for options", { "inGain", "mixKnob", "pad1Widget", "curveEditor" } },
        { "The curve editor", "Nodes", { "curveEditor" } },
        { "The curve editor", "Segments", { "curveEditor" } },
        { "The curve editor", "Zoom and pan", { "curveEditor" } },
        { "The curve editor", "Draw mode", { "drawModeBtn", "curveEditor" } },
        { "The curve editor", "Two curves", { "editAButton", "editBButton", "stereoRingIcon" } },
        { "The curve editor", "Glide and shape", { "smoothKnob", "bipolarGlyph" } },
        { "Pads and algorithms", "The pads", { "pad1Widget", "pad2Widget", "pad3Widget", "pad4Widget" } },
        { "Pads and algorithms", "The pad popup", { "pad1Widget", "pad2Widget", "pad3Widget", "pad4Widget" } },
        { "Pads and algorithms", "Choosing algorithms", { "pad1Widget", "pad2Widget", "pad3Widget", "pad4Widget" } },
        { "Pads and algorithms", "TAME", { "tameGlyph", "curveMixSlider" } },
        { "The EQ", "EQ nodes", { "spectrum" } },
        { "The EQ", "The type ring", { "spectrum", "dockedGizmo" } },
        { "The EQ", "The stereo ring", { "stereoRingIcon" } },
        { "The stage grid", "Where you are", { "stageGlyph" } },
        { "The stage grid", "The overview", { "stageOverview", "stageGlyph" } },
        { "The stage grid", "Stages and bands", { "stageOverview", "stageGlyph" } },
        { "The stage grid", "Drive and out", { "bandInStrip", "bandOutStrip", "invLinkBtn" } },
        { "The stage grid", "Reset", { "resetCluster" } },
        { "Morph and frame grids", "The morpher", { "miniGrid" } },
        { "Morph and frame grids", "Saving shapes", { "saveFrameBtn", "curveEditor", "miniGrid" } },
        { "Morph and frame grids", "The big grids", { "gridRevealSlider", "morphRevealSlider", "miniGrid" } },
        { "The clipper stations", "The input station", { "panel_IN" } },
        { "The clipper stations", "Detail preserve", { "dpOn", "dpCutoff", "dpAmount", "dpMixKnob" } },
        { "The clipper stations", "The output station", { "panel_OUT" } },
        { "The clipper stations", "The compressor", { "compGlyph" } },
        { "The clipper stations", "Its full face", { "compGlyph", "dockedGizmo" } },
        { "Scopes and display", "The scope", { "scopeEye" } },
        { "Scopes and display", "The analyser", { "spectrum", "waterfallBtn" } },
        { "Scopes and display", "That's the tour", { "settingsBtn" } },
    };

    struct ShippedBody
    {
        // The title is the key by which a body finds its step, so renaming a step means changing
        // it here as well as in the table above.
        const char* title;
        const char* body;
    };

    const ShippedBody shippedBodies[] = {
        { "The curve",
          "This is QUORVANEL. Every sample goes in across the bottom and comes out at the height of the curve.\nDraw a shape and you have a clipper, a saturator, a folder - or a compressor, once you give it a RELEASE." },
        { "Nodes",
          "click the line: add a node. click a node: remove it.\ndrag a node to move it. {alt}+drag a node: hard point through to soft.\ndrag on empty space: box-select. Shift adds to the selection." },
        { "{alt} is the second face",
          "Most pads carry a second set of values. Hold {alt} to see and drag those.\nLet go and you are back - nothing latches." },
        { "Draw mode",
          "Press B to sketch the curve by hand; the stroke becomes nodes when you let go.\nHold B to draw just once. Right after a stroke, the wheel sets how many nodes.\nEscape or right-click leaves." },
        { "That's the tour",
          "**Settings > Guided tour** opens this tour again; so does F1 where the host lets it.\nHover anything for its tooltip. FULL REFERENCE has the conventions on one page." },
    };
// clang-format on

TEST (TourText, ShippedTourHasItsPagesStepsAndTargets)
{
    const auto pages = parseTour (tourText());
    // Stops at a wrong number of pages, since the comparison that follows would then report a
    // mismatch for nearly every step.
    ASSERT_EQ (pages.size(), 9u);

    // Runs on across page borders, because the table is one flat list in the order of the tour.
    size_t index = 0;

    for (const auto& page : pages)
    {
        for (const auto& step : page.steps)
        {
            // Has to come before the access below: a tour with more steps than the table would
            // otherwise read past its end.
            ASSERT_LT (index, std::size (shippedSteps));
            const auto& expected = shippedSteps[index++];
            EXPECT_EQ (page.title, juce::String (expected.page));
            EXPECT_EQ (step.title, juce::String (expected.title));

            juce::StringArray at;

            // Copies the plain strings into the type that the step uses, so the targets are
            // compared in order and as a whole.
            for (const auto* target : expected.at)
                at.add (target);

            EXPECT_EQ (step.at, at) << expected.title;

            const auto lines = juce::StringArray::fromLines (step.body);
            // A step without text gives no lines and fails here. The upper limit of three keeps
            // each step short.
            EXPECT_GE (lines.size(), 1) << expected.title;
            EXPECT_LE (lines.size(), 3) << expected.title;
            // Key names have to be written as {cmd} and {alt} in the tour, and parsing leaves them
            // that way. A name already spelled out would be the same on every platform.
            EXPECT_FALSE (step.body.contains ("Ctrl") || step.body.contains ("Alt+")) << expected.title;
        }
    }

    // The table has 43 rows. The check inside the loop catches surplus steps only; this one
    // catches a tour that ends too early.
    EXPECT_EQ (index, 43u);
}

TEST (TourText, ShippedTourKeepsItsQuotedBodiesAndPlaceholders)
{
    const auto pages = parseTour (tourText());
    int found = 0;

    for (const auto& page : pages)
    {
        for (const auto& step : page.steps)
        {
            for (const auto& body : shippedBodies)
            {
                // Steps whose title is not in the short list are passed over without any check,
                // which is why the matches are counted.
                if (step.title == juce::String (body.title))
                {
                    EXPECT_EQ (step.body, juce::String (body.body)) << body.title;
                    ++found;
                }
            }
        }
    }

    // One match for each of the five quoted bodies. Without the count, a renamed step would simply
    // never be compared and the test would still pass.
    EXPECT_EQ (found, 5);

    // Indices count from zero, so this is the fourth step of the second page. The title is
    // asserted next, so that a moved step is reported as such and not as a wrong text.
    const auto& secondFace = pages[1].steps[3];
    ASSERT_EQ (secondFace.title, "{alt} is the second face");
    // Titles carry placeholders too, so whoever shows a step has to fill its title as well as its
    // body.
    EXPECT_EQ (fillKeyNames (secondFace.title), "Alt is the second face");
    EXPECT_TRUE (fillKeyNames (secondFace.body).contains ("Hold Alt to see"));
    EXPECT_EQ (fillKeyNames (pages[1].steps[4].title), "Ctrl is the extra layer");
}
} // namespace
