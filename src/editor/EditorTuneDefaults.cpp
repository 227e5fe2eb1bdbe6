/*
 * Holds the editor's stock layout as one constant table and copies it row by row into the shared
 * tune registry. Flags and sentinel values in a row decide which fields of an entry are touched,
 * so a default can place a component and still leave its font or text alone. The remaining
 * functions turn panel and pad-panel indices into the keys used by the table's rows, either as an
 * owned string or as a plain pointer. Both forms read the same two name lists, so a listed key has
 * one spelling whichever form a caller picks.
 */
#include "editor/EditorTuneDefaults.h"

#include "state/TuneRegistry.h"

#include <array>
#include <cstdio>

namespace shaper::ui
{
namespace
{
    // The position in this list is the panel index: index 4 is "panel_FRAMES", and reordering the
    // list would rename panels. Each name also has a row in the table below, so a name changed
    // here alone would point at an entry that the defaults never fill.
    constexpr std::array<const char*, 8> namedPanels{ "panel_IN",     "panel_INbank", "panel_OUT",  "panel_OUTbank",
                                                      "panel_FRAMES", "panel_osc",    "panel_tame", "panel_curve" };
    // "pad_bender" takes index 0, which makes the number in the other names equal to their index:
    // index 3 is "pad3Panel". These spellings must match the table's rows too.
    constexpr std::array<const char*, 5> namedPadPanels{ "pad_bender", "pad1Panel", "pad2Panel", "pad3Panel",
                                                         "pad4Panel" };
} // namespace

// Rows are positional, so their values must follow the field order of TuneDefault; hidden and
// hasNumber are neighbouring bools, and swapping them would still compile. Keys sort without
// regard to letter case, which puts "panel_curve" before "panel_FRAMES". A pad panel and its
// widget are placed from the same origin: pad1Widget at 178, 805 sits one unit inside pad1Panel at
// 177, 804, so moving the panel means editing the widget's row as well.
const std::vector<TuneDefault>& editorTuneDefaults()
{
    // key, mode, bounds, has bounds, font height, bold, text, hidden, has number, number
    static const std::vector<TuneDefault> table{
        { "algoPopupRoot", 1, { 178, 244, 559, 559 }, true, 0.0f, false, "", false, false, 0 },
        { "autoGain", 0, { 864, 460, 45, 31 }, true, 12.0f, false, nullptr, false, false, 0 },
        { "bandInStrip", 0, { 483, 214, 43, 27 }, true, 16.0f, false, nullptr, false, false, 0 },
        { "bandInStripLabel", 0, { 722, 294, 53, 21 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "bandOutStrip", 0, { 565, 214, 43, 27 }, true, 16.0f, false, nullptr, false, false, 0 },
        { "bandOutStripLabel", 1, { 746, 313, 19, 21 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "bipolarButton", 1, { 751, 213, 27, 26 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "bipolarGlyph", 0, { 269, 213, 29, 29 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "ceilBtn", 0, { 744, 460, 43, 31 }, true, 12.0f, false, nullptr, false, false, 0 },
        { "compGlyph", 0, { 362, 213, 39, 29 }, true, 16.0f, false, nullptr, false, false, 0 },
        { "curveEditor", 0, { 177, 244, 559, 559 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "curveMixSlider", 0, { 737, 888, 85, 55 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "curveTimeAsymBtn", 0, { 505, 752, 62, 20 }, true, 12.0f, false, nullptr, true, false, 0 },
        { "curveTimeAtkKnob", 0, { 549, 633, 46, 45 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "curveTimeAtkLabel", 0, { 521, 664, 48, 18 }, true, 12.0f, false, nullptr, true, false, 0 },
        { "curveTimeGrLabel", 0, { 444, 736, 70, 16 }, true, 13.0f, false, nullptr, true, false, 0 },
        { "curveTimeKnob", 0, { 469, 670, 46, 45 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "curveTimeLabel", 0, { 432, 741, 60, 18 }, true, 14.0f, false, nullptr, true, false, 0 },
        { "curveTimeLookKnob", 0, { 358, 682, 46, 45 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "curveTimeLookLabel", 0, { 512, 623, 60, 18 }, true, 14.0f, false, nullptr, true, false, 0 },
        { "curveTimeScSrcBtn", 0, { 492, 719, 62, 20 }, true, 12.0f, false, nullptr, true, false, 0 },
        { "dcBlockBtn", 0, { 869, 916, 37, 22 }, true, 18.6f, false, nullptr, false, false, 0 },
        { "deltaButton", 0, { 827, 916, 37, 22 }, true, 20.6f, false, nullptr, false, false, 0 },
        { "detailLabel", 0, { 2, 521, 89, 24 }, true, 22.0f, false, "DETAIL", false, false, 0 },
        { "dockedGizmo", 0, { 1, 629, 175, 175 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "dpAmount", 0, { 89, 574, 82, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "dpAmountLabel", 0, { 2, 574, 89, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "dpCutoff", 0, { 89, 548, 82, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "dpCutoffLabel", 0, { 2, 548, 89, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "dpEqBtn", 0, { 614, 674, 80, 17 }, true, 12.0f, false, nullptr, true, false, 0 },
        { "dpMixKnob", 0, { 89, 600, 82, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "dpMixLabel", 0, { 2, 599, 89, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "dpOn", 0, { 89, 522, 82, 24 }, true, 21.0f, false, "PRESERVE", false, false, 0 },
        { "drawModeBtn", 0, { 424, 226, 44, 19 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "driveNormBtn", 0, { 438, 213, 40, 29 }, true, 11.0f, false, "NORM", false, false, 0 },
        { "editAButton", 1, { 727, 417, 24, 24 }, true, 14.4f, false, nullptr, true, false, 0 },
        { "editBButton", 1, { 755, 417, 24, 24 }, true, 14.4f, false, nullptr, true, false, 0 },
        { "framesCaption", 1, { 554, 678, 166, 26 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "fullScopeRoot", 1, {}, false, 0.0f, false, nullptr, false, false, 0 },
        { "gridRevealSlider", 1, {}, false, 0.0f, false, nullptr, true, false, 0 },
        { "helpPopupBody", 0, {}, false, 0.0f, false, nullptr, false, false, 0 },
        { "helpPopupClose", 0, {}, false, 0.0f, false, nullptr, false, false, 0 },
        { "helpPopupPanel", 0, {}, false, 0.0f, false, nullptr, false, false, 0 },
        { "helpPopupRoot", 1, {}, false, 0.0f, false, nullptr, false, false, 0 },
        { "inGain", 0, { 52, 108, 73, 379 }, true, 28.0f, false, nullptr, false, false, 0 },
        { "inGainReadout", 0, { 115, 183, 84, 22 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "inLabel", 0, { 52, 48, 73, 19 }, true, 22.0f, false, "IN", false, false, 0 },
        { "invLinkBtn", 0, { 531, 213, 30, 30 }, true, 10.0f, false, nullptr, false, false, 0 },
        { "kneeKnob", 0, { 89, 495, 82, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "kneeLabel", 0, { 2, 494, 89, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "miniGrid", 0, { 738, 629, 175, 175 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "mixKnob", 0, { 822, 842, 89, 70 }, true, 20.4f, false, nullptr, false, false, 0 },
        { "mixLabel", 0, { 821, 811, 91, 24 }, true, 21.0f, false, nullptr, false, false, 0 },
        { "morphRevealSlider", 1, {}, false, 0.0f, false, nullptr, true, false, 0 },
        { "normalizeButton", 0, { 124, 460, 49, 31 }, true, 12.0f, false, nullptr, false, false, 0 },
        { "osBox", 0, { 826, 5, 81, 30 }, true, 18.0f, false, nullptr, false, false, 0 },
        { "osLabel", 0, { 734, 3, 91, 36 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "outCeilKneeSlider", 0, { 827, 495, 82, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "outDetailLabel", 0, { 739, 521, 89, 24 }, true, 22.0f, false, "DETAIL", false, false, 0 },
        { "outDpAmount", 0, { 827, 574, 82, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "outDpAmountLabel", 0, { 739, 574, 89, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "outDpBtn", 0, { 827, 522, 82, 24 }, true, 21.0f, false, "PRESERVE", false, false, 0 },
        { "outDpCharacter", 0, { 827, 600, 82, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "outDpCharacterLabel", 0, { 739, 600, 89, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "outDpCutoff", 0, { 827, 548, 82, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "outDpCutoffLabel", 0, { 739, 548, 89, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "outDpEqBtn", 0, { 613, 722, 80, 17 }, true, 12.0f, false, nullptr, true, false, 0 },
        { "outGain", 0, { 788, 108, 73, 379 }, true, 28.0f, false, nullptr, false, false, 0 },
        { "outGainReadout", 0, { 765, 90, 84, 22 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "outKneeLabel", 0, { 739, 494, 89, 24 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "outLabel", 0, { 787, 48, 73, 19 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "outPeakLabel", 0, { 787, 72, 73, 30 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "overSlopeSlider", 0, { 405, 213, 29, 29 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "pad1Panel", -1, { 177, 804, 140, 139 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "pad1Widget", 0, { 178, 805, 138, 138 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "pad2Panel", -1, { 317, 804, 140, 139 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "pad2Widget", 0, { 319, 804, 138, 138 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "pad3Panel", -1, { 457, 804, 140, 139 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "pad3Widget", 0, { 458, 804, 138, 138 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "pad4Panel", -1, { 597, 804, 140, 139 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "pad4Widget", 0, { 597, 804, 138, 138 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "pad_bender", -1, { 0, 629, 175, 175 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "panel_curve", -1, { 175, 208, 562, 596 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "panel_FRAMES", -1, { 733, 629, 178, 178 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "panel_IN", -1, { -1, 39, 177, 591 }, true, 14.0f, false, nullptr, false, false, 0 },
        { "panel_INbank", -1, { 0, 802, 177, 142 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "panel_osc", -1, { 175, 40, 562, 60 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "panel_OUT", -1, { 736, 39, 176, 591 }, true, 14.0f, false, nullptr, false, false, 0 },
        { "panel_OUTbank", -1, { 822, 803, 90, 141 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "panel_tame", -1, { 736, 803, 87, 141 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "peakLabel", 0, { 52, 73, 73, 30 }, true, 22.0f, false, nullptr, false, false, 0 },
        { "presetMenuBtn", 0, { 350, 4, 197, 33 }, true, 22.0f, true, nullptr, false, false, 0 },
        { "presetNextBtn", 0, { 550, 4, 33, 33 }, true, 26.0f, false, nullptr, false, false, 0 },
        { "presetPrevBtn", 0, { 314, 4, 33, 33 }, true, 26.0f, false, nullptr, false, false, 0 },
        { "presetSaveBtn", 0, { 589, 4, 69, 34 }, true, 22.0f, true, nullptr, false, false, 0 },
        { "redoBtn", 0, { 274, 4, 33, 33 }, true, 19.4f, false, nullptr, false, false, 0 },
        { "resetCluster", 0, { 613, 213, 64, 29 }, true, 20.0f, false, nullptr, false, false, 0 },
        { "resetCurveButton", 1, { 740, 350, 36, 51 }, true, 15.0f, false, "X", true, false, 0 },
        { "saveFrameBtn", 1, { 648, 655, 46, 18 }, true, 16.0f, false, nullptr, true, false, 0 },
        { "scopeEye", 0, { 675, 201, 63, 54 }, true, 20.0f, false, nullptr, false, true, 8 },
        { "scopeOpacitySlider", 1, { 747, 256, 30, 22 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "settingsBtn", 0, { 692, 4, 28, 33 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "slideReadBtn", 0, {}, false, 0.0f, false, nullptr, false, false, 0 },
        { "smoothKnob", 0, { 295, 217, 62, 21 }, true, 15.0f, false, nullptr, false, false, 0 },
        { "smoothLabel", 0, { 608, 633, 91, 22 }, true, 16.0f, false, "GLIDE", true, false, 0 },
        { "spectrum", 0, { 175, 100, 562, 110 }, true, 0.0f, false, nullptr, false, true, -3 },
        { "stageGlyph", 0, { 180, 213, 53, 30 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "stageOverview", 1, { 179, 250, 553, 553 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "stageTabBar", -1, { 199, 222, 147, 29 }, true, 0.0f, false, nullptr, true, false, 0 },
        { "stereoRingIcon", 0, { 236, 214, 29, 27 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "subtitleLabel", 1, { 124, 10, 117, 36 }, true, 19.0f, false, nullptr, false, false, 0 },
        { "tameGlyph", 0, { 737, 804, 85, 85 }, true, 0.0f, false, nullptr, false, false, 0 },
        { "titleLabel", 1, { 4, 8, 118, 26 }, true, 35.0f, false, "QUORVANEL", true, false, 0 },
        { "tourOverlay", 1, {}, false, 0.0f, false, nullptr, false, false, 0 },
        { "tR", 0, { 6, 826, 46, 45 }, true, 0.0f, false, "Macro ", true, false, 0 },
        { "tRLabel", 0, { 5, 806, 46, 18 }, true, 14.0f, false, "Macro1n", true, false, 0 },
        { "undoBtn", 0, { 238, 4, 33, 33 }, true, 19.4f, false, nullptr, false, false, 0 },
        { "waterfallBtn", 0, { 448, 303, 30, 17 }, true, 0.0f, false, nullptr, true, false, 0 },
    };
    // The table is built on the first call and then lives until the program ends, so callers may
    // keep the reference and the key pointers in it. Later calls only hand out the same object.
    return table;
}

// Calling this again restores the fields that the table sets and discards changes made to them
// since. Values meant to override the defaults therefore have to be written after it. The row's
// mode is not carried into the entry.
void fillEditorTuneDefaults()
{
    auto& registry = tuneRegistry();
    for (const auto& row : editorTuneDefaults())
    {
        auto& entry = registry.entry (row.key);
        // Rows such as "helpPopupRoot" have empty braces for their bounds, and without the flag
        // they would be stored as a zero-sized rectangle. The position can't serve as the test,
        // since x is 0 for "pad_bender" and -1 for "panel_IN".
        if (row.hasBounds)
        {
            entry.bounds = { row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height };
            entry.hasBounds = true;
        }
        // The weight travels with the height, so bold on a row of height 0 would have no effect.
        // "presetMenuBtn" gives 22 and bold, and both are set; "curveEditor" gives 0, and its
        // entry keeps the font settings it had.
        if (row.fontHeight > 0.0f)
        {
            entry.fontHeight = row.fontHeight;
            entry.bold = row.bold;
        }
        if (row.text != nullptr)
        {
            // The literal is decoded as UTF-8 because the plain juce::String constructor expects
            // ASCII, and a label with an accented letter or a symbol would come out wrong.
            entry.text = juce::String::fromUTF8 (row.text);
            entry.hasText = true;
        }
        // The flag goes only from false to true here. A row with hidden false leaves an already
        // hidden entry hidden, so this call can't be used to show a component again.
        if (row.hidden)
            entry.hidden = true;
        // The number itself can't mark a missing value: "spectrum" stores -3 and "scopeEye" stores
        // 8, while rows without a number hold 0.
        if (row.hasNumber)
        {
            entry.intValue = row.number;
            entry.hasIntValue = true;
        }
    }
}

juce::String panelId (int index)
{
    // The sign is tested first, so the cast to size_t never sees a negative index, which would
    // wrap to a huge one. Casting the size to int keeps the comparison signed.
    if (index >= 0 && index < (int) namedPanels.size())
        return namedPanels[(size_t) index];
    // The number has to become a juce::String before it is joined, because adding a bare int to
    // the literal would move the pointer instead. Index 8 gives "panel_8" and -1 gives "panel_-1".
    return "panel_" + juce::String (index);
}

// Index 0 gives "pad_bender", 4 gives "pad4Panel" and 5 falls through to "pad_5". The defaults
// table has no row for such a generated key, so it contributes nothing to that entry.
juce::String padPanelId (int index)
{
    if (index >= 0 && index < (int) namedPadPanels.size())
        return namedPadPanels[(size_t) index];
    return "pad_" + juce::String (index);
}

// Listed indices return pointers to string literals, which stay valid for the whole run. Only the
// generated names pass through the buffer.
const char* panelKey (int index)
{
    if (index >= 0 && index < (int) namedPanels.size())
        return namedPanels[(size_t) index];
    // The buffer is static because the returned pointer must outlive the call. After panelKey (8)
    // and then panelKey (9), both pointers read "panel_9", so copy the text before asking for
    // another generated key.
    static char buffer[32];
    // With a 32-bit int the longest result is "panel_-2147483648", 17 characters and the
    // terminator, so the buffer holds the key of any index.
    std::snprintf (buffer, sizeof (buffer), "panel_%d", index);
    return buffer;
}

// The text must equal that of padPanelId for the same index, or the two forms would name different
// registry entries. A change to one fallback format has to be made in the other.
const char* padPanelKey (int index)
{
    if (index >= 0 && index < (int) namedPadPanels.size())
        return namedPadPanels[(size_t) index];
    // This buffer is separate from the one in panelKey, so one generated panel key and one
    // generated pad key can be held at the same time.
    static char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "pad_%d", index);
    return buffer;
}

} // namespace shaper::ui
