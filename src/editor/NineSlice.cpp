/*
 * Cuts an image into a 3 by 3 grid and draws each piece scaled into the matching cell of a
 * destination rectangle. The cell edges are computed once, as four x and four y positions snapped
 * to the pixel grid, and neighbouring cells read the same edge value, so rounding cannot open a
 * gap between them. The source grid and the destination grid have separate corner sizes, each
 * limited so that the corners cannot overlap.
 */
#include "editor/NineSlice.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // Corners take at most this share of the destination's width and height.
    constexpr float maxCornerShare = 0.45f;

    struct Piece
    {
        int row, column;
    };
    // Corners first, then the edges, the centre last.
    constexpr Piece pieceOrder[] = { { 0, 0 }, { 0, 2 }, { 2, 0 }, { 2, 2 }, { 0, 1 },
                                     { 2, 1 }, { 1, 0 }, { 1, 2 }, { 1, 1 } };

    // The finite check and the clamp keep the float-to-int cast defined: NaN and infinity give 0,
    // huge values stop at one thousand million.
    int truncated (float v) noexcept
    {
        return std::isfinite (v) ? static_cast<int> (std::clamp (v, -1.0e9f, 1.0e9f)) : 0;
    }
} // namespace

float snapToPixel (float value, float scale) noexcept
{
    if (scale == 1.0f || !(scale != 0.0f) || !std::isfinite (scale))
        return value;
    return std::nearbyint (value * scale) / scale;
}

void drawNineSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r, int sourceCorner,
                    int destinationCorner, bool drawCentre, float scaleX, float scaleY)
{
    if (!image.isValid() || g.getClipBounds().isEmpty())
        return;
    const int width = image.getWidth(), height = image.getHeight();
    // Leaves at least two source pixels between the corners: for a 20 by 20 image a requested
    // corner of 12 becomes 9. Images under 4 pixels on a side get 0, which leaves just the centre
    // piece.
    const int l = std::max (0, std::min ({ sourceCorner, width / 2 - 1, height / 2 - 1 }));
    // For a destination 30 wide and 100 high the corner is at most 13, so 4 units remain for the
    // middle column.
    const int c = std::max (0, std::min ({ destinationCorner, truncated (maxCornerShare * r.getWidth()),
                                           truncated (maxCornerShare * r.getHeight()) }));

    const int x = truncated (r.getX()), w = truncated (r.getWidth());
    const int y = truncated (r.getY()), h = truncated (r.getHeight());
    const auto edge = [] (int v, float scale) { return snapToPixel (static_cast<float> (v), scale); };
    const float xs[4] = { edge (x, scaleX), edge (x + c, scaleX), edge (x + w - c, scaleX), edge (x + w, scaleX) };
    const float ys[4] = { edge (y, scaleY), edge (y + c, scaleY), edge (y + h - c, scaleY), edge (y + h, scaleY) };
    const int sourceStart[3] = { 0, l, 0 };
    const int sourceColumns[3] = { l, width - 2 * l, l };
    const int sourceRows[3] = { l, height - 2 * l, l };

    for (const auto& piece : pieceOrder)
    {
        if (piece.row == 1 && piece.column == 1 && !drawCentre)
            continue;
        const float cellW = xs[piece.column + 1] - xs[piece.column];
        const float cellH = ys[piece.row + 1] - ys[piece.row];
        const int sourceW = sourceColumns[piece.column], sourceH = sourceRows[piece.row];
        // Written as a negated comparison so that a NaN size is skipped too; the source checks
        // keep the divisions below from dividing by zero.
        if (!(cellW > 0.0f) || !(cellH > 0.0f) || sourceW <= 0 || sourceH <= 0)
            continue;
        const int sourceX = piece.column == 2 ? width - l : sourceStart[piece.column];
        const int sourceY = piece.row == 2 ? height - l : sourceStart[piece.row];
        const auto part = image.getClippedImage ({ sourceX, sourceY, sourceW, sourceH });
        g.drawImageTransformed (part, juce::AffineTransform::scale (cellW / static_cast<float> (sourceW),
                                                                    cellH / static_cast<float> (sourceH))
                                          .translated (xs[piece.column], ys[piece.row]));
    }
}

} // namespace shaper::ui
