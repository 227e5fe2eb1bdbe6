/*
 * Builds the preset menu, turns a chosen id into an action and tracks which preset is current.
 * Building hands out item ids and records in two maps what they stand for; the maps travel with
 * the menu's callback to the handler, which looks the id up again. A preset picked in the menu or
 * the import chooser passes through the pad dialog, while the arrows load at once with the masks
 * the processor remembers. Both ways meet in openPresetFile, where a failed load leaves the
 * current name and path alone. That path decides the ticks, the starting point for stepping and
 * the byline.
 */
#include "editor/PresetBar.h"

#include "parts/MaskedLoad.h"
#include "parts/PartFiles.h"
#include "parts/PartKinds.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/LibraryPaths.h"
#include "state/PresetListing.h"
#include "state/PresetPacks.h"
#include "state/Settings.h"
#include "ui/help/TooltipTable.h"

#include <algorithm>
#include <set>

namespace shaper::ui
{
namespace
{
    // The leading dot is part of each value, so it can be appended to a bare name or put after "*"
    // as a chooser pattern; JUCE's extension functions accept it too.
    constexpr const char* presetExtension = ".quorvanelpreset";
    constexpr const char* gridExtension = ".quorvanelgrid";
    constexpr const char* partExtension = ".quorvanelpart";

    // Id 0 is left out because JUCE reports it when a menu is dismissed. The no... ids belong to
    // disabled placeholders, so they are never chosen; the first... ids are starting points that
    // count upward.
    constexpr int initItem = 1;
    constexpr int saveItem = 2;
    constexpr int noPresetsItem = 4;
    constexpr int saveGridItem = 5;
    constexpr int noGridsItem = 6;
    constexpr int noDesignersItem = 8;
    constexpr int noPacksItem = 9;
    constexpr int noPartsItem = 10;
    constexpr int exportItem = 20;
    constexpr int importItem = 21;
    constexpr int sendItem = 22;
    constexpr int firstPresetId = 100;
    constexpr int firstGridId = 5000;
    constexpr int firstPartId = 7000;

    void sortByPath (juce::Array<juce::File>& files)
    {
        // A directory scan promises no order, so the menus would otherwise shuffle between
        // systems. Within one folder, comparing full paths amounts to comparing file names without
        // regard to case.
        std::sort (files.begin(), files.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    }

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind)
    {
        auto children = folder.findChildFiles (whatToFind, false, "*", juce::File::FollowSymlinks::yes);
        sortByPath (children);
        return children;
    }

    bool hasItem (const juce::PopupMenu& menu)
    {
        // The iterator stays on this level, where a submenu or a section header counts as an item
        // too. A folder whose presets all lie deeper therefore still passes.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (!it.getItem().isSeparator)
                return true;
        return false;
    }

    // Folder links are followed, but never into a folder the walk is already inside, so a link
    // back up the tree ends the branch instead of nesting for ever.
    void addFolderTree (juce::PopupMenu& menu, const juce::File& folder, std::set<juce::String>& openFolders,
                        const std::function<int (const juce::File&)>& idForFile, const juce::String& tickedPath)
    {
        const auto real = presets::realPath (folder).getFullPathName();
        // The set holds the real paths of the folders from the root down to this one. A failed
        // insert means that this folder is its own ancestor through a link, and its submenu stays
        // empty.
        if (!openFolders.insert (real).second)
            return;
        for (const auto& child : sortedChildren (folder, juce::File::findDirectories))
        {
            juce::PopupMenu sub;
            addFolderTree (sub, child, openFolders, idForFile, tickedPath);
            // The submenu is filled before it is attached, so a branch without a single preset, or
            // one cut off as a loop, leaves no dead entry behind.
            if (hasItem (sub))
                menu.addSubMenu (child.getFileName(), sub);
        }
        for (const auto& file : sortedChildren (folder, juce::File::findFiles))
            if (file.getFileName().endsWithIgnoreCase (presetExtension))
                menu.addItem (idForFile (file), file.getFileNameWithoutExtension(), true,
                              file.getFullPathName() == tickedPath);
        // Leaving the folder takes it off the chain again. Without this, a folder reachable from
        // two sibling branches would be listed in the first and missing from the second.
        openFolders.erase (real);
    }

    // An empty result also covers a file that has vanished; infoOut is then left untouched, so
    // callers pass in a default-constructed one.
    juce::String bylineOf (const juce::File& file, presets::PresetInfo* infoOut = nullptr)
    {
        if (!file.existsAsFile())
            return {};
        const auto info = presets::presetInfoWithPack (file, settings::presetFolder());
        if (infoOut != nullptr)
            *infoOut = info;
        return presets::presetByline (info);
    }
} // namespace

PresetBar::PresetBar (ShaperAudioProcessor& owner, DialogHost& dialogHost, Services editorServices)
    : processor (owner)
    , dialogs (dialogHost)
    , services (std::move (editorServices))
{
    // Neither the bar nor any child of it takes the mouse; the buttons get their clicks where the
    // editor places them.
    setInterceptsMouseClicks (false, false);
    presetMenuBtn.onClick = [this] { showPresetMenu(); };
    presetPrevBtn.onClick = [this] { stepPreset (-1); };
    presetNextBtn.onClick = [this] { stepPreset (1); };
    presetSaveBtn.onClick = [this] { promptSavePreset(); };
    refreshPresetButton();
}

void PresetBar::showPresetMenu()
{
    // Each opening gets its own maps, so a late answer from an earlier menu can't be matched
    // against the ids of a newer one.
    auto files = std::make_shared<PresetFileMap>();
    auto operations = std::make_shared<PresetOperationMap>();
    showBuiltPresetMenu (buildPresetMenu (files, operations), files, operations);
}

juce::PopupMenu PresetBar::buildPresetMenu (std::shared_ptr<PresetFileMap> files,
                                            std::shared_ptr<PresetOperationMap> operations)
{
    juce::PopupMenu menu;
    const auto folder = settings::presetFolder();

    // The header needs a byline, so it is skipped at INIT and when the current file no longer
    // exists.
    if (currentPresetPath.isNotEmpty())
    {
        const auto byline = bylineOf (juce::File (currentPresetPath));
        if (byline.isNotEmpty())
            menu.addSectionHeader (currentPresetName + "  " + byline);
    }

    menu.addItem (initItem, "INIT (default)");
    menu.addItem (saveItem, "Save as...");
    menu.addItem (exportItem, "Export preset...");
    menu.addItem (importItem, "Import preset...");
    menu.addItem (sendItem, "Send preset to Harrow Teland...");
    menu.addSubMenu ("Preset folder", services.presetFolderMenu());
    menu.addSubMenu ("Organize", buildOrganizeMenu (folder, *operations));

    // One id per path, wherever the preset is listed; paths are told apart as the file system does.
    auto pathIds = std::make_shared<std::map<juce::String, int>>();
    auto nextId = std::make_shared<int> (firstPresetId);
    // The shared counter and maps keep the listings in step. The first path seen gets 100 and the
    // next new one 101; when the folder tree meets the first path again, it gets 100 back and the
    // map keeps a single entry for it.
    const std::function<int (const juce::File&)> idForFile = [files, pathIds, nextId] (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        if (const auto found = pathIds->find (path); found != pathIds->end())
            return found->second;
        const int id = (*nextId)++;
        (*pathIds)[path] = id;
        (*files)[id] = file;
        return id;
    };

    menu.addSeparator();
    addPresetListMenus (menu, idForFile);
    menu.addSeparator();

    if (folder.isDirectory())
    {
        std::set<juce::String> openFolders;
        addFolderTree (menu, folder, openFolders, idForFile, currentPresetPath);
    }
    // Only presets are in the map so far. This test has to stay above the grid and part sections,
    // or a single grid bank would hide the placeholder.
    if (files->empty())
        menu.addItem (noPresetsItem, "(no presets yet)", false);

    menu.addSeparator();
    menu.addItem (saveGridItem, "Save grid bank as...");
    juce::PopupMenu grids;
    // The id advances only for files with the grid extension, so it still equals 5000 after the
    // loop when there are none. Two banks take 5000 and 5001.
    int gridId = firstGridId;
    for (const auto& file : sortedChildren (folder.getChildFile ("Grids"), juce::File::findFiles))
    {
        if (!file.getFileName().endsWithIgnoreCase (gridExtension))
            continue;
        (*files)[gridId] = file;
        grids.addItem (gridId++, file.getFileNameWithoutExtension());
    }
    if (gridId == firstGridId)
        grids.addItem (noGridsItem, "(no grid banks yet)", false);
    menu.addSubMenu ("Load grid bank", grids);

    menu.addSeparator();
    juce::PopupMenu parts;
    int partId = firstPartId;
    // Part ids run on across the kinds: two files of kind 0 and one of kind 1 get 7000, 7001 and
    // 7002. An empty kind is therefore recognised by its own submenu, not by comparing partId with
    // its start.
    for (int kind = 0; kind < parts::kindCount; ++kind)
    {
        juce::PopupMenu kindMenu;
        for (const auto& file : parts::listPartFiles (kind))
        {
            (*files)[partId] = file;
            kindMenu.addItem (partId++, file.getFileNameWithoutExtension());
        }
        if (!hasItem (kindMenu))
            kindMenu.addItem (noPartsItem, "(none saved yet)", false);
        parts.addSubMenu (parts::kindInfo (kind).displayName, kindMenu);
    }
    menu.addSubMenu ("Parts", parts);
    return menu;
}

// The metadata is gathered once per file and then grouped twice. Since the ids come from the
// caller's function, a preset has the same id under its designer, its pack and its folder.
void PresetBar::addPresetListMenus (juce::PopupMenu& menu, const std::function<int (const juce::File&)>& idForFile)
{
    const auto root = settings::presetFolder();
    std::vector<presets::PresetEntry> entries;
    for (const auto& file : presets::listPresetFiles (root))
        entries.push_back ({ file, presets::presetInfoWithPack (file, root) });

    const auto addEntry = [this, &idForFile] (juce::PopupMenu& sub, const presets::PresetEntry& entry)
    {
        sub.addItem (idForFile (entry.file), entry.file.getFileNameWithoutExtension(), true,
                     entry.file.getFullPathName() == currentPresetPath);
    };

    juce::PopupMenu byDesigner;
    for (const auto& group : presets::groupByAuthor (entries, settings::getString ("presetAuthor", {})))
    {
        juce::PopupMenu sub;
        const juce::String* previousPack = nullptr;
        for (const auto& entry : group.entries)
        {
            // A header marks each change of pack within the group: packs "", A, A, B put one
            // before the second and one before the fourth entry. The pointer refers into
            // group.entries, which stays put during the loop.
            if (entry.info.pack.isNotEmpty() && (previousPack == nullptr || *previousPack != entry.info.pack))
                sub.addSectionHeader (entry.info.pack);
            previousPack = &entry.info.pack;
            addEntry (sub, entry);
        }
        byDesigner.addSubMenu (group.name, sub);
    }
    if (entries.empty())
        byDesigner.addItem (noDesignersItem, "(no presets yet)", false);
    menu.addSubMenu ("By designer", byDesigner);

    juce::PopupMenu byPack;
    for (const auto& group : presets::groupByPack (entries))
    {
        juce::PopupMenu sub;
        if (group.author.isNotEmpty())
            sub.addSectionHeader ("by " + group.author);
        for (const auto& entry : group.entries)
            addEntry (sub, entry);
        byPack.addSubMenu (group.name, sub);
    }
    if (entries.empty())
        byPack.addItem (noPacksItem, "(no presets yet)", false);
    menu.addSubMenu ("By pack", byPack);
}

void PresetBar::showBuiltPresetMenu (juce::PopupMenu menu, std::shared_ptr<PresetFileMap> files,
                                     std::shared_ptr<PresetOperationMap> operations)
{
    // The maps ride with the result, so they outlive the builder until the choice is handled.
    juce::Component::SafePointer<PresetBar> self (this);
    // The answer can arrive after the editor has closed. The SafePointer is null by then and the
    // choice is dropped.
    services.showMenu (std::move (menu), presetMenuBtn,
                       [self, files, operations] (int id)
                       {
                           if (self != nullptr)
                               self->handlePresetMenuResult (id, *files, *operations);
                       });
}

void PresetBar::handlePresetMenuResult (int id, const PresetFileMap& files, const PresetOperationMap& operations)
{
    switch (id)
    {
    case 0:
        return;
    case initItem:
        // Name and path are cleared together before the refresh, which reads both. With no path,
        // no listing is ticked and the arrows start from an end of the library.
        processor.history().resetToFactoryDefault();
        currentPresetName.clear();
        currentPresetPath.clear();
        refreshPresetButton();
        return;
    case saveItem:
        promptSavePreset();
        return;
    case exportItem:
        exportPresetToFile();
        return;
    case importItem:
        choosePresetFile (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
        return;
    case sendItem:
        promptSendPreset();
        return;
    default:
        break;
    }

    // Organising entries are looked up before files. An id that is in neither map and matches no
    // fixed item ends without effect.
    if (const auto operation = operations.find (id); operation != operations.end())
    {
        organizePresetEntry (operation->second.first, operation->second.second);
        return;
    }
    if (id == saveGridItem)
    {
        promptSaveGrid();
        return;
    }
    const auto found = files.find (id);
    if (found == files.end())
        return;
    const auto& file = found->second;
    // The file's extension, not its id range, selects the action, so whatever is neither a grid
    // bank nor a part is opened as a preset.
    if (file.hasFileExtension (gridExtension))
    {
        processor.loadGridBankFile (file);
        return;
    }
    if (file.hasFileExtension (partExtension))
    {
        // The kind comes from the file's content, not from the submenu it was listed in. It is
        // checked against the range before a target is requested, so a file with no known kind
        // does nothing.
        const int kind = parts::kindOf (parts::readPartFile (file));
        if (kind >= 0 && kind < parts::kindCount)
            applyPartFileAsking (file, services.partTarget (kind));
        return;
    }
    loadPresetByFileAsking (file);
}

void PresetBar::loadPresetByFileAsking (const juce::File& file)
{
    // The callback takes its own copy of the file, because the reference may point into a menu's
    // map that is gone when the dialog is answered.
    juce::Component::SafePointer<PresetBar> self (this);
    askImportToggles ("Load preset: " + file.getFileNameWithoutExtension(),
                      [self, file] (unsigned, unsigned)
                      {
                          // The dialog has stored the choice in the processor already.
                          if (self != nullptr)
                              self->openPresetFile (file);
                      });
}

bool PresetBar::openPresetFile (const juce::File& file)
{
    if (!parts::loadPresetMasked (processor, file, processor.lastLayoutPads(), processor.lastValuePads()))
        return false;
    // Reached only after a successful load, so the button never names a preset that failed to
    // open.
    makeCurrent (file);
    return true;
}

void PresetBar::makeCurrent (const juce::File& file)
{
    // Both strings are set before the refresh, which builds the caption from one and the byline
    // from the other. The full path is the preset's identity, as two folders may hold the same
    // file name.
    currentPresetName = file.getFileNameWithoutExtension();
    currentPresetPath = file.getFullPathName();
    refreshPresetButton();
}

void PresetBar::stepPreset (int direction)
{
    const auto list = presets::listPresetFiles();
    if (list.empty())
        return;
    const int n = (int) list.size();
    const auto current =
        std::find_if (list.begin(), list.end(),
                      [this] (const juce::File& file) { return file.getFullPathName() == currentPresetPath; });
    // Used when there is no current preset or it lies outside the library, as after an import from
    // elsewhere: next begins at the first preset, previous at the last.
    int target = direction > 0 ? 0 : n - 1;
    if (current != list.end())
    {
        const int i = (int) std::distance (list.begin(), current);
        // Adding n keeps the sum from going negative, since C++ gives -1 % 5 as -1. With n = 5,
        // stepping back from 0 gives (5 - 1 + 0) % 5 = 4, and stepping on from 4 gives 25... no
        // wrap past the end: (5 + 1 + 4) % 5 = 0.
        target = (n + (direction % n) + i) % n;
    }
    openPresetFile (list[(size_t) target]);
}

void PresetBar::refreshPresetButton()
{
    presetMenuBtn.setButtonText (currentPresetName.isEmpty() ? juce::String ("INIT") : currentPresetName);
    auto tooltip = ui::tooltipText ("presetMenuBtn.tooltip");
    if (currentPresetPath.isNotEmpty())
    {
        presets::PresetInfo info;
        const auto byline = bylineOf (juce::File (currentPresetPath), &info);
        // The description appears only along with a byline. The result reads name and byline,
        // description, a blank line, then the button's usual help text.
        if (byline.isNotEmpty())
        {
            auto head = currentPresetName + "  " + byline;
            if (info.description.isNotEmpty())
                head << "\n" << info.description;
            tooltip = head + "\n\n" + tooltip;
        }
    }
    presetMenuBtn.setTooltip (tooltip);
}

void PresetBar::choosePresetFile (const juce::File& start)
{
    const auto folder = start == juce::File() ? settings::presetFolder() : start;
    juce::Component::SafePointer<PresetBar> self (this);
    dialogs.chooseFile ("Load a QUORVANEL preset", folder, juce::String ("*") + presetExtension,
                        [self] (const juce::File& chosen)
                        {
                            // An empty or missing file is dropped here, which also covers a
                            // chooser closed without a choice.
                            if (self != nullptr && chosen.existsAsFile())
                                self->loadPresetByFileAsking (chosen);
                        });
}

} // namespace shaper::ui
