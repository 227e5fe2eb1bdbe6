#pragma once

#include "ui/skin/Skin.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <optional>
#include <vector>

namespace shaper::ui::skin
{

/** One skin folder found by a scan. */
struct SkinEntry
{
    juce::String name;
    juce::String collection;
    juce::String family;
    juce::String folder;
};

// Finds skin folders under the three search roots and keeps the process's one current skin, which
// every editor shows; counts the open editors and frees the skin's decoded images while none is
// open. Process-wide state without locks: message thread only, never the audio thread.

/** The search roots in order: beside the module, the common and the per-user data folders. */
juce::Array<juce::File> roots();

/** The per-user skins folder, the third root. */
juce::File userSkinsFolder();

/** Every skin folder of the roots, a later root's skin replacing a same-named earlier one, sorted
    by name ignoring case. Reads each theme but no image. */
std::vector<SkinEntry> scan();

/** The named skin (ignoring case), else "Copper Zemra", else the built-in skin. */
Skin loadByName (const juce::String& name);

/** The current skin, loaded lazily (without installing it) on first use. */
std::shared_ptr<Skin> currentShared();

/** The current skin; valid until the next installation. */
Skin* current();

/** The current skin's name. */
juce::String currentName();

/** Installs the skin as current, recolours the XY scheme and tells every listener before returning. */
void setCurrent (Skin skin);

/** Loads and installs the named skin unless it is the current one (ignoring case). */
void select (const juce::String& name);

/** Installs the named skin once per process, without broadcasting. */
void ensureInitialSkin (const juce::String& name);

/** Called by each editor as it is built: the palette for its look-and-feels. */
Palette attachEditor();

/** Called by each editor as it closes; the last one releases the skin's images. */
void editorClosed();

/** Frees the current folder skin's source images (background, frame, panel, plate images). */
void releaseDecodedImages();

/** Decodes released images of the current skin again; always true. */
bool reloadReleasedImages();

/** Bumped by every installation; goes into cache keys of renderings made from a skin. */
int generation();

/** Editors attached and not yet closed. */
int openEditorCount();

/** Tells every open editor's skin watcher that the current skin changed. */
juce::ChangeBroadcaster& changeBroadcaster();

/** Test seams: replaces the search roots (nothing restores the real ones), and returns the
    process-wide state (slot, installed flag, generation, editors, XY scheme, budget) to its start. */
void setRootsForTesting (std::optional<juce::Array<juce::File>> replacement);
void resetForTesting();

} // namespace shaper::ui::skin
