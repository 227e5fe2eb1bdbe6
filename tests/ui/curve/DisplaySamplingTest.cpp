/*
 * Checks which values the editor shows when they differ from what the curve evaluates to: during a
 * fade between two shapes, under the display mix, and at the painted sample points. A paint asks
 * curveRevision for a revision and a fade length, and a changed revision starts a fade from the
 * shape shown before. Later paints advance it by transitionClock, and displayedCurveAt() reads the
 * blend. A test therefore paints once before it changes the curve, so that there is an old shape
 * to fade from.
 */
#include "ui/curve/CurveViewRig.h"

#include "chain/NodeKit.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <cstring>

namespace shaper::test
{
namespace
{
    // A curve editor whose transitions read a clock and a revision counter of the test.
    struct SamplingRig : CurveViewRig
    {
        double now = 10.0;
        unsigned revision = 1;
        float length = 1.0f;
        juce::Image image{ juce::Image::ARGB, 500, 500, true };

        // Both callbacks capture this, so the rig must stay at one address while its editor is in
        // use.
        SamplingRig()
        {
            editor.transitionClock = [this] { return now; };
            editor.curveRevision = [this] (const model::CurveModel*, float& seconds)
            {
                // The fade length in seconds goes out through the reference, while the revision is
                // the return value.
                seconds = length;
                return revision;
            };
        }

        void paintAt (double seconds)
        {
            // The time is set first because painting reads it through transitionClock.
            now = seconds;
            juce::Graphics g (image);
            internals (editor).paint (g);
        }

        /** Moves the middle node to height y: a new revision of the curve. */
        void change (float y)
        {
            curve.setNodePosition (1, 0.0f, y);
            // Without a new number the next paint would take the curve as unchanged and start no
            // fade.
            ++revision;
        }

        /** The sample of painting at curve x 0.5, where moving the middle node changes the curve. */
        float middleX()
        {
            const int n = (int) internals (editor).shownValues().size() - 1;
            return internals (editor).sampleStart() + internals (editor).sampleSpan() * (float) (3 * n / 4) / (float) n;
        }
    };

    // With no revision to compare, a moved node shows in full at the next paint, and
    // blendTransition() hands back its second argument, the new value, unchanged.
    TEST (CurveDisplaySampling, WithoutARevisionCallbackThereIsNeverATransition)
    {
        SamplingRig rig;
        rig.editor.curveRevision = nullptr;
        rig.paintAt (10.0);
        rig.change (0.6f);
        rig.paintAt (10.1);
        EXPECT_FALSE (internals (rig.editor).isTransitionActive());
        EXPECT_EQ (internals (rig.editor).blendTransition (0.0f, 0.37f), 0.37f);
        EXPECT_FLOAT_EQ (internals (rig.editor).displayedCurveAt (0.0f), rig.curve.evaluate (0.0f));
    }

    // A length of zero still counts the revision as seen. Otherwise the later paint with a length
    // of one second would start a fade for a change that is already on screen.
    TEST (CurveDisplaySampling, AChangeWithALengthOfZeroStartsNone)
    {
        SamplingRig rig;
        rig.length = 0.0f;
        rig.paintAt (10.0);
        rig.change (0.6f);
        rig.paintAt (10.1);
        EXPECT_FALSE (internals (rig.editor).isTransitionActive());
        EXPECT_EQ (internals (rig.editor).lastRevision(), rig.revision);

        rig.length = 1.0f;
        rig.paintAt (10.2);
        EXPECT_FALSE (internals (rig.editor).isTransitionActive()) << "the revision was already taken";
    }

    TEST (CurveDisplaySampling, ATransitionFadesFromTheOldShapeAndEnds)
    {
        SamplingRig rig;
        rig.paintAt (10.0);
        const float x = rig.middleX();
        const float before = rig.curve.evaluate (x);
        rig.change (0.6f);
        const float after = rig.curve.evaluate (x);
        // Guards the test itself: if the two shapes were nearly equal here, the checks of the
        // blend would prove little.
        ASSERT_GT (std::abs (after - before), 0.2f);

        // Painting again at the time of the previous paint leaves no gap between frames, so the
        // fade starts at exactly 10.0 and its progress is 0. With a length of one second, the
        // progress at 10.25 is then 0.25.
        rig.paintAt (10.0);
        EXPECT_TRUE (internals (rig.editor).isTransitionActive());
        EXPECT_NEAR (internals (rig.editor).displayedCurveAt (x), before, 1e-5f);
        rig.paintAt (10.25);
        EXPECT_NEAR (internals (rig.editor).displayedCurveAt (x), before + (after - before) * 0.25f, 1e-5f);
        EXPECT_TRUE (internals (rig.editor).renderClockActive()) << "the fade asks for frames";
        // The full length has passed, so the fade ends and the curve is shown as it evaluates.
        rig.paintAt (11.0);
        EXPECT_FALSE (internals (rig.editor).isTransitionActive());
        EXPECT_FLOAT_EQ (internals (rig.editor).displayedCurveAt (x), after);
    }

    // The second fade must start from the blend the first had reached, or the curve would jump.
    // The frames are 0.25 s apart, and half of that exceeds the limit, so the change is dated
    // 1/120 s back to about 10.4917. The first fade stood at about 49 % then, not at the 25 % last
    // painted.
    TEST (CurveDisplaySampling, ASecondChangeHalfwayFadesFromWhatWasOnScreen)
    {
        SamplingRig rig;
        rig.paintAt (10.0);
        const float x = rig.middleX();
        const float first = rig.curve.evaluate (x);
        rig.change (0.6f);
        const float second = rig.curve.evaluate (x);
        rig.paintAt (10.0);
        rig.paintAt (10.25); // the last frame before the next change shows a quarter of the fade

        rig.change (-0.6f);
        const float third = rig.curve.evaluate (x);
        rig.paintAt (10.5);

        // The change is dated half a frame (1/120 s at most) back; the fade had got that far then.
        const double start = 10.5 - 1.0 / 120.0;
        const float reached = (float) (start - 10.0);
        const float onScreen = first + (second - first) * reached;
        // About 0.0083, so the frame is still almost entirely the shape that the first fade had
        // reached.
        const float progress = (float) (10.5 - start);
        EXPECT_NEAR (internals (rig.editor).getTransitionProgress(), progress, 1e-5f);
        EXPECT_NEAR (internals (rig.editor).displayedCurveAt (x), onScreen + (third - onScreen) * progress, 1e-4f);
        EXPECT_GT (std::abs (onScreen - first), 0.1f) << "not from the first start shape";
    }

    // The input runs from 0 to 1 and stands for curve x = 2u - 1. The mix blends between that
    // straight line at 0 and the curve at 1. At u 0.5 the line is 0, so a mix of 0.5 shows half
    // the curve's value.
    TEST (CurveDisplaySampling, DisplayedValuesClampTheirInputAndFollowTheMix)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { 0, 0.6f }, { 1, 1 } });
        EXPECT_EQ (rig.editor.displayedValueAt (1.5f), rig.editor.displayedValueAt (1.0f));
        EXPECT_EQ (rig.editor.displayedValueAt (-3.0f), rig.editor.displayedValueAt (0.0f));
        EXPECT_FLOAT_EQ (rig.editor.displayedValueAt (0.5f), rig.curve.evaluate (0.0f));

        rig.editor.setDisplayMix (0.0f);
        // With the mix at 0 the curve has no influence: u 0.8 gives 0.6 whatever the nodes are.
        for (const float u : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
            EXPECT_FLOAT_EQ (rig.editor.displayedValueAt (u), 2.0f * u - 1.0f) << u;

        rig.editor.setDisplayMix (0.5f);
        EXPECT_FLOAT_EQ (rig.editor.displayedValueAt (0.5f), 0.5f * rig.curve.evaluate (0.0f));
        rig.editor.setDisplayMix (0.5005f);
        EXPECT_EQ (internals (rig.editor).getDisplayMix(), 0.5f) << "moves below 0.0009 are ignored";
        rig.editor.setDisplayMix (std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (internals (rig.editor).getDisplayMix(), 0.5f);
        // A finite value out of range is clamped to the nearest end, whereas one that is not a
        // number leaves the mix as it was.
        rig.editor.setDisplayMix (7.0f);
        EXPECT_EQ (internals (rig.editor).getDisplayMix(), 1.0f);

        rig.editor.setModel (nullptr);
        // Without a model the answer is 0, not the straight line, which would be 0.4 here.
        EXPECT_EQ (rig.editor.displayedValueAt (0.7f), 0.0f);
    }

    TEST (CurveDisplaySampling, PaintedPointsAreWhereTheCurveIsDisplayed)
    {
        CurveViewRig rig;
        rig.setPoints ({ { -1, -1 }, { 0, 0.6f }, { 1, 1 } });
        internals (rig.editor).panelFromSkin() = true; // no ground, grain or fill: only lines and the curve
        internals (rig.editor).veiled() = true;
        auto image = juce::Image (juce::Image::ARGB, 500, 500, true);
        {
            juce::Graphics g (image);
            internals (rig.editor).paint (g);
        }
        for (const float x : { -0.7f, 0.0f, 0.35f })
        {
            const auto sampled = internals (rig.editor).displayedPointAt (x);
            const auto exact = rig.editor.curveToScreen (x, internals (rig.editor).displayedCurveAt (x));
            EXPECT_NEAR (sampled.x, exact.x, 1e-3f);
            // The sampled point is read between stored samples, so its height may differ from the
            // exact curve by up to a pixel, while x has to match closely.
            EXPECT_NEAR (sampled.y, exact.y, 1.0f) << "within a sampling step";
        }
        const auto on = rig.editor.curveToScreen (0.5f, internals (rig.editor).displayedCurveAt (0.5f)).toInt();
        // The core is the accent with the second accent's highlight along its middle.
        const auto onCurve = image.getPixelAt (on.x, on.y);
        const auto a = internals (rig.editor).palette().accent, b = internals (rig.editor).palette().accent2;
        EXPECT_EQ (onCurve.getAlpha(), 255);
        // Between the two (a blending step of rounding either way).
        EXPECT_GE (onCurve.getRed() + 1, juce::jmin (a.getRed(), b.getRed()));
        EXPECT_LE (onCurve.getRed(), juce::jmax (a.getRed(), b.getRed()) + 1);
        EXPECT_GE (onCurve.getGreen() + 1, juce::jmin (a.getGreen(), b.getGreen()));
        EXPECT_LE (onCurve.getGreen(), juce::jmax (a.getGreen(), b.getGreen()) + 1);
        EXPECT_EQ (image.getPixelAt (on.x + 15, on.y + 40).getAlpha(), 0) << "off the curve and the grid lines";
        EXPECT_EQ (internals (rig.editor).nodeDisplayPoint (1), rig.editor.curveToScreen (0.0f, 0.6f));
        // The curve has three nodes, so index 9 is out of range and yields the point of the
        // curve's origin.
        EXPECT_EQ (internals (rig.editor).nodeDisplayPoint (9), rig.editor.curveToScreen (0.0f, 0.0f));
        EXPECT_EQ (rig.editor.displayedNodeX (2), 1.0f);
    }

    // The id is -1 until ensureNodeShape() first runs. Later calls must keep the id and add no
    // further entry to the table.
    TEST (CurveDisplaySampling, TheNodeShapeIsRegisteredOnce)
    {
        CurveViewRig rig;
        EXPECT_EQ (internals (rig.editor).nodeShapeId(), -1);
        internals (rig.editor).ensureNodeShape();
        const auto id = internals (rig.editor).nodeShapeId();
        // Stops the test on failure, because -1 cast to 16 bits would look up entry 65535.
        ASSERT_GE (id, 0);
        EXPECT_STREQ (internals (rig.editor).nodeShapes().at ((std::uint16_t) id)->id, nodekit::discShapeId);
        const auto count = internals (rig.editor).nodeShapes().count;
        internals (rig.editor).ensureNodeShape();
        EXPECT_EQ (internals (rig.editor).nodeShapeId(), id);
        EXPECT_EQ (internals (rig.editor).nodeShapes().count, count);
    }
} // namespace
} // namespace shaper::test
