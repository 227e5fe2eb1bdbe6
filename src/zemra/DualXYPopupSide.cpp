/*
 * Paints the side column of the full-size pop-up: title, close button, the heading of the
 * remaining controls and the ABOUT box, and also the list of those controls with its rows and
 * scroll bar. paintSideColumn draws the frame parts and ends with paintAbout, which fits the help
 * text to its box through a cached layout. The list is painted separately by paintMoreControls,
 * which calls paintListRow for each visible row. The helpers in side hold the list arithmetic, so
 * the number of places and the overflow follow one row pitch.
 */
#include "zemra/DualXYPopupSide.h"
#include "zemra/Services.h"

#include "zemra/DualXYPopup.h"
#include "zemra/DualXYPopupHelp.h"

#include <algorithm>
#include <cmath>

namespace zemra
{

namespace
{
    // A row of 34 plus a gap of 6. The 6 in listPlaces and listOverflow is this gap and has to
    // change with it.
    constexpr float rowPitch = 40.0f;
    constexpr float rowHeight = 34.0f;

    juce::Rectangle<float> sized (float x, float y, float w, float h)
    {
        return { x, y, std::max (0.0f, w), std::max (0.0f, h) };
    }

    juce::Rectangle<float> insetHalf (juce::Rectangle<float> r)
    {
        // Moves a one-pixel outline half a pixel inwards, so that its stroke stays within the box.
        return sized (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f);
    }

    void drawLine (juce::Graphics& g, const char* key, juce::Rectangle<float> box, const juce::String& text,
                   float height, int style, juce::Justification justification, float squeeze)
    {
        // One line, squeezed down to the given share of its width and then cut with an ellipsis.
        const auto shown = services().tunedText (g, key, box, text, height, style, TextFit::ellipsis);
        g.drawFittedText (shown, box.toNearestInt(), justification, 1, squeeze);
    }
} // namespace

namespace side
{
    AboutSplit splitAbout (const juce::String& text)
    {
        // The first line is the title and the rest the body, without leading blank space:
        // "Cutoff\n\nLowers it" gives "Cutoff" and "Lowers it". Text with no line break is all
        // title.
        const int lineBreak = text.indexOfChar ('\n');
        if (lineBreak < 0)
            return { text, {} };
        return { text.substring (0, lineBreak), text.substring (lineBreak + 1).trimStart() };
    }

    int listPlaces (float regionHeight)
    {
        // The last row needs no gap below it, hence the extra 6: a height of 114 holds 3 rows, 113
        // only 2.
        return static_cast<int> (std::floor ((regionHeight + 6.0f) / rowPitch));
    }

    float listOverflow (int rows, float regionHeight)
    {
        // How far the list can scroll. Five rows in a height of 114 overflow by 200 - 6 - 114 =
        // 80; a list that fits gives 0.
        return std::max (0.0f, static_cast<float> (rows) * rowPitch - 6.0f - regionHeight);
    }
} // namespace side

juce::String DualXYControl::Popup::aboutText() const
{
    juce::String text;
    // A drop hint comes before the help of the face under the pointer, then hover help, then the
    // general text of the setup. The fallback applies to whichever branch comes out empty.
    if (dropHint.isNotEmpty())
        text = dropHint;
    else if (hoverHelpFromFace)
        text = faceHelpText();
    else
        text = hoverHelp.isNotEmpty() ? hoverHelp : owner.setup.helpText;
    return text.isNotEmpty() ? text : help::aboutFallbackText();
}

void DualXYControl::Popup::paintSideColumn (juce::Graphics& g)
{
    const auto& scheme = owner.scheme;

    g.setColour (scheme[2]);
    drawLine (g, "padPopup.title", { 12.0f, 4.0f, 56.0f, 22.0f },
              panel != nullptr ? panel->caption().toUpperCase() : juce::String(), 14.0f, juce::Font::bold,
              juce::Justification::centredLeft, 0.6f);

    const auto close = layout().closeButtonRect();
    g.setColour (scheme[7]);
    g.fillRoundedRectangle (close, 5.0f);
    g.setColour (scheme[1]);
    g.drawRoundedRectangle (insetHalf (close), 5.0f, 1.0f);
    g.setColour (scheme[5]);
    g.drawLine (close.getX() + 7.0f, close.getY() + 7.0f, close.getRight() - 7.0f, close.getBottom() - 7.0f, 1.6f);
    g.drawLine (close.getRight() - 7.0f, close.getY() + 7.0f, close.getX() + 7.0f, close.getBottom() - 7.0f, 1.6f);

    paintPresetButtons (g);

    if (hasChips)
    {
        const auto config = layout().configRect();
        // Both texts share this one line, the heading at the left and the note at the right.
        const juce::Rectangle<float> heading (config.getX(), config.getY(), config.getWidth(), 14.0f);
        g.setColour (scheme[2]);
        auto text = services().tunedText (g, "padPopup.moreHeading", heading, "MORE CONTROLS", 11.0f, juce::Font::bold);
        g.drawText (text, heading, juce::Justification::centredLeft, true);
        text = services().tunedText (g, "padPopup.moreSub", heading, "not on an axis", 10.0f, juce::Font::plain);
        g.drawText (text, heading, juce::Justification::centredRight, true);
    }

    paintAbout (g);
}

void DualXYControl::Popup::paintAbout (juce::Graphics& g)
{
    const auto& scheme = owner.scheme;
    const auto box = layout().helpRect();
    g.setColour (scheme[7]);
    g.fillRoundedRectangle (box, 7.0f);
    g.setColour (scheme[1]);
    g.drawRoundedRectangle (insetHalf (box), 7.0f, 1.0f);

    const float x = box.getX() + 12.0f;
    const float inner = std::max (0.0f, box.getWidth() - 24.0f);
    // The height is handed out from top to bottom, each part taking at most what is left, so a low
    // box shrinks the body first and no part turns negative. A box of 110 leaves 94: heading 14,
    // gap 3, title 19 and body 58.
    float rest = std::max (0.0f, box.getHeight() - 16.0f);
    const float headingHeight = std::min (rest, 14.0f);
    const float headingTop = box.getY() + 8.0f;
    rest -= headingHeight;

    g.setColour (scheme[2]);
    const juce::Rectangle<float> heading (x, headingTop, inner, headingHeight);
    const auto headingText =
        services().tunedText (g, "padPopup.aboutHeading", heading, "ABOUT", 10.5f, juce::Font::bold);
    g.drawText (headingText, heading, juce::Justification::centredLeft, true);

    const auto split = side::splitAbout (aboutText());
    const float gap = std::min (rest, 3.0f);
    const float titleHeight = std::min (rest - gap, 19.0f);
    const float titleTop = headingTop + headingHeight + gap;
    const float bodyTop = titleTop + titleHeight;
    const float bodyHeight = rest - gap - titleHeight;

    g.setColour (scheme[4]);
    drawLine (g, "padPopup.aboutTitle", { x, titleTop, inner, titleHeight }, split.title, 14.5f, juce::Font::bold,
              juce::Justification::centredLeft, 0.75f);

    const juce::Rectangle<float> body (x, bodyTop, inner, std::max (0.0f, bodyHeight));
    const auto bodyFont = services().tunedFont ("padPopup.aboutBody", 12.5f, juce::Font::plain);
    // The scale doesn't enter the line breaking; it is part of the cache key, so a change of
    // display scale lays the text out again.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    layoutAboutBody (split.body, inner, bodyHeight, scale, bodyFont,
                     scheme[5].withAlpha (static_cast<juce::uint8> (235)));

    const juce::Graphics::ScopedSaveState saved (g);
    // Text that is too tall even at the smallest size is cut off at the box instead of running
    // over its edge.
    g.reduceClipRegion (body.getSmallestIntegerContainer());
    aboutLayout.layout.draw (g, body);
}

void DualXYControl::Popup::layoutAboutBody (const juce::String& body, float width, float height, float scale,
                                            const juce::Font& font, juce::Colour colour)
{
    auto& cache = aboutLayout;
    // Painting happens often and the layout below may take up to seven tries, so it is redone only
    // when one of these inputs differs. A new input that affects the result must be compared and
    // stored here as well.
    if (cache.valid && cache.text == body && cache.width == width && cache.height == height && cache.scale == scale &&
        cache.fontHeight == font.getHeight() && cache.colour == colour)
        return;

    cache.valid = true;
    cache.text = body;
    cache.width = width;
    cache.height = height;
    cache.scale = scale;
    cache.fontHeight = font.getHeight();
    cache.colour = colour;
    ++cache.relayouts;

    // The largest size from 100 % down to 70 % in steps of 5 % at which the body fits its box.
    for (int step = 0; step <= 6; ++step)
    {
        const float fit = 1.0f - 0.05f * static_cast<float> (step);
        juce::AttributedString text;
        text.setWordWrap (juce::AttributedString::byWord);
        text.setJustification (juce::Justification::topLeft);
        // The clamp keeps the font height positive and bounded whatever the tuned font says. From
        // a height of 12.5 the smallest step gives 8.75.
        text.append (body, font.withHeight (std::clamp (font.getHeight() * fit, 0.1f, 10000.0f)), colour);
        cache.layout.createLayout (text, width);
        // Half a pixel of excess is tolerated. If no step fits, the layout of the last one, at 70
        // %, stays in the cache and is drawn.
        if (cache.layout.getHeight() <= height + 0.5f)
            return;
    }
}

void DualXYControl::Popup::paintMoreControls (juce::Graphics& g)
{
    const auto& scheme = owner.scheme;
    const auto chips = chipList();
    const auto count = static_cast<int> (chips->size());
    const auto r = layout().toggleRowRect();

    const float overflow = side::listOverflow (count, r.getHeight());
    const bool scrollBar = fullSize && hasChips && overflow > 0.0f;

    std::vector<juce::Rectangle<float>> rows;
    rows.reserve (chips->size());
    bool allInside = true;
    for (int i = 0; i < count; ++i)
    {
        rows.push_back (layout().listRowRect (i));
        // Only a row that straddles the edge needs the clip. Rows wholly outside are skipped when
        // painting, so they don't count.
        if (rows.back().intersects (r) && !r.contains (rows.back()))
            allInside = false;
    }

    {
        const juce::Graphics::ScopedSaveState saved (g);
        if (!allInside)
            g.reduceClipRegion (r.toNearestInt());

        const int places = side::listPlaces (r.getHeight());
        // Free places are shown as dashed outlines: one control in a height of 114 leaves places 1
        // and 2, starting 40 and 80 below the top. The outline is 33 high, a row less its stroke.
        if (count < places)
        {
            juce::Path outlines;
            for (int i = count; i < places; ++i)
                outlines.addRoundedRectangle (r.getX() + 0.5f, r.getY() + rowPitch * static_cast<float> (i) + 0.5f,
                                              r.getWidth() - 1.0f, 33.0f, 6.0f);
            juce::Path dashed;
            const float dashes[] = { 4.0f, 4.0f };
            juce::PathStrokeType (1.0f).createDashedStroke (dashed, outlines, dashes, 2);
            g.setColour (scheme[1].withAlpha (static_cast<juce::uint8> (140)));
            g.fillPath (dashed);
        }

        if (count == 0)
        {
            const juce::Rectangle<float> line (r.getX(), r.getY(), r.getWidth(), rowHeight);
            g.setColour (scheme[2]);
            const auto text = services().tunedText (g, "padPopup.moreEmpty", line, "Every control is on an axis", 11.0f,
                                                    juce::Font::plain);
            g.drawText (text, line, juce::Justification::centred, true);
        }

        for (int i = 0; i < count; ++i)
            if (rows[static_cast<std::size_t> (i)].intersects (r))
                paintListRow (g, i, (*chips)[static_cast<std::size_t> (i)], rows[static_cast<std::size_t> (i)]);

        if (scrollBar && r.getHeight() > 0.0f)
        {
            g.setColour (brightened (scheme[0], 0.06f));
            g.fillRoundedRectangle (r.getRight() - 6.0f, r.getY(), 6.0f, r.getHeight(), 3.0f);
            // The thumb takes the visible share of the list, but at least 20 pixels. A height of
            // 114 with an overflow of 80 gives about 67.
            const float length = std::max (20.0f, r.getHeight() * r.getHeight() / (r.getHeight() + overflow));
            // Maps the scroll position to the way the thumb can travel. In that example a scroll
            // of 40 out of 80 puts it half of 47 pixels down, at about 23.5. The divisor is kept
            // at 1 or more for tiny overflows.
            const float top = r.getY() + listScroll / std::max (overflow, 1.0f) * (r.getHeight() - length);
            g.setColour (scheme[3].withAlpha (listScrollDragging ? 0.9f : 0.6f));
            g.fillRoundedRectangle (r.getRight() - 6.0f, top, 6.0f, length, 3.0f);
        }
    }

    // Rows that a tune key moved out of the list are drawn where they were put.
    for (int i = 0; i < count; ++i)
    {
        const auto& row = rows[static_cast<std::size_t> (i)];
        // A row that is merely scrolled away still equals its untuned rectangle; only a row placed
        // elsewhere by its key differs. This runs after the clip has been restored, or such rows
        // would be cut away.
        if (!row.intersects (r) && row != layout().untunedListRow (i))
            paintListRow (g, i, (*chips)[static_cast<std::size_t> (i)], row);
    }
}

void DualXYControl::Popup::paintListRow (juce::Graphics& g, int index, const DualXYControl::ToggleChip& chip,
                                         juce::Rectangle<float> q)
{
    const auto& scheme = owner.scheme;
    // A chip without keys of its own falls back to the shared ones, so tuning those affects every
    // such row.
    const char* nameKey = chip.nameKey != nullptr ? chip.nameKey : "padPopup.moreName";
    const char* valueKey = chip.valueKey != nullptr ? chip.valueKey : "padPopup.moreValue";

    g.setColour (scheme[7]);
    g.fillRoundedRectangle (q, 6.0f);
    const float x0 = q.getX() + 12.0f;
    const float w = std::max (0.0f, q.getWidth() - 24.0f);

    // A chip with a value is drawn as a bar and returns early; the others are drawn as an on/off
    // switch further down.
    if (chip.getValue)
    {
        const float v = std::clamp (chip.getValue(), 0.0f, 1.0f);
        const bool dimmed = chip.isDimmed && chip.isDimmed();
        const auto faint = [dimmed] (juce::Colour c)
        { return dimmed ? c.withAlpha (static_cast<juce::uint8> (89)) : c; };
        {
            const juce::Graphics::ScopedSaveState saved (g);
            // The clip cuts a full rounded rectangle at the value, which keeps the row's corners
            // round and the value edge straight. A row 200 wide at 0.25 is filled up to 50, and
            // the marker covers 49 to 51.
            g.reduceClipRegion (juce::Rectangle<float> (q.getX(), q.getY(), v * q.getWidth(), q.getHeight())
                                    .getSmallestIntegerContainer());
            g.setColour (scheme[3].withAlpha (dimmed ? 0.1f : 0.3f));
            g.fillRoundedRectangle (q, 6.0f);
        }
        g.setColour (faint (scheme[4]));
        g.fillRect (q.getX() + v * q.getWidth() - 1.0f, q.getY() + 5.0f, 2.0f, q.getHeight() - 10.0f);
        // The row being pressed gets a different outline colour.
        g.setColour (index == pressedChip ? scheme[4] : scheme[1]);
        g.drawRoundedRectangle (insetHalf (q), 6.0f, 1.0f);

        g.setColour (faint (scheme[5]));
        // The name may use 62 % of the width and the value starts at 55 %, so the boxes overlap a
        // little. They are aligned to opposite sides, which gives long texts more room before they
        // are squeezed.
        drawLine (g, nameKey, { x0, q.getY(), 0.62f * w, q.getHeight() }, chip.label, 13.0f, juce::Font::bold,
                  juce::Justification::centredLeft, 0.7f);
        g.setColour (faint (scheme[4]));
        drawLine (g, valueKey, { x0 + 0.55f * w, q.getY(), 0.45f * w, q.getHeight() }, listValueCaption (index, chip),
                  13.0f, juce::Font::bold, juce::Justification::centredRight, 0.7f);
        return;
    }

    // A chip without a state callback is shown as off.
    const bool on = chip.isOn && chip.isOn();
    g.setColour (scheme[1]);
    g.drawRoundedRectangle (insetHalf (q), 6.0f, 1.0f);

    // The switch is 32 wide and ends 14 pixels before the right edge. Its knob of 12 keeps 2
    // pixels from the end it rests at: offset 2 when off, 18 when on.
    const float u = q.getRight() - 46.0f;
    const float v = q.getY() + q.getHeight() / 2.0f - 8.0f;
    g.setColour (on ? scheme[3].withAlpha (static_cast<juce::uint8> (140)) : scheme[0]);
    g.fillRoundedRectangle (u, v, 32.0f, 16.0f, 8.0f);
    g.setColour (on ? scheme[4] : scheme[1]);
    g.drawRoundedRectangle (u + 0.5f, v + 0.5f, 31.0f, 15.0f, 8.0f, 1.0f);
    g.setColour (on ? scheme[4] : scheme[2]);
    g.fillEllipse (on ? u + 18.0f : u + 2.0f, v + 2.0f, 12.0f, 12.0f);

    g.setColour (on ? scheme[4] : scheme[5]);
    // The 48 taken off ends the name 14 pixels before the switch.
    drawLine (g, nameKey, { x0, q.getY(), std::max (0.0f, w - 48.0f), q.getHeight() }, chip.label, 13.0f,
              juce::Font::bold, juce::Justification::centredLeft, 0.7f);
}

} // namespace zemra
