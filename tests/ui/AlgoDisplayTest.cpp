/*
 * Checks how algo::buildDisplay turns an algorithm's descriptor and control values into an
 * AlgoDisplay, and how ui::drawAlgoDisplay puts such a display on the screen. The building tests
 * compare the stored samples with the scratch curve model that the same build left behind, so they
 * need no tables of expected numbers. The drawing tests mostly fill a display by hand, draw it
 * into a blank image and probe single pixels for alpha and hue. The last test joins both halves by
 * drawing a built display.
 */
#include "ui/AlgoDisplay.h"

#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "editor/PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace shaper
{
namespace
{
    using algo::AlgoDisplay;

    // One display built from an algorithm's own preview values. The scratch model is kept beside
    // it because the tests evaluate it again after the build to get the samples they expect.
    struct Built
    {
        model::CurveModel scratch;
        AlgoDisplay display;
        // Left for the test to assert on, since gtest's fatal ASSERT macros cannot be used in a
        // constructor.
        bool made = false;

        // The id must be in the registry, because the result of find is dereferenced at once. A
        // null node list leaves the choice of the curve to the build.
        Built (const char* id, int count, const std::vector<model::CurveNode>* nodes = nullptr)
        {
            std::array<float, algo::maxControls> values{};
            const auto& desc = *algo::find (id);
            desc.previewValues (values.data());
            made = algo::buildDisplay (scratch, desc, values.data(), count, display, nodes);
        }
    };

    // Spreads j = 0..count - 1 evenly over -1..1: with 193 samples j = 96 gives 192 / 192 - 1 = 0
    // and j = 192 gives 1. The count must be at least 2, or the division is by zero. The tests
    // compare samples exactly, so a rearranged formula that rounds differently in the last bit can
    // fail them.
    float sampleX (int j, int count)
    {
        return 2.0f * (float) j / (float) (count - 1) - 1.0f;
    }

    // Sets only the position of each node; whatever else a CurveNode holds stays as its
    // construction leaves it.
    std::vector<model::CurveNode> nodeList (std::initializer_list<std::pair<float, float>> points)
    {
        std::vector<model::CurveNode> nodes;
        for (const auto& p : points)
        {
            model::CurveNode node;
            node.x = p.first;
            node.y = p.second;
            nodes.push_back (node);
        }
        return nodes;
    }

    TEST (AlgoDisplay, DisplaysThatCannotBeBuiltAreEmptyAndOfKindSix)
    {
        model::CurveModel scratch;
        AlgoDisplay display;
        std::array<float, algo::maxControls> values{};
        // Zero values are enough for this algorithm to build, as the next assertion shows, so the
        // failures further down come from what each case changes and not from the values.
        const auto& sync = *algo::find ("warp.sync");
        ASSERT_TRUE (algo::buildDisplay (scratch, sync, values.data(), 193, display));
        ASSERT_EQ (display.after.size(), 193u);

        // The audio-rate algorithms have no row; one point is no picture; nor are no values.
        const struct
        {
            const char* id;
            int count;
            bool withValues;
        } cases[] = { { "noise.erode", 193, true },
                      { "warp.sub", 193, true },
                      { "warp.sync", 1, true },
                      { "warp.sync", 0, true },
                      { "warp.sync", 193, false } };
        for (const auto& c : cases)
        {
            // Refills the display before each case. Otherwise it would still be empty from the
            // case before, and the checks below would pass even if a failed build left its output
            // untouched.
            ASSERT_TRUE (algo::buildDisplay (scratch, sync, values.data(), 9, display)); // filled before
            const auto& desc = *algo::find (c.id);
            EXPECT_FALSE (algo::buildDisplay (scratch, desc, c.withValues ? values.data() : nullptr, c.count, display))
                << c.id << " " << c.count;
            EXPECT_EQ (display.kind, algo::displayKindNone) << c.id;
            EXPECT_TRUE (display.after.empty() && display.before.empty() && display.response.empty() &&
                         display.nodesBefore.empty() && display.nodesAfter.empty())
                << c.id;
        }

        // A descriptor without an id, or whose kind is 0, makes none either.
        algo::AlgoDesc unnamed = sync;
        // Only the copy is changed, so the registry's own descriptor stays intact for the other
        // tests.
        unnamed.id = nullptr;
        EXPECT_FALSE (algo::buildDisplay (scratch, unnamed, values.data(), 9, display));
        algo::AlgoDesc kindless = sync;
        kindless.displayKind = 0;
        EXPECT_FALSE (algo::buildDisplay (scratch, kindless, values.data(), 9, display));
        EXPECT_EQ (display.kind, algo::displayKindNone);
    }

    // Takes one algorithm for each of three kinds and checks which parts of the display are filled
    // and which stay empty, as the drawing code has only these lists to go by.
    TEST (AlgoDisplay, EachKindSamplesItsOwnPreviewCurve)
    {
        // Kind 1: the reset line, sampled after only.
        Built quantize ("warp.quantize", 193);
        ASSERT_TRUE (quantize.made);
        EXPECT_EQ (quantize.display.kind, algo::displayKindCurve);
        EXPECT_TRUE (quantize.display.before.empty());
        ASSERT_EQ (quantize.display.after.size(), 193u);
        EXPECT_EQ (quantize.scratch.nodes.size(), 3u);
        EXPECT_EQ (quantize.scratch.algoValue ("warp.quantize", 0, -1.0f), 25.0f);
        for (int j = 0; j < 193; ++j)
        {
            // Compares exactly, not nearly: both sides evaluate the same model at the same x, so
            // any difference means another function or another position was sampled.
            EXPECT_EQ (quantize.display.after[(size_t) j], quantize.scratch.evaluateShape (sampleX (j, 193))) << j;
        }

        // Kind 2: the clip, flat at -0.6 and 0.6 outside -0.6..0.6, sampled before and after; the
        // low-pass adds its 96-level response.
        Built lowpass ("curve.lp", 65);
        ASSERT_TRUE (lowpass.made);
        EXPECT_EQ (lowpass.display.kind, algo::displayKindSmoothing);
        ASSERT_EQ (lowpass.display.before.size(), 65u);
        // The first of the 65 samples lies at x = -1 and the last at x = 1, both outside the
        // clip's straight part, so they read -0.6 and 0.6. Sample 32 lies at 2 * 32 / 64 - 1 = 0,
        // the middle of the clip.
        EXPECT_NEAR (lowpass.display.before.front(), -0.6f, 1.0e-5f);
        EXPECT_NEAR (lowpass.display.before.back(), 0.6f, 1.0e-5f);
        EXPECT_NEAR (lowpass.display.before[32], 0.0f, 1.0e-5f);
        // One differing sample is enough; the check only shows that the smoothing reached the
        // curve after.
        EXPECT_NE (lowpass.display.after, lowpass.display.before);
        EXPECT_EQ (lowpass.display.response.size(), (size_t) algo::responsePoints);
        EXPECT_TRUE (lowpass.display.nodesBefore.empty());

        // Kind 3: the S curve's five nodes before, and where the stretch shows them after.
        Built stretch ("xform.stretch", 129);
        ASSERT_TRUE (stretch.made);
        EXPECT_EQ (stretch.display.kind, algo::displayKindTransform);
        ASSERT_EQ (stretch.display.nodesBefore.size(), 5u);
        ASSERT_EQ (stretch.display.nodesAfter.size(), 5u);
        EXPECT_EQ (stretch.display.nodesBefore[1].x, -0.5f);
        EXPECT_EQ (stretch.display.nodesBefore[1].y, -0.78f);
        // Any one coordinate that differs counts. The test does not pin down where the stretch
        // puts the nodes, only that it does not leave all five in place.
        bool moved = false;
        for (size_t i = 0; i < 5; ++i)
            moved = moved || stretch.display.nodesAfter[i].x != stretch.display.nodesBefore[i].x ||
                    stretch.display.nodesAfter[i].y != stretch.display.nodesBefore[i].y;
        EXPECT_TRUE (moved);
        EXPECT_TRUE (stretch.display.response.empty());

        // A given list of at least two nodes replaces the S curve; one node does not.
        const auto own = nodeList ({ { -1.0f, 0.2f }, { -0.2f, -0.4f }, { 0.3f, 0.5f }, { 1.0f, -0.1f } });
        // The list is passed by pointer, so it has to live at least until the build is done.
        Built owned ("xform.stretch", 129, &own);
        ASSERT_EQ (owned.display.nodesBefore.size(), 4u);
        // The second node comes back with exactly the values given, so the nodes before are the
        // caller's own and not a resampled curve.
        EXPECT_EQ (owned.display.nodesBefore[1].x, -0.2f);
        EXPECT_EQ (owned.display.nodesBefore[1].y, -0.4f);
        const auto single = nodeList ({ { 0.0f, 0.0f } });
        Built fallback ("xform.stretch", 129, &single);
        EXPECT_EQ (fallback.display.nodesBefore.size(), 5u);

        // Other kinds ignore the node list.
        Built clip ("curve.lp", 65, &own);
        // Both builds use 65 samples, as the vectors are equal only when their sizes are too. The
        // node list given here would change the curve before if this kind took any notice of it.
        EXPECT_EQ (clip.display.before, lowpass.display.before);
    }

    // Builds tame.soften twice with the same preview values, once as registered and once as a copy
    // with another stage. As only the stage differs, it must be what chooses between sampling
    // evaluate, with the soft edges, and evaluateShape, without them.
    TEST (AlgoDisplay, OnlyTheSoftEdgesSampleTheFinalTransfer)
    {
        constexpr int count = 97;
        Built soften ("tame.soften", count);
        ASSERT_TRUE (soften.made);

        // The same algorithm described at another stage samples the shape without its soft edges.
        model::CurveModel scratch;
        AlgoDisplay shapeOnly;
        algo::AlgoDesc elsewhere = *algo::find ("tame.soften");
        // The descriptor is a copy, so the stage can be changed without touching the registry.
        elsewhere.stage = 4;
        std::array<float, algo::maxControls> values{};
        elsewhere.previewValues (values.data());
        ASSERT_TRUE (algo::buildDisplay (scratch, elsewhere, values.data(), count, shapeOnly));

        int differing = 0;
        for (int j = 0; j < count; ++j)
        {
            const float x = sampleX (j, count);
            EXPECT_EQ (soften.display.after[(size_t) j], soften.scratch.evaluate (x)) << j;
            EXPECT_EQ (shapeOnly.after[(size_t) j], scratch.evaluateShape (x)) << j;
            // Counts the samples where the two pictures part. Without at least one, the two
            // comparisons above would also hold if evaluate and evaluateShape gave the same curve,
            // and the test would prove nothing.
            differing += soften.display.after[(size_t) j] != shapeOnly.after[(size_t) j] ? 1 : 0;
        }
        EXPECT_GT (differing, 0);

        // Every other algorithm samples the shape.
        for (const auto& entry : algo::previewTable)
        {
            // The std::string makes this a comparison of the text; two plain char pointers would
            // be compared by address.
            if (std::string (entry.id) == "tame.soften")
                continue;
            // Keeps stage 5 out of every other row, so a new row given that stage fails here by
            // its id.
            EXPECT_NE (algo::find (entry.id)->stage, 5) << entry.id;
        }
    }

    TEST (AlgoDisplay, EveryRowBuildsAPictureOfItsKind)
    {
        // Walks the table itself, so a row added later is covered without a change to this test.
        for (const auto& entry : algo::previewTable)
        {
            Built built (entry.id, 33);
            const auto& desc = *algo::find (entry.id);
            ASSERT_TRUE (built.made) << entry.id;
            EXPECT_EQ (built.display.kind, desc.displayKind) << entry.id;
            EXPECT_EQ (built.display.after.size(), 33u) << entry.id;
            // Holds in both directions: a row with a response must yield levels, and a row without
            // one must yield none.
            EXPECT_EQ (built.display.response.empty(), entry.response == nullptr) << entry.id;
            for (const float v : built.display.after)
            {
                EXPECT_TRUE (std::isfinite (v)) << entry.id;
            }
        }
    }

    //==============================================================================================
    // Drawing

    const auto traceColour = juce::Colour (0xff2060ff);
    // The two colours lie far apart in red and blue, so a pixel tells which of them painted it:
    // the trace has red 32 and blue 255, the guide red 255 and blue 32. Both are opaque, so the
    // alpha found in an image comes from the drawing and not from the colour.
    const auto guideColour = juce::Colour (0xffff3020);

    // Draws over the whole of a blank image, so a pixel with alpha 0 was touched by nothing.
    juce::Image drawn (const AlgoDisplay& display, int width, int height, bool guides, bool inset, float alpha = 1.0f)
    {
        auto image = test::blankImage (width, height);
        juce::Graphics g (image);
        ui::drawAlgoDisplay (g, image.getBounds().toFloat(), display, traceColour, alpha, guideColour, guides, inset);
        return image;
    }

    /** A display drawn by hand: a flat trace along the top edge. */
    AlgoDisplay handMade (int kind)
    {
        AlgoDisplay display;
        display.kind = kind;
        // The value 1 is the top of the picture. This keeps the trace away from the middle, where
        // the tests below look for guides.
        display.after = { 1.0f, 1.0f, 1.0f };
        return display;
    }

    TEST (AlgoDisplay, NothingIsDrawnWithoutAPicture)
    {
        // Three good samples are there, so only the kind can be what keeps the image blank.
        auto display = handMade (algo::displayKindNone);
        EXPECT_EQ (test::paintedPixels (drawn (display, 60, 60, true, true)), 0);
        display.kind = algo::displayKindCurve;
        // A single sample makes no line even with a drawable kind; two, as the step below shows,
        // are the least that do.
        display.after = { 0.5f };
        EXPECT_EQ (test::paintedPixels (drawn (display, 60, 60, true, true)), 0);
        display.after = { 0.5f, 0.5f };
        EXPECT_GT (test::paintedPixels (drawn (display, 60, 60, true, true)), 0);

        // Unknown kinds have no drawer.
        EXPECT_EQ (ui::displayDrawer (0), &ui::drawNoDisplay);
        // Numbers beyond the kinds on either side, here 0 and 7, give the same empty drawer as
        // kind 6 instead of a null pointer.
        EXPECT_EQ (ui::displayDrawer (7), &ui::drawNoDisplay);
        EXPECT_EQ (ui::displayDrawer (6), &ui::drawNoDisplay);
        EXPECT_EQ (ui::displayDrawer (1), &ui::drawCurveDisplay);
        EXPECT_EQ (ui::displayDrawer (3), &ui::drawTransformDisplay);
    }

    /** The strongest alpha of the pixels in column x from row y - 1 to y: a 1 px line on a pixel
        edge covers both halves. */
    int lineAlpha (const juce::Image& image, int x, int y)
    {
        return std::max (image.getPixelAt (x, y - 1).getAlpha(), image.getPixelAt (x, y).getAlpha());
    }

    // Judges the hue by the more opaque of the two rows. The fainter one may be fully transparent,
    // and such a pixel reads as red 0, whatever the colour of the line beside it.
    bool guideHue (const juce::Image& image, int x, int y)
    {
        const auto a = image.getPixelAt (x, y - 1), b = image.getPixelAt (x, y);
        const auto& p = a.getAlpha() >= b.getAlpha() ? a : b;
        return p.getRed() > 200 && p.getBlue() < 80;
    }

    TEST (AlgoDisplay, GuidesSitWhereEachKindPutsThem)
    {
        // Kind 1: the identity diagonal, at alpha 56 at most.
        auto curve = handMade (algo::displayKindCurve);
        // The identity runs from the bottom left to the top right, y = 80 - x, so in column 40 it
        // crosses row 39. lineAlpha and guideHue, asked for y = 40, look at rows 39 and 40 and so
        // find it.
        const auto diagonal = drawn (curve, 80, 80, true, false);
        EXPECT_GT (lineAlpha (diagonal, 40, 40), 30);
        EXPECT_LE (lineAlpha (diagonal, 40, 40), 56);
        EXPECT_TRUE (guideHue (diagonal, 40, 40));
        // The same pixels are blank without guides, so what was found above was the guide and not
        // the trace.
        EXPECT_EQ (lineAlpha (drawn (curve, 80, 80, false, false), 40, 40), 0);

        // Kind 4: levels in dB; 0 dB lands on the guide at a tenth of the height.
        AlgoDisplay response;
        response.kind = algo::displayKindResponse;
        response.after = { 0.0f, 0.0f, 0.0f };
        const auto levels = drawn (response, 100, 100, false, false);
        // Drawn without guides, so the paint at a tenth of the height is the trace itself at 0 dB.
        EXPECT_GT (lineAlpha (levels, 50, 10), 0);
        EXPECT_EQ (lineAlpha (levels, 50, 50), 0);
        response.after = { -60.0f, -60.0f, -60.0f }; // below the floor: the bottom edge
        const auto floor = drawn (response, 100, 100, true, false);
        EXPECT_GT (floor.getPixelAt (50, 99).getAlpha(), 0);
        // With the trace held at the bottom edge, the line at y = 10 is the 0 dB guide alone, and
        // its alpha and hue can be read unmixed.
        EXPECT_GT (lineAlpha (floor, 50, 10), 20);
        EXPECT_LE (lineAlpha (floor, 50, 10), 64);
        EXPECT_TRUE (guideHue (floor, 50, 10));
        EXPECT_EQ (lineAlpha (drawn (response, 100, 100, false, false), 50, 10), 0);

        // Kind 5: a centre line under the trace.
        auto trace = handMade (algo::displayKindTrace);
        const auto centred = drawn (trace, 100, 100, true, false);
        // A 1 px line centred on the edge between rows 49 and 50 covers half of each, so an alpha
        // of 64 arrives as about 32 in either row. That is why the lower bound is 20 while the
        // upper one is the full 64.
        EXPECT_GT (lineAlpha (centred, 50, 50), 20);
        EXPECT_LE (lineAlpha (centred, 50, 50), 64);
        EXPECT_TRUE (guideHue (centred, 50, 50));
        EXPECT_EQ (lineAlpha (drawn (trace, 100, 100, false, false), 50, 50), 0);

        // Kind 2 and 3: the curve before, 1 px at alpha 76 at most.
        for (const int kind : { (int) algo::displayKindSmoothing, (int) algo::displayKindTransform })
        {
            auto display = handMade (kind);
            // The value 0 lies halfway up, at y = 50, clear of the trace along the top. This curve
            // counts as a guide: it takes the guide colour and goes when the guides are off.
            display.before = { 0.0f, 0.0f };
            const auto before = drawn (display, 100, 100, true, false);
            EXPECT_GT (lineAlpha (before, 50, 50), 20) << kind;
            EXPECT_LE (lineAlpha (before, 50, 50), 76) << kind;
            EXPECT_TRUE (guideHue (before, 50, 50)) << kind;
            EXPECT_EQ (lineAlpha (drawn (display, 100, 100, false, false), 50, 50), 0) << kind;
        }
    }

    TEST (AlgoDisplay, TheResponseInsetNeedsFiftySixPixels)
    {
        auto smoothing = handMade (algo::displayKindSmoothing);
        // All levels are equal, so the response is a flat line whose height in the box is known
        // and can be probed.
        smoothing.response.assign (96, -24.0f);
        const struct
        {
            int width;
            bool inset;
            bool painted;
        } cases[] = { { 56, true, true }, { 120, true, true }, { 55, true, false }, { 120, false, false } };
        for (const auto& c : cases)
        {
            const auto image = drawn (smoothing, c.width, 100, true, c.inset);
            const auto box = ui::responseInsetBox (image.getBounds().toFloat());
            // Inside the backdrop, above the response's -24 dB line.
            const auto probe = juce::Point<float> (box.getCentreX(), box.getY() + 0.25f * box.getHeight()).toInt();
            // Compares both ways, so the same line checks that the box is painted in the first two
            // cases and left blank in the last two: at 55 px it is one pixel too narrow, at 120 px
            // the inset is switched off.
            EXPECT_EQ (image.getPixelAt (probe.x, probe.y).getAlpha() > 0, c.painted) << c.width << " " << c.inset;
            // The response itself runs through the box's middle.
            const int middle = (int) std::floor (box.getCentreY());
            // Paint alone would not prove a response, since the backdrop covers this spot too.
            // High blue points to the trace colour.
            EXPECT_EQ (image.getPixelAt (probe.x, middle).getBlue() > 128, c.painted) << c.width;
        }

        // Without response levels there is no inset at all.
        smoothing.response.clear();
        // Width and flag both allow the inset here, so only the empty response can keep the box
        // blank.
        const auto bare = drawn (smoothing, 120, 100, true, true);
        const auto box = ui::responseInsetBox (bare.getBounds().toFloat());
        EXPECT_EQ (bare.getPixelAt ((int) box.getCentreX(), (int) box.getCentreY()).getAlpha(), 0);
    }

    TEST (AlgoDisplay, SmallTransformsMarkOnlyWhereTheNodesWent)
    {
        // The expected radii are 0.035 of the side at 56 px (1.96) and 80 px (2.8), and stop at 3
        // for 400 px, where that share would give 14. Smaller pictures get more than that share:
        // 1.8 at 40 px instead of 1.4, and 1.3 at 20 px instead of 0.7.
        EXPECT_FLOAT_EQ (ui::nodeMarkerRadius (40.0f), 1.8f);
        EXPECT_FLOAT_EQ (ui::nodeMarkerRadius (20.0f), 1.3f);
        EXPECT_FLOAT_EQ (ui::nodeMarkerRadius (56.0f), 1.96f);
        EXPECT_FLOAT_EQ (ui::nodeMarkerRadius (80.0f), 2.8f);
        EXPECT_FLOAT_EQ (ui::nodeMarkerRadius (400.0f), 3.0f);

        // One node moved from the upper left to the upper right; the trace runs along the bottom.
        AlgoDisplay display;
        display.kind = algo::displayKindTransform;
        display.after = { -1.0f, -1.0f };
        // Positions run over -1..1 with y upwards, so (-0.5, 0.5) lands a quarter across and a
        // quarter down, and (0.5, 0.5) three quarters across at the same height. At 80 px these
        // are (20, 20) and (60, 20).
        display.nodesBefore = { { -0.5f, 0.5f } };
        display.nodesAfter = { { 0.5f, 0.5f } };

        const struct
        {
            int side;
            bool origins;
        } cases[] = { { 40, false }, { 55, false }, { 56, true }, { 80, true } };
        for (const auto& c : cases)
        {
            const auto image = drawn (display, c.side, c.side, true, false);
            const float s = (float) c.side;
            const float r = ui::nodeMarkerRadius (s);
            // The new position: a filled marker, lighter than the trace colour.
            const auto marker = image.getPixelAt ((int) (0.75f * s), (int) (0.25f * s));
            EXPECT_EQ (marker.getAlpha(), 255) << c.side;
            EXPECT_GT (marker.getRed(), traceColour.getRed()) << c.side;
            // Two pixels beyond the radius nothing may be painted, which bounds the marker's size:
            // at 80 px this is column 64.
            EXPECT_EQ (image.getPixelAt ((int) (0.75f * s + r + 2.0f), (int) (0.25f * s)).getAlpha(), 0) << c.side;
            // The old position's ring and the arrow between only from 56 px.
            const auto ring = image.getPixelAt ((int) std::round (0.25f * s - r), (int) (0.25f * s));
            // Probes the ring's leftmost point, because its centre need not be painted. At 80 px
            // that is 20 - 2.8 = 17.2, so column 17.
            EXPECT_EQ (ring.getAlpha() > 0, c.origins) << c.side;
            // Halfway between the two positions, far from the ring and the marker, only the arrow
            // can leave paint.
            EXPECT_EQ (image.getPixelAt ((int) (0.5f * s), (int) (0.25f * s)).getAlpha() > 0, c.origins) << c.side;
        }

        // Without guides no origins at any size.
        const auto plain = drawn (display, 80, 80, false, false);
        // The arrow's midpoint is blank, while the marker at the new position stays fully opaque:
        // guides govern the origins only.
        EXPECT_EQ (plain.getPixelAt (40, 20).getAlpha(), 0);
        EXPECT_EQ (plain.getPixelAt (60, 20).getAlpha(), 255);

        // An arrow only where the nodes lie more than three radii apart (8.4 px at 80 px): 8 px
        // leaves the gap between the ring and the marker empty, 9 px draws the arrow through it.
        display.nodesBefore = { { -0.5f, 0.0f } };
        // At 80 px the old node lies at x = 20 and this one at x = 28. With a radius of 2.8 the
        // ring's circle ends at 22.8 and the marker begins at 25.2, so column 24 lies in the gap.
        display.nodesAfter = { { -0.3f, 0.0f } };
        EXPECT_EQ (drawn (display, 80, 80, true, false).getPixelAt (24, 40).getAlpha(), 0);
        // Moves the new node to 0.3625 * 80 = 29 px, just past the limit of 8.4 px.
        display.nodesAfter = { { -0.275f, 0.0f } };
        EXPECT_GT (drawn (display, 80, 80, true, false).getPixelAt (24, 40).getAlpha(), 0);
    }

    TEST (AlgoDisplay, APreviewDrawsInsideItsRectangle)
    {
        Built lowpass ("curve.lp", 121);
        auto image = test::blankImage (160, 140);
        {
            // The inner scope ends the Graphics before the pixels are read.
            juce::Graphics g (image);
            ui::drawAlgoDisplay (g, { 20.0f, 10.0f, 120.0f, 120.0f }, lowpass.display, traceColour, 0.8f, guideColour,
                                 true, true);
        }
        // Makes sure that something was drawn at all, or the blank columns below would mean
        // nothing.
        EXPECT_GT (test::paintedPixels (image), 200);
        for (int y = 0; y < image.getHeight(); ++y)
        {
            // The rectangle spans columns 20 to 140. Columns 2 and 157 lie well outside it, which
            // leaves room for line width and smoothing at its edges but catches a shape that runs
            // out sideways.
            EXPECT_EQ (image.getPixelAt (2, y).getAlpha(), 0) << y;
            EXPECT_EQ (image.getPixelAt (157, y).getAlpha(), 0) << y;
        }
    }

} // namespace
} // namespace shaper
