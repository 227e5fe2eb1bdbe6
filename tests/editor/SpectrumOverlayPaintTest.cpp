/*
 * Paints the overlay into an image and checks single pixels, and also how often its curves are
 * rebuilt, which tooltips it gives and when it captures history. Each test makes its own rig,
 * which holds a real processor, a spectrum view and the overlay wired to both. Node edits go to
 * the processor and not to the overlay, so a paint shows whether the overlay notices them. No
 * window is opened, which the history test relies on.
 */
#include "editor/SpectrumOverlay.h"
#include "editor/SpectrumOverlayTestAccess.h"

#include "PixelProbe.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/StageEq.h"
#include "scope/SpectrumView.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/Palette.h"

#include <gtest/gtest.h>

#include <memory>

// The plugin's factory function. It has to be declared in the global namespace, because inside
// shaper::test it would name a different function and fail to link.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    using Target = ui::SpectrumOverlay::Target;

    // A wired overlay over a laid-out spectrum view of the default size, on a real processor.
    struct OverlayRig
    {
        // Bounds come first, as the plot and every rectangle depend on them. The value cache is
        // primed last, once there is a processor to read from.
        explicit OverlayRig (int width = 562, int height = 110)
        {
            view.setBounds (0, 0, width, height);
            overlay.setBounds (0, 0, width, height);
            overlay.setProcessor (processor.get());
            overlay.setView (&view);
            overlay.primeValueCache();
        }

        juce::Image paint()
        {
            // A new blank image for each paint, so a pixel that is set was set by this paint and
            // not by an earlier one.
            auto image = blankImage (overlay.getWidth(), overlay.getHeight());
            juce::Graphics g (image);
            // Called through the base class, where paint is public.
            static_cast<juce::Component&> (overlay).paint (g);
            return image;
        }

        void setNode (Target t, int node, int field, float value)
        {
            processor->eqNodes().setEqNodeField (ui::eqtarget::sideOf (t), node, field, value, 0);
        }

        // Takes ownership of the new processor. It and the view are declared before the overlay,
        // so the overlay, which was given pointers to both, is destroyed first.
        std::unique_ptr<ShaperAudioProcessor> processor{ static_cast<ShaperAudioProcessor*> (createPluginFilter()) };
        scope::kit::SpectrumView view;
        ui::SpectrumOverlay overlay;
    };

    TEST (SpectrumOverlayPaint, APlotUnderFourPixelsDrawsNothing)
    {
        OverlayRig wide;
        // Shows that a plot of normal size does paint something. Without this, the zero counts
        // below would prove nothing.
        EXPECT_GT (paintedPixels (wide.paint()), 0);

        for (const auto size : { juce::Point<int> (562, 3), juce::Point<int> (3, 110) })
        {
            OverlayRig tiny (size.x, size.y);
            const auto plot = tiny.overlay.plotArea();
            // The limit applies to the plot area and not to the component, so this makes sure that
            // the sizes chosen really fall under it.
            ASSERT_TRUE (plot.getWidth() < 4.0f || plot.getHeight() < 4.0f);
            EXPECT_EQ (paintedPixels (tiny.paint()), 0);
        }

        // Nor without its processor.
        OverlayRig detached;
        detached.overlay.setProcessor (nullptr);
        EXPECT_EQ (paintedPixels (detached.paint()), 0);
    }

    // The detail views show the expand button but no side chips; a stage shows both.
    TEST (SpectrumOverlayPaint, DetailViewsShowTheExpandButtonOnly)
    {
        for (const int stage : { 1, 12, 13 })
        {
            OverlayRig rig;
            rig.overlay.setTarget ({ stage, false });
            const auto image = rig.paint();
            const auto pre = rig.overlay.sideChipRect (true);
            const auto post = rig.overlay.sideChipRect (false);
            const auto expand = rig.overlay.expandButtonRect();
            EXPECT_GT (alphaAt (image, (int) expand.getCentreX(), (int) expand.getCentreY()), 0) << stage;
            const bool chips = stage < 12;
            // For a detail view the probe doesn't rely on sideChipRect. It is a fixed spot near
            // the top right of the plot, 111 px in from the edge, which has to stay empty.
            const auto preProbe = chips ? pre
                                        : juce::Rectangle<float> (rig.overlay.plotArea().getRight() - 111.0f,
                                                                  rig.overlay.plotArea().getY() + 10.0f, 1, 1);
            EXPECT_EQ (alphaAt (image, (int) preProbe.getCentreX(), (int) preProbe.getCentreY()) > 0, chips) << stage;
            if (chips)
            {
                EXPECT_GT (alphaAt (image, (int) post.getCentreX(), (int) post.getCentreY()), 0);
            }
        }
    }

    // A node move rebuilds the response curves once; a plain repaint reuses them.
    TEST (SpectrumOverlayPaint, ANodeMoveRebuildsTheResponsesOnce)
    {
        OverlayRig rig;
        rig.paint();
        rig.paint();
        // Two paints, one build. From here each change adds exactly one: 2 after the gain, 3 after
        // the other stage's frequency, 4 after the dB range. The second paint after the gain
        // change must not add another.
        EXPECT_EQ (rig.overlay.responses().rebuildCount(), 1);
        rig.setNode ({ 1, false }, 2, StageEq::gain, 4.0f);
        rig.paint();
        rig.paint();
        EXPECT_EQ (rig.overlay.responses().rebuildCount(), 2);
        rig.setNode ({ 5, false }, 7, StageEq::freq, 2000.0f); // another stage's ghost
        rig.paint();
        EXPECT_EQ (rig.overlay.responses().rebuildCount(), 3);
        rig.overlay.setDbRange (24.0f);
        rig.paint();
        EXPECT_EQ (rig.overlay.responses().rebuildCount(), 4);
    }

    // A +6 dB Bell at 1 kHz: the dot in the edited colour beside its letter, the 0 dB line below
    // it in white at alpha 36; switched off, the node is neither drawn nor found.
    TEST (SpectrumOverlayPaint, AnEnabledNodeIsDrawnInTheEditedColourAndADisabledOneNot)
    {
        OverlayRig rig;
        const Target t{ 1, false };
        rig.setNode (t, 1, StageEq::freq, 1000.0f);
        rig.setNode (t, 1, StageEq::gain, 6.0f);
        rig.setNode (t, 1, StageEq::enabled, 1.0f);
        // Taken after the edits, as it follows the node's frequency and gain. It is kept to probe
        // the same spot once the node is off.
        const auto dot = rig.overlay.nodeDotRect (t, 1);
        const auto image = rig.paint();
        // 4 px left of the centre, still on the dot but clear of the letter. The colour may differ
        // a little, since the dot is blended with what lies under it.
        const auto beside = image.getPixelAt ((int) dot.getCentreX() - 4, (int) dot.getCentreY());
        const auto accent = rig.overlay.palette().accent;
        EXPECT_GT (beside.getAlpha(), 240);
        EXPECT_NEAR (beside.getRed(), accent.getRed(), 12);
        EXPECT_NEAR (beside.getGreen(), accent.getGreen(), 24);
        EXPECT_NEAR (beside.getBlue(), accent.getBlue(), 24);
        const int zeroRow = juce::roundToInt (rig.overlay.dbToY (0.0f)) - 1;
        // 0x24 is 36, the alpha of the line. An exact match also shows that nothing else was
        // painted on this pixel.
        EXPECT_EQ (pixelAt (image, (int) dot.getCentreX(), zeroRow), 0x24ffffffu);
        EXPECT_EQ (rig.overlay.nodeAt (dot.getCentre()), 1);
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::tooltipAt (rig.overlay, dot.getCentre()),
                   ui::tooltipText ("eqNode.tooltip"));

        rig.setNode (t, 1, StageEq::enabled, 0.0f);
        rig.setNode (t, 1, StageEq::gain, 0.0f); // the curve leaves the dot's place too
        const auto off = rig.paint();
        EXPECT_EQ (rig.overlay.nodeAt (dot.getCentre()), -1);
        EXPECT_EQ (alphaAt (off, (int) dot.getCentreX() - 4, (int) dot.getCentreY()), 0);
    }

    TEST (SpectrumOverlayPaint, TheSideChipsExplainThemselves)
    {
        OverlayRig rig;
        EXPECT_TRUE (ui::SpectrumOverlayTestAccess::tooltipAt (rig.overlay, rig.overlay.sideChipRect (true).getCentre())
                         .startsWith ("PRE EQ: the filters before the curve."));
        EXPECT_TRUE (
            ui::SpectrumOverlayTestAccess::tooltipAt (rig.overlay, rig.overlay.sideChipRect (false).getCentre())
                .startsWith ("POST EQ: the filters after the curve,"));
        // A spot on the bare plot has no tooltip, and without a view even the chips have none.
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::tooltipAt (rig.overlay, { 200.0f, 60.0f }), juce::String());
        rig.overlay.setView (nullptr);
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::tooltipAt (rig.overlay, rig.overlay.sideChipRect (true).getCentre()),
                   juce::String());
    }

    // With three bands the chips read 3, 2, 1 from low to high: the top band's M chip is band 1's.
    TEST (SpectrumOverlayPaint, BandChipTooltipsNameTheirBand)
    {
        OverlayRig rig;
        // With a single band there are no chips, so the place where one would be gives no text.
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::tooltipAt (rig.overlay, rig.overlay.bandChipRect (0, 2).getCentre()),
                   juce::String());
        // Writing 2 to this field turns one band into three, and the next line makes sure of it
        // before the chips are probed.
        rig.overlay.fields().setFieldPlain (rig.overlay.bands().crossoverId (0), 2.0f);
        ASSERT_EQ (rig.overlay.bands().bandCount(), 3);
        // The first index counts bands from the lowest, and the label is 3 minus that index: 2
        // gives "1" and 0 gives "3". The second index picks the chip: 0 selects, 1 is solo, 2 is
        // mute.
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::tooltipAt (rig.overlay, rig.overlay.bandChipRect (2, 2).getCentre()),
                   ui::tooltipTextWith ("bMute.tooltip", { { "band", "1" } }));
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::tooltipAt (rig.overlay, rig.overlay.bandChipRect (0, 1).getCentre()),
                   ui::tooltipTextWith ("bSolo.tooltip", { { "band", "3" } }));
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::tooltipAt (rig.overlay, rig.overlay.bandChipRect (1, 0).getCentre()),
                   ui::tooltipTextWith ("bSelect.tooltip", { { "band", "2" } }));

        // The band curves are built once and kept until something they show changes.
        rig.paint();
        rig.paint();
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::bandCurveBuilds (rig.overlay), 1);
        rig.overlay.setDbRange (20.0f);
        rig.paint();
        // The dB range changes the height of the curves, so they have to be built again.
        EXPECT_EQ (ui::SpectrumOverlayTestAccess::bandCurveBuilds (rig.overlay), 2);
    }

    TEST (SpectrumOverlayPaint, HistoryIsCapturedOnlyWhileOnAndShowing)
    {
        OverlayRig rig;
        // History is still off here, so the 100 ms must not be added.
        rig.overlay.captureHistory (100.0);
        EXPECT_EQ (rig.overlay.history().pendingMs(), 0.0);
        rig.overlay.setHistoryOn (true);
        // The rig's overlay is in no window and so never shows. Switching history on must not be
        // enough by itself to start collecting.
        ASSERT_FALSE (rig.overlay.isShowing());
        rig.overlay.captureHistory (100.0);
        EXPECT_EQ (rig.overlay.history().pendingMs(), 0.0);
    }

} // namespace
} // namespace shaper::test
