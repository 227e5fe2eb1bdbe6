/*
 * Drives the editor's scope area and checks where its values end up. Several tests take the
 * panel's current record, change some fields and pass it to applyFullScopeValues, then read the
 * views, the ui properties and the panel's own copy, which shows the values after clamping. Others
 * write ui properties or editor state directly and then call updateScopeVisuals,
 * applyVectorscopeLook or layoutScopeArea to bring the views in line. The rest cover full scope
 * and the expanded spectrum: what entering changes, what a press outside does and what leaving
 * restores.
 */
#include "editor/EditorFixture.h"
#include "eqkit/TapFeed.h"
#include "ui/skin/GlobalColours.h"

#include <cmath>
#include <limits>

namespace shaper::test
{
namespace
{
    using Values = ui::FullScopePanel::Values;

    // A play head that reports a tempo and nothing else.
    struct TempoHead : juce::AudioPlayHead
    {
        double bpm = 120.0;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            return info;
        }
    };

    class ScopeArea : public EditorFixture
    {
    protected:
        // open() comes after the base SetUp, so each test starts with an open editor and can use
        // the editor pointer at once.
        void SetUp() override
        {
            EditorFixture::SetUp();
            open();
        }

        // Hands out a reference, so the tests write the live properties. The method does not clash
        // with the ui namespace: a name before :: is looked up among namespaces and types only.
        UiProperties& ui() { return processor->editorSide().uiProperties(); }

        // Runs one silent block with a play head attached, so the tempo reaches the engine by the
        // same path as a host's. The engine keeps it after the play head is gone, which the final
        // assertion checks.
        void giveTempo (double bpm = 120.0)
        {
            TempoHead head;
            head.bpm = bpm;
            processor->setPlayHead (&head);
            processor->prepareToPlay (48000.0, 256);
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            // head is a local, so the processor has to let go of its address before this method
            // returns.
            processor->setPlayHead (nullptr);
            ASSERT_FLOAT_EQ (processor->audioEngine().hostTempo(), (float) bpm);
        }

        // The channel mode a view was given.
        static int channelMode (const scope::kit::ScopeView& view) { return view.getChannelMode(); }

        // What the panel last showed, as the editor keeps it.
        Values shown() { return editor->scopePanel().fullScopeMode().getFullScopeView().getValues(); }
    };

    // The floor's weight rises over the low opacities and the curve's falls over the high ones,
    // both along the smoothstep 3t^2 - 2t^3. At t = 0.25 that is 0.1875 - 0.03125 = 0.15625, the
    // floor at opacity 0.18. The curve has lost the same amount at 1.26, which leaves 1 - 0.15625
    // = 0.84375.
    TEST_F (ScopeArea, TheScopeOpacitySetsTheFloorAndCurveWeights)
    {
        struct Case
        {
            float opacity;
            bool scopesShown;
            float floor;
            float curve;
        };
        const Case cases[]{
            { 0.0f, false, 0.0f, 1.0f },     // both central scopes hidden, the curve whole
            { 1.8f, true, 1.0f, 0.0f },      // the floor whole, the curve gone
            { 0.9f, true, 1.0f, 1.0f },      // between the two ramps
            { 5.0f, true, 1.0f, 0.0f },      // clamped to 1.8
            { 0.18f, true, 0.15625f, 1.0f }, // a quarter up the floor's smooth ramp
            { 1.26f, true, 1.0f, 0.84375f }, // a quarter up the curve's
        };
        editor->getEditorState().setTypeMix (0.5f); // both views would show
        for (const auto& c : cases)
        {
            ui().scopeOpacity = c.opacity;
            editor->scopePanel().updateScopeVisuals();
            EXPECT_EQ (editor->scopePanel().getOscilloscope().isVisible(), c.scopesShown) << c.opacity;
            EXPECT_EQ (editor->scopePanel().getVectorscope().isVisible(), c.scopesShown) << c.opacity;
            EXPECT_NEAR (editor->scopePanel().getLookReadings().floorWeight, c.floor, 1.0e-6f) << c.opacity;
            EXPECT_NEAR (editor->scopePanel().getLookReadings().curveVisibility, c.curve, 1.0e-6f) << c.opacity;
            EXPECT_EQ (editor->scopePanel().chrome().getScopeFloor().isVisible(), c.floor > 0.001f) << c.opacity;
            // Both views at full weight (type mix 0.5) take the floor's weight as their alpha.
            const float alpha = (float) std::lround (c.floor * 255.0f) / 255.0f;
            // At opacity 0 the scopes are hidden, so their alpha is not checked.
            if (c.scopesShown)
            {
                // JUCE keeps a component's alpha in eight bits, hence the rounded expectation:
                // 0.15625 * 255 = 39.84 becomes 40, and getAlpha returns 40 / 255 instead of
                // 0.15625.
                EXPECT_FLOAT_EQ (editor->scopePanel().getOscilloscope().getAlpha(), alpha) << c.opacity;
            }
        }
    }

    TEST_F (ScopeArea, TheCrossfadeEndsShowOneTraceInChannelMode0)
    {
        // From 0.999 outwards a crossfade counts as an end: mode 0, with both traces in the colour
        // of the side that is left. In between it is mode 3 and the weaker side fades, so 0.5
        // keeps the output whole and gives the input alpha 128, which is 0.5 * 255 rounded up.
        struct Case
        {
            float crossfade;
            int mode;
            juce::Colour trace1, trace2;
        };
        const auto in = ui::colours::input, out = ui::colours::output;
        // The uint8 casts pick the 0 to 255 overload of withAlpha; a plain 128 would be ambiguous
        // between that one and the float overload.
        const Case cases[]{
            { 0.999f, 0, out, out },
            { 1.0f, 0, out, out },
            { -0.999f, 0, in, in },
            { 0.5f, 3, out, in.withAlpha ((juce::uint8) 128) },
            { -0.5f, 3, out.withAlpha ((juce::uint8) 128), in },
        };
        for (const auto& c : cases)
        {
            auto values = shown();
            values.inOut = c.crossfade;
            editor->scopePanel().fullScopeMode().applyFullScopeValues (values);
            EXPECT_EQ (channelMode (editor->scopePanel().getScrollScope()), c.mode) << c.crossfade;
            EXPECT_EQ (editor->scopePanel().getLookReadings().scrollScopeStyle.trace1, c.trace1.getARGB())
                << c.crossfade;
            EXPECT_EQ (editor->scopePanel().getLookReadings().scrollScopeStyle.trace2, c.trace2.getARGB())
                << c.crossfade;

            // The central oscilloscope has a crossfade of its own, separate from the inOut field
            // that drives the scroll scope. It is set here as a property and takes effect in
            // updateScopeVisuals, by the same rule for the mode.
            ui().scopeCrossfade = c.crossfade;
            editor->getEditorState().setTypeMix (0.0f);
            ui().scopeOpacity = 0.5f;
            editor->scopePanel().updateScopeVisuals();
            EXPECT_EQ (channelMode (editor->scopePanel().getOscilloscope()), c.mode) << c.crossfade;
        }
    }

    TEST_F (ScopeArea, BeatsSetTheScrollWindowFromTheHostTempo)
    {
        // A beat lasts 60000 / 120 = 500 ms. The cases fit 2^(index - 3) beats: index 3 is one
        // beat, index 1 a quarter beat or 125 ms, index 6 eight beats or 4000 ms. Index 7 is
        // clamped to 6.
        struct Case
        {
            int beats;
            float expectedMs;
            int index;
        };
        const Case cases[]{
            { 3, 500.0f, 3 },  // one beat at 120
            { 7, 4000.0f, 6 }, // as 6: eight beats, 4000 ms
            { 1, 125.0f, 1 },
        };
        // The tempo has to be known before the values are applied, because a beat count cannot be
        // turned into milliseconds without it.
        giveTempo();
        for (const auto& c : cases)
        {
            auto values = shown();
            values.beats = c.beats;
            editor->scopePanel().fullScopeMode().applyFullScopeValues (values);
            EXPECT_FLOAT_EQ (editor->scopePanel().getScrollScope().getWindowMs(), c.expectedMs) << c.beats;
            EXPECT_EQ (editor->scopePanel().getScopeValues().beatsIndex, c.index) << c.beats;
            EXPECT_FALSE (editor->getEditorState().freeWindow());
            // The panel gets the clamped index back, so a given 7 reads as 6 here too.
            EXPECT_EQ (shown().beats, c.index);
        }
    }

    TEST_F (ScopeArea, WithoutATempoBeatsLeaveTheWindowAndFreeTimingSetsIt)
    {
        // The engine does report 0.5, as giveTempo asserts, but the scope area treats so low a
        // tempo as none.
        giveTempo (0.5);
        const float before = editor->scopePanel().getScrollScope().getWindowMs();
        auto values = shown();
        values.beats = 3;
        values.windowMs = 900.0f;
        editor->scopePanel().fullScopeMode().applyFullScopeValues (values);
        // The 900 ms in the record is ignored as well: a nonzero beats field selects beat timing
        // even when there is no tempo to work it out with.
        EXPECT_FLOAT_EQ (editor->scopePanel().getScrollScope().getWindowMs(), before);

        // Free timing is clamped to 5 to 4000 ms: 900 passes, 1 becomes 5 and 9000 becomes 4000.
        // The view, the editor state and the panel must all hold the clamped number.
        for (auto [given, expected] :
             { std::pair (900.0f, 900.0f), std::pair (1.0f, 5.0f), std::pair (9000.0f, 4000.0f) })
        {
            values.beats = 0;
            values.windowMs = given;
            editor->scopePanel().fullScopeMode().applyFullScopeValues (values);
            EXPECT_TRUE (editor->getEditorState().freeWindow());
            EXPECT_FLOAT_EQ (editor->scopePanel().getScrollScope().getWindowMs(), expected) << given;
            EXPECT_FLOAT_EQ (editor->getEditorState().scrollWindowMs(), expected) << given;
            EXPECT_EQ (shown().beats, 0);
            EXPECT_FLOAT_EQ (shown().windowMs, expected);
        }
    }

    TEST_F (ScopeArea, TheCentralSpanStoresOneCycleOrACappedSpan)
    {
        // A stored span of 0 means one cycle. A given 0.5 ms is too short for a fixed span and is
        // stored as 0, 40 stays as it is and 250 is capped at 200. spanMode only picks which
        // expectations apply: 3 for one cycle, 1 for a fixed span.
        struct Case
        {
            float given;
            float stored;
            int spanMode;
        };
        const Case cases[]{ { 0.5f, 0.0f, 3 }, { 250.0f, 200.0f, 1 }, { 40.0f, 40.0f, 1 }, { 0.0f, 0.0f, 3 } };
        for (const auto& c : cases)
        {
            auto values = shown();
            values.spanMs = c.given;
            editor->scopePanel().fullScopeMode().applyFullScopeValues (values);
            EXPECT_FLOAT_EQ (editor->scopePanel().getScopeValues().centralSpan, c.stored) << c.given;
            // One cycle is the detected-cycle span; a fixed span triggers over its window.
            EXPECT_EQ (editor->scopePanel().getOscilloscope().isFollowingPeriod(), c.spanMode == 3) << c.given;
            EXPECT_EQ (editor->scopePanel().getOscilloscope().getSyncMode(), c.spanMode == 3 ? 2 : 1) << c.given;
            // Only a fixed span sets a window length to compare; for one cycle the stored 0 is a
            // marker, not a length.
            if (c.spanMode == 1)
            {
                EXPECT_FLOAT_EQ (editor->scopePanel().getOscilloscope().getWindowMs(), c.stored);
            }
        }
    }

    TEST_F (ScopeArea, APanelRecordIsClampedFieldByField)
    {
        // NaN needs a check apart from the range limits, since comparisons with it are false and a
        // plain minimum and maximum can let it through.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        Values wild;
        wild.point1 = -3;
        wild.point2 = 9;
        wild.signal1 = 7;
        wild.signal2 = -1;
        wild.opacity = 4.0f;
        wild.prePost = -3.0f;
        wild.oscVec = nan;
        wild.windowMs = nan;
        // Zero beats selects free timing, so the NaN in windowMs is really used; with a beat count
        // it would not be read for the window.
        wild.beats = 0;
        wild.line = 0.1f;
        wild.inOut = 2.0f;
        wild.trace = 40.0f;
        wild.spanMs = nan;
        editor->scopePanel().fullScopeMode().applyFullScopeValues (wild);

        const auto& scope = editor->scopePanel().getScopeValues();
        EXPECT_EQ (scope.traceASource, 0);
        EXPECT_EQ (scope.traceBSource, 4);
        EXPECT_EQ (scope.traceAChannel, 3);
        EXPECT_EQ (scope.traceBChannel, 0);
        EXPECT_FLOAT_EQ (ui().scopeOpacity, 1.8f);
        EXPECT_FLOAT_EQ (ui().scopeCrossfade, -1.0f);
        EXPECT_FLOAT_EQ (shown().oscVec, 0.0f);
        EXPECT_FLOAT_EQ (shown().line, 0.35f);
        EXPECT_FLOAT_EQ (shown().inOut, 1.0f);
        EXPECT_FLOAT_EQ (ui().oscTraceW, 4.0f); // the look clamp's ceiling
        EXPECT_FLOAT_EQ (scope.centralSpan, 0.0f);
        // Asks only for a finite window and leaves open which value stands in for the NaN.
        EXPECT_TRUE (std::isfinite (editor->scopePanel().getScrollScope().getWindowMs()));

        // The first pass tested the lower limit of line, 0.35; the same record now tests the upper
        // one, 4.
        wild.line = 9.0f;
        editor->scopePanel().fullScopeMode().applyFullScopeValues (wild);
        EXPECT_FLOAT_EQ (shown().line, 4.0f);
    }

    TEST_F (ScopeArea, TheTapsFollowTheSourcesTheEditedStageAndTheShownSide)
    {
        // Sources 0 to 4 run along the signal path: engine input, the edited stage's shown side,
        // stage input, stage output, engine output. Source 1 therefore yields the side code and
        // not a fixed tap. The vector stream is optional just in the second case; another source
        // on either trace, or a split channel on the first, makes it required.
        struct Case
        {
            int sourceA, sourceB, channelA;
            int tapA, tapB;
            bool optional;
        };
        // The overlay shows the edited stage's post side: side code 2.
        const Case cases[]{
            { 0, 4, 0, analysis::engineInput, analysis::engineOutput, false },
            { 1, 4, 0, 2, analysis::engineOutput, true },
            { 1, 4, 2, 2, analysis::engineOutput, false }, // a split channel needs the ring
            { 2, 3, 0, analysis::stageInput, analysis::stageOutput, false },
            { 1, 3, 0, 2, analysis::stageOutput, false },
        };
        auto& feed = processor->getTapFeed();
        for (const auto& c : cases)
        {
            auto values = shown();
            values.point1 = c.sourceA;
            values.point2 = c.sourceB;
            // Set in each case because shown() carries over the previous one; otherwise the split
            // channel of the third case would leak into the fourth.
            values.signal1 = c.channelA;
            editor->scopePanel().fullScopeMode().applyFullScopeValues (values);
            EXPECT_EQ (feed.tapA.load(), c.tapA) << c.sourceA << " " << c.sourceB;
            EXPECT_EQ (feed.tapB.load(), c.tapB) << c.sourceA << " " << c.sourceB;
            // The second tap and the probed stage follow the overlay and the edited stage, so they
            // stay the same whichever sources are picked.
            EXPECT_EQ (feed.tap2.load(), 2);
            EXPECT_EQ (feed.probeStageRequest.load(), editor->getEditorState().editedStage());
            EXPECT_EQ (editor->scopePanel().vectorStreamOptional(), c.optional) << c.sourceA << " " << c.sourceB;
        }
    }

    TEST_F (ScopeArea, TheScopeModesPlaceTheScrollScope)
    {
        // veil is a reference and shows each new layout, while small is a copy of the first bounds
        // to compare against.
        const auto& veil = editor->scopePanel().chrome().getScrollScopeVeil();
        const auto small = veil.getBounds();
        ASSERT_FALSE (small.isEmpty());
        EXPECT_EQ (editor->scopePanel().chrome().getScrollScopeChrome().getBounds(), small);
        EXPECT_EQ (editor->scopePanel().getScrollScope().getBounds(),
                   juce::Rectangle<int> (0, 0, small.getWidth(), small.getHeight()));
        // True only if the overlay takes clicks both itself and through its children. It does so
        // in the small layout and must not in scope mode 2, where the veil has grown.
        const auto clicks = [this]
        {
            bool self = false, children = false;
            editor->eqPanel().getSpectrumOverlay().getInterceptsMouseClicks (self, children);
            return self && children;
        };
        EXPECT_TRUE (clicks());

        editor->getEditorState().setScopeMode (1);
        // The mode alone moves nothing here; layoutScopeArea places the components. In mode 1 the
        // veil keeps its bounds while the scroll scope becomes twice as high.
        editor->scopePanel().layoutScopeArea();
        EXPECT_EQ (veil.getBounds(), small);
        EXPECT_EQ (editor->scopePanel().getScrollScope().getHeight(), small.getHeight() * 2);

        editor->getEditorState().setScopeMode (2);
        editor->scopePanel().layoutScopeArea();
        EXPECT_EQ (veil.getY(), small.getY());
        EXPECT_GT (veil.getHeight(), small.getHeight());
        EXPECT_EQ (editor->scopePanel().getScrollScope().getHeight(), veil.getHeight());
        EXPECT_FALSE (veil.isOpaque());
        EXPECT_FALSE (clicks());
        // JUCE paints children with a higher index later, so the chrome lies in front of the
        // enlarged veil and stays visible.
        EXPECT_GT (
            editor->getContent().getIndexOfChildComponent (&editor->scopePanel().chrome().getScrollScopeChrome()),
            editor->getContent().getIndexOfChildComponent (&veil));
    }

    TEST_F (ScopeArea, LeavingFullScopeRestoresTheScopeMode)
    {
        // Starts from mode 1, which is neither the initial 0 nor the 2 that full scope forces, so
        // a return to 1 can only come from the remembered value.
        editor->getEditorState().setScopeMode (1);
        editor->scopePanel().layoutScopeArea();
        editor->scopePanel().fullScopeMode().setFullScope (true);
        EXPECT_TRUE (editor->getEditorState().fullScope());
        EXPECT_EQ (editor->getEditorState().scopeMode(), 2);
        EXPECT_TRUE (editor->scopePanel().fullScopeMode().getFullScopeView().isVisible());
        const auto panel = editor->scopePanel().fullScopeMode().getFullScopeView().getBounds();
        EXPECT_TRUE (panel.contains (editor->layout().curveArea));
        // The view has to cover the veil at its full-scope size, so the bounds are read after
        // entering.
        EXPECT_TRUE (panel.contains (editor->scopePanel().chrome().getScrollScopeVeil().getBounds()));

        editor->scopePanel().fullScopeMode().setFullScope (false);
        EXPECT_FALSE (editor->getEditorState().fullScope());
        EXPECT_EQ (editor->getEditorState().scopeMode(), 1);
        EXPECT_FALSE (editor->scopePanel().fullScopeMode().getFullScopeView().isVisible());
    }

    TEST_F (ScopeArea, TheSpectrumFrontComesBackAfterFullScope)
    {
        const auto normal = editor->scopePanel().getSpectrumView().getBounds();
        ASSERT_TRUE (editor->scopePanel().spectrumFrontAllowed());
        // Starts from mode 2 to show that bringing the spectrum to the front resets the mode to 0.
        // That 0, not the earlier 2, is what full scope later remembers and restores.
        editor->getEditorState().setScopeMode (2);
        editor->scopePanel().toggleSpectrumFront();
        EXPECT_TRUE (editor->getEditorState().spectrumFront());
        EXPECT_EQ (editor->getEditorState().scopeMode(), 0);
        EXPECT_EQ (editor->scopePanel().getSpectrumView().getBounds(), editor->layout().fullWidthScopeStrip);
        EXPECT_EQ (editor->eqPanel().getSpectrumOverlay().getBounds(), editor->layout().fullWidthScopeStrip);

        // Full scope suspends the front spectrum, and the view returns to its normal bounds for
        // that time. Leaving brings the front state back without another toggle.
        editor->scopePanel().fullScopeMode().setFullScope (true);
        EXPECT_FALSE (editor->getEditorState().spectrumFront());
        EXPECT_EQ (editor->scopePanel().getSpectrumView().getBounds(), normal);
        editor->scopePanel().fullScopeMode().setFullScope (false);
        EXPECT_TRUE (editor->getEditorState().spectrumFront());
        EXPECT_EQ (editor->getEditorState().scopeMode(), 0);

        editor->scopePanel().toggleSpectrumFront();
        EXPECT_FALSE (editor->getEditorState().spectrumFront());
        EXPECT_EQ (editor->scopePanel().getSpectrumView().getBounds(), normal);
    }

    TEST_F (ScopeArea, TheExpandedSpectrumHidesThePanelsUnderIt)
    {
        ASSERT_TRUE (editor->scopePanel().spectrumFrontAllowed());
        editor->scopePanel().toggleSpectrumFront();
        ASSERT_TRUE (editor->getEditorState().spectrumFront());
        auto& content = editor->getContent();
        // The input and output peak readouts lie under the expanded spectrum.
        for (const char* key : { "peakLabel", "outPeakLabel" })
        {
            auto* readout = ui::tuneComponentForKey (key);
            ASSERT_NE (readout, nullptr) << key;
            // The readout's bounds are relative to its parent, so they are converted to the
            // content's coordinates, in which both the strip and the snapshots are measured.
            const auto area = content.getLocalArea (readout->getParentComponent(), readout->getBounds());
            // The area must lie wholly inside the strip; a part outside it would not be covered
            // and could differ for that reason alone.
            ASSERT_TRUE (editor->layout().fullWidthScopeStrip.contains (area)) << key;
            // Takes the same area with the readout and without it. If the spectrum covers it
            // completely, hiding it changes no pixel. Scale 1 gives one pixel per unit, so the
            // loops can run over the area's width and height.
            const auto shown = content.createComponentSnapshot (area, true, 1.0f);
            readout->setVisible (false);
            const auto without = content.createComponentSnapshot (area, true, 1.0f);
            // Shown again before the comparison, so the next readout is tested with this one back
            // in place.
            readout->setVisible (true);
            int differing = 0;
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    differing += shown.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << key << " shows through the spectrum's ground";
        }
    }

    TEST_F (ScopeArea, APressOutsideTheFullScopeViewLeavesIt)
    {
        struct Case
        {
            juce::Component* clicked;
            bool stays;
        };
        // The view and its children keep full scope open, and so do the scroll scope's chrome, the
        // eye and the docked control, which lie outside the view but belong to its use. The
        // content component counts as outside, although it holds the others.
        const Case cases[]{
            { &editor->scopePanel().fullScopeMode().getFullScopeView(), true },
            { &editor->scopePanel().fullScopeMode().getFullScopeView().resetButton(), true },
            { &editor->scopePanel().chrome().getScrollScopeChrome(), true },
            { &editor->scopePanel().chrome().getScopeEye(), true },
            { &editor->dock().getDockedControl(), true },
            { &editor->curvePanel().area().getCurveEditor(), false },
            { &editor->getContent(), false },
        };
        for (const auto& c : cases)
        {
            // Enters again for each case, because a press outside in the case before has closed
            // the view.
            editor->scopePanel().fullScopeMode().setFullScope (true);
            editor->scopePanel().fullScopeMode().closeFullScopeOnOutsideClick (c.clicked);
            EXPECT_EQ (editor->getEditorState().fullScope(), c.stays) << c.clicked->getName();
            editor->scopePanel().fullScopeMode().setFullScope (false);
        }
        // Outside full-scope mode nothing happens.
        editor->scopePanel().fullScopeMode().closeFullScopeOnOutsideClick (
            &editor->curvePanel().area().getCurveEditor());
        EXPECT_FALSE (editor->getEditorState().fullScope());
    }

    TEST_F (ScopeArea, TheFullScopePanelStartsWithItsValuesAndTheLookRow)
    {
        auto& panel = editor->scopePanel().fullScopeMode().getFullScopeView();
        const auto v = panel.getValues();
        EXPECT_EQ (v.point1, 0);
        EXPECT_EQ (v.point2, 4);
        EXPECT_FLOAT_EQ (v.opacity, 0.5f);
        EXPECT_FLOAT_EQ (v.windowMs, 150.0f);
        EXPECT_EQ (v.beats, 4);
        EXPECT_FLOAT_EQ (v.line, 1.0f);
        EXPECT_FLOAT_EQ (v.inOut, 0.35f);
        EXPECT_FLOAT_EQ (v.trace, 1.12f);
        EXPECT_FLOAT_EQ (v.spanMs, 0.0f);
        // A double click must bring a slider back to the value the panel starts with. The slider
        // holds doubles, so the value is narrowed to float before it is compared.
        EXPECT_FLOAT_EQ ((float) panel.slider (ui::FullScopePanel::opacitySlider).getDoubleClickReturnValue(), 0.5f);
        EXPECT_FLOAT_EQ ((float) panel.slider (ui::FullScopePanel::traceSlider).getDoubleClickReturnValue(), 1.12f);

        auto& look = editor->scopePanel().fullScopeMode().getScopeLookView();
        EXPECT_TRUE (look.isCompact());
        EXPECT_FALSE (look.closeButton().isVisible());
        // In compact form the look controls are children of the full-scope panel and not of the
        // look view, so they are laid out and hidden with the panel.
        for (auto* control : look.compactControls())
            EXPECT_EQ (control->getParentComponent(), &panel);
    }

    TEST_F (ScopeArea, APanelChangeReachesTheEditorAndComesBack)
    {
        auto& panel = editor->scopePanel().fullScopeMode().getFullScopeView();
        auto values = panel.getValues();
        values.opacity = 1.2f;
        values.point1 = 3;
        ASSERT_TRUE (panel.onValuesChanged != nullptr);
        // Calls the callback by hand in place of a user's change. The values must go out to the
        // properties and the scope values and come back to the panel, so a break in either
        // direction shows up.
        panel.onValuesChanged (values);
        EXPECT_FLOAT_EQ (ui().scopeOpacity, 1.2f);
        EXPECT_EQ (editor->scopePanel().getScopeValues().traceASource, 3);
        EXPECT_FLOAT_EQ (panel.getValues().opacity, 1.2f);
    }

    TEST_F (ScopeArea, TheLookValuesReachTheVectorscopeClamped)
    {
        // Each value lies outside what the vectorscope accepts: width 8 becomes 9, decay 0 becomes
        // 0.01, brightness 40 becomes 4 and contrast 2.5 becomes 2.
        ui().vecBeamW = 8.0f;
        ui().vecDecay = 0.0f;
        ui().vecBright = 40.0f;
        ui().vecContrast = 2.5f;
        editor->scopePanel().applyVectorscopeLook();
        const auto s = editor->scopePanel().getVectorscope().settingsForTesting();
        EXPECT_EQ (s.beamWidth, 9);
        // The clamped decay is written back to the property itself, so what is stored matches what
        // is in use.
        EXPECT_FLOAT_EQ (ui().vecDecay, 0.01f);
        EXPECT_FLOAT_EQ (s.brightness, 4.0f);
        EXPECT_FLOAT_EQ (s.contrast, 2.0f);

        editor->scopePanel().fullScopeMode().loadScopeLookPanel();
        // The bar shows 9, the width in use, and not the 8 that was set.
        EXPECT_FLOAT_EQ ((float) editor->scopePanel()
                             .fullScopeMode()
                             .getScopeLookView()
                             .bar (ui::ScopeLookPanel::beamBar)
                             .getValue(),
                         9.0f);
    }

    TEST_F (ScopeArea, TheColourSwatchSpansHueOrBrightnessAcrossAndSaturationUp)
    {
        const auto hueField = ui::ScopePanel::makeColourSwatch (false, 0.0f, 1.0f);
        ASSERT_EQ (hueField.getWidth(), 40);
        ASSERT_EQ (hueField.getHeight(), 40);
        const auto topLeft = hueField.getPixelAt (0, 0);
        EXPECT_EQ (topLeft.getAlpha(), 255);
        EXPECT_GT (topLeft.getRed(), 240); // hue near 0, nearly full saturation
        EXPECT_LT (topLeft.getBlue(), 20);
        const auto bottom = hueField.getPixelAt (20, 39);
        // Saturation is taken at pixel centres: row 39 of 40 gives 1 - 39.5 / 40 = 0.0125, and row
        // 0 gives 0.9875, which is why the top left is only nearly saturated.
        EXPECT_NEAR (bottom.getSaturation(), 0.0125f, 0.01f);

        // With brightness across, the hue is fixed; 0.6667 is blue. The last argument is 0, yet
        // the right edge is bright, so the column sets the brightness: about 0.0125 at column 0
        // and 0.9875 at column 39, or roughly 252 of 255 in blue.
        const auto brightField = ui::ScopePanel::makeColourSwatch (true, 0.6667f, 0.0f);
        EXPECT_LT (brightField.getPixelAt (0, 0).getBrightness(), 0.05f);
        EXPECT_GT (brightField.getPixelAt (39, 0).getBlue(), 240);
    }
} // namespace
} // namespace shaper::test
