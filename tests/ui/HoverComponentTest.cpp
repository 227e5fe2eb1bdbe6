/*
 * Paints a hover highlight into a small image and reads its pixels back. highlightOf calls the
 * drawing directly, while paintOverChildren also needs the pointer to be over the widget.
 */
#include "ui/HoverComponent.h"

#include "editor/PixelProbe.h"

#include <gtest/gtest.h>

namespace
{
struct Widget : shaper::ui::HoverComponent
{
    // A negative width stands for the base class's own bounds. Zero can't serve for that, since
    // empty bounds are a case under test.
    juce::Rectangle<float> bounds{ -1, -1, -1, -1 };
    juce::Rectangle<float> hoverBounds() const override
    {
        return bounds.getWidth() < 0 ? HoverComponent::hoverBounds() : bounds;
    }
};

juce::Image highlightOf (const Widget& widget)
{
    auto image = shaper::test::blankImage (widget.getWidth(), widget.getHeight());
    juce::Graphics g (image);
    widget.paintHoverHighlight (g);
    return image;
}

TEST (HoverComponent, DefaultHighlightIsInsetByOnePixelAtAlpha38)
{
    Widget widget;
    widget.setSize (20, 20);
    EXPECT_EQ (widget.hoverBounds(), juce::Rectangle<float> (1, 1, 18, 18));
    const auto image = highlightOf (widget);
    // 0x26 is 38, so this is white at that alpha. Inset by 1, the 20 pixel widget is covered from
    // 1 to 18, leaving 0 and 19 clear.
    EXPECT_EQ (shaper::test::pixelAt (image, 10, 10), 0x26ffffffu);
    EXPECT_EQ (shaper::test::pixelAt (image, 1, 10), 0x26ffffffu);
    EXPECT_EQ (image.getPixelAt (0, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (19, 10).getAlpha(), 0);
    EXPECT_LT (image.getPixelAt (1, 1).getAlpha(), 38) << "the rounded corner";
}

TEST (HoverComponent, EmptyBoundsAndNoPointerDrawNothing)
{
    Widget widget;
    widget.setSize (20, 20);
    for (const auto& bounds : { juce::Rectangle<float> (2, 2, 0, 10), juce::Rectangle<float> (2, 2, 10, 0) })
    {
        widget.bounds = bounds;
        EXPECT_EQ (shaper::test::paintedPixels (highlightOf (widget)), 0);
    }
    // Back to the default bounds, so that the missing pointer alone explains the empty image.
    widget.bounds = { -1, -1, -1, -1 };
    auto image = shaper::test::blankImage (20, 20);
    {
        juce::Graphics g (image);
        widget.paintOverChildren (g); // the pointer is over nothing in this process
    }
    EXPECT_EQ (shaper::test::paintedPixels (image), 0);
    EXPECT_EQ (widget.getWidth(), 20);
    Widget tiny;
    tiny.setSize (1, 1);
    // 1 - 2 would be negative; the size stops at zero.
    EXPECT_EQ (tiny.hoverBounds(), juce::Rectangle<float> (1, 1, 0, 0));
}

} // namespace
