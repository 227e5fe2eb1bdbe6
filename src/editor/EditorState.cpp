/*
 * Holds the editor's view values and reports changes to registered listeners. A setter compares
 * the new value with the held one, stores it if different, and then calls the listeners
 * synchronously with the aspect, so a listener reading back sees the new value. Listeners are held
 * as raw pointers that this class does not own, so they must be removed before they are destroyed.
 * Setters do not adjust related values; callers keep combinations consistent.
 */
#include "editor/EditorState.h"

#include "engine/StageId.h"

#include <algorithm>

namespace shaper::ui
{

int EditorState::defaultEditedStage() noexcept
{
    return c2r2;
}

EditorState::EditorState (int initialEditedStage) noexcept
    : edited (initialEditedStage)
    , shown (initialEditedStage)
{
}

void EditorState::addListener (Listener* listener)
{
    // Null and already registered listeners are ignored, so a single removal is enough however
    // often one was added.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void EditorState::removeListener (Listener* listener)
{
    // May run from inside a notification, since the telling loop walks a copy of this list.
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

// Defined here because only the setters in this source file instantiate it. The value is stored
// before anyone is told, and a listener that calls a setter starts a nested notification. A NaN
// never equals itself, so setting one tells the listeners every time.
template <typename Value>
void EditorState::assign (Value& field, Value value, Aspect aspect)
{
    // Exact comparison: a setter handed the value already held is no change, whatever its type.
    if (field == value)
        return;
    field = value;
    tell (aspect);
}

void EditorState::tell (Aspect aspect)
{
    if (listeners.empty())
        return;
    // A listener may add or remove listeners while it is told: the ones present at the change are
    // told, except those removed meanwhile.
    const auto present = listeners;
    // The pointer is looked up in the live list before it is used, so a listener removed and
    // destroyed by an earlier one is never called. One added during the round waits for the next
    // change.
    for (auto* listener : present)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->editorStateChanged (aspect);
}

void EditorState::setEditedStage (int stage)
{
    assign (edited, stage, Aspect::stage);
}

void EditorState::setPeekedStage (int stage)
{
    // A negative stage makes peekedOrEditedStage() fall back to the edited one. The peeking flag
    // is separate and is not changed here.
    assign (peeked, stage, Aspect::stage);
}

void EditorState::setPeeking (bool on)
{
    assign (peekShown, on, Aspect::stage);
}

void EditorState::setShownStageLayer (int stage, bool layerB)
{
    // Two assign() calls could tell twice, the first time with the new stage beside the old layer.
    // Comparing and storing the pair together means listeners only see them matched.
    if (shown == stage && shownB == layerB)
        return;
    shown = stage;
    shownB = layerB;
    tell (Aspect::stage);
}

void EditorState::setEditLayerB (bool on)
{
    assign (editB, on, Aspect::layer);
}

void EditorState::setLayersSplit (bool on)
{
    assign (split, on, Aspect::layer);
}

void EditorState::setPreSideShown (bool on)
{
    assign (preShown, on, Aspect::eqView);
}

void EditorState::setOverlayBand (int bandIndex)
{
    assign (band, bandIndex, Aspect::eqView);
}

void EditorState::setPeekKeptTarget (int target)
{
    assign (keptTarget, target, Aspect::eqView);
}

void EditorState::setPeekKeptPre (bool on)
{
    assign (keptPre, on, Aspect::eqView);
}

void EditorState::setEqDisplayRange (float rangeDb)
{
    assign (eqRangeDb, rangeDb, Aspect::eqView);
}

void EditorState::setSelectedPad (int padIndex)
{
    // Clamped before the comparison, so asking for 7 while pad 3 is selected changes nothing and
    // tells nobody.
    assign (pad, std::clamp (padIndex, 0, 3), Aspect::pad);
}

void EditorState::setScopeMode (int scopeModeIndex)
{
    assign (mode, scopeModeIndex, Aspect::scopeMode);
}

void EditorState::setSpectrumFront (bool on)
{
    assign (front, on, Aspect::scopeMode);
}

void EditorState::setFullScope (bool on)
{
    assign (full, on, Aspect::scopeMode);
}

void EditorState::setScopeOnly (bool on)
{
    assign (only, on, Aspect::scopeMode);
}

void EditorState::setWaterfall (bool on)
{
    assign (history, on, Aspect::scopeMode);
}

// Shares its aspect with the live mode, so a listener told of scopeMode may find scopeMode()
// itself unchanged.
void EditorState::setSavedScopeMode (int scopeModeIndex)
{
    assign (keptMode, scopeModeIndex, Aspect::scopeMode);
}

void EditorState::setSavedSpectrumFront (bool on)
{
    assign (keptFront, on, Aspect::scopeMode);
}

// Stored as given, unlike the pad index: keeping the mix within 0 to 1 is up to the caller.
void EditorState::setTypeMix (float mixAmount)
{
    assign (mix, mixAmount, Aspect::scopeLook);
}

void EditorState::setScrollTraceCrossfade (float crossfadeAmount)
{
    assign (crossfade, crossfadeAmount, Aspect::scopeLook);
}

void EditorState::setScrollLineWidth (float widthPx)
{
    assign (lineWidthPx, widthPx, Aspect::scopeLook);
}

void EditorState::setScrollWindowMs (float ms)
{
    assign (windowMs, ms, Aspect::scopeLook);
}

void EditorState::setFreeWindow (bool free)
{
    assign (windowFree, free, Aspect::scopeLook);
}

// Hovered and shown are independent values; setting this one does not show or hide the overview by
// itself.
void EditorState::setOverviewHovered (bool on)
{
    assign (hovered, on, Aspect::overview);
}

void EditorState::setOverviewShown (bool on)
{
    assign (overviewOn, on, Aspect::overview);
}

} // namespace shaper::ui
