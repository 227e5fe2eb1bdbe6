/*
 * Tests the layer that draws the edited response curve, its sister on the other side of the same
 * stage, and the ghosts of other targets. A fake source supplies node figures and, on request, an
 * engine, while a frame carries the target, side, colours, plot and range. The layer compares
 * these with what it last built from, and makes curves and image anew only on a difference. Tests
 * either call rebuildIfNeeded() and inspect the paths, or paint through the rig and look at
 * counters and pixels.
 */
#include "editor/EqResponseLayer.h"

#include "PixelProbe.h"
#include "scope/SpectrumView.h"

#include <gtest/gtest.h>

#include <array>

namespace shaper::test
{
namespace
{
    using ui::EqResponseLayer;
    using ui::eqresponse::NodeFigures;

    // Node figures per target and side, with an engine for any side a test gives one.
    struct FakeSource : EqResponseLayer::Source
    {
        // Writes 12 entries for a stage and 4 for a detail filter, so the caller's array must have
        // room for 12.
        int nodeFigures (int target, bool pre, NodeFigures* out) override
        {
            const int count = EqResponseLayer::isStage (target) ? 12 : 4;
            // The main sides of the 14 targets fill the first half of the table and the pre sides
            // the second: the pre side of target 4 is row 14 + 4 = 18.
            for (int i = 0; i < count; ++i)
                out[i] = nodes[(size_t) (pre ? 14 : 0) + (size_t) target][(size_t) i];
            return count;
        }
        // Both target and side have to match. A null result means that this side has no engine and
        // is described by its node figures.
        const eqkit::Engine* engineOf (int target, bool pre) override
        {
            ++engineAsks;
            return target == engineTarget && pre == engineOnPre ? engine : nullptr;
        }
        // Returns a reference, so tests can replace a node or change a single field. A braced
        // value lists gain, frequency, q and whether the node is active.
        NodeFigures& node (int target, bool pre, int index)
        {
            return nodes[(size_t) (pre ? 14 : 0) + (size_t) target][(size_t) index];
        }

        std::array<std::array<NodeFigures, 12>, 28> nodes{};
        const eqkit::Engine* engine = nullptr;
        // No target is -1, so no side has an engine until a test sets this.
        int engineTarget = -1;
        bool engineOnPre = false;
        int engineAsks = 0;
    };

    struct LayerRig
    {
        // The view gets its size before its plot area is read. The frame keeps a pointer to the
        // rig's own view, so the rig must not be moved.
        LayerRig()
        {
            view.setSize (562, 110);
            frame.view = &view;
            frame.plot = view.getPlotArea();
            frame.accent = juce::Colour (0xffff5a24);
            frame.accent2 = juce::Colour (0xffff9d5a);
            frame.preEq = juce::Colour (0xffffa52e);
            frame.textDim = juce::Colour (0xffa88f76);
        }
        // Each call starts from a blank image but uses the same layer, so whatever the layer
        // cached survives from one paint to the next.
        juce::Image paint()
        {
            auto image = blankImage (view.getWidth(), view.getHeight());
            juce::Graphics g (image);
            layer.paint (g, frame, source);
            return image;
        }

        scope::kit::SpectrumView view;
        FakeSource source;
        EqResponseLayer layer;
        // Tests that set no target work on the main side of stage 1, which is the frame's default.
        EqResponseLayer::Frame frame;
    };

    TEST (SpectrumOverlayLayer, NodesAtZeroDecibelsDrawOnlyAFlatCurve)
    {
        LayerRig rig;
        // Each node of the 12 stages is active on both sides, so only the gain of 0 dB can keep
        // curves from being drawn.
        for (int t = 0; t < 12; ++t)
            for (int n = 0; n < 12; ++n)
                for (bool pre : { false, true })
                    rig.source.node (t, pre, n) = { 0.0f, 100.0f * (float) (n + 1), 1.0f, true };
        ASSERT_TRUE (rig.layer.rebuildIfNeeded (rig.frame, rig.source));
        ASSERT_EQ (rig.layer.curveCount(), 1);
        EXPECT_TRUE (rig.layer.dashedPath().isEmpty());
        for (int t = 0; t < 14; ++t)
            EXPECT_FALSE (rig.layer.ghostShown (t)) << t;
        const auto bounds = rig.layer.curve (0).getBounds();
        // A height of 0 means that the curve is one level line, here at the centre of the plot,
        // which is 0 dB.
        EXPECT_EQ (bounds.getHeight(), 0.0f);
        EXPECT_FLOAT_EQ (bounds.getY(), rig.frame.plot.getCentreY());

        // Editing the PRE EQ, the flat POST EQ is still drawn as its ghost.
        rig.frame.pre = true;
        ASSERT_TRUE (rig.layer.rebuildIfNeeded (rig.frame, rig.source));
        ASSERT_EQ (rig.layer.curveCount(), 2);
        EXPECT_EQ (rig.layer.curve (1).getBounds().getHeight(), 0.0f);
    }

    // Editing a stage's pre EQ ghosts its main EQ as the sister in the accent colour and the
    // other stages' pre EQs in the pre-EQ colour; sides without an active node stay hidden.
    TEST (SpectrumOverlayLayer, EditingAPreEqGhostsItsMainEqAndTheOtherPreEqs)
    {
        LayerRig rig;
        rig.frame.target = 0;
        rig.frame.pre = true;
        // Besides the edited stage 0, stage 4 is active only on its pre side and stage 5 only on
        // its main side. Each choice of side should thus show exactly one ghost.
        rig.source.node (0, true, 1) = { 6.0f, 1000.0f, 1.0f, true };
        rig.source.node (0, false, 2) = { -6.0f, 300.0f, 1.0f, true };
        rig.source.node (4, true, 5) = { 3.0f, 5000.0f, 1.0f, true };
        rig.source.node (5, false, 5) = { 3.0f, 5000.0f, 1.0f, true };
        ASSERT_TRUE (rig.layer.rebuildIfNeeded (rig.frame, rig.source));
        // The edited curve and its sister make two; ghosts are not part of this count.
        EXPECT_EQ (rig.layer.curveCount(), 2);
        EXPECT_EQ (EqResponseLayer::editedColour (rig.frame), rig.frame.preEq);
        EXPECT_EQ (EqResponseLayer::sisterColour (rig.frame), rig.frame.accent);
        EXPECT_EQ (EqResponseLayer::ghostColour (rig.frame), rig.frame.preEq);
        for (int t = 0; t < 14; ++t)
            EXPECT_EQ (rig.layer.ghostShown (t), t == 4) << t;

        // The main EQ edited the other way round.
        rig.frame.pre = false;
        // Changing the side swaps the sister's colour with that of the ghosts, and the ghost moves
        // from stage 4 to stage 5.
        ASSERT_TRUE (rig.layer.rebuildIfNeeded (rig.frame, rig.source));
        EXPECT_EQ (EqResponseLayer::sisterColour (rig.frame), rig.frame.preEq);
        EXPECT_EQ (EqResponseLayer::ghostColour (rig.frame), rig.frame.accent);
        for (int t = 0; t < 14; ++t)
            EXPECT_EQ (rig.layer.ghostShown (t), t == 5) << t;

        // The detail filters list each other and have no sister.
        rig.frame.target = 12;
        // The stages keep their active nodes, yet none of them may appear as a ghost of a detail
        // filter.
        rig.source.node (13, false, 1) = { 2.0f, 800.0f, 1.0f, true };
        ASSERT_TRUE (rig.layer.rebuildIfNeeded (rig.frame, rig.source));
        EXPECT_EQ (rig.layer.curveCount(), 1);
        for (int t = 0; t < 14; ++t)
            EXPECT_EQ (rig.layer.ghostShown (t), t == 13) << t;
    }

    // The points crowding a narrow peak let the drawn curve reach the peak's full height.
    TEST (SpectrumOverlayLayer, ANarrowPeakIsDrawnAtItsFullHeight)
    {
        LayerRig rig;
        rig.source.node (1, false, 1) = { 12.0f, 1000.0f, 10.0f, true };
        ASSERT_TRUE (rig.layer.rebuildIfNeeded (rig.frame, rig.source));
        // 201 points cover the axis and 19 more gather around the one active node. Without them
        // the samples could step over the summit of a peak with a q of 10.
        EXPECT_EQ (rig.layer.lastFrequencies().size(), 201u + 19u);
        const float top = rig.layer.curve (0).getBounds().getY();
        EXPECT_NEAR (top, rig.frame.plot.getY(), 0.01f); // 12 dB is the top of a 12 dB range
    }

    TEST (SpectrumOverlayLayer, TheScalesFollowTheRange)
    {
        // With steps of 5 the scale stops at 10, short of the range's end; the other ranges tested
        // here end on a label.
        EXPECT_EQ (EqResponseLayer::rightScaleValues (12.0f), (std::vector<int>{ 10, 5, 0, -5, -10 }));
        // Levels go down in steps of 24 for as long as they stay above the floor of 2.4 times the
        // range: -28.8 for 12 dB, and -72 for 30 dB, where the last step is still included.
        EXPECT_EQ (EqResponseLayer::leftScaleLevels (12.0f), (std::vector<int>{ 0, -24 }));
        EXPECT_EQ (EqResponseLayer::rightScaleValues (30.0f), (std::vector<int>{ 30, 20, 10, 0, -10, -20, -30 }));
        EXPECT_EQ (EqResponseLayer::leftScaleLevels (30.0f), (std::vector<int>{ 0, -24, -48, -72 }));
        EXPECT_EQ (EqResponseLayer::rightScaleValues (3.0f), (std::vector<int>{ 3, 2, 1, 0, -1, -2, -3 }));
        EXPECT_EQ (EqResponseLayer::rightScaleValues (6.0f), (std::vector<int>{ 6, 4, 2, 0, -2, -4, -6 }));
    }

    // Curves and image are made again only when something they show changed.
    TEST (SpectrumOverlayLayer, OnlyAChangedKeyRebuildsAndRedrawsTheImage)
    {
        LayerRig rig;
        rig.source.node (1, false, 1) = { 6.0f, 1000.0f, 1.0f, true };
        rig.paint();
        // The second paint finds nothing changed and must reuse both curves and image.
        rig.paint();
        EXPECT_EQ (rig.layer.rebuildCount(), 1);
        EXPECT_EQ (rig.layer.imageDrawCount(), 1);

        struct Change
        {
            const char* what;
            std::function<void (LayerRig&)> apply;
        };
        // The changes pile up on one rig, so the order matters. Side and target come last because
        // the entries for gain and sister frequency address stage 1 while it is being edited.
        const Change changes[] = {
            { "accent2", [] (LayerRig& r) { r.frame.accent2 = juce::Colours::aqua; } },
            { "accent", [] (LayerRig& r) { r.frame.accent = juce::Colours::green; } },
            { "preEq", [] (LayerRig& r) { r.frame.preEq = juce::Colours::blue; } },
            { "gain", [] (LayerRig& r) { r.source.node (1, false, 1).gain = 3.0f; } },
            { "another stage's q", [] (LayerRig& r) { r.source.node (7, false, 4).q = 2.0f; } },
            { "sister freq", [] (LayerRig& r) { r.source.node (1, true, 0).freq = 200.0f; } },
            { "range", [] (LayerRig& r) { r.frame.dbRange = 24.0f; } },
            { "rate", [] (LayerRig& r) { r.frame.sampleRate = 96000.0; } },
            { "plot", [] (LayerRig& r) { r.frame.plot = r.frame.plot.withTrimmedTop (1.0f); } },
            { "side", [] (LayerRig& r) { r.frame.pre = true; } },
            { "target", [] (LayerRig& r) { r.frame.target = 12; } },
        };
        int expected = 1;
        for (const auto& change : changes)
        {
            change.apply (rig);
            rig.paint();
            // Painted twice, so the counters also show that the new key was kept: a change may
            // cost one rebuild, not two.
            rig.paint();
            ++expected;
            EXPECT_EQ (rig.layer.rebuildCount(), expected) << change.what;
            EXPECT_EQ (rig.layer.imageDrawCount(), expected) << change.what;
        }

        // A text colour is not drawn by the curves' key.
        rig.frame.textDim = juce::Colours::red;
        rig.paint();
        EXPECT_EQ (rig.layer.rebuildCount(), expected);
    }

    // An engine's revision is part of the key, so a band change inside it shows at the next paint.
    TEST (SpectrumOverlayLayer, AnEngineRevisionRebuildsAndItsResponseIsDrawn)
    {
        LayerRig rig;
        eqkit::Engine engine (eqkit::EngineConfig{});
        // The engine is prepared but has no band set yet, so the first paint gives a flat line.
        engine.prepare (48000.0, 0, 2);
        rig.source.engine = &engine;
        rig.source.engineTarget = 1;
        rig.paint();
        EXPECT_EQ (rig.layer.rebuildCount(), 1);
        EXPECT_EQ (rig.layer.curve (0).getBounds().getHeight(), 0.0f);

        eqkit::BandParams band;
        band.type = 0;
        band.freq = 1000.0f;
        band.gain = 6.0f;
        band.q = 1.0f;
        // Only the engine is changed, and the source's node figures stay as they were. The rebuild
        // can therefore come from nothing but the engine.
        engine.setBandParams (2, band);
        rig.paint();
        EXPECT_EQ (rig.layer.rebuildCount(), 2);
        const float x = rig.view.frequencyToX (1000.0f);
        const auto bounds = rig.layer.curve (0).getBounds();
        // 6 dB is half of the 12 dB range, which is half the way from the centre to the top and so
        // a quarter of the plot's height.
        EXPECT_NEAR (bounds.getY(), rig.frame.plot.getCentreY() - rig.frame.plot.getHeight() / 4.0f, 0.2f);
        EXPECT_GT (x, bounds.getX());
        EXPECT_LT (x, bounds.getRight());
    }

    // The layer's image: the 0 dB line in white at alpha 36 away from every curve, and the
    // edited curve in its colour.
    TEST (SpectrumOverlayLayer, TheImageHoldsTheZeroLineAndTheEditedCurve)
    {
        LayerRig rig;
        // A gain of 12 dB lifts the curve to the top of the plot at 1000 Hz, so the zero line in
        // that column is free of the curve's own pixels.
        rig.source.node (1, false, 1) = { 12.0f, 1000.0f, 2.0f, true };
        rig.frame.plot = rig.frame.plot.withSize (rig.frame.plot.getWidth(), 100.0f);
        const auto image = rig.paint();
        const int zeroY = juce::roundToInt (rig.frame.plot.getCentreY()) - 1;
        const int peakX = juce::roundToInt (rig.view.frequencyToX (1000.0f));
        const auto line = image.getPixelAt (peakX, zeroY);
        EXPECT_EQ (line.getAlpha(), 36);
        EXPECT_EQ (line.getRed(), 255);
        const auto peak = image.getPixelAt (peakX, (int) rig.frame.plot.getY());
        EXPECT_GT (peak.getAlpha(), 200);
        // The accent colour has far more red than blue, which tells the curve from the white line.
        EXPECT_GT (peak.getRed(), peak.getBlue());
    }

} // namespace
} // namespace shaper::test
