/*
 * Creates the full-area pop-up, places it from the tune registry, and tells it which components
 * lie on floating panels. Set-up has to come first, as placing does nothing until the pop-up
 * exists. Both steps find the registry entry through the same key.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "state/TuneKeys.h"
#include "state/TuneRegistry.h"

namespace shaper
{
namespace
{
    constexpr const char* popupRootKey = "algoPopupRoot";

    bool isWithin (const juce::Component& component, const juce::Component& panel)
    {
        return &component == &panel || panel.isParentOf (&component);
    }
} // namespace

void ShaperAudioProcessorEditor::setUpFullAreaPopup()
{
    fullAreaPopup = std::make_unique<ui::FullAreaPopup> (*this);
    fullAreaPopup->blocksPads = [this] { return scopes.fullScopeMode().padHitOwner() == 0; };
    fullAreaPopup->inFloatingPanel = [this] (const juce::Component& component)
    { return isOnFloatingPanel (component); };
    content.addChildComponent (*fullAreaPopup);
    ui::registerTuneComponentWithMode (popupRootKey, *fullAreaPopup, 1);
}

void ShaperAudioProcessorEditor::placeFullAreaPopup()
{
    if (fullAreaPopup == nullptr)
        return;
    // Without an entry that has bounds, the pop-up keeps the bounds it already has.
    if (const auto* entry = ui::tuneRegistry().find (popupRootKey); entry != nullptr && entry->hasBounds)
        fullAreaPopup->setBounds (entry->bounds);
}

// Checks pad pop-ups, then the scope look view, then call-outs; hidden panels do not count.
bool ShaperAudioProcessorEditor::isOnFloatingPanel (const juce::Component& component) const
{
    // The pad pop-ups float in their own layer; each is a visible child of it.
    for (auto* panel : popupLayer.getChildren())
        if (panel->isVisible() && isWithin (component, *panel))
            return true;
    if (scopes.fullScopeMode().getScopeLookView().isVisible() &&
        isWithin (component, scopes.fullScopeMode().getScopeLookView()))
        return true;
    // Starts at the component itself and climbs, so a control nested at any depth in a call-out is
    // found.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const juce::CallOutBox*> (c) != nullptr && c->isVisible())
            return true;
    return false;
}

} // namespace shaper
