/*
 * Checks the preset browser of AlgoPage: which rows it lists and in what order, and what loading a
 * row asks for. FakeLibrary takes the place of the stored pads and banks by putting callbacks into
 * the page's folders; the page calls the list callbacks to make its rows and a load callback when
 * a row is loaded, and the latter only writes down what was asked. The tests fill the library,
 * open the browser and read the rows from the page's state, so nothing is drawn or clicked.
 */
#include "state/DefaultPadRoutes.h"
#include "ui/AlgoPage.h"
#include "ui/AlgoPageTestAccess.h"

#include <gtest/gtest.h>

namespace shaper::ui
{
namespace
{
    using Item = AlgoPage::PresetItem;

    // Folders made of plain lists, recording what the page asks them to load.
    struct FakeLibrary
    {
        // Read anew at each call of a list callback, so a test may change them after the folders
        // were filled; the page shows the change once it lists again.
        std::vector<Item> ownPads, otherPads, banks;
        // Indexed like banks: entry b holds the pads of bank b. It may be shorter than banks.
        std::vector<std::vector<Item>> bankPads;
        juce::StringArray loads;

        // The callbacks hold a pointer to this library, so it must stay in place while the page
        // can call them. Banks are left out on purpose of the folder's content; a test that wants
        // them here calls fillBanks as well.
        void fillOwn (AlgoPage::PresetFolder& folder, const juce::String& title, const juce::String& label)
        {
            folder.title = title;
            folder.label = label;
            folder.listPads = [this] { return ownPads; };
            folder.loadPad = [this] (int i) { loads.add ("own pad " + juce::String (i)); };
        }

        void fillOther (AlgoPage::PresetFolder& folder, const juce::String& title, const juce::String& label)
        {
            folder.title = title;
            folder.label = label;
            folder.listPads = [this] { return otherPads; };
            folder.loadPad = [this] (int i) { loads.add ("other pad " + juce::String (i)); };
            fillBanks (folder);
        }

        void fillBanks (AlgoPage::PresetFolder& folder)
        {
            folder.listBanks = [this] { return banks; };
            folder.listBankPads = [this] (int bank) {
                // A bank without an entry in bankPads counts as empty, so a test can name a bank
                // without giving it pads.
                return juce::isPositiveAndBelow (bank, (int) bankPads.size()) ? bankPads[(size_t) bank]
                                                                              : std::vector<Item>();
            };
            folder.loadBankPad = [this] (int bank, int pad)
            { loads.add ("bank " + juce::String (bank) + " pad " + juce::String (pad)); };
        }
    };

    juce::StringArray texts (const AlgoPage& page)
    {
        juce::StringArray rows;
        for (const auto& item : page.state().browserItems)
            rows.add (item.text);
        return rows;
    }

    // The row kinds as the tests below expect them: 0 a header, 1 a placeholder for an empty
    // section, 2 a pad, 3 a bank, 4 a pad inside an expanded bank, 5 the row that leads to the
    // other folder.
    std::vector<int> kinds (const AlgoPage& page)
    {
        std::vector<int> rows;
        for (const auto& item : page.state().browserItems)
            rows.push_back (item.kind);
        return rows;
    }

    class AlgoPageBrowser : public ::testing::Test
    {
    protected:
        // Must come before the page, which takes it in its initialiser; members are initialised in
        // the order they are declared.
        slot::Slot slot = defaultPadRoute (slot::Slot::tameId);
        AlgoPage page{ "TAME", slot, {} };
        FakeLibrary library;
    };

    TEST_F (AlgoPageBrowser, TheTamePageStartsAtItsOwnPadsWithAWayUpToEveryPad)
    {
        library.ownPads = { { "Soft", "ROUND" } };
        library.otherPads = { { "Wide", "SYNC, STEP" } };
        library.banks = { { "Bank A", {} } };
        // Title and label end up in different rows: the title heads the folder's pads, while the
        // label "TAME" names the way back when the other folder is shown.
        library.fillOwn (page.ownFolder(), "TAME PADS", "TAME");
        library.fillOther (page.otherFolder(), "PADS", "All pads");

        page.showBrowser (true);
        ASSERT_TRUE (page.isBrowserOpen());
        EXPECT_EQ (texts (page), juce::StringArray ({ "..", "TAME PADS", "Soft" }));
        EXPECT_EQ (kinds (page), (std::vector<int>{ 5, 0, 2 }));
        EXPECT_EQ (page.state().browserItems[0].detail, "Up to all pads");
        EXPECT_EQ (page.state().browserItems[2].detail, "ROUND");
        // The index counts pads within their section and not rows: row 2 is pad 0.
        EXPECT_EQ (page.state().browserItems[2].index, 0);

        page.showOtherFolder (true);
        EXPECT_EQ (texts (page), juce::StringArray ({ "TAME", "PADS", "Wide", "BANKS", "Bank A" }));
        EXPECT_EQ (kinds (page), (std::vector<int>{ 5, 0, 2, 0, 3 }));
        EXPECT_EQ (page.state().browserItems[0].detail, "Back to TAME pads");

        // Loading goes to the folder shown: the other folder's pad 0.
        EXPECT_TRUE (page.loadBrowserItem (2));
        // Both folders have a pad 0, so the recorded text shows whose callback ran.
        EXPECT_EQ (library.loads, juce::StringArray ({ "other pad 0" }));

        // Opening again always starts at the own folder, scrolled to the top.
        shaper::ui::AlgoPageTestAccess::state (page).paletteScroll = 40.0f;
        // The browser is still open here, so showing it again has to reset the folder and the
        // scroll position even without a close in between.
        page.showBrowser (true);
        EXPECT_FALSE (page.state().showingOtherFolder);
        EXPECT_EQ (page.state().paletteScroll, 0.0f);
        EXPECT_EQ (texts (page)[1], "TAME PADS");
    }

    TEST_F (AlgoPageBrowser, AWarpPadPageHasNoNavigationRowAndSaysWhatIsNotSavedYet)
    {
        // Only the own folder is filled, so there is nowhere to go and no row of kind 5.
        library.fillOwn (page.ownFolder(), "PADS", {});
        library.fillBanks (page.ownFolder());
        page.showBrowser (true);
        EXPECT_EQ (texts (page), juce::StringArray ({ "PADS", "No saved pads yet", "BANKS", "No saved banks yet" }));
        EXPECT_EQ (kinds (page), (std::vector<int>{ 0, 1, 0, 1 }));

        // Header and placeholder rows load nothing, nor do rows past the end.
        for (const int row : { -1, 0, 1, 2, 3, 4 })
        {
            EXPECT_FALSE (page.loadBrowserItem (row)) << row;
        }
        EXPECT_TRUE (library.loads.isEmpty());

        // Without bank callbacks the bank section is absent.
        page.ownFolder().listBanks = nullptr;
        // Taking the callback away does not alter rows that are already listed; they change with
        // the rebuild.
        page.rebuildBrowser();
        EXPECT_EQ (texts (page), juce::StringArray ({ "PADS", "No saved pads yet" }));
    }

    TEST_F (AlgoPageBrowser, AnExpandedBankListsItsPadsByNameAndKeepsItsExpansionOnReopening)
    {
        library.fillOwn (page.ownFolder(), "PADS", {});
        library.fillBanks (page.ownFolder());
        library.banks = { { "Alpha", {} }, { "Beta", {} } };
        library.bankPads = { { { "PAD 1", "SYNC" }, { "PAD 2", "empty" } }, { { "PAD 1", "LP" } } };

        // Expansion is remembered by the bank's name and not by its position.
        shaper::ui::AlgoPageTestAccess::state (page).expandedBanks.add ("Beta");
        page.showBrowser (true);
        EXPECT_EQ (texts (page),
                   juce::StringArray ({ "PADS", "No saved pads yet", "BANKS", "Alpha", "Beta", "PAD 1" }));
        // Refers into the row list, so it must not be used after the rebuild further down.
        const auto& bankPad = page.state().browserItems.back();
        EXPECT_EQ (bankPad.kind, 4);
        // For a pad in a bank, index is the bank and sub the pad within it: Beta is bank 1, and
        // its only pad is 0.
        EXPECT_EQ (bankPad.index, 1);
        EXPECT_EQ (bankPad.sub, 0);
        EXPECT_EQ (bankPad.detail, "LP");
        EXPECT_TRUE (page.loadBrowserItem ((int) page.state().browserItems.size() - 1));
        EXPECT_EQ (library.loads, juce::StringArray ({ "bank 1 pad 0" }));

        // A bank row itself loads nothing through loadBrowserItem; names compare exactly.
        EXPECT_FALSE (page.loadBrowserItem (4));
        shaper::ui::AlgoPageTestAccess::state (page).expandedBanks.set (0, "beta");
        page.rebuildBrowser();
        // Lower-case "beta" matches no bank, so Beta closes and the six rows lose its one pad.
        EXPECT_EQ (page.state().browserItems.size(), 5u);

        page.showBrowser (false);
        shaper::ui::AlgoPageTestAccess::state (page).expandedBanks.set (0, "Alpha");
        page.showBrowser (true);
        // The name was changed while the browser was closed. Reopening reads it again: Alpha's two
        // pads now stand between Alpha and Beta.
        EXPECT_EQ (texts (page).joinIntoString ("|"), "PADS|No saved pads yet|BANKS|Alpha|PAD 1|PAD 2|Beta");
    }

    TEST_F (AlgoPageBrowser, OpeningNeedsTheOwnListAndASegmentPageNeverBrowses)
    {
        EXPECT_FALSE (page.canBrowse());
        // Without a list of own pads the request to open is ignored instead of opening an empty
        // browser.
        page.showBrowser (true);
        EXPECT_FALSE (page.isBrowserOpen());

        library.fillOwn (page.ownFolder(), "PADS", {});
        EXPECT_TRUE (page.canBrowse());
        page.toggleBrowser();
        EXPECT_TRUE (page.isBrowserOpen());
        page.toggleBrowser();
        EXPECT_FALSE (page.isBrowserOpen());

        // The other folder shows only when it can list pads.
        page.showBrowser (true);
        page.showOtherFolder (true);
        // The other folder has no callbacks here, so the request is dropped and the own folder
        // stays.
        EXPECT_FALSE (page.state().showingOtherFolder);

        page.setSegmentMode ([] { return 4; });
        // The own list is still set, so it is segment mode alone that rules browsing out.
        EXPECT_FALSE (page.canBrowse());
    }

    TEST_F (AlgoPageBrowser, APartSavedWhileTheBrowserIsOpenShowsAtTheNextRefresh)
    {
        int generation = 7;
        // Captured by reference, so the page sees each later step of the counter.
        page.partsGeneration = [&generation] { return generation; };
        library.fillOwn (page.ownFolder(), "PADS", {});
        page.showBrowser (true);
        // The page keeps the count that its rows were made at, and can tell from it later that
        // they are out of date.
        EXPECT_EQ (page.state().browserGeneration, 7);
        EXPECT_EQ (texts (page), juce::StringArray ({ "PADS", "No saved pads yet" }));

        library.ownPads = { { "New", "SYNC" } };
        page.refreshBrowserIfStale();
        EXPECT_EQ (texts (page).size(), 2) << "no save counted yet";

        // The step from 7 to 8 makes the rows stale; the next refresh lists the pads again and
        // stores 8.
        ++generation;
        page.refreshBrowserIfStale();
        EXPECT_EQ (texts (page), juce::StringArray ({ "PADS", "New" }));
        EXPECT_EQ (page.state().browserGeneration, 8);
    }
} // namespace
} // namespace shaper::ui
