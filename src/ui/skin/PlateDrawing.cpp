/*
 * Places and paints a skin's decorative images: plates behind regions of the editor and a wordmark
 * in the title area. regionBounds turns an element id into a rectangle of the layout, and plateFor
 * turns the same kind of id into the current skin's enabled plate, if there is one. drawPlate
 * needs neither: it paints the plate it is given into any area, first the image by its fit mode,
 * then the colour overlay. drawWordmark fetches the skin itself, renders the mark at device
 * resolution, tints it if asked and draws it scaled back to layout size.
 */
#include "ui/skin/PlateDrawing.h"

#include "ui/skin/SkinLibrary.h"

#include <cmath>

namespace shaper::ui::skin
{
namespace
{
    // The header plate stops short of the row of flow markers under the header.
    constexpr int headerMarkerGap = 3;
    constexpr int minimumToolbarHeight = 8;
    constexpr int wordmarkUndoGap = 6;
    constexpr int wordmarkVerticalMargin = 2;
    // A device-resolution wordmark larger than this is no title any more; it also keeps a bad scale
    // from asking for a huge image.
    constexpr int maxWordmarkPixels = 8192;
    // Positions beyond this lie far outside any editor; skipping them keeps huge focus values of a
    // theme away from the renderer's integer conversions.
    constexpr double maxDrawOffset = 1.0e6;

    // The flag separates a listed element with empty bounds from an unknown id, so regionBounds
    // returns the empty rectangle of a panel instead of going on to the pads.
    juce::Rectangle<int> findIn (const std::vector<std::pair<juce::String, juce::Rectangle<int>>>& list,
                                 const juce::String& id, bool& found)
    {
        for (const auto& [name, bounds] : list)
            if (name == id)
            {
                found = true;
                return bounds;
            }
        return {};
    }

    // Also rejects NaN and infinities, which must not reach the float and integer conversions of
    // drawing.
    bool isSane (double value)
    {
        return std::isfinite (value) && std::abs (value) < maxDrawOffset;
    }

    juce::Rectangle<int> titleArea (const EditorGeometry& geometry)
    {
        const bool hasTitle = !geometry.title.isEmpty();
        const bool hasSubtitle = !geometry.subtitle.isEmpty();
        auto area = hasTitle && hasSubtitle ? geometry.title.getUnion (geometry.subtitle)
                                            : (hasTitle ? geometry.title : geometry.subtitle);
        // Ends the area short of the undo button: with undo at x 290, a title reaching to 300 is
        // cut at 284.
        if (!geometry.undo.isEmpty())
            area.setRight (std::min (area.getRight(), geometry.undo.getX() - wordmarkUndoGap));
        return area;
    }
} // namespace

juce::Rectangle<int> regionBounds (const EditorGeometry& geometry, const juce::String& elementId)
{
    if (elementId == "@header")
        return { 0, 0, baseLayoutWidth, std::max (0, geometry.headerLine - headerMarkerGap) };
    if (elementId == "@spectrum")
        return geometry.spectrum;
    if (elementId == "@toolbar")
    {
        // The toolbar has no rectangle of its own; it is the gap between spectrum and curve
        // editor. A gap of 7 or less, or a negative one where they overlap, counts as no toolbar.
        const int height = geometry.curveEditor.getY() - geometry.spectrum.getBottom();
        if (height < minimumToolbarHeight)
            return {};
        return { geometry.spectrum.getX(), geometry.spectrum.getBottom(), geometry.spectrum.getWidth(), height };
    }
    if (elementId == "@curvemix")
        return geometry.curveMix;

    bool found = false;
    if (const auto panel = findIn (geometry.panels, elementId, found); found)
        return panel;
    if (const auto pad = findIn (geometry.pads, elementId, found); found)
        return pad;
    return {};
}

// The result points into the current skin's plate map, so it must not be kept beyond the life of
// that skin. The first slot with the id decides: a missing or disabled plate there gives null.
const Plate* plateFor (const juce::String& elementId)
{
    const auto* skin = current();
    if (skin == nullptr || skin->plates.empty())
        return nullptr;

    for (const auto& slot : plateSlots)
        if (elementId == slot.elementId)
        {
            const auto found = skin->plates.find (slot.name);
            if (found == skin->plates.end() || !found->second.enabled)
                return nullptr;
            return &found->second;
        }
    return nullptr;
}

bool hasPlate (const juce::String& elementId)
{
    return plateFor (elementId) != nullptr;
}

void drawPlate (juce::Graphics& g, const Plate& plate, juce::Rectangle<float> area, const juce::Path* clip)
{
    if (!plate.image.isValid() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // Restores the caller's clip and resampling quality on every way out.
    const juce::Graphics::ScopedSaveState saved (g);
    if (clip != nullptr)
        g.reduceClipRegion (*clip);
    // A covering image or a tile can reach beyond the area; this clip cuts it off at whole pixels
    // around it.
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const double iw = plate.image.getWidth();
    const double ih = plate.image.getHeight();
    const double x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (!g.isClipEmpty())
    {
        switch (plate.fit)
        {
        case PlateFit::tile:
            g.setTiledImageFill (plate.image, juce::roundToInt (x), juce::roundToInt (y), 1.0f);
            g.fillRect (area);
            break;
        case PlateFit::cover:
        case PlateFit::contain:
        {
            // Cover takes the larger ratio and contain the smaller. A 200 by 100 image in a 100 by
            // 100 area gets scale 1 for cover, and a focus of 0.5 moves it 50 left; contain gets
            // 0.5 and leaves 50 of height, 25 above at the same focus.
            const double s = plate.fit == PlateFit::cover ? std::max (w / iw, h / ih) : std::min (w / iw, h / ih);
            const double left = x + (w - iw * s) * plate.focusX;
            const double top = y + (h - ih * s) * plate.focusY;
            if (isSane (left) && isSane (top))
                g.drawImageTransformed (plate.image,
                                        juce::AffineTransform::scale (static_cast<float> (s))
                                            .translated (static_cast<float> (left), static_cast<float> (top)));
            break;
        }
        case PlateFit::stretch:
            g.drawImageTransformed (
                plate.image, juce::AffineTransform::scale (static_cast<float> (w / iw), static_cast<float> (h / ih))
                                 .translated (area.getX(), area.getY()));
            break;
        }
    }

    // The overlay also fills bands that contain leaves bare. The opacity replaces the colour's own
    // alpha, 0.2 becoming 51, and is pinned at 255 before the narrowing cast.
    if (plate.overlayOpacity > 0.0f)
    {
        const auto alpha = plate.overlayOpacity >= 1.0f ? 255 : juce::roundToInt (plate.overlayOpacity * 255.0f);
        g.setColour (plate.overlayColour.withAlpha (static_cast<juce::uint8> (alpha)));
        g.fillRect (area);
    }
}

void drawWordmark (const EditorGeometry& geometry, juce::Graphics& g, float displayScale)
{
    // Held for the whole call, because drawable and image below refer into this skin.
    const auto skin = currentShared();
    const auto* drawable = skin->wordmarkDrawable.get();
    const auto& image = skin->wordmarkImage;
    if (drawable == nullptr && !image.isValid())
        return;

    const auto area = titleArea (geometry);
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    // A drawable without height counts as square, which avoids a division by zero; one without
    // width ends at the check below.
    float aspect;
    if (drawable != nullptr)
    {
        const auto bounds = drawable->getDrawableBounds();
        aspect = bounds.getHeight() <= 0.0f ? 1.0f : bounds.getWidth() / bounds.getHeight();
    }
    else
        aspect =
            static_cast<float> (image.getWidth()) / static_cast<float> (image.getHeight() < 2 ? 1 : image.getHeight());
    if (!std::isfinite (aspect) || aspect <= 0.0f)
        return;

    // The tighter of width and height wins: an area of 200 by 30 with aspect 4 allows 50 by width
    // but 28 by height, so the mark is 112 by 28.
    const float drawnHeight = std::min (static_cast<float> (area.getWidth()) / aspect,
                                        static_cast<float> (area.getHeight() - wordmarkVerticalMargin));
    const float drawnWidth = drawnHeight * aspect;
    // Written as negated comparisons so that NaN is rejected along with zero and negative sizes.
    if (!(drawnHeight > 0.0f) || !(drawnWidth > 0.0f))
        return;

    const float scale = std::isfinite (displayScale) && displayScale > 0.0f ? displayScale : 1.0f;
    // The cap of 1.0e6 comes before the conversion to int, which is undefined for floats out of
    // range. A width of 112 at scale 1.5 gives 168 pixels.
    const auto pixels = [scale] (float size)
    { return juce::jlimit (1, maxWordmarkPixels, static_cast<int> (std::ceil (std::min (size * scale, 1.0e6f)))); };
    const int pixelWidth = pixels (drawnWidth);
    const int pixelHeight = pixels (drawnHeight);

    juce::Image rendered (juce::Image::ARGB, pixelWidth, pixelHeight, true);
    {
        // The inner scope ends the drawing context before the tint step reads the pixels back.
        juce::Graphics target (rendered);
        const juce::Rectangle<float> whole (0.0f, 0.0f, static_cast<float> (pixelWidth),
                                            static_cast<float> (pixelHeight));
        if (drawable != nullptr)
            drawable->drawWithin (target, whole, juce::RectanglePlacement::centred, 1.0f);
        else
            target.drawImage (image, whole, juce::RectanglePlacement::centred);
    }

    // Keeps only the alpha of the rendered mark and replaces its colours. It works on the local
    // copy, so the skin's own image stays untouched.
    if (skin->wordmarkTint)
    {
        juce::Image::BitmapData data (rendered, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < pixelHeight; ++y)
            for (int x = 0; x < pixelWidth; ++x)
                data.setPixelColour (x, y, skin->wordmarkTint->withAlpha (data.getPixelColour (x, y).getAlpha()));
    }

    // Centred on the title's middle line, not on the joined area, and aligned to its left edge: a
    // title at y 10 with height 25 has its middle at 22, so a mark 28 high starts at 8.
    const float top = static_cast<float> (geometry.title.getY() + geometry.title.getHeight() / 2) - drawnHeight / 2.0f;
    g.drawImageTransformed (rendered, juce::AffineTransform::scale (drawnWidth / static_cast<float> (pixelWidth),
                                                                    drawnHeight / static_cast<float> (pixelHeight))
                                          .translated (static_cast<float> (area.getX()), top));
}

} // namespace shaper::ui::skin
