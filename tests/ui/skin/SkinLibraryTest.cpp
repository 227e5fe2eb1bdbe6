/*
 * Tests how skins are found in three root folders, loaded by name, made current and shared between
 * open editors. The current skin, its generation number, the editor count, the stored "skin"
 * setting and the global colours are shared by the whole process, so the fixture and some tests
 * put them back at the end. The first attach reads the setting and installs a skin, later attaches
 * share it, and the last close drops its images. Each attach therefore needs a matching close.
 */
#include "SkinTestSupport.h"

#include "state/Settings.h"
#include "ui/skin/GlobalColours.h"
#include "zemra/DualXYControl.h"

namespace shaper::ui::skin
{
namespace
{
    using namespace test;

    // Counts changes for as long as it lives and must unregister before it goes, since the
    // broadcaster keeps a plain pointer to it. No message loop runs in these tests, so it counts
    // just the calls made synchronously.
    struct BroadcastCounter : juce::ChangeListener
    {
        BroadcastCounter() { changeBroadcaster().addChangeListener (this); }
        ~BroadcastCounter() override { changeBroadcaster().removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            ++count;
            // Reading the name inside the callback shows whether the new skin is already current
            // when listeners are told.
            nameSeen = currentName();
        }
        int count = 0;
        juce::String nameSeen;
    };

    class SkinLibrary : public SkinStateTest
    {
    protected:
        // Clears the name that some tests store, so the next test doesn't attach with it.
        ~SkinLibrary() override { settings::setString ("skin", {}); }

        // The default theme is an empty object, which leaves the skin to take its name from the
        // folder.
        juce::File makeSkin (const char* root, const juce::String& folderName, const juce::String& theme = "{}")
        {
            const auto folder = (temp / root).getChildFile (folderName);
            writeText (folder.getChildFile ("theme.json"), theme);
            return folder;
        }

        // Keeps the order of the entries, so comparing the names also checks the sorting.
        static juce::StringArray names (const std::vector<SkinEntry>& entries)
        {
            juce::StringArray result;
            for (const auto& entry : entries)
                result.add (entry.name);
            return result;
        }
    };

    TEST_F (SkinLibrary, ScanListsSkinFoldersOnly)
    {
        // A leading underscore hides a folder even though it holds a valid theme file.
        makeSkin ("builtin", "_draft");
        // A background image alone is enough to make a folder a skin; no theme file is needed.
        writeImage (temp / "user/Photo/background.jpg", 2, 2, juce::Colours::red);
        (temp / "user/Empty").createDirectory();
        (temp / "user/HasFolderTheme/theme.json").createDirectory();
        // Like the directory named theme.json, a pipe of that name doesn't count as a theme, and
        // the scan must not block on opening it.
        ASSERT_TRUE (makeFifo (temp / "user/Piped/theme.json"));
        writeText (temp / "user/Stray.txt", "x");

        const auto entries = scan();
        EXPECT_EQ (names (entries), juce::StringArray ("Photo"));
        EXPECT_EQ (entries[0].collection, "My skins");
        EXPECT_EQ (entries[0].folder, (temp / "user/Photo").getFullPathName());
    }

    TEST_F (SkinLibrary, LaterRootsOverrideAndNamesSortIgnoringCase)
    {
        // "Night" and "night" are one skin, since names match in any case. The user root comes
        // after the built-in one, so its folder and spelling win.
        makeSkin ("builtin", "Night");
        makeSkin ("user", "night");
        makeSkin ("common", "beta");
        makeSkin ("builtin", "Alpha");
        // Spaces around the collection and family are trimmed. A theme that names no collection
        // gets one from its root, and the common and user roots share "My skins".
        makeSkin ("user", "gamma", R"({"name": "gamma", "collection": "  Moods ", "family": " Dark "})");

        const auto entries = scan();
        EXPECT_EQ (names (entries), juce::StringArray ({ "Alpha", "beta", "gamma", "night" }));
        EXPECT_EQ (entries[3].folder, (temp / "user/night").getFullPathName());
        EXPECT_EQ (entries[3].collection, "My skins");
        EXPECT_EQ (entries[0].collection, "QUORVANEL");
        EXPECT_EQ (entries[1].collection, "My skins");
        EXPECT_EQ (entries[2].collection, "Moods");
        EXPECT_EQ (entries[2].family, "Dark");
    }

    TEST_F (SkinLibrary, CollectionFollowsTheRoot)
    {
        makeSkin ("builtin", "Sun");
        EXPECT_EQ (scan()[0].collection, "QUORVANEL");
        (temp / "builtin/Sun").moveFileTo (temp / "user/Sun");
        // The second scan reads the disk again, so the moved folder takes the collection of its
        // new root.
        EXPECT_EQ (scan()[0].collection, "My skins");
    }

    TEST_F (SkinLibrary, LoadByNameFallsBackToCopperZemraThenBuiltIn)
    {
        // The roots are still empty, so this is the skin built into the code: it has no folder,
        // and falling back to it isn't reported as a problem.
        auto skin = loadByName ({});
        EXPECT_EQ (skin.name, "Copper Zemra");
        EXPECT_TRUE (skin.folder.isEmpty());
        EXPECT_TRUE (skin.messages.isEmpty());

        makeSkin ("common", "copper zemra", R"({"accent": "#123456"})");
        makeSkin ("user", "Moss");
        // Now that a folder of the default name exists, in any case, it is preferred to the
        // built-in skin for an unknown name.
        skin = loadByName ("Absent");
        EXPECT_EQ (skin.folder, (temp / "common/copper zemra").getFullPathName());
        EXPECT_EQ (skin.main.accent.getARGB(), 0xff123456u);
        EXPECT_EQ (loadByName ("MOSS").name, "Moss");
    }

    TEST_F (SkinLibrary, LazyCurrentInstallsNothing)
    {
        makeSkin ("user", "Copper Zemra", R"({"accent": "#2480ff"})");
        BroadcastCounter counter;
        // Asking for the name may load a skin, but it doesn't install it: no new generation, no
        // broadcast, and the control's default palette stays at its base scheme despite the
        // theme's accent.
        EXPECT_EQ (currentName(), "Copper Zemra");
        EXPECT_EQ (generation(), 0);
        EXPECT_EQ (counter.count, 0);
        EXPECT_EQ (zemra::DualXYControl::defaultPalette()[3].getARGB(),
                   zemra::DualXYControl::baseScheme()[3].getARGB());
    }

    TEST_F (SkinLibrary, SetCurrentBroadcastsBeforeReturning)
    {
        BroadcastCounter counter;
        Skin skin;
        skin.name = "Given";
        skin.main.accent = juce::Colour (0xff2480ff);
        setCurrent (skin);
        // The count is already 1 when setCurrent returns, so listeners were called from inside it.
        EXPECT_EQ (counter.count, 1);
        EXPECT_EQ (counter.nameSeen, "Given");
        EXPECT_EQ (generation(), 1);
        EXPECT_EQ (zemra::DualXYControl::defaultPalette()[5].getARGB(), skin.main.text.getARGB());
    }

    TEST_F (SkinLibrary, SettingNamingADeletedSkinGivesCopperZemraAndStays)
    {
        settings::setString ("skin", "Gone");
        const auto chrome = attachEditor();
        EXPECT_EQ (currentName(), "Copper Zemra");
        EXPECT_EQ (chrome.accent.getARGB(), builtInPalette().accent.getARGB());
        // The fallback doesn't overwrite the stored name.
        EXPECT_EQ (settings::getString ("skin", {}), "Gone");
        EXPECT_EQ (generation(), 1);
        editorClosed();
    }

    TEST_F (SkinLibrary, FirstAttachReadsTheSettingLaterOnesShare)
    {
        // The theme sets two accents: the outer one goes to the global colours, the one under
        // "chrome" into the palette that attachEditor returns.
        makeSkin ("user", "Moss", R"({"accent": "#336633", "chrome": {"accent": "#663366"}})");
        makeSkin ("user", "Rust");
        settings::setString ("skin", "moss");

        BroadcastCounter counter;
        const auto chrome = attachEditor();
        EXPECT_EQ (currentName(), "Moss");
        EXPECT_EQ (chrome.accent.getARGB(), 0xff663366u);
        EXPECT_EQ (colours::accent.getARGB(), 0xff336633u);
        EXPECT_EQ (generation(), 1);

        settings::setString ("skin", "Rust");
        // An editor is already open, so the changed setting isn't read: the skin and its
        // generation stay as they are.
        attachEditor();
        EXPECT_EQ (currentName(), "Moss");
        EXPECT_EQ (generation(), 1);
        EXPECT_EQ (openEditorCount(), 2);
        // The first attach installed a skin without a broadcast, unlike setCurrent.
        EXPECT_EQ (counter.count, 0);

        editorClosed();
        editorClosed();
        EXPECT_EQ (openEditorCount(), 0);
        editorClosed();
        EXPECT_EQ (openEditorCount(), 0) << "never negative";
        // Attaching wrote the skin's colours into the globals; this puts the defaults back for the
        // tests that follow.
        applyPaletteToGlobals (Palette());
    }

    TEST_F (SkinLibrary, LastCloseReleasesImagesUntilTheNextAttach)
    {
        // Background, frame and panel are picked up by their fixed file names, while the other
        // images are loaded because the theme names them.
        const auto folder = makeSkin ("user", "Full", R"({"accent": "#336633", "wordmark": "logo.svg", "knob": "knob",
                                                      "faderCap": "cap", "plates": {"header": {"image": "wood"}}})");
        for (const auto* name : { "background.png", "frame.png", "panel.png", "wood.png", "knob.png", "cap.png" })
            writeImage (folder.getChildFile (name), 4, 4, juce::Colours::grey);
        writeText (folder.getChildFile ("logo.svg"), R"(<svg viewBox="0 0 2 1"><rect width="2" height="1"/></svg>)");
        settings::setString ("skin", "Full");

        const auto allLoaded = [] (const Skin& skin)
        {
            return skin.background.isValid() && skin.frame.isValid() && skin.panel.isValid() && skin.knob.isValid() &&
                   skin.faderCap.isValid() && skin.wordmarkDrawable != nullptr &&
                   skin.plates.at ("header").image.isValid();
        };

        attachEditor();
        attachEditor();
        ASSERT_TRUE (allLoaded (*current()));
        editorClosed();
        EXPECT_TRUE (allLoaded (*current())) << "closing one of two releases nothing";

        editorClosed();
        // Holding the shared pointer across the next attach lets the test see what happens to this
        // same skin object.
        const auto skin = currentShared();
        EXPECT_FALSE (skin->background.isValid() || skin->frame.isValid() || skin->panel.isValid() ||
                      skin->knob.isValid() || skin->faderCap.isValid() || skin->wordmarkDrawable != nullptr ||
                      skin->plates.at ("header").image.isValid());
        EXPECT_TRUE (skin->uiImagesReleased);
        EXPECT_TRUE (skin->sourceImagesReleased);
        // Just the pictures are dropped. Colours and plate entries stay, so the skin remains
        // usable as the current one.
        EXPECT_EQ (skin->main.accent.getARGB(), 0xff336633u);
        EXPECT_EQ (skin->plates.size(), 1u);

        attachEditor();
        EXPECT_TRUE (allLoaded (*current()));
        // The old pointer sees the flags cleared, so the images were reloaded into the same
        // object. That is no new skin, and the generation stays at 1.
        EXPECT_FALSE (skin->uiImagesReleased || skin->sourceImagesReleased);
        EXPECT_EQ (generation(), 1);
        editorClosed();
        applyPaletteToGlobals (Palette());
    }

    TEST_F (SkinLibrary, SelectIgnoresTheCurrentNameInAnyCase)
    {
        makeSkin ("user", "Night");
        makeSkin ("user", "Day");
        BroadcastCounter counter;
        select ("Night");
        EXPECT_EQ (counter.count, 1);
        // A name that differs from the current one just in case is the same skin, so nothing is
        // reloaded or announced.
        select ("night");
        EXPECT_EQ (counter.count, 1);
        select ("Day");
        EXPECT_EQ (counter.count, 2);
        EXPECT_EQ (generation(), 2);
    }

    TEST_F (SkinLibrary, LongThemeNameSelectsOnce)
    {
        const auto longName = juce::String::repeatedString ("L", 70);
        makeSkin ("user", "Long", "{\"name\": \"" + longName + "\"}");
        const auto scanned = scan()[0].name;
        // Names are cut to 64 characters, here from 70.
        EXPECT_EQ (scanned, longName.substring (0, 64));

        BroadcastCounter counter;
        select (scanned);
        // The current name must be the same shortened one that the scan lists. If it kept all 70
        // characters, this call would see a different skin and broadcast again.
        select (scanned);
        EXPECT_EQ (counter.count, 1);
        EXPECT_EQ (currentName(), scanned);
    }

} // namespace
} // namespace shaper::ui::skin
