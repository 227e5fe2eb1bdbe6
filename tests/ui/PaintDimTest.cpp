/*
 * Checks that PaintDimScope scales what is painted by a number stored in a component's properties,
 * or in its parent's, and that setPaintDim writes that number and repaints only when it really
 * changes.
 */
#include "ui/PaintDim.h"

#include "editor/PixelProbe.h"
#include "ui/RepaintCounter.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;

int alphaOfFillUnder (const juce::Component& component)
{
    auto image = shaper::test::blankImage (4, 4);
    {
        juce::Graphics g (image);
        // Declared after the Graphics, so it ends first, and the pixel is read once both are gone.
        // An opaque fill on a clear image leaves the dim factor as alpha.
        const PaintDimScope dim (g, component);
        g.fillAll (juce::Colours::red);
    }
    return image.getPixelAt (2, 2).getAlpha();
}

TEST (PaintDimScope, DimsByTheComponentsOrItsParentsNumber)
{
    juce::Component parent, child;
    parent.addChildComponent (child);
    struct Case
    {
        juce::var own, parents;
        int alpha;
    };
    int caseIndex = 0;
    // Half of 255 rounds to 128. The child's own number replaces the parent's: 0.5 with 0.25 gives
    // 128, not their product of 32. Text is ignored, numbers outside 0 to 1 are clamped, and a NaN
    // falls back to the parent.
    for (const auto& c : { Case{ {}, {}, 255 }, Case{ 0.5, {}, 128 }, Case{ {}, 0.25, 64 }, Case{ 0.5, 0.25, 128 },
                           Case{ "0.5", {}, 255 }, Case{ 0.9995, {}, 255 }, Case{ -3, {}, 0 }, Case{ 7, {}, 255 },
                           Case{ std::nan (""), 0.5, 128 } })
    {
        ++caseIndex;
        child.getProperties().clear();
        parent.getProperties().clear();
        if (!c.own.isVoid())
            child.getProperties().set (paintDimProperty, c.own);
        if (!c.parents.isVoid())
            parent.getProperties().set (paintDimProperty, c.parents);
        // The case by number: JUCE's number formatting cannot take the NaN case.
        EXPECT_NEAR (alphaOfFillUnder (child), c.alpha, 1) << "case " << caseIndex;
    }
}

TEST (SetPaintDim, RepaintsOnlyForRealChanges)
{
    juce::Component component;
    component.setBounds (0, 0, 10, 10);
    component.setVisible (true);
    auto& repaints = shaper::test::countRepaints (component);

    // So close to 1 counts as undimmed, so nothing is stored.
    setPaintDim (component, 0.9995f);
    EXPECT_EQ (repaints.areas.size(), 0u);
    EXPECT_FALSE (component.getProperties().contains (paintDimProperty));

    setPaintDim (component, 0.5f);
    // A step of 0.0005 is too small to count.
    setPaintDim (component, 0.5005f);
    EXPECT_EQ (repaints.areas.size(), 1u);
    setPaintDim (component, 0.6f);
    EXPECT_EQ (repaints.areas.size(), 2u);
    setPaintDim (component, 1.0f);
    EXPECT_EQ (repaints.areas.size(), 3u);
    EXPECT_FALSE (component.getProperties().contains (paintDimProperty));
}

} // namespace
