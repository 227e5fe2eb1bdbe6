/*
 * Turns mouse input on a 4 x 4 pad into marker drags, cell moves and menus, and paints the grid
 * with its marker. One opacity feeds presence and backdrop, which decide what is drawn and whether
 * presses land. A press either starts a marker drag, which opens a position gesture that the
 * release closes, or records moveSource, and the drag then updates moveTarget until the release
 * asks the subclass to move the cell. The subclass holds the model: it supplies the grid position,
 * the cell contents and the previews, while the geometry helpers here serve both hit testing and
 * painting.
 */
#include "editor/PadBase.h"
#include "zemra/DraggingHandCursor.h"

#include "editor/EditorState.h"
#include "editor/KeyState.h"
#include "state/TuneKeys.h"
#include "ui/CurveEditor.h"
#include "ui/ZemraLookAndFeel.h"
#include "ui/help/TooltipTable.h"

#include <cmath>
#include <utility>

namespace shaper::ui
{
namespace
{
    // Pixels around the marker's centre that count as grabbing it. The translucent disc drawn in
    // paint has the same radius, so what looks grabbable is grabbable; change both together.
    constexpr float markerReach = 9.0f;
    constexpr float opacityDeadband = 0.0005f;
    // Just above one step of an 8-bit alpha (1/255 is about 0.0039), so anything at or below it
    // would hardly show.
    constexpr float drawnAbove = 0.004f;
    constexpr juce::uint32 backdropColour = 0xff06070b;

    // Darkens the channels and keeps alpha. The products are truncated, so 200 at 0.625 gives 125;
    // the factor has to stay within 0..1 to fit a byte.
    juce::Colour scaledChannels (juce::Colour colour, float factor)
    {
        return juce::Colour ((juce::uint8) (int) ((float) colour.getRed() * factor),
                             (juce::uint8) (int) ((float) colour.getGreen() * factor),
                             (juce::uint8) (int) ((float) colour.getBlue() * factor), colour.getAlpha());
    }

    // Insets every side but stops at zero size: a 3-pixel width reduced by 2 becomes 0, not -1.
    juce::Rectangle<float> reducedClamped (juce::Rectangle<float> r, float by)
    {
        return { r.getX() + by, r.getY() + by, std::max (r.getWidth() - 2.0f * by, 0.0f),
                 std::max (r.getHeight() - 2.0f * by, 0.0f) };
    }
} // namespace

juce::Colour padAlpha (juce::Colour colour, float alpha)
{
    // Replaces the colour's own alpha instead of multiplying it: 0.11 becomes byte 28 (28.05
    // rounded), whatever alpha came in.
    return colour.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f));
}

PadBase::PadBase (PadServices padServices)
    : services (std::move (padServices))
{
}

PadBase::~PadBase() = default;

// The deadband compares with the stored value, which an ignored call leaves alone, so tiny steps
// of a slow fade add up until one passes. The new value is stored before the callbacks because
// presence, isShown and wantsHits derive from it.
void PadBase::setOpacity (float value)
{
    value = juce::jlimit (-1.0f, 1.0f, value);
    if (std::abs (value - opacity) <= opacityDeadband)
        return;
    opacity = value;
    services.updateScopeVisuals();
    refreshDockedControl();
    resync();
    repaint();
}

bool PadBase::isShown() const
{
    return presence() > drawnAbove;
}

// Between -1 and 0 the boxes may be drawn over the curve, yet presses pass through to it. Holding
// Alt lets them through at full opacity too.
bool PadBase::wantsHits() const
{
    return backdrop() > 0.0f && !modifiersNow().isAltDown();
}

void PadBase::refreshDockedControl()
{
    services.refreshCurveClaim();
}

//==============================================================================
// Geometry

int PadBase::cellAt (juce::Point<float> point) const noexcept
{
    // A size of at least 1 avoids dividing by zero before layout, and the clamps give a point
    // outside the pad its nearest edge cell. On a 400 x 400 pad (150, 250) is column 1, row 2, so
    // cell 9.
    const float w = (float) std::max (getWidth(), 1);
    const float h = (float) std::max (getHeight(), 1);
    const int column = juce::jlimit (0, columns - 1, (int) (point.x / w * (float) columns));
    const int row = juce::jlimit (0, rows - 1, (int) (point.y / h * (float) rows));
    return column + columns * row;
}

juce::Point<float> PadBase::gridPositionAt (juce::Point<float> point) const noexcept
{
    // Whole numbers are cell centres, hence the half taken off: on a 400-pixel width, x = 50 gives
    // 0 and x = 150 gives 1. The outer half of an edge cell clamps to that cell's centre.
    const float w = (float) std::max (getWidth(), 1);
    const float h = (float) std::max (getHeight(), 1);
    return { juce::jlimit (0.0f, (float) (columns - 1), point.x / w * (float) columns - 0.5f),
             juce::jlimit (0.0f, (float) (rows - 1), point.y / h * (float) rows - 0.5f) };
}

// The inverse of gridPositionAt for positions inside 0..3; the added half puts a whole number at
// its cell's centre.
juce::Point<float> PadBase::markerCentre (juce::Point<float> grid) const noexcept
{
    return { (grid.x + 0.5f) / (float) columns * (float) getWidth(),
             (grid.y + 0.5f) / (float) rows * (float) getHeight() };
}

bool PadBase::nearMarker (juce::Point<float> point, juce::Point<float> grid) const noexcept
{
    return point.getDistanceFrom (markerCentre (grid)) <= markerReach;
}

juce::Rectangle<float> PadBase::cellRect (int cell) const noexcept
{
    const float cw = (float) getWidth() / (float) columns;
    const float ch = (float) getHeight() / (float) rows;
    return { (float) (cell % columns) * cw, (float) (cell / columns) * ch, cw, ch };
}

juce::Rectangle<float> PadBase::cellBox (int cell) const noexcept
{
    // The middle half of the cell in each direction: a 100-pixel cell has its box from 25 to 75.
    // mouseDown grabs contents inside the box and leaves the rim to the marker.
    const auto rect = cellRect (cell);
    return { rect.getX() + (float) getWidth() / (4.0f * (float) columns),
             rect.getY() + (float) getHeight() / (4.0f * (float) rows), (float) getWidth() / (2.0f * (float) columns),
             (float) getHeight() / (2.0f * (float) rows) };
}

bool PadBase::ghostHit (juce::Point<float> point, juce::Point<float> grid) const noexcept
{
    // A diamond test: the two distances, each as a share of its half-extent, may add up to 1. The
    // 0.55 and the 1-pixel minimum match paintGhostMarker and must change with it, or the hit
    // shape leaves the drawn one.
    const auto centre = markerCentre (grid);
    const float hw = std::max ((float) getWidth() / (float) columns * 0.5f * 0.55f, 1.0f);
    const float hh = std::max ((float) getHeight() / (float) rows * 0.5f * 0.55f, 1.0f);
    return std::abs (point.x - centre.x) / hw + std::abs (point.y - centre.y) / hh <= 1.0f;
}

namespace
{
    bool insideBox (juce::Rectangle<float> box, juce::Point<float> p)
    {
        // Left and top edges belong to the box, right and bottom do not.
        return p.x >= box.getX() && p.y >= box.getY() && p.x < box.getRight() && p.y < box.getBottom();
    }
} // namespace

//==============================================================================
// Curves

float PadBase::sampleCurve (const float* coarse, float t) noexcept
{
    // Maps -1..1 onto 2048 intervals between 2049 points. Capping k at 2047 keeps k + 1 inside the
    // table: at t = 1, k is 2047 and f is 1, which yields the last point exactly.
    const float a = (juce::jlimit (-1.0f, 1.0f, t) + 1.0f) * 0.5f * 2048.0f;
    const int k = juce::jlimit (0, 2047, (int) a);
    const float f = a - (float) k;
    return coarse[k] + (coarse[k + 1] - coarse[k]) * f;
}

void PadBase::buildPreviewPath (juce::Path& path, const float* coarse, int cell, float width, float height)
{
    path.clear();
    const float cw = width / (float) columns;
    const float ch = height / (float) rows;
    // Leaves 3 pixels free on each side of the cell; a cell narrower than 6 pixels collapses to a
    // line instead of turning inside out.
    const float iw = std::max (cw - 6.0f, 0.0f);
    const float ih = std::max (ch - 6.0f, 0.0f);
    const float left = (float) (cell % columns) * cw + 3.0f;
    const float top = (float) (cell / columns) * ch + 3.0f;
    for (int j = 0; j <= 72; ++j)
    {
        const float t = (float) j * 2.0f / 72.0f - 1.0f;
        const float v = sampleCurve (coarse, t);
        // Screen y grows downwards, so +1 lies at the top. The value is not clamped: a curve
        // beyond -1..1 runs out of its cell.
        const juce::Point<float> p (left + (t + 1.0f) * 0.5f * iw, top + ih - (v + 1.0f) * 0.5f * ih);
        if (j == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
}

//==============================================================================
// Input

bool PadBase::hitTest (int, int)
{
    // The coordinates don't matter: the whole component takes the press or none of it does, and a
    // refusal lets JUCE offer it to what lies beneath.
    return wantsHits() && services.hitOwner() == hitOwnerValue();
}

void PadBase::startMarkerDrag (juce::Point<float> point)
{
    // The gesture opens before the first position is written, so the jump to the pointer belongs
    // to it. mouseUp closes it, relying on markerDrag.
    markerDrag = true;
    positionGesture (true);
    setGridPosition (gridPositionAt (point));
    refreshDockedControl();
    repaint();
}

void PadBase::mouseDown (const juce::MouseEvent& event)
{
    // The order of these tests sets the priority: menu, Ctrl press, marker, Shift move, cell box,
    // and last a marker jump.
    const auto point = event.position;
    if (event.mods.isPopupMenu())
    {
        showCellMenu (cellAt (point));
        return;
    }
    if (event.mods.isCtrlDown())
    {
        ctrlPress (point);
        return;
    }
    // Tested before the cells, so a marker resting on a filled cell can still be picked up.
    if (nearMarker (point, gridPosition()))
    {
        startMarkerDrag (point);
        return;
    }
    if (event.mods.isShiftDown())
    {
        // Shift widens the grab from the middle box to the whole cell. An empty cell swallows the
        // press, so the marker stays put.
        const int cell = cellAt (point);
        if (cellHoldsContent (cell))
        {
            moveSource = cell;
            moveTarget = -1;
            repaint();
        }
        return;
    }
    // A press in an empty cell's box does nothing either; it takes a press on the rim between
    // boxes to bring the marker over.
    for (int cell = 0; cell < cellCount; ++cell)
    {
        if (!insideBox (cellBox (cell), point))
            continue;
        if (cellHoldsContent (cell))
        {
            moveSource = cell;
            moveTarget = -1;
            repaint();
        }
        return;
    }
    startMarkerDrag (point);
}

void PadBase::mouseDrag (const juce::MouseEvent& event)
{
    // A cell move just tracks its target here; the model is left alone until the release.
    // Repainting on a change of cell spares one for every pixel moved.
    if (moveSource >= 0)
    {
        const int target = cellAt (event.position);
        if (target != moveTarget)
        {
            moveTarget = target;
            repaint();
        }
        return;
    }
    if (!markerDrag)
        return;
    setGridPosition (gridPositionAt (event.position));
    refreshDockedControl();
    repaint();
}

void PadBase::mouseUp (const juce::MouseEvent& event)
{
    if (moveSource >= 0)
    {
        const int source = moveSource;
        const int target = cellAt (event.position);
        // Cleared before moveCell and resync, so nothing they trigger sees a move still under way.
        // Releasing on the source cell cancels.
        moveSource = moveTarget = -1;
        if (target >= 0 && target < cellCount && target != source)
        {
            moveCell (source, target);
            resync();
        }
        repaint();
        return;
    }
    if (markerDrag)
    {
        markerDrag = false;
        positionGesture (false);
    }
}

// Snaps the marker to the exact centre of the cell whose box was hit, cell 9 giving (1, 2). JUCE
// calls this after the second mouseUp, so the gesture here doesn't nest in a marker drag's.
void PadBase::mouseDoubleClick (const juce::MouseEvent& event)
{
    for (int cell = 0; cell < cellCount; ++cell)
    {
        if (!insideBox (cellBox (cell), event.position))
            continue;
        positionGesture (true);
        setGridPosition ({ (float) (cell % columns), (float) (cell / columns) });
        positionGesture (false);
        refreshDockedControl();
        repaint();
        return;
    }
}

void PadBase::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    // The wheel zooms the curve underneath. The factors are reciprocal, so one step up and one
    // down cancel out.
    services.curveEditor.zoomAtCentre (wheel.deltaY > 0.0f ? 1.1f : 1.0f / 1.1f);
    repaint();
}

void PadBase::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (nearMarker (event.position, gridPosition()) ? zemra::draggingHandCursor()
                                                                : juce::MouseCursor::NormalCursor);
}

juce::String PadBase::getTooltip()
{
    return tooltipText (tooltipKey());
}

//==============================================================================
// Painting

float PadBase::cellStrength (int) const
{
    return presence();
}

void PadBase::paintExtras (juce::Graphics&) {}

void PadBase::paintCellHighlight (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour colour, float strength,
                                  float inset)
{
    g.setColour (padAlpha (scaledChannels (colour, 0.625f), 0.11f * strength));
    // The fill sits half a pixel further in than the outline.
    g.fillRect (reducedClamped (rect, inset + 0.5f));
    g.setColour (padAlpha (scaledChannels (colour, 2.0f / 3.0f), 0.385f * strength));
    g.drawRect (reducedClamped (rect, inset), 1.0f);
}

void PadBase::paintGhostMarker (juce::Graphics& g, juce::Rectangle<float> area, int cols, int rowCount, float gx,
                                float gy, float weight, float alpha, float scale, juce::Colour inputColour)
{
    const float cx = (gx + 0.5f) / (float) cols * area.getWidth() + area.getX();
    const float cy = (gy + 0.5f) / (float) rowCount * area.getHeight() + area.getY();
    const float hw = std::max (area.getWidth() / (float) cols * 0.5f * 0.55f, 1.0f);
    const float hh = std::max (area.getHeight() / (float) rowCount * 0.5f * 0.55f, 1.0f);
    juce::Path diamond;
    diamond.startNewSubPath (cx, cy - hh);
    diamond.lineTo (cx + hw, cy);
    diamond.lineTo (cx, cy + hh);
    diamond.lineTo (cx - hw, cy);
    diamond.closeSubPath();

    // Moves a channel a fifth of the way to white: 100 becomes 131.
    const auto towardsWhite = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (255.0f - (float) c) * 0.8f); };
    const juce::Colour colour (towardsWhite (inputColour.getRed()), towardsWhite (inputColour.getGreen()),
                               towardsWhite (inputColour.getBlue()));
    const float w = juce::jlimit (0.0f, 1.0f, weight);
    // Even a ghost of weight 0 keeps 55 percent of its strength, so it stays visible.
    const float m = (0.55f + 0.45f * w) * alpha;
    const auto stroke = [&] (float width)
    { return juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt); };

    // A wide faint stroke goes down first as a glow, then the fill, then the sharp outline and
    // centre dot on top.
    g.setColour (padAlpha (colour, 0.14f * m));
    g.strokePath (diamond, stroke (6.0f * scale));
    g.setColour (padAlpha (colour, (0.12f + 0.2f * w) * m));
    g.fillPath (diamond);
    g.setColour (padAlpha (colour, m));
    g.strokePath (diamond, stroke (2.2f * scale));
    const auto centre = diamond.getBounds().getCentre();
    const float d = 4.8f * scale;
    g.fillEllipse (centre.x - d * 0.5f, centre.y - d * 0.5f, d, d);
}

void PadBase::paint (juce::Graphics& g)
{
    const float b = presence();
    if (b <= drawnAbove)
        return;
    const TunePaintScope scope (*this);
    const auto& palette = services.lookAndFeel.palette();
    const float c = backdrop();
    const bool withBackdrop = c > drawnAbove;
    if (withBackdrop)
    {
        g.fillAll (padAlpha (juce::Colour (backdropColour), 0.92f * c));
        // Runs before the cell loop, because paintPreview draws the paths prepared here.
        updatePreviews();
    }

    const int highlighted = highlightedCell();
    const auto colour = padColour();
    for (int cell = 0; cell < cellCount; ++cell)
    {
        const auto rect = cellRect (cell);
        const auto box = cellBox (cell);
        const bool filled = cellHoldsContent (cell);
        const float strength = cellStrength (cell);
        const auto shownText = tuneText (g, cellNumberKey(), box, juce::String (cell + 1),
                                         0.95f * rect.getHeight() / 2.0f, juce::Font::plain);
        g.setColour (padAlpha (filled ? palette.text : palette.textDim, (filled ? 0.55f : 0.25f) * strength));
        g.drawText (shownText, tunedBounds (cellNumberKey(), box, this), juce::Justification::centred, false);
        if (withBackdrop)
            paintPreview (g, cell, c);
        g.setColour (padAlpha (palette.textDim, (filled ? 0.62f : 0.28f) * strength));
        g.drawRect (juce::Rectangle<float> (rect.getX() + 0.5f, rect.getY() + 0.5f,
                                            std::max (rect.getWidth() - 1.0f, 0.0f),
                                            std::max (rect.getHeight() - 1.0f, 0.0f)),
                    1.0f);
        if (cell == highlighted)
            paintCellHighlight (g, rect, colour, strength, 1.0f);
    }

    paintExtras (g);

    const auto grid = gridPosition();
    const auto centre = markerCentre (grid);
    // The marker's frame is one cell in size, less 1.5 pixels per side. The 4 stands for columns
    // and rows and has to follow them.
    const float cw = (float) getWidth() / 4.0f;
    const float ch = (float) getHeight() / 4.0f;
    const juce::Rectangle<float> markerBox (centre.x - cw / 2.0f + 1.5f, centre.y - ch / 2.0f + 1.5f,
                                            std::max (cw - 3.0f, 0.0f), std::max (ch - 3.0f, 0.0f));
    g.setColour (padAlpha (colour, 0.6f * b));
    g.drawRoundedRectangle (markerBox, 4.0f, 1.5f);
    g.setColour (padAlpha (colour, 0.1f * b));
    g.fillRoundedRectangle (markerBox, 4.0f);
    g.setColour (padAlpha (colour, 0.3f * b));
    g.fillEllipse (centre.x - 9.0f, centre.y - 9.0f, 18.0f, 18.0f);
    g.setColour (padAlpha (palette.text, b));
    g.fillEllipse (centre.x - 3.5f, centre.y - 3.5f, 7.0f, 7.0f);

    // Drawn last, so the move outlines lie over the marker. Back on the source cell, the target
    // outline disappears.
    if (moveSource >= 0)
    {
        g.setColour (padAlpha (palette.text, 0.35f * b));
        g.drawRect (reducedClamped (cellRect (moveSource), 2.0f), 1.5f);
        if (moveTarget >= 0 && moveTarget != moveSource)
        {
            g.setColour (padAlpha (colour, b));
            g.drawRect (reducedClamped (cellRect (moveTarget), 2.0f), 2.5f);
        }
    }
}

} // namespace shaper::ui
