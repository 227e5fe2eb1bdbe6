/*
 * Builds previews from a rectangle, a few numbers and an optional sampler, then checks the
 * resulting paths, box and points. The tests cover when a repeated build keeps its paths, how many
 * segments a knee gives, and where the anchor and ceiling point land.
 */
#include "editor/OverSlopePreview.h"

#include <gtest/gtest.h>

namespace
{
using shaper::ui::OverSlopePreview;

// Counts lineTo elements only. The start of a sub-path is no segment, so a polyline of 25 points
// counts as 24.
int segmentsOf (const juce::Path& path)
{
    int lines = 0;
    for (juce::Path::Iterator it (path); it.next();)
        lines += it.elementType == juce::Path::Iterator::lineTo ? 1 : 0;
    return lines;
}

TEST (OverSlopePreview, EqualInputsKeepThePathsAndOneChangedSampleRebuilds)
{
    OverSlopePreview preview;
    EXPECT_FALSE (preview.valid);
    float bend = 0.0f;
    // bend is captured by reference, so the same function object can later answer differently.
    // Only inputs above 0.99 change: at x = 1 the result goes from 0.9 to 0.91.
    const std::function<float (float)> sampler = [&bend] (float x) { return x * 0.9f + (x > 0.99f ? bend : 0.0f); };
    preview.build ({ 0, 0, 50, 60 }, 0, 0.5f, 0.0f, sampler);
    ASSERT_TRUE (preview.valid);
    preview.slopePath.clear(); // a rebuild would fill it again
    preview.build ({ 0, 0, 50, 60 }, 0, 0.5f, 0.0f, sampler);
    EXPECT_TRUE (preview.slopePath.isEmpty());
    bend = 0.01f;
    preview.build ({ 0, 0, 50, 60 }, 0, 0.5f, 0.0f, sampler);
    EXPECT_FALSE (preview.slopePath.isEmpty());
}

TEST (OverSlopePreview, KneeZeroIsOneStraightSegmentAndAKneeBendsInTwentySteps)
{
    struct Case
    {
        float knee;
        int segments;
    };
    // A negative knee must give the same single segment as zero.
    for (const auto& c : { Case{ 0.0f, 1 }, Case{ 0.5f, 20 }, Case{ -3.0f, 1 } })
    {
        OverSlopePreview preview;
        preview.build ({ 0, 0, 50, 60 }, 0, 0.5f, c.knee, {});
        EXPECT_EQ (segmentsOf (preview.slopePath), c.segments) << c.knee;
        // The knee shapes the slope path alone; the curve keeps its 24 segments in each case, here
        // with an empty sampler.
        EXPECT_EQ (segmentsOf (preview.curvePath), 24);
    }
}

TEST (OverSlopePreview, BoxAnchorAndCeilingOfTheIdentity)
{
    OverSlopePreview preview;
    preview.build ({ 0, 0, 50, 60 }, 0, 1.0f, 0.0f, {});
    EXPECT_NEAR (preview.box.getX(), 0.0f, 1e-4f);
    EXPECT_NEAR (preview.box.getWidth(), 50.0f, 1e-4f);
    EXPECT_NEAR (preview.box.getHeight(), 60.0f, 1e-4f);
    // Both factors scale the width of 50, and y is measured up from the bottom edge: the anchor is
    // (17.5, 60 - 24 = 36).
    EXPECT_NEAR (preview.anchor.x, 0.35f * 50, 1e-3f);
    EXPECT_NEAR (preview.anchor.y, 60 - 0.48f * 50, 1e-3f);
    EXPECT_NEAR (preview.ceilingPoint.y, preview.anchor.y, 1e-4f); // the identity ends at the ceiling
}

} // namespace
