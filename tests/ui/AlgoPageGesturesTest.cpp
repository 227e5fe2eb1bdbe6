/*
 * Drives an AlgoPage with synthetic presses, drags, releases, double-clicks and wheel turns, then
 * checks the page's state, the instances on its edited side and the names it hands to its commit
 * callback. The fixture builds the page on first use and paints it once, which gives it the body
 * rectangle that the layout queries measure from. Tests take their mouse points from those
 * queries, so few pixel positions are written out. A second fixture adds fake preset folders whose
 * load callbacks write to a log. Setup helpers clear the commit names, so that a test compares
 * just those of its own gestures.
 */
#include "editor/PixelProbe.h"
#include "ui/SliderTestSupport.h"

#include "chain/algo/AlgoRegistry.h"
#include "state/DefaultPadRoutes.h"
#include "state/FaceKinds.h"
#include "ui/AlgoPage.h"
#include "ui/AlgoPageTestAccess.h"
#include "ui/skin/Palette.h"

#include <gtest/gtest.h>

namespace shaper::ui
{
namespace
{
    using test::MouseScript;

    // Both flags are needed: the page reads this as a drag with the left button held and Shift
    // down, not as Shift alone.
    const juce::ModifierKeys leftShift{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

    // A page painted into a 900 x 600 image, driven by mouse events in its host's coordinates.
    class AlgoPageGestures : public ::testing::Test
    {
    protected:
        // Empties both sides of the default route, so instance counts start at 0 and the tests
        // don't depend on what the route ships with. The host has the size of the painted body, so
        // host and page coordinates agree.
        AlgoPageGestures()
        {
            slot.main = {};
            slot.alt = {};
            slot.hasAlt = false;
            host.setSize (900, 600);
        }

        // Builds the page on the first call and returns the same one afterwards. The slot must be
        // in its starting state by then. Tests go through this method rather than through the
        // pointer, which is null until the first call.
        AlgoPage& page()
        {
            if (built == nullptr)
            {
                // The callback records the name of each committed edit. It captures the fixture,
                // which owns the page and so lives as long as the callback can be called.
                built =
                    std::make_unique<AlgoPage> ("PAD 1", slot, [this] (const juce::String& name) { steps.add (name); });
                // Without this paint the page would have no body rectangle and the layout queries
                // below would have nothing to measure.
                paint();
            }
            return *built;
        }

        // Needs a built page, since it uses the pointer directly; callers reach page() first. Call
        // it again after a change that the next layout query must take into account.
        void paint()
        {
            // The image is a throwaway target: no test here reads its pixels, they want the layout
            // that painting leaves behind.
            auto image = test::blankImage (900, 600);
            juce::Graphics g (image);
            built->paint (g, { 0.0f, 0.0f, 900.0f, 600.0f }, skin::builtInPalette());
        }

        // Looks up a registered algorithm. The id must exist, because the result is dereferenced
        // whether or not the check passes; ASSERT_NE can't be used in a function that returns a
        // value.
        static const algo::AlgoDesc& desc (const char* id)
        {
            const auto* found = algo::find (id);
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        /** Places the algorithm and selects it; its overrides are the defaults (unset, 0..1). */
        void placeAndSelect (const char* id)
        {
            // Inserting at the current size appends, which is why the new instance is the last one
            // on the next line.
            page().insertAlgorithm (page().side().instances.size(), desc (id));
            shaper::ui::AlgoPageTestAccess::state (page()).selectedUid = page().side().instances.getLast().uid;
            // Drops whatever the setup committed, so the test can compare the whole list with its
            // own edits.
            steps.clear();
        }

        // Fills a ring chain in the order given; an id may appear twice. The face must change
        // first, since a pad keeps just two algorithms while a ring has eight slots.
        void ring (std::initializer_list<const char*> ids)
        {
            page().setFaceKind (slot::ringFace);
            for (const auto* id : ids)
                page().insertAlgorithm (page().side().instances.size(), desc (id));
            steps.clear();
        }

        /** The first algorithm tile that shows whole in the unscrolled palette. */
        int visibleTile()
        {
            // Palette entries and tiles are numbered differently: tile 0 is the NONE tile, so
            // entry i is tile i + 1. Headers take a number too but are skipped here. The whole
            // tile must lie in the palette, or a press at its centre might miss.
            const auto& entries = page().state().paletteEntries;
            for (size_t i = 0; i < entries.size(); ++i)
                if (!entries[i].header &&
                    page().layout().paletteRect().contains (page().layout().tileRect ((int) i + 1)))
                    return (int) i + 1;
            ADD_FAILURE() << "no tile shows";
            return -1;
        }

        int tileOf (const char* id)
        {
            const auto& entries = page().state().paletteEntries;
            for (size_t i = 0; i < entries.size(); ++i)
                if (!entries[i].header && entries[i].desc != nullptr && juce::String (entries[i].desc->id) == id)
                    return (int) i + 1;
            ADD_FAILURE() << id << " has no tile";
            return -1;
        }

        /** Press, drag through the points, release at the last one (or at the press). */
        bool gesture (juce::Point<float> at, std::initializer_list<juce::Point<float>> path = {},
                      juce::ModifierKeys mods = test::leftButton)
        {
            const MouseScript script{ host, at, mods };
            // The caller gets the answer to the press alone. Drags and the release are sent even
            // if the press was refused, which lets a test check that a refused press has no later
            // effect.
            const bool taken = page().mouseDown (at, script.press());
            auto last = at;
            for (const auto point : path)
            {
                last = point;
                page().mouseDrag (point, script.event (point, mods));
            }
            page().mouseUp (last, script.event (last, mods, path.size() > 0));
            return taken;
        }

        // Turns a control value of 0..1 into a point on the range strip of that control, plus an
        // offset in pixels along it. On a 400-pixel strip, value 0.5 with offset 8 lies 208 pixels
        // from the origin. The geometry is read afresh on each call, so the point follows the
        // current layout.
        juce::Point<float> onStrip (int control, float value, float offset = 0.0f)
        {
            const auto strip = page().layout().rangeStripGeometry (control);
            const float along = value * strip.length + offset;
            return { strip.originX + strip.dirX * along, strip.originY + strip.dirY * along };
        }

        juce::Component host;
        slot::Slot slot = defaultPadRoute (0);
        // Declared after the slot so that it is destroyed before it: the page works on the
        // fixture's slot, not on a copy.
        std::unique_ptr<AlgoPage> built;
        // Names passed to the commit callback, oldest first. An empty list during a drag shows
        // that the page has not committed yet.
        juce::StringArray steps;
    };

    // Covers one range through three edits in a row: a fine and a plain drag of the low end, a
    // drag that crosses the ends, and a reset. Later parts start from what the earlier ones left
    // in the range.
    TEST_F (AlgoPageGestures, ARangePressPicksTheEndWithinEightPixelsAndShiftDragsATenth)
    {
        placeAndSelect ("warp.gamma");
        // This reference stays valid because no instance or override is added or removed while the
        // test runs.
        auto& range = page().side().instances.getReference (0).overrides.getReference (0);
        const float length = page().layout().rangeStripGeometry (0).length;
        // The strip must be long enough that a point 8 pixels from the low end is far from the
        // high end; otherwise the pick would be ambiguous.
        ASSERT_GT (length, 100.0f);

        // 8 px inside the low end picks it; a plain drag moves it, a Shift drag a tenth as far.
        const auto nearLo = onStrip (0, 0.0f, 8.0f);
        const MouseScript script{ host, nearLo, test::leftButton };
        ASSERT_TRUE (page().mouseDown (nearLo, script.press()));
        // Mode 1 means the low end is held, as the following drags show: they move lo and leave hi
        // at 1.
        EXPECT_EQ (page().state().rangeDrag.mode, 1);
        EXPECT_FALSE (range.on) << "a press on an end moves nothing";
        // Half the strip with Shift counts as 0.5 / 10 = 0.05. The 8 pixels between the press and
        // the end don't enter into it, because the drag is measured from the press point.
        page().mouseDrag (nearLo + juce::Point<float> (length * 0.5f, 0.0f),
                          script.event (nearLo + juce::Point<float> (length * 0.5f, 0.0f), leftShift));
        EXPECT_TRUE (range.on);
        EXPECT_NEAR (range.lo, 0.05f, 1e-4f);
        EXPECT_EQ (range.hi, 1.0f);
        // Same point, Shift released: the value goes to 0.5 rather than staying at 0.05. So the
        // page works from the start value and the press point on each event and does not add up
        // steps.
        page().mouseDrag (nearLo + juce::Point<float> (length * 0.5f, 0.0f),
                          script.event (nearLo + juce::Point<float> (length * 0.5f, 0.0f), test::leftButton));
        EXPECT_NEAR (range.lo, 0.5f, 1e-4f);
        EXPECT_TRUE (steps.isEmpty()) << "nothing committed mid-drag";
        page().mouseUp (nearLo, script.event (nearLo, test::leftButton));
        // Several drag events end in one commit, made at the release. A rangeControl of -1 means
        // that no range is being dragged.
        EXPECT_EQ (steps, juce::StringArray ("Adjust control range"));
        EXPECT_EQ (page().state().rangeControl, -1);

        // The low end may pass the high end.
        steps.clear();
        range.lo = 0.2f;
        range.hi = 0.4f;
        // The drag covers 0.9 - 0.2 = 0.7 of the strip, so lo ends at 0.9 while hi stays at 0.4.
        // The ends are neither clamped nor swapped when they cross.
        gesture (onStrip (0, 0.2f), { onStrip (0, 0.9f) });
        EXPECT_NEAR (range.lo, 0.9f, 1e-3f);
        EXPECT_NEAR (range.hi, 0.4f, 1e-6f);
        EXPECT_EQ (steps, juce::StringArray ("Adjust control range"));

        // A double-click in the band gives the full range back.
        steps.clear();
        const MouseScript twice{ host, onStrip (0, 0.5f), test::leftButton };
        EXPECT_TRUE (page().mouseDoubleClick (onStrip (0, 0.5f), twice.press()));
        EXPECT_FALSE (range.on);
        EXPECT_EQ (range.lo, 0.0f);
        EXPECT_EQ (range.hi, 1.0f);
        EXPECT_EQ (steps, juce::StringArray ("Reset control range"));
    }

    TEST_F (AlgoPageGestures, WithoutASelectedInstanceTheBandIsAnOrdinaryControlRow)
    {
        // Only a picked algorithm, no placed instance: there is no override to edit, so a press on
        // the band has to fall through to dragging the control itself.
        shaper::ui::AlgoPageTestAccess::state (page()).pendingAlgo = &desc ("warp.gamma");
        const auto band = onStrip (0, 0.5f);
        const MouseScript script{ host, band, test::leftButton };
        ASSERT_TRUE (page().mouseDown (band, script.press()));
        EXPECT_EQ (page().state().rangeControl, -1);
        EXPECT_EQ (page().state().dragControl, 0);
        // The drag threshold is 4 pixels from the press: 3 is still a click, 4 starts the drag.
        const auto away = band + juce::Point<float> (0.0f, 3.0f);
        page().mouseDrag (away, script.event (away, test::leftButton));
        EXPECT_FALSE (page().state().dragging) << "3 px is not yet a drag";
        const auto further = band + juce::Point<float> (0.0f, 4.0f);
        page().mouseDrag (further, script.event (further, test::leftButton));
        EXPECT_TRUE (page().state().dragging);
        // Drag kind 1 is a control; a browser item reports 2.
        EXPECT_EQ (page().dragKind(), 1);
        EXPECT_EQ (page().dragLabel(), desc ("warp.gamma").controls[0].name);
        // The drop comes before the release, while the page still holds the drag. Since the
        // algorithm isn't placed yet, the drop first adds it and then assigns control 0 to axis 0,
        // hence two commits in that order. The release adds no third.
        EXPECT_TRUE (page().dropOnPad (0, false));
        page().mouseUp (further, script.event (further, test::leftButton));
        EXPECT_EQ (page().controlNameFor (0), desc ("warp.gamma").controls[0].name);
        EXPECT_EQ (steps, juce::StringArray ({ "Add algorithm", "Assign control" }));
    }

    TEST_F (AlgoPageGestures, ASetCardClickWithAPendingPickAddsItAndBindsTheSet)
    {
        shaper::ui::AlgoPageTestAccess::state (page()).pendingAlgo = &desc ("warp.harmonic");
        ASSERT_GE (page().setCardCount(), 1);
        // Card 0 stands for the first two controls, which go to X and Y. That is why axis 1
        // carries controls[1] at the end.
        const auto card = page().layout().setCardRect (0).getCentre();
        EXPECT_TRUE (gesture (card));
        ASSERT_EQ (page().side().instances.size(), 1);
        EXPECT_EQ (page().side().instances.getReference (0).algoId, "warp.harmonic");
        EXPECT_EQ (steps, juce::StringArray ({ "Add algorithm", "Load pair set" }));
        EXPECT_EQ (page().controlNameFor (1), desc ("warp.harmonic").controls[1].name);
    }

    TEST_F (AlgoPageGestures, ATileClickShowsItsControlsAndACategoryClickFiltersThePalette)
    {
        // The tile is chosen by visibility, not by id, so the test doesn't depend on the order of
        // the palette.
        const int shown = visibleTile();
        EXPECT_TRUE (gesture (page().layout().tileRect (shown).getCentre()));
        ASSERT_NE (page().state().pendingAlgo, nullptr);
        EXPECT_EQ (page().state().pendingAlgo, page().layout().tileAlgo (shown));
        EXPECT_TRUE (page().side().instances.isEmpty()) << "a click places nothing";
        EXPECT_TRUE (steps.isEmpty());

        ASSERT_GE (page().state().categories.size(), 2u);
        // Rail row 0 stands for all algorithms, so row 1 is the first that narrows the palette.
        // The value is copied before the click to compare it with the state afterwards.
        const int category = page().state().categories[1];
        EXPECT_TRUE (gesture (page().layout().railRowRect (1).getCentre()));
        EXPECT_EQ (page().state().selectedCategory, category);
        // Headers are entries too, so this also shows that no header of another category is left
        // behind.
        for (const auto& entry : page().state().paletteEntries)
        {
            EXPECT_EQ (entry.category, category);
        }

        // Released on another row: nothing.
        const MouseScript script{ host, page().layout().railRowRect (0).getCentre(), test::leftButton };
        // Pressed on row 0, released on row 1. If the press alone were enough, the filter would
        // now be gone; a click counts only when both fall on the same row.
        page().mouseDown (page().layout().railRowRect (0).getCentre(), script.press());
        page().mouseUp (page().layout().railRowRect (1).getCentre(),
                        script.event (page().layout().railRowRect (1).getCentre(), test::leftButton));
        EXPECT_EQ (page().state().selectedCategory, category);
    }

    TEST_F (AlgoPageGestures, AChainEntryDraggedOffTheChainIsRemovedAndOneMovedAlongIsReordered)
    {
        ring ({ "warp.gamma", "warp.ripple", "warp.bounce" });
        const auto first = page().layout().chainSlotRect (0).getCentre();
        const auto offChain = page().layout().faceCardsRect().getCentre() - juce::Point<float> (0.0f, 120.0f);
        // Guards the setup: were this point inside the chain, the drag below would reorder instead
        // of remove.
        ASSERT_EQ (page().layout().chainInsertIndexAt (offChain), -1);
        // The 20-pixel step gets the drag going past its threshold before the pointer leaves the
        // chain. With the first entry gone, "warp.ripple" moves up to index 0.
        EXPECT_TRUE (gesture (first, { first + juce::Point<float> (0.0f, 20.0f), offChain }));
        ASSERT_EQ (page().side().instances.size(), 2);
        EXPECT_EQ (page().side().instances.getReference (0).algoId, "warp.ripple");
        EXPECT_EQ (steps, juce::StringArray ("Remove algorithm"));

        // Dropped on the right half of the last filled slot: appended.
        steps.clear();
        const auto last = page().layout().chainSlotRect (1);
        const auto end = juce::Point<float> (last.getRight() - 2.0f, last.getCentreY());
        // The insert index is counted with the dragged entry still in its place. Moving entry 0 to
        // insert point 2 therefore leaves it at index 1: ripple, bounce becomes bounce, ripple.
        ASSERT_EQ (page().layout().chainInsertIndexAt (end), 2);
        gesture (page().layout().chainSlotRect (0).getCentre(), { end });
        EXPECT_EQ (page().side().instances.getReference (1).algoId, "warp.ripple");
        EXPECT_EQ (steps, juce::StringArray ("Reorder algorithms"));

        // A click on an entry selects it; a double-click removes it.
        gesture (page().layout().chainSlotRect (1).getCentre());
        EXPECT_EQ (page().selectedIndex(), 1);
        const MouseScript twice{ host, page().layout().chainSlotRect (0).getCentre(), test::leftButton };
        EXPECT_TRUE (page().mouseDoubleClick (page().layout().chainSlotRect (0).getCentre(), twice.press()));
        EXPECT_EQ (page().side().instances.size(), 1);
    }

    TEST_F (AlgoPageGestures, TheWheelScrollsTheContent120PixelsAUnitAndNeverPastIt)
    {
        const auto palette = page().layout().paletteRect();
        // The content must overflow by more than 240 pixels, or the first step of 120 might
        // already be clamped and prove nothing about the rate.
        ASSERT_GT (page().state().paletteHeight, palette.getHeight() + 240.0f);
        juce::MouseWheelDetails wheel{};
        // A negative delta scrolls down the content: -1 gives 120 pixels. At -100 the raw 12000
        // pixels are cut to the content height less the palette height, and +100 stops at 0.
        wheel.deltaY = -1.0f;
        EXPECT_TRUE (page().mouseWheel (palette.getCentre(), wheel));
        EXPECT_EQ (page().state().paletteScroll, 120.0f);
        wheel.deltaY = -100.0f;
        page().mouseWheel (palette.getCentre(), wheel);
        EXPECT_EQ (page().state().paletteScroll, page().state().paletteHeight - palette.getHeight());
        wheel.deltaY = 100.0f;
        page().mouseWheel (palette.getCentre(), wheel);
        EXPECT_EQ (page().state().paletteScroll, 0.0f);
        EXPECT_FALSE (page().mouseWheel (page().layout().subTilesRect().getCentre(), wheel)) << "outside the palette";
    }

    TEST_F (AlgoPageGestures, APressOnNothingTakesNoDragAndANoneTileDropClearsTheAxis)
    {
        // With no algorithm picked or selected the control area has no rows, so the press is
        // refused and nothing is committed.
        EXPECT_FALSE (gesture (page().layout().subTilesRect().getCentre()));
        EXPECT_TRUE (steps.isEmpty());

        placeAndSelect ("warp.gamma");
        // Puts a control on the axis first. Without it the name would be empty from the start and
        // the last check would pass even if the drop did nothing.
        page().assignControl (0, page().state().selectedUid, 0);
        steps.clear();
        const auto none = page().layout().tileRect (0).getCentre();
        const MouseScript script{ host, none, test::leftButton };
        ASSERT_TRUE (page().mouseDown (none, script.press()));
        const auto moved = none + juce::Point<float> (10.0f, 0.0f);
        page().mouseDrag (moved, script.event (moved, test::leftButton));
        EXPECT_EQ (page().dragLabel(), "NONE");
        EXPECT_TRUE (page().dropOnPad (0, false));
        page().mouseUp (moved, script.event (moved, test::leftButton));
        EXPECT_EQ (page().controlNameFor (0), "");
    }

    // The browser's rows under the pointer.
    class AlgoPageBrowserMouse : public AlgoPageGestures
    {
    protected:
        // Gives the pad's own folder one saved pad and two banks, with loaders that only log their
        // indices, then opens and paints the browser so that rows have positions. With withOther
        // set, the page also gets a second folder and names for both, which the navigation row
        // shows.
        void fill (bool withOther)
        {
            auto& own = page().ownFolder();
            own.listPads = [] { return std::vector<AlgoPage::PresetItem>{ { "Lead", "SYNC" } }; };
            own.loadPad = [this] (int i) { loads.add ("pad " + juce::String (i)); };
            own.listBanks = [] { return std::vector<AlgoPage::PresetItem>{ { "Alpha", {} }, { "Beta", {} } }; };
            // The bank index is ignored, so both banks list the same two names. With both
            // expanded, a search by name would find the first bank's row.
            own.listBankPads = [] (int) {
                return std::vector<AlgoPage::PresetItem>{ { "PAD 1", "SYNC" }, { "PAD 2", "LP" } };
            };
            own.loadBankPad = [this] (int b, int p)
            { loads.add ("bank " + juce::String (b) + " pad " + juce::String (p)); };
            own.loadBank = [this] (int b) { loads.add ("bank " + juce::String (b)); };
            if (withOther)
            {
                own.label = "TAME";
                own.title = "TAME PADS";
                page().otherFolder().title = "PADS";
                page().otherFolder().label = "All pads";
                page().otherFolder().listPads = [] { return std::vector<AlgoPage::PresetItem>{ { "Wide", {} } }; };
            }
            page().showBrowser (true);
            paint();
        }

        // Index of the first row whose text matches exactly. Headers are rows too and can be found
        // this way.
        int rowNamed (const juce::String& text)
        {
            for (size_t i = 0; i < page().state().browserItems.size(); ++i)
                if (page().state().browserItems[i].text == text)
                    return (int) i;
            ADD_FAILURE() << text;
            return -1;
        }

        juce::Point<float> rowPoint (const juce::String& text)
        {
            const auto row = page().layout().browserRowRect (rowNamed (text));
            // Ten pixels from the left edge keeps the point on the row's text and clear of the
            // load-all button at the right end of a bank row.
            return { row.getX() + 10.0f, row.getCentreY() };
        }

        juce::StringArray loads;
    };

    TEST_F (AlgoPageBrowserMouse, ABankClickShowsItsPadsASecondHidesThemAndReopeningKeepsThem)
    {
        fill (false);
        gesture (rowPoint ("Alpha"));
        // Closed, the list has 5 rows: Lead, the two banks and two more, the PADS header among
        // them. An open bank adds its two pads right below itself, which makes 7.
        EXPECT_EQ (page().state().browserItems.size(), 7u);
        EXPECT_EQ (page().state().browserItems[(size_t) rowNamed ("Alpha") + 1].text, "PAD 1");
        gesture (rowPoint ("Alpha"));
        EXPECT_EQ (page().state().browserItems.size(), 5u);
        gesture (rowPoint ("Beta"));
        page().showBrowser (false);
        page().showBrowser (true);
        EXPECT_EQ (page().state().browserItems.size(), 7u);
        // Open banks are remembered by name, so closing and reopening the browser brings Beta's
        // pads back without another click.
        EXPECT_EQ (page().state().expandedBanks, juce::StringArray ("Beta"));
        EXPECT_TRUE (loads.isEmpty());

        // A click on a saved pad or a bank's pad loads it; releasing on another row does nothing.
        paint();
        // Of the three gestures only the first and last load. The middle one is pressed on Lead
        // and released on Alpha, and neither loads nor logs. The last row is the second pad of
        // Beta, hence "bank 1 pad 1".
        gesture (rowPoint ("Lead"));
        const MouseScript script{ host, rowPoint ("Lead"), test::leftButton };
        page().mouseDown (rowPoint ("Lead"), script.press());
        page().mouseUp (rowPoint ("Alpha"), script.event (rowPoint ("Alpha"), test::leftButton));
        gesture (page().layout().browserRowRect ((int) page().state().browserItems.size() - 1).getCentre());
        EXPECT_EQ (loads, juce::StringArray ({ "pad 0", "bank 1 pad 1" }));
    }

    TEST_F (AlgoPageBrowserMouse, PressingLoadAllAndReleasingBesideItExpandsInsteadOfLoading)
    {
        fill (false);
        const int alpha = rowNamed ("Alpha");
        const auto button = page().layout().bankAllTileRect (alpha);
        ASSERT_FALSE (button.isEmpty());
        // The button lies inside the Alpha row, yet has its own help; the page has to test it
        // before the row.
        EXPECT_EQ (
            page().hoverHelp (button.getCentre()),
            "Load the whole bank\nAll four pads, with their algorithms\nand values. Untick pads you want to keep.");
        EXPECT_EQ (page().hoverHelp (rowPoint ("Alpha")),
                   "Alpha\nClick to show its four pads;\nload any one of them onto this pad.");
        EXPECT_EQ (page().hoverHelp (rowPoint ("Lead")),
                   "Lead\nClick, or drag onto the pad:\nthis pad takes its algorithms and values.");
        EXPECT_EQ (page().hoverHelp (rowPoint ("PADS")), "") << "headers have no help";
        const MouseScript script{ host, button.getCentre(), test::leftButton };
        ASSERT_TRUE (page().mouseDown (button.getCentre(), script.press()));
        EXPECT_TRUE (page().state().pressedItemButton);
        const auto beside = rowPoint ("Alpha");
        // A press on the button counts for it only if the release is there too. Released elsewhere
        // on the row, it acts as a click on the bank and expands it.
        page().mouseUp (beside, script.event (beside, test::leftButton));
        EXPECT_TRUE (loads.isEmpty());
        EXPECT_EQ (page().state().expandedBanks, juce::StringArray ("Alpha"));

        // The index found at the start still holds, because Alpha's pads were inserted below it.
        // The rectangle is queried again for the current layout.
        gesture (page().layout().bankAllTileRect (alpha).getCentre());
        EXPECT_EQ (loads, juce::StringArray ("bank 0"));

        // A saved pad dragged onto the pad loads through the drop; the load-all button never drags.
        loads.clear();
        const auto lead = rowPoint ("Lead");
        const MouseScript drag{ host, lead, test::leftButton };
        page().mouseDown (lead, drag.press());
        page().mouseDrag (lead + juce::Point<float> (0.0f, 30.0f),
                          drag.event (lead + juce::Point<float> (0.0f, 30.0f), test::leftButton));
        EXPECT_EQ (page().dragKind(), 2);
        EXPECT_EQ (page().dragLabel(), "Lead");
        EXPECT_TRUE (page().dropOnPad (0, false));
        // The drop has already loaded the pad, and the release back at the press point must not
        // count as a click: one entry in the log, not two.
        page().mouseUp (lead, drag.event (lead, test::leftButton));
        EXPECT_EQ (loads, juce::StringArray ("pad 0"));
    }

    TEST_F (AlgoPageBrowserMouse, TheNavigationRowFlipsBetweenTheFoldersAndExplainsItself)
    {
        fill (true);
        EXPECT_EQ (page().hoverHelp (rowPoint ("..")),
                   "..\nUp to every saved pad and bank:\nany of them loads onto this pad.");
        gesture (rowPoint (".."));
        EXPECT_TRUE (page().state().showingOtherFolder);
        // In the other folder, row 0 leads back and carries the label of the pad's own folder; the
        // title of the folder being shown follows as the header.
        EXPECT_EQ (page().state().browserItems[0].text, "TAME");
        EXPECT_EQ (page().state().browserItems[0].detail, "Back to TAME pads");
        EXPECT_EQ (page().state().browserItems[1].text, "PADS");
        EXPECT_EQ (page().hoverHelp (rowPoint ("TAME")), "TAME\nBack to this pad's own saved pads.");
        gesture (rowPoint ("TAME"));
        EXPECT_FALSE (page().state().showingOtherFolder);

        // Clicking a category row closes the browser.
        gesture (page().layout().railRowRect (0).getCentre());
        EXPECT_FALSE (page().isBrowserOpen());
    }

    TEST_F (AlgoPageGestures, HoverHelpNamesWhatIsUnderThePointer)
    {
        EXPECT_EQ (page().hoverHelp (page().layout().tileRect (0).getCentre()),
                   "None\nDrag onto the pad to clear the axis\nit lands on.");
        EXPECT_EQ (page().hoverHelp (page().layout().railRowRect (0).getCentre()),
                   "All algorithms\nEvery algorithm this side can hold,\ngrouped by category.");
        EXPECT_TRUE (
            page().hoverHelp (page().layout().railRowRect (1).getCentre()).endsWith ("\nShow only this category."));
        // The expected text is put together from the descriptor of whichever tile shows, so a
        // change in the palette's order doesn't break the check.
        const auto* tiled = page().layout().tileAlgo (visibleTile());
        ASSERT_NE (tiled, nullptr);
        EXPECT_EQ (page().hoverHelp (page().layout().tileRect (visibleTile()).getCentre()),
                   juce::String (tiled->caption) + "\nControls: " + AlgoPage::controlNames (*tiled) +
                       "\nClick: its controls. Drag onto the pad:\nlower triangle = X, upper = Y.");
        EXPECT_EQ (page().hoverHelp (page().layout().scrollBarRect().getCentre()),
                   "Scroll\nDrag the bar, or wheel\nover the algorithm bank.");
        EXPECT_EQ (page().hoverHelp (page().layout().subTilesRect().getCentre()), "");

        shaper::ui::AlgoPageTestAccess::state (page()).pendingAlgo = &desc ("warp.harmonic");
        EXPECT_EQ (page().hoverHelp (page().layout().setCardRect (0).getCentre()),
                   "Pair set\nLoads these two controls onto\nX and Y.\nClick, or drag onto the pad.");
        // Asking for help also records which set card is under the pointer, so hoverHelp is not a
        // pure query.
        EXPECT_EQ (page().state().hoverSet, 0);
        const auto row = page().layout().controlRowRect (0);
        // Two pixels below the row's top stays above the range band along its lower edge, so this
        // is the help for the row.
        EXPECT_TRUE (page()
                         .hoverHelp ({ row.getCentreX(), row.getY() + 2.0f })
                         .endsWith ("upper = Y; hold Ctrl for the CMD face.\nBottom strip: its range."));

        // Five algorithms on a ring: the pad card tells how many it keeps.
        ring ({ "warp.gamma", "warp.ripple", "warp.bounce", "warp.comb", "warp.gamma" });
        EXPECT_TRUE (page()
                         .hoverHelp (page().layout().faceCardRect (0).getCentre())
                         .endsWith ("\nClick: keeps 2 of 5 algorithms (the first in chain order)."));
        EXPECT_TRUE (page().hoverHelp (page().layout().faceCardRect (1).getCentre()).startsWith ("Ring"));
        // The side is a ring already, so its own card explains itself but offers no click.
        EXPECT_FALSE (page().hoverHelp (page().layout().faceCardRect (1).getCentre()).contains ("Click"));
    }
} // namespace
} // namespace shaper::ui
