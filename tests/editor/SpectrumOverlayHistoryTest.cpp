/*
 * Checks the store of past spectrum rows and its painting: when a row is captured, how decibels
 * become levels from 0 to 1, how the colour ramp is cached, and where trails and ground put
 * pixels. Time is passed into capture() as elapsed milliseconds, so no test waits for a clock.
 * Painting tests draw into a blank image and read single pixels back. The ground is painted by a
 * static function straight from levels and needs no stored rows.
 */
#include "editor/SpectrumHistory.h"

#include "PixelProbe.h"
#include "scope/SpectrumView.h"

#include <gtest/gtest.h>

#include <vector>

namespace shaper::test
{
namespace
{
    const ui::skin::Palette palette;

    // At 60 frames a second a row is stored every fifth frame, and the trail keeps the newest 24.
    TEST (SpectrumOverlayHistory, SixtyTicksASecondStoreEveryFifthAndAtMostTwentyFourRows)
    {
        ui::SpectrumHistory history;
        const std::vector<float> levels (300, -10.0f);
        std::vector<int> storedAt;
        // Five ticks of 1000 / 60 ms add up to 83.3 ms and four only to 66.7, so a captureMs
        // outside that span would move the expected ticks.
        for (int tick = 1; tick <= 180; ++tick)
            if (history.capture (1000.0 / 60.0, levels.data(), (int) levels.size(), 12.0f, palette))
                storedAt.push_back (tick);
        ASSERT_EQ (storedAt.size(), 36u);
        for (size_t i = 0; i < storedAt.size(); ++i)
            EXPECT_EQ (storedAt[i], 5 * (int) (i + 1));
        // Of the 36 rows stored, 12 have been pushed out.
        EXPECT_EQ (history.rowCount(), 24);
        EXPECT_LT (history.pendingMs(), ui::SpectrumHistory::captureMs);

        // A reset also drops the time already gathered, so the next row needs a full interval
        // again.
        history.reset();
        EXPECT_EQ (history.rowCount(), 0);
        EXPECT_EQ (history.headRow(), 0);
        EXPECT_EQ (history.pendingMs(), 0.0);
    }

    TEST (SpectrumOverlayHistory, LevelsRunFromTheAnalysersFloorToZeroDecibels)
    {
        struct Case
        {
            float range;
            float db;
            float level;
        };
        // The floor is -2.4 times the range: -28.8 dB for 12 and -72 dB for 30. So -14.4 and -36
        // both lie halfway, while 6 dB and -40 dB are clamped to 1 and 0.
        for (const auto& c : { Case{ 12.0f, -14.4f, 0.5f }, Case{ 12.0f, 0.0f, 1.0f }, Case{ 12.0f, 6.0f, 1.0f },
                               Case{ 12.0f, -40.0f, 0.0f }, Case{ 30.0f, -36.0f, 0.5f } })
        {
            ui::SpectrumHistory history;
            const std::vector<float> levels (88, c.db);
            // 100 ms is longer than one interval, so a single call is enough to store a row.
            ASSERT_TRUE (history.capture (100.0, levels.data(), (int) levels.size(), c.range, palette));
            for (float level : history.rowOfAge (0))
                EXPECT_NEAR (level, c.level, 1.0e-5f) << c.range << " " << c.db;
        }

        // Fewer levels than columns repeat each level over its share of the columns.
        ui::SpectrumHistory history;
        // -30 dB is below the floor of -28.8 and gives exactly 0, which makes the step between
        // columns 87 and 88 sharp.
        const float two[] = { 0.0f, -30.0f };
        ASSERT_TRUE (history.capture (100.0, two, 2, 12.0f, palette));
        EXPECT_EQ (history.rowOfAge (0)[87], 1.0f);
        EXPECT_EQ (history.rowOfAge (0)[88], 0.0f);
    }

    TEST (SpectrumOverlayHistory, WithoutLevelsTheTimePassesButNothingIsStored)
    {
        ui::SpectrumHistory history;
        EXPECT_FALSE (history.capture (100.0, nullptr, 0, 12.0f, palette));
        // A valid pointer with a count of zero must be refused just like a null pointer.
        const float one = -3.0f;
        EXPECT_FALSE (history.capture (100.0, &one, 0, 12.0f, palette));
        EXPECT_EQ (history.rowCount(), 0);
        // Each call takes one interval off the time gathered although no row is stored, so missing
        // levels build up no backlog.
        EXPECT_NEAR (history.pendingMs(), 200.0 - 2.0 * ui::SpectrumHistory::captureMs, 1.0e-9);
    }

    TEST (SpectrumOverlayHistory, TheRampFollowsThePaletteColours)
    {
        ui::SpectrumHistory history;
        // A key of 0 means that no ramp has been built yet.
        EXPECT_EQ (history.rampKeyForTesting(), 0u);
        history.buildRamp (palette);
        const auto key = history.rampKeyForTesting();
        EXPECT_NE (key, 0u);
        EXPECT_EQ (history.rampEntry (0), palette.bg);
        EXPECT_EQ (history.rampEntry (255), juce::Colours::white);
        // 0.56 and 0.36 are fixed stops of the ramp and give the palette colours unblended;
        // positions outside 0 to 1 take the end colours.
        EXPECT_EQ (ui::SpectrumHistory::rampColour (0.56f, palette), palette.accent);
        EXPECT_EQ (ui::SpectrumHistory::rampColour (0.36f, palette), palette.dim);
        EXPECT_EQ (ui::SpectrumHistory::rampColour (-1.0f, palette), palette.bg);
        EXPECT_EQ (ui::SpectrumHistory::rampColour (2.0f, palette), juce::Colours::white);

        history.buildRamp (palette);
        EXPECT_EQ (history.rampKeyForTesting(), key);

        auto changed = palette;
        changed.accent = juce::Colour (0xff20c0ff);
        history.buildRamp (changed);
        EXPECT_NE (history.rampKeyForTesting(), key);
        EXPECT_EQ (ui::SpectrumHistory::rampColour (0.56f, changed), changed.accent);
        EXPECT_NE (history.rampEntry ((int) (0.3f * 255)), ui::SpectrumHistory::rampColour (0.3f, palette));

        // Other colours are not part of the key.
        auto text = palette;
        text.text = juce::Colours::red;
        // The ramp was last built from the changed accent, so it has to be rebuilt from the plain
        // palette before the keys can be compared.
        history.buildRamp (palette);
        const auto back = history.rampKeyForTesting();
        history.buildRamp (text);
        EXPECT_EQ (history.rampKeyForTesting(), back);
    }

    // The newest row lies at its level inside the plot; older rows sink 2 px per age and fade.
    TEST (SpectrumOverlayHistory, TrailsSinkWithAgeAndStayInsideThePlot)
    {
        ui::SpectrumHistory history;
        const std::vector<float> half (176, -14.4f);
        // Exactly one interval already stores a row, so the limit is inclusive.
        ASSERT_TRUE (history.capture (ui::SpectrumHistory::captureMs, half.data(), 176, 12.0f, palette));
        auto image = blankImage (200, 140);
        {
            // The inner scope ends the Graphics object before the pixels are read.
            juce::Graphics g (image);
            history.paintTrails (g, { 10.0f, 20.0f, 176.0f, 100.0f });
        }
        // The plot runs from y 20 to 120, which puts level 0.5 at y 70. Columns 5 and 195 lie left
        // and right of the plot.
        EXPECT_GT (alphaAt (image, 90, 70), 0);
        EXPECT_EQ (alphaAt (image, 90, 74), 0);
        EXPECT_EQ (alphaAt (image, 5, 70), 0);
        EXPECT_EQ (alphaAt (image, 195, 70), 0);

        // The second capture makes the first row one age older, so it moves from y 70 to y 72.
        ASSERT_TRUE (history.capture (ui::SpectrumHistory::captureMs, half.data(), 176, 12.0f, palette));
        auto two = blankImage (200, 140);
        {
            juce::Graphics g (two);
            history.paintTrails (g, { 10.0f, 20.0f, 176.0f, 100.0f });
        }
        EXPECT_GT (alphaAt (two, 90, 70), 0);
        EXPECT_GT (alphaAt (two, 90, 72), 0);
        EXPECT_LT (alphaAt (two, 90, 72), alphaAt (two, 90, 70));
    }

    // The ground follows the analyser's levels down to the plot bottom, inside the plot only; a
    // single level draws none.
    TEST (SpectrumOverlayHistory, TheGroundFillsUnderTheLevelsAndNeedsTwo)
    {
        scope::kit::SpectrumView view;
        view.setSize (562, 110);
        const auto plot = view.getPlotArea();
        // One level for each pixel of the plot's width.
        const std::vector<float> levels ((size_t) plot.getWidth(), -6.0f);
        const juce::Colour ground (0xff070709);
        auto image = blankImage (562, 110);
        {
            juce::Graphics g (image);
            ui::SpectrumHistory::paintGround (g, plot, levels.data(), (int) levels.size(), view, ground);
        }
        const int x = (int) plot.getCentreX();
        const int under = (int) (view.decibelsToY (-6.0f) + 6.0f);
        ASSERT_LT (under, (int) plot.getBottom());
        const auto filled = image.getPixelAt (x, under);
        // 191 is three quarters of 255.
        EXPECT_EQ (filled.getAlpha(), 191);
        // A tolerance of 1 allows for rounding, as a half transparent pixel keeps its colour
        // multiplied by alpha.
        EXPECT_NEAR (filled.getRed(), ground.getRed(), 1);
        EXPECT_NEAR (filled.getBlue(), ground.getBlue(), 1);
        EXPECT_EQ (alphaAt (image, x, (int) view.decibelsToY (-6.0f) - 2), 0);
        int outside = 0;
        // Walks the whole image, so that paint leaking out on any side is counted.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int column = 0; column < image.getWidth(); ++column)
                if (!plot.getSmallestIntegerContainer().contains (column, y))
                    outside += alphaAt (image, column, y) > 0 ? 1 : 0;
        EXPECT_EQ (outside, 0);

        auto single = blankImage (562, 110);
        {
            juce::Graphics g (single);
            // Neither call may paint, so both can share an image. The second has a plausible
            // count, and the null pointer alone must stop it.
            ui::SpectrumHistory::paintGround (g, plot, levels.data(), 1, view, ground);
            ui::SpectrumHistory::paintGround (g, plot, nullptr, 300, view, ground);
        }
        EXPECT_EQ (paintedPixels (single), 0);
    }

} // namespace
} // namespace shaper::test
