/*
 * Ties theme plate names to editor element ids in one fixed table, and supplies the skin that
 * loading starts from.
 */
#include "ui/skin/Skin.h"

namespace shaper::ui::skin
{

const std::array<PlateSlot, 17> plateSlots{ {
    { "header", "@header" },
    { "input", "panel_IN" },
    { "output", "panel_OUT" },
    { "waveform", "panel_osc" },
    { "spectrum", "@spectrum" },
    { "editor-toolbar", "@toolbar" },
    { "transfer-editor", "panel_curve" },
    { "fade", "pad_bender" },
    { "right-grid", "panel_FRAMES" },
    { "soft", "panel_INbank" },
    { "stretch", "pad1Panel" },
    { "step", "pad2Panel" },
    { "balance", "pad3Panel" },
    { "tone", "pad4Panel" },
    { "tame", "panel_tame" },
    { "curve-mix", "@curvemix" },
    { "mix", "panel_OUTbank" },
} };

Skin builtIn()
{
    // Each field takes its initializer from Skin.h; the empty folder marks a skin with no files to
    // reload from.
    return {};
}

} // namespace shaper::ui::skin
