#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace shaper::ui
{

// The editor's built-in layout as tune entries, written into the process-wide tune registry before
// each editor's first layout pass, and the names of the layout's panel and pad-panel rectangles.
// Message thread.

/** One row of the built-in defaults; mode -1 for keys no component registers. */
struct TuneDefault
{
    const char* key;
    int mode;
    struct
    {
        int x, y, width, height;
    } bounds;
    bool hasBounds;
    float fontHeight; // 0: leaves the font alone
    bool bold;
    const char* text; // null: leaves the text alone
    bool hidden;
    bool hasNumber;
    int number;
};

/** The defaults table in key order. */
const std::vector<TuneDefault>& editorTuneDefaults();

/** Writes the table into the tune registry: creates missing entries, overwrites the fields it sets. */
void fillEditorTuneDefaults();

/** The key of panel i: "panel_IN", "panel_INbank", "panel_OUT", "panel_OUTbank", "panel_FRAMES",
    "panel_osc", "panel_tame", "panel_curve", then "panel_" and the index. */
juce::String panelId (int index);
/** The key of pad panel j: "pad_bender", "pad1Panel" to "pad4Panel", then "pad_" and the index. */
juce::String padPanelId (int index);

/** As panelId and padPanelId as plain text; a large index's text lives in a static buffer that the
    next such call overwrites. */
const char* panelKey (int index);
const char* padPanelKey (int index);

} // namespace shaper::ui
