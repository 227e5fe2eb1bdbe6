#pragma once

#include "editor/DialogHost.h"
#include "editor/PartRequest.h"
#include "editor/PresetSubmit.h"
#include "parts/PartKinds.h"
#include "state/PresetInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The preset library's bar: the preset button with its caption and byline, the arrows that step
// through the library and SAVE; the preset menu with its listings, grid banks, part files and
// "Organize" submenu; the preset, grid-bank, author, export and send dialogs; the part menus'
// entries and their application. Owned by the editor, which places the buttons among its header's
// controls (so they keep their keys and stacking) and hands the bar the services below. Message
// thread only; a send's POST runs on its own Sender thread.
class PresetBar : public juce::Component
{
public:
    /** What the bar takes from the editor, each read when used. */
    struct Services
    {
        /** Shows a menu at the component; a chosen id other than 0 comes back. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> showMenu;
        /** The settings' folder menu of the preset folder. */
        std::function<juce::PopupMenu()> presetFolderMenu;
        /** The default target of a part action of the kind. */
        std::function<parts::Address (int kind)> partTarget;
        /** After a part was applied: the views follow the processor. */
        std::function<void()> partApplied;
    };

    PresetBar (ShaperAudioProcessor& processor, DialogHost& dialogs, Services services);
    /** A send still running is cancelled first, its open connection with it, so that the thread
        stops without waiting for the service's answer; its completion is skipped. */
    ~PresetBar() override;

    /** The buttons, for the editor to show and place: "<", the preset button, ">" and "SAVE". */
    juce::TextButton& prevButton() noexcept { return presetPrevBtn; }
    juce::TextButton& menuButton() noexcept { return presetMenuBtn; }
    juce::TextButton& nextButton() noexcept { return presetNextBtn; }
    juce::TextButton& saveButton() noexcept { return presetSaveBtn; }

    //==============================================================================
    // Preset menu, stepping through the library and organising it

    /** A menu's items that stand for files (presets, grid banks, part files), by id. */
    using PresetFileMap = std::map<int, juce::File>;
    /** A menu's organising entries by id: the file or folder and its operation. */
    using PresetOperationMap = std::map<int, std::pair<juce::File, int>>;
    static constexpr int organizeRename = 0, organizeTrash = 1, organizeNewFolder = 2;
    /** The preset button's click: builds the menu with fresh maps and shows it. */
    void showPresetMenu();
    /** The preset menu; fills the maps with what its ids stand for. */
    juce::PopupMenu buildPresetMenu (std::shared_ptr<PresetFileMap> files,
                                     std::shared_ptr<PresetOperationMap> operations);
    void handlePresetMenuResult (int id, const PresetFileMap& files, const PresetOperationMap& operations);
    /** Loads the library's previous (-1) or next (+1) preset with the last pad choice, wrapping. */
    void stepPreset (int direction);
    /** Asks which pads to take, then opens the preset. */
    void loadPresetByFileAsking (const juce::File& file);
    /** Loads the preset with the stored pad masks and makes it current; false, with nothing changed
        or shown, when it cannot be loaded. */
    bool openPresetFile (const juce::File& file);
    /** The preset import chooser, starting in the folder (the preset folder when empty). */
    void choosePresetFile (const juce::File& start);
    /** Runs an organising operation on a file or folder of the library. */
    void organizePresetEntry (const juce::File& entry, int operation);
    /** Sets the preset button's caption, and its tooltip with the byline, from the current preset. */
    void refreshPresetButton();
    /** The current preset: file name without extension and full path; empty when none. */
    const juce::String& getCurrentPresetName() const noexcept { return currentPresetName; }
    const juce::String& getCurrentPresetPath() const noexcept { return currentPresetPath; }

    //==============================================================================
    // Preset, grid-bank, author and export dialogs

    /** The metadata a save dialog starts with: the default author, and what the current preset
        file offers (its pack only while the author is its own). */
    presets::PresetInfo prefillPresetInfo() const;
    /** The metadata fields ("author", "pack", "description", "tags") filled from info. */
    static std::vector<DialogHost::Field> presetInfoFields (const presets::PresetInfo& info);
    /** The name and metadata fields of a dialog, trimmed, the tags split. */
    static presets::PresetInfo readPresetFields (juce::AlertWindow& dialog);
    /** Tags typed as one text: split at commas outside double quotes, trimmed, empty ones dropped. */
    static juce::StringArray splitTags (const juce::String& text);
    void promptSavePreset();
    void promptSaveGrid();
    /** The author name every save dialog fills in, kept in the settings. */
    void promptPresetAuthor();
    /** Writes the current state as a preset at file, named after it; false when it fails. */
    bool exportPreset (const juce::File& file);
    /** Asks for an export target and reports the export in a notice. */
    void exportPresetToFile();

    //==============================================================================
    // Part menus and the pad dialog

    /** Empties the part item map and restarts its ids at 800000. */
    void clearPartMenuItems();
    /** Adds a kind's save item and its apply submenu, their ids from the next free part id. */
    void addPartsSubmenu (juce::PopupMenu& menu, int kind, const parts::Address& target);
    /** Runs a chosen part item; false for an id below 800000. */
    bool handlePartMenuItem (int id);
    const std::map<int, PartRequest>& getPartMenuRequests() const noexcept { return partMenuRequests; }
    void promptSavePart (int kind, const parts::Address& target);
    /** Applies a part file; a warp bank asks for its pads first. */
    void applyPartFileAsking (const juce::File& file, const parts::Address& target);
    /** The pad dialog: calls back with the layout and value masks chosen on "APPLY". */
    void askImportToggles (const juce::String& title, std::function<void (unsigned, unsigned)> onApply);
    void applyPartFile (const juce::File& file, const parts::Address& target);
    void applyPartTree (const juce::ValueTree& part, const parts::Address& target);

    //==============================================================================
    // Sending a preset to the makers' service

    /** The preset menu's send item. */
    void promptSendPreset();
    /** The preset a send carries: its bytes (empty on failure), its name and file name. */
    struct PreparedPreset
    {
        juce::MemoryBlock bytes;
        juce::String name, fileName;
    };
    /** Writes the current state to a folder of its own in the temporary folder, reads it back and
        removes the folder. */
    PreparedPreset preparePresetBytes();
    /** The send dialog's message for a preset of that name and size. */
    static juce::String sendDialogMessage (const juce::String& presetName, size_t bytes);
    /** The address sends go to: the "presetSubmitUrl" setting (else the built-in one) and the path. */
    static juce::String presetSubmitEndpoint();
    /** Starts the sending thread with the payload; its outcome reaches finishPresetSend. */
    void startPresetSend (presetsubmit::Payload payload);
    presetsubmit::Sender* getPresetSender() const noexcept { return presetSendThread.get(); }
    /** Cancels a send still running and waits for its thread; its completion is skipped. */
    void cancelSend();

private:
    /** Adds "By designer" and "By pack" with the library's presets, ids from idForFile. */
    void addPresetListMenus (juce::PopupMenu& menu, const std::function<int (const juce::File&)>& idForFile);
    /** Shows the menu at the preset button; the chosen id goes to handlePresetMenuResult. */
    void showBuiltPresetMenu (juce::PopupMenu menu, std::shared_ptr<PresetFileMap> files,
                              std::shared_ptr<PresetOperationMap> operations);
    /** "Organize": "New folder..." and the folders and library files below the preset folder. */
    juce::PopupMenu buildOrganizeMenu (const juce::File& presetFolder, PresetOperationMap& operations);
    /** A successful rename of entry to renamed: the metadata name and the current preset follow. */
    void finishRename (const juce::File& entry, const juce::File& renamed);
    /** The dialog offering to delete what the trash refused. */
    void confirmPermanentDelete (const juce::File& entry, const juce::File& root);
    /** Clears the current preset when it was the removed entry or lay inside it. */
    void afterPresetRemoval (const juce::File& removed);
    /** Makes the file the current preset and shows it on the button. */
    void makeCurrent (const juce::File& file);
    /** Joins and deletes the finished sender and shows the outcome. */
    void finishPresetSend (bool ok);

    ShaperAudioProcessor& processor;
    DialogHost& dialogs;
    Services services;
    juce::TextButton presetPrevBtn{ "<" }, presetNextBtn{ ">" }, presetMenuBtn{ "INIT" }, presetSaveBtn{ "SAVE" };
    juce::String currentPresetName, currentPresetPath;
    std::map<int, PartRequest> partMenuRequests;
    int nextPartMenuId = 800000;
    std::unique_ptr<presetsubmit::Sender> presetSendThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace shaper::ui
