/*
 * Checks when the stage overview pulls its snapshot and how it ends a send drag that is cut short.
 * The overview reads from a snapshot held by the test, so a pull is counted and a change is made
 * by editing one cell. Pulls are paced by a render clock while one is attached and the overview
 * shows, and by its own timer once the clock is gone.
 */
#include "DesktopWindow.h"
#include "processor/ShaperAudioProcessor.h"
#include "scope/RenderClock.h"
#include "ui/RepaintCounter.h"
#include "ui/StageOverview.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    using Overview = ui::StageOverview;
    using Snapshot = Overview::Snapshot;

    // An overview on screen, pulling from a snapshot the test owns; its send gestures are recorded.
    struct ShownOverview
    {
        // Declared before the overview, which is built on a reference to it and so must be
        // destroyed first.
        std::unique_ptr<ShaperAudioProcessor> processor{ static_cast<ShaperAudioProcessor*> (createPluginFilter()) };
        Overview overview{ *processor };
        Snapshot source;
        int pulls = 0;
        std::vector<juce::String> gestures;

        ShownOverview()
        {
            for (auto& cell : source.cells)
                cell.usable = cell.exists = true;
            overview.snapshotSource = [this] (Snapshot& s)
            {
                ++pulls;
                s.copyFrom (source);
            };
            // Records a line such as "begin s1r1_to_r1" for the start or end of a gesture, so a
            // test can compare both order and count.
            overview.onSendGesture = [this] (int a, int b, int c, bool start) {
                gestures.push_back ((start ? "begin " : "end ") + Overview::SendKey{ a, b, c }.paramId());
            };
        }
    };

    TEST (StageOverviewWindow, PullsOnTheClockWhileShowingAndFallsBackToItsTimer)
    {
        ShownOverview shown;
        auto& o = shown.overview;
        auto clock = std::make_unique<scope::kit::RenderClock>();
        o.setRenderClock (clock.get());
        o.setVisible (false);
        DesktopWindow window (o, { 0, 0, 400, 300 });
        // Hidden again once the window exists, so the pull counted after the next setVisible
        // (true) comes from showing it. The count is compared with a baseline because building the
        // window may already have pulled.
        o.setVisible (false);
        EXPECT_FALSE (o.renderClockActive());
        const int before = shown.pulls;

        o.setVisible (true);
        EXPECT_EQ (shown.pulls, before + 1) << "showing pulls at once";
        EXPECT_TRUE (o.renderClockActive());
        EXPECT_FALSE (o.isFallbackTimerRunning()) << "the clock paces it";
        EXPECT_DOUBLE_EQ (o.renderClockFps(), 15.0);

        auto& repaints = countRepaints (o);
        o.renderClockTick (66.0);
        EXPECT_EQ (shown.pulls, before + 2);
        EXPECT_TRUE (repaints.areas.empty()) << "an unchanged snapshot repaints nothing";
        // The tick before this pulled equal data and repainted nothing; with one level changed,
        // the same tick has to repaint.
        shown.source.cells[c1r2].level = 0.5f;
        o.renderClockTick (66.0);
        EXPECT_FALSE (repaints.areas.empty());

        // The overview was given only a raw pointer, so it has to notice the clock's destruction
        // by itself.
        clock.reset();
        EXPECT_TRUE (o.isFallbackTimerRunning()) << "a destroyed clock hands over to the own timer";

        o.setVisible (false);
        EXPECT_FALSE (o.isFallbackTimerRunning()) << "hiding stops the timer";
        EXPECT_FALSE (o.renderClockActive());
    }

    TEST (StageOverviewWindow, HidingMidSendDragEndsItsGesturesOnce)
    {
        ShownOverview shown;
        auto& o = shown.overview;
        DesktopWindow window (o, { 0, 0, 400, 300 });
        // Brings in the usable cells before the port is pressed.
        o.pullSnapshot();
        const auto port = o.outputPort (1, 1, 0);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        window.press (port, left);
        window.send (port + juce::Point<float> (0.0f, -10.0f), left);
        ASSERT_EQ (shown.gestures, (std::vector<juce::String>{ "begin s1r1_to_r1" }));
        // Hiding has to send the missing end, since a begun gesture must be closed exactly once
        // even if the button is still down.
        o.setVisible (false);
        EXPECT_EQ (shown.gestures, (std::vector<juce::String>{ "begin s1r1_to_r1", "end s1r1_to_r1" }));
        EXPECT_EQ (o.draggedStage(), -1);
        window.release (port + juce::Point<float> (0.0f, -10.0f));
        EXPECT_EQ (shown.gestures.size(), 2u) << "the release ends nothing more";
    }
} // namespace
} // namespace shaper::test
