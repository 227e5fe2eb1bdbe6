/*
 * Drives an AlgoQuadPanel through its own calls and, once, through a real popup, and checks what
 * reaches the page, the slot and the list of undo step names. The panel owns its page, so each
 * test that needs the page keeps a raw pointer taken before the page is moved in. With an
 * algorithm page the panel offers axis names, ranges, titles and saving; with another kind of page
 * these answer with neutral values, while mouse, painting and the alt state still get through. The
 * fixture holds one slot with two assigned controls, and edits go to that slot.
 */
#include "ui/AlgoQuadPanel.h"

#include "chain/algo/AlgoRegistry.h"
#include "state/DefaultPadRoutes.h"
#include "ui/AlgoPage.h"
#include "ui/AlgoPageTestAccess.h"
#include "ui/skin/Palette.h"
#include "zemra/PopupFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace shaper
{
namespace
{
    // An algorithm page that records the body it is asked to paint.
    struct RecordingPage : ui::AlgoPage
    {
        using AlgoPage::AlgoPage;

        // The base paint is not called, so no pixels are drawn and the page never lays itself out;
        // the presses made by event() rely on that.
        void paint (juce::Graphics&, juce::Rectangle<float> body, const ui::skin::Palette&) override
        {
            painted.push_back (body);
        }

        std::vector<juce::Rectangle<float>> painted;
    };

    // A page of another kind: it gets the mouse and painting, nothing else.
    struct PlainPage : ui::FullAreaPage
    {
        void paint (juce::Graphics&, juce::Rectangle<float> body, const ui::skin::Palette&) override
        {
            painted.push_back (body);
        }
        // Counts the press and returns true for it, so a test sees both that the call arrived and
        // that its result came back through the panel.
        bool mouseDown (juce::Point<float>, const juce::MouseEvent&) override { return ++downs > 0; }
        void mouseDrag (juce::Point<float>, const juce::MouseEvent&) override {}
        bool mouseUp (juce::Point<float>, const juce::MouseEvent&) override { return true; }
        bool mouseDoubleClick (juce::Point<float>, const juce::MouseEvent&) override { return true; }
        bool mouseWheel (juce::Point<float>, const juce::MouseWheelDetails&) override { return true; }
        // Keeps the last value the panel passed on, which shows that the alt state reaches pages
        // of other kinds too.
        void altHeldChanged (bool held) override { alt = held; }
        void setHost (juce::Component*) override {}
        ui::TuneRectList tuneRects() const override { return {}; }
        juce::String caption() const override { return "PLAIN"; }

        std::vector<juce::Rectangle<float>> painted;
        int downs = 0;
        bool alt = false;
    };

    struct QuadPanelFixture : ::testing::Test
    {
        slot::Slot slot;
        juce::StringArray steps;
        ui::skin::Palette palette;
        juce::Component surface;
        // Not an owner: it points into the page held by panel and is valid only while panel lives.
        RecordingPage* page = nullptr;
        // Declared last so that it is destroyed first, before the slot, steps and palette that it
        // and its page still refer to.
        std::unique_ptr<AlgoQuadPanel> panel;

        void SetUp() override
        {
            // PULSE's DEPTH on X, its COUNT on CMD Y.
            slot.main.instances.add (slot::makeInstance (1, "fold.pulse", 0));
            // The fields are target, instance uid and control index: target 0 takes control 0 of
            // instance 1, and the next line gives target 3 its control 2. Targets 1 and 2 stay
            // free.
            slot.main.assigns.add ({ 0, 1, 0 });
            slot.main.assigns.add ({ 3, 1, 2 });
            slot.main.custom = true;
            auto owned = std::make_unique<RecordingPage> ("PAD 1", slot,
                                                          [this] (const juce::String& name) { steps.add (name); });
            // The pointer must be taken here, because owned is empty after the move on the next
            // line.
            page = owned.get();
            panel = std::make_unique<AlgoQuadPanel> (std::move (owned), &palette);
            surface.setBounds (0, 0, 400, 300);
        }

        // A press far outside the page's (never painted, empty) body, so it hits nothing there.
        juce::MouseEvent event()
        {
            const auto time = juce::Time::getCurrentTime();
            const juce::Point<float> at (390.0f, 290.0f);
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &surface, &surface, time, at, time, 1, false);
        }

        void paintInto (juce::Rectangle<float> area)
        {
            // The image only supplies a Graphics to paint with; the tests read the recorded body,
            // not the pixels.
            juce::Image image (juce::Image::ARGB, 400, 300, true);
            juce::Graphics g (image);
            panel->paint (g, area);
        }
    };

    TEST_F (QuadPanelFixture, SegmentPagesGiveTheirCaptionUpToEighteenPixels)
    {
        paintInto ({ 10.0f, 20.0f, 200.0f, 100.0f });
        // An assert, not an expect, since back() on an empty vector would be undefined.
        ASSERT_EQ (page->painted.size(), 1u);
        EXPECT_EQ (page->painted.back(), juce::Rectangle<float> (10.0f, 20.0f, 200.0f, 100.0f));

        // Even an empty segment mode makes the page give up the caption strip: the top moves from
        // 20 to 38 and the height drops from 100 to 82.
        page->setSegmentMode ({});
        paintInto ({ 10.0f, 20.0f, 200.0f, 100.0f });
        EXPECT_EQ (page->painted.back(), juce::Rectangle<float> (10.0f, 38.0f, 200.0f, 82.0f));
        // The strip is limited to the height there is: an area 10 high loses all 10, so the body
        // starts at 30 with height 0 and never goes negative.
        paintInto ({ 10.0f, 20.0f, 200.0f, 10.0f });
        EXPECT_EQ (page->painted.back().getY(), 30.0f);
        EXPECT_EQ (page->painted.back().getHeight(), 0.0f);
    }

    TEST_F (QuadPanelFixture, AxisNamesClampTheirTarget)
    {
        EXPECT_EQ (panel->axisOccupant (0), "DEPTH");
        // Targets run from 0 to 3, so -1 reads as 0 and 7 as 3. A valid target with nothing
        // assigned, such as 1 below, gives an empty name.
        EXPECT_EQ (panel->axisOccupant (-1), "DEPTH");
        EXPECT_EQ (panel->axisOccupant (3), "COUNT");
        EXPECT_EQ (panel->axisOccupant (7), "COUNT");
        EXPECT_EQ (panel->axisOccupant (1), "");
    }

    TEST_F (QuadPanelFixture, RangesCommitOnlyOnRelease)
    {
        float lo = 0.0f, hi = 1.0f;
        ASSERT_TRUE (panel->axisRange (0, lo, hi));
        // The last argument marks the release. The two calls with false stand for a drag in
        // progress and must add no undo step.
        panel->setAxisRange (0, 0.2f, 0.6f, false);
        panel->setAxisRange (0, 0.25f, 0.7f, false);
        EXPECT_TRUE (steps.isEmpty());
        panel->setAxisRange (0, 0.3f, 0.8f, true);
        EXPECT_EQ (steps, juce::StringArray ("Adjust control range"));
        ASSERT_TRUE (panel->axisRange (0, lo, hi));
        EXPECT_FLOAT_EQ (lo, 0.3f);
        EXPECT_FLOAT_EQ (hi, 0.8f);
        // A reset has no drag phase, so it adds its own step at once.
        panel->resetAxisRange (0);
        EXPECT_EQ (steps, juce::StringArray ("Adjust control range", "Reset control range"));
    }

    TEST_F (QuadPanelFixture, AShownAlgorithmChangeIsToldOnce)
    {
        std::vector<const algo::AlgoDesc*> told;
        page->onShownAlgo = [&told] (const algo::AlgoDesc* desc) { told.push_back (desc); };
        const auto* pulse = algo::find ("fold.pulse");
        const auto* sync = algo::find ("warp.sync");
        const auto press = event();
        // Each of the three calls tells a change it follows, and only once.
        shaper::ui::AlgoPageTestAccess::state (*page).pendingAlgo = pulse;
        // The first press finds the pending pick changed and tells it; the second finds the same
        // algorithm and stays silent, so told holds pulse once.
        panel->mouseDown (press.position, press);
        panel->mouseDown (press.position, press);
        EXPECT_EQ (told, std::vector<const algo::AlgoDesc*>{ pulse });
        shaper::ui::AlgoPageTestAccess::state (*page).pendingAlgo = sync;
        panel->mouseUp (press.position, press);
        panel->mouseUp (press.position, press);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ (told, (std::vector<const algo::AlgoDesc*>{ pulse, sync }));
        // Clearing the pick counts as a change as well, and it is told as a null descriptor.
        shaper::ui::AlgoPageTestAccess::state (*page).pendingAlgo = nullptr;
        panel->mouseDoubleClick (press.position, press);
        panel->mouseDoubleClick (press.position, press);
        EXPECT_EQ (told, (std::vector<const algo::AlgoDesc*>{ pulse, sync, nullptr }));
        // Drags and wheel moves do not tell.
        shaper::ui::AlgoPageTestAccess::state (*page).pendingAlgo = pulse;
        panel->mouseDrag (press.position, press);
        panel->mouseWheelMove (press.position, {});
        // The pick did change back to pulse, yet the count stays at 3, because only press, release
        // and double click compare and tell.
        EXPECT_EQ (told.size(), 3u);
    }

    TEST_F (QuadPanelFixture, SideTitleAndButtonsFollowThePage)
    {
        page->setAltTitle ("");
        EXPECT_EQ (panel->caption(), "PAD 1");
        page->altHeldChanged (true);
        EXPECT_EQ (panel->caption(), "PAD 1"); // an empty alt title falls back to the title
        page->setAltTitle ("PAD 1 ALT");
        EXPECT_EQ (panel->caption(), "PAD 1 ALT");
        // Ends the alt state that the test set on the page directly, so the caption returns to the
        // plain title although an alt title is still set.
        panel->setAltFaceInView (false);
        EXPECT_EQ (panel->caption(), "PAD 1");

        int saves = 0;
        panel->saveCurrent(); // no callback: nothing
        page->onSavePad = [&saves] { ++saves; };
        panel->saveCurrent();
        EXPECT_EQ (saves, 1);
    }

    TEST (AlgoQuadPanel, APopupsRangeHandleCommitsOneStepOnRelease)
    {
        // Slot, steps and palette come before the popup fixture, so they outlive the panel its
        // factory builds around references to them.
        slot::Slot slot;
        slot.main.instances.add (slot::makeInstance (1, "fold.pulse", 0));
        slot.main.assigns.add ({ 0, 1, 0 });
        slot.main.custom = true;
        juce::StringArray steps;
        ui::skin::Palette palette;

        test::PopupFixture f;
        f.control.popupSetup().panelFactory = [&]
        {
            auto page = std::make_unique<ui::AlgoPage> ("PAD 1", slot,
                                                        [&steps] (const juce::String& name) { steps.add (name); });
            return std::make_unique<AlgoQuadPanel> (std::move (page), &palette);
        };
        f.openLarge ({ 0, 0, 900, 700 }, true);
        zemra::PopupTestAccess::state (f.popup()).animating = false;

        auto& popup = f.popup();
        const auto track = popup.rangeBarTrack (0);
        // Turns a distance along the track into a point, origin plus direction times pixels, so
        // the test holds whichever way the bar runs.
        const auto along = [&track] (float pixels)
        { return juce::Point<float> (track.originX + track.dirX * pixels, track.originY + track.dirY * pixels); };
        // The window starts at 0 to 1, so its high end lies at the full track length.
        popup.pressRangeBar (0, along (track.length)); // on the high end
        popup.dragRangeBar (along (0.7f * track.length), false);
        popup.dragRangeBar (along (0.6f * track.length), false);
        EXPECT_TRUE (steps.isEmpty());
        popup.releaseRangeBar (along (0.6f * track.length), false);
        EXPECT_EQ (steps, juce::StringArray ("Adjust control range"));
        // Read from the slot itself, which shows that the drag edited it in place. Releasing at
        // 0.6 of the track leaves the window at 0 to 0.6, with the low end untouched.
        const auto& window = slot.main.instances[0].overrides[0];
        EXPECT_TRUE (window.on);
        EXPECT_NEAR (window.hi, 0.6f, 1e-4f);
        EXPECT_FLOAT_EQ (window.lo, 0.0f);
    }

    TEST (AlgoQuadPanel, OtherPagesGetMouseAndPaintingOnly)
    {
        auto owned = std::make_unique<PlainPage>();
        auto* page = owned.get();
        AlgoQuadPanel panel (std::move (owned), nullptr);
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        // The area is only 10 high and arrives whole: a page of another kind gives up no caption
        // strip.
        panel.paint (g, { 0.0f, 0.0f, 50.0f, 10.0f });
        ASSERT_EQ (page->painted.size(), 1u);
        EXPECT_EQ (page->painted[0], juce::Rectangle<float> (0.0f, 0.0f, 50.0f, 10.0f));

        juce::Component surface;
        const auto time = juce::Time::getCurrentTime();
        const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                      0.0f, &surface, &surface, time, {}, time, 1, false);
        EXPECT_TRUE (panel.mouseDown ({}, press));
        EXPECT_EQ (page->downs, 1);
        EXPECT_TRUE (panel.mouseWheelMove ({}, {}));
        panel.setAltFaceInView (true);
        EXPECT_TRUE (page->alt);

        // Empty although the page's own caption is PLAIN: the panel takes a title only from an
        // algorithm page.
        EXPECT_EQ (panel.caption(), "");
        EXPECT_EQ (panel.axisOccupant (0), "");
        EXPECT_EQ (panel.dragKind(), 0);
        EXPECT_FALSE (panel.hasPresetButtons());
        EXPECT_FALSE (panel.isBrowserOpen());
        EXPECT_FALSE (panel.dropOnRing (0.5f));
        float lo = 0.0f, hi = 1.0f;
        EXPECT_FALSE (panel.axisRange (0, lo, hi));
    }
} // namespace
} // namespace shaper
