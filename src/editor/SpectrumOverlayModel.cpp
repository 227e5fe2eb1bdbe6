/*
 * Keeps the overlay's shared state: the processor, the palettes, the selection for the current
 * target and the parameter gestures of a drag. touchedIds lists the ids whose gesture is open, so
 * setFieldInGesture opens one at most once and the two ending methods close just what was opened.
 */
#include "editor/SpectrumOverlay.h"

#include "ui/skin/Palette.h"

namespace shaper::ui
{

SpectrumOverlay::SpectrumOverlay()
{
    // -1 means no node is selected; the slots are indexed by target, so a selection is kept while
    // another target is shown.
    selectedNodes.fill (-1);
    setInterceptsMouseClicks (true, false);
}

SpectrumOverlay::~SpectrumOverlay() = default;

void SpectrumOverlay::setProcessor (ShaperAudioProcessor* newProcessor) noexcept
{
    processor = newProcessor;
    nodeFields.setProcessor (newProcessor);
}

double SpectrumOverlay::nowMs() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

int SpectrumOverlay::selectedNode() const noexcept
{
    return selectedNodes[(size_t) eqtarget::slotOf (target)];
}

void SpectrumOverlay::setSelectedNode (int node) noexcept
{
    selectedNodes[(size_t) eqtarget::slotOf (target)] = node;
}

// The pointers are kept as they are, so both palettes must outlive their use here.
void SpectrumOverlay::setPalettes (const skin::Palette* skin, const skin::Palette* nodes) noexcept
{
    skinPalette = skin;
    nodePalette = nodes;
}

const skin::Palette& SpectrumOverlay::palette() const
{
    if (skinPalette != nullptr)
        return *skinPalette;
    static const skin::Palette ember = skin::builtInPalette();
    return ember;
}

//==============================================================================
// The gestures of one drag: each id's gesture opens at its first write and stays open until the
// release (or an axis switch) ends it.

void SpectrumOverlay::setFieldInGesture (const juce::String& id, float value)
{
    if (nodeFields.parameterOf (id) == nullptr)
        return;
    if (!touchedIds.contains (id))
    {
        nodeFields.beginGestureOf (id);
        touchedIds.add (id);
    }
    nodeGesture.open = true;
    nodeFields.setInGestureValue (id, value);
}

void SpectrumOverlay::endGestures (std::initializer_list<juce::String> ids)
{
    for (const auto& id : ids)
    {
        if (!touchedIds.contains (id))
            continue;
        nodeFields.endGestureOf (id);
        touchedIds.removeString (id);
    }
}

// Clearing the list afterwards makes a second call harmless: it finds no gesture left to end.
void SpectrumOverlay::endTouchedGestures()
{
    for (const auto& id : touchedIds)
        nodeFields.endGestureOf (id);
    touchedIds.clear();
}

} // namespace shaper::ui
