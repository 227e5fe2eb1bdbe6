/*
 * Tests the response curves meant for display, first by their own rules and then against real
 * audio. The early tests set bands and check which channels' curves move, what flat engines and
 * invalid indices return, and how link weights scale the level. The last one builds a grid of
 * types, structures, slopes and placements, and compares each curve with a sine passed through
 * processFrame.
 */
#include "eqkit/Engine.h"

#include "EngineTestBands.h"
#include "EngineTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace eqkit
{
namespace
{
    using test::configOf;

    BandParams bandOf (std::int32_t type, float weight = 1.0f, float linka = 1.0f, float linkb = 1.0f)
    {
        BandParams p;
        p.type = type;
        p.freq = 1000.0f;
        p.gain = 6.0f;
        p.weight = weight;
        p.linka = linka;
        p.linkb = linkb;
        return p;
    }

    const float frequencies[4] = { 100.0f, 1000.0f, 3000.0f, 12000.0f };

    TEST (EqResponses, DisplayResponsesHonourWeightsPlacementAndSwitching)
    {
        struct Case
        {
            const char* name;
            BandParams params;
            bool firstCurve, secondCurve;
        };
        BandParams off = bandOf (3);
        off.on = false;
        // The two booleans say whether the first and second channel's curves should leave 0 dB. At
        // weight 0.4 the low pass still shows while the drive type does not, so weight is not
        // treated alike for all types.
        const Case cases[] = {
            { "low pass at weight 0.4 counts", bandOf (3, 0.4f), true, true },
            { "diode at weight 0.4 does not", bandOf (12, 0.4f), false, false },
            { "first channel only", bandOf (0, 1.0f, 1.0f, 0.0f), true, false },
            { "second channel only", bandOf (0, 1.0f, 0.0f, 1.0f), false, true },
            { "switched off", off, false, false },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE (c.name);
            Engine engine (configOf (12));
            engine.setBandParams (3, c.params);
            float first[4], second[4], band[4];
            engine.stereoResponseDb (frequencies, first, second, 4);
            engine.bandResponseDb (3, frequencies, band, 4);
            bool firstMoves = false, secondMoves = false;
            for (int i = 0; i < 4; ++i)
            {
                firstMoves = firstMoves || std::abs (first[i]) > 0.01f;
                secondMoves = secondMoves || std::abs (second[i]) > 0.01f;
                // Band 3 is the only one that can shape the sound, so its curve must equal the
                // whole engine's first channel exactly. In the case placed on the second channel,
                // both are 0.
                EXPECT_EQ (band[i], first[i]);
            }
            EXPECT_EQ (firstMoves, c.firstCurve);
            EXPECT_EQ (secondMoves, c.secondCurve);
        }
    }

    TEST (EqResponses, AFlatEngineAndOutOfRangeBandsReadZero)
    {
        Engine engine (configOf (12));
        // Filling the arrays with 9 makes an output that is never written fail the check for 0.
        float first[4] = { 9, 9, 9, 9 }, second[4] = { 9, 9, 9, 9 }, sum[4] = { 9, 9, 9, 9 };
        for (int b = 0; b < 12; ++b)
        {
            BandParams p = bandOf (0);
            p.on = false;
            engine.setBandParams (b, p);
        }
        engine.stereoResponseDb (frequencies, first, second, 4);
        engine.magnitudeResponseDb (frequencies, sum, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (first[i] == 0.0f && second[i] == 0.0f && sum[i] == 0.0f) << i;
        float a[4] = { 9, 9, 9, 9 }, b[4] = { 9, 9, 9, 9 };
        // The bands are numbered 0 to 11, so 12 is the first invalid index, and both outputs must
        // be zeroed for it.
        engine.bandResponse (12, frequencies, a, b, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (a[i] == 0.0f && b[i] == 0.0f) << i;
    }

    TEST (EqResponses, TheSecondChannelReadsTheSecondSet)
    {
        Engine engine (configOf (1));
        // A link weight scales a bell's gain in dB: 0.5 of 12 dB is 6 dB on the second channel,
        // while the first keeps all 12.
        BandParams p = bandOf (0, 1.0f, 1.0f, 0.5f);
        p.gain = 12.0f;
        engine.setBandParams (0, p);
        engine.commitBands();
        const float f = 1000.0f;
        float first = 0.0f, second = 0.0f, bandFirst = 0.0f, sum = 0.0f;
        engine.stereoResponseDb (&f, &first, &second, 1);
        // A null second output is allowed when only the first channel is wanted.
        engine.bandResponse (0, &f, &bandFirst, nullptr, 1);
        engine.magnitudeResponseDb (&f, &sum, 1);
        EXPECT_NEAR (first, 12.0f, 0.001f);
        EXPECT_NEAR (second, 6.0f, 0.001f);
        EXPECT_EQ (bandFirst, first);
        EXPECT_EQ (sum, first) << "the sum reads the first channel";
    }

    // ---- End to end: a steady sine through processFrame against the display response.

    struct SineSetup
    {
        std::int32_t type;
        std::int32_t structure;
        float slope;
        float linka, linkb;
    };

    double measuredGainDb (Engine& engine, double f, int channel)
    {
        // The sine enters both channels, and the output is read on one of them. The result is
        // therefore that channel's own gain, even when the two links differ.
        constexpr double both[2] = { 1.0, 1.0 }, first[2] = { 1.0, 0.0 }, second[2] = { 0.0, 1.0 };
        return 20.0 * std::log10 (test::axisGain (engine, f, both, channel == 0 ? first : second, 12000, 9600));
    }

    TEST (EqResponses, ASteadySineMatchesTheStereoResponse)
    {
        std::vector<SineSetup> setups;
        const std::int32_t types[] = { 0, 1, 2, 3, 4, 6, 8 };
        const float placements[3][2] = { { 1.0f, 1.0f }, { 1.0f, 0.0f }, { 1.0f, 0.5f } };
        for (const std::int32_t type : types)
            for (std::int32_t structure = 0; structure < 3; ++structure)
            {
                // Structure 2 is tried only with types 1 to 4 and 8, and type 8 only with
                // structure 2. That leaves 17 pairs of type and structure; with two slopes and
                // three placements the grid has 102 setups.
                if (structure == 2 && !(type >= 1 && type <= 4) && type != 8)
                    continue;
                if (type == 8 && structure != 2)
                    continue;
                for (const float slope : { 12.0f, 30.0f })
                    for (const auto& placement : placements)
                        setups.push_back ({ type, structure, slope, placement[0], placement[1] });
            }
        constexpr int count = 30;
        float freqs[count];
        // Thirty points spaced evenly in pitch from 40 Hz to 16 kHz, each about 1.23 times the one
        // before.
        for (int i = 0; i < count; ++i)
            freqs[i] = (float) (40.0 * std::pow (16000.0 / 40.0, (double) i / (count - 1)));

        for (const SineSetup& s : setups)
        {
            SCOPED_TRACE (testing::Message() << "type " << s.type << " structure " << s.structure << " slope "
                                             << s.slope << " links " << s.linka << "/" << s.linkb);
            Engine engine (configOf (1));
            BandParams p = bandOf (s.type, 1.0f, s.linka, s.linkb);
            p.structure = s.structure;
            p.slope = s.slope;
            p.freq = 900.0f;
            p.q = 1.2f;
            engine.setBandParams (0, p);
            engine.commitBands();
            float first[count], second[count];
            engine.stereoResponseDb (freqs, first, second, count);
            // A slope of 30 is measured at all 30 points, a slope of 12 at every third, which
            // makes 10.
            for (int i = 0; i < count; i += (s.slope == 30.0f ? 1 : 3))
            {
                for (int channel = 0; channel < 2; ++channel)
                {
                    const float expected = channel == 0 ? first[i] : second[i];
                    // Points below -40 dB, a gain of 0.01, are not measured.
                    if (expected < -40.0f)
                        continue;
                    // One engine serves the whole sweep, so it is reset before each sine to keep
                    // the tail of the last one out of the result.
                    engine.reset();
                    EXPECT_NEAR (measuredGainDb (engine, freqs[i], channel), expected, 0.05)
                        << freqs[i] << " Hz, channel " << channel;
                }
            }
        }
    }

} // namespace
} // namespace eqkit
