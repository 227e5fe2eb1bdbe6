/*
 * Checks how the dock's snap settings travel between its live configurations and the preferences
 * tree on the processor's editor side. The tree outlives the editor, so closing one editor and
 * opening another is a full round trip. Saving writes nine sections of twelve settings each, and
 * opening an editor reads them back, which is why the tests put their trees in place before
 * open(). Others cover values out of range, unknown sections, the data kept by a save and a
 * processor state restored under an open editor.
 */
#include "editor/EditorFixture.h"
#include "support/MessagePump.h"

#include <array>

namespace shaper::test
{
namespace
{
    // The order matters: the same index is used for the dock's section list and for the children
    // of the saved tree.
    const char* const sectionNames[]{ "curve", "eye", "scroll", "eq", "eqNode", "ring", "quad", "tame", "ctc" };

    // The twelve settings of one configuration, in the order their keys are written.
    struct SnapValues
    {
        // In all three arrays the indices stand for X, Y, angle and count, in that order; of() and
        // into() must keep to the same order or the round trip would compare the wrong fields.
        std::array<bool, 4> steppy;
        std::array<int, 4> div;
        std::array<int, 4> shift;

        static SnapValues of (const zemra::DualXYConfig& c)
        {
            return { { c.snapX, c.snapY, c.snapAngle, c.snapCount },
                     { c.stepsX, c.stepsY, c.angleSteps, c.countSteps },
                     { c.shiftX, c.shiftY, c.shiftAngle, c.shiftCount } };
        }

        void into (zemra::DualXYConfig& c) const
        {
            c.snapX = steppy[0];
            c.snapY = steppy[1];
            c.snapAngle = steppy[2];
            c.snapCount = steppy[3];
            c.stepsX = div[0];
            c.stepsY = div[1];
            c.angleSteps = div[2];
            c.countSteps = div[3];
            c.shiftX = shift[0];
            c.shiftY = shift[1];
            c.shiftAngle = shift[2];
            c.shiftCount = shift[3];
        }

        bool operator== (const SnapValues& o) const { return steppy == o.steppy && div == o.div && shift == o.shift; }
    };

    // Values that differ between sections and from every default.
    SnapValues distinctValues (int section)
    {
        // Counting from 1, section 0 gives the divisions 21, 41, 61 and 81. With nine sections the
        // ranges 21 to 29, 41 to 49 and so on never overlap, so a division written to the wrong
        // section or field shows up. The shift roles stay within 0 to 2.
        const int s = section + 1;
        return { { s % 2 == 0, s % 2 == 1, s % 3 == 0, s % 3 != 0 },
                 { 20 + s, 40 + s, 60 + s, 80 + s },
                 { s % 3, (s + 1) % 3, (s + 2) % 3, s % 3 } };
    }

    using UiPrefs = EditorFixture;

    TEST_F (UiPrefs, NineSectionsOfTwelveKeysGoIntoTheTreeAndComeBackInTheNextEditor)
    {
        auto& first = open();
        const auto sections = first.dock().uiPrefSections();
        // Has to hold before the loop, which indexes sectionNames by the dock's count.
        ASSERT_EQ (sections.size(), std::size (sectionNames));
        for (size_t i = 0; i < sections.size(); ++i)
        {
            EXPECT_EQ (sections[i].first, sectionNames[i]);
            // Writes through the pointer into the dock's own configuration. Plain field writes
            // trigger no save, hence the explicit call after the loop.
            distinctValues ((int) i).into (*sections[i].second);
        }
        first.dock().saveUiPrefs();

        const auto tree = processor->editorSide().uiPreferencesTree();
        ASSERT_TRUE (tree.hasType ("UIPREFS"));
        ASSERT_EQ (tree.getNumChildren(), 9);
        // The keys run axis by axis as steppy, division and shift, whereas SnapValues groups by
        // kind, so an index here is not an index there.
        const char* const keys[]{ "padXSteppy",   "padXDiv",       "padXShift",     "padYSteppy",
                                  "padYDiv",      "padYShift",     "ringAngSteppy", "ringAngDiv",
                                  "ringAngShift", "ringRadSteppy", "ringRadDiv",    "ringRadShift" };
        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            const auto snap = tree.getChild (i);
            EXPECT_TRUE (snap.hasType ("SNAP"));
            // The section's name in "face" plus the twelve settings.
            ASSERT_EQ (snap.getNumProperties(), 13) << i;
            EXPECT_EQ (snap.getPropertyName (0).toString(), "face");
            EXPECT_EQ (snap["face"].toString(), sectionNames[i]);
            for (int k = 0; k < 12; ++k)
                EXPECT_EQ (snap.getPropertyName (k + 1).toString(), keys[k]) << i;
            // Ties a key to its field: the angle division of section i is 60 + i + 1, so 61 for
            // the first.
            EXPECT_EQ ((int) snap["ringAngDiv"], 60 + i + 1);
        }

        // With the old editor gone, the next one can have these values only from the tree.
        editor.reset();
        auto& second = open();
        const auto restored = second.dock().uiPrefSections();
        for (size_t i = 0; i < restored.size(); ++i)
            EXPECT_TRUE (SnapValues::of (*restored[i].second) == distinctValues ((int) i)) << sectionNames[i];
    }

    TEST_F (UiPrefs, ARestoredDivisionIsClampedAndUnreadableOrAbsentValuesKeepTheCurrentOnes)
    {
        struct Case
        {
            juce::var stored;
            int read;
        };
        // Divisions are held to 0 to 256, so 257 reads as 256 and -5 as 0. The huge doubles must
        // be limited before they become an int, because converting a double outside int's range is
        // undefined in C++. NaN has no place in the range and, like a missing value, leaves the
        // default of 8.
        const Case cases[]{ { 2147483647, 256 }, { 256, 256 },    { 257, 256 },
                            { -5, 0 },           { 0, 0 },        { 12, 12 },
                            { 1.0e300, 256 },    { -1.0e300, 0 }, { std::numeric_limits<double>::quiet_NaN(), 8 },
                            { juce::var(), 8 } };
        for (const auto& c : cases)
        {
            juce::ValueTree snap ("SNAP");
            snap.setProperty ("face", "eye", nullptr);
            // The void case leaves the property out altogether, so it tests an absent key and not
            // a stored empty value.
            if (!c.stored.isVoid())
                snap.setProperty ("padXDiv", c.stored, nullptr);
            juce::ValueTree prefs ("UIPREFS");
            prefs.appendChild (snap, nullptr);
            processor->editorSide().uiPreferencesTree() = prefs;

            auto& shown = open();
            const auto& eye = shown.dock().getDragConfig (ui::DockedControl::DragConfig::eye);
            EXPECT_EQ (eye.stepsX, c.read) << c.stored.toString();
            EXPECT_EQ (eye.stepsY, 8) << "absent: the default stays";
            // Closes the editor so that the next case starts from fresh defaults and its own tree.
            editor.reset();
        }
    }

    TEST_F (UiPrefs, AnUnknownSectionIsIgnoredAndNoTreeChangesNothing)
    {
        juce::ValueTree snap ("SNAP");
        snap.setProperty ("face", "nowhere", nullptr);
        // 3 differs from the default 8, so it would be noticed in whichever section wrongly took
        // it.
        snap.setProperty ("padXDiv", 3, nullptr);
        juce::ValueTree prefs ("UIPREFS");
        prefs.appendChild (snap, nullptr);
        processor->editorSide().uiPreferencesTree() = prefs;
        {
            auto& shown = open();
            for (const auto& [name, config] : shown.dock().uiPrefSections())
                EXPECT_EQ (config->stepsX, 8) << name;
            editor.reset();
        }

        processor->editorSide().uiPreferencesTree() = juce::ValueTree();
        auto& shown = open();
        // Loads once more by hand, now with an invalid tree, to show that neither the defaults nor
        // the tree change.
        shown.dock().loadUiPrefs();
        EXPECT_FALSE (processor->editorSide().uiPreferencesTree().isValid()) << "loading writes nothing";
        EXPECT_EQ (shown.dock().getDragConfig (ui::DockedControl::DragConfig::ring).angleSteps, 8);
    }

    TEST_F (UiPrefs, SavingKeepsTheRecentColoursAndReplacesEverythingElse)
    {
        juce::ValueTree prefs ("UIPREFS");
        prefs.setProperty ("recentColours", "ff00ff,12ab", nullptr);
        prefs.setProperty ("stale", 1, nullptr);
        prefs.appendChild (juce::ValueTree ("OLD"), nullptr);
        processor->editorSide().uiPreferencesTree() = prefs;

        // Opening reads the tree and saving rebuilds it: the colours are carried over as text,
        // while the stale property and the old child go. Nine children, not ten, confirm it.
        open().dock().saveUiPrefs();
        const auto saved = processor->editorSide().uiPreferencesTree();
        EXPECT_EQ (saved["recentColours"].toString(), "ff00ff,12ab");
        EXPECT_FALSE (saved.hasProperty ("stale"));
        EXPECT_EQ (saved.getNumChildren(), 9);
        EXPECT_FALSE (saved.getChildWithName ("OLD").isValid());
    }

    TEST_F (UiPrefs, CyclingAShiftRoleOnTheDockedControlSavesAtOnce)
    {
        auto& shown = open();
        // Opening an editor creates no tree, so the one found later can only come from cycling the
        // role.
        ASSERT_FALSE (processor->editorSide().uiPreferencesTree().isValid());
        auto& curve = shown.curvePanel().area().getCurveEditor().dragConfig();
        // The roles run from 0 to 2, so one step on from 2 wraps to 0.
        ASSERT_EQ (curve.shiftX, 2);
        shown.dock().getDockedControl().cycleShiftMode (false, false);
        EXPECT_EQ (curve.shiftX, 0) << "the docked control works with the curve's configuration";

        // The test makes no save call of its own; the tree must have been written by the cycling.
        const auto saved = processor->editorSide().uiPreferencesTree();
        ASSERT_EQ (saved.getNumChildren(), 9);
        EXPECT_EQ ((int) saved.getChild (0)["padXShift"], 0);
        EXPECT_EQ (saved.getChild (0)["face"].toString(), "curve");
    }

    TEST_F (UiPrefs, ARestoredStateReachesTheOpenEditor)
    {
        // The processor tells the editor it opened itself.
        editor.reset (dynamic_cast<ShaperAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        // The cast gives null if the processor made another kind of editor, and `shown` needs a
        // real one.
        ASSERT_NE (editor, nullptr);
        auto& shown = *editor;
        shown.curvePanel().area().getCurveEditor().dragConfig().stepsY = 5;
        shown.dock().saveUiPrefs();
        juce::MemoryBlock bytes;
        processor->getStateInformation (bytes);
        // The saved bytes hold 5 while the live editor now has 9, so finding 5 at the end proves
        // that the restored tree was loaded again.
        shown.curvePanel().area().getCurveEditor().dragConfig().stepsY = 9;

        // Taken before the restore, since the wait below ends when the count differs from it.
        const int before = shown.getStateRestoredNotices();
        processor->setStateInformation (bytes.getData(), (int) bytes.getSize());
        // The notice comes through the message queue: deliver messages until it has arrived.
        ASSERT_TRUE (deliverUntil ([&] { return shown.getStateRestoredNotices() != before; }));
        // One restore must give exactly one notice; the wait alone would also accept more.
        ASSERT_EQ (shown.getStateRestoredNotices(), before + 1);
        EXPECT_EQ (shown.curvePanel().area().getCurveEditor().dragConfig().stepsY, 5);
    }
} // namespace
} // namespace shaper::test
