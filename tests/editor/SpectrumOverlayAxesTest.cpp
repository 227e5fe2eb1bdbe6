/*
 * Pins down how the spectrum overlay maps each equaliser node's axes to parameters, to positions
 * from 0 to 1 and to readout texts. The plain tests check the static tables and text functions
 * with no overlay at all. The fixture tests set up nodes through the rig, then read positions and
 * texts back from the overlay or write a position and read the parameter. Nodes keep their values
 * within a test, so some later checks rely on what an earlier step wrote.
 */
#include "editor/SpectrumOverlayRig.h"

#include "params/EqFields.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using Overlay = ui::SpectrumOverlay;
    // The readout expected where a node or axis has no value to show.
    const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");

    // Axis numbers as the overlay's functions take them. Counting starts at 1 because 0 means no
    // axis, so balance is 10 and 11 is already out of range.
    enum Axis : int
    {
        freq = 1,
        gain,
        q,
        slope,
        f2,
        f1,
        amount,
        drive,
        floor,
        balance
    };
} // namespace

// Adds shortcuts to the rig that address an axis through the overlay's current target.
class SpectrumOverlayAxes : public SpectrumOverlayRig
{
protected:
    void setNorm (int node, int axis, float normalised)
    {
        // The axis must have a parameter on the current target; one without gets an empty id, and
        // the assertion stops the write.
        auto* parameter = processor->findParameter (ui::eqtarget::axisParamId (overlay.getTarget(), node, axis));
        ASSERT_NE (parameter, nullptr) << axis;
        parameter->setValueNotifyingHost (normalised);
    }

    // Read afresh on every call, so the same checks address another target once setTarget has run.
    Target t() const { return overlay.getTarget(); }
};

TEST (SpectrumOverlayAxisTables, FacesPickTheirAxesByTypeVowelFaceAndKeys)
{
    struct Case
    {
        int type;
        eqfields::AxisPair main, alt;
    };
    // Each row holds the type, the MAIN pair and the ALT pair. Type 15 has axes 5 and 6 on MAIN,
    // type 8 has no ALT axes, and 42 gets the same pairs as types 3 and 7.
    const Case cases[] = { { 0, { 1, 2 }, { 4, 3 } },  { 1, { 1, 2 }, { 4, 3 } },  { 8, { 1, 2 }, { 0, 0 } },
                           { 3, { 1, 3 }, { 4, 3 } },  { 7, { 1, 3 }, { 4, 3 } },  { 12, { 1, 8 }, { 4, 3 } },
                           { 14, { 1, 8 }, { 4, 3 } }, { 15, { 5, 6 }, { 1, 3 } }, { 42, { 1, 3 }, { 4, 3 } } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (eqfields::faceAxes (c.type).x, c.main.x) << c.type;
        EXPECT_EQ (eqfields::faceAxes (c.type).y, c.main.y) << c.type;
        EXPECT_EQ (eqfields::altFaceAxes (c.type).x, c.alt.x) << c.type;
        EXPECT_EQ (eqfields::altFaceAxes (c.type).y, c.alt.y) << c.type;
    }
    // Faces 0 and 1 repeat the MAIN and ALT pairs of type 15. The fifth entry is the out-of-range
    // face 4, which must give no axes.
    const eqfields::AxisPair vowelFaces[] = { { 5, 6 }, { 1, 3 }, { 10, 9 }, { 11, 7 }, { 0, 0 } };
    for (int face = 0; face < 5; ++face)
    {
        EXPECT_EQ (eqfields::vowelFaceAxes (face).x, vowelFaces[face].x) << face;
        EXPECT_EQ (eqfields::vowelFaceAxes (face).y, vowelFaces[face].y) << face;
    }
    // The first key adds 2 and the second adds 1, so both together select face 3.
    EXPECT_EQ (eqfields::vowelFaceFromKeys (false, false), 0);
    EXPECT_EQ (eqfields::vowelFaceFromKeys (false, true), 1);
    EXPECT_EQ (eqfields::vowelFaceFromKeys (true, false), 2);
    EXPECT_EQ (eqfields::vowelFaceFromKeys (true, true), 3);
    // Type numbers have gaps and the index closes them: 8 stays 8, but 12 becomes 9 and 15 becomes
    // 12. A number inside a gap, such as 10, gives -1.
    EXPECT_EQ (eqfields::typeIndex (8), 8);
    EXPECT_EQ (eqfields::typeIndex (12), 9);
    EXPECT_EQ (eqfields::typeIndex (15), 12);
    EXPECT_EQ (eqfields::typeIndex (10), -1);
    EXPECT_EQ (eqfields::typeIndex (-1), -1);

    EXPECT_EQ (ui::eqtarget::axisName (1), "FREQ");
    EXPECT_EQ (ui::eqtarget::axisName (10), "BALANCE");
    EXPECT_EQ (ui::eqtarget::axisName (11), "");
    // Node indices count from 0 but the parameter id counts from 1, so node 0 appears as Node1.
    EXPECT_EQ (ui::eqtarget::axisParamId ({ 0, false }, 0, 9), "c2r1_eqNode1Aux4");
    EXPECT_EQ (ui::eqtarget::axisParamId ({ 0, false }, 0, 0), "");
}

TEST (SpectrumOverlayAxisTables, ReadoutTextsOfFrequencyBalanceAndFloor)
{
    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in Hz and reads 1000
    // Hz, while exactly 1000 switches to kHz.
    EXPECT_EQ (ui::EqNodeFields::freqAxisText (3, 999.6f), "1000 Hz");
    EXPECT_EQ (ui::EqNodeFields::freqAxisText (3, 1000.0f), "1.00 kHz");
    EXPECT_EQ (ui::EqNodeFields::freqAxisText (0, 20.0f), "20 Hz");
    // Type 15 shows a ratio to 500 Hz: 350 / 500 = 0.70. 5000 would give 10 but is held at 1400
    // Hz, which reads 2.80.
    EXPECT_EQ (ui::EqNodeFields::freqAxisText (15, 350.0f), "0.70x voice");
    EXPECT_EQ (ui::EqNodeFields::freqAxisText (15, 500.0f), "1.00x voice");
    EXPECT_EQ (ui::EqNodeFields::freqAxisText (15, 5000.0f), "2.80x voice");

    // The distance from the middle counts double: 0.25 lies 0.25 below 0.5 and reads 50 % towards
    // the lows. 2.0 is limited to 1.0 and reads 100 % highs.
    EXPECT_EQ (ui::EqNodeFields::balanceText (0.5f), "BALANCE EVEN");
    EXPECT_EQ (ui::EqNodeFields::balanceText (0.25f), "BALANCE LOWS 50 %");
    EXPECT_EQ (ui::EqNodeFields::balanceText (2.0f), "BALANCE HIGHS 100 %");
    // A floor of zero names no side, whatever the balance. Otherwise the balance picks lows, both
    // or highs, and a floor above 1 is limited to 100 %.
    EXPECT_EQ (ui::EqNodeFields::floorText (0.0f, 0.9f), "FLOOR 0 %");
    EXPECT_EQ (ui::EqNodeFields::floorText (0.3f, 0.5f), juce::String::fromUTF8 ("FLOOR 30 % \xc2\xb7 both"));
    EXPECT_EQ (ui::EqNodeFields::floorText (0.3f, 0.1f), juce::String::fromUTF8 ("FLOOR 30 % \xc2\xb7 lows"));
    EXPECT_EQ (ui::EqNodeFields::floorText (1.5f, 0.9f), juce::String::fromUTF8 ("FLOOR 100 % \xc2\xb7 highs"));
}

TEST_F (SpectrumOverlayAxes, FrequencyPositionsAreLogarithmicOverTheAudioOrTheVoiceRange)
{
    setNode (0, 3, 1000.0f, 0.0f);
    // The range runs from 20 to 20000 Hz on a log scale, so 1000 Hz sits at ln(1000 / 20) /
    // ln(20000 / 20), about 0.566.
    EXPECT_NEAR (overlay.fields().fieldNorm (t(), 0, freq), std::log (50.0f) / std::log (1000.0f), 1.0e-5f);
    EXPECT_NEAR (overlay.fields().fieldNorm (t(), 0, freq), 0.566f, 0.001f);
    overlay.fields().setFieldFromNorm (t(), 0, freq, 0.5f);
    EXPECT_FLOAT_EQ (field (0, eqnode::freqKind), 632.0f); // 632.46 on the 1 Hz grid
    // A position past the end is limited to 1 and so writes the top of the range.
    overlay.fields().setFieldFromNorm (t(), 0, freq, 7.0f);
    EXPECT_FLOAT_EQ (field (0, eqnode::freqKind), 20000.0f);

    setNode (1, 15, 350.0f, 0.0f);
    // The voice range spans three octaves, 175 to 1400 Hz; 350 Hz is one octave up and therefore
    // at 1/3.
    EXPECT_NEAR (overlay.fields().fieldNorm (t(), 1, freq), 1.0f / 3.0f, 1.0e-5f);
    EXPECT_EQ (overlay.fields().axisText (t(), 1, freq), "0.70x voice");
    overlay.fields().setFieldFromNorm (t(), 1, freq, 1.0f);
    EXPECT_FLOAT_EQ (field (1, eqnode::freqKind), 1400.0f);
    // Node 0 still holds the 20000 Hz written above, untouched by the changes to node 1.
    EXPECT_EQ (overlay.fields().axisText (t(), 0, freq), "20.00 kHz");
}

TEST_F (SpectrumOverlayAxes, QAndSlopeFollowTheirSpans)
{
    setNode (0, 0, 1000.0f, 3.0f, 1.0f);
    // The Q limits are read from the overlay, and the expected position is logarithmic between
    // them. An unusable range would make that formula meaningless, hence the assertion.
    const auto range = overlay.fields().qRange (t(), 0);
    ASSERT_TRUE (range.usable);
    EXPECT_NEAR (overlay.fields().fieldNorm (t(), 0, q), std::log (1.0f / range.min) / std::log (range.max / range.min),
                 1.0e-4f);
    overlay.fields().setFieldFromNorm (t(), 0, q, 1.0f);
    EXPECT_NEAR (field (0, eqnode::qKind), range.max, 0.01f);
    EXPECT_FLOAT_EQ (overlay.fields().fieldNorm (t(), 0, q), 1.0f);

    set (ui::eqtarget::slopeId (t(), 0), 54.0f);
    // Slope is linear from 12 to 96 dB/oct, so 54 gives 42 / 84 = 0.5.
    EXPECT_NEAR (overlay.fields().fieldNorm (t(), 0, slope), (54.0f - 12.0f) / (96.0f - 12.0f), 1.0e-4f);
    EXPECT_EQ (overlay.fields().axisText (t(), 0, slope), "54 dB/oct");
    overlay.fields().setFieldFromNorm (t(), 0, slope, 0.0f);
    EXPECT_FLOAT_EQ (field (0, eqnode::slopeKind), 12.0f);

    setNode (2, 8, 1000.0f, 3.0f); // the Tilt Shelf has no slope span
    EXPECT_FLOAT_EQ (overlay.fields().fieldNorm (t(), 2, slope), 0.0f);
}

TEST_F (SpectrumOverlayAxes, ReadoutsOfGainQAndTheVowelFields)
{
    struct Case
    {
        int type;
        float db;
        const char* text;
    };
    // Type 8 gets the TILT prefix. Positive gains carry a plus sign, while zero has no sign at
    // all.
    const Case cases[] = {
        { 8, 3.0f, "TILT +3.0 dB" }, { 8, -1.5f, "TILT -1.5 dB" }, { 0, 0.0f, "0.0 dB" }, { 1, 6.5f, "+6.5 dB" }
    };
    for (const auto& c : cases)
    {
        setNode (0, c.type, 1000.0f, c.db, 0.5f);
        EXPECT_EQ (overlay.fields().axisText (t(), 0, gain), c.text) << c.text;
    }
    // The Q of 0.5 comes from the last setNode call in the loop.
    EXPECT_EQ (overlay.fields().axisText (t(), 0, q), "0.50");

    setNode (1, 15, 500.0f, 0.0f);
    set (ui::eqtarget::axisParamId (t(), 1, drive), 4.3f);
    set (ui::eqtarget::axisParamId (t(), 1, floor), 0.3f);
    set (ui::eqtarget::axisParamId (t(), 1, balance), 0.25f);
    set (ui::eqtarget::axisParamId (t(), 1, amount), 0.3f);
    EXPECT_EQ (overlay.fields().axisText (t(), 1, drive), "4.3 dB");
    // The axis readout gives the bare percentage, without the label and the side that floorText
    // adds; balance below keeps its full text.
    EXPECT_EQ (overlay.fields().axisText (t(), 1, floor), "30 %");
    EXPECT_EQ (overlay.fields().axisText (t(), 1, balance), "BALANCE LOWS 50 %");
    EXPECT_EQ (overlay.fields().axisText (t(), 1, amount), "0.30");
    // A negative node, an axis past the last one and axis 0 all fall back to the dash.
    EXPECT_EQ (overlay.fields().axisText (t(), -1, gain), dash);
    EXPECT_EQ (overlay.fields().axisText (t(), 1, 11), dash);
    EXPECT_EQ (overlay.fields().axisText (t(), 1, 0), dash);
}

TEST_F (SpectrumOverlayAxes, DetailFiltersHaveNoSlopeDriveOrVowelAxes)
{
    // From here on t() returns the detail target, so the loop checks that these seven axes have no
    // parameter id and that writing to them is harmless.
    overlay.setTarget ({ 12, false });
    for (const int axis : { slope, f2, f1, amount, drive, floor, balance })
    {
        EXPECT_EQ (ui::eqtarget::axisParamId (t(), 1, axis), "") << axis;
        EXPECT_EQ (overlay.fields().axisText (t(), 1, axis), dash) << axis;
        EXPECT_FLOAT_EQ (overlay.fields().fieldNorm (t(), 1, axis), 0.0f) << axis;
        overlay.fields().setFieldFromNorm (t(), 1, axis, 0.7f); // nothing to write, nothing breaks
    }
    overlay.fields().setFieldFromNorm (t(), 1, freq, 0.5f);
    // Frequency does exist on this target, under its own naming scheme, where node index 1 is N2.
    // It uses the same 20 to 20000 Hz log range.
    EXPECT_FLOAT_EQ (raw ("inDpEqN2Freq"), 632.0f);
    EXPECT_EQ (overlay.fields().axisText (t(), 1, freq), "632 Hz");

    // An overlay with nothing attached must still answer, with zero, the dash and the plain hyphen
    // of an unknown vowel.
    Overlay bare;
    EXPECT_FLOAT_EQ (bare.fields().fieldNorm ({ 0, false }, 0, freq), 0.0f);
    EXPECT_EQ (bare.fields().axisText ({ 0, false }, 0, freq), dash);
    EXPECT_EQ (bare.vowelCaption ({ 0, false }, 0), "-");
}

TEST_F (SpectrumOverlayAxes, VowelBellPlacesFollowTheOrientationAndNameTheVowel)
{
    setNode (4, 15, 500.0f, 0.0f);
    // Written as normalised values because the vowel is found from the F2 and F1 positions, which
    // the checks below compare directly.
    setNorm (4, f2, 0.954f); // American i
    setNorm (4, f1, 0.359f);
    EXPECT_EQ (overlay.vowelCaption (t(), 4), "i (heed)");
    EXPECT_EQ (overlay.vowelCaption (t(), -1), "-");

    // The settings are a copy, so each change takes effect only when it is handed back with
    // setVowelPad.
    auto pad = overlay.vowelPad();
    pad.orientation = 1;
    overlay.setVowelPad (pad);
    const auto across = overlay.typeFacePosition (t(), 4, 15);
    // Orientation 1 puts F1 on x and F2 on y as they are. Orientation 0 swaps and mirrors them: x
    // = 1 - 0.954 = 0.046 and y = 1 - 0.359 = 0.641.
    EXPECT_NEAR (across.x, 0.359f, 1.0e-3f);
    EXPECT_NEAR (across.y, 0.954f, 1.0e-3f);
    pad.orientation = 0;
    overlay.setVowelPad (pad);
    const auto flipped = overlay.typeFacePosition (t(), 4, 15);
    EXPECT_NEAR (flipped.x, 1.0f - 0.954f, 1.0e-3f);
    EXPECT_NEAR (flipped.y, 1.0f - 0.359f, 1.0e-3f);

    // Any other type takes its place from its own axes, here frequency across and gain upwards, so
    // the vowel pad's orientation plays no part.
    setNode (5, 0, 1000.0f, 0.0f);
    const auto bell = overlay.typeFacePosition (t(), 5, 0);
    EXPECT_NEAR (bell.x, overlay.fields().fieldNorm (t(), 5, freq), 1.0e-6f);
    EXPECT_NEAR (bell.y, 0.5f, 1.0e-3f); // 0 dB at mid-travel
}

} // namespace shaper::test
