/*
 * Checks how the editor paints its picture (ground, grid, numbers, curve, glow and heat) and when
 * it builds the cached layer anew. PaintRig supplies the two inputs that steer the cache, a clock
 * and a revision number, so a test decides whether a paint reuses the layer, rebuilds it in full
 * or rebuilds it without the glow. Pictures are judged by single pixels, by the alpha in small
 * areas or by comparing whole images. The last tests look at the fill and grain tiles by
 * themselves.
 */
#include "chain/Chain.h"
#include "chain/algo/AlgoRegistry.h"
#include "editor/PixelProbe.h"
#include "state/TuneRegistry.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/curve/CurveViewRig.h"

#include <cmath>
#include <functional>

namespace shaper::test
{
namespace
{
    // A curve editor at the home view of a 500-pixel square, painted into images of its size with
    // a clock the test moves and a publication counter it bumps.
    struct PaintRig : CurveViewRig
    {
        // The editor reads both through the lambdas below. A new revision makes the next paint
        // rebuild the layer; the time since the last build decides how detailed that is.
        juce::uint32 now = 1000;
        unsigned revision = 1;

        PaintRig()
            : CurveViewRig (500, 500, false)
        {
            // The lambdas hold this, so the rig has to stay where it was built for as long as the
            // editor may paint.
            editor.millisecondClock = [this] { return now; };
            editor.paintKeySource = [this] { return revision; };
            setPoints ({ { -1, -1 }, { 1, 1 } });
        }

        // Sets the clock before painting, since the editor asks for the time while it paints. The
        // image takes the editor's current size because one test changes it.
        juce::Image paintAt (juce::uint32 milliseconds)
        {
            now = milliseconds;
            auto image = blankImage (editor.getWidth(), editor.getHeight());
            juce::Graphics g (image);
            internals (editor).paint (g);
            return image;
        }

        /** Only lines, numbers and the curve: no ground, grain or fill. */
        void bare()
        {
            internals (editor).panelFromSkin() = true;
            internals (editor).veiled() = true;
        }

        juce::Point<int> screen (float x, float y) { return editor.curveToScreen (x, y).toInt(); }
    };

    /** The colour as the software renderer stores it, read back the way a painted pixel is. */
    juce::uint32 stored (juce::Colour colour)
    {
        auto image = blankImage (1, 1);
        juce::Graphics (image).fillAll (colour);
        return pixelAt (image, 0, 0);
    }

    // Strongest alpha inside the area; right and bottom edges are exclusive. An area without
    // pixels gives 0, the same as a clear one.
    int maxAlphaIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        int best = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best = juce::jmax (best, alphaAt (image, x, y));
        return best;
    }

    TEST (CurveEditorPainting, HomeViewHasLinesEveryQuarterAndNumbersEveryHalfButNoneAtZero)
    {
        PaintRig rig;
        rig.bare();
        const auto image = rig.paintAt (1000);

        const int row = rig.screen (0.0f, 0.4f).y; // between horizontal lines, off the diagonal
        for (const auto& [x, line] : { std::pair{ 0.25f, true }, std::pair{ -0.75f, true }, std::pair{ 0.125f, false },
                                       std::pair{ -0.625f, false } })
        {
            // Three pixels wide, so a line that falls between two columns is still found after the
            // cut to whole pixels.
            const int column = rig.screen (x, 0.0f).x;
            EXPECT_EQ (maxAlphaIn (image, { column - 1, row, 3, 1 }) > 0, line) << "x " << x;
        }

        const int top = 500 - 4 - 10;
        for (const auto& [v, numbered] :
             { std::pair{ -0.5f, true }, std::pair{ 0.5f, true }, std::pair{ 0.0f, false }, std::pair{ 0.25f, false },
               std::pair{ -0.25f, false }, std::pair{ 0.75f, false }, std::pair{ -0.75f, false } })
        {
            // The grid line through v runs at the centre of its number and would count as ink. The
            // two windows cover centre - 10 to - 4 and centre + 3 to + 9 and leave that gap out.
            const int centre = rig.screen (v, 0.0f).x;
            const int ink = juce::jmax (maxAlphaIn (image, { centre - 10, top, 7, 11 }),
                                        maxAlphaIn (image, { centre + 3, top, 7, 11 }));
            EXPECT_EQ (ink > 0, numbered) << "number at " << v;
        }
        // Each number's box reaches 22 px to either side of its value. The bounds around all
        // numbers therefore run from 22 px left of -0.5 to 22 px right of 0.5, and a further
        // number would widen them.
        const float left = rig.editor.curveToScreen (-0.5f, 0.0f).x - 22.0f;
        const float right = rig.editor.curveToScreen (0.5f, 0.0f).x + 22.0f;
        const auto bounds = internals (rig.editor).labelBounds();
        EXPECT_NEAR (bounds.getX(), left, 1e-3f);
        EXPECT_NEAR (bounds.getRight(), right, 1e-3f) << "no number beyond -0.5 .. 0.5";
        EXPECT_EQ (bounds.getY(), (float) top);
        EXPECT_EQ (bounds.getHeight(), 11.0f);
    }

    TEST (CurveEditorPainting, TheGroundFollowsTheScopeLook)
    {
        struct Case
        {
            const char* name;
            bool veiled;
            bool panelFromSkin;
            bool groundAtTopLeft;
        };
        // The flags are not equal in rank: with both set, the panel flag wins and no ground is
        // painted.
        for (const auto& c : { Case{ "veiled", true, false, true }, Case{ "panel from the skin", false, true, false },
                               Case{ "both", true, true, false } })
        {
            PaintRig rig;
            internals (rig.editor).veiled() = c.veiled;
            internals (rig.editor).panelFromSkin() = c.panelFromSkin;
            const auto image = rig.paintAt (1000);
            const auto bg = internals (rig.editor).palette().bg;
            // The veiled ground is the background colour with each channel divided by 1.9 and cut
            // to a whole number, laid down at 0.68 alpha. At (10, 10) it is clear of the rounded
            // corner.
            const auto ground = juce::Colour ((juce::uint8) (bg.getRed() / 1.9f), (juce::uint8) (bg.getGreen() / 1.9f),
                                              (juce::uint8) (bg.getBlue() / 1.9f));
            if (c.groundAtTopLeft)
                EXPECT_EQ (pixelAt (image, 10, 10), stored (ground.withAlpha (0.68f))) << c.name;
            else
                EXPECT_EQ (alphaAt (image, 10, 10), 0) << c.name;
            EXPECT_EQ (alphaAt (image, 499, 499), 0) << c.name << ": the bottom corners are rounded";
        }

        // With neither flag set the palette's own ground is used. It is opaque, and the grain over
        // it must not lower the alpha.
        PaintRig grained;
        internals (grained.editor).palette().editorGround = juce::Colour (0xff204060);
        const auto image = grained.paintAt (1000);
        EXPECT_EQ (alphaAt (image, 10, 10), 255) << "an opaque ground with grain over it";
    }

    TEST (CurveEditorPainting, OpacityFadesTheWholePictureAndNearlyNoneDrawsNothing)
    {
        PaintRig rig;
        // At this opacity the paint stops before it builds the layer, which is why the cached
        // image is still invalid.
        rig.editor.setOpacity (0.004f);
        EXPECT_EQ (paintedPixels (rig.paintAt (1000)), 0);
        EXPECT_FALSE (internals (rig.editor).layerImage().isValid());

        // Half of 255 is 127.5, hence 128 with 1 either way for rounding.
        rig.editor.setOpacity (0.5f);
        const auto half = rig.paintAt (1000);
        EXPECT_NEAR (alphaAt (half, 10, 10), 128, 1) << "the opaque ground at half opacity";
    }

    TEST (CurveEditorPainting, ABuildSoonAfterTheLastHasNoGlowUntilTheViewSettles)
    {
        PaintRig rig;
        // 4 px above the curve is outside the bright core but within the glow, so this pixel tells
        // a detailed layer from a quick one.
        auto above = rig.editor.curveToScreen (0.5f, 0.5f).toInt() - juce::Point<int> (0, 4);
        const auto full = rig.paintAt (1000);
        EXPECT_FALSE (internals (rig.editor).lowDetail());

        // The new revision forces a rebuild 30 ms after the last one. Such quick rebuilds leave
        // the glow out and start a timer that brings it back once things are calm.
        rig.revision = 2;
        const auto quick = rig.paintAt (1030);
        EXPECT_TRUE (internals (rig.editor).lowDetail());
        EXPECT_TRUE (internals (rig.editor).lodSettleTimer().isTimerRunning());
        EXPECT_NE (pixelAt (quick, above.x, above.y), pixelAt (full, above.x, above.y)) << "glow, then none";

        // 100 ms after the first build the key is unchanged, so the layer stays as it is, glow or
        // not. Time alone does not trigger a rebuild; the timer has to.
        const auto reused = rig.paintAt (1100);
        EXPECT_TRUE (internals (rig.editor).lowDetail()) << "an unchanged key reuses the cached layer";

        // Fired by hand in place of waiting. The next paint then builds in full even though the
        // revision is the same.
        internals (rig.editor).lodSettleTimer().timerCallback();
        const auto settled = rig.paintAt (1150);
        EXPECT_FALSE (internals (rig.editor).lowDetail());
        EXPECT_FALSE (internals (rig.editor).lodSettleTimer().isTimerRunning());
        EXPECT_EQ (pixelAt (settled, above.x, above.y), pixelAt (full, above.x, above.y));
        EXPECT_TRUE (samePixels (reused, quick));
    }

    // The width grows evenly from 2.6 px at sync 1 to 3.3 px at 16. Halfway, at 8.5, it is 2.6 +
    // 0.7 * 7.5 / 15 = 2.95.
    TEST (CurveEditorPainting, TheSyncControlThickensTheCore)
    {
        for (const auto& [sync, width] :
             { std::pair{ 1.0f, 2.6f }, std::pair{ 8.5f, 2.95f }, std::pair{ 16.0f, 3.3f } })
        {
            PaintRig rig;
            rig.bare();
            // On a level line a vertical cut measures the true thickness. At 0.6 it also keeps
            // clear of the grid lines at 0.5 and 0.75.
            rig.setPoints ({ { -1, 0.6f }, { 1, 0.6f } });
            chain::Op op;
            op.setAlgoId ("warp.sync");
            ASSERT_TRUE (algo::defaultControlValues ("warp.sync", op.values));
            rig.curve.setChain (chain::makeChain ({ op }));
            // A false result is accepted when the wanted value is the one the op already holds.
            ASSERT_TRUE (rig.curve.setAlgoValue ("warp.sync", 0, sync) || sync == op.values[0]);
            ASSERT_EQ (internals (rig.editor).syncControl(), sync);
            rig.paintAt (1000);
            rig.revision = 2;
            const auto image = rig.paintAt (1010); // low detail: the core and highlight only
            ASSERT_TRUE (internals (rig.editor).lowDetail());

            const auto centre = rig.screen (0.4f, 0.6f);
            // The sync op must leave this flat curve at 0.6, or the cut below would be taken at
            // the wrong height.
            ASSERT_NEAR (rig.curve.evaluate (0.4f), 0.6f, 1e-4f) << "sync " << sync;
            // Adds up partly covered pixels as fractions over 17 rows. Two full pixels and two at
            // 0.3 make 2.6, so widths finer than a pixel can be told apart.
            float coverage = 0.0f;
            for (int y = centre.y - 8; y <= centre.y + 8; ++y)
                coverage += (float) alphaAt (image, centre.x, y) / 255.0f;
            EXPECT_NEAR (coverage, width, 0.15f) << "sync " << sync;
        }
    }

    TEST (CurveEditorPainting, HeatColoursFollowTheirTable)
    {
        const auto rgb = [] (float r, float g, float b) { return juce::Colour::fromFloatRGBA (r, g, b, 1.0f); };
        EXPECT_EQ (ui::CurveEditorTestAccess::heatColour (0.0f), rgb (0.45f, 0.05f, 0.02f));
        EXPECT_EQ (ui::CurveEditorTestAccess::heatColour (0.375f), rgb (0.925f, 0.315f, 0.045f));
        EXPECT_EQ (ui::CurveEditorTestAccess::heatColour (1.0f), rgb (1.0f, 1.0f, 0.9f));
        // Values above 1 take the colour of 1.
        EXPECT_EQ (ui::CurveEditorTestAccess::heatColour (7.0f), rgb (1.0f, 1.0f, 0.9f));
    }

    TEST (CurveEditorPainting, FullDensityLaysTheHottestColourOnTheCurve)
    {
        PaintRig rig;
        rig.setPoints ({ { -1, 0.6f }, { 1, 0.6f } });
        // Captured by reference, so assigning it later changes what the editor samples.
        float density = 1.0f;
        rig.editor.densitySource = [&density] (float, float) { return density; };
        const auto on = rig.editor.curveToScreen (0.1f, 0.6f);
        const int x = (int) on.x, y = (int) std::floor (on.y);

        const auto hot = rig.paintAt (1000);
        EXPECT_TRUE (internals (rig.editor).heatShown());
        EXPECT_FALSE (internals (rig.editor).heatStale());
        EXPECT_EQ (pixelAt (hot, x, y), stored (ui::CurveEditorTestAccess::heatColour (1.0f)));

        // A density this low counts as nothing to show. The stale flag is set by hand so that the
        // next paint samples again and does not keep the hot picture.
        density = 0.02f;
        internals (rig.editor).heatStale() = true;
        const auto faint = rig.paintAt (1500);
        EXPECT_FALSE (internals (rig.editor).heatShown());
        // Both pictures are taken at the same time value, so the missing source is the only
        // difference, and it must not be visible.
        rig.editor.densitySource = nullptr;
        EXPECT_TRUE (samePixels (faint, rig.paintAt (1500))) << "the plain layer";
    }

    TEST (CurveEditorPainting, TheLayerIsRebuiltExactlyWhenAKeyFieldChanges)
    {
        using Change = std::function<void (PaintRig&)>;
        // Each entry alters one input of the cache key on a fresh rig. "nothing" is the control:
        // without it a layer rebuilt at every paint would pass. "tune" changes the registry, which
        // lives outside the editor, so the key must cover that as well.
        const std::pair<const char*, Change> changes[] = {
            { "nothing", [] (PaintRig&) {} },
            { "revision", [] (PaintRig& r) { r.revision = 7; } },
            { "mix", [] (PaintRig& r) { r.editor.setDisplayMix (0.5f); } },
            { "veiled", [] (PaintRig& r) { internals (r.editor).veiled() = true; } },
            { "ground alpha", [] (PaintRig& r) { internals (r.editor).groundAlpha() = 0.5f; } },
            { "palette", [] (PaintRig& r) { internals (r.editor).palette().accent = juce::Colours::green; } },
            { "zoom", [] (PaintRig& r) { r.editor.setView (2.0f, 0.5f, 0.5f); } },
            { "tune", [] (PaintRig&) { ui::tuneRegistry().entry ("curve.paintingTest"); } },
            { "size", [] (PaintRig& r) { r.editor.setSize (400, 500); } },
        };
        for (const auto& [name, change] : changes)
        {
            PaintRig rig;
            rig.paintAt (1000);
            // Comparing juce::Image objects asks whether they share the same pixel data, not
            // whether they look alike. Keeping this copy also keeps the old data alive, so a new
            // layer cannot turn up at the same address.
            const auto before = internals (rig.editor).layerImage();
            change (rig);
            rig.paintAt (2000);
            EXPECT_EQ (internals (rig.editor).layerImage() == before, std::string (name) == "nothing") << name;
        }
    }

    TEST (CurveEditorPainting, TheLayerTheHeatAndTheOverlayReadTheModelInsideTheModelScope)
    {
        PaintRig rig;
        bool inside = false;
        int scopes = 0;
        // Marks the time during which the body runs, so the two sources below can tell whether
        // they are called within the scope.
        rig.editor.modelScope = [&] (const std::function<void()>& body)
        {
            inside = true;
            ++scopes;
            body();
            inside = false;
        };
        int outsideReads = 0;
        rig.editor.densitySource = [&] (float, float)
        {
            outsideReads += inside ? 0 : 1;
            return 1.0f;
        };
        rig.editor.paintKeySource = [&]
        {
            outsideReads += inside ? 0 : 1;
            return 1u;
        };
        // Without a level the overlay would have no trail to work out from the curve.
        rig.editor.setLevelMarker (0.5f);
        rig.paintAt (1000);
        // One scope spans the whole paint, so key, layer, heat and overlay see the same state of
        // the model.
        EXPECT_EQ (scopes, 1);
        EXPECT_EQ (outsideReads, 0);
        // Show that heat and trail were really produced; with either skipped, zero reads outside
        // the scope would prove little.
        EXPECT_TRUE (internals (rig.editor).heatShown());
        EXPECT_FALSE (internals (rig.editor).levelTrail().empty());
    }

    TEST (CurveEditorPainting, TheFillTileIsADarkNearlyOpaqueGrain)
    {
        const auto tile = ui::CurveEditorTestAccess::curveFillTile();
        ASSERT_EQ (tile.getWidth(), 209);
        ASSERT_EQ (tile.getHeight(), 209);
        double sum[3]{};
        int redLo = 255, redHi = 0, alphaLo = 255, alphaHi = 0;
        // Gathers the sum of each colour channel for the mean and the extremes of red and alpha
        // over all 209 * 209 pixels. The mean checks the overall tone, the extremes the spread of
        // the grain.
        for (int y = 0; y < 209; ++y)
            for (int x = 0; x < 209; ++x)
            {
                const auto c = tile.getPixelAt (x, y);
                sum[0] += c.getRed();
                sum[1] += c.getGreen();
                sum[2] += c.getBlue();
                redLo = juce::jmin (redLo, (int) c.getRed());
                redHi = juce::jmax (redHi, (int) c.getRed());
                alphaLo = juce::jmin (alphaLo, (int) c.getAlpha());
                alphaHi = juce::jmax (alphaHi, (int) c.getAlpha());
            }
        const double n = 209.0 * 209.0;
        EXPECT_NEAR (sum[0] / n, 18.0, 1.5);
        EXPECT_NEAR (sum[1] / n, 17.0, 1.5);
        EXPECT_NEAR (sum[2] / n, 16.0, 1.5);
        EXPECT_NEAR (redLo, 8, 1);
        EXPECT_NEAR (redHi, 66, 1);
        EXPECT_GE (alphaLo, 220);
        EXPECT_EQ (alphaHi, 255);
    }

    TEST (CurveEditorPainting, TheGrainTileIsMadeOncePerAccentPair)
    {
        const auto a = ui::CurveEditorTestAccess::makeGrainTile (juce::Colours::red, juce::Colours::orange);
        EXPECT_EQ (a.getWidth(), 256);
        // Equality means shared pixel data here, so the second call must hand back the tile made
        // by the first. Changing just one of the two accents has to give another tile.
        EXPECT_TRUE (a == ui::CurveEditorTestAccess::makeGrainTile (juce::Colours::red, juce::Colours::orange));
        const auto b = ui::CurveEditorTestAccess::makeGrainTile (juce::Colours::red, juce::Colours::blue);
        EXPECT_FALSE (a == b);
        const int dots = paintedPixels (a);
        // The bounds leave room for the exact pattern: more than 300 painted pixels, but under a
        // quarter of the tile, which is 16384.
        EXPECT_GT (dots, 300);
        EXPECT_LT (dots, 256 * 256 / 4) << "sparse dots, not a fill";
    }
} // namespace
} // namespace shaper::test
