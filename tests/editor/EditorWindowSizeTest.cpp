/*
 * Checks how the editor window gets its size, first through the pure size rules and then through
 * editors opened by the fixture. The expected numbers rest on a design size of 911 x 944, scaled
 * by a share of the display height or by a percentage. An editor takes its settings and saved size
 * when it opens, so the tests write those first and reset the editor before opening the next one.
 * Later cases cover the resize limits, the content placement and the tooltip delay.
 */
#include "editor/EditorFixture.h"

#include "ui/EditorSize.h"

namespace shaper::test
{
namespace
{
    using ui::EditorSize;

    void expectSize (EditorSize size, int width, int height, const juce::String& what)
    {
        EXPECT_EQ (size.width, width) << what;
        EXPECT_EQ (size.height, height) << what;
    }

    TEST (EditorSizeRules, TheSizeRuleKeepsTheDesignProportionWithinTheArea)
    {
        struct Case
        {
            int width, height, percent, expectedWidth, expectedHeight;
        };
        // The height comes first: 80 percent of 1040 is 832, and 832 * 911 / 944 rounds to 803. On
        // the 800 wide area the width is the limit, giving 829 high. The 3840 x 2100 case would be
        // 1890 high but stops at twice the design size, 1822 x 1888. An empty area still yields 1
        // x 1.
        for (const auto& c :
             { Case{ 1920, 1040, 80, 803, 832 }, Case{ 2560, 1400, 80, 1081, 1120 }, Case{ 800, 2000, 100, 800, 829 },
               Case{ 3840, 2100, 90, 1822, 1888 }, Case{ 3840, 1000, 100, 965, 1000 }, Case{ 0, 0, 80, 1, 1 } })
            expectSize (ui::editorSizeFor (c.width, c.height, c.percent), c.expectedWidth, c.expectedHeight,
                        juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.percent));
    }

    TEST (EditorSizeRules, InitialSizesFollowTheScreenOrTheScaleSetting)
    {
        struct Case
        {
            int screenPercent, scalePercent, width, height;
        };
        // A valid screen percentage wins over the scale: 50 with 150 gives 700 high. Zero or
        // out-of-range values (39, 101, 201, 74) are passed over, and with neither usable the size
        // is 80 percent of the screen, 1081 x 1120.
        for (const auto& c : { Case{ 0, 0, 1081, 1120 }, Case{ 0, 100, 911, 944 }, Case{ 0, 150, 1366, 1415 },
                               Case{ 50, 150, 676, 700 }, Case{ 39, 0, 1081, 1120 }, Case{ 101, 201, 1081, 1120 },
                               Case{ 0, 74, 1081, 1120 } })
            expectSize (ui::initialEditorSize (2560, 1400, c.screenPercent, c.scalePercent), c.width, c.height,
                        juce::String (c.screenPercent) + " / " + juce::String (c.scalePercent));
        // 40 percent of 1080 is 432, and the width follows from the proportion.
        expectSize (ui::minimumEditorSize (1920, 1080), 417, 432, "40 percent");
    }

    TEST (EditorSizeRules, AFitAlwaysLiesInsideTheAvailableArea)
    {
        struct Case
        {
            int width, height;
        };
        // Extreme shapes and near-design sizes, where rounding the derived side up could push it
        // one pixel past the area. The height must also never drop to zero.
        for (const auto& c : { Case{ 1, 1 }, Case{ 1, 5000 }, Case{ 5000, 1 }, Case{ 1919, 1000 }, Case{ 913, 946 } })
        {
            const auto size = ui::fitEditorSizeWithin (c.width, c.height);
            EXPECT_LE (size.width, c.width) << c.width << " x " << c.height;
            EXPECT_LE (size.height, c.height) << c.width << " x " << c.height;
            EXPECT_GE (size.height, 1);
        }
    }

    using EditorWindowSize = EditorFixture;

    TEST_F (EditorWindowSize, ANewEditorTakesItsSizeFromTheSettingsAndTheDisplay)
    {
        setDisplayArea ({ 0, 0, 2560, 1400 });
        {
            // The inner block keeps this reference from being used after the reset that destroys
            // its editor.
            auto& shown = open();
            EXPECT_EQ (shown.getWidth(), 1081);
            EXPECT_EQ (shown.getHeight(), 1120);
            EXPECT_FALSE (processor->editorSide().uiProperties().editorUserSet) << "its own sizing is not the user's";
            // Armed only means that later size changes may count as the user's; the flag checked
            // above must still be false after opening.
            EXPECT_TRUE (shown.windowSizer().isUserSetArmed());
            editor.reset();
        }
        settings::setInt ("uiScalePct", 100);
        EXPECT_EQ (open().getWidth(), 911);
        editor.reset();
        settings::setInt ("uiScalePct", 250);
        EXPECT_EQ (open().getWidth(), 1081) << "a bad percentage falls back to 80 percent of the screen";
    }

    TEST_F (EditorWindowSize, SettingsThatAreNoNumbersFallBackToEightyPercent)
    {
        setDisplayArea ({ 0, 0, 2560, 1400 });
        // Neither text gives a usable percentage, so the height is 80 percent of 1400, which is
        // 1120, and the width 1081.
        settings::setString ("uiScalePct", "large");
        settings::setString ("uiScreenPct", "-5");
        EXPECT_EQ (open().getWidth(), 1081);
    }

    TEST_F (EditorWindowSize, ScaleChoicesSizeTheWindowAndZeroTheOtherSetting)
    {
        auto& shown = open();
        struct Case
        {
            int percent, width, height;
        };
        // The scaled width is truncated and the height derived from it: 125 percent of 911 is
        // 1138.75, so 1138, and 1138 * 944 / 911 rounds to 1179. The last case, 20, is raised to
        // 75 percent.
        for (const auto& c : { Case{ 75, 683, 708 }, Case{ 100, 911, 944 }, Case{ 125, 1138, 1179 },
                               Case{ 150, 1366, 1415 }, Case{ 200, 1822, 1888 }, Case{ 20, 683, 708 } })
        {
            // Set again for each case, so that the zero read back below can only come from the
            // scale choice.
            settings::setInt ("uiScreenPct", 60);
            shown.windowSizer().setUiScalePercent (c.percent);
            EXPECT_EQ (shown.getWidth(), c.width) << c.percent;
            EXPECT_EQ (shown.getHeight(), c.height) << c.percent;
            EXPECT_EQ (settings::getInt ("uiScreenPct", -1), 0);
            EXPECT_EQ (settings::getInt ("uiScalePct", -1), std::clamp (c.percent, 75, 200));
        }
        EXPECT_TRUE (processor->editorSide().uiProperties().editorUserSet)
            << "a scale choice counts as the user's size";
        // The last case left the window at 75 percent, and the stored width follows it.
        EXPECT_EQ (processor->editorSide().uiProperties().editorW, 683);

        // The opposite direction: a screen choice zeroes the scale setting.
        shown.windowSizer().setUiScreenPercent (50);
        EXPECT_EQ (settings::getInt ("uiScalePct", -1), 0);
        EXPECT_EQ (shown.getHeight(), 540);
    }

    TEST_F (EditorWindowSize, ARestoredUserSizeWinsAndIsClamped)
    {
        struct Case
        {
            int savedWidth, width, height;
        };
        // Widths above 2600 are cut to it, and 2600 * 944 / 911 rounds to 2694. A saved 100 is
        // raised to the 40 percent minimum, but 0 counts as no saved width and gives the design
        // size instead.
        for (const auto& c : { Case{ 3000, 2600, 2694 }, Case{ 100000, 2600, 2694 }, Case{ 0, 911, 944 },
                               Case{ 100, 417, 432 }, Case{ 1200, 1200, 1243 } })
        {
            // Written before every open, because resizing an editor overwrites the stored width.
            processor->editorSide().uiProperties().editorW = c.savedWidth;
            processor->editorSide().uiProperties().editorUserSetInitial = true;
            auto& shown = open();
            EXPECT_EQ (shown.getWidth(), c.width) << c.savedWidth;
            EXPECT_EQ (shown.getHeight(), c.height) << c.savedWidth;
            editor.reset();
        }
    }

    TEST_F (EditorWindowSize, WithoutADisplayTheEditorSizesForTheAssumedScreen)
    {
        // An empty rectangle stands for having no display.
        ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int>(); });
        processor->editorSide().uiProperties().editorW = 200;
        processor->editorSide().uiProperties().editorUserSetInitial = true;
        auto& shown = open();
        // Half the design width, 455.5, truncated.
        EXPECT_EQ (shown.getWidth(), 455) << "the no-display minimum";
        editor.reset();
        processor->editorSide().uiProperties().editorUserSetInitial = false;
        // With no user size to restore, the result equals 80 percent of a 2560 x 1400 screen.
        EXPECT_EQ (open().getWidth(), 1081);
        EXPECT_EQ (editor->windowSizer().sizeForScreenPercent (60).width, 0)
            << "no area: the screen actions change nothing";
    }

    TEST_F (EditorWindowSize, OnlyFitScreenSchedulesTheReChecks)
    {
        struct Case
        {
            int screenPercent;
            bool restoredUserSize;
            int scheduled;
        };
        // Only the full 100 percent schedules a recheck, and a restored user size suppresses even
        // that.
        for (const auto& c : { Case{ 100, false, 1 }, Case{ 90, false, 0 }, Case{ 0, false, 0 }, Case{ 100, true, 0 } })
        {
            settings::setInt ("uiScreenPct", c.screenPercent);
            processor->editorSide().uiProperties().editorUserSetInitial = c.restoredUserSize;
            EXPECT_EQ (open().windowSizer().getFitRechecksScheduled(), c.scheduled)
                << c.screenPercent << " " << c.restoredUserSize;
            editor.reset();
        }
        // The first case left a recheck pending although its editor is gone, so this also covers a
        // recheck that outlives its editor.
        letFitRechecksRun();
    }

    TEST_F (EditorWindowSize, ARecheckWithoutAWindowChangesNothing)
    {
        settings::setInt ("uiScreenPct", 100);
        auto& shown = open();
        const auto before = shown.getBounds();
        // Called directly rather than waiting for the scheduled one, so the bounds can be compared
        // straight away.
        shown.windowSizer().runFitRecheck (true);
        EXPECT_EQ (shown.getBounds(), before);
        editor.reset();
        letFitRechecksRun();
    }

    TEST_F (EditorWindowSize, AWideWindowLetterboxesTheContentAtScaleOne)
    {
        auto& shown = open();
        // Twice the design width at the design height: the smaller ratio, 1, sets the scale, and
        // the 911 spare pixels are split between the two sides.
        shown.setSize (1822, 944);
        const auto transform = shown.getContent().getTransform();
        EXPECT_FLOAT_EQ (transform.mat00, 1.0f);
        EXPECT_FLOAT_EQ (transform.mat02, 455.0f) << "455.5 truncated";
        EXPECT_EQ (shown.getContent().getBoundsInParent(), juce::Rectangle<int> (455, 0, 911, 944));
        EXPECT_EQ (processor->editorSide().uiProperties().editorW, 1822);
        EXPECT_EQ (processor->editorSide().uiProperties().editorH, 944);
    }

    TEST_F (EditorWindowSize, TheConstrainerHoldsTheLimitsButNotTheProportion)
    {
        auto& shown = open();
        auto* constrainer = shown.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_NEAR (constrainer->getFixedAspectRatio(), 911.0 / 944.0, 1.0e-12);
        juce::Rectangle<int> wide (0, 0, 2000, 500);
        // The last two flags mark a drag of the bottom and right edges. A plain JUCE constrainer
        // with a fixed ratio would reshape 2000 x 500, while this one must leave it alone.
        constrainer->checkBounds (wide, shown.getBounds(), {}, false, false, true, true);
        EXPECT_EQ (wide, juce::Rectangle<int> (0, 0, 2000, 500)) << "any proportion within the limits";
        juce::Rectangle<int> huge (0, 0, 9000, 9000);
        constrainer->checkBounds (huge, shown.getBounds(), {}, false, false, true, true);
        EXPECT_EQ (huge.getWidth(), 2600);
        EXPECT_EQ (huge.getHeight(), 2694);
        // Checked again because checkBounds must not lose the ratio it reports.
        EXPECT_NEAR (constrainer->getFixedAspectRatio(), 911.0 / 944.0, 1.0e-12);
    }

    TEST_F (EditorWindowSize, TheTooltipDelayFollowsTheSetting)
    {
        EXPECT_EQ (open().windowSizer().getTooltipDelayMs(), 700);
        editor.reset();
        settings::setBool ("tooltipsOn", false);
        // Tooltips are turned off by a delay of seven days in milliseconds, read when the editor
        // opens, hence the reset before the setting changes.
        EXPECT_EQ (open().windowSizer().getTooltipDelayMs(), 604800000);
    }

} // namespace
} // namespace shaper::test
