/*
 * Owns the curve editor with the buttons, the overlay and the listeners around it, and joins them
 * where they depend on each other. The constructor makes the curve editor alone usable: the
 * wavetable editor exists after buildFrameGridEditor and the bounds listener after watchBounds.
 * Repaints of the curve editor come from three sides, its own clock, the motion client's ticks and
 * changes in the wavetable editor.
 */
#include "editor/CurveArea.h"

#include "processor/ShaperAudioProcessor.h"
#include "ui/help/TooltipTable.h"

namespace shaper::ui
{

CurveArea::CurveArea (ShaperAudioProcessor& processor, int initialStage)
    : curveEditor (processor.model().curveForEdit (initialStage, 0))
{
    // A caption only: presses reach what lies under it.
    frames.setInterceptsMouseClicks (false, false);
}

CurveArea::~CurveArea() = default;

juce::Point<float> CurveArea::curvePointer() const
{
    return readCurvePointer ? readCurvePointer() : curveEditor.getMouseXYRelative().toFloat();
}

void CurveArea::buildFrameGridEditor (ShaperAudioProcessor& processor, juce::Component& host, juce::LookAndFeel& look,
                                      FrameGridHooks hooks, juce::Component& layer)
{
    frameGridEditor = makeFrameGridEditor (processor, host);
    frameGridEditor->setLookAndFeel (&look);
    frameGridEditor->onChanged = [this, changed = std::move (hooks.changed)]
    {
        // Called without a check, so the hook has to be set; an empty std::function would throw
        // here. The views behind it are brought up to date before the curve editor repaints.
        changed();
        curveEditor.repaint();
    };
    frameGridEditor->onImport = std::move (hooks.import);
    frameGridEditor->keepOpenFor = std::move (hooks.keepOpenFor);
    layer.addChildComponent (*frameGridEditor);
}

void CurveArea::closeFrameGridEditor()
{
    if (frameGridEditor == nullptr)
        return;
    // Removed before close(), which then has no callback to call.
    frameGridEditor->onClosed = nullptr;
    frameGridEditor->close();
}

void CurveArea::attachToClock (scope::kit::RenderClock& clock)
{
    // Set before the client is attached, so that the first tick already finds it.
    curveMotion.onTick = [this] { curveEditor.repaint(); };
    clock.attach (curveMotion);
    curveEditor.attachClock (clock);
}

void CurveArea::watchBounds (std::function<void()> moved)
{
    boundsWatcher = std::make_unique<BoundsRelayListener>();
    boundsWatcher->onBoundsChanged = std::move (moved);
    // JUCE keeps a raw pointer to the listener, and boundsWatcher, declared after the curve
    // editor, is destroyed before it. stopWatchingBounds therefore has to run before this object
    // goes.
    curveEditor.addComponentListener (boundsWatcher.get());
}

void CurveArea::stopWatchingBounds()
{
    curveEditor.removeComponentListener (boundsWatcher.get());
}

void CurveArea::assignTooltips()
{
    const std::pair<const char*, juce::SettableTooltipClient*> rows[]{
        { "drawModeBtn.tooltip", &drawMode },   { "resetCurveButton.tooltip", &resetCurve },
        { "editAButton.tooltip", &editA },      { "editBButton.tooltip", &editB },
        { "saveFrameBtn.tooltip", &saveFrame },
    };
    for (const auto& [key, control] : rows)
        control->setTooltip (tooltipText (key));
}

} // namespace shaper::ui
