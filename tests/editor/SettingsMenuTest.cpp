/*
 * Tests the settings menu by building it, finding an item through its texts and running that
 * item's action directly, so no menu has to appear on screen. Results are read from the stored
 * settings, from the editor, or from a menu built anew, because ticks and enabled states are fixed
 * when a menu is built. Work that the editor posts for later is run with deliverPosted() before it
 * is checked. The silence gate is shared by all processors, so the tests that change it set it
 * back to -100 dB at their end.
 */
#include "EditorFixture.h"
#include "support/MessagePump.h"

#include "support/FreshTempFolder.h"
#include "ui/skin/SkinLibrary.h"

#include <cmath>

namespace shaper
{
namespace
{
    using test::deliverPosted;
    using test::deliverUntil;

    /** The item at the path of texts (sub-menus first), or null. */
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::StringArray& path, int depth = 0)
    {
        // For { "UI scale", "125%" }, depth 0 finds "UI scale" and enters its sub-menu, where
        // depth 1 finds "125%". The first matching item with a sub-menu decides, even if the rest
        // of the path is not found in it. The result points into the menu, which must outlive it.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.text != path[depth])
                continue;
            if (depth == path.size() - 1)
                return &item;
            if (item.subMenu != nullptr)
                return findItem (*item.subMenu, path, depth + 1);
        }
        return nullptr;
    }

    juce::StringArray texts (const juce::PopupMenu& menu)
    {
        // Looks at one level only and leaves out separators, so the expected lists name just the
        // items.
        juce::StringArray result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (!it.getItem().isSeparator)
                result.add (it.getItem().text);
        return result;
    }

    juce::StringArray tickedTexts (const juce::PopupMenu& menu)
    {
        // Sub-menus are not entered, so the caller passes the sub-menu whose ticks it wants.
        juce::StringArray result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                result.add (it.getItem().text);
        return result;
    }

    // An editor over an emptied settings file, with the three skin roots in fresh temporary
    // folders (the user's skins folder not yet made) and the platform's file browser and folder
    // chooser replaced by recorders.
    class SettingsMenu : public test::EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            base = test::makeFreshTempFolder ("settings-menu");
            base.getChildFile ("builtin").createDirectory();
            base.getChildFile ("common").createDirectory();
            // The roots are replaced and the skin state reset before open(), so the editor starts
            // from the temporary folders.
            ui::skin::setRootsForTesting (juce::Array<juce::File>{
                base.getChildFile ("builtin"), base.getChildFile ("common"), base.getChildFile ("user") });
            ui::skin::resetForTesting();
            open();
            // The recorders are set on the editor's overlay layer, so they can be installed only
            // once the editor is open.
            editor->overlays().setRevealFolder ([this] (const juce::File& folder)
                                                { revealed.add (folder.getFullPathName()); });
            editor->overlays().setChooseFolder (
                [this] (const juce::String& title, const juce::File& start,
                        std::function<void (const juce::File&)> done)
                {
                    chooserTitles.add (title);
                    chooserStarts.add (start.getFullPathName());
                    // The callback is kept, not called, so a test decides when the chooser answers
                    // and with which folder.
                    pendingChoice = std::move (done);
                });
        }

        void TearDown() override
        {
            // The editor goes first, and messages still waiting are delivered while the temporary
            // skin roots are in place. The folder is deleted last, when the roots no longer point
            // into it.
            editor.reset();
            deliverPosted();
            EditorFixture::TearDown();
            ui::skin::resetForTesting();
            ui::skin::setRootsForTesting (std::nullopt);
            base.deleteRecursively();
        }

        void makeSkin (const juce::String& name)
        {
            const auto folder = base.getChildFile ("common").getChildFile (name);
            folder.createDirectory();
            // A folder holding a theme.json with an empty object is enough for a skin to be
            // listed, under the folder's name.
            folder.getChildFile ("theme.json").replaceWithText ("{}");
        }

        /** Builds the menu and runs the action of the item at the path. */
        void run (const juce::StringArray& path)
        {
            // The menu is kept in a local because the item found below points into it and its
            // action runs from there.
            const auto menu = editor->overlays().buildSettingsMenu();
            const auto* item = findItem (menu, path);
            // An ASSERT leaves only this helper, so after a failure the test itself goes on.
            ASSERT_NE (item, nullptr) << path.joinIntoString (" > ");
            ASSERT_TRUE (item->action != nullptr) << path.joinIntoString (" > ");
            item->action();
        }

        juce::PopupMenu subMenu (const juce::String& title)
        {
            const auto menu = editor->overlays().buildSettingsMenu();
            const auto* item = findItem (menu, { title });
            EXPECT_TRUE (item != nullptr && item->subMenu != nullptr) << title;
            // Returns a copy, since the menu it belongs to ends with this call. If the item is
            // missing, the empty menu lets the test go on and report instead of following a null
            // pointer.
            return item != nullptr && item->subMenu != nullptr ? *item->subMenu : juce::PopupMenu();
        }

        juce::File base;
        juce::StringArray revealed, chooserTitles, chooserStarts;
        std::function<void (const juce::File&)> pendingChoice;
    };

    // Counts broadcasts for as long as it lives. The destructor must remove the listener, or the
    // broadcaster would be left with a pointer to a dead object.
    struct BroadcastCounter : juce::ChangeListener
    {
        BroadcastCounter() { ui::skin::changeBroadcaster().addChangeListener (this); }
        ~BroadcastCounter() override { ui::skin::changeBroadcaster().removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    //==============================================================================================
    TEST_F (SettingsMenu, TheRootMenuListsItsItemsInOrder)
    {
        const auto menu = editor->overlays().buildSettingsMenu();
        EXPECT_EQ (
            texts (menu),
            juce::StringArray ({ "Tooltips", "Guided tour", "What's New", "UI scale", "Silence gate threshold",
                                 "Default quality (new instances)", "Drag sensitivity (not available yet)", "Skins...",
                                 "Preset author name...", "Preset folder...", "Wavetable folder...", "About" }));
        const auto* drag = findItem (menu, { "Drag sensitivity (not available yet)" });
        ASSERT_NE (drag, nullptr);
        // The entry is listed but cannot be used: it is disabled and has no action.
        EXPECT_FALSE (drag->isEnabled);
        EXPECT_TRUE (drag->action == nullptr);
        EXPECT_TRUE (findItem (menu, { "Tooltips" })->isTicked) << "tooltips are on until a setting says otherwise";
    }

    TEST_F (SettingsMenu, ScaleTicksFollowTheTwoScaleKeys)
    {
        struct Case
        {
            const char* action;
            juce::StringArray ticked;
        };
        // Two settings keys decide the tick. With neither set, "80% of screen" is ticked; after
        // each choice exactly one item is.
        EXPECT_EQ (tickedTexts (subMenu ("UI scale")), juce::StringArray ("80% of screen")) << "neither key set";
        for (const auto& c : { Case{ "Fit screen", { "Fit screen" } }, Case{ "125%", { "125%" } },
                               Case{ "60% of screen", { "60% of screen" } } })
        {
            run ({ "UI scale", c.action });
            EXPECT_EQ (tickedTexts (subMenu ("UI scale")), c.ticked) << c.action;
        }
        letFitRechecksRun();
    }

    TEST_F (SettingsMenu, ABaseSizeKeepsTheProportionAndThePosition)
    {
        struct Case
        {
            const char* item;
            int width, height, stored;
        };
        editor->setTopLeftPosition (37, 21);
        // The sizes fit a base of 911 by 944 with the height taken from the rounded width. 150 %
        // gives a width of 1366 and a height of 1366 * 944 / 911 = 1415.5, cut to 1415, where 944
        // * 1.5 would have given 1416.
        for (const auto& c :
             { Case{ "150%", 1366, 1415, 150 }, Case{ "75%", 683, 708, 75 }, Case{ "200%", 1822, 1888, 200 } })
        {
            run ({ "UI scale", c.item });
            EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (37, 21, c.width, c.height)) << c.item;
            EXPECT_EQ (settings::getInt ("uiScalePct", 0), c.stored);
            // Choosing a base size also sets the screen share to 0, so that only one of the two
            // keys is in force. The fallback of -1 tells a stored 0 from a missing key.
            EXPECT_EQ (settings::getInt ("uiScreenPct", -1), 0);
        }
    }

    TEST_F (SettingsMenu, TheSilenceGateItemsTickTheStoredValueAndSetTheThreshold)
    {
        const auto gate = subMenu ("Silence gate threshold");
        EXPECT_EQ (texts (gate), juce::StringArray ({ "-80 dBFS", "-90 dBFS", "-100 dBFS  (default)", "-110 dBFS",
                                                      "-120 dBFS", "-130 dBFS", "-140 dBFS" }));
        EXPECT_EQ (tickedTexts (gate), juce::StringArray ("-100 dBFS  (default)"));
        run ({ "Silence gate threshold", "-120 dBFS" });
        EXPECT_EQ (settings::getInt ("silenceGateDb", 0), -120);
        // The setting is in decibels and the threshold is a gain: -120 dB is 10^(-120 / 20) =
        // 0.000001.
        EXPECT_FLOAT_EQ (ShaperAudioProcessor::silenceGateThreshold(), std::pow (10.0f, -120.0f / 20.0f));
        EXPECT_EQ (tickedTexts (subMenu ("Silence gate threshold")), juce::StringArray ("-120 dBFS"));
        ShaperAudioProcessor::setSilenceGateDb (-100.0f);
    }

    TEST_F (SettingsMenu, AHandEditedSilenceGateIsReadBackWithinItsRange)
    {
        struct Case
        {
            const char* stored;
            float db;
        };
        // Below the range the value stops at -160, but above it 5 falls back to the default of
        // -100 instead of stopping at 0. Text that is not a number counts as 0, and so gives the
        // same as "0", while an empty string gives the default.
        for (const auto& c : { Case{ "5", -100.0f }, Case{ "-170", -160.0f }, Case{ "-130", -130.0f },
                               Case{ "0", 0.0f }, Case{ "loud", 0.0f }, Case{ "", -100.0f } })
        {
            // Starts each case from a value that none of them expects, so a threshold that was not
            // applied cannot pass.
            ShaperAudioProcessor::setSilenceGateDb (-50.0f);
            settings::setString ("silenceGateDb", c.stored);
            ui::OverlayLayer::applyStoredSilenceGate();
            EXPECT_FLOAT_EQ (ShaperAudioProcessor::silenceGateThreshold(), std::pow (10.0f, c.db / 20.0f))
                << "stored '" << c.stored << "'";
        }
        ShaperAudioProcessor::setSilenceGateDb (-100.0f);
    }

    TEST_F (SettingsMenu, TooltipsToggleTwiceRestoresTheDelay)
    {
        EXPECT_EQ (editor->windowSizer().getTooltipDelayMs(), 700);
        run ({ "Tooltips" });
        // The fallback is the opposite of the expected value, here and at the end of the test, so
        // a key that was never written fails the check.
        EXPECT_FALSE (settings::getBool ("tooltipsOn", true));
        // Tooltips are switched off by a delay of 7 * 24 * 60 * 60 * 1000 ms, that is seven days.
        EXPECT_EQ (editor->windowSizer().getTooltipDelayMs(), 604800000);
        EXPECT_FALSE (findItem (editor->overlays().buildSettingsMenu(), { "Tooltips" })->isTicked);
        run ({ "Tooltips" });
        EXPECT_EQ (editor->windowSizer().getTooltipDelayMs(), 700);
        EXPECT_TRUE (settings::getBool ("tooltipsOn", false));
    }

    TEST_F (SettingsMenu, DefaultQualityListsTheChoicesWithoutCustom)
    {
        auto quality = subMenu ("Default quality (new instances)");
        const auto names = texts (quality);
        EXPECT_EQ (names[0], "Factory default");
        EXPECT_EQ (names[1], "Bad");
        EXPECT_EQ (names[names.size() - 1], "Immaculate");
        EXPECT_FALSE (names.contains ("Custom"));
        EXPECT_EQ (tickedTexts (quality), juce::StringArray ("Factory default"));

        run ({ "Default quality (new instances)", "Immaculate" });
        // The stored number is an index into the parameter's own choices, not a row of the menu,
        // which starts with "Factory default" and leaves out "Custom". It is therefore turned back
        // into a name through the parameter.
        const auto stored = settings::getInt ("defaultQuality", -1);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor->parameterSet().findParameter ("quality"));
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->choices[stored], "Immaculate");
        EXPECT_EQ (tickedTexts (subMenu ("Default quality (new instances)")), juce::StringArray ("Immaculate"));
        run ({ "Default quality (new instances)", "Factory default" });
        // "Factory default" is stored as -1, and the fallback of 99 shows that the key is really
        // there.
        EXPECT_EQ (settings::getInt ("defaultQuality", 99), -1);
    }

    TEST_F (SettingsMenu, AboutOpensTheHelpPopUpOverTheWholeContent)
    {
        auto& help = keyed ("helpPopupRoot");
        EXPECT_FALSE (help.isVisible());
        run ({ "About" });
        EXPECT_TRUE (help.isVisible());
        EXPECT_EQ (help.getBounds(), editor->getContent().getLocalBounds());
        // The action opens the pop-up and does not toggle it, so a second run leaves it visible.
        run ({ "About" });
        EXPECT_TRUE (help.isVisible());
    }

    //==============================================================================================
    TEST_F (SettingsMenu, SkinsOpensOnePickerBelowTheOutputPanel)
    {
        makeSkin ("Amber");
        run ({ "Skins..." });
        auto* first = editor->overlays().getSkinPicker();
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getParentComponent(), &editor->getContent());
        EXPECT_TRUE (first->isVisible());
        EXPECT_TRUE (first->isAlwaysOnTop());
        // The picker takes its left, top and width from the panel's rectangle. Its height is at
        // least 120, and its bottom edge may not pass 938.
        const auto out = editor->tuneKeys().elementRectForKey ("panel_OUT");
        ASSERT_FALSE (out.isEmpty());
        EXPECT_EQ (first->getX(), out.getX());
        EXPECT_EQ (first->getY(), out.getY());
        EXPECT_EQ (first->getWidth(), out.getWidth());
        EXPECT_GE (first->getHeight(), 120);
        EXPECT_LE (first->getBottom(), 938);
        EXPECT_EQ (first->getItems().size(), 1u);

        editor->overlays().openSkinPicker ({});
        EXPECT_EQ (editor->overlays().getSkinPicker(), first) << "opening twice keeps the first";

        // Closing only posts the deletion, so the picker is still there until the messages are
        // delivered.
        first->close (true);
        EXPECT_EQ (editor->overlays().getSkinPicker(), first) << "deleted on a later message";
        deliverPosted();
        EXPECT_EQ (editor->overlays().getSkinPicker(), nullptr);
    }

    TEST_F (SettingsMenu, WithoutAnOutputPanelThePickerEndsAt905)
    {
        auto& entry = ui::tuneRegistry().entry ("panel_OUT");
        // The registry outlives this test, so the entry is copied here and put back once the
        // picker has been placed.
        const auto saved = entry;
        // Empty bounds marked as set make the layout pass give the panel an empty rectangle, which
        // the picker treats as having no panel.
        entry.bounds = {};
        entry.hasBounds = true;
        editor->runLayoutPass();
        ASSERT_TRUE (editor->tuneKeys().elementRectForKey ("panel_OUT").isEmpty());
        editor->overlays().openSkinPicker ({ { "Amber", {}, {} } });
        ui::tuneRegistry().entry ("panel_OUT") = saved;
        editor->runLayoutPass();

        auto* picker = editor->overlays().getSkinPicker();
        ASSERT_NE (picker, nullptr);
        // The button's rectangle is converted to the content's coordinates, because the picker is
        // a child of the content.
        const auto button =
            editor->getContent().getLocalArea (&keyed ("settingsBtn"), keyed ("settingsBtn").getLocalBounds());
        // Without the panel, the picker ends at x = 905 and starts 6 below the settings button,
        // with a height of 296.
        EXPECT_EQ (picker->getRight(), 905);
        EXPECT_EQ (picker->getY(), button.getBottom() + 6);
        EXPECT_EQ (picker->getHeight(), 296);
    }

    TEST_F (SettingsMenu, ChoosingASkinWritesTheSettingAndBroadcastsOnlyForANewOne)
    {
        makeSkin ("Amber");
        makeSkin ("Basalt");
        // Amber is made current before the counter exists, so this first selection is not counted.
        ui::skin::select ("Amber");
        BroadcastCounter broadcasts;
        const auto host = editor->overlays().skinPickerHost();
        struct Case
        {
            const char* name;
            int broadcasts;
        };
        // "amber" differs from the current skin only in case: the setting takes the new spelling,
        // but nothing is broadcast. "Basalt" is another skin and gives one broadcast.
        for (const auto& c : { Case{ "amber", 0 }, Case{ "Basalt", 1 } })
        {
            broadcasts.count = 0;
            host.onChoose (c.name);
            EXPECT_EQ (settings::getString ("skin", {}), c.name);
            // Read without delivering messages, so the broadcast has to arrive inside onChoose().
            EXPECT_EQ (broadcasts.count, c.broadcasts) << c.name;
        }
        EXPECT_EQ (ui::skin::currentName(), "Basalt");
    }

    //==============================================================================================
    TEST_F (SettingsMenu, ResetToDefaultListsTheDefaultFolders)
    {
        const auto elsewhere = base.getChildFile ("elsewhere");
        elsewhere.createDirectory();
        // Both keys are set to another folder first, so that the reset has something to remove.
        settings::setString ("presetFolder", elsewhere.getFullPathName());
        settings::setString ("wavetableFolder", elsewhere.getFullPathName());
        EXPECT_EQ (texts (*findItem (editor->overlays().buildSettingsMenu(), { "Preset folder..." })->subMenu)[0],
                   elsewhere.getFullPathName());

        run ({ "Preset folder...", "Reset to default" });
        run ({ "Wavetable folder...", "Reset to default" });
        EXPECT_EQ (settings::getString ("presetFolder", "x"), "x") << "the key is gone";

        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        ASSERT_NE (music.getFullPathName(), juce::String());
        struct Case
        {
            const char* menu;
            juce::String path;
        };
        for (const auto& c :
             { Case{ "Preset folder...", settings::settingsFolder().getChildFile ("Presets").getFullPathName() },
               // The Music folder is named even while it does not exist: a menu line is never empty.
               Case{ "Wavetable folder...", music.getFullPathName() } })
        {
            const auto folder = subMenu (c.menu);
            const auto* pathLine = findItem (folder, { c.path });
            ASSERT_NE (pathLine, nullptr) << c.menu;
            // The path line only tells which folder is in use, so it cannot be chosen.
            EXPECT_FALSE (pathLine->isEnabled);
            juce::StringArray expected;
            expected.addArray ({ c.path, juce::String ("Choose folder..."), juce::String ("Show in Explorer"),
                                 juce::String ("Reset to default") });
            EXPECT_EQ (texts (folder), expected);
        }
    }

    TEST_F (SettingsMenu, TheChooserWritesOnlyAnExistingFolder)
    {
        const auto chosen = base.getChildFile ("chosen");
        chosen.createDirectory();
        const auto plainFile = base.getChildFile ("file.txt");
        plainFile.replaceWithText ("x");
        struct Case
        {
            juce::File result;
            juce::String stored;
        };
        // An empty File is what a cancelled chooser gives. A plain file and a missing folder are
        // refused as well, and the key stays unset. The real folder must come last, since what it
        // stores would remain for the cases after it.
        for (const auto& c : { Case{ juce::File(), "" }, Case{ plainFile, "" }, Case{ base.getChildFile ("gone"), "" },
                               Case{ chosen, chosen.getFullPathName() } })
        {
            run ({ "Wavetable folder...", "Choose folder..." });
            ASSERT_TRUE (pendingChoice != nullptr);
            pendingChoice (c.result);
            EXPECT_EQ (settings::getString ("wavetableFolder", {}), c.stored) << c.result.getFullPathName();
        }
        // Once a folder is stored, a cancelled or unusable choice leaves it.
        for (const auto& refused : { juce::File(), plainFile })
        {
            run ({ "Wavetable folder...", "Choose folder..." });
            ASSERT_TRUE (pendingChoice != nullptr);
            pendingChoice (refused);
            EXPECT_EQ (settings::getString ("wavetableFolder", {}), chosen.getFullPathName())
                << refused.getFullPathName();
        }
        run ({ "Preset folder...", "Choose folder..." });
        EXPECT_EQ (chooserTitles[0], "Wavetable import folder");
        EXPECT_EQ (chooserTitles.strings.getLast(), "Presets folder");
        // The chooser for presets opens in the folder that is in use at that moment.
        EXPECT_EQ (chooserStarts.strings.getLast(), settings::presetFolder().getFullPathName());
    }

    TEST_F (SettingsMenu, ADeletedFolderIsListedWithShowInExplorerDisabled)
    {
        const auto folder = base.getChildFile ("presets-here");
        folder.createDirectory();
        settings::setString ("presetFolder", folder.getFullPathName());
        auto menu = subMenu ("Preset folder...");
        ASSERT_TRUE (findItem (menu, { "Show in Explorer" })->isEnabled);
        run ({ "Preset folder...", "Show in Explorer" });
        EXPECT_EQ (revealed, juce::StringArray (folder.getFullPathName()));

        folder.deleteRecursively();
        // The menu is built again, because the old one keeps the enabled state from before the
        // deletion. The stored path is still listed, so the user can see which folder is gone.
        menu = subMenu ("Preset folder...");
        EXPECT_EQ (texts (menu)[0], folder.getFullPathName());
        EXPECT_FALSE (findItem (menu, { "Show in Explorer" })->isEnabled);
    }

    //==============================================================================================
    TEST_F (SettingsMenu, AFirstRevealMakesTheSkinsFolder)
    {
        const auto user = ui::skin::userSkinsFolder();
        // The folder must be missing at first, or its presence after the call would not show that
        // onReveal() made it.
        ASSERT_FALSE (user.exists());
        editor->overlays().skinPickerHost().onReveal();
        EXPECT_TRUE (user.isDirectory());
        EXPECT_EQ (revealed, juce::StringArray (user.getFullPathName()));
    }

    TEST_F (SettingsMenu, TheTameGlyphsRightClickOffersThePadMenuAndOpensNoPad)
    {
        juce::StringArray texts;
        editor->menus().setMenuCapture ([&texts] (const juce::StringArray& shown) { texts = shown; });
        ASSERT_TRUE (editor->stagePanel().glyphs().getTameGlyph().contextMenu());
        // The menu is opened from a posted message, so the capture has its texts only after this.
        deliverPosted();
        EXPECT_FALSE (editor->dock().getDockedControl().isPopupOpen()) << "the menu, not the pad";
        ASSERT_FALSE (texts.isEmpty());
        EXPECT_EQ (texts[0], "Copy pad");
        EXPECT_FALSE (texts.contains ("Randomize")) << "TAME's menu has no roll of a warp pad";
        // The capture refers to the local list, so it is removed before that list goes out of
        // scope.
        editor->menus().setMenuCapture ({});
    }

    TEST_F (SettingsMenu, TheSettingsButtonDrawsThreeBarsInsideItsInset)
    {
        auto& button = keyed ("settingsBtn");
        // The size is fixed because the pixel positions below depend on it, and the pure green
        // text colour lets the green channel alone tell a bar from the ground.
        button.setSize (40, 30);
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff00ff00));
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), false);
        // Bars at 15 + k * 5 - 0.75 (k = -1, 0, 1), 1.5 high, from x = 11.2 to 28.8.
        const auto green = [&image] (int x, int y) { return (int) image.getPixelAt (x, y).getGreen(); };
        // Counts the bars down column 20 by their upper edges: a run starts where a bright pixel
        // follows a dark one. The first bar covers y = 9.25 to 10.75, so rows 9 and 10 are each
        // three quarters covered, which gives a green of at least about 191, above the limit of
        // 150.
        int runs = 0;
        bool inBar = false;
        for (int y = 0; y < 30; ++y)
        {
            const bool bar = green (20, y) > 150;
            runs += bar && !inBar ? 1 : 0;
            inBar = bar;
        }
        EXPECT_EQ (runs, 3);
        EXPECT_GT (green (20, 15), 150);
        EXPECT_GT (green (12, 10), 150);
        EXPECT_LT (green (9, 15), 100) << "outside the inset";
        EXPECT_LT (green (20, 12), 100) << "between two bars";
    }

    TEST_F (SettingsMenu, TheFrameGridAreaIsTheCurveEditorRaisedBy204)
    {
        auto& content = editor->getContent();
        const auto curve = content.getLocalArea (&editor->curvePanel().area().getCurveEditor(),
                                                 editor->curvePanel().area().getCurveEditor().getLocalBounds());
        ASSERT_GT (curve.getY(), 204);
        // withTop() moves the top edge and keeps the bottom, so the area grows by 204 in height
        // instead of shifting upwards.
        EXPECT_EQ (editor->frameGridEditorArea(), curve.withTop (curve.getY() - 204));

        // The curve editor is now so near the top that raising its area by 204 would leave the
        // content. The top stops at 0 and the bottom stays at the curve editor's own.
        editor->curvePanel().area().getCurveEditor().setTopLeftPosition (
            editor->curvePanel().area().getCurveEditor().getX(), 50);
        const auto raised = editor->frameGridEditorArea();
        EXPECT_EQ (raised.getY(), 0);
        EXPECT_EQ (raised.getBottom(), content
                                           .getLocalArea (&editor->curvePanel().area().getCurveEditor(),
                                                          editor->curvePanel().area().getCurveEditor().getLocalBounds())
                                           .getBottom());
    }
} // namespace
} // namespace shaper
