/*
 * Shows a title, wrapped lines and a closing button in a centred panel, with fixed text sizes or,
 * in fill mode, sizes searched to suit the space. Changes to content, mode or bounds only set
 * needsFit, and the next paint() runs fit() before it draws. Measuring and drawing share
 * lineFont() and addWrapped(), so the heights that fit() compares are those that paint() uses.
 * While drawing, paint() also records contentHeight, which the scroll thumb and the wheel limit
 * depend on.
 */
#include "ui/InfoPopup.h"

#include "editor/KeyState.h"
#include "state/TuneKeys.h"
#include "ui/ZemraLookAndFeel.h"
#include "ui/skin/Palette.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr int outerMargin = 24;
    constexpr int panelMaxWidth = 560;
    constexpr int panelMaxHeight = 340;
    // Large enough that the editor's own size decides the panel's size in fill mode.
    constexpr int fillMax = 100000;
    constexpr int contentInset = 22;
    constexpr int plainTitleHeight = 40;
    constexpr int plainButtonWidth = 130;
    constexpr int plainButtonHeight = 28;
    constexpr int bodyBottomGap = 12;
    constexpr float bulletIndent = 18.0f;
    constexpr int maxWrappedLines = 200;
    constexpr float wheelStep = 120.0f;

    skin::Palette paletteOf (const juce::Component& component)
    {
        if (auto* lf = dynamic_cast<ZemraLookAndFeel*> (&component.getLookAndFeel()))
            return lf->palette();
        return skin::builtInPalette();
    }

    bool isSignOff (InfoPopup::LineKind kind) noexcept
    {
        return kind == InfoPopup::signOff || kind == InfoPopup::strongSignOff;
    }

    /** The text broken at word ends into lines of the area's width, from the area's top, never
        squeezed or shortened. The framework's fitted text would instead spread the words over
        evenly long lines and cut the last one short with an ellipsis when it ran wider. */
    void addWrapped (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text,
                     juce::Rectangle<float> area)
    {
        // The y given here is the first baseline, so the ascent is added to make the text start at
        // the area's top.
        glyphs.addJustifiedText (font, text.trim(), area.getX(), area.getY() + font.getAscent(), area.getWidth(),
                                 juce::Justification::left);
        // The wrap stops at 200 lines.
        const float lastLine = area.getY() + font.getAscent() + (float) (maxWrappedLines - 1) * font.getHeight();
        // Runs backwards because removing a glyph shifts those after it. The half pixel absorbs
        // rounding in the baselines, so the last permitted line is kept.
        for (int i = glyphs.getNumGlyphs(); --i >= 0;)
            if (glyphs.getGlyph (i).getBaselineY() > lastLine + 0.5f)
                glyphs.removeRangeOfGlyphs (i, 1);
    }
} // namespace

InfoPopup::InfoPopup (const char* titleKey, const char* bodyKey, const juce::String& buttonCaption)
    : titleId (titleKey)
    , bodyId (bodyKey)
    , caption (buttonCaption)
    , button (buttonCaption)
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (false);
    setVisible (false);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
    button.onClick = [this] { close(); };
    addAndMakeVisible (button);
}

InfoPopup::~InfoPopup() = default;

void InfoPopup::setContent (const juce::String& newTitle, std::vector<Line> newLines)
{
    title = newTitle;
    lines = std::move (newLines);
    scroll = 0.0f;
    needsFit = true;
    repaint();
}

void InfoPopup::setFillMode (bool fill)
{
    fillMode = fill;
    needsFit = true;
}

void InfoPopup::show()
{
    open = true;
    escape.popupOpened(); // an Escape still held from closing the pop-up before closes nothing here
    scroll = 0.0f;
    needsFit = true;
    // Called directly because showing the pop-up at an unchanged size would not trigger it.
    resized();
    setVisible (true);
    toFront (false);
    repaint();
}

void InfoPopup::close()
{
    if (!open)
        return;
    // Cleared before hiding, so that the visibilityChanged() call this causes does not close a
    // second time.
    open = false;
    setVisible (false);
    breakClickChain();
    if (onClose)
        onClose();
}

bool InfoPopup::pollClose()
{
    if (!open || !escape.pressed())
        return false;
    close();
    return true;
}

juce::Rectangle<int> InfoPopup::panelBounds() const
{
    // In an editor 800 wide the plain panel is 560 wide and starts at 120; in fill mode it is 776
    // wide, leaving 12 on either side.
    const int w = std::max (0, std::min (getWidth() - outerMargin, fillMode ? fillMax : panelMaxWidth));
    const int h = std::max (0, std::min (getHeight() - outerMargin, fillMode ? fillMax : panelMaxHeight));
    return { (getWidth() - w) / 2, (getHeight() - h) / 2, w, h };
}

juce::Rectangle<int> InfoPopup::contentBounds() const
{
    const auto panel = panelBounds();
    return { panel.getX() + contentInset, panel.getY() + contentInset,
             std::max (0, panel.getWidth() - 2 * contentInset), std::max (0, panel.getHeight() - 2 * contentInset) };
}

int InfoPopup::titleHeight() const
{
    // titlePx is 0 until fit() has run in fill mode, and the plain height stands in until then. A
    // title of 40 gives a row of 60.
    const int wanted = fillMode && titlePx > 0.0f ? (int) std::round (titlePx * 1.5f) : plainTitleHeight;
    return std::min (contentBounds().getHeight(), wanted);
}

int InfoPopup::buttonHeight() const
{
    const int wanted = fillMode && bodyPx > 0.0f ? (int) std::round (bodyPx * 1.9f) : plainButtonHeight;
    return std::min (contentBounds().getHeight(), wanted);
}

juce::Rectangle<int> InfoPopup::bodyBounds() const
{
    auto content = contentBounds();
    content.removeFromTop (titleHeight());
    // What is removed is capped at what is left, so a tiny panel gives an empty body and not a
    // negative height. A plain panel 340 high has 296 inside its insets; 40 for the title and 28 +
    // 12 for the button leave 216.
    content.removeFromBottom (std::min (content.getHeight(), buttonHeight() + bodyBottomGap));
    return content;
}

void InfoPopup::placeButton()
{
    const auto content = contentBounds();
    // Scales with the body text, so bodyPx must be set first: 20 gives a button 100 wide.
    const int wanted = fillMode && bodyPx > 0.0f ? (int) std::round (bodyPx * 5.0f) : plainButtonWidth;
    const int w = std::min (content.getWidth(), wanted);
    const int h = buttonHeight();
    button.setBounds (content.getRight() - w, content.getBottom() - h, w, h);
}

juce::Font InfoPopup::lineFont (const Line& line, float px) const
{
    const bool bold = line.kind == heading || line.kind == strongSignOff;
    float height = line.kind == heading ? 16.0f : 17.0f;
    // A px of 0 selects the plain sizes above. Otherwise headings are a tenth larger than the
    // body: 22 beside 20.
    if (px > 0.0f)
        height = line.kind == heading ? px * 1.1f : px;
    const auto font = tuneRegistry().font (bodyId, height, bold ? juce::Font::bold : juce::Font::plain);
    return font;
}

float InfoPopup::lineHeight (const Line& line, float width, float px) const
{
    const auto font = lineFont (line, px);
    const float indent = line.kind == bullet ? bulletIndent : 0.0f;
    const float w = line.kind == bullet ? std::max (10.0f, width - indent) : width;
    juce::GlyphArrangement glyphs;
    // Laid out from the origin, so the bottom edge of the glyphs is the wrapped height itself.
    addWrapped (glyphs, font, tuneRegistry().text (bodyId, line.text), { 0.0f, 0.0f, w, 1.0e6f });
    // Text that yields no glyphs measures 0 here, and the line then takes one font height.
    const float wrapped = glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getBottom() : 0.0f;
    return std::max ((float) std::round (font.getHeight()), wrapped);
}

int InfoPopup::gapAfter (size_t index, float px) const
{
    // Neighbouring sign-off lines sit close together: at px 20 the gap is 2 instead of 14. The
    // last line has no neighbour and gets the wide gap.
    const bool bothSignOff =
        index + 1 < lines.size() && isSignOff (lines[index].kind) && isSignOff (lines[index + 1].kind);
    if (fillMode && px > 0.0f)
        return (int) std::round (px * (bothSignOff ? 0.12f : 0.7f));
    return bothSignOff ? 2 : 8;
}

int InfoPopup::linesHeight (float width, float px) const
{
    float total = 0.0f;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        total += lineHeight (lines[i], width, px);
        if (i + 1 < lines.size())
            total += (float) gapAfter (i, px);
    }
    // Rounded up so that fit() does not accept a size that overflows by a fraction of a pixel.
    return (int) std::ceil (total);
}

void InfoPopup::fit()
{
    needsFit = false;
    if (!fillMode)
    {
        // Zero sizes make the other methods use their plain measures.
        bodyPx = titlePx = 0.0f;
        placeButton();
        return;
    }
    const auto content = contentBounds();
    float chosen = 12.0f;
    // Tries sizes from the largest down and keeps the first that fits. If even 13 is too large, 12
    // is taken unmeasured, and the lines may then need scrolling.
    for (int body = 60; body >= 13; --body)
    {
        const float px = (float) body;
        const float titleSize = std::min (px * 1.45f, 72.0f);
        // Takes off the same button, title and gap heights as bodyBounds(). With content 500 high
        // and px 20 the title is 29, and 500 - 38 - 44 - 12 leaves 406 for the lines.
        const int room = content.getHeight() - (int) std::round (px * 1.9f) - (int) std::round (titleSize * 1.5f) - 12;
        if (room >= linesHeight ((float) content.getWidth(), px))
        {
            chosen = px;
            break;
        }
    }
    // Both sizes are stored before placeButton(), which derives the button's width and height from
    // bodyPx.
    bodyPx = chosen;
    titlePx = std::min (bodyPx * 1.45f, 72.0f);
    button.getProperties().set ("fontPx", bodyPx);
    placeButton();
}

juce::Rectangle<float> InfoPopup::thumbBounds() const
{
    const auto body = bodyBounds().toFloat();
    // Past this test the content is taller than a non-empty body, so the divisions below have
    // positive divisors.
    if ((float) contentHeight <= body.getHeight() || body.getHeight() <= 0.0f)
        return {};
    // A body of 200 showing 400 of content gets a thumb of 100; at scroll 100 of 200 it starts 50
    // below the body's top.
    const float thumb = std::max (24.0f, body.getHeight() * body.getHeight() / (float) contentHeight);
    const float top = body.getY() + scroll / ((float) contentHeight - body.getHeight()) * (body.getHeight() - thumb);
    // Lies 6 pixels right of the body, within the panel's inset, so it covers no text.
    return { body.getRight() + 6.0f, top, 3.0f, thumb };
}

void InfoPopup::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (!open)
        return;
    // Uses the content height measured by the last paint.
    const float limit = std::max (0.0f, (float) contentHeight - (float) bodyBounds().getHeight());
    scroll = juce::jlimit (0.0f, limit, scroll - wheel.deltaY * wheelStep);
    repaint();
}

void InfoPopup::paint (juce::Graphics& g)
{
    if (!open)
        return;
    // Must come before the title row and body are worked out, since both depend on the fitted
    // sizes.
    if (needsFit)
        fit();
    const auto palette = paletteOf (*this);

    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xB8));
    const auto panel = panelBounds().toFloat();
    g.setColour (palette.panel);
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (palette.accent.withAlpha ((juce::uint8) 0x73));
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);

    const bool fitted = fillMode && bodyPx > 0.0f;
    auto content = contentBounds();
    const auto titleRow = content.removeFromTop (titleHeight()).toFloat();
    g.setColour (palette.text);
    const auto shownTitle = tuneText (g, titleId, titleRow, title, fitted ? titlePx : 22.0f, juce::Font::bold);
    g.drawText (shownTitle, titleRow, juce::Justification::centredLeft, true);

    const auto body = bodyBounds().toFloat();
    float y = body.getY() - scroll;
    {
        juce::Graphics::ScopedSaveState clip (g);
        // Keeps scrolled lines from running over the title and the button.
        g.reduceClipRegion (bodyBounds());
        const float px = fitted ? bodyPx : 0.0f;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            const auto font = lineFont (line, px);
            const auto colour = line.kind == heading ? palette.accent : palette.text;
            const float indent = line.kind == bullet ? bulletIndent : 0.0f;
            const float w = line.kind == bullet ? std::max (10.0f, body.getWidth() - indent) : body.getWidth();
            // Given the full body width, because lineHeight() takes off the bullet indent itself.
            const float h = lineHeight (line, body.getWidth(), px);
            g.setColour (colour);
            // Centres the 5 pixel dot on the first line of a wrapped bullet: with a font height of
            // 20 it spans 7.5 to 12.5.
            if (line.kind == bullet)
                g.fillEllipse (body.getX() + 4.0f, y + font.getHeight() / 2.0f - 2.5f, 5.0f, 5.0f);
            juce::GlyphArrangement glyphs;
            addWrapped (glyphs, font, tuneRegistry().text (bodyId, line.text), { body.getX() + indent, y, w, h });
            glyphs.draw (g);
            y += h;
            // Fill mode leaves out the gap after the last line, as linesHeight() does, so text
            // that was found to fit does not bring up the thumb. Plain mode keeps that gap as
            // space at the end.
            if (i + 1 < lines.size() || !fillMode)
                y += (float) gapAfter (i, px);
        }
    }
    // The scroll cancels out, so the height is the same at every position. It is stored before
    // thumbBounds() reads it below.
    contentHeight = (int) std::round (y - (body.getY() - scroll));

    if (const auto thumb = thumbBounds(); !thumb.isEmpty())
    {
        g.setColour (palette.textDim.withAlpha ((juce::uint8) 0x8C));
        g.fillRoundedRectangle (thumb, 1.5f);
    }
}

void InfoPopup::resized()
{
    // The fitting waits for the next paint, while the button moves at once, using the sizes from
    // the last fit.
    needsFit = true;
    placeButton();
}

void InfoPopup::visibilityChanged()
{
    // Sends a hide from outside through close(), so that onClose still runs.
    if (!isVisible() && open)
        close();
}

} // namespace shaper::ui
