/*
 * Builds the preset menu from real files in a temporary library and checks its layout, its ids and
 * what choosing them does to the editor. Most tests save presets or parts first, build the menu
 * afterwards and then compare item texts, ids or ticks; others go past the menu and step through
 * presets or press header buttons. The menu reflects the folder and the current preset at the
 * moment of build(), so it is built again after a change. Tests about quality and pads also run
 * frames by hand, because the editor shows a load only after some ticks.
 */
#include "PresetLibraryRig.h"

#include "chain/algo/AlgoRegistry.h"
#include "parts/PadApply.h"
#include "parts/PartKinds.h"
#include "state/PresetPacks.h"
#include "state/SlotTree.h"
#include "ui/AlgoPage.h"

namespace shaper
{
namespace
{
    using Rig = test::PresetLibraryRig;

    class PresetMenu : public Rig
    {
    protected:
        // Moves the first parameter to the other half of its range: 0.7 goes to 0.1 and 0.3 goes
        // to 0.9. The value thus shifts by at least 0.4, whatever it was.
        void changeState()
        {
            auto* parameter = processor->getParameters()[0];
            parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.1f : 0.9f);
        }
    };

    TEST_F (PresetMenu, APresetListedThreeWaysHasOneIdEverywhere)
    {
        makePack ("Pk", "Deep", "Ann");
        const auto file = savePreset ("Pk/Lead.quorvanelpreset", "Ann", "Deep");
        const auto built = build();

        const int tree = idAt (built.menu, { "Pk", "Lead" });
        // Preset ids lie at 100 or above, clear of the small fixed command ids such as 1 for INIT
        // and 22 for sending.
        EXPECT_GE (tree, 100);
        EXPECT_EQ (idAt (built.menu, { "By designer", "Ann", "Lead" }), tree);
        // The same id under the folder, the designer and the pack means that one map entry serves
        // all three places.
        EXPECT_EQ (idAt (built.menu, { "By pack", "Deep", "Lead" }), tree);
        ASSERT_EQ (built.files->count (tree), 1u);
        EXPECT_EQ (built.files->at (tree), file);
        EXPECT_EQ (describe (subMenu (built.menu, { "By pack", "Deep" })),
                   juce::StringArray ("# by Ann", "Lead [" + juce::String (tree) + "]"));
    }

    TEST_F (PresetMenu, ADesignersPacklessPresetsComeFirstWithoutHeader)
    {
        makePack ("Pk", "Deep", "Ann");
        // Zed is saved before Pad and Solo comes last, so the expected order cannot be the order
        // of saving.
        savePreset ("Pk/Zed.quorvanelpreset", "Ann", "Deep");
        savePreset ("Pk/Pad.quorvanelpreset", "Ann", "Deep");
        savePreset ("Solo.quorvanelpreset", "Ann");
        const auto built = build();

        juce::StringArray texts;
        // Cuts the id off, so "Solo [100]" becomes "Solo"; a header has no " [" and stays whole.
        for (const auto& line : describe (subMenu (built.menu, { "By designer", "Ann" })))
            texts.add (line.upToFirstOccurrenceOf (" [", false, false));
        EXPECT_EQ (texts, juce::StringArray ({ "Solo", "# Deep", "Pad", "Zed" }));
    }

    TEST_F (PresetMenu, TheFolderTreeSkipsFoldersWithoutPresetsAndNestsDeepOnes)
    {
        library().getChildFile ("Empty").createDirectory();
        // An empty folder beside a filled one: Outer must still be listed for Inner, but without
        // this one.
        library().getChildFile ("Outer/Empty too").createDirectory();
        savePreset ("Outer/Inner/Deep.quorvanelpreset");
        // Only the last extension may be dropped, so the item has to read "a.b" and not "a".
        savePreset ("a.b.quorvanelpreset");
        const auto built = build();

        EXPECT_EQ (findItem (built.menu, { "Empty" }), nullptr);
        EXPECT_EQ (findItem (built.menu, { "Outer", "Empty too" }), nullptr);
        EXPECT_NE (findItem (built.menu, { "Outer", "Inner", "Deep" }), nullptr);
        EXPECT_EQ (describe (subMenu (built.menu, { "Outer" })), juce::StringArray ({ "Inner >" }));
        EXPECT_NE (findItem (built.menu, { "a.b" }), nullptr);
        EXPECT_EQ (findItem (built.menu, { "(no presets yet)" }), nullptr);
    }

    TEST_F (PresetMenu, PartIdsRunOnAcrossKinds)
    {
        // create() makes empty files, so the parts are listed by folder and file name without a
        // readable content.
        for (const char* path :
             { "Parts/curve/One.quorvanelpart", "Parts/curve/Two.quorvanelpart", "Parts/segment/Three.quorvanelpart" })
            library().getChildFile (path).create();
        const auto built = build();

        // The count does not start again at the next kind: two curves take 7000 and 7001, and the
        // first segment takes 7002.
        EXPECT_EQ (idAt (built.menu, { "Parts", "Curve", "One" }), 7000);
        EXPECT_EQ (idAt (built.menu, { "Parts", "Curve", "Two" }), 7001);
        EXPECT_EQ (idAt (built.menu, { "Parts", "Segment", "Three" }), 7002);
        // A kind without files keeps its submenu, with one disabled line in it.
        EXPECT_EQ (describe (subMenu (built.menu, { "Parts", "Stage" })),
                   juce::StringArray ({ "(none saved yet) [10] off" }));
        EXPECT_EQ (built.files->at (7002), library().getChildFile ("Parts/segment/Three.quorvanelpart"));
        // The parts folder holds no preset, so the tree does not list it a second time.
        EXPECT_EQ (describe (built.menu).joinIntoString ("\n").indexOf ("Parts >"),
                   describe (built.menu).joinIntoString ("\n").lastIndexOf ("Parts >"));
        EXPECT_EQ (describe (subMenu (built.menu, { "Parts" })),
                   juce::StringArray ({ "Curve >", "Segment >", "Tame >", "Stage >", "Warp pad >", "Warp bank >" }));
    }

    TEST_F (PresetMenu, WithoutAPresetFolderOnlyThePlaceholdersShow)
    {
        // Changed after the editor has opened, so this also shows that build() reads the setting
        // anew. The folder is never created.
        settings::setString ("presetFolder", base.getChildFile ("missing").getFullPathName());
        const auto built = build();

        const juce::StringArray top ({ "INIT (default) [1]", "Save as... [2]", "Export preset... [20]",
                                       "Import preset... [21]", "Send preset to Harrow Teland... [22]",
                                       "Preset folder >", "Organize >", "-", "By designer >", "By pack >", "-",
                                       "(no presets yet) [4] off", "-", "Save grid bank as... [5]", "Load grid bank >",
                                       "-", "Parts >" });
        // Compares the whole top level in order, so a new, moved or renumbered item shows up here.
        EXPECT_EQ (describe (built.menu), top);
        EXPECT_EQ (describe (subMenu (built.menu, { "By designer" })),
                   juce::StringArray ({ "(no presets yet) [8] off" }));
        EXPECT_EQ (describe (subMenu (built.menu, { "By pack" })), juce::StringArray ({ "(no presets yet) [9] off" }));
        EXPECT_EQ (describe (subMenu (built.menu, { "Load grid bank" })),
                   juce::StringArray ({ "(no grid banks yet) [6] off" }));
        EXPECT_EQ (describe (subMenu (built.menu, { "Organize" })),
                   juce::StringArray ({ "New folder... [10000]", "-" }));
        EXPECT_EQ (built.files->size(), 0u);
    }

    TEST_F (PresetMenu, TheCurrentPresetHeadsTheMenuWithItsByline)
    {
        const auto file = savePreset ("Lead.quorvanelpreset", "Ann");
        makeCurrent (file);
        const auto built = build();
        // This iterator stays on the top level, so the first next() gives the very first item of
        // the menu.
        juce::PopupMenu::MenuItemIterator it (built.menu);
        ASSERT_TRUE (it.next());
        EXPECT_TRUE (it.getItem().isSectionHeader);
        // The byline is read from the file, so this comparison has to come before the file is
        // deleted.
        EXPECT_EQ (it.getItem().text, "Lead  " + presets::presetByline (presets::presetInfoWithPack (file, library())));
        EXPECT_TRUE (button ("presetMenuBtn").getTooltip().startsWith (it.getItem().text + "\n\n"));

        file.deleteFile();
        const auto after = build();
        // With its file gone the preset no longer heads the menu, although nothing else was made
        // current.
        EXPECT_EQ (describe (after.menu)[0], "INIT (default) [1]");
    }

    TEST_F (PresetMenu, InitialisingRestoresTheDefaultAndClearsTheTick)
    {
        const auto file = savePreset ("Lead.quorvanelpreset");
        makeCurrent (file);
        // Moves the state away from the saved preset, so that initialising has something to
        // restore.
        changeState();
        const auto built = build();
        juce::StringArray ticks;
        collectTicks (built.menu, ticks);
        EXPECT_EQ (ticks.size(), 3); // tree, by designer, by pack

        choose (built, 1);
        EXPECT_EQ (newestStep(), "Initialize");
        EXPECT_EQ (button ("presetMenuBtn").getButtonText(), "INIT");
        EXPECT_TRUE (editor->presetBar().getCurrentPresetPath().isEmpty());
        // collectTicks only appends, so the three old ticks would otherwise still be in the list.
        ticks.clear();
        collectTicks (build().menu, ticks);
        EXPECT_TRUE (ticks.isEmpty()) << ticks.joinIntoString (", ");
    }

    TEST_F (PresetMenu, InitialisingShowsTheQualityAFreshStartShows)
    {
        auto& box = button ("osBox");
        double nowMs = 0.0;
        const auto frames = [&]
        {
            // The render clock pumps the processor's tick while the editor is open.
            for (int frame = 0; frame < 4; ++frame)
            {
                // The processor's tick comes before the editor's frame, so the frame draws from
                // the state that the tick has left. Four rounds of 33.3 ms cover about 133 ms.
                editor->getAutomationPump().renderClockTick (1000.0 / 30.0);
                editor->tickFrame (1000.0 / 30.0, nowMs += 1000.0 / 30.0);
            }
        };
        const auto quality = [this]
        {
            auto* parameter = processor->parameterSet().findParameter ("quality");
            // Turns the normalised value into the parameter's own range, where a fresh start reads
            // 4.
            return parameter->convertFrom0to1 (parameter->getValue());
        };
        frames();
        ASSERT_EQ (box.getButtonText(), "GREAT") << "a fresh start";
        ASSERT_EQ (quality(), 4.0f);

        // From the fresh start itself, and from another quality chosen in the box's menu (id 7,
        // "Excellent"; 0 chooses nothing).
        for (const int chosen : { 0, 7 })
        {
            // With 7 the quality really moves away, so the checks below show a reset; with 0 they
            // show that initialising leaves a fresh start as it is.
            editor->globalStrip().handleQualityMenuResult (chosen);
            frames();
            choose (build(), 1);
            frames();
            EXPECT_EQ (quality(), 4.0f) << chosen;
            EXPECT_EQ (box.getButtonText(), "GREAT") << chosen;
        }
    }

    // Pad 1's handle where a drag leaves it, and where its claim shows it after the frames that
    // follow a load.
    class PresetMenuPads : public PresetMenu
    {
    protected:
        // nowMs is a member, so time runs on from one call to the next and never jumps back
        // between drags and loads.
        void frames (int count = 4)
        {
            for (int frame = 0; frame < count; ++frame)
            {
                editor->getAutomationPump().renderClockTick (1000.0 / 30.0);
                editor->tickFrame (1000.0 / 30.0, nowMs += 1000.0 / 30.0);
            }
        }

        void dragPadOne (float x, float y)
        {
            const auto& claim = editor->curvePanel().slotClaims().getWarpPadClaim (0);
            // Empty std::functions throw when called, so all three are checked before the gesture
            // starts.
            ASSERT_TRUE ((bool) claim.onGestureBegin && (bool) claim.onMainMoved && (bool) claim.onGestureEnd);
            // Played as a full gesture, begin, move and end, the way a real drag reaches the
            // claim.
            claim.onGestureBegin();
            claim.onMainMoved (x, y);
            claim.onGestureEnd();
            // 60 frames of 1000/30 ms are two seconds.
            frames (60); // the sound has followed the handle when the musician goes on
        }

        juce::Point<float> padOne() { return editor->curvePanel().slotClaims().getWarpPadClaim (0).facePosition (0); }

        juce::ValueTree padOneRouting()
        {
            // Written out as a tree so that two routings can be compared by content with
            // isEquivalentTo.
            return slot::writeSlot (parts::effectiveStageSlots (*processor, editor->getEditorState().editedStage())[0]);
        }

        double nowMs = 0.0;
    };

    TEST_F (PresetMenuPads, APadLeftOutOfTheLayoutKeepsItsHandleThroughLoadsAndSteps)
    {
        dragPadOne (0.8f, 0.25f);
        const auto saved = padOne();
        ASSERT_NEAR (saved.x, 0.8f, 0.01f);
        // Both presets hold the same state, so a load of either one would bring the handle back to
        // about 0.8, 0.25 if the pad were not left out.
        const juce::File files[]{ savePreset ("A.quorvanelpreset"), savePreset ("B.quorvanelpreset") };
        const auto presetRouting = padOneRouting();

        // Pad 1 gets an algorithm more on its page, and its handle moves.
        {
            auto built = editor->padPanel().algoPages().makeAlgoPage (0);
            auto* page = dynamic_cast<ui::AlgoPage*> (built.get());
            ASSERT_NE (page, nullptr);
            // The current number of instances as the index puts the new algorithm at the end.
            page->insertAlgorithm (page->side().instances.size(), *algo::find ("warp.bounce"));
        }
        const auto keptRouting = padOneRouting();
        // Without a real difference in routing, the checks after the load could not tell kept from
        // loaded.
        ASSERT_FALSE (keptRouting.isEquivalentTo (presetRouting));
        dragPadOne (0.2f, 0.7f);
        const auto kept = padOne();
        // The handle went from about 0.8 to 0.2, a gap of 0.6, far above the 1.0e-4 allowed after
        // the loads.
        ASSERT_GT (std::abs (kept.x - saved.x), 0.3f);
        // 14 is 15 without its lowest bit; the 15 further down sets that bit again. The choice
        // stays in force for the load and for the step after it.
        processor->setLastPadChoice (14, 15); // pad 1's layout unticked in the pad dialog

        ASSERT_TRUE (editor->presetBar().openPresetFile (files[0]));
        frames();
        EXPECT_TRUE (padOneRouting().isEquivalentTo (keptRouting)) << "loaded";
        EXPECT_NEAR (padOne().x, kept.x, 1.0e-4f) << "loaded";
        EXPECT_NEAR (padOne().y, kept.y, 1.0e-4f) << "loaded";

        // One step on from A is B, so the same choice is checked on a second way of loading.
        editor->presetBar().stepPreset (1);
        ASSERT_EQ (editor->presetBar().getCurrentPresetPath(), files[1].getFullPathName());
        frames();
        EXPECT_TRUE (padOneRouting().isEquivalentTo (keptRouting)) << "stepped";
        EXPECT_NEAR (padOne().x, kept.x, 1.0e-4f) << "stepped";
        EXPECT_NEAR (padOne().y, kept.y, 1.0e-4f) << "stepped";

        // With its layout ticked the pad takes the preset's routing.
        processor->setLastPadChoice (15, 15);
        // Steps back to A, this time with every layout ticked.
        editor->presetBar().stepPreset (-1);
        frames();
        EXPECT_TRUE (padOneRouting().isEquivalentTo (presetRouting));
        EXPECT_NEAR (padOne().x, saved.x, 1.0e-4f);
    }

    TEST_F (PresetMenu, AGridBankLoadsAsItsOwnStep)
    {
        ASSERT_TRUE (processor->morph().storeMorphCell (2));
        ASSERT_TRUE (
            processor->stateCodec().saveGridBankFile (library().getChildFile ("Grids/Bank.quorvanelgrid"), {}));
        // Lies one folder deeper, so the single item expected below shows that the list does not
        // go into subfolders.
        library().getChildFile ("Grids/Deeper/Hidden.quorvanelgrid").create();
        // Emptied after saving, so that loading the bank brings back a cell that is no longer
        // there.
        processor->morph().clearAllMorphCells();
        const auto built = build();
        EXPECT_EQ (describe (subMenu (built.menu, { "Load grid bank" })), juce::StringArray ({ "Bank [5000]" }));

        choose (built, 5000);
        EXPECT_EQ (newestStep(), "Load grid Bank");
        // A grid bank is not a preset: loading it leaves the button's name alone.
        EXPECT_EQ (button ("presetMenuBtn").getButtonText(), "INIT");
    }

    TEST_F (PresetMenu, PathsThatDifferInCaseAreTwoPresets)
    {
        const auto upper = savePreset ("Bass.quorvanelpreset");
        // Makes the two files differ in content as well as in the case of their names; both can
        // only exist on a case-sensitive file system.
        changeState();
        const auto lower = savePreset ("bass.quorvanelpreset");
        makeCurrent (lower);
        const auto built = build();
        juce::StringArray treeTicks;
        // Top level only, where the folder tree lists these two presets; the submenus are covered
        // by collectTicks below.
        for (juce::PopupMenu::MenuItemIterator it (built.menu); it.next();)
            if (it.getItem().isTicked)
                treeTicks.add (it.getItem().text);
        EXPECT_EQ (treeTicks, juce::StringArray ({ "bass" }));
        juce::StringArray everyTick; // tree, by designer, by pack: the same one preset
        collectTicks (built.menu, everyTick);
        EXPECT_EQ (everyTick.size(), 3);
        for (const auto& tick : everyTick)
        {
            EXPECT_TRUE (tick.startsWith ("bass [")) << tick;
        }
        // Two entries for six places in the menu, as each preset keeps one id throughout.
        EXPECT_EQ (built.files->size(), 2u);

        editor->presetBar().stepPreset (1);
        EXPECT_NE (editor->presetBar().getCurrentPresetPath(), lower.getFullPathName());
        // With two presets a step from one always lands on the other, wherever the case sorts
        // them.
        EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), upper.getFullPathName());
    }

    // Three presets in list order; each row steps from a current preset (-1 none) in a direction.
    TEST_F (PresetMenu, SteppingWrapsAndReusesThePadChoice)
    {
        const juce::File files[]{ savePreset ("A.quorvanelpreset"), savePreset ("B.quorvanelpreset"),
                                  savePreset ("C.quorvanelpreset") };
        struct Case
        {
            int current, direction, expected;
        };
        // { 2, 1, 0 } goes forward from C and wraps to A; { -1, -1, 2 } goes back from no preset
        // and starts at the last one, C.
        for (const auto& c :
             { Case{ 2, 1, 0 }, Case{ 2, -1, 1 }, Case{ -1, 1, 0 }, Case{ -1, -1, 2 }, Case{ 0, -1, 2 } })
        {
            if (c.current >= 0)
            {
                // Sets the starting point anew for each row, so no row depends on where the one
                // before it ended.
                makeCurrent (files[c.current]);
            }
            else
            {
                clearCurrent();
            }
            editor->presetBar().stepPreset (c.direction);
            EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), files[c.expected].getFullPathName())
                << c.current << " " << c.direction;
            EXPECT_EQ (button ("presetMenuBtn").getButtonText(), files[c.expected].getFileNameWithoutExtension());
            // Stepping must go through without asking which pads to load.
            EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr);
        }
    }

    TEST_F (PresetMenu, TheArrowsStepAndAnUnreadablePresetChangesNothing)
    {
        const auto good = savePreset ("A.quorvanelpreset");
        const auto bad = library().getChildFile ("B.quorvanelpreset");
        bad.replaceWithText ("not a preset");
        // Nothing is current yet, so the next arrow goes to the first preset in the list.
        button ("presetNextBtn").onClick();
        EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), good.getFullPathName());

        editor->presetBar().stepPreset (1); // onto the corrupt file
        // The failed load must leave both the current path and the button's name on A.
        EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), good.getFullPathName());
        EXPECT_EQ (button ("presetMenuBtn").getButtonText(), "A");
    }

    TEST_F (PresetMenu, ImportStartsInDocumentsAndAnEmptyStartIsThePresetFolder)
    {
        const auto built = build();
        // Id 21 is "Import preset..." and starts in the documents folder, while the empty file in
        // the next call falls back to the preset folder.
        choose (built, 21);
        editor->presetBar().choosePresetFile ({});
        ASSERT_EQ (chooserCalls.size(), 2);
        EXPECT_EQ (chooserCalls[0],
                   "Load a QUORVANEL preset|" +
                       juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName() +
                       "|*.quorvanelpreset");
        EXPECT_EQ (chooserCalls[1], "Load a QUORVANEL preset|" + library().getFullPathName() + "|*.quorvanelpreset");
        // Answers the second chooser call, whose callback replaced the first; a file that does not
        // exist opens no dialog.
        pendingChoice (library().getChildFile ("absent.quorvanelpreset"));
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr);
    }

    TEST_F (PresetMenu, UndoButtonsFollowTheHistory)
    {
        const auto& manager = processor->history().undoManager();
        const auto check = [&] (const char* when)
        {
            EXPECT_EQ (button ("undoBtn").isEnabled(), manager.canUndo()) << when;
            EXPECT_EQ (button ("redoBtn").isEnabled(), manager.canRedo()) << when;
        };
        // Refreshed by hand here and after the reset. The two clicks below get no such call, so
        // the buttons' own handlers have to bring the states up to date.
        editor->history().refreshUndoButtons();
        check ("fresh");
        changeState();
        // The reset is the step that gets undone and redone; the parameter change before it gives
        // it something to alter.
        processor->history().resetToFactoryDefault();
        ASSERT_TRUE (manager.canUndo());
        editor->history().refreshUndoButtons();
        check ("after a step");
        button ("undoBtn").onClick();
        ASSERT_TRUE (manager.canRedo());
        check ("after undo");
        button ("redoBtn").onClick();
        check ("after redo");
    }

} // namespace
} // namespace shaper
