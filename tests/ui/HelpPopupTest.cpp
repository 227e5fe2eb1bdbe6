/*
 * Checks a help overlay at several editor sizes: its layout, scrolling, ways of closing and
 * reaction to a font change. Opened sets the close counter before opening, then passes presses and
 * wheel turns straight to the pop-up. Painting is a separate step, because a changed font reaches
 * the laid-out sections only at a paint.
 */
#include "ui/HelpPopup.h"

#include "editor/FakeKeyboard.h"
#include "state/TuneRegistry.h"
#include "ui/SliderTestSupport.h"

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    struct Opened
    {
        ui::HelpPopup popup;
        int closes = 0;

        Opened (int width, int height)
        {
            popup.onClose = [this] { ++closes; };
            popup.setBounds (0, 0, width, height);
            popup.open();
        }

        // The image is thrown away; taking it is what makes the pop-up paint.
        void paint() { popup.createComponentSnapshot (popup.getLocalBounds(), false, 1.0f); }

        void press (juce::Point<int> at)
        {
            const MouseScript mouse{ popup, at.toFloat(), leftButton };
            popup.mouseDown (mouse.press());
        }

        void wheel (float deltaY)
        {
            const MouseScript mouse{ popup, {}, {} };
            juce::MouseWheelDetails details{};
            details.deltaY = deltaY;
            popup.mouseWheelMove (mouse.event ({}, {}, false), details);
        }
    };

    // The panel is the editor less a margin on each side: 911 - 2 * 26 = 859, and 300 - 2 * 18 =
    // 264. The margin is the same 26 at 911 and 1081, so it does not go on growing with the
    // editor.
    TEST (HelpPopup, MarginAndPanelFollowTheEditorSize)
    {
        struct Case
        {
            int w, h;
            juce::Rectangle<int> panel;
        };
        for (const auto& c : { Case{ 911, 944, { 26, 26, 859, 892 } }, Case{ 300, 300, { 18, 18, 264, 264 } },
                               Case{ 1081, 1120, { 26, 26, 1029, 1068 } } })
        {
            Opened opened (c.w, c.h);
            EXPECT_EQ (opened.popup.getPanelBounds(), c.panel) << c.w << " x " << c.h;
            const auto panel = c.panel;
            // Inside the panel comes 18 of padding, then a title row of 34; the 20 pixel cross is
            // centred in that row, hence the 7 below.
            EXPECT_EQ (opened.popup.getBodyBounds(),
                       juce::Rectangle<int> (panel.getX() + 18, panel.getY() + 18 + 34, panel.getWidth() - 36,
                                             panel.getHeight() - 36 - 34));
            EXPECT_EQ (opened.popup.getCloseButton().getBounds(),
                       juce::Rectangle<int> (panel.getRight() - 18 - 20, panel.getY() + 18 + 7, 20, 20));
            EXPECT_EQ (opened.popup.sectionCount(), 8u);
        }
    }

    // Turning the wheel down raises the scroll: 40, then 20 more to 60. Two steps up would give 60
    // - 80 = -20, which is held at 0.
    TEST (HelpPopup, TheWheelScrollsFortyPixelsAStepBetweenZeroAndTheEnd)
    {
        Opened opened (300, 300);
        auto& popup = opened.popup;
        ASSERT_GT (popup.getMaxScroll(), 80.0f);
        EXPECT_FLOAT_EQ (popup.getMaxScroll(), popup.getContentHeight() - (float) popup.getBodyBounds().getHeight());
        opened.wheel (-1.0f);
        EXPECT_FLOAT_EQ (popup.getScroll(), 40.0f);
        opened.wheel (-0.5f);
        EXPECT_FLOAT_EQ (popup.getScroll(), 60.0f);
        opened.wheel (2.0f);
        EXPECT_FLOAT_EQ (popup.getScroll(), 0.0f);
        for (int i = 0; i < 500; ++i)
            opened.wheel (-1.0f);
        EXPECT_FLOAT_EQ (popup.getScroll(), popup.getMaxScroll());

        popup.open();
        EXPECT_FLOAT_EQ (popup.getScroll(), popup.getMaxScroll()) << "opening while open keeps the position";
    }

    // At this size the panel covers x 26 to 885 and y 26 to 918, its first pixel included. So (26,
    // 26) is still the panel, while y 935 is below it. Each case gets a fresh pop-up, so its count
    // starts at 0.
    TEST (HelpPopup, OnlyAPressOnTheDimmedAreaCloses)
    {
        struct Case
        {
            const char* where;
            juce::Point<int> at;
            bool closes;
        };
        for (const auto& c : { Case{ "title row", { 60, 50 }, false }, Case{ "body", { 400, 400 }, false },
                               Case{ "panel edge", { 26, 26 }, false }, Case{ "dimmed area", { 10, 400 }, true },
                               Case{ "below the panel", { 400, 935 }, true } })
        {
            Opened opened (911, 944);
            opened.press (c.at);
            EXPECT_EQ (!opened.popup.isOpen(), c.closes) << c.where;
            EXPECT_EQ (opened.closes, c.closes ? 1 : 0) << c.where;
        }
    }

    TEST (HelpPopup, TheCrossAndAFreshEscapeClose)
    {
        FakeKeyboard keys;
        keys.holdEscape();
        ui::clearEscapeLatch();
        Opened opened (911, 944);
        EXPECT_FALSE (opened.popup.pollClose()) << "held while it opened";
        keys.releaseAll();
        // The poll must run while the key is up; only then does the next hold count as a new
        // press.
        EXPECT_FALSE (opened.popup.pollClose());
        keys.holdEscape();
        EXPECT_TRUE (opened.popup.pollClose());
        EXPECT_EQ (opened.closes, 1);

        opened.popup.open();
        auto& cross = opened.popup.getCloseButton();
        const MouseScript mouse{ cross, { 10.0f, 10.0f }, leftButton };
        cross.mouseDown (mouse.press());
        EXPECT_FALSE (opened.popup.isOpen());
        EXPECT_EQ (opened.closes, 2);
        auto* tooltip = dynamic_cast<juce::TooltipClient*> (&cross);
        ASSERT_NE (tooltip, nullptr);
        EXPECT_TRUE (tooltip->getTooltip().isNotEmpty());
    }

    TEST (HelpPopup, AFontChangeWhileOpenRelaysTheSectionsAtTheNextPaint)
    {
        Opened opened (911, 944);
        EXPECT_FLOAT_EQ (opened.popup.getBodyFontHeight(), 13.0f);
        const float before = opened.popup.getContentHeight();
        ui::tuneRegistry().setFont ("help.body", 20.0f, 0);
        opened.paint();
        EXPECT_FLOAT_EQ (opened.popup.getBodyFontHeight(), 20.0f);
        EXPECT_GT (opened.popup.getContentHeight(), before);
        // The registry lives outside the pop-up, so the override is taken out again; left in, it
        // would change the font for whatever opens later in this process.
        ui::tuneRegistry().remove ("help.body");
        opened.paint();
        EXPECT_FLOAT_EQ (opened.popup.getBodyFontHeight(), 13.0f);
    }

} // namespace
} // namespace shaper::test
