/*
 * Runs a SkinPicker without a window, handing it items, key presses, mouse events and clock steps,
 * and watches its rows, its selection, the host callbacks and the application's current skin.
 * Tests that need real previews write skins to disk, select one, and open the picker on the
 * scanned list; the others pass made-up items. Three things must be kept apart: the selected item,
 * the preview that becomes the current skin after a 140 ms rest, and the committed name that a
 * cancel returns to. Nothing happens by itself: time passes only through tickAt, and search edits
 * and the restore on destruction wait for deliverPosted. The collapsed groups are shared by
 * successive pickers, so the fixture clears them around each test.
 */
#include "ui/SkinPicker.h"
#include "support/MessagePump.h"

#include "editor/FakeKeyboard.h"
#include "editor/PixelProbe.h"
#include "state/TuneKeys.h"
#include "ui/skin/SkinTestSupport.h"

#include <gtest/gtest.h>

namespace shaper::ui
{
namespace
{
    using test::deliverPosted;
    using test::deliverUntil;

    using Item = SkinPicker::Item;
    using Kind = SkinPicker::RowKind;

    // Reads the rows as laid out, so skins inside a collapsed group are missing here, while
    // visibleNames still lists them.
    juce::StringArray captions (const SkinPicker& picker, Kind kind)
    {
        juce::StringArray result;
        for (const auto& row : picker.getRows())
            if (row.kind == kind)
                result.add (row.caption);
        return result;
    }

    // The visible items are indexes into getItems, in display order. They follow the search filter
    // but not the collapse state.
    juce::StringArray visibleNames (const SkinPicker& picker)
    {
        juce::StringArray result;
        for (const auto index : picker.getVisibleItems())
            result.add (picker.getItems()[(size_t) index].name);
        return result;
    }

    // A negative index means no selection and gives an empty string.
    juce::String selectedName (const SkinPicker& picker)
    {
        const auto index = picker.getSelectedItem();
        return index < 0 ? juce::String() : picker.getItems()[(size_t) index].name;
    }

    juce::KeyPress key (int code)
    {
        return juce::KeyPress (code);
    }

    // The position is relative to the component. Press and event share one point and one time, so
    // the event reads as a single click that neither moved nor was held.
    juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> at)
    {
        const auto time = juce::Time (1000);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &component, &component, time, at, time, 1, false);
    }

    // Skins on disk (so that selecting one makes it current), an injected clock, a fake keyboard
    // with Escape up, and the collapse state cleared around each test.
    class SkinPickerTest : public skin::test::SkinStateTest
    {
    protected:
        SkinPickerTest() { SkinPicker::collapsedGroups().clear(); }
        ~SkinPickerTest() override
        {
            // Destroying the picker posts the restore of the committed skin. It is delivered here,
            // while the fixture still stands, so that it can't run during a later test; the
            // collapse state is cleared after that.
            picker.reset();
            deliverPosted();
            SkinPicker::collapsedGroups().clear();
        }

        void makeSkin (const juce::String& name, const juce::String& collection = {}, const juce::String& family = {})
        {
            // The var built below takes a reference to this counted object and frees it. Empty
            // arguments leave the property out altogether instead of writing an empty string.
            auto* theme = new juce::DynamicObject();
            if (collection.isNotEmpty())
                theme->setProperty ("collection", collection);
            if (family.isNotEmpty())
                theme->setProperty ("family", family);
            skin::test::writeText ((temp / "common").getChildFile (name).getChildFile ("theme.json"),
                                   juce::JSON::toString (juce::var (theme)));
        }

        // Replaces any picker opened before, so an earlier returned reference is dead after the
        // next call. The old picker is destroyed only once the new one has been built. A host
        // without its own onClose gets one that counts closes.
        SkinPicker& open (std::vector<Item> items, const juce::String& current, SkinPicker::Host host = {})
        {
            if (!host.onClose)
                host.onClose = [this] { ++closes; };
            picker = std::make_unique<SkinPicker> (std::move (items), current, std::move (host));
            picker->setClock ([this] { return now; });
            return *picker;
        }

        /** A timer step after the clock moved on. */
        void tickAt (double ms)
        {
            // The time is absolute. Callers pass now plus a step, worked out before this
            // assignment, so steps add up: from 1000, steps of 139 and 1 give 1139 and 1140.
            now = ms;
            picker->tick();
        }

        // Items keep the order of the scan, which tests that pass an index, such as chooseItem (1)
        // for A2, depend on.
        static std::vector<Item> scanned()
        {
            std::vector<Item> items;
            for (const auto& entry : skin::scan())
                items.push_back ({ entry.name, entry.collection, entry.family });
            return items;
        }

        test::FakeKeyboard keyboard;
        double now = 1000.0;
        int closes = 0;
        // Declared after the clock value and the close counter, which its callbacks use, so it is
        // destroyed before them.
        std::unique_ptr<SkinPicker> picker;
    };

    // The split starts at 13 skins: with 12 in the collection there are no family headers at all.
    // With 13, skin 0 has no family, the six odd ones are "bronze" and the six even ones "Copper".
    TEST_F (SkinPickerTest, ALargeCollectionWithFamiliesIsSplitAndItsFamilylessSkinsComeLast)
    {
        struct Case
        {
            int skins;
            juce::StringArray families;
        };
        for (const auto& c : { Case{ 12, {} }, Case{ 13, { "Bronze", "Copper", "Other" } } })
        {
            std::vector<Item> items;
            for (int i = 0; i < c.skins; ++i)
                items.push_back ({ "Skin " + juce::String (i).paddedLeft ('0', 2), "Metals",
                                   i == 0 ? juce::String() : (i % 2 == 0 ? "Copper" : "bronze") });
            auto& shown = open (items, "Skin 00");
            auto families = captions (shown, Kind::FamilyHeader);
            if (!c.families.isEmpty())
            {
                // The lower-case "bronze" must come before "Copper"; an order by character code
                // would put the capital first.
                EXPECT_TRUE (families[0].equalsIgnoreCase ("Bronze"));
            }
            // Only the order is under test, so the first letter is raised before comparing and the
            // spelling shown for a family stays open.
            for (auto& family : families)
                family = family.substring (0, 1).toUpperCase() + family.substring (1);
            EXPECT_EQ (families, c.families) << c.skins << " skins";
            if (c.skins == 13)
            {
                const auto& rows = shown.getRows();
                EXPECT_EQ (rows.back().kind, Kind::SkinRow);
                EXPECT_EQ (rows.back().caption, "Skin 00") << "the family-less skin sits under \"Other\"";
                // The key is the collection, a slash and the family. For skins without one the
                // last part is empty; "Other" is only the caption.
                EXPECT_EQ (rows[rows.size() - 2].key, "F:Metals/");
            }
        }
    }

    // Ranks compare the exact spelling: the built-in collection's name in lower case gets 2, like
    // any unknown collection, and not 0.
    TEST_F (SkinPickerTest, CollectionsAreRankedAndAnEmptyCollectionIsTheBuiltInOne)
    {
        const std::vector<std::pair<const char*, int>> ranks{
            { "QUORVANEL", 0 }, { "Expansion", 1 }, { "Zeta", 2 }, { "quorvanel", 2 }, { "My skins", 3 }
        };
        for (const auto& [collection, rank] : ranks)
            EXPECT_EQ (SkinPicker::collectionRank (collection), rank) << collection;

        // The items are given out of order. The headers sort by rank first and by name within a
        // rank, so Alpha and zeta, both rank 2, stand between Expansion and the user's own.
        auto& shown = open ({ { "Mine", "My skins", {} },
                              { "Z", "zeta", {} },
                              { "A", "Alpha", {} },
                              { "Ex", "Expansion", {} },
                              { "Plain", {}, {} } },
                            "Plain");
        EXPECT_EQ (captions (shown, Kind::CollectionHeader),
                   juce::StringArray ({ "QUORVANEL", "Expansion", "Alpha", "zeta", "My skins" }));
        // The item list keeps the caller's order, so "Plain" is still index 4, but its empty
        // collection has been filled in.
        EXPECT_EQ (shown.getItems()[4].collection, "QUORVANEL");
        EXPECT_EQ (shown.getSelectedItem(), 4);
    }

    // Each match comes from a different field: Copper Zemra by name, Night by its family COPpice,
    // Verdigris by its collection Scop. So case is ignored and the text may stand anywhere in the
    // field. Amber matches nowhere.
    TEST_F (SkinPickerTest, TypingFiltersByNameFamilyOrCollectionAndPreviewsTheFirstMatchAfter140Ms)
    {
        makeSkin ("Amber");
        makeSkin ("Copper Zemra");
        makeSkin ("Night", "Expansion", "COPpice");
        makeSkin ("Verdigris", "Scop", {});
        skin::select ("Amber");
        auto& shown = open (scanned(), "Amber");
        SkinPicker::collapsedGroups().insert ("C:Expansion");

        // The text box announces its change through a posted message, so the filter has run only
        // after deliverPosted.
        shown.getSearchBox().setText ("cop", true);
        deliverPosted();
        EXPECT_EQ (visibleNames (shown), juce::StringArray ({ "Night", "Verdigris", "Copper Zemra" }))
            << "by collection rank: Expansion, another, then the user's";
        EXPECT_EQ (selectedName (shown), "Night");
        EXPECT_EQ (captions (shown, Kind::SkinRow).size(), 3) << "collapsed groups open while searching";
        for (const auto& row : shown.getRows())
            if (row.kind == Kind::CollectionHeader)
            {
                EXPECT_EQ (row.count, 1) << row.caption << ": matching skins only";
            }

        shown.toggleGroup ("C:Expansion");
        EXPECT_EQ (SkinPicker::collapsedGroups().count ("C:Expansion"), 1u) << "headers do nothing while searching";

        // One millisecond short of the delay nothing changes; the next step reaches 140 and
        // previews the first match. The committed name stays on Amber because a preview is not a
        // choice.
        tickAt (now + 139.0);
        EXPECT_EQ (skin::currentName(), "Amber");
        tickAt (now + 1.0);
        EXPECT_EQ (skin::currentName(), "Night");
        EXPECT_EQ (shown.getCommittedName(), "Amber");
    }

    // Every move to another row starts the 140 ms wait again. The pointer stays 100 ms on each of
    // rows 2, 3 and 4, so 300 ms pass without a preview; 40 ms more complete the wait on the last
    // row.
    TEST_F (SkinPickerTest, HoveringAcrossRowsPreviewsOnlyWhereThePointerRests)
    {
        for (const auto* name : { "A1", "A2", "A3", "A4" })
            makeSkin (name);
        skin::select ("A1");
        auto& shown = open (scanned(), "A1");
        auto& list = shown.getList();
        const auto& tops = shown.getRowTops();
        // Row 0 is the collection header and row 1 is A1, so rows 2 to 4 are A2 to A4.
        for (int row = 2; row <= 4; ++row)
        {
            list.mouseMove (mouseAt (list, { 20.0f, (float) tops[(size_t) row] + 5.0f }));
            tickAt (now + 100.0);
            EXPECT_EQ (skin::currentName(), "A1") << "row " << row;
        }
        tickAt (now + 40.0);
        EXPECT_EQ (skin::currentName(), "A4");
    }

    // Choosing A2 moves the point that Escape returns to. The two steps down then preview A3 and
    // A4, and Escape goes back to A2, not to A1, which was current when the picker opened.
    TEST_F (SkinPickerTest, EscapeRestoresTheCommittedSkinAfterPreviews)
    {
        for (const auto* name : { "A1", "A2", "A3", "A4" })
            makeSkin (name);
        skin::select ("A1");
        auto& shown = open (scanned(), "A1");
        shown.chooseItem (1);
        EXPECT_EQ (shown.getCommittedName(), "A2");
        for (int step = 0; step < 2; ++step)
        {
            EXPECT_TRUE (shown.keyPressed (key (juce::KeyPress::downKey)));
            tickAt (now + 140.0);
        }
        EXPECT_EQ (skin::currentName(), "A4");
        EXPECT_TRUE (shown.keyPressed (key (juce::KeyPress::escapeKey)));
        // Escape restores at once, with no posted message to deliver, unlike destruction.
        EXPECT_EQ (skin::currentName(), "A2");
        EXPECT_EQ (closes, 1);
        EXPECT_FALSE (shown.isVisible());
        EXPECT_TRUE (shown.isClosing());
    }

    // The timer step polls the keyboard as well as running the preview delay. An Escape that is
    // already down at the first poll is ignored, though the same step still previews A2.
    TEST_F (SkinPickerTest, AHeldEscapePollClosesOnlyOnceTheKeyWasSeenUp)
    {
        makeSkin ("A1");
        makeSkin ("A2");
        skin::select ("A1");
        clearEscapeLatch();
        keyboard.holdEscape();
        auto& shown = open (scanned(), "A1");
        shown.stepSelection (1);
        tickAt (now + 140.0);
        EXPECT_EQ (closes, 0) << "held from before the latch was cleared";
        EXPECT_EQ (skin::currentName(), "A2");
        keyboard.releaseAll();
        // This step lets the poll see the key up. Without it the next press would look like the
        // same hold and the picker would stay open.
        tickAt (now + 1.0);
        keyboard.holdEscape();
        tickAt (now + 1.0);
        EXPECT_EQ (closes, 1);
        EXPECT_EQ (skin::currentName(), "A1");
    }

    // Return with no match closes the picker but neither commits nor restores anything, so the
    // preview of A2 outlives the close. Only destruction brings A1 back, and it does so by a
    // posted message: the skin is still A2 right after reset and A1 once the message is delivered.
    TEST_F (SkinPickerTest, ReturnWithoutMatchesClosesWithoutChoosingAndDestructionRestores)
    {
        makeSkin ("A1");
        makeSkin ("A2");
        skin::select ("A1");
        auto& shown = open (scanned(), "A1");
        shown.stepSelection (1);
        tickAt (now + 140.0);
        ASSERT_EQ (skin::currentName(), "A2");
        shown.getSearchBox().setText ("zzz", true);
        deliverPosted();
        EXPECT_TRUE (shown.getVisibleItems().empty());
        EXPECT_TRUE (shown.keyPressed (key (juce::KeyPress::downKey))) << "handled, but nothing to step to";
        EXPECT_TRUE (shown.keyPressed (key (juce::KeyPress::returnKey)));
        EXPECT_EQ (closes, 1);
        EXPECT_EQ (shown.getCommittedName(), "A1");
        EXPECT_EQ (skin::currentName(), "A2") << "the preview stays until the picker goes";
        picker.reset();
        EXPECT_EQ (skin::currentName(), "A2");
        deliverPosted();
        EXPECT_EQ (skin::currentName(), "A1");
    }

    // With 12 skins and S11 selected, Down wraps to S00 and Up wraps back to S11. Page Up moves
    // nine, 11 - 9 = 2, and Page Down returns to S11. Paging doesn't wrap: Page Up on S00 stays
    // there. Each step starts from the selection the previous one left, so the order of the table
    // matters.
    TEST_F (SkinPickerTest, KeysWrapStopAndCommitAsTheTableSays)
    {
        std::vector<Item> items;
        for (int i = 0; i < 12; ++i)
            items.push_back ({ "S" + juce::String (i).paddedLeft ('0', 2), "Set", {} });
        juce::StringArray chosen;
        SkinPicker::Host host;
        host.onChoose = [&chosen] (const juce::String& name) { chosen.add (name); };
        auto& shown = open (items, "S11", host);

        struct Step
        {
            int code;
            const char* expected;
        };
        for (const auto& step : { Step{ juce::KeyPress::downKey, "S00" }, Step{ juce::KeyPress::upKey, "S11" },
                                  Step{ juce::KeyPress::pageUpKey, "S02" }, Step{ juce::KeyPress::pageDownKey, "S11" },
                                  Step{ juce::KeyPress::homeKey, "S00" }, Step{ juce::KeyPress::pageUpKey, "S00" },
                                  Step{ juce::KeyPress::endKey, "S11" } })
        {
            EXPECT_TRUE (shown.keyPressed (key (step.code)));
            EXPECT_EQ (selectedName (shown), step.expected) << step.code;
        }
        // Returning false leaves the key to others: an arrow with a modifier and a plain letter
        // are not navigation.
        EXPECT_FALSE (
            shown.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_FALSE (shown.keyPressed (juce::KeyPress ('a')));

        EXPECT_TRUE (shown.keyPressed (key (juce::KeyPress::spaceKey)));
        EXPECT_EQ (chosen, juce::StringArray ("S11"));
        EXPECT_EQ (closes, 0) << "Space stays open";
        // The filter keeps S00 to S09 and selects the first match, so the Return below chooses S00
        // although S11 was selected before. While there is search text, Home belongs to the text
        // box; with the box empty it moved the selection.
        shown.getSearchBox().setText ("S0", true);
        deliverPosted();
        EXPECT_FALSE (shown.keyPressed (key (juce::KeyPress::homeKey))) << "Home edits the search text";
        EXPECT_TRUE (shown.keyPressed (key (juce::KeyPress::returnKey)));
        EXPECT_EQ (chosen, juce::StringArray ({ "S11", "S00" }));
        EXPECT_EQ (closes, 1);
    }

    // Rows act on the release, so a double click amounts to two plain clicks. The second one calls
    // onChoose again even though B is already committed.
    TEST_F (SkinPickerTest, ADoubleClickOnASkinRowIsTwoReleasesThatChooseItTwice)
    {
        juce::StringArray chosen;
        SkinPicker::Host host;
        host.onChoose = [&chosen] (const juce::String& name) { chosen.add (name); };
        auto& shown = open ({ { "A", "Set", {} }, { "B", "Set", {} } }, "A", host);
        auto& list = shown.getList();
        // Rows count the headers too: item 1 sits at row 2, below the collection header and A.
        const auto rowOfB = shown.rowOfItem (1);
        ASSERT_EQ (shown.getRows()[(size_t) rowOfB].kind, Kind::SkinRow);
        const auto at = juce::Point<float> (30.0f, (float) shown.getRowTops()[(size_t) rowOfB] + 5.0f);
        list.mouseUp (mouseAt (list, at));
        list.mouseUp (mouseAt (list, at));
        EXPECT_EQ (chosen, juce::StringArray ({ "B", "B" }));
        EXPECT_EQ (shown.getCommittedName(), "B");
        EXPECT_EQ (closes, 0) << "a click chooses without closing";
    }

    // The rows start as header One, A, header Two, B, C, which makes row 2 the header that is
    // clicked.
    TEST_F (SkinPickerTest, CollapsedGroupsStayCollapsedAndKeyNavigationOpensThem)
    {
        std::vector<Item> items{ { "A", "One", {} }, { "B", "Two", {} }, { "C", "Two", {} } };
        {
            auto& first = open (items, "A");
            auto& list = first.getList();
            const auto headerY = (float) first.getRowTops()[2] + 5.0f;
            ASSERT_EQ (first.getRows()[2].key, "C:Two");
            list.mouseUp (mouseAt (list, { 30.0f, headerY }));
            EXPECT_EQ (captions (first, Kind::SkinRow), juce::StringArray ("A"));
            // The first click closed the group; these two open it and close it again, so the rows
            // end as they were.
            list.mouseUp (mouseAt (list, { 30.0f, headerY }));
            list.mouseUp (mouseAt (list, { 30.0f, headerY }));
            EXPECT_EQ (captions (first, Kind::SkinRow), juce::StringArray ("A")) << "a double click toggles twice";
        }
        // Opening destroys the first picker, yet the new one starts with the group closed, because
        // the set of collapsed groups belongs to the class and not to a picker.
        auto& again = open (items, "A");
        EXPECT_EQ (captions (again, Kind::SkinRow), juce::StringArray ("A"));
        EXPECT_EQ (visibleNames (again), juce::StringArray ({ "A", "B", "C" }));
        // Keys walk the visible items, which include B and C behind the closed header. Landing on
        // B opens its group and takes the key out of the shared set.
        again.keyPressed (key (juce::KeyPress::downKey));
        EXPECT_EQ (selectedName (again), "B");
        EXPECT_EQ (captions (again, Kind::SkinRow), juce::StringArray ({ "A", "B", "C" }));
        EXPECT_TRUE (SkinPicker::collapsedGroups().empty());
    }

    // The width is the widest name, rounded up, plus 52, held between 200 and 260. No items give
    // the minimum.
    TEST_F (SkinPickerTest, WidthFollowsTheWidestNameBetween200And260)
    {
        EXPECT_EQ (open ({}, "x").getWidth(), 200);
        const auto font = tuneRegistry().font ("skinPicker.row", 14.0f, 0);
        juce::String name = "W";
        // Stops at the first name wider than 207. Rounded up that is at least 208, and 208 + 52 =
        // 260, so the upper limit is reached whatever the font's letter width.
        while (font.getStringWidthFloat (name) <= 207.0f)
            name << "W";
        const auto expected = juce::jlimit (200, 260, (int) std::ceil (font.getStringWidthFloat (name)) + 52);
        EXPECT_EQ (expected, 260);
        EXPECT_EQ (open ({ { name, {}, {} } }, "x").getWidth(), 260);
        EXPECT_EQ (open ({ { "W", {}, {} } }, "x").getHeight(), 296);
    }

    TEST_F (SkinPickerTest, AnEmptyListPaintsNoSkinsMatchAndTheSelectedRowItsBar)
    {
        auto& empty = open ({}, "x");
        EXPECT_TRUE (empty.getRows().empty());
        EXPECT_EQ (empty.getList().getHeight(), 46);
        auto image = empty.getList().createComponentSnapshot (empty.getList().getLocalBounds());
        EXPECT_GT (test::paintedPixels (image), 0) << "the empty text";

        // Row 0 is the header, row 1 is A and row 2 is the selected B.
        auto& shown = open ({ { "A", "Set", {} }, { "B", "Set", {} } }, "B");
        auto& list = shown.getList();
        const auto& tops = shown.getRowTops();
        const auto snapshot = list.createComponentSnapshot (list.getLocalBounds(), false);
        const auto accent = skin::currentShared()->chrome.accent;
        EXPECT_EQ (snapshot.getPixelAt (1, tops[2] + 11).getARGB(), accent.getARGB()) << "the bar of the selected row";
        // The same spot on the unselected row must be fully transparent, so the accent above comes
        // from the selection bar and not from a background the list paints.
        EXPECT_EQ (snapshot.getPixelAt (1, tops[1] + 11).getAlpha(), 0) << "no bar on the other row";
    }

    // The footer is 26 high and ends one pixel above the picker's bottom edge. Of the three
    // releases only the one at its centre counts: one is two pixels above it, the other at x 0,
    // left of where the area begins.
    TEST_F (SkinPickerTest, TheFooterRevealsOnlyInsideItsArea)
    {
        int reveals = 0;
        SkinPicker::Host host;
        host.onReveal = [&reveals] { ++reveals; };
        auto& shown = open ({ { "A", {}, {} } }, "A", host);
        const auto footer = shown.footerArea();
        EXPECT_EQ (footer.getBottom(), shown.getHeight() - 1);
        EXPECT_EQ (footer.getHeight(), 26);
        shown.mouseUp (mouseAt (shown, footer.getCentre().toFloat()));
        shown.mouseUp (mouseAt (shown, { (float) footer.getCentreX(), (float) footer.getY() - 2.0f }));
        shown.mouseUp (mouseAt (shown, { 0.0f, (float) footer.getCentreY() }));
        EXPECT_EQ (reveals, 1);
    }

    // Tries a negative index, the item count itself (1) and one far beyond. None may call the
    // host, move the selection or change the preview name.
    TEST_F (SkinPickerTest, IndexesOutsideTheItemsAreIgnored)
    {
        juce::StringArray chosen;
        SkinPicker::Host host;
        host.onChoose = [&chosen] (const juce::String& name) { chosen.add (name); };
        auto& shown = open ({ { "A", {}, {} } }, "A", host);
        for (const int index : { -1, 1, 99 })
        {
            shown.chooseItem (index);
            shown.highlightItem (index, true, true);
        }
        EXPECT_TRUE (chosen.isEmpty());
        EXPECT_EQ (shown.getSelectedItem(), 0);
        EXPECT_EQ (shown.getPreviewName(), "A");
    }
} // namespace
} // namespace shaper::ui
