/*
 * Opens an InfoPopup at fixed sizes and checks its layout, text sizes, scrolling, colours and ways
 * of closing. The tests build an Opened, which sets bounds, content and fill mode, shows the popup
 * and paints it once; they then read its geometry or its pixels. Drawn text is checked by painting
 * through a renderer that records glyphs, and closing by polling against a fake keyboard. Expected
 * numbers are for exact component sizes, so a layout change in the popup means recalculating them
 * here.
 */
#include "ui/InfoPopup.h"

#include "ui/skin/Palette.h"

#include "editor/FakeKeyboard.h"

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    using ui::InfoPopup;

    // The index in the text keeps the lines distinct. A count of zero gives an empty list.
    std::vector<InfoPopup::Line> bullets (int count)
    {
        std::vector<InfoPopup::Line> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back ({ InfoPopup::bullet, "Bullet line " + juce::String (i) });
        return lines;
    }

    // The scale of 1 makes image coordinates equal popup coordinates, so bodyBounds() can be used
    // directly to pick pixels.
    juce::Image paintOf (InfoPopup& popup)
    {
        return popup.createComponentSnapshot (popup.getLocalBounds(), false, 1.0f);
    }

    // The close callback captures this, so an Opened must stay where it was built: copying or
    // moving it would leave the callback counting into the old object.
    struct Opened
    {
        InfoPopup popup{ "whatsnew.title", "whatsnew.body", "CLOSE" };
        int closes = 0;

        Opened (int width, int height, std::vector<InfoPopup::Line> lines, bool fill = false)
        {
            popup.onClose = [this] { ++closes; };
            popup.setBounds (0, 0, width, height);
            popup.setContent ("Title", std::move (lines));
            popup.setFillMode (fill);
            popup.show();
            // The image is thrown away. The paint is run so that a test starts from a popup that
            // has already been drawn with its final bounds, content and mode.
            paintOf (popup);
        }
    };

    // The characters a paint draws, in drawing order.
    class GlyphRecorder final : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        explicit GlyphRecorder (const juce::Image& image)
            : juce::LowLevelGraphicsSoftwareRenderer (image)
        {
        }

        // Treats the glyph number as a character code, which holds only for a typeface that
        // numbers its glyphs that way. The base call still draws the glyph.
        void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
        {
            drawn << juce::String::charToString ((juce::juce_wchar) glyphNumber);
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
        }

        juce::String drawn;
    };

    // A wrapped line may lose the space at its break, so the expected and the recorded text are
    // both compared without spaces and newlines.
    juce::String withoutSpaces (const juce::String& text)
    {
        return text.removeCharacters (" \n");
    }

    TEST (InfoPopup, AParagraphWrapsOverWholeLinesAndIsDrawnToItsLastWord)
    {
        const juce::String paragraph = "We will do our best to ensure updates do not break or change the sound of your "
                                       "presets and sessions, and it might happen as we solidify into v1.0.";
        // The same 911 x 944 size runs in both modes, since fill mode picks its own text size and
        // so wraps at other words.
        for (const auto& [width, height, fill] : { std::tuple{ 911, 944, true }, std::tuple{ 683, 708, true },
                                                   std::tuple{ 911, 944, false }, std::tuple{ 500, 900, false } })
        {
            Opened opened (width, height, { { InfoPopup::text, paragraph }, { InfoPopup::signOff, "Sincerely," } },
                           fill);
            juce::Image image (juce::Image::ARGB, width, height, true);
            GlyphRecorder recorder (image);
            {
                // The Graphics only refers to the recorder, which therefore has to outlive it; the
                // block ends the Graphics before the text is read.
                juce::Graphics g (recorder);
                opened.popup.paintEntireComponent (g, false);
            }
            // Looks for a substring because child components are painted too and may add text of
            // their own. The sign-off must follow the paragraph directly, so a lost last word or
            // anything drawn between them fails.
            EXPECT_TRUE (withoutSpaces (recorder.drawn).contains (withoutSpaces (paragraph + "Sincerely,")))
                << width << " x " << height << (fill ? " fill" : "") << ": " << recorder.drawn;
        }
    }

    TEST (InfoPopup, ThePanelIsCentredAndCappedOutsideFillMode)
    {
        struct Case
        {
            int w, h;
            bool fill;
            juce::Rectangle<int> panel;
        };
        // Normal mode centres a 560 x 340 panel: (1081 - 560) / 2 gives 260 and (1120 - 340) / 2
        // gives 390. At 300 x 200 that does not fit, so a 12 pixel margin decides: 300 - 24 = 276
        // and 200 - 24 = 176. Fill mode uses the margin alone, giving 1057 x 1096. At 10 x 10 the
        // margins exceed the size, and the panel collapses to an empty rectangle at the centre
        // instead of a negative one.
        for (const auto& c :
             { Case{ 1081, 1120, false, { 260, 390, 560, 340 } }, Case{ 300, 200, false, { 12, 12, 276, 176 } },
               Case{ 1081, 1120, true, { 12, 12, 1057, 1096 } }, Case{ 10, 10, false, { 5, 5, 0, 0 } } })
        {
            Opened opened (c.w, c.h, bullets (1), c.fill);
            EXPECT_EQ (opened.popup.panelBounds(), c.panel) << c.w << " x " << c.h << " fill " << c.fill;
        }
    }

    TEST (InfoPopup, ThirtyBulletsScrollAndTheThumbReachesTheBottomExactlyAtTheEnd)
    {
        Opened opened (1081, 1120, bullets (30));
        auto& popup = opened.popup;
        const auto body = popup.bodyBounds();
        // Without overflow there would be nothing to scroll and the thumb checks below would mean
        // nothing, so the test stops here.
        ASSERT_GT (popup.getContentHeight(), body.getHeight());
        const auto atTop = popup.thumbBounds();
        EXPECT_GE (atTop.getHeight(), 24.0f);
        EXPECT_FLOAT_EQ (atTop.getY(), (float) body.getY());
        EXPECT_FLOAT_EQ (atTop.getX(), (float) body.getRight() + 6.0f);

        // The furthest scroll position: the last line then sits at the bottom of the body.
        const float end = (float) (popup.getContentHeight() - body.getHeight());
        juce::MouseWheelDetails wheel{};
        // A negative delta scrolls towards the end. The other wheel fields stay zero from the
        // braces.
        wheel.deltaY = -1.0f;
        popup.mouseWheelMove ({ juce::Desktop::getInstance().getMainMouseSource(),
                                {},
                                {},
                                0,
                                0,
                                0,
                                0,
                                0,
                                &popup,
                                &popup,
                                juce::Time(),
                                {},
                                juce::Time(),
                                1,
                                false },
                              wheel);
        // One full wheel step moves 120 pixels, or less if the end comes sooner.
        EXPECT_FLOAT_EQ (popup.getScroll(), std::min (120.0f, end));
        // With the first event this asks for up to 41 * 120 = 4920 pixels, far past the end, so
        // the exact match below proves the clamp.
        for (int i = 0; i < 40; ++i)
            popup.mouseWheelMove ({ juce::Desktop::getInstance().getMainMouseSource(),
                                    {},
                                    {},
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    &popup,
                                    &popup,
                                    juce::Time(),
                                    {},
                                    juce::Time(),
                                    1,
                                    false },
                                  wheel);
        EXPECT_FLOAT_EQ (popup.getScroll(), end);
        EXPECT_FLOAT_EQ (popup.thumbBounds().getBottom(), (float) body.getBottom());
    }

    TEST (InfoPopup, FillModeOnASmallEditorStopsAtTwelvePixels)
    {
        std::vector<InfoPopup::Line> lines (20, { InfoPopup::text, "A line that will not fit in a tiny panel at all" });
        Opened opened (240, 160, lines, true);
        // Twelve is the floor: the twenty long lines do not push the size lower. The title keeps
        // its ratio to the body, 12 * 1.45 = 17.4.
        EXPECT_FLOAT_EQ (opened.popup.getBodyPx(), 12.0f);
        EXPECT_FLOAT_EQ (opened.popup.getTitlePx(), 12.0f * 1.45f);
        // The popup hands the button its text size through a component property, so the name
        // "fontPx" has to match on both sides.
        EXPECT_FLOAT_EQ ((float) opened.popup.getButton().getProperties()["fontPx"], 12.0f);

        Opened roomy (1081, 1120, { { InfoPopup::text, "Short." } }, true);
        EXPECT_FLOAT_EQ (roomy.popup.getBodyPx(), 60.0f) << "the largest size that fits";
        // The 1.45 ratio would give 60 * 1.45 = 87, so 72 shows that the title has a ceiling of
        // its own.
        EXPECT_FLOAT_EQ (roomy.popup.getTitlePx(), 72.0f);
        EXPECT_EQ (roomy.popup.getButton().getWidth(), 300);
        EXPECT_EQ (roomy.popup.getButton().getHeight(), 114);
    }

    TEST (InfoPopup, LineGapsInNormalMode)
    {
        struct Case
        {
            InfoPopup::LineKind first, second;
            int height;
        };
        // Two unwrapped lines of 17 pixels, the gap between them, and the 8 after the last.
        for (const auto& c : { Case{ InfoPopup::signOff, InfoPopup::strongSignOff, 17 + 2 + 17 + 8 },
                               Case{ InfoPopup::signOff, InfoPopup::signOff, 17 + 2 + 17 + 8 },
                               Case{ InfoPopup::signOff, InfoPopup::text, 17 + 8 + 17 + 8 },
                               Case{ InfoPopup::text, InfoPopup::signOff, 17 + 8 + 17 + 8 } })
        {
            Opened opened (1081, 1120, { { c.first, "Sincerely," }, { c.second, "Name" } });
            EXPECT_EQ (opened.popup.getContentHeight(), c.height) << c.first << " " << c.second;
        }
    }

    TEST (InfoPopup, AHeadingIsDrawnInTheAccentColour)
    {
        Opened opened (1081, 1120, { { InfoPopup::heading, "WWWWWWWW" } });
        const auto image = paintOf (opened.popup);
        const auto body = opened.popup.bodyBounds();
        const auto accent = ui::skin::builtInPalette().accent; // no look-and-feel of our own: the default palette
        // Only exact matches count. Antialiased edges blend with the background, so the wide
        // letters are there to supply enough fully covered pixels.
        int accentPixels = 0;
        for (int y = body.getY(); y < body.getY() + 16; ++y)
            for (int x = body.getX(); x < body.getX() + 120; ++x)
                if (image.getPixelAt (x, y) == accent)
                    ++accentPixels;
        EXPECT_GT (accentPixels, 5);

        // The counter-check: the same letters as plain text must show no accent at all, or the
        // count above could come from something else in that area. Both popups have the same size
        // and mode, so the first body rectangle is reused.
        Opened plain (1081, 1120, { { InfoPopup::text, "WWWWWWWW" } });
        const auto plainImage = paintOf (plain.popup);
        int plainAccent = 0;
        for (int y = body.getY(); y < body.getY() + 16; ++y)
            for (int x = body.getX(); x < body.getX() + 120; ++x)
                if (plainImage.getPixelAt (x, y) == accent)
                    ++plainAccent;
        EXPECT_EQ (plainAccent, 0);
    }

    TEST (InfoPopup, OnlyAFreshEscapeOrTheButtonCloses)
    {
        FakeKeyboard keys;
        // Escape goes down before the popup opens, so the first poll meets a key press that does
        // not belong to it.
        keys.holdEscape();
        ui::clearEscapeLatch();
        Opened opened (600, 400, bullets (2));
        EXPECT_FALSE (opened.popup.pollClose()) << "held while it opened";
        keys.releaseAll();
        // This poll lets the popup see the key up; the next press then counts as fresh.
        EXPECT_FALSE (opened.popup.pollClose());
        keys.holdEscape();
        EXPECT_TRUE (opened.popup.pollClose());
        EXPECT_FALSE (opened.popup.isOpen());
        EXPECT_FALSE (opened.popup.isVisible());
        EXPECT_EQ (opened.closes, 1);
        // Escape is still held here. The later count of 2 also shows that this poll did not call
        // onClose again.
        EXPECT_FALSE (opened.popup.pollClose()) << "closed already";

        opened.popup.show();
        // Calling an empty std::function throws, so the handler is checked before it is run
        // directly.
        ASSERT_TRUE (opened.popup.getButton().onClick != nullptr);
        opened.popup.getButton().onClick();
        EXPECT_FALSE (opened.popup.isOpen());
        EXPECT_EQ (opened.closes, 2);
        EXPECT_FALSE (opened.popup.getButton().getWantsKeyboardFocus());
    }

} // namespace
} // namespace shaper::test
