// The preset bar on its own, with recording services in place of the editor's: what it asks of the
// editor (its menu display, the folder menu, the choosers, the part target and the refresh after a
// part) goes through those services and nowhere else.

#include "EditorFixture.h"

#include "editor/PresetBar.h"
#include "parts/PartFiles.h"
#include "support/FreshTempFolder.h"

#include <optional>

namespace shaper::test
{
namespace
{
    class PresetBarAlone : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            // open() is not called here: the base supplies the processor, and the bar below is
            // built directly on it with a plain component as dialog host.
            EditorFixture::SetUp();
            folder = makeFreshTempFolder ("preset-bar");
            ui::PresetBar::Services services;
            services.showMenu = [this] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> done)
            {
                shownMenu = std::move (menu);
                menuTarget = &target;
                // Kept rather than called, so a test can look at the menu first and then send back
                // the id of its choice.
                menuDone = std::move (done);
            };
            services.presetFolderMenu = []
            {
                juce::PopupMenu menu;
                menu.addItem (folderMenuMarkerId, "folder menu marker");
                return menu;
            };
            // Records the kind and answers with a default address, so a test sees what the bar
            // asked for without an editor to work out a pad.
            services.partTarget = [this] (int kind)
            {
                targetKinds.push_back (kind);
                return parts::Address();
            };
            services.partApplied = [this] { ++partsApplied; };
            dialogs = std::make_unique<ui::DialogHost> (host, [] { return 0; });
            // The completion callback is left unnamed and dropped: a chooser call is recorded but
            // never answered, so no file is loaded through it.
            dialogs->setFileChooser ([this] (const juce::String& title, const juce::File& start,
                                             const juce::String& patterns, std::function<void (const juce::File&)>)
                                     { chooserCalls.add (title + "|" + start.getFullPathName() + "|" + patterns); });
            bar = std::make_unique<ui::PresetBar> (*processor, *dialogs, std::move (services));
        }

        void TearDown() override
        {
            // Taken down in the reverse order of building, as the bar was given references to the
            // dialog host and to the processor that the base fixture supplies.
            bar.reset();
            dialogs.reset();
            folder.deleteRecursively();
            EditorFixture::TearDown();
        }

        juce::File savePreset (const juce::String& name)
        {
            const auto file = folder.getChildFile (name + ".quorvanelpreset");
            presets::PresetInfo info;
            info.name = name;
            EXPECT_TRUE (processor->stateCodec().savePresetFile (file, info));
            return file;
        }

        static bool hasItem (const juce::PopupMenu& menu, const juce::String& text)
        {
            // The true makes the iterator go into submenus as well, so the marker is found at
            // whatever depth the bar puts the folder menu.
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (it.getItem().text == text)
                    return true;
            return false;
        }

        static constexpr int folderMenuMarkerId = 424242;
        juce::File folder;
        juce::Component host;
        std::unique_ptr<ui::DialogHost> dialogs;
        std::unique_ptr<ui::PresetBar> bar;
        // Has no value until the bar shows a menu, which tells a menu never shown from one without
        // items.
        std::optional<juce::PopupMenu> shownMenu;
        juce::Component* menuTarget = nullptr;
        std::function<void (int)> menuDone;
        juce::StringArray chooserCalls;
        std::vector<int> targetKinds;
        int partsApplied = 0;
    };

    TEST_F (PresetBarAlone, ThePresetButtonShowsTheMenuThroughTheEditorAndTheChoiceComesBack)
    {
        ASSERT_TRUE (bar->openPresetFile (savePreset ("Lead")));
        EXPECT_EQ (bar->menuButton().getButtonText(), "Lead");

        // Calls the handler directly; the recording showMenu returns at once, so the menu and its
        // callback can be checked on the next lines.
        bar->menuButton().onClick();
        ASSERT_TRUE (shownMenu.has_value());
        EXPECT_EQ (menuTarget, &bar->menuButton());
        EXPECT_TRUE (hasItem (*shownMenu, "folder menu marker")) << "the preset folder submenu is the editor's";
        ASSERT_TRUE (menuDone != nullptr);

        menuDone (1); // "INIT (default)"
        EXPECT_EQ (bar->menuButton().getButtonText(), "INIT");
        EXPECT_TRUE (bar->getCurrentPresetPath().isEmpty());
    }

    TEST_F (PresetBarAlone, TheImportAsksTheEditorsChooser)
    {
        bar->choosePresetFile (folder);
        // The recorded string joins title, start folder and pattern, so one comparison checks the
        // whole request.
        EXPECT_EQ (chooserCalls,
                   juce::StringArray ("Load a QUORVANEL preset|" + folder.getFullPathName() + "|*.quorvanelpreset"));
    }

    TEST_F (PresetBarAlone, APartFromTheMenuTakesTheEditorsTargetAndAnAppliedPartTellsItOnce)
    {
        const auto part = parts::capturePartFromProcessor (*processor, parts::curve, {}, "C", {});
        ASSERT_TRUE (part.isValid());
        const auto file = folder.getChildFile ("C.quorvanelpart");
        ASSERT_TRUE (parts::savePartFile (file, part, nullptr));

        // Id 7000 is resolved through the file map given here, as a chosen menu item would be; the
        // second map, for operations, stays empty.
        bar->handlePresetMenuResult (7000, { { 7000, file } }, {});
        // The file lies directly in the folder and its name says nothing of its kind, so the curve
        // recorded here comes from the file's content.
        EXPECT_EQ (targetKinds, std::vector<int>{ parts::curve });
        EXPECT_EQ (partsApplied, 1);

        // Nothing to apply, and a tree that is no part: refused, and the editor is not told.
        bar->applyPartTree (juce::ValueTree(), {});
        bar->applyPartTree (juce::ValueTree ("NOT_A_PART"), {});
        EXPECT_EQ (partsApplied, 1);
    }
} // namespace
} // namespace shaper::test
