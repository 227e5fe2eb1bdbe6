/*
 * Builds the controls around the scopes and connects the FIRE button: a click stores the new
 * waterfall setting in the editor state and then passes it on.
 */
#include "editor/ScopeChrome.h"

#include "editor/EditorState.h"
#include "ui/help/TooltipTable.h"

#include <utility>

namespace shaper::ui
{

ScopeChrome::ScopeChrome (ScopePanel& scopes, ShaperAudioProcessor& processor, EditorState& state,
                          scope::kit::ScopeView& oscilloscope, Wiring wiring)
    : editorState (state)
    , links (std::move (wiring))
    , scopeEye (scopes)
    , scrollScopeChrome (scopes)
    , centreClipBands ({ processor, oscilloscope, links.curveView, links.chromeIntensity })
{
    waterfallBtn.setClickingTogglesState (true);
    waterfallBtn.onClick = [this]
    {
        // The button has already flipped its toggle state when onClick runs; the callback gets the
        // value read back from the editor state.
        editorState.setWaterfall (waterfallBtn.getToggleState());
        if (links.waterfallChanged)
            links.waterfallChanged (editorState.waterfall());
    };
}

ScopeChrome::~ScopeChrome() = default;

void ScopeChrome::assignTooltips()
{
    waterfallBtn.setTooltip (tooltipText ("waterfallBtn.tooltip"));
}

} // namespace shaper::ui
