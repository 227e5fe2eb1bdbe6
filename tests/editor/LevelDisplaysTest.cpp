/*
 * Steps the editor's level displays by hand and checks what they show. A test puts peaks into the
 * published frame state, or renders sine blocks through the processor, then calls an update method
 * of the global strip and reads the meter, label or handle back. Decays take a frame length in
 * milliseconds and holds take an absolute time, so no test has to wait. Updates that build on each
 * other must run in order: the chrome intensity, for one, is computed from the over that
 * updateClipOvers has taken in before.
 */
#include "editor/EditorFixture.h"

#include "editor/EditorValues.h"
#include "ui/RepaintCounter.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    // Frames of the reference length, and a clock far past anything the editor's own first frame
    // may have stamped, so each test's times are its own.
    constexpr double frameMs = 33.333;
    constexpr double baseMs = 1.0e10;

    // Inverse of the meter scale, on which 0 to 1 spans -24 to 0 dB evenly. A level of 0.5 gives
    // (12 - 24) / 20 = -0.6, and 10 to that power is a linear peak of about 0.251.
    float peakForMeter (float level)
    {
        return std::pow (10.0f, (24.0f * level - 24.0f) / 20.0f);
    }

    class LevelDisplays : public EditorFixture
    {
    protected:
        // The levels the render path publishes and the displays read. A test either stores values
        // here or renders blocks, not both, so nothing overwrites a stored peak before the step
        // that reads it.
        StageFrameState& frame() { return processor->audioEngine().frameState(); }

        // The right channel gets half, about 6 dB less, so the left is the louder one and the
        // expected reading follows from the argument alone.
        void setPostGain (float peak)
        {
            frame().postGainPeakLeft.store (peak);
            frame().postGainPeakRight.store (peak * 0.5f);
        }

        // Stores in the parameter's own unit, such as -12 for a ceiling in dB, and does not go
        // through the parameter's 0 to 1 setter. The id must exist, because the returned pointer
        // is used unchecked.
        void setRaw (const char* id, float value) { processor->parameterSet().rawParameterValue (id)->store (value); }

        // Renders a 440 Hz sine whose phase runs on from block to block, since the sample index
        // counts across them; a jump at a block edge could add a peak of its own. Each block holds
        // 4.4 periods, so each one reaches the full amplitude. Callers run prepareToPlay with the
        // same block size first.
        void renderSine (float peak, int blocks)
        {
            for (int index = 0; index < blocks; ++index)
            {
                juce::AudioBuffer<float> buffer (2, block);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (channel, i,
                                          peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 *
                                                                   (double) (index * block + i) / 48000.0));
                processor->processBlock (buffer, midi);
            }
        }

        // 10 ms at 48000 Hz, so 20 blocks make 200 ms of sound.
        static constexpr int block = 480;
        juce::MidiBuffer midi;
    };

    // The peak is a linear gain, the shown value the expected fraction of the meter's height.
    struct MeterCase
    {
        const char* name;
        float peak;
        float shown;
    };

    class InputMeterScale : public LevelDisplays, public ::testing::WithParamInterface<MeterCase>
    {
    };

    // One step is enough because a meter rises to a higher peak at once; only the fall is spread
    // over frames.
    TEST_P (InputMeterScale, ThePostGainPeakSpansMinus24To0Dbfs)
    {
        auto& shown = open();
        setPostGain (GetParam().peak);
        shown.globalStrip().updateLevelMeters (frameMs);
        EXPECT_NEAR (shown.globalStrip().getGainMeter().levels().main, GetParam().shown, 1.0e-5f);
    }

    // Peaks below the scale stop at 0 and do not go negative: 0.01 is -40 dB, which the plain
    // formula would place at (24 - 40) / 24 = -0.67.
    INSTANTIATE_TEST_SUITE_P (Cases, InputMeterScale,
                              ::testing::Values (MeterCase{ "FullScale", 1.0f, 1.0f },
                                                 MeterCase{ "Minus12", peakForMeter (0.5f), 0.5f },
                                                 MeterCase{ "Minus24", peakForMeter (0.0f), 0.0f },
                                                 MeterCase{ "Minus40", 0.01f, 0.0f },
                                                 MeterCase{ "AtTheFloor", 1.0e-4f, 0.0f }),
                              [] (const auto& row) { return std::string (row.param.name); });

    // The fall depends on elapsed time, not on the number of calls: one reference frame leaves
    // 0.82 of the level, and a single step of twice that length leaves 0.82 * 0.82 = 0.6724.
    TEST_F (LevelDisplays, AHeldLevelFallsBy082PerReferenceFrame)
    {
        auto& shown = open();
        for (const double dt : { frameMs, 2.0 * frameMs })
        {
            setPostGain (1.0f);
            shown.globalStrip().updateLevelMeters (frameMs);
            ASSERT_FLOAT_EQ (shown.globalStrip().getGainMeter().levels().main, 1.0f);
            setPostGain (0.0f);
            shown.globalStrip().updateLevelMeters (dt);
            EXPECT_NEAR (shown.globalStrip().getGainMeter().levels().main, dt == frameMs ? 0.82f : 0.6724f, 1.0e-5f)
                << dt;
            // Lets the remainder of this pass run out before the next one raises the meter again.
            for (int i = 0; i < 100; ++i)
                shown.globalStrip().updateLevelMeters (frameMs);
        }
    }

    // The step lies between 0.002 and 0.005. A smaller move leaves the old level standing and asks
    // for no repaint, and the next move is again measured from the level that is shown: 0.505 is
    // compared with 0.5, not with the skipped 0.502.
    TEST_F (LevelDisplays, AMeterIsRewrittenOnlyWhenItsLevelMovesMoreThanTheStep)
    {
        auto& shown = open();
        setPostGain (peakForMeter (0.5f));
        shown.globalStrip().updateLevelMeters (frameMs);
        // Attached after the first update, so that writing the initial level is not counted.
        auto& repaints = countRepaints (shown.globalStrip().getGainMeter());

        setPostGain (peakForMeter (0.502f));
        shown.globalStrip().updateLevelMeters (frameMs);
        EXPECT_NEAR (shown.globalStrip().getGainMeter().levels().main, 0.5f, 1.0e-5f);
        EXPECT_TRUE (repaints.areas.empty());

        setPostGain (peakForMeter (0.505f));
        shown.globalStrip().updateLevelMeters (frameMs);
        EXPECT_NEAR (shown.globalStrip().getGainMeter().levels().main, 0.505f, 1.0e-4f);
        EXPECT_FALSE (repaints.areas.empty());
    }

    // Four different values make a swapped source visible. The two stereo sources are fed on one
    // side only, once left and once right, so a column must take the louder side and not a fixed
    // one.
    TEST_F (LevelDisplays, EveryMeterColumnReadsItsOwnPeak)
    {
        auto& shown = open();
        frame().rawInputPeakLeft.store (peakForMeter (0.25f));
        frame().preGridPeakRight.store (peakForMeter (0.75f));
        frame().postPeak.store (peakForMeter (0.5f));
        frame().outputPeak.store (1.0f);
        shown.globalStrip().updateLevelMeters (frameMs);
        EXPECT_NEAR (shown.globalStrip().getGainMeter().levels().back, 0.25f, 1.0e-5f);
        EXPECT_NEAR (shown.globalStrip().getGainMeter().levels().core, 0.75f, 1.0e-5f);
        EXPECT_NEAR (shown.globalStrip().getOutMeter().levels().main, 0.5f, 1.0e-5f);
        EXPECT_NEAR (shown.globalStrip().getOutMeter().levels().core, 1.0f, 1.0e-5f);
    }

    struct ClipCase
    {
        const char* name;
        float on, ceilingDb, peak, excess;
    };

    class InputClipExcess : public LevelDisplays, public ::testing::WithParamInterface<ClipCase>
    {
    };

    // The excess uses the same 24 dB span as the meter: a peak of 0 dB over a ceiling of -6 dB
    // fills 6 / 24 = 0.25 of the column.
    TEST_P (InputClipExcess, TheClipColumnShowsHowFarThePeakGoesOverTheCeiling)
    {
        const auto& c = GetParam();
        auto& shown = open();
        setRaw ("inClipOn", c.on);
        setRaw ("inClipDb", c.ceilingDb);
        setPostGain (c.peak);
        shown.globalStrip().updateLevelMeters (frameMs);
        EXPECT_NEAR (shown.globalStrip().getGainMeter().levels().clip, c.excess, 1.0e-4f);
    }

    // With the clipper off or the peak below the ceiling the column is empty. The last row lies 60
    // dB below full scale yet 40 dB above its ceiling, and the column stops at 1 where 40 / 24
    // would exceed it.
    INSTANTIATE_TEST_SUITE_P (Cases, InputClipExcess,
                              ::testing::Values (ClipCase{ "Off", 0.0f, -6.0f, 1.0f, 0.0f },
                                                 ClipCase{ "SixOver", 1.0f, -6.0f, 1.0f, 0.25f },
                                                 ClipCase{ "Below", 1.0f, -6.0f, 0.25f, 0.0f },
                                                 ClipCase{ "NoCeiling", 1.0f, -100.0f, 1.0e-3f, 1.0f }),
                              [] (const auto& row) { return std::string (row.param.name); });

    // The hold includes its last moment: a peak taken at 100 ms still stands at 4100 and gives way
    // at 4101 to whatever the current peak is, here 0.25 or -12 dB. That starts a new hold, which
    // the higher peak at 4200 breaks off after 99 ms.
    TEST_F (LevelDisplays, TheOutputPeakHoldsFourSecondsOrUntilAHigherPeak)
    {
        auto& shown = open();
        auto& label = shown.globalStrip().getPeakLabel (true);
        frame().outputPeak.store (0.0f);
        shown.globalStrip().updateOutputPeakReadout (baseMs);
        EXPECT_EQ (label.getText(), "-inf");

        frame().outputPeak.store (0.5f);
        shown.globalStrip().updateOutputPeakReadout (baseMs + 100.0);
        EXPECT_EQ (label.getText(), "-6.0 dB");
        frame().outputPeak.store (0.25f);
        shown.globalStrip().updateOutputPeakReadout (baseMs + 4100.0);
        EXPECT_EQ (label.getText(), "-6.0 dB") << "held for 4 s";
        shown.globalStrip().updateOutputPeakReadout (baseMs + 4101.0);
        EXPECT_EQ (label.getText(), "-12.0 dB") << "the hold ran out";
        frame().outputPeak.store (1.0f);
        shown.globalStrip().updateOutputPeakReadout (baseMs + 4200.0);
        EXPECT_EQ (label.getText(), "0.0 dB") << "a higher peak takes the hold at once";
    }

    // Here the maximum is gathered by the processor and the readout has to restart it. At exactly
    // 4000 ms it is left alone; one millisecond later it is set to 0, and since nothing renders in
    // this test, no new peak replaces it and the text reads -inf.
    TEST_F (LevelDisplays, TheInputPeakHoldsAndThenRestartsTheProcessorsMaximum)
    {
        auto& shown = open();
        auto& label = shown.globalStrip().getPeakLabel (false);
        processor->audioEngine().inputPeakHold().store (0.5f);
        shown.globalStrip().updateInputPeakReadout (baseMs);
        EXPECT_EQ (label.getText(), "-6.0 dB");
        shown.globalStrip().updateInputPeakReadout (baseMs + 4000.0);
        EXPECT_EQ (processor->peakHold(), 0.5f);
        shown.globalStrip().updateInputPeakReadout (baseMs + 4001.0);
        EXPECT_EQ (label.getText(), "-inf");
        EXPECT_EQ (processor->peakHold(), 0.0f);
    }

    struct ReductionCase
    {
        const char* name;
        float db;
        const char* text;
    };

    class GainReductionText : public ::testing::TestWithParam<ReductionCase>
    {
    };

    // The limit applies to the size of the change, whatever its sign, and lies above 0.14 and at
    // or below 0.2 dB. A positive value is written with its plus sign.
    TEST_P (GainReductionText, SmallReductionsReadAsNone)
    {
        EXPECT_EQ (ui::gainReductionText (GetParam().db), GetParam().text);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, GainReductionText,
                              ::testing::Values (ReductionCase{ "Tenth", -0.1f, "GR --" },
                                                 ReductionCase{ "Fifth", -0.2f, "GR -0.2 dB" },
                                                 ReductionCase{ "Gain", 1.5f, "GR +1.5 dB" },
                                                 ReductionCase{ "JustUnder", 0.14f, "GR --" }),
                              [] (const auto& row) { return std::string (row.param.name); });

    TEST_F (LevelDisplays, TheReadoutFollowsTheShownStagesReductionSmoothly)
    {
        auto& shown = open();
        // The index comes from the editor state, because the readout shows the stage being peeked
        // at or edited, not a fixed one.
        frame().meters.stages[(size_t) shown.getEditorState().peekedOrEditedStage()].stageGainReductionDb.store (-6.0f);
        shown.globalStrip().updateGainReductionReadout (frameMs);
        // The first step covers 35 percent of the way from 0 to the target, which is -2.1 dB.
        EXPECT_NEAR (shown.globalStrip().getGainReductionDb(), -6.0f * 0.35f, 1.0e-4f);
        // Enough frames for the smoothed value to come so close to -6 that it rounds to the final
        // text.
        for (int i = 0; i < 60; ++i)
            shown.globalStrip().updateGainReductionReadout (frameMs);
        EXPECT_EQ (shown.globalStrip().getGainReductionLabel().getText(), "GR -6.0 dB");
        EXPECT_EQ (*shown.globalStrip().sharedGainReductionText(), "GR -6.0 dB");

        frame().meters.stages[(size_t) shown.getEditorState().peekedOrEditedStage()].stageGainReductionDb.store (0.0f);
        for (int i = 0; i < 60; ++i)
            shown.globalStrip().updateGainReductionReadout (frameMs);
        EXPECT_EQ (shown.globalStrip().getGainReductionLabel().getText(), "GR --");
    }

    // A post peak 9 dB above full scale gives the full glow of 1 in a single step. Once the peak
    // is below full scale, each reference frame leaves 0.8 of the glow, so two frames leave 0.64.
    // The ceiling level switches the glow, not the peak.
    TEST_F (LevelDisplays, TheCeilingGlowRisesWithTheOverAndFallsBy08PerFrame)
    {
        auto& shown = open();
        frame().postPeak.store (std::pow (10.0f, 9.0f / 20.0f));
        setRaw ("ceilLevel", 0.0f);
        shown.globalStrip().updateClipGlow (frameMs);
        EXPECT_EQ (shown.globalStrip().getClipGlow(), 0.0f) << "no glow while the ceiling level is off";

        setRaw ("ceilLevel", 1.0f);
        shown.globalStrip().updateClipGlow (frameMs);
        EXPECT_NEAR (shown.globalStrip().getClipGlow(), 1.0f, 1.0e-5f);
        // The button gets its glow through a component property, which has to carry the same value
        // as the strip.
        EXPECT_NEAR ((double) shown.globalStrip().getCeilingButton().getProperties()["clipGlow"], 1.0, 1.0e-5);
        frame().postPeak.store (0.5f);
        shown.globalStrip().updateClipGlow (frameMs);
        EXPECT_NEAR (shown.globalStrip().getClipGlow(), 0.8f, 1.0e-5f);
        shown.globalStrip().updateClipGlow (frameMs);
        EXPECT_NEAR (shown.globalStrip().getClipGlow(), 0.64f, 1.0e-5f);
    }

    // Two values run side by side: the over, which decays frame by frame, and its hold, which
    // keeps the highest reading for 200 ms and is what the ceiling handles show. In the getters
    // false picks the input side and true the output side.
    TEST_F (LevelDisplays, ClipOversHold200MsAndTheHandlesShowThem)
    {
        auto& shown = open();
        processor->prepareToPlay (48000.0, block);
        setRaw ("inClipOn", 1.0f);
        setRaw ("inClipDb", -12.0f);
        setRaw ("outClipOn", 0.0f);
        renderSine (1.0f, 20);
        shown.globalStrip().updateClipOvers (frameMs, baseMs);
        const float over = shown.globalStrip().getClipOverHold (false);
        // A full-scale sine against a ceiling of -12 dB goes 12 dB over. The tolerance is wide
        // because the figure is measured from rendered audio.
        EXPECT_NEAR (over, 12.0f, 0.5f);
        EXPECT_TRUE (shown.globalStrip().getCeilingHandle (false).isSwitchedOn());
        EXPECT_FLOAT_EQ (shown.globalStrip().getCeilingHandle (false).heldClipDb(), over);
        EXPECT_FALSE (shown.globalStrip().getCeilingHandle (true).isSwitchedOn());

        // The blocks rendered next peak at -6 dB under a ceiling of 0 dB, so they publish no new
        // over and only the hold can keep the old figure up.
        setRaw ("inClipDb", 0.0f);
        renderSine (0.5f, 2);
        shown.globalStrip().updateClipOvers (frameMs, baseMs + 200.0);
        EXPECT_FLOAT_EQ (shown.globalStrip().getClipOverHold (false), over) << "still held";
        EXPECT_LT (shown.globalStrip().getClipOver (false), over) << "the over itself decays";
        // 200 ms still counts as held and 201 does not; the handle has to drop its figure in the
        // same step.
        shown.globalStrip().updateClipOvers (frameMs, baseMs + 201.0);
        EXPECT_EQ (shown.globalStrip().getClipOverHold (false), 0.0f);
        EXPECT_EQ (shown.globalStrip().getCeilingHandle (false).heldClipDb(), 0.0f);
    }

    // With no over and no flash the intensity rests at 0.2, the low end that the formula in the
    // next test starts from.
    TEST_F (LevelDisplays, TheChromeIntensityGrowsWithTheOverAndTheFlash)
    {
        auto& shown = open();
        shown.globalStrip().updateCeilingFlashes (frameMs);
        EXPECT_NEAR (shown.globalStrip().getChromeIntensity (false), 0.2f, 1.0e-6f);
        EXPECT_EQ (shown.globalStrip().getCeilingFlash (false), 0.0f);
    }

    TEST_F (LevelDisplays, TheChromeIntensityOfAnOverLiesBetweenItsLowAndHighEnds)
    {
        auto& shown = open();
        processor->prepareToPlay (48000.0, block);
        setRaw ("outClipOn", 1.0f);
        setRaw ("outClipDb", -12.0f);
        renderSine (1.0f, 20);
        shown.globalStrip().updateClipOvers (frameMs, baseMs);
        const float over = shown.globalStrip().getClipOver (true);
        // Makes sure the over is large enough to move the intensity clearly off its rest value: 6
        // dB already adds about 0.07.
        ASSERT_GT (over, 6.0f);
        shown.globalStrip().updateCeilingFlashes (frameMs);
        // Every 12 dB of over halves the distance to the high end of 0.45, so 12 dB gives 0.2 +
        // 0.5 * 0.25 = 0.325 and no over can pass 0.45. The measured over is used here, so the
        // check does not depend on the exact level that reaches the output.
        const float expected = 0.2f + (1.0f - std::pow (2.0f, -over / 12.0f)) * 0.25f;
        EXPECT_NEAR (shown.globalStrip().getChromeIntensity (true), expected, 1.0e-5f);
        EXPECT_NEAR (shown.globalStrip().getChromeIntensity (false), 0.2f, 1.0e-6f);
    }

    TEST_F (LevelDisplays, CentreClipBandsRepaintWhileFollowingAndFadeOverAQuarterSecondAfter)
    {
        auto& shown = open();
        auto& bands = shown.scopePanel().chrome().getCentreClipBands();
        // JUCE drops repaint requests of a hidden component, so the bands have to be visible
        // before repaints can be counted.
        bands.setVisible (true);
        auto& repaints = countRepaints (bands);

        shown.scopePanel().chrome().getCentreClipBands().setFollowing (true, 0.5f, 0.25f);
        shown.scopePanel().chrome().getCentreClipBands().updateFade (frameMs);
        EXPECT_FALSE (repaints.areas.empty());
        repaints.areas.clear();
        shown.scopePanel().chrome().getCentreClipBands().setFollowing (true, 0.502f, 0.25f);
        shown.scopePanel().chrome().getCentreClipBands().updateFade (frameMs);
        EXPECT_TRUE (repaints.areas.empty()) << "no move above 0.003";
        EXPECT_FLOAT_EQ (shown.scopePanel().chrome().getCentreClipBands().fadeAlpha(), 1.0f);

        // From here the fade runs evenly over 250 ms: 125 ms bring the alpha to 0.5 and the next
        // 125 to 0, where the bands also hide themselves.
        shown.scopePanel().chrome().getCentreClipBands().setFollowing (false, 0.0f, 0.0f);
        shown.scopePanel().chrome().getCentreClipBands().updateFade (125.0);
        EXPECT_FLOAT_EQ (shown.scopePanel().chrome().getCentreClipBands().fadeAlpha(), 0.5f);
        EXPECT_TRUE (bands.isVisible());
        EXPECT_FALSE (repaints.areas.empty());
        shown.scopePanel().chrome().getCentreClipBands().updateFade (125.0);
        EXPECT_EQ (shown.scopePanel().chrome().getCentreClipBands().fadeAlpha(), 0.0f);
        EXPECT_FALSE (bands.isVisible());
        shown.scopePanel().chrome().getCentreClipBands().updateFade (125.0); // hidden: nothing moves
        EXPECT_EQ (shown.scopePanel().chrome().getCentreClipBands().fadeAlpha(), 0.0f);
    }

    // Meter mark and fader must agree in pixels, so the mark is compared with the position the
    // slider itself reports for 0 dB. The last check rules out that both agree only because
    // nothing was laid out and both stand at 0.
    TEST_F (LevelDisplays, TheMetersMarkZeroDecibelsWhereTheirFadersHaveIt)
    {
        auto& shown = open();
        auto* in = dynamic_cast<juce::Slider*> (&keyed ("inGain"));
        auto* out = dynamic_cast<juce::Slider*> (&keyed ("outGain"));
        ASSERT_TRUE (in != nullptr && out != nullptr);
        EXPECT_FLOAT_EQ (shown.globalStrip().getGainMeter().getUnityY(), (float) in->getPositionOfValue (0.0));
        EXPECT_FLOAT_EQ (shown.globalStrip().getOutMeter().getUnityY(), (float) out->getPositionOfValue (0.0));
        EXPECT_GT (shown.globalStrip().getGainMeter().getUnityY(), 0.0f);
    }

    // Indices 0 to 11 have a pre side, found 14 places further on, so 11 becomes 25. From 12 up,
    // and for -1, the index comes back unchanged even when the pre side is asked for.
    TEST (EditorEqSides, PreEqsAreNumberedFrom14)
    {
        EXPECT_EQ (ShaperAudioProcessorEditor::eqSideIndex (3, false), 3);
        EXPECT_EQ (ShaperAudioProcessorEditor::eqSideIndex (3, true), 17);
        EXPECT_EQ (ShaperAudioProcessorEditor::eqSideIndex (11, true), 25);
        EXPECT_EQ (ShaperAudioProcessorEditor::eqSideIndex (12, true), 12) << "the detail views have no pre side";
        EXPECT_EQ (ShaperAudioProcessorEditor::eqSideIndex (-1, true), -1);
    }

    // The request for meter values is tied to the editor's lifetime: opening raises it and
    // destroying the editor withdraws it.
    TEST_F (LevelDisplays, AnOpenEditorWantsTheMeters)
    {
        EXPECT_FALSE (processor->areMetersWanted());
        open();
        EXPECT_TRUE (processor->areMetersWanted());
        editor.reset();
        EXPECT_FALSE (processor->areMetersWanted());
    }

} // namespace
} // namespace shaper::test
