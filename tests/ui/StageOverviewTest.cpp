/*
 * Checks the stage overview: snapshot comparison, send keys, geometry, hit testing, tooltips,
 * mouse gestures and painting. OverviewHost feeds it from a snapshot the test edits; an edit takes
 * effect once pullSnapshot copies it across. Gestures come from hand-made mouse events, and the
 * callbacks log what was asked without changing the source. Paint tests render before and after
 * one change and compare pixels at points taken from the overview's own geometry. Calls that take
 * a column and row count from 1, while send keys count from 0.
 */
#include "ui/StageOverview.h"
#include "editor/PixelProbe.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/DefaultStageColour.h"
#include "ui/RepaintCounter.h"
#include "ui/SliderTestSupport.h"
#include "ui/StageSendLayer.h"
#include "ui/help/TooltipTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// JUCE's plugin factory, declared here so the host can make a processor. It hands over ownership
// of a new object, which the host takes in a unique_ptr.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    using Overview = ui::StageOverview;
    using Snapshot = Overview::Snapshot;

    // An overview of a given size over a processor it never reads, fed from a snapshot the test
    // owns; the callbacks record what the overview asked.
    struct OverviewHost
    {
        // Must stay above the overview: members are built in this order and destroyed in reverse,
        // and the overview is constructed with a reference to the processor.
        std::unique_ptr<ShaperAudioProcessor> processor{ static_cast<ShaperAudioProcessor*> (createPluginFilter()) };
        Overview overview{ *processor };
        Snapshot source;
        int pulls = 0;
        std::vector<juce::String> calls;
        std::vector<std::pair<Overview::SendKey, float>> values;

        explicit OverviewHost (int width = 400, int height = 300)
        {
            overview.setSize (width, height);
            // The overview pulls a copy of source on demand, so changing source alone leaves what
            // it shows and hit-tests as it was.
            overview.snapshotSource = [this] (Snapshot& s)
            {
                ++pulls;
                s.copyFrom (source);
            };
            // The stage callbacks write to one list as a verb and the stage index, so a test
            // compares the whole sequence and catches an extra call.
            overview.onStageClicked = [this] (int s) { calls.push_back ("click " + juce::String (s)); };
            overview.onStageDoubleClicked = [this] (int s) { calls.push_back ("double " + juce::String (s)); };
            overview.onDeleteStage = [this] (int s) { calls.push_back ("delete " + juce::String (s)); };
            overview.onStageMenu = [this] (int s) { calls.push_back ("menu " + juce::String (s)); };
            overview.onCreateStage = [this] (int s) { calls.push_back ("create " + juce::String (s)); };
            overview.onLinkStage = [this] (int s) { calls.push_back ("link " + juce::String (s)); };
            // Values go to a list of their own, with their key, so the number of writes in a drag
            // can be counted apart from the begin and end entries.
            overview.onSendValue = [this] (int a, int b, int c, float v) { values.push_back ({ { a, b, c }, v }); };
            overview.onSendGesture = [this] (int a, int b, int c, bool start) {
                calls.push_back ((start ? "begin " : "end ") + Overview::SendKey{ a, b, c }.paramId());
            };
            // Logs the dragged stage and the copy flag; the drop point is left out, so the target
            // is not part of what these tests check.
            overview.onStageDropped = [this] (int s, juce::Point<float>, bool copy)
            { calls.push_back ("drop " + juce::String (s) + (copy ? " copy" : "")); };
        }

        // Sets the two flags on all cells and pulls at once. Other fields of source, such as band
        // counts, are kept and go across with the same pull.
        void makeAllUsable (bool exist)
        {
            for (auto& cell : source.cells)
            {
                cell.usable = true;
                cell.exists = exist;
            }
            overview.pullSnapshot();
        }

        // Uses the plate and not the full cell, whose centre would be lower because of the caption
        // strip.
        juce::Point<float> centreOf (int stage) const
        {
            return overview.plateBounds (stageColumnDigit (stage), stageRowDigit (stage)).getCentre();
        }

        // Each helper makes a new script, so drag and release must be given the same starting
        // point as the press for their events to agree on where the mouse went down.
        void press (juce::Point<float> at, juce::ModifierKeys mods)
        {
            const MouseScript script{ overview, at, mods };
            overview.mouseDown (script.press());
        }
        void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods)
        {
            const MouseScript script{ overview, from, mods };
            overview.mouseDrag (script.event (to, mods));
        }
        void release (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods)
        {
            const MouseScript script{ overview, from, mods };
            // On release the button is taken out of the modifiers while keys such as alt stay, so
            // the overview can still read them to choose between move and copy.
            overview.mouseUp (script.event (to, mods.withoutMouseButtons()));
        }
    };

    // Adds keyboard flags to the left button; with no argument it is a plain left press.
    juce::ModifierKeys left (int extra = 0)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra);
    }

    //==============================================================================
    TEST (StageOverviewSnapshot, DefaultsEqualityAndCopy)
    {
        const Snapshot fresh;
        for (const auto& cell : fresh.cells)
        {
            EXPECT_FALSE (cell.usable);
            EXPECT_FALSE (cell.exists);
            EXPECT_EQ (cell.colour, 0xff8a9199u);
            EXPECT_STREQ (cell.colourKey, "stage.cell.grid");
        }
        for (const int bands : fresh.bandCounts)
            EXPECT_EQ (bands, 1);
        // An index of 12 gets the same grey that a fresh cell starts with.
        EXPECT_EQ (ui::defaultStageColour (12), 0xff8a9199u);
        EXPECT_EQ (ui::defaultStageColour (c1r1), 0xffff6b66u);
        EXPECT_EQ (ui::defaultStageColour (c4r3), 0xff6824a3u);

        Snapshot a;
        a.cells[c2r2].curve[7] = 0.5f; // the cell is absent: its curve is not compared
        EXPECT_TRUE (a.sameAs (fresh));
        a.cells[c2r2].exists = true;
        Snapshot b;
        b.copyFrom (a);
        EXPECT_TRUE (a.sameAs (b));
        // The same index was ignored above while the cell was absent; with exists set on both
        // sides it decides the result.
        b.cells[c2r2].curve[7] = 0.25f;
        EXPECT_FALSE (a.sameAs (b)) << "a present cell's curve counts";

        Snapshot withNaN;
        // NaN compares unequal even to itself, so a snapshot holding one counts as changed against
        // its own copy.
        withNaN.cells[c3r1].level = std::numeric_limits<float>::quiet_NaN();
        Snapshot copy;
        copy.copyFrom (withNaN);
        EXPECT_FALSE (withNaN.sameAs (copy)) << "a NaN level never equals";

        // An array of its own has the same text at another address, so equality here would mean
        // the text was compared instead of the pointer.
        const char otherKey[] = "stage.cell.grid";
        Snapshot keyed;
        keyed.cells[0].colourKey = otherKey;
        EXPECT_FALSE (keyed.sameAs (fresh)) << "keys compare by identity";

        Snapshot sendChanged;
        sendChanged.busSends[1][2] = 0.1f;
        EXPECT_FALSE (sendChanged.sameAs (fresh));
    }

    // A key is { column, sending row, receiving row }, from 0, while the digits in the id count
    // from 1: { 2, 1, 0 } is s3r2_to_r1. A last number of 3 is the bus. Column 3 stands for the
    // outputs, as in out_r2, and 4 for the input feeds, as in in_r3.
    TEST (StageOverviewSnapshot, SendKeysAndSlots)
    {
        struct Case
        {
            Overview::SendKey key;
            const char* id;
        };
        const Case cases[]{ { { 0, 0, 2 }, "s1r1_to_r3" },  { { 2, 1, 0 }, "s3r2_to_r1" },
                            { { 1, 2, 3 }, "s2r3_to_bus" }, { { 3, 1, 0 }, "out_r2" },
                            { { 4, 0, 2 }, "in_r3" },       { { 4, 0, 3 }, "in_bus" } };
        Snapshot s;
        // Each key writes its own mark, 0.05, 0.10 and so on to 0.30, so a key that leads to the
        // wrong slot shows up as a wrong number and not just a missing one.
        float mark = 0.05f;
        for (const auto& c : cases)
        {
            EXPECT_EQ (c.key.paramId(), c.id);
            // sendValueSlot returns a reference into the snapshot, so one key type reaches the
            // separate arrays for row sends, bus sends and inputs.
            s.sendValueSlot (c.key) = mark;
            mark += 0.05f;
        }
        EXPECT_FLOAT_EQ (s.sends[0][0][2], 0.05f);
        EXPECT_FLOAT_EQ (s.sends[2][1][0], 0.10f);
        EXPECT_FLOAT_EQ (s.busSends[1][2], 0.15f);
        EXPECT_FLOAT_EQ (s.sends[3][1][0], 0.20f);
        EXPECT_FLOAT_EQ (s.inputSends[2], 0.25f);
        EXPECT_FLOAT_EQ (s.inputBusSend, 0.30f);
    }

    //==============================================================================
    TEST (StageOverviewGeometry, FourHundredByThreeHundred)
    {
        OverviewHost host;
        auto& o = host.overview;
        EXPECT_NEAR (o.cellSize(), 70.18f, 1.0e-4f);
        EXPECT_NEAR (o.rowGap(), 11.865f, 1.0e-4f);
        // Neighbouring columns are 70.18 + 38.76 = 108.94 apart, and rows 84.18 + 11.865 = 96.045
        // apart.
        const float xs[]{ 1.5f, 110.44f, 219.38f, 328.32f };
        const float ys[]{ 11.865f, 107.91f, 203.955f };
        for (int c = 1; c <= 4; ++c)
            for (int r = 1; r <= 3; ++r)
            {
                const auto cell = o.cellBounds (c, r);
                EXPECT_NEAR (cell.getX(), xs[c - 1], 1.0e-3f) << c;
                EXPECT_NEAR (cell.getY(), ys[r - 1], 1.0e-3f) << r;
                // A cell is the square plate plus a 14 px strip for its caption.
                EXPECT_NEAR (cell.getHeight(), 70.18f + 14.0f, 1.0e-3f);
            }
        const auto plate = o.plateBounds (1, 1);
        EXPECT_NEAR (plate.getWidth(), 70.18f, 1.0e-3f);
        EXPECT_NEAR (o.captionBounds (1, 1).getY(), 11.865f + 70.18f + 1.0f, 1.0e-3f);
        // Port 2 lies below the plate, half a pixel plus 12 px past its height, so ports are not
        // confined to the plate's own area.
        EXPECT_NEAR (o.outputPort (2, 1, 2).y, 11.865f + 0.5f + 70.18f + 12.0f, 1.0e-3f);
        EXPECT_NEAR (o.outputPort (4, 1, 2).y, o.outputPort (4, 1, 1).y, 1.0e-6f)
            << "column 4 has its middle output only";
        EXPECT_NEAR (o.inputPort (1, 3, 0).y, o.inputPort (1, 3, 1).y, 1.0e-6f) << "column 1 has its middle input only";
    }

    // With no room left the cell size stops at 8 and the other sizes must not turn negative. The
    // 60 by 400 case shows that a narrow width is enough to reach the floor, however tall the
    // overview is.
    TEST (StageOverviewGeometry, TinySizesKeepTheirFloors)
    {
        for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (20, 10), juce::Point<int> (60, 400) })
        {
            OverviewHost host (size.x, size.y);
            auto& o = host.overview;
            EXPECT_FLOAT_EQ (o.cellSize(), 8.0f);
            EXPECT_GE (o.rowGap(), 0.0f);
            for (int c = 1; c <= 4; ++c)
                for (int r = 1; r <= 3; ++r)
                {
                    EXPECT_GE (o.plateBounds (c, r).getWidth(), 4.0f);
                    EXPECT_GE (o.bodyBounds (c, r).getWidth(), 0.0f);
                    EXPECT_GE (o.cellBounds (c, r).getWidth(), 0.0f);
                }
        }
    }

    // A cell includes its left and top edges and excludes the right and bottom ones, so a point on
    // a shared border belongs to one cell alone.
    TEST (StageOverviewGeometry, EdgesBelongToTheNextCellOrNone)
    {
        OverviewHost host;
        auto& o = host.overview;
        const auto cell = o.cellBounds (1, 1);
        EXPECT_EQ (o.stageAt (cell.getTopLeft()), c1r1);
        EXPECT_EQ (o.stageAt ({ cell.getRight() - 0.01f, cell.getBottom() - 0.01f }), c1r1)
            << "the caption belongs to it";
        EXPECT_EQ (o.stageAt ({ cell.getRight(), cell.getY() + 5.0f }), -1) << "the right edge is the gap's";
        EXPECT_EQ (o.stageAt ({ cell.getX() + 5.0f, cell.getBottom() }), -1);
        // With no gap (rows touching), the bottom edge is the next row's.
        OverviewHost tight (400, 3 * (70 + 14) - 6);
        const auto upper = tight.overview.cellBounds (2, 1);
        EXPECT_NEAR (tight.overview.rowGap(), 0.0f, 1.0e-6f);
        EXPECT_EQ (tight.overview.stageAt ({ upper.getCentreX(), upper.getBottom() }), c2r2);
    }

    TEST (StageOverviewGeometry, HitTestOrderBusKnobsThenStripsThenPorts)
    {
        OverviewHost host;
        auto& o = host.overview;
        // The index is the column less one: column 2 is split into three bands, which puts a bus
        // between columns 1 and 2. Without it there would be no bus knobs or strips to hit.
        host.source.bandCounts = { 1, 3, 1, 1 };
        host.makeAllUsable (true);

        // A bus knob sits on the right edge of plate (1, r), where column 1's output ports are.
        const auto knob = o.busKnobCentre (1, 1);
        const auto knobHit = o.hitTestSend (knob);
        // The key names the bus send of column 1, row 1, which shows that the knob is tried before
        // the output ports in the same place. Direction 1 is the sending side and -1 the receiving
        // side.
        EXPECT_EQ (knobHit.key, (Overview::SendKey{ 0, 0, 3 }));
        EXPECT_EQ (knobHit.direction, 1);

        const auto strip = o.busStripBounds (2, 1);
        const auto stripHit = o.hitTestSend (strip.getCentre());
        EXPECT_EQ (stripHit.key, (Overview::SendKey{ 0, 1, 3 }));
        EXPECT_EQ (stripHit.direction, -1);
        EXPECT_EQ (stripHit.column, 1);
        EXPECT_EQ (stripHit.row, 2);

        const auto port = o.hitTestSend (o.outputPort (1, 2, 2));
        EXPECT_EQ (port.key, (Overview::SendKey{ 0, 1, 2 }));
        const auto input = o.hitTestSend (o.inputPort (3, 1, 2));
        // The port of a receiving cell names its sender: port 2 of column 3, row 1 is the send
        // from column 2, row 3 into row 1.
        EXPECT_EQ (input.key, (Overview::SendKey{ 1, 2, 0 }));
        EXPECT_EQ (input.direction, -1);
        const auto feed = o.hitTestSend (o.inputPort (1, 3, 1));
        // Column 1 has no stage before it, so its inputs map to the plugin input's sends, key 4.
        EXPECT_EQ (feed.key, (Overview::SendKey{ 4, 0, 2 }));
        // The middle of a plate belongs to the stage, so no send is found and the key is invalid.
        EXPECT_FALSE (o.hitTestSend (o.plateBounds (2, 2).getCentre()).key.isValid());
    }

    //==============================================================================
    TEST (StageOverviewTooltip, ByWhatIsUnderThePointer)
    {
        // Three cells are given three states: c1r1 is present and named, c2r1 is usable but empty,
        // and c3r3 keeps the default, not usable, which gives the band row text.
        OverviewHost host;
        host.source.cells[c1r1] = {};
        host.source.cells[c1r1].usable = true;
        host.source.cells[c1r1].exists = true;
        host.source.cells[c1r1].name = "C1R1";
        host.source.cells[c2r1].usable = true;
        host.overview.pullSnapshot();
        auto& o = host.overview;
        struct Case
        {
            juce::Point<float> at;
            juce::String text;
        };
        const Case cases[]{
            { { 399.0f, 299.0f }, ui::tooltipText ("stageOverview.tooltip") },
            { host.centreOf (c1r1), ui::tooltipTextWith ("stageOverview.cell.tooltip", { { "name", "C1R1" } }) },
            { host.centreOf (c2r1),
              ui::tooltipTextWith ("stageOverview.empty.tooltip", { { "column", "2" }, { "row", "1" } }) },
            { host.centreOf (c3r3),
              ui::tooltipTextWith ("stageOverview.bandRow.tooltip", { { "column", "3" }, { "row", "3" } }) },
        };
        for (const auto& c : cases)
            EXPECT_EQ (o.tooltipAt (c.at), c.text);
        // The cases above compare with the tooltip table itself; this fixes the wording of one
        // entry.
        EXPECT_EQ (ui::tooltipText ("stageOverview.tooltip"),
                   "**STAGE OVERVIEW:** every stage slot at once - its curve, and the sends that join them.\n"
                   "Signal runs left to right; a dashed fork is the band split.");
    }

    //==============================================================================
    TEST (StageOverviewGestures, ClicksCreateAndLinkByModifiers)
    {
        OverviewHost host;
        // All slots are empty except c2r2, so the same modifiers can be tried on a present and an
        // absent stage.
        host.makeAllUsable (false);
        host.source.cells[c2r2].exists = true;
        host.overview.pullSnapshot();
        const auto present = host.centreOf (c2r2);
        const auto absent = host.centreOf (c3r1);

        struct Case
        {
            juce::Point<float> at;
            int mods;
            const char* expected;
        };
        const juce::String c2r2Text (c2r2), c3r1Text (c3r1);
        // Ctrl creates where there is no stage but is a plain click where there is one; alt with
        // shift links from an empty slot.
        const Case cases[]{ { present, 0, "click " },
                            { present, juce::ModifierKeys::ctrlModifier, "click " },
                            { absent, juce::ModifierKeys::ctrlModifier, "create " },
                            { absent, juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier, "link " } };
        for (const auto& c : cases)
        {
            host.calls.clear();
            host.press (c.at, left (c.mods));
            // Press and release are both sent before the count is checked, so a gesture that
            // reported on both would log two entries and fail.
            host.release (c.at, c.at, left (c.mods));
            const int stage = host.overview.stageAt (c.at);
            ASSERT_EQ (host.calls.size(), 1u) << c.expected;
            EXPECT_EQ (host.calls[0], c.expected + juce::String (stage));
        }

        // A small move is still a click; more than 5 px is a drag that drops.
        host.calls.clear();
        host.press (present, left());
        host.drag (present, present + juce::Point<float> (5.0f, 0.0f), left());
        host.release (present, present + juce::Point<float> (5.0f, 0.0f), left());
        EXPECT_EQ (host.calls, (std::vector<juce::String>{ "click " + c2r2Text }));
        host.calls.clear();
        host.press (present, left());
        // One pixel past the threshold. From here until the release, draggedStage names the stage
        // being carried.
        host.drag (present, present + juce::Point<float> (6.0f, 0.0f), left());
        EXPECT_EQ (host.overview.draggedStage(), c2r2);
        // Alt is held for the release and not for the press or drag, so the copy flag must come
        // from the state at the drop.
        host.release (present, absent, left (juce::ModifierKeys::altModifier));
        // The click is logged before the drop: a drag that starts on a stage reports its click as
        // well.
        EXPECT_EQ (host.calls, (std::vector<juce::String>{ "click " + c2r2Text, "drop " + c2r2Text + " copy" }));
        EXPECT_EQ (host.overview.draggedStage(), -1);
    }

    TEST (StageOverviewGestures, DoubleClicksAndRightClicks)
    {
        OverviewHost host;
        host.makeAllUsable (true);
        // The cell still has exists set, so it is the usable flag alone that makes the
        // double-click below do nothing.
        host.source.cells[c3r3].usable = false;
        host.overview.pullSnapshot();
        const MouseScript on{ host.overview, host.centreOf (c1r1), left() };
        host.overview.mouseDoubleClick (on.press());
        // Shift turns the double-click into a delete.
        const MouseScript shifted{ host.overview, host.centreOf (c1r1), left (juce::ModifierKeys::shiftModifier) };
        host.overview.mouseDoubleClick (shifted.press());
        const MouseScript band{ host.overview, host.centreOf (c3r3), left() };
        host.overview.mouseDoubleClick (band.press());
        host.press (host.centreOf (c4r2), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        // Three entries for four gestures: the unusable cell adds none, and the right press gives
        // a menu without a click.
        EXPECT_EQ (host.calls,
                   (std::vector<juce::String>{ "double " + juce::String (c1r1), "delete " + juce::String (c1r1),
                                               "menu " + juce::String (c4r2) }));
    }

    TEST (StageOverviewGestures, SendDragsFromTheirStartValues)
    {
        OverviewHost host;
        host.makeAllUsable (true);
        // Three different start values in one row, 0.25, 0.5 and 0, show whether a group drag
        // moves each send from its own start or sets them alike.
        host.source.sends[0][1][0] = 0.25f;
        host.source.sends[0][1][1] = 0.5f;
        host.source.bandCounts = { 1, 3, 1, 1 };
        host.overview.pullSnapshot();
        auto& o = host.overview;

        struct Case
        {
            juce::Point<float> at;
            int mods;
            std::vector<Overview::SendKey> keys;
        };
        // Shift widens a drag to the related ports: on an output, the sends of that row; on an
        // input, the sends arriving at that row; on column 1's inputs, the three input feeds. A
        // bus knob moves alone even with shift.
        const Case cases[]{
            { o.outputPort (1, 2, 2), juce::ModifierKeys::shiftModifier, { { 0, 1, 0 }, { 0, 1, 1 }, { 0, 1, 2 } } },
            { o.outputPort (1, 2, 2), 0, { { 0, 1, 2 } } },
            { o.busKnobCentre (1, 3), juce::ModifierKeys::shiftModifier, { { 0, 2, 3 } } },
            { o.inputPort (3, 2, 0), juce::ModifierKeys::shiftModifier, { { 1, 0, 1 }, { 1, 1, 1 }, { 1, 2, 1 } } },
            { o.inputPort (1, 1, 1), juce::ModifierKeys::shiftModifier, { { 4, 0, 0 }, { 4, 0, 1 }, { 4, 0, 2 } } },
        };
        for (const auto& c : cases)
        {
            host.values.clear();
            host.calls.clear();
            host.press (c.at, left (c.mods));
            host.drag (c.at, c.at + juce::Point<float> (0.0f, -30.0f), left (c.mods));
            // Has to hold before the loop, which indexes the recorded values by key.
            ASSERT_EQ (host.values.size(), c.keys.size());
            for (size_t i = 0; i < c.keys.size(); ++i)
            {
                EXPECT_EQ (host.values[i].first, c.keys[i]);
                // 30 px up is 30 / 120 = 0.25 of the range, added to each start value: 0.25, 0.5
                // and 0 become 0.5, 0.75 and 0.25. The source stays as it was, so the second case
                // expects 0.25 again and not 0.5.
                EXPECT_FLOAT_EQ (host.values[i].second, std::min (host.source.sendValueSlot (c.keys[i]) + 0.25f, 1.0f));
            }
            host.release (c.at, c.at, left (c.mods));
            EXPECT_EQ (host.calls.size(), 2 * c.keys.size()) << "each gesture begun and ended once";
        }

        // 120 px up from 0 gives 1, more keeps 1, down keeps 0.
        const auto port = o.outputPort (2, 1, 0);
        // The passes use one port and begin again from the source's 0. If the last one began at
        // the 1 left by the pass before, 40 px down would give about 0.67 and not 0.
        for (const auto& [dy, expected] : { std::pair{ -120.0f, 1.0f }, { -200.0f, 1.0f }, { 40.0f, 0.0f } })
        {
            host.values.clear();
            host.press (port, left());
            host.drag (port, port + juce::Point<float> (0.0f, dy), left());
            ASSERT_EQ (host.values.size(), 1u);
            EXPECT_FLOAT_EQ (host.values[0].second, expected) << dy;
            // Read from the overview's own snapshot with no pull in between; the recording
            // callback does not write the value back.
            EXPECT_FLOAT_EQ (o.getSnapshot().sends[1][0][0], expected) << "the knob follows at once";
            host.release (port, port, left());
        }
    }

    TEST (StageOverviewGestures, TheSendLayerTakesOnlyKnobsInItsMargin)
    {
        juce::Component parent;
        OverviewHost host;
        // Declared after the host because it refers to the overview, and so it is destroyed first.
        ui::StageSendLayer layer (host.overview);
        parent.setSize (600, 500);
        parent.addAndMakeVisible (host.overview);
        parent.addAndMakeVisible (layer);
        host.overview.setBounds (50, 50, 400, 300);
        // Called after the overview has its final bounds. The layer reaches 17 px past it on each
        // side: 50 - 17 = 33 and 400 + 2 * 17 = 434.
        layer.followOverview();
        EXPECT_EQ (layer.getBounds(), juce::Rectangle<int> (33, 33, 434, 334));
        host.makeAllUsable (true);
        // Column 1 is split, which puts a bus knob on the overview's left edge; half of it would
        // lie outside the overview, where the layer has to take the mouse.
        host.source.bandCounts = { 2, 1, 1, 1 };
        host.overview.pullSnapshot();
        const auto knob = host.overview.busKnobCentre (0, 2); // on the overview's left edge
        const int margin = ui::StageSendLayer::margin;
        EXPECT_FALSE (layer.hitTest (margin + 10, margin + 10)) << "inside the overview";
        // The layer's coordinates are the overview's shifted by the margin. 8 px left of the
        // knob's centre falls in the margin and still on the knob.
        EXPECT_TRUE (layer.hitTest (margin + (int) knob.x - 8, margin + (int) knob.y));
        EXPECT_FALSE (layer.hitTest (2, 2)) << "a margin press off the knobs passes";
    }

    //==============================================================================
    juce::Image render (Overview& o)
    {
        auto image = blankImage (o.getWidth(), o.getHeight());
        juce::Graphics g (image);
        o.paintEntireComponent (g, false);
        return image;
    }

    TEST (StageOverviewPaint, CellsWiresAndBuses)
    {
        OverviewHost host;
        auto& o = host.overview;
        host.makeAllUsable (false);
        host.source.cells[c2r2].selected = true;
        host.source.cells[c2r2].colour = 0xffff0000u;
        host.source.cells[c2r2].name = "C2R2";
        o.pullSnapshot();
        auto image = render (o);
        const auto body = o.bodyBounds (2, 2);
        // The dashed outline of an empty selected slot: its red at alpha 0.9 somewhere on the top edge.
        int reddest = 0;
        // The outline is dashed, so one fixed pixel could fall in a gap; the reddest along the
        // edge is used instead. The 4 px at each end keep the corners out.
        for (int x = (int) body.getX() + 4; x < (int) body.getRight() - 4; ++x)
            reddest =
                std::max (reddest, (int) juce::Colour (pixelAt (image, x, (int) std::round (body.getY()))).getRed());
        EXPECT_GT (reddest, 180);
        const auto ring = o.plateBounds (2, 2);
        EXPECT_GT (
            juce::Colour (pixelAt (image, (int) ring.getCentreX(), (int) std::round (ring.getY() - 1.0f))).getRed(),
            200)
            << "the selection ring";
        const auto caption = o.captionBounds (2, 2);
        bool captionInk = false;
        // Letters cover few pixels and their place depends on the font, so the strip is searched
        // until one clearly red pixel turns up.
        for (int x = (int) caption.getX() + 4; x < (int) caption.getRight() - 4 && !captionInk; ++x)
            for (int y = (int) caption.getY() + 1; y < (int) caption.getY() + 10; ++y)
                captionInk = captionInk || juce::Colour (pixelAt (image, x, y)).getRed() > 200;
        EXPECT_TRUE (captionInk);

        // Flows: 0 draws no wire, 1.7 like 1.
        const juce::Point<int> midWire ((int) ((o.outputPort (1, 1, 0).x + o.inputPort (2, 1, 0).x) / 2),
                                        (int) o.outputPort (1, 1, 0).y);
        // Taken while the flow is 0, so it is the bare ground that the wire is compared with.
        const auto ground = pixelAt (image, midWire.x, midWire.y);
        host.source.flows[0][0][0] = 1.0f;
        o.pullSnapshot();
        const auto one = pixelAt (render (o), midWire.x, midWire.y);
        EXPECT_NE (one, ground);
        host.source.flows[0][0][0] = 1.7f;
        o.pullSnapshot();
        // Equal pixels mean that a flow above 1 is drawn as if it were 1.
        EXPECT_EQ (pixelAt (render (o), midWire.x, midWire.y), one);

        // One band: no bus; a split column 1 shows its bus box.
        host.source.bandCounts = { 1, 1, 1, 1 };
        // The picture without a bus is taken first, and the box's place is asked for once the
        // column is split, so the same pixel can be read from both.
        o.pullSnapshot();
        const auto withoutBus = render (o);
        host.source.bandCounts = { 2, 1, 1, 1 };
        o.pullSnapshot();
        const auto box = o.busBoxBounds (1);
        const auto withBus = render (o);
        EXPECT_NE (pixelAt (withBus, (int) box.getCentreX(), (int) box.getBottom() - 2),
                   pixelAt (withoutBus, (int) box.getCentreX(), (int) box.getBottom() - 2));
    }

    // The two marks are separate: a link state brings the dot, and a link colour adds the ring
    // around the plate.
    TEST (StageOverviewPaint, LinkMarks)
    {
        OverviewHost host;
        auto& o = host.overview;
        host.makeAllUsable (true);
        const auto plain = render (o);
        const auto plate = o.plateBounds (1, 1);
        // 6 px in from the plate's right edge and 7 px below the plate, halfway down the 14 px
        // caption strip. The plate is square, so its width serves as its height.
        const juce::Point<int> dot ((int) (plate.getX() + plate.getWidth() - 6.0f),
                                    (int) (plate.getY() + plate.getWidth() + 7.0f));
        // 3.5 px above the plate, outside the cell's own drawing, where a ring would cross the
        // middle of the top side.
        const juce::Point<int> ringPoint ((int) plate.getCentreX(), (int) std::round (plate.getY() - 3.5f));

        host.source.cells[c1r1].linkState = 1;
        o.pullSnapshot();
        const auto dotOnly = render (o);
        EXPECT_NE (pixelAt (dotOnly, dot.x, dot.y), pixelAt (plain, dot.x, dot.y)) << "the dot";
        EXPECT_EQ (pixelAt (dotOnly, ringPoint.x, ringPoint.y), pixelAt (plain, ringPoint.x, ringPoint.y)) << "no ring";

        // The link state stays at 1, so the colour is the one thing that changed since the last
        // image.
        host.source.cells[c1r1].linkColour = 0xFFFFC857u;
        o.pullSnapshot();
        const auto ringed = render (o);
        EXPECT_NE (pixelAt (ringed, ringPoint.x, ringPoint.y), pixelAt (plain, ringPoint.x, ringPoint.y));
    }
} // namespace
} // namespace shaper::test
