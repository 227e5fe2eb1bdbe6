/*
 * Drives the tour overlay through its public calls and compares the page, step, bounds and painted
 * pixels that result. A shared fixture stands in for the host: it answers the overlay's question
 * of where a control lies from a map, and counts the close and reference callbacks. Each test
 * places rectangles first and then calls start(), since a step can be shown only when a control it
 * names has a non-empty rectangle. From there input arrives as key presses, keyboard polls or
 * mouse presses. The drawing tests render the overlay into an image and read single pixels.
 */
#include "ui/TourOverlay.h"

#include "editor/FakeKeyboard.h"
#include "ui/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace shaper::test
{
namespace
{
    using Position = std::pair<int, int>;

    // The overlay with the embedded tour and element rectangles the test places by identifier.
    struct Tour
    {
        ui::TourOverlay overlay;
        std::map<juce::String, juce::Rectangle<int>> rects;
        // Parsed separately from the overlay, so that the tests can find the identifiers of a step
        // and count steps without asking the object under test.
        std::vector<ui::TourPage> pages = ui::parseTour (ui::tourText());
        int closes = 0;
        int references = 0;

        explicit Tour (int width = 1081, int height = 1120)
        {
            overlay.setBounds (0, 0, width, height);
            // The callbacks capture this, so a Tour has to stay where it was built. The lookup
            // reads the map at call time, which lets a test place or erase rectangles after
            // construction. An identifier that was never placed yields an empty rectangle, which
            // counts as not on screen.
            overlay.rectForId = [this] (const juce::String& id)
            {
                const auto found = rects.find (id);
                return found != rects.end() ? found->second : juce::Rectangle<int>();
            };
            overlay.onClose = [this] { ++closes; };
            overlay.onOpenReference = [this] { ++references; };
        }

        // Gives every identifier of every page the same rectangle, so each step that names at
        // least one control can be shown.
        void placeEverything (juce::Rectangle<int> r)
        {
            for (const auto& page : pages)
                for (const auto& step : page.steps)
                    for (const auto& id : step.at)
                        rects[id] = r;
        }

        // Page and step together, because the step index alone could be equal on two different
        // pages.
        Position position() const { return { overlay.getPageIndex(), overlay.getStepIndex() }; }

        // Hands a left press straight to mouseDown in the overlay's own coordinates. No release
        // follows, so the buttons must act on the press itself.
        void press (juce::Point<int> at)
        {
            const MouseScript mouse{ overlay, at.toFloat(), leftButton };
            overlay.mouseDown (mouse.press());
        }
    };

    TEST (TourOverlay, OneRightWithFocusStepsOnceAndThePollStepsOncePerPress)
    {
        FakeKeyboard keys;
        Tour tour;
        tour.placeEverything ({ 100, 100, 50, 50 });
        ASSERT_TRUE (tour.overlay.start());
        const auto first = tour.position();
        // No key is down yet, but start() marks both arrows as held. That mark is what makes the
        // first poll below ignore a right key that is already down.
        EXPECT_TRUE (tour.overlay.isRightHeld() && tour.overlay.isLeftHeld()) << "a key held at start does not step";

        keys.hold (juce::KeyPress::rightKey);
        EXPECT_FALSE (tour.overlay.pollKeys());
        EXPECT_EQ (tour.position(), first) << "held since the start";

        keys.releaseAll();
        // A poll with the keys up clears the held mark. Without it the next press would still
        // count as the old one.
        tour.overlay.pollKeys();
        ASSERT_TRUE (tour.overlay.handleKey (juce::KeyPress (juce::KeyPress::rightKey)));
        const auto second = tour.position();
        EXPECT_NE (second, first);
        // The same physical press now shows up in the poll. handleKey has already stepped for it,
        // so the position must stay at second.
        keys.hold (juce::KeyPress::rightKey);
        tour.overlay.pollKeys();
        EXPECT_EQ (tour.position(), second) << "the key press and the poll are one press";

        keys.releaseAll();
        tour.overlay.pollKeys();
        keys.hold (juce::KeyPress::rightKey);
        tour.overlay.pollKeys();
        const auto third = tour.position();
        EXPECT_NE (third, second) << "without focus the poll alone steps";
        // The key is still down from the previous poll, so a repeated poll must not step again.
        tour.overlay.pollKeys();
        EXPECT_EQ (tour.position(), third);

        keys.releaseAll();
        tour.overlay.pollKeys();
        keys.hold (juce::KeyPress::leftKey);
        tour.overlay.pollKeys();
        EXPECT_EQ (tour.position(), second);
        EXPECT_FALSE (tour.overlay.handleKey (juce::KeyPress ('a'))) << "other keys are not the tour's";
    }

    TEST (TourOverlay, AFreshEscapeDismisses)
    {
        FakeKeyboard keys;
        // Escape is down before the tour opens, as when the same press has just closed something
        // else. The first poll must not take it for a dismissal; only after a poll has seen the
        // key up does a new press count.
        keys.holdEscape();
        ui::clearEscapeLatch();
        Tour tour;
        tour.placeEverything ({ 100, 100, 50, 50 });
        ASSERT_TRUE (tour.overlay.start());
        EXPECT_FALSE (tour.overlay.pollKeys());
        keys.releaseAll();
        tour.overlay.pollKeys();
        keys.holdEscape();
        // The poll returns true when it dismisses the tour, while the earlier polls that left it
        // open returned false.
        EXPECT_TRUE (tour.overlay.pollKeys());
        EXPECT_FALSE (tour.overlay.isOpen());
        EXPECT_FALSE (tour.overlay.isVisible());
        EXPECT_EQ (tour.closes, 1);
    }

    TEST (TourOverlay, WithoutShowableStepsTheTourDoesNotStart)
    {
        Tour tour;
        EXPECT_FALSE (tour.overlay.start()) << "nothing on screen";
        EXPECT_FALSE (tour.overlay.isOpen());
        // Every control is placed here, so the refusal can come only from the empty callback.
        tour.overlay.rectForId = nullptr;
        tour.placeEverything ({ 100, 100, 50, 50 });
        EXPECT_FALSE (tour.overlay.start()) << "without rectForId";
        tour.overlay.rectForId = [] (const juce::String&) { return juce::Rectangle<int> (10, 10, 0, 40); };
        EXPECT_FALSE (tour.overlay.start()) << "zero width is off screen";
        // A start that is refused must not report a close, since nothing was opened.
        EXPECT_EQ (tour.closes, 0);
    }

    TEST (TourOverlay, BackOnTheFirstStepDoesNothingAndNextOnTheLastCloses)
    {
        Tour tour;
        tour.placeEverything ({ 100, 100, 50, 50 });
        ASSERT_TRUE (tour.overlay.start());
        const auto first = tour.position();
        EXPECT_FALSE (tour.overlay.hasEarlierStep());
        tour.press (tour.overlay.getBackBounds().getCentre());
        EXPECT_EQ (tour.position(), first);
        EXPECT_TRUE (tour.overlay.isOpen());
        EXPECT_EQ (tour.overlay.nextCaption(), "NEXT");
        EXPECT_TRUE (tour.overlay.getReferenceBounds().isEmpty());

        int steps = 0;
        // The cap ends the loop if a press on NEXT fails to advance; the count check below then
        // reports the failure instead of the test hanging.
        while (tour.overlay.hasLaterStep() && steps < 1000)
        {
            tour.press (tour.overlay.getNextBounds().getCentre());
            ++steps;
        }
        // Steps that name no control are skipped by the overlay, so they are left out of the
        // total. With N showable steps the walk from first to last takes N - 1 presses.
        int total = 0;
        for (const auto& page : tour.pages)
            for (const auto& step : page.steps)
                total += step.at.isEmpty() ? 0 : 1;
        EXPECT_EQ (steps, total - 1);
        EXPECT_EQ (tour.overlay.nextCaption(), "DONE");
        EXPECT_FALSE (tour.overlay.getReferenceBounds().isEmpty());
        EXPECT_EQ (tour.overlay.getReferenceBounds().getX(), tour.overlay.getCalloutBounds().getX() + 14);
        tour.press (tour.overlay.getNextBounds().getCentre());
        EXPECT_FALSE (tour.overlay.isOpen());
        EXPECT_EQ (tour.closes, 1);
        EXPECT_EQ (tour.references, 0);

        // The counters carry on from the first run: DONE made one close, and the reference button
        // adds a second close together with its single reference call.
        ASSERT_TRUE (tour.overlay.start());
        tour.overlay.goToPage ((int) tour.pages.size() - 1);
        while (tour.overlay.hasLaterStep())
            tour.overlay.next();
        tour.press (tour.overlay.getReferenceBounds().getCentre());
        EXPECT_FALSE (tour.overlay.isOpen());
        EXPECT_EQ (tour.closes, 2);
        EXPECT_EQ (tour.references, 1);
    }

    TEST (TourOverlay, BackIsDimOnTheFirstStepOnly)
    {
        Tour tour;
        tour.placeEverything ({ 100, 100, 50, 50 });
        ASSERT_TRUE (tour.overlay.start());
        // The label's ink: how far the BACK button's pixels stand out from its ground (the median
        // brightness of its area), summed, so that neither the ground behind the card nor the
        // typeface in use decides it.
        const auto ink = [&tour]
        {
            const auto area = tour.overlay.getBackBounds();
            const auto image = tour.overlay.createComponentSnapshot (area, false, 1.0f);
            std::vector<float> brightness;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    brightness.push_back (image.getPixelAt (x, y).getBrightness());
            auto sorted = brightness;
            // The median is the ground as long as the label covers less than half of the area.
            // Pixels equal to it add nothing to the sum.
            std::nth_element (sorted.begin(), sorted.begin() + (std::ptrdiff_t) (sorted.size() / 2), sorted.end());
            const float ground = sorted[sorted.size() / 2];
            float sum = 0.0f;
            for (const float b : brightness)
                sum += std::abs (b - ground);
            return sum;
        };
        const auto firstBack = tour.overlay.getBackBounds();
        const float dim = ink();
        tour.overlay.next();
        ASSERT_TRUE (tour.overlay.hasEarlierStep());
        // Ink is a sum over pixels, so the two readings compare only if the button has the same
        // size on both steps.
        ASSERT_EQ (tour.overlay.getBackBounds().getWidth(), firstBack.getWidth());
        ASSERT_EQ (tour.overlay.getBackBounds().getHeight(), firstBack.getHeight());
        // The dimmed label must have less than 80 percent of the active label's ink; a reading of
        // 100 on the second step would need less than 80 on the first.
        EXPECT_LT (dim, ink() * 0.8f);
    }

    TEST (TourOverlay, ADotOfAPageWithoutShowableStepsJumpsToTheNextPageThatHasOne)
    {
        Tour tour;
        ASSERT_GE (tour.pages.size(), 3u);
        for (size_t p = 0; p < tour.pages.size(); ++p)
            if (p != 1)
                for (const auto& step : tour.pages[p].steps)
                    for (const auto& id : step.at)
                        tour.rects[id] = { 100, 100, 50, 50 };
        // Pages may share identifiers, so the loop above can have placed some that page 1 also
        // uses. Erasing them makes sure that page 1 has nothing to show.
        for (const auto& step : tour.pages[1].steps)
            for (const auto& id : step.at)
                tour.rects.erase (id);
        // The erasing may also have emptied page 2, so the target is searched for: the first page
        // from 2 on with a rectangle left. It stays -1 if there is none, which the assertion below
        // catches.
        int expected = -1;
        for (size_t p = 2; p < tour.pages.size() && expected < 0; ++p)
            for (const auto& step : tour.pages[p].steps)
                for (const auto& id : step.at)
                    if (tour.rects.count (id) > 0 && expected < 0)
                        expected = (int) p;
        ASSERT_GE (expected, 2);

        ASSERT_TRUE (tour.overlay.start());
        ASSERT_EQ (tour.overlay.getDotBounds().size(), tour.pages.size());
        const auto dot = tour.overlay.getDotBounds()[1];
        EXPECT_EQ (dot.getWidth(), 13);
        // The step between dots equals their width of 13, so neighbouring dots touch and leave no
        // dead gap between them.
        EXPECT_EQ (dot.getX(), tour.overlay.getDotBounds()[0].getX() + 13);
        tour.press (dot.getCentre());
        EXPECT_EQ (tour.overlay.getPageIndex(), expected);
    }

    TEST (TourOverlay, TheCalloutTakesTheSideWithTheMostRoom)
    {
        struct Case
        {
            const char* what;
            int width;
            juce::Rectangle<int> target;
            int calloutX, calloutWidth;
        };
        // Holes grow the target by 6; a side callout keeps 22 from the hole.
        for (const auto& c :
             { Case{ "left of a target at the right edge", 1081, { 1000, 500, 81, 40 }, 1000 - 6 - 22 - 300, 300 },
               Case{ "right of a target at the left", 1081, { 100, 500, 50, 50 }, 156 + 22, 300 },
               Case{ "whole editor: least overlap, first", 1081, { 0, 0, 1081, 1120 }, 10, 300 },
               Case{ "narrow editor", 300, { 0, 0, 300, 40 }, 10, 280 } })
        {
            Tour tour (c.width, 1120);
            tour.placeEverything (c.target);
            ASSERT_TRUE (tour.overlay.start()) << c.what;
            const auto callout = tour.overlay.getCalloutBounds();
            EXPECT_EQ (callout.getX(), c.calloutX) << c.what;
            EXPECT_EQ (callout.getWidth(), c.calloutWidth) << c.what;
        }
    }

    TEST (TourOverlay, FeatherRingsDarkenOutwardFromTheHole)
    {
        Tour tour;
        const auto target = juce::Rectangle<int> (200, 500, 100, 60);
        tour.placeEverything (target);
        ASSERT_TRUE (tour.overlay.start());
        ASSERT_EQ (tour.overlay.getTargetRects().size(), 1u);
        const auto image = tour.overlay.createComponentSnapshot (tour.overlay.getLocalBounds(), false, 1.0f);
        const int holeTop = target.getY() - 6, x = target.getCentreX();
        // Ring 0 lies under the hole's outline; rings 1 to 7 are plain black of their alpha.
        const int alphas[] = { 12, 36, 60, 84, 108, 131, 155, 179 };
        for (int k = 1; k < 8; ++k)
        {
            // The hole's top is 494, so ring 1 is read at y 492 and ring 7 at 486. The first row
            // of plain dim follows at 485.
            const auto pixel = image.getPixelAt (x, holeTop - 1 - k);
            EXPECT_EQ ((int) pixel.getAlpha(), alphas[k]) << "ring " << k;
            EXPECT_EQ (pixel.getBrightness(), 0.0f) << "ring " << k;
        }
        EXPECT_EQ ((int) image.getPixelAt (x, holeTop - 9).getAlpha(), 0xBF) << "the dim";
        EXPECT_EQ ((int) image.getPixelAt (x, target.getCentreY()).getAlpha(), 0) << "the hole";
    }

    TEST (TourOverlay, OverlappingHolesLeaveTheirControlsUndimmed)
    {
        // The first step that highlights two controls, placed so that their holes overlap.
        Tour tour;
        const ui::TourStep* pair = nullptr;
        for (const auto& page : tour.pages)
            for (const auto& step : page.steps)
                if (pair == nullptr && step.at.size() >= 2)
                    pair = &step;
        ASSERT_NE (pair, nullptr);
        const juce::Rectangle<int> left (200, 500, 100, 60), right (280, 520, 100, 60);
        // Only this step's controls are placed. The first gets the left rectangle and all others
        // the right one, so a step with more than two still makes just two distinct holes.
        tour.rects[pair->at[0]] = left;
        for (int i = 1; i < pair->at.size(); ++i)
            tour.rects[pair->at[i]] = right;
        ASSERT_TRUE (tour.overlay.start());
        ASSERT_EQ (tour.overlay.getTargetRects().size(), (size_t) pair->at.size());
        const auto image = tour.overlay.createComponentSnapshot (tour.overlay.getLocalBounds(), false, 1.0f);

        EXPECT_EQ ((int) image.getPixelAt (290, 540).getAlpha(), 0) << "where both holes lie";
        // Inside the right control just past the left hole's edge, where the left hole's feather
        // rings would pass.
        EXPECT_EQ ((int) image.getPixelAt (310, 565).getAlpha(), 0) << "the right control under the left feather";
        EXPECT_EQ ((int) image.getPixelAt (250, 530).getAlpha(), 0) << "the left control";
        EXPECT_EQ ((int) image.getPixelAt (250, 420).getAlpha(), 0xBF) << "the dim elsewhere";
    }

    TEST (TourOverlay, NamedRectsListThePartsPresentInOrder)
    {
        Tour tour;
        tour.placeEverything ({ 100, 100, 50, 50 });
        EXPECT_TRUE (tour.overlay.namedRects().empty()) << "closed";
        ASSERT_TRUE (tour.overlay.start());
        juce::StringArray keys;
        for (const auto& [key, rect] : tour.overlay.namedRects())
            keys.add (key);
        // The order is part of the check. BACK is listed even on the first step, where pressing it
        // does nothing, while the reference button is not, as its bounds are empty there.
        EXPECT_EQ (keys.joinIntoString (","), "tour.callout,tour.closeBtn,tour.nextBtn,tour.backBtn,tour.dots");
    }

} // namespace
} // namespace shaper::test
