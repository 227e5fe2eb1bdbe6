/*
 * Draws the overlay on the spectrum plot, from band areas at the back to chips and buttons at the
 * front. The paint method picks the layers by target and band count and passes that count to the
 * band painters, which read hover, press, hold and columnBands from the overlay itself. Text goes
 * through drawTuned, which relies on the TunePaintScope that paint opens before any layer. The
 * only state the band painters write is the set of cached band curves with their key, valid flag
 * and build count.
 */
#include "editor/SpectrumOverlay.h"

#include "scope/SpectrumView.h"
#include "state/TuneKeys.h"
#include "ui/skin/GlobalColours.h"

#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr float smallestPlot = 4.0f;
    // Must stay at 2 or more, because the curve spacing divides by this count minus one. 161
    // points give 160 equal steps, so an 800 px plot gets a point every 5 px.
    constexpr int bandCurvePoints = 161;
    constexpr float holdArcRadius = 9.0f;

    // Butt ends stop a stroke exactly at its last point, so arcs and icon corners do not grow past
    // their geometry as the width goes up.
    const juce::PathStrokeType mitred (float width)
    {
        return juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    }

    // Reads the active palette on each call instead of keeping a constant, so a palette change
    // shows at the next paint.
    juce::Colour chipOffColour()
    {
        return skin::tintOfWell (colours::activePalette.well, 16, 16, 16);
    }

    juce::Colour deleteButtonColour()
    {
        return skin::tintOfWell (colours::activePalette.well, 33, 33, 34);
    }

    // Places and draws one text under a tuning key. Both the rectangle and the string can come
    // back different from what was passed in, so the draw uses the returned area and shown values.
    // The colour is set after tuneText, which also receives g, so it is the one in force for the
    // text.
    void drawTuned (juce::Graphics& g, const char* key, juce::Rectangle<float> box, const juce::String& text,
                    float height, int style, juce::Colour colour, juce::Justification justification,
                    bool ellipsis = false)
    {
        const auto area = tunedBounds (key, box, TunePaintScope::current());
        const auto shown = tuneText (g, key, area, text, height, style);
        g.setColour (colour);
        g.drawText (shown, area, justification, ellipsis);
    }
} // namespace

void SpectrumOverlay::paint (juce::Graphics& g)
{
    // A plot under 4 px on either side is skipped, which also keeps the painters below from
    // working with a zero width or height.
    const auto plot = plotArea();
    if (processor == nullptr || view == nullptr || plot.getWidth() < smallestPlot || plot.getHeight() < smallestPlot)
        return;
    // Has to live until the end of paint, since drawTuned asks for the current scope in each layer
    // that draws text.
    const TunePaintScope painting (*this);

    if (historyOn)
    {
        paintHistoryGround (g, plot);
        paintHistory (g, plot);
    }

    // Targets other than a stage count as one band, but they take the last branch below and get
    // nodes only, with no hover layer.
    const int bands = isStageTarget() ? columnBands.bandCount() : 1;
    if (isStageTarget() && bands == 1)
    {
        // With a single band the hover line lies under the nodes. With several bands it is drawn
        // after them and so crosses over them; only the chips of the bands come later.
        paintHoverLayer (g);
        paintNodes (g);
    }
    else if (isStageTarget())
    {
        paintBandAreas (g, bands);
        paintBandCurves (g, bands);
        paintBandHandles (g, bands);
        paintCrossovers (g, bands);
        paintNodes (g);
        paintHoverLayer (g);
        paintBandChips (g, bands);
    }
    else
    {
        paintNodes (g);
    }

    paintExpandButton (g);
    paintSideChips (g);
}

void SpectrumOverlay::paintBandAreas (juce::Graphics& g, int bands)
{
    const auto plot = plotArea();
    const auto accent = colours::activePalette.accent;
    for (int band = 0; band < bands; ++band)
    {
        const float left = bandLeftX (band);
        const float right = bandRightX (band);
        const juce::Rectangle<float> area (left, plot.getY(), right - left, plot.getHeight());
        const bool highlighted = band == highlightBand;
        // The highlighted band gets a tint of 13/255, about 5 percent accent, and the others a
        // barely visible white at 0.8 percent. The fill stays this faint because it lies over the
        // history drawn earlier.
        g.setColour (highlighted ? accent.withAlpha ((juce::uint8) 13) : juce::Colours::white.withAlpha (0.008f));
        g.fillRect (area);
        if (highlighted)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 140));
            g.drawRect (area, 1.2f);
        }
        // Feedback for a press held on this band: the tint and the arc both grow with the hold
        // progress. The tint runs from alpha 0.04 at the start to 0.20 at full progress, on top of
        // the band fill above.
        if (press.mode == bandHold && band == hold.band)
        {
            const float p = juce::jlimit (0.0f, 1.0f, hold.progress);
            g.setColour (accent.withAlpha (p * 0.16f + 0.04f));
            g.fillRect (area);
            juce::Path arc;
            // The sweep never drops below 2 percent of a turn, about 7 degrees, so a mark shows at
            // once when the hold starts. At progress 0.5 the arc covers half the circle around the
            // press position.
            arc.addCentredArc (press.position.x, press.position.y, holdArcRadius, holdArcRadius, 0.0f, 0.0f,
                               juce::jmax (p, 0.02f) * juce::MathConstants<float>::twoPi, true);
            g.setColour (accent.withAlpha (p * 0.5f + 0.5f));
            g.strokePath (arc, mitred (2.0f));
        }
    }
}

// Strokes one response curve per band from cached paths. The paths are rebuilt only when the plot
// bounds, band count, crossovers or gains differ from the last key, so repaints for hover or
// highlight reuse them.
void SpectrumOverlay::paintBandCurves (juce::Graphics& g, int bands)
{
    const auto plot = plotArea();
    // Holds the values the paths are built from, with zero in the slots of bands that do not
    // exist. There is room for two crossovers and three gains; a new input to the curve shape
    // needs its own slot here, or a change to it would leave stale paths on screen.
    const std::array<float, 10> key{ plot.getX(),
                                     plot.getY(),
                                     plot.getWidth(),
                                     plot.getHeight(),
                                     (float) bands,
                                     bands > 1 ? columnBands.crossoverFreq (0) : 0.0f,
                                     bands > 2 ? columnBands.crossoverFreq (1) : 0.0f,
                                     columnBands.bandGain (0),
                                     bands > 1 ? columnBands.bandGain (1) : 0.0f,
                                     bands > 2 ? columnBands.bandGain (2) : 0.0f };
    if (!bandCurveCacheValid || key != bandCurveKey)
    {
        // Runs over maxBands, not just the bands in use, so going from three bands to two also
        // empties the third path.
        for (int band = 0; band < maxBands; ++band)
        {
            auto& path = bandCurves[(size_t) band];
            path.clear();
            if (band >= bands)
                continue;
            for (int j = 0; j < bandCurvePoints; ++j)
            {
                const float x = plot.getX() + (float) j * plot.getWidth() / (float) (bandCurvePoints - 1);
                // The floor of 0.0001 limits the drop to 80 dB below the band gain and keeps log10
                // away from zero, which would put an infinite y into the path. A band at 6 dB with
                // weight 0.5 is plotted near 0 dB.
                const float weight = juce::jmax (columnBands.bandWeight (band, xToFrequency (x)), 0.0001f);
                const juce::Point<float> at (x, dbToY (columnBands.bandGain (band) + 20.0f * std::log10 (weight)));
                if (j == 0)
                    path.startNewSubPath (at);
                else
                    path.lineTo (at);
            }
        }
        bandCurveKey = key;
        bandCurveCacheValid = true;
        ++bandCurveBuildCount;
    }

    const auto& skinColours = colours::activePalette;
    for (int band = 0; band < bands; ++band)
    {
        const bool highlighted = band == highlightBand;
        // Mute and highlight are applied at stroke time and stay out of the key, so toggling them
        // costs no rebuild. Mute wins for the colour, but a muted band that is highlighted still
        // gets the thicker line.
        if (columnBands.isBandMuted (band))
            g.setColour (skinColours.textDim.withAlpha ((juce::uint8) 128));
        else
            g.setColour (skinColours.accent.withAlpha (highlighted ? 0.95f : 0.5f));
        g.strokePath (bandCurves[(size_t) band], mitred (highlighted ? 2.0f : 1.3f));
    }
}

void SpectrumOverlay::paintBandHandles (juce::Graphics& g, int bands)
{
    const auto accent = colours::activePalette.accent;
    for (int band = 0; band < bands; ++band)
    {
        const float x = bandCentreX (band);
        const float y = bandHandleY (band);
        g.setColour (accent.withAlpha (band == highlightBand ? 0.95f : 0.6f));
        // The corner radius is half the 5 px height, which makes the ends fully round. The box is
        // centred on the handle position.
        g.fillRoundedRectangle ({ x - 13.0f, y - 2.5f, 26.0f, 5.0f }, 2.5f);
    }
}

void SpectrumOverlay::paintCrossovers (juce::Graphics& g, int bands)
{
    const auto plot = plotArea();
    const auto& skinColours = colours::activePalette;
    // N bands have N - 1 dividers: three bands draw crossovers 0 and 1, a single band draws none.
    for (int i = 0; i < bands - 1; ++i)
    {
        const float hz = columnBands.crossoverFreq (i);
        const float x = frequencyToX (hz);
        g.setColour (skinColours.text.withAlpha ((juce::uint8) 178));
        g.drawLine (x, plot.getY(), x, plot.getBottom(), 1.4f);
        g.setColour (skinColours.accent.withAlpha ((juce::uint8) 217));
        g.fillRoundedRectangle ({ x - 4.0f, plot.getY() + plot.getHeight() / 2.0f - 12.0f, 8.0f, 24.0f }, 2.0f);
        // The cast drops the fraction, so 249.9 reads as 249 Hz. The text box ends 2 px above the
        // bottom of the plot.
        drawTuned (g, "spectrum.xoverHz", { x + 4.0f, plot.getBottom() - 17.0f, 64.0f, 15.0f },
                   juce::String ((int) hz) + " Hz", 14.0f, juce::Font::plain, skinColours.textDim,
                   juce::Justification::centredLeft, true);

        // The delete button is drawn from dividerHandleRect, so its place follows that rectangle
        // and not the line's x computed above.
        const auto handle = dividerHandleRect (i);
        g.setColour (deleteButtonColour());
        g.fillRoundedRectangle (handle, 3.0f);
        drawTuned (g, "spectrum.dividerDelete", handle, "x", 11.0f, juce::Font::bold,
                   skinColours.text.withAlpha ((juce::uint8) 217), juce::Justification::centred);
    }
}

void SpectrumOverlay::paintBandChips (juce::Graphics& g, int bands)
{
    const auto& skinColours = colours::activePalette;
    for (int band = 0; band < bands; ++band)
    {
        const bool highlighted = band == highlightBand;
        // Slots 0, 1 and 2 of bandChipRect are the number, solo and mute chips. The number chip
        // has a background only while its band is highlighted; the other two always have one.
        const auto label = bandChipRect (band, 0);
        if (highlighted)
        {
            g.setColour (skinColours.accent.withAlpha ((juce::uint8) 204));
            g.fillRoundedRectangle (label, 2.0f);
        }
        // Numbers run against the band index: band 0 reads 3 and band 2 reads 1.
        drawTuned (g, "spectrum.bandChip", label, juce::String (3 - band), 10.0f, juce::Font::bold,
                   highlighted ? skinColours.text : skinColours.textDim, juce::Justification::centred);

        const auto solo = bandChipRect (band, 1);
        g.setColour (columnBands.isBandSoloed (band) ? skinColours.accent.withAlpha ((juce::uint8) 204)
                                                     : chipOffColour());
        g.fillRoundedRectangle (solo, 2.0f);
        drawTuned (g, "spectrum.bandChip", solo, "S", 10.0f, juce::Font::bold, skinColours.text,
                   juce::Justification::centred);

        const auto mute = bandChipRect (band, 2);
        g.setColour (columnBands.isBandMuted (band) ? skinColours.warn.withAlpha ((juce::uint8) 217) : chipOffColour());
        g.fillRoundedRectangle (mute, 2.0f);
        drawTuned (g, "spectrum.bandChip", mute, "M", 10.0f, juce::Font::bold, skinColours.text,
                   juce::Justification::centred);
    }
}

void SpectrumOverlay::paintHoverLayer (juce::Graphics& g)
{
    if (!addBandShown())
        return;
    const auto plot = plotArea();
    const auto& skinColours = colours::activePalette;

    juce::Path line, dashes;
    // Starts 22 px down to leave the top strip to the frequency text, which occupies 4 to 18 px
    // below the plot's top edge.
    line.startNewSubPath (hover.x, plot.getY() + 22.0f);
    line.lineTo (hover.x, plot.getBottom());
    const float pattern[] = { 4.0f, 4.0f };
    // The dashes come back as closed outlines already 1.2 px wide, so they are filled and not
    // stroked. The pattern is 4 px on, 4 px off, and its length must be even.
    juce::PathStrokeType (1.2f).createDashedStroke (dashes, line, pattern, 2);
    g.setColour (skinColours.accent.withAlpha ((juce::uint8) 128));
    g.fillPath (dashes);

    const auto plus = addBandPlusRect();
    g.setColour (skinColours.accent.withAlpha ((juce::uint8) 235));
    g.fillRoundedRectangle (plus, 3.0f);
    drawTuned (g, "spectrum.addBandPlus", plus, "+", 15.0f, juce::Font::bold, skinColours.panel,
               juce::Justification::centred);
    drawTuned (g, "spectrum.hoverHz", { hover.x + 12.0f, plot.getY() + 4.0f, 60.0f, 14.0f },
               juce::String ((int) xToFrequency (hover.x)) + " Hz", 10.0f, juce::Font::plain, skinColours.textDim,
               juce::Justification::centredLeft);
}

void SpectrumOverlay::paintExpandButton (juce::Graphics& g)
{
    if (view == nullptr)
        return;
    const auto& colours = palette();
    const auto box = expandButtonRect();
    const bool hovered = hover.on && box.contains (hover.mouse);
    g.setColour (colours.panel.withAlpha (hovered ? 0.9f : 0.55f));
    g.fillRoundedRectangle (box, 3.0f);

    // The icon is centred on a fixed point 7 px in from the top left corner, so it does not move
    // if the button rectangle changes size.
    const float cx = box.getX() + 7.0f;
    const float cy = box.getY() + 7.0f;
    juce::Path corners;
    // Two L shapes, the first at the lower left and the second at the upper right, with the
    // diagonal drawn last to join their corners into a double-ended arrow.
    corners.startNewSubPath (cx - 3.4f, cy + 0.68f);
    corners.lineTo (cx - 3.4f, cy + 3.4f);
    corners.lineTo (cx - 0.68f, cy + 3.4f);
    corners.startNewSubPath (cx + 0.68f, cy - 3.4f);
    corners.lineTo (cx + 3.4f, cy - 3.4f);
    corners.lineTo (cx + 3.4f, cy - 0.68f);
    g.setColour (hovered ? colours.accent2 : colours.text.withAlpha (0.7f));
    g.strokePath (corners, mitred (1.4f));
    g.drawLine (cx - 3.4f, cy + 3.4f, cx + 3.4f, cy - 3.4f, 1.4f);
}

void SpectrumOverlay::paintSideChips (juce::Graphics& g)
{
    if (!isStageTarget() || view == nullptr)
        return;
    const auto& colours = palette();
    for (const bool pre : { true, false })
    {
        const auto chip = sideChipRect (pre);
        // The chip that matches target.pre is the active one. Hover changes the fill of the
        // inactive chip only, while the outline reacts to it on both.
        const bool active = target.pre == pre;
        const bool hovered = hover.on && chip.contains (hover.mouse);
        g.setColour (active ? colours.accent.withAlpha ((juce::uint8) 140)
                            : colours.panel.withAlpha (hovered ? 0.9f : 0.55f));
        g.fillRoundedRectangle (chip, 3.0f);
        g.setColour (hovered ? colours.accent2 : colours.line);
        g.drawRoundedRectangle (chip, 3.0f, hovered ? 1.4f : 1.0f);
        drawTuned (g, pre ? "spectrum.sideChipPre" : "spectrum.sideChipPost", chip, pre ? "PRE" : "POST", 9.5f,
                   active ? juce::Font::bold : juce::Font::plain, active ? colours.text : colours.textDim,
                   juce::Justification::centred);
    }
}

} // namespace shaper::ui
