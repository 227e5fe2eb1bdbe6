/*
 * Supplies the wordmark as a drawable in a requested colour, hands out images of the current skin,
 * and paints segmented level meters. The wordmark is parsed from embedded SVG data and recoloured
 * by swapping one fill colour; one copy is kept for the default tint and one for the last other
 * colour asked for. Skin images are looked up afresh on each call, so a changed skin shows at the
 * next request.
 */
#include "editor/EditorArt.h"

#include "ui/skin/SkinLibrary.h"

#include <QuorvanelData.h>

#include <cmath>
#include <memory>
#include <optional>

namespace shaper::ui
{
namespace
{
    const juce::Colour documentFill{ 0xfffefdf1 };
    const juce::Colour defaultTint{ 0xfffda856 };
    constexpr float segmentHeight = 3.5f;
    constexpr float segmentPitch = 5.5f;
    constexpr float segmentDrop = 2.0f; // bottom-up segments sit this much lower than their slot
    constexpr float segmentLightening = 0.35f;
    constexpr float silentLevel = 0.001f;

    std::unique_ptr<juce::Drawable> wordmarkIn (juce::Colour colour)
    {
        const auto xml = juce::parseXML (wordmarkDocument());
        if (xml == nullptr)
            return {};
        auto drawable = juce::Drawable::createFromSVG (*xml);
        // Only fills of exactly this colour are swapped, so the constant must match the one in the
        // SVG document.
        if (drawable != nullptr)
            drawable->replaceColour (documentFill, colour);
        return drawable;
    }

    juce::Image currentSkinImage (juce::Image skin::Skin::*member)
    {
        const auto skin = skin::currentShared();
        // Without a skin the result is a null image, which callers can tell by isValid().
        return skin != nullptr ? (*skin).*member : juce::Image();
    }
} // namespace

juce::String wordmarkDocument()
{
    return juce::String::fromUTF8 (QuorvanelData::Wordmark_svg, QuorvanelData::Wordmark_svgSize);
}

const juce::Drawable* defaultWordmark()
{
    static const auto wordmark = wordmarkIn (defaultTint);
    return wordmark.get();
}

const juce::Drawable* tintedWordmark (juce::Colour colour)
{
    // A cache of one entry: asking for another colour destroys the previous drawable, so a
    // returned pointer must not be kept across calls.
    static std::unique_ptr<juce::Drawable> tinted;
    static std::optional<juce::Colour> tintedFor;
    if (colour == defaultTint)
        return defaultWordmark();
    if (tintedFor != colour)
    {
        tinted = wordmarkIn (colour.withAlpha (static_cast<std::uint8_t> (255)));
        // Recorded even when the drawable is null, so a failed read is not repeated for the same
        // colour.
        tintedFor = colour;
    }
    return tinted.get();
}

juce::Image skinBackgroundImage()
{
    return currentSkinImage (&skin::Skin::background);
}
juce::Image skinFrameImage()
{
    return currentSkinImage (&skin::Skin::frame);
}
juce::Image skinPanelImage()
{
    return currentSkinImage (&skin::Skin::panel);
}

void paintSegmentMeter (juce::Graphics& g, juce::Rectangle<float> r, float level, juce::Colour colour,
                        float widthFraction, bool fromTop)
{
    // The negated test turns away NaN along with negative levels.
    if (!(level >= 0.0f))
        return;
    level = std::min (level, 1.0f);
    if (level <= silentLevel)
        return;
    // Whole segments only: level 0.5 in a height of 110 gives 55 / 5.5 = 10. Anything above the
    // silent level shows at least one.
    const int count = std::max (1, static_cast<int> (level * r.getHeight() / segmentPitch));
    const float width = std::max (0.0f, widthFraction * r.getWidth());
    const float x = r.getCentreX() - width / 2.0f;
    for (int i = 0; i < count; ++i)
    {
        // Bottom-up, the first segment starts 5.5 - 2 = 3.5 above the bottom, so its lower edge
        // meets the rectangle's edge.
        const float y = fromTop ? r.getY() + segmentPitch * static_cast<float> (i)
                                : r.getBottom() - segmentPitch * static_cast<float> (i + 1) + segmentDrop;
        // The fade runs over the lit segments, not the full height. With 10 lit, the last has t =
        // 1 / 1.315, about 0.76, which lifts a channel of 0 to 61.
        const float t = 1.0f / (1.0f + segmentLightening * static_cast<float> (i) / static_cast<float> (count));
        const auto lighten = [t] (std::uint8_t channel)
        { return static_cast<std::uint8_t> (255.0f - t * (255.0f - static_cast<float> (channel))); };
        g.setColour (juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue()),
                                   colour.getAlpha()));
        g.fillRect (x, y, width, segmentHeight);
    }
}

} // namespace shaper::ui
