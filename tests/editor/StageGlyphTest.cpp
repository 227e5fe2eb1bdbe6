/*
 * Tests the small stage grid glyph twice: alone, with a snapshot source and callbacks supplied by
 * the fixture, and inside a real editor. The glyph pulls a snapshot of its cells, and presses and
 * drags on it come back as clicks, walks to another stage, drag notices or a menu request. In the
 * standalone tests a walk writes the edited stage that the next pull reads, which closes the loop
 * the editor otherwise provides. Changes to the fixture's arrays reach the glyph only through a
 * pull.
 */
#include "ui/StageGlyph.h"
#include "editor/EditorFixture.h"
#include "editor/MenuItemTexts.h"
#include "editor/PixelProbe.h"
#include "ui/RepaintCounter.h"
#include "ui/skin/GlobalColours.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using Glyph = ui::StageGlyph;
    using Mods = juce::ModifierKeys;

    // A glyph on its own, fed from a grid of its own: every slot usable, the edited stage selected,
    // and the walks it asks for taken at once.
    class StageGlyphTest : public EditorFixture
    {
    protected:
        // The base fixture goes first because the glyph is built on its processor. The closing
        // pull gives the glyph a valid snapshot, so a later pull with nothing changed can be told
        // from a first one.
        void SetUp() override
        {
            EditorFixture::SetUp();
            glyph = std::make_unique<Glyph> (*processor);
            glyph->setBounds (0, 0, 53, 30);
            glyph->snapshotSource = [this] (Glyph::Snapshot& snapshot)
            {
                for (int stage = 0; stage < numStages; ++stage)
                {
                    auto& cell = snapshot.cells[(size_t) stage];
                    cell.usable = usable[(size_t) stage];
                    cell.exists = exists[(size_t) stage];
                    // Selection depends on the edited stage alone, so a stage can be selected
                    // without existing, and -1 selects none.
                    cell.selected = stage == edited;
                    cell.silent = silent[(size_t) stage];
                    cell.colour = colour;
                    cell.colourKey = "";
                    cell.name = stageLabel (stage);
                }
            };
            glyph->onClick = [this] { ++clicks; };
            glyph->onWalk = [this] (int stage)
            {
                walks.push_back (stage);
                // Takes the walk at once, as an editor would by selecting the stage.
                edited = stage;
            };
            glyph->onDragActive = [this] (bool on) { dragEvents.push_back (on); };
            glyph->onStageMenu = [this] { ++menus; };
            glyph->pullSnapshot();
        }

        // The glyph goes before the base fixture tears down the processor it refers to. The cursor
        // sink is installed globally but is a member of this fixture, so it must be uninstalled
        // before the fixture is destroyed.
        void TearDown() override
        {
            glyph.reset();
            ui::installCursorLockSink (nullptr);
            EditorFixture::TearDown();
        }

        // Each event is 20 ms later than the one before, while the press time stays at 1000. An
        // event counts as moved as soon as its position differs from the press position.
        juce::MouseEvent event (juce::Point<float> at, Mods mods, juce::Point<float> down, int clickCount = 1)
        {
            const auto time = juce::Time (1000 + (timeMs += 20));
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, glyph.get(), glyph.get(), time, down, juce::Time (1000), clickCount,
                                     at != down);
        }

        // A left press at the glyph's centre, a drag by (dx, dy) and a release there.
        void drag (float dx, float dy, Mods extra = {})
        {
            const juce::Point<float> start (26.0f, 15.0f);
            // The button is held during the press and the moves, and the release carries only the
            // extra keys, as a real release reports the button as gone.
            const Mods held (Mods::leftButtonModifier | extra.getRawFlags());
            glyph->mouseDown (event (start, held, start));
            // Four moves at a quarter, half, three quarters and the full offset, so a long drag
            // passes through slots on its way instead of jumping to the last.
            for (int i = 1; i <= 4; ++i)
                glyph->mouseDrag (event (start + juce::Point<float> (dx, dy) * ((float) i / 4.0f), held, start));
            glyph->mouseUp (event (start + juce::Point<float> (dx, dy), extra, start));
        }

        std::unique_ptr<Glyph> glyph;
        int edited = c1r1;
        // One flag per stage. The list must have numStages entries, as any left out would be false
        // and so unusable.
        std::array<bool, numStages> usable{ true, true, true, true, true, true, true, true, true, true, true, true };
        std::array<bool, numStages> exists{};
        std::array<bool, numStages> silent{};
        std::uint32_t colour = 0xff3cc8c8;
        int clicks = 0;
        int menus = 0;
        std::vector<int> walks;
        std::vector<bool> dragEvents;
        juce::int64 timeMs = 0;
        ui::CursorLockSink sink;
    };

    TEST_F (StageGlyphTest, AShortDragIsAClickAndARightPressOpensTheMenuOnly)
    {
        ui::installCursorLockSink (&sink);
        // Below the threshold the gesture stays a click: no walk, no drag notice and no cursor
        // lock.
        drag (20.0f, 20.0f); // 28.3 px: below 32
        EXPECT_EQ (clicks, 1);
        EXPECT_TRUE (walks.empty());
        EXPECT_TRUE (dragEvents.empty());
        EXPECT_EQ (sink.engageCount, 0);

        const juce::Point<float> at (10.0f, 10.0f);
        // The menu opens on a right press, and the release that follows must not count as a click.
        glyph->mouseDown (event (at, Mods (Mods::rightButtonModifier), at));
        glyph->mouseUp (event (at, {}, at));
        EXPECT_EQ (menus, 1);
        EXPECT_EQ (clicks, 1) << "a right press never arms";
    }

    // The offset is divided by 64 and rounded on each axis, then held inside the grid of four
    // columns and three rows. In the second row 900 / 64 gives 14 slots, which ends at column 4.
    // In the fourth, 100 px and 70 px give two columns and one row, from c2r2 to c4r3.
    TEST_F (StageGlyphTest, ADragWalksOneSlotPerSixtyFourPixelsAndStopsAtTheGridsEdge)
    {
        ui::installCursorLockSink (&sink);
        struct Row
        {
            int start;
            float dx, dy;
            int last; // -1: no walk
            Mods mods;
        };
        const Row rows[]{
            { c1r1, 100.0f, 0.0f, c3r1, {} },                          // round (100 / 64) = 2
            { c1r1, 900.0f, 0.0f, c4r1, {} },                          // beyond the grid: its edge
            { c1r1, 0.0f, -300.0f, -1, {} },                           // above row 1: stays, nothing
            { c2r2, 100.0f, 70.0f, c4r3, {} },                         // both axes
            { c2r2, 100.0f, 70.0f, c4r2, Mods (Mods::shiftModifier) }, // Shift: the larger axis only
            { c2r2, 40.0f, 40.0f, c3r2, Mods (Mods::shiftModifier) },  // a tie keeps x
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << stageLabel (row.start) << " " << row.dx << " " << row.dy);
            edited = row.start;
            // The glyph has to learn the new starting stage before the press, since the previous
            // row's walk left another one selected.
            glyph->pullSnapshot();
            walks.clear();
            dragEvents.clear();
            const int clicksBefore = clicks;
            drag (row.dx, row.dy, row.mods);
            if (row.last < 0)
                EXPECT_TRUE (walks.empty());
            else
            {
                ASSERT_FALSE (walks.empty());
                // Only the last walk is compared, because the moves in between walk too. In the
                // first row, 50 px already rounds to one slot, and the full 100 px to two.
                EXPECT_EQ (walks.back(), row.last);
            }
            // The notices come as a pair even in the row that walks nowhere, since passing the
            // threshold is what starts a drag.
            EXPECT_EQ (dragEvents, (std::vector<bool>{ true, false }));
            EXPECT_EQ (clicks, clicksBefore) << "a drag is no click";
        }
        // Every cursor lock taken must be given back, or the pointer would stay captured after a
        // drag.
        EXPECT_EQ (sink.engageCount, sink.releaseCount);
    }

    TEST_F (StageGlyphTest, AWalkSkipsUnusableSlotsAndTheEditedStage)
    {
        // The slot next to the start is unusable, and a walk onto it must be dropped, not sent on
        // to a neighbour.
        usable[(size_t) c2r1] = false;
        edited = c1r1;
        glyph->pullSnapshot();
        drag (64.0f, 0.0f); // exactly one slot: onto the unusable c2r1
        EXPECT_TRUE (walks.empty());
        drag (10.0f, 30.0f); // 31.6 px: a click, no walk
        EXPECT_TRUE (walks.empty());
        // 32 px is just enough for a drag, and 32 / 64 = 0.5 rounds to 0. Rounding halves up would
        // walk to c1r2, which is usable, and the check would fail.
        drag (0.0f, 32.0f); // half a slot rounds to even: onto the edited stage
        EXPECT_TRUE (walks.empty()) << "a walk onto the edited stage does nothing";
    }

    TEST_F (StageGlyphTest, ADoubleClickTogglesOnce)
    {
        const juce::Point<float> at (26.0f, 15.0f);
        const Mods left (Mods::leftButtonModifier);
        glyph->mouseDown (event (at, left, at, 1));
        glyph->mouseUp (event (at, {}, at, 1));
        // The second press carries a click count of 2 and is ignored. If it counted, a double
        // click would open the overview and close it again.
        glyph->mouseDown (event (at, left, at, 2));
        glyph->mouseUp (event (at, {}, at, 2));
        EXPECT_EQ (clicks, 1);
    }

    TEST_F (StageGlyphTest, PullsRepaintOnlyOnAChangeAndTheOverviewFlagRepaintsOnce)
    {
        glyph->setVisible (true);
        // Counting starts after the setup's pull, so the pull that follows has the same data to
        // compare with and must not repaint.
        auto& counter = countRepaints (*glyph);
        glyph->pullSnapshot();
        EXPECT_TRUE (counter.areas.empty()) << "unchanged";
        colour = 0xff4a8dff;
        glyph->pullSnapshot();
        EXPECT_EQ (counter.areas.size(), 1u);
        glyph->setOverviewOpen (true);
        // Repeating the same flag adds nothing: one repaint for the colour and one for the flag
        // make two.
        glyph->setOverviewOpen (true);
        EXPECT_EQ (counter.areas.size(), 2u);
        glyph->snapshotSource = nullptr;
        // Without a source the pull leaves the old snapshot alone, so nothing has changed and
        // nothing is drawn.
        glyph->pullSnapshot();
        EXPECT_EQ (counter.areas.size(), 2u) << "nothing without a source";
    }

    TEST_F (StageGlyphTest, PaintsTheSelectedCellOpaquePresentOnesDimAndSilentOnesStruck)
    {
        // Sets the default palette first, because the exact colours checked below depend on the
        // global colours, which another test may have changed.
        ui::skin::applyPaletteToGlobals (ui::skin::Palette{});
        exists[(size_t) c2r1] = true;
        exists[(size_t) c3r1] = true;
        silent[(size_t) c3r1] = true;
        // c1r1 is selected but not marked as existing, so the opaque fill must come from the
        // selection alone.
        edited = c1r1;
        glyph->pullSnapshot();
        auto image = blankImage (53, 30);
        {
            juce::Graphics g (image);
            glyph->paint (g);
        }
        // Columns and rows count from 1 here, as in the stage names: (3, 1) is c3r1.
        const auto centre = [] (int column, int row)
        { return Glyph::miniCell (53.0f, 30.0f, column, row).getCentre().toInt(); };
        const auto selected = centre (1, 1);
        EXPECT_EQ (pixelAt (image, selected.x, selected.y), 0xff3cc8c8u) << "the edited stage";
        const auto present = image.getPixelAt (centre (2, 1).x, centre (2, 1).y);
        EXPECT_EQ (present.getAlpha(), 0xff);
        // The upper bound shows that the cell is dimmed against the full 0xc8, and the lower one
        // that it still stands out from the plate's 0x30.
        EXPECT_LT (present.getGreen(), 0xc8) << "a present cell at alpha 0.4 over the plate";
        EXPECT_GT (present.getGreen(), 0x50);
        const auto absent = centre (4, 3);
        EXPECT_EQ (pixelAt (image, absent.x, absent.y), 0xff2a3039u) << "an absent cell is only outlined";
        const auto struck = image.getPixelAt (centre (3, 1).x, centre (3, 1).y);
        EXPECT_GT (struck.getRed(), struck.getBlue()) << "the amber stroke through a silent cell";

        // Each channel moves a fifth of the way to white, rounded down: for red, 42 + 213 / 5 =
        // 84, which is 0x54.
        EXPECT_EQ (Glyph::lifted (juce::Colour (0xff2a3039)).getARGB(), 0xff545960u);
        // Of the 53 x 30 area 4 px are taken off each dimension, then gaps of 1.5 px between the
        // cells. Height allows 23 / 3 = 7.67 and width 44.5 / 4 = 11.1, so the height decides.
        const auto cell = Glyph::miniCell (53.0f, 30.0f, 1, 1);
        EXPECT_FLOAT_EQ (cell.getWidth(), 23.0f / 3.0f) << "min ((26 - 3) / 3, (49 - 4.5) / 4)";
        // At 4 x 4 the same sum gives (0 - 3) / 3 = -1, so the lower limit is what keeps the size
        // positive.
        const auto tiny = Glyph::miniCell (4.0f, 4.0f, 4, 3);
        EXPECT_FLOAT_EQ (tiny.getWidth(), 2.0f) << "at least 2";
    }

    TEST_F (StageGlyphTest, TheTooltipNamesTheSelectedStage)
    {
        EXPECT_TRUE (glyph->getTooltip().startsWith ("**STAGES - C1R1:**"));
        edited = -1;
        glyph->pullSnapshot();
        EXPECT_TRUE (glyph->getTooltip().startsWith ("**STAGES - :**")) << "no stage: the name is empty";
        // The placeholder must be replaced even when there is no name to put in, or its raw text
        // would show in the tooltip.
        EXPECT_FALSE (glyph->getTooltip().contains ("{name}"));
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    using EditorStageGlyph = EditorFixture;

    // Press time and event time are equal and the click count is fixed at 1, so each press made
    // with this helper stands as a single click, however closely it follows another.
    juce::MouseEvent glyphEvent (juce::Component& glyph, juce::Point<float> at, juce::ModifierKeys mods,
                                 juce::Point<float> down)
    {
        const auto time = juce::Time (2000);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &glyph, &glyph, time, down, time, 1, at != down);
    }

    // Follows one editor through a click, a second click, a drag and a right press. The steps
    // build on each other: the overview must be unpinned before the drag, and the menu is compared
    // for the stage the drag reached.
    TEST_F (EditorStageGlyph, TheEditorsGlyphPinsTheOverviewWalksTheGridAndOpensTheStageMenu)
    {
        auto& shown = open();
        auto& glyph = shown.stagePanel().overview().getStageGlyph();
        glyph.pullSnapshot();
        ASSERT_TRUE (glyph.hasPulled());
        EXPECT_TRUE (glyph.getSnapshot().cells[(size_t) c2r2].selected);
        EXPECT_TRUE (glyph.getTooltip().startsWith ("**STAGES - C2R2:**"));

        const juce::Point<float> centre (10.0f, 10.0f);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        glyph.mouseDown (glyphEvent (glyph, centre, left, centre));
        glyph.mouseUp (glyphEvent (glyph, centre, {}, centre));
        EXPECT_TRUE (shown.stagePanel().overview().getStageOverview().isPinned());
        EXPECT_TRUE (shown.stagePanel().overview().isOverviewShown());
        EXPECT_TRUE (glyph.isOverviewOpen());
        glyph.mouseDown (glyphEvent (glyph, centre, left, centre));
        glyph.mouseUp (glyphEvent (glyph, centre, {}, centre));
        EXPECT_FALSE (shown.stagePanel().overview().getStageOverview().isPinned());
        EXPECT_FALSE (glyph.isOverviewOpen());

        glyph.mouseDown (glyphEvent (glyph, centre, left, centre));
        // One move is enough: 70 / 64 rounds to one slot, from c2r2 to c3r2. The selection is
        // checked before the release, so the walk must happen during the drag.
        glyph.mouseDrag (glyphEvent (glyph, centre + juce::Point<float> (70.0f, 0.0f), left, centre));
        EXPECT_EQ (shown.getEditorState().editedStage(), c3r2);
        EXPECT_TRUE (shown.stagePanel().overview().isOverviewShown()) << "shown while the drag lasts";
        EXPECT_EQ (shown.stagePanel().overview().getStageOverview().getOpacity(), ui::StageOverview::dragOnlyOpacity);
        EXPECT_TRUE (glyph.getSnapshot().cells[(size_t) c3r2].selected) << "pulled after the walk";
        glyph.mouseUp (glyphEvent (glyph, centre + juce::Point<float> (70.0f, 0.0f), {}, centre));
        // The overview was shown only for the drag, so it goes with the release, whereas a pinned
        // one stays until the next click.
        EXPECT_FALSE (shown.stagePanel().overview().isOverviewShown());
        EXPECT_FALSE (shown.stagePanel().overview().getStageOverview().isPinned()) << "a drag pins nothing";

        std::vector<juce::StringArray> captured;
        // Collects the item texts of each menu the editor opens, so the test can compare them
        // without handling a popup.
        shown.menus().setMenuCapture ([&captured] (const juce::StringArray& texts) { captured.push_back (texts); });
        glyph.mouseDown (
            glyphEvent (glyph, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), centre));
        ASSERT_EQ (captured.size(), 1u);
        // The expected texts are built for c3r2, which shows that the menu follows the walked
        // selection and not the stage the editor opened with.
        EXPECT_EQ (captured[0], menuItemTexts (shown.stagePanel().buildStageMenu (c3r2)));
    }
} // namespace
} // namespace shaper::test
