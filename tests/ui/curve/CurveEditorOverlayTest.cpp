/*
 * Paints the curve editor's overlay (level trail, markers, node auras and halos) into a
 * transparent image and probes single pixels next to the curve and the nodes. OverlayRig turns the
 * background off, so any alpha at a well-chosen spot comes from the overlay. State is set first
 * and painted afterwards, because the level trail that some checks read is brought up to date by
 * painting. Probe points are offsets from a marker or node, picked to lie inside or outside a
 * known radius.
 */
#include "curve/CurveModel.h"
#include "editor/PixelProbe.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/curve/CurveViewRig.h"

namespace shaper::test
{
namespace
{
    // A 500-pixel curve editor without ground, grain or fill, so the overlay stands on clear pixels.
    struct OverlayRig : CurveViewRig
    {
        explicit OverlayRig (bool mirrored = false)
            : CurveViewRig (500, 500, mirrored)
        {
            // Both flags are needed. The panel flag removes the ground, which a veiled editor
            // would otherwise still paint half transparent.
            internals (editor).panelFromSkin() = true;
            internals (editor).veiled() = true;
        }

        juce::Image paint()
        {
            auto image = blankImage (500, 500);
            juce::Graphics g (image);
            internals (editor).paint (g);
            return image;
        }

        // Pixel of the curve as displayed at x, cut down to whole pixels, so probes keep some
        // distance from the edges they test.
        juce::Point<int> on (float x)
        {
            return editor.curveToScreen (x, internals (editor).displayedCurveAt (x)).toInt();
        }
    };

    // Drawing a translucent colour rounds its channels. Expected colours go through the same kind
    // of image, so both sides of a comparison carry the same rounding.
    juce::uint32 stored (juce::Colour colour)
    {
        auto image = blankImage (1, 1);
        juce::Graphics (image).fillAll (colour);
        return pixelAt (image, 0, 0);
    }

    TEST (CurveEditorOverlay, ALevelLightsTheCurveBetweenMinusAndPlusItAndMarksBothEnds)
    {
        OverlayRig rig;
        rig.setPoints ({ { -1, -1 }, { 1, 1 } });
        const auto quiet = rig.paint();
        EXPECT_TRUE (internals (rig.editor).levelTrail().empty());

        rig.editor.setLevelMarker (0.5f);
        const auto lit = rig.paint();
        ASSERT_GE (internals (rig.editor).levelTrail().size(), 3u);
        // Only x is compared, so the 0 passed for y has no meaning here. A level of 0.5 lights the
        // curve from -0.5 to 0.5.
        EXPECT_NEAR (internals (rig.editor).levelTrail().front().x, rig.editor.curveToScreen (-0.5f, 0.0f).x, 0.5f);
        EXPECT_NEAR (internals (rig.editor).levelTrail().back().x, rig.editor.curveToScreen (0.5f, 0.0f).x, 0.5f);

        // A marker's halo reaches 20 pixels, beyond the trail's end caps, the curve's glow, the
        // level fill and the grid lines through the marker.
        for (const auto& [x, outward] : { std::pair{ -0.5f, -10 }, std::pair{ 0.5f, 10 } })
        {
            // The curve rises to the right while screen y grows downwards, so equal steps in x and
            // y lead away from it. The probe is 14.1 px from the marker, inside the 20 px halo.
            const auto p = rig.on (x);
            EXPECT_GT (alphaAt (lit, p.x + outward, p.y + outward), 0) << "the marker at " << x;
            EXPECT_EQ (alphaAt (quiet, p.x + outward, p.y + outward), 0);
        }

        // The fill reaches down to the bottom edge inside the level range only.
        const int low = rig.editor.curveToScreen (0.0f, -0.9f).toInt().y;
        // 0.1 and -0.3 lie within plus and minus 0.5, and 0.7 does not. Comparing with the quiet
        // picture cancels grid lines that both share.
        for (const auto& [x, filled] : { std::pair{ 0.1f, true }, std::pair{ -0.3f, true }, std::pair{ 0.7f, false } })
        {
            const int column = rig.editor.curveToScreen (x, 0.0f).toInt().x;
            EXPECT_EQ (pixelAt (lit, column, low) != pixelAt (quiet, column, low), filled) << "x " << x;
        }

        // Levels above 1 are held at the end of the curve, so 1.3 must end the trail at x = 1. The
        // extra paint refreshes the trail before it is read.
        rig.editor.setLevelMarker (1.3f);
        rig.paint();
        EXPECT_NEAR (internals (rig.editor).levelTrail().back().x, rig.editor.curveToScreen (1.0f, 0.0f).x, 0.5f)
            << "as 1";
    }

    // In the mirrored domain the trail starts at 0 instead of at minus the level, so a level of
    // 0.5 lights 0 to 0.5 and has its marker at the upper end.
    TEST (CurveEditorOverlay, TheMirroredDomainMarksOnlyThePositiveLevel)
    {
        OverlayRig rig (true);
        rig.setPoints ({ { -1, -1 }, { 1, 1 } });
        rig.editor.setLevelMarker (0.5f);
        const auto image = rig.paint();
        EXPECT_NEAR (internals (rig.editor).levelTrail().front().x, rig.editor.curveToScreen (0.0f, 0.0f).x, 0.5f);
        EXPECT_NEAR (internals (rig.editor).levelTrail().back().x, rig.editor.curveToScreen (0.5f, 0.0f).x, 0.5f);
        const auto p = rig.on (0.5f);
        EXPECT_GT (alphaAt (image, p.x + 10, p.y + 10), 0);
    }

    TEST (CurveEditorOverlay, SmoothInnerNodesWearAnAuraEndNodesNever)
    {
        for (const float smooth : { 0.0f, 0.5f })
        {
            OverlayRig rig;
            // The inner node is about 25 px from the nearest grid lines, x = 0 and y = 0.5, so the
            // probes 12 and 15 px above it meet neither.
            rig.setPoints ({ { -1, -1 }, { 0.1f, 0.4f }, { 1, 0.2f } });
            for (auto& node : rig.curve.nodes)
                node.smooth = smooth;
            const auto image = rig.paint();
            const auto inner = internals (rig.editor).nodeDisplayPoint (1).toInt();
            const auto expected = smooth > 0.0f ? stored (internals (rig.editor).coolTint().withAlpha (0.175f)) : 0u;
            EXPECT_EQ (pixelAt (image, inner.x, inner.y - 12), expected) << "inside radius 14, smooth " << smooth;
            EXPECT_EQ (alphaAt (image, inner.x, inner.y - 15), 0) << "outside radius 14";
            const auto end = internals (rig.editor).nodeDisplayPoint (2).toInt();
            // 9 px left and 9 px up is 12.7 px away, which an aura of radius 14 would cover. The
            // probe goes left because the node sits at the right edge.
            EXPECT_EQ (alphaAt (image, end.x - 9, end.y - 9), 0) << "no aura on an end node";
        }
    }

    TEST (CurveEditorOverlay, SelectedAndHoveredNodesAreWhiteWithAHalo)
    {
        struct Case
        {
            const char* name;
            bool selected;
            bool hovered;
            bool whiteBody;
            bool accentHalo;
        };
        for (const auto& c :
             { Case{ "selected and hovered", true, true, true, true }, Case{ "hovered", false, true, true, false },
               Case{ "selected", true, false, false, true } })
        {
            OverlayRig rig;
            rig.setPoints ({ { -1, -1 }, { 0.1f, 0.4f }, { 1, 1 } });
            // A smooth node has an aura, which would tint the halo pixel compared below.
            for (auto& node : rig.curve.nodes)
                node.smooth = 0.0f;
            if (c.selected)
                rig.editor.setSelection ({ 1 });
            // Hover is set by hand, as no pointer is involved; -1 means no node.
            internals (rig.editor).hoveredNode() = c.hovered ? 1 : -1;
            internals (rig.editor).hoveredAtDisplay() = true;
            const auto image = rig.paint();
            const auto p = internals (rig.editor).nodeDisplayPoint (1).toInt();
            const auto body = image.getPixelAt (p.x, p.y);
            EXPECT_EQ (body == juce::Colours::white, c.whiteBody) << c.name;
            if (!c.whiteBody)
            {
                EXPECT_EQ (body, internals (rig.editor).palette().accent) << c.name;
            }
            // Hover decides the body and selection decides the halo. A node that is both has a
            // white body with an accent halo; one that is only hovered is white throughout.
            const auto halo = c.accentHalo ? internals (rig.editor).palette().accent : juce::Colours::white;
            // 7 px left and up is 9.9 px from the centre, on the halo and clear of the body.
            EXPECT_EQ (pixelAt (image, p.x - 7, p.y - 7), stored (halo.withAlpha ((juce::uint8) 71))) << c.name;
        }
    }
} // namespace
} // namespace shaper::test
