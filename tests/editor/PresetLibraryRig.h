/*
 * Gives preset menu tests an open editor on a throwaway library, together with helpers that fill
 * the library, build the menu and read it back as text or ids. A test usually saves presets, calls
 * build(), finds an id by its path of item texts and passes that id to choose() with the same
 * Built. The library and the trash are both derived from one base folder, so deleting that folder
 * clears everything.
 */
#pragma once

#include "EditorFixture.h"

#include "support/FreshTempFolder.h"

#include <optional>
#include <stdlib.h>

namespace shaper::test
{

// An editor whose preset folder and trash ($XDG_DATA_HOME) lie in a fresh temporary folder, with
// the file chooser replaced by a recorder; $XDG_DATA_HOME is put back afterwards.
class PresetLibraryRig : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Copied into a String at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        if (const char* old = ::getenv ("XDG_DATA_HOME"))
            previousDataHome = juce::String (juce::CharPointer_UTF8 (old));
        base = makeFreshTempFolder ("preset-library");
        ::setenv ("XDG_DATA_HOME", base.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        library().createDirectory();
        // The folder exists and the setting names it before open(), so the editor starts on this
        // library.
        settings::setString ("presetFolder", library().getFullPathName());
        open();
        editor->dialogs().setFileChooser (
            [this] (const juce::String& title, const juce::File& start, const juce::String& patterns,
                    std::function<void (const juce::File&)> done)
            {
                chooserCalls.add (title + "|" + start.getFullPathName() + "|" + patterns);
                // Held back so that a test can answer the chooser later; a further chooser call
                // replaces the callback, while chooserCalls keeps growing.
                pendingChoice = std::move (done);
            });
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        // A variable that was unset before is removed again rather than set to an empty string,
        // which is why the old value is an optional.
        if (previousDataHome.has_value())
            ::setenv ("XDG_DATA_HOME", previousDataHome->toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
        base.deleteRecursively();
    }

    juce::File library() const { return base.getChildFile ("lib"); }
    juce::File trash() const { return base.getChildFile ("data/Trash"); }

    /** Saves the running state as a preset at the path below the library, with an author and pack. */
    juce::File savePreset (const juce::String& path, const juce::String& author = {}, const juce::String& pack = {})
    {
        const auto file = library().getChildFile (path);
        presets::PresetInfo info;
        // The name inside the preset follows the file name: "Pk/Lead.quorvanelpreset" is saved as
        // "Lead".
        info.name = file.getFileNameWithoutExtension();
        info.author = author;
        info.pack = pack;
        EXPECT_TRUE (processor->stateCodec().savePresetFile (file, info)) << path;
        return file;
    }

    /** Marks a folder below the library as a pack. */
    void makePack (const juce::String& folder, const juce::String& name, const juce::String& author)
    {
        const auto dir = library().getChildFile (folder);
        dir.createDirectory();
        dir.getChildFile ("pack.json").replaceWithText ("{\"name\": \"" + name + "\", \"author\": \"" + author + "\"}");
    }

    // The assertion returns from this helper only; the calling test records the failure and goes
    // on.
    void makeCurrent (const juce::File& file) { ASSERT_TRUE (editor->presetBar().openPresetFile (file)); }

    /** "INIT (default)": no current preset. */
    void clearCurrent() { editor->presetBar().handlePresetMenuResult (1, {}, {}); }

    /** A built menu with the maps it filled. */
    struct Built
    {
        juce::PopupMenu menu;
        // Fresh maps for each Built, filled while the menu is built. Ids have a meaning only
        // together with these maps, so an id must be chosen with the Built it was read from.
        std::shared_ptr<ui::PresetBar::PresetFileMap> files = std::make_shared<ui::PresetBar::PresetFileMap>();
        std::shared_ptr<ui::PresetBar::PresetOperationMap> operations =
            std::make_shared<ui::PresetBar::PresetOperationMap>();
    };

    Built build()
    {
        Built built;
        built.menu = editor->presetBar().buildPresetMenu (built.files, built.operations);
        return built;
    }

    void choose (const Built& built, int id)
    {
        editor->presetBar().handlePresetMenuResult (id, *built.files, *built.operations);
    }

    /** The item at the path of texts (submenus first), or null. */
    static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::StringArray& path,
                                                  int depth = 0)
    {
        // Walks one level at a time, matching path[depth] there. The result points into the menu's
        // own items, so it is valid only while that menu lives unchanged.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Headers are passed over because they can carry the same text as an item, such as a
            // pack's name.
            if (item.isSectionHeader || item.text != path[depth])
                continue;
            if (depth == path.size() - 1)
                return &item;
            // The first submenu with a matching text settles the search, even when the rest of the
            // path is not found in it.
            if (item.subMenu != nullptr)
                return findItem (*item.subMenu, path, depth + 1);
        }
        return nullptr;
    }

    static int idAt (const juce::PopupMenu& menu, const juce::StringArray& path)
    {
        const auto* item = findItem (menu, path);
        EXPECT_NE (item, nullptr) << path.joinIntoString (" > ");
        // -1 lets the test run on after the recorded failure without a null access.
        return item != nullptr ? item->itemID : -1;
    }

    static const juce::PopupMenu& subMenu (const juce::PopupMenu& menu, const juce::StringArray& path)
    {
        // Static, so that the reference returned for a missing submenu outlives the call.
        static const juce::PopupMenu none;
        const auto* item = findItem (menu, path);
        EXPECT_TRUE (item != nullptr && item->subMenu != nullptr) << path.joinIntoString (" > ");
        return item != nullptr && item->subMenu != nullptr ? *item->subMenu : none;
    }

    /** One line per item: "# header", "-" for a separator, "text" with " [id]", " off", " tick". */
    static juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Separators and headers are sorted out first; a submenu then shows only its text. A
            // disabled item with id 4 reads "(no presets yet) [4] off".
            if (item.isSeparator)
                lines.add ("-");
            else if (item.isSectionHeader)
                lines.add ("# " + item.text);
            else if (item.subMenu != nullptr)
                lines.add (item.text + " >");
            else
                lines.add (item.text + " [" + juce::String (item.itemID) + "]" + (item.isEnabled ? "" : " off") +
                           (item.isTicked ? " tick" : ""));
        }
        return lines;
    }

    // Appends to ticks without clearing it, so a list that is used again must be emptied by the
    // caller. An item with a submenu is searched, and its own tick is not reported.
    static void collectTicks (const juce::PopupMenu& menu, juce::StringArray& ticks)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu != nullptr)
                collectTicks (*item.subMenu, ticks);
            else if (item.isTicked)
                ticks.add (item.text + " [" + juce::String (item.itemID) + "]");
        }
    }

    /** A header button by its layout key. */
    juce::Button& button (const char* key) { return dynamic_cast<juce::Button&> (keyed (key)); }

    // The description of the step that undo would take back next.
    juce::String newestStep() const { return processor->history().undoManager().getUndoDescription(); }

    juce::File base;
    std::optional<juce::String> previousDataHome;
    juce::StringArray chooserCalls;
    std::function<void (const juce::File&)> pendingChoice;
};

} // namespace shaper::test
