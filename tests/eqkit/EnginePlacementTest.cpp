/*
 * Checks how a band's two link weights and its ring angle decide which part of the stereo signal
 * it filters. The settings are first matched against the stored mode code, channel mask and flags,
 * and then against audio, by comparing with a one-channel reference engine or by measuring gain
 * along the rotated axes. The angle works through its half: 90 degrees turns the axes by 45, from
 * left and right to mid and side. One test follows a band frame by frame as both weights go to
 * zero.
 */
#include "eqkit/EngineImpl.h"
#include "eqkit/StereoPlacement.h"

#include "EngineTestBands.h"
#include "EngineTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eqkit
{
namespace
{
    using test::configOf;

    // Keeps the filter a 9 dB bell at 1 kHz, so that differences between tests come from the links
    // and the angle alone.
    BandParams placed (float linka, float linkb, float angle)
    {
        BandParams p;
        p.type = 0;
        p.freq = 1000.0f;
        p.gain = 9.0f;
        p.linka = linka;
        p.linkb = linkb;
        p.ringphi = angle;
        return p;
    }

    TEST (EqPlacement, ModeCodesFollowTheLinksAndTheRingAngle)
    {
        struct Case
        {
            float linka, linkb, angle;
            std::uint8_t code, mask;
            bool midSide;
        };
        // Columns are linka, linkb, angle, then code, mask and midSide. One link at a quarter turn
        // gets its own code: 2 to 5 for the first, 6 to 9 for the second. Equal links give 1 at 30
        // degrees, two zeros give 10, and 45 degrees falls to code 0, the ring path. Mask 1 is the
        // first channel, 2 the second, 255 both and 0 none; a half turn swaps 1 and 2.
        const Case cases[] = {
            { 1, 0, 0, 2, 1, false },    { 1, 0, 90, 3, 1, true },    { 1, 0, 180, 4, 2, false },
            { 1, 0, 270, 5, 2, true },   { 1, 0, 45, 0, 255, false }, { 0, 1, 0, 6, 2, false },
            { 0, 1, 90, 7, 2, true },    { 0, 1, 180, 8, 1, false },  { 0, 1, 270, 9, 1, true },
            { 1, 1, 30, 1, 255, false }, { 0, 0, 0, 10, 0, false },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.linka << " " << c.linkb << " " << c.angle);
            Engine::Impl engine (configOf (1));
            engine.setBandParams (0, placed (c.linka, c.linkb, c.angle));
            engine.commitBands();
            EXPECT_EQ (engine.bands[0].stereoMode, c.code);
            EXPECT_EQ (engine.bands[0].channelSelector, c.mask);
            EXPECT_EQ (engine.bands[0].midSide, c.midSide);
            EXPECT_EQ (engine.bands[0].ringPath, c.code == 0);
        }
    }

    // Calling std::cos on a rounded pi / 2 gives about 6e-17, not 0, which would leak a trace of
    // one channel into the other. The quarter turns must therefore be exact, while other angles
    // only have to match the library: 45 degrees gives the cosine and sine of 22.5.
    TEST (EqPlacement, HalfAngleIsExactAtTheQuarterTurns)
    {
        const auto ninety = halfAngleCosSin (90.0f);
        EXPECT_EQ (ninety.first, 0.7071067811865476);
        EXPECT_EQ (ninety.second, 0.7071067811865476);
        EXPECT_EQ (halfAngleCosSin (0.0f), std::make_pair (1.0, 0.0));
        EXPECT_EQ (halfAngleCosSin (180.0f), std::make_pair (0.0, 1.0));
        EXPECT_EQ (halfAngleCosSin (270.0f), std::make_pair (-0.7071067811865476, 0.7071067811865476));
        const auto other = halfAngleCosSin (45.0f);
        EXPECT_DOUBLE_EQ (other.first, std::cos (22.5 * 3.14159265358979323846 / 180.0));
        EXPECT_DOUBLE_EQ (other.second, std::sin (22.5 * 3.14159265358979323846 / 180.0));
    }

    // A band on its first channel at 90 degrees filters the mid signal and leaves the side alone;
    // at 0 it filters the left channel; at 180 the right one.
    TEST (EqPlacement, ASingleChannelBandFiltersItsAxisOnly)
    {
        struct Case
        {
            float angle;
            int filtered; // 0 left, 1 right, 2 mid
        };
        for (const Case c : { Case{ 0.0f, 0 }, Case{ 180.0f, 1 }, Case{ 90.0f, 2 } })
        {
            SCOPED_TRACE (c.angle);
            Engine::Impl engine (configOf (1));
            engine.setBandParams (0, placed (1.0f, 0.0f, c.angle));
            engine.commitBands();
            // The reference is a one-channel engine with both links at 1, so it applies the same
            // bell at full strength to whichever signal it is given.
            Engine::Impl reference (configOf (1, 1));
            reference.setBandParams (0, placed (1.0f, 1.0f, 0.0f));
            reference.commitBands();
            for (int i = 0; i < 400; ++i)
            {
                const float l = std::sin (0.05f * (float) i), r = 0.5f * std::cos (0.13f * (float) i);
                float frame[2] = { l, r };
                engine.processFrame (frame, 2);
                if (c.filtered == 2)
                {
                    // Mid and side use the factor 1 / sqrt(2) both ways, which restores the level:
                    // l = 1, r = 0 gives 0.7071 for each, and (0.7071 + 0.7071) * 0.7071 is 1
                    // again. The round trip rounds, so this branch needs a tolerance and the other
                    // one does not.
                    float mid = (l + r) * 0.70710677f;
                    const float side = (l - r) * 0.70710677f;
                    reference.processFrame (&mid, 1);
                    EXPECT_NEAR (frame[0], (mid + side) * 0.70710677f, 1e-6f) << i;
                    EXPECT_NEAR (frame[1], (mid - side) * 0.70710677f, 1e-6f) << i;
                }
                else
                {
                    float x = c.filtered == 0 ? l : r;
                    reference.processFrame (&x, 1);
                    EXPECT_EQ (frame[c.filtered], x) << i;
                    EXPECT_EQ (frame[1 - c.filtered], c.filtered == 0 ? r : l) << i;
                }
            }
        }
    }

    TEST (EqPlacement, BothLinksToZeroFadeOutThenTheBandFiltersNothing)
    {
        Engine::Impl engine (configOf (1));
        engine.setBandParams (0, placed (1.0f, 1.0f, 0.0f));
        engine.commitBands();
        for (int i = 0; i < 200; ++i)
        {
            float frame[2] = { 0.3f, -0.2f };
            engine.processFrame (frame, 2);
        }
        engine.setBandParams (0, placed (0.0f, 0.0f, 0.0f));
        // The channel gains fade once the smoothed weights stop being audible.
        int frames = 0, fadeStart = -1, fadeEnd = -1;
        // Mode 10 means that the band filters nothing. The limit, a little over four seconds at 48
        // kHz, ends the loop if that mode is never reached.
        while (engine.bands[0].stereoMode != 10 && frames < 200000)
        {
            float frame[2] = { 0.0f, 0.0f };
            engine.processFrame (frame, 2);
            ++frames;
            const RingState& ring = engine.bands[0].ring;
            // The fade starts at the first frame whose gain target is 0 and ends at the first
            // later check that finds the gain at rest. In between, the band must stay on the ring
            // path with a gain above 0.
            if (fadeStart < 0 && ring.firstGain.target == 0.0f)
                fadeStart = frames;
            if (fadeStart >= 0 && fadeEnd < 0 && !ring.firstGain.running())
                fadeEnd = frames;
            if (fadeStart >= 0 && fadeEnd < 0)
            {
                EXPECT_EQ (engine.bands[0].stereoMode, 0) << frames;
                EXPECT_GT (ring.firstShapedGain, 0.0f) << frames;
            }
        }
        ASSERT_GE (fadeStart, 0);
        EXPECT_EQ (engine.bands[0].ring.firstGain.length, 576.0f) << "the switch-over length";
        // 576 frames are 12 ms at 48 kHz. One frame of slack allows for whether the frame that
        // sets the target already counts as a step.
        EXPECT_NEAR (fadeEnd - fadeStart, 576, 1);
        EXPECT_LT (frames, 200000);
        EXPECT_EQ (engine.bands[0].stereoMode, 10);
        EXPECT_EQ (engine.bands[0].channelSelector, 0);
        float frame[2] = { 0.4f, -0.1f };
        engine.processFrame (frame, 2);
        EXPECT_EQ (frame[0], 0.4f);
        EXPECT_EQ (frame[1], -0.1f);
    }

    // A band whose first channel is weighted out filters through its second coefficient set alone,
    // its first set an identity. Two seconds of silence and then a change on another band rebuild
    // the lists from silent state; every placement must still act on the channels it names, at the
    // level its response shows, and leave the perpendicular channel alone.
    TEST (EqPlacement, EachPlacementStillActsAfterSilenceAndAnotherBandsChange)
    {
        struct Case
        {
            float linka, linkb, angle, weight;
        };
        const Case cases[] = {
            { 0, 1, 0, 1 },     { 0, 1, 90, 1 },     { 0, 1, 180, 0.5f },    { 0, 1, 270, 1 },
            { 0, 0.5f, 0, 1 },  { 0, 1, 45, 1 },     { 0, 0.6f, 300, 0.5f }, { 1, 0, 0, 1 },
            { 1, 0, 90, 0.5f }, { 0.5f, 0, 270, 1 }, { 1, 1, 0, 1 },         { 0.3f, 1, 0, 1 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE (testing::Message()
                          << "links " << c.linka << "/" << c.linkb << " angle " << c.angle << " weight " << c.weight);
            Engine engine (configOf (2));
            BandParams p = placed (c.linka, c.linkb, c.angle);
            p.gain = 12.0f;
            p.q = 1.0f;
            p.weight = c.weight;
            engine.setBandParams (0, p);
            // The second band stays at 0 dB before and after its move to 5000 Hz, so it adds
            // nothing to the levels measured below.
            engine.setBandParams (1, test::band (0, 3000.0f, 0.0f));
            engine.commitBands();
            for (int i = 0; i < 96000; ++i)
            {
                float frame[2] = { 0.0f, 0.0f };
                engine.processFrame (frame, 2);
            }
            engine.setBandParams (1, test::band (0, 5000.0f, 0.0f));

            const float freq[1] = { 1000.0f };
            float response[2][1];
            engine.bandResponse (0, freq, response[0], response[1], 1);
            const auto [cosine, sine] = halfAngleCosSin (c.angle);
            // Row 0 is the direction the first link acts on and row 1 the one at right angles to
            // it. At 90 degrees they are (0.7071, 0.7071), the mid, and (-0.7071, 0.7071), the
            // side; at 180 they are (0, 1) and (-1, 0), right and inverted left.
            const double axes[2][2] = { { cosine, sine }, { -sine, cosine } };
            const float links[2] = { c.linka, c.linkb };
            for (int from = 0; from < 2; ++from)
            {
                // A channel counts as placed when its link times the band weight is above 0.
                // Otherwise its response has to be exactly 0, not merely small.
                if (links[from] * c.weight > 0.0f)
                    EXPECT_GT (response[from][0], 1.0f) << "channel " << from << " is placed";
                else
                    EXPECT_EQ (response[from][0], 0.0f) << "channel " << from << " is not placed";
                for (int to = 0; to < 2; ++to)
                {
                    // A sine goes in along one axis and is read along both. On its own axis the
                    // gain must match the displayed dB value; on the other it must stay below
                    // 0.001, which is -60 dB.
                    const double gain = test::axisGain (engine, 1000.0, axes[from], axes[to]);
                    if (from == to)
                        EXPECT_NEAR (20.0 * std::log10 (gain), response[from][0], 0.05) << "channel " << from;
                    else
                        EXPECT_LT (gain, 1.0e-3) << "from channel " << from << " into " << to;
                }
            }
        }
    }

} // namespace
} // namespace eqkit
