/*
 * Finds skin folders, loads one by name and holds it as the skin that the process's editors share.
 * A scan reads themes into entries, loadByName() picks one and hands its folder to the loader, and
 * an installation puts the result in the static state, recolours the XY scheme and bumps the
 * generation. Editors call attachEditor() and editorClosed() in pairs; the count between them
 * decides when decoded images are dropped and when they are read again. A skin that
 * currentShared() loads on demand fills the slot without counting as installed.
 */
#include "ui/skin/SkinLibrary.h"

#include "state/ConfigFolders.h"
#include "state/RegularFile.h"
#include "state/Settings.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/SkinImages.h"
#include "ui/skin/SkinLoader.h"
#include "ui/skin/ThemeFile.h"
#include "zemra/DualXYControl.h"

#include <algorithm>

namespace shaper::ui::skin
{
namespace
{
    const juce::String defaultSkinName{ "Copper Zemra" };
    const juce::String builtInCollection{ "QUORVANEL" };
    const juce::String userCollection{ "My skins" };

    struct LibraryState
    {
        std::shared_ptr<Skin> currentSlot;
        // Can be false while currentSlot is filled, so the first editor still loads the skin from
        // the setting after an earlier lazy load.
        bool skinInstalled = false;
        int generation = 0;
        int openEditors = 0;
        // Replaces the whole list from roots() while it holds a value.
        std::optional<juce::Array<juce::File>> rootsOverride;
    };

    LibraryState& state()
    {
        static LibraryState library;
        return library;
    }

    juce::File skinsIn (const juce::File& dataFolder)
    {
        return dataFolder.getChildFile ("HarrowTeland").getChildFile ("QUORVANEL").getChildFile ("Skins");
    }

    // A theme is not required: a folder with just a background image also counts as a skin.
    bool holdsSkin (const juce::File& folder)
    {
        return RegularFile::isRegular (fileInSkinFolder (folder, "theme.json")) ||
               RegularFile::isRegular (fileInSkinFolder (folder, "background.png")) ||
               RegularFile::isRegular (fileInSkinFolder (folder, "background.jpg"));
    }

    SkinEntry entryFor (const juce::File& folder, bool inFirstRoot)
    {
        // Starts from what the folder alone tells; the theme then overrides it. Skins in the first
        // root default to the built-in collection, those in the others to the user's.
        SkinEntry entry{
            folder.getFileName(), inFirstRoot ? builtInCollection : userCollection, {}, folder.getFullPathName()
        };
        if (const auto theme = readThemeFile (fileInSkinFolder (folder, "theme.json")))
        {
            // Cut like the loader cuts it, so the name a picker shows is the name the loaded skin has.
            if (const auto& name = (*theme)["name"]; name.isString() && name.toString().isNotEmpty())
                entry.name = name.toString().substring (0, maxThemeTextLength);
            if (const auto collection = themeText (*theme, "collection").substring (0, maxThemeTextLength);
                collection.isNotEmpty())
                entry.collection = collection;
            entry.family = themeText (*theme, "family").substring (0, maxThemeTextLength);
        }
        return entry;
    }

    // The same steps as setCurrent() without the broadcast. The palette is read from the slot
    // because the argument has been moved from by then.
    void installInitial (Skin skin)
    {
        auto& library = state();
        library.currentSlot = std::make_shared<Skin> (std::move (skin));
        retintXYScheme (library.currentSlot->main);
        library.skinInstalled = true;
        ++library.generation;
    }
} // namespace

juce::Array<juce::File> roots()
{
    if (state().rootsOverride)
        return *state().rootsOverride;

    const auto module = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // Two levels up from the binary: Contents/MacOS/binary leads to Contents/Resources/Skins. The
    // order matters, since scan() treats index 0 as built in and lets later roots win.
    return { module.getParentDirectory().getParentDirectory().getChildFile ("Resources").getChildFile ("Skins"),
             skinsIn (settings::commonDataFolder()), userSkinsFolder() };
}

juce::File userSkinsFolder()
{
    // An override with fewer than three roots has no user folder, so the real one is used.
    if (state().rootsOverride && state().rootsOverride->size() >= 3)
        return (*state().rootsOverride)[2];
    const auto base = settings::userDataFolder();
    // An empty base stays an empty File, which scan() skips.
    return base == juce::File() ? juce::File() : skinsIn (base);
}

std::vector<SkinEntry> scan()
{
    std::vector<SkinEntry> entries;
    const auto searchRoots = roots();
    for (int rootIndex = 0; rootIndex < searchRoots.size(); ++rootIndex)
    {
        const auto& root = searchRoots.getReference (rootIndex);
        if (root == juce::File() || !root.isDirectory())
            continue;

        for (const auto& folder : root.findChildFiles (juce::File::findDirectories, false))
        {
            // A leading underscore hides a folder from the scan.
            if (folder.getFileName().startsWithChar ('_') || !holdsSkin (folder))
                continue;

            auto entry = entryFor (folder, rootIndex == 0);
            // Names are compared after the theme has been read, so the shown name counts, not the
            // folder's. "Amber" in the first root and "AMBER" in the third leave one entry, with
            // the third root's folder and collection.
            const auto same =
                std::find_if (entries.begin(), entries.end(),
                              [&entry] (const SkinEntry& e) { return e.name.equalsIgnoreCase (entry.name); });
            if (same != entries.end())
                *same = std::move (entry);
            else
                entries.push_back (std::move (entry));
        }
    }

    // Comparing in upper case puts "amber" before "Birch"; a plain comparison would put it after
    // the capitals.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const SkinEntry& a, const SkinEntry& b)
                      { return a.name.toUpperCase().compare (b.name.toUpperCase()) < 0; });
    return entries;
}

Skin loadByName (const juce::String& name)
{
    // One scan serves both lookups, and the pointers that the lambda returns point into this
    // vector, so it must outlive them.
    const auto entries = scan();
    const auto named = [&entries] (const juce::String& wanted) -> const SkinEntry*
    {
        for (const auto& entry : entries)
            if (entry.name.equalsIgnoreCase (wanted))
                return &entry;
        return nullptr;
    };

    // Once an entry is found its folder is final: a skin that loads with errors comes back with
    // its messages and does not fall through to the default.
    if (name.isNotEmpty())
        if (const auto* entry = named (name))
            return loadFolder (juce::File (entry->folder));
    if (const auto* entry = named (defaultSkinName))
        return loadFolder (juce::File (entry->folder));
    return builtIn();
}

std::shared_ptr<Skin> currentShared()
{
    auto& library = state();
    // Fills the slot alone: no recolouring, no new generation and no installed flag.
    if (library.currentSlot == nullptr)
        library.currentSlot = std::make_shared<Skin> (loadByName ({}));
    return library.currentSlot;
}

Skin* current()
{
    return currentShared().get();
}

juce::String currentName()
{
    return currentShared()->name;
}

void setCurrent (Skin skin)
{
    auto& library = state();
    library.currentSlot = std::make_shared<Skin> (std::move (skin));
    retintXYScheme (library.currentSlot->main);
    library.skinInstalled = true;
    ++library.generation;
    // Sent last because listeners run inside this call and must already see the new slot, colours
    // and generation.
    changeBroadcaster().sendSynchronousChangeMessage();
}

void select (const juce::String& name)
{
    // Choosing the current skin again does not reread its folder. An unknown name still installs a
    // skin, since loadByName() falls back to the default.
    if (!name.equalsIgnoreCase (currentName()))
        setCurrent (loadByName (name));
}

void ensureInitialSkin (const juce::String& name)
{
    if (!state().skinInstalled)
        installInitial (loadByName (name));
}

Palette attachEditor()
{
    // Only the first editor of the process reads the setting; later ones share what is current.
    if (!state().skinInstalled)
        ensureInitialSkin (settings::getString ("skin", {}));
    ++state().openEditors;
    // Brings back what the last closing editor dropped, before this one draws; returns at once if
    // nothing was released.
    reloadReleasedImages();

    const auto skin = currentShared();
    applyPaletteToGlobals (skin->main);
    return skin->chrome;
}

void editorClosed()
{
    auto& library = state();
    // The test sees the count before the decrement: 3 becomes 2 and returns, 1 becomes 0 and goes
    // on to release. A call with none open gives -1, which the reset to 0 below corrects.
    if (library.openEditors-- >= 2)
        return;
    library.openEditors = 0;

    // A skin without a folder could not be read again, so its images are kept.
    if (const auto& skin = library.currentSlot; skin != nullptr && skin->folder.isNotEmpty())
    {
        releaseDecodedImages();
        skin->knob = {};
        skin->faderCap = {};
        skin->wordmarkImage = {};
        skin->wordmarkDrawable = nullptr;
        skin->uiImagesReleased = true;
    }
    // Runs after the skin's own handles are cleared, because the cache drops just those images
    // that nobody else still holds.
    juce::ImageCache::releaseUnusedImages();
}

// Leaves the knob, fader cap and wordmark alone, so they stay usable if this runs while editors
// are open. Plate entries keep their slot, fit and focus, which lets a reload match them by slot.
void releaseDecodedImages()
{
    const auto& skin = state().currentSlot;
    if (skin == nullptr || skin->folder.isEmpty() || skin->sourceImagesReleased)
        return;

    skin->background = {};
    skin->frame = {};
    skin->panel = {};
    for (auto& [slot, plate] : skin->plates)
    {
        plate.image = {};
        plate.frame = {};
    }
    skin->sourceImagesReleased = true;
}

bool reloadReleasedImages()
{
    const auto& skin = state().currentSlot;
    if (skin == nullptr || (!skin->uiImagesReleased && !skin->sourceImagesReleased))
        return true;

    // Loads the whole folder again but takes over images alone. Colours, names and look values
    // stay as installed even if the theme has changed on disk, and the generation is not bumped.
    const auto fresh = loadFolder (juce::File (skin->folder));
    skin->background = fresh.background;
    skin->frame = fresh.frame;
    skin->panel = fresh.panel;
    for (auto& [slot, plate] : skin->plates)
        if (const auto found = fresh.plates.find (slot); found != fresh.plates.end())
        {
            plate.image = found->second.image;
            plate.frame = found->second.frame;
        }

    if (skin->uiImagesReleased)
    {
        skin->knob = fresh.knob;
        skin->faderCap = fresh.faderCap;
        skin->wordmarkImage = fresh.wordmarkImage;
        skin->wordmarkDrawable = fresh.wordmarkDrawable;
        skin->uiImagesReleased = false;
    }
    skin->sourceImagesReleased = false;
    return true;
}

int generation()
{
    return state().generation;
}

int openEditorCount()
{
    return state().openEditors;
}

juce::ChangeBroadcaster& changeBroadcaster()
{
    static juce::ChangeBroadcaster broadcaster;
    return broadcaster;
}

void setRootsForTesting (std::optional<juce::Array<juce::File>> replacement)
{
    // An empty optional makes roots() use the real folders again. The current skin is not touched.
    state().rootsOverride = std::move (replacement);
}

// Leaves the replaced roots and the registered listeners as they are.
void resetForTesting()
{
    auto& library = state();
    library.currentSlot = nullptr;
    library.skinInstalled = false;
    library.generation = 0;
    library.openEditors = 0;
    zemra::DualXYControl::defaultPalette() = zemra::DualXYControl::baseScheme();
    DecodedImageBudget::end();
}

} // namespace shaper::ui::skin
