/*
 * These tests cover storeBandSettings, which copies an offered record into a band field by field.
 * A value that cannot be used leaves the earlier one in place, a finite gain, link, weight or
 * blend out of range is clamped, and ring angles wrap into one turn. One bad field never blocks
 * the others. The band keeps the offered type in primaryType, while stored.type holds the type in
 * effect after blending. The last test offers random bytes to show that the ranges hold for
 * arbitrary records.
 */
#include "eqkit/BandSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace eqkit
{
namespace
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nanf = std::numeric_limits<float>::quiet_NaN();

    // One field offered, the value the band then holds, and a second field that must apply anyway.
    TEST (BandSettings, EachFieldIsCheckedOnItsOwn)
    {
        struct Case
        {
            std::string name;
            std::function<void (BandParams&)> offer;
            std::function<void (const BandSettings&)> expect;
        };
        // Integers out of range and non-finite floats are ignored, so these cases expect the
        // starting values set further down. Angles wrap: -90 becomes 270, 720 becomes 0, and 1e9
        // becomes 280, since 2777777 full turns make 999999720. Frequency only has to be finite
        // here; its limits depend on the sample rate and are applied by effectiveBandParams. The
        // auxiliary value 1e-40 is below the smallest normal float and must not be flushed to
        // zero.
        const std::vector<Case> cases = {
            { "type 64 ignored", [] (BandParams& p) { p.type = 64; },
              [] (const BandSettings& b) { EXPECT_EQ (b.primaryType, 3); } },
            { "type -1 ignored", [] (BandParams& p) { p.type = -1; },
              [] (const BandSettings& b) { EXPECT_EQ (b.primaryType, 3); } },
            { "type 63 taken", [] (BandParams& p) { p.type = 63; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.type, 63); } },
            { "blend type 64 ignored", [] (BandParams& p) { p.blendtype = 64; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.blendtype, 4); } },
            { "gain 45 clamps", [] (BandParams& p) { p.gain = 45.0f; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.gain, 30.0f); } },
            { "gain -45 clamps", [] (BandParams& p) { p.gain = -45.0f; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.gain, -30.0f); } },
            { "gain NaN kept", [] (BandParams& p) { p.gain = nanf; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.gain, 6.0f); } },
            { "phase 1 ignored", [] (BandParams& p) { p.phase = 1; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.phase, 0); } },
            { "ring -90", [] (BandParams& p) { p.ringphi = -90.0f; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.ringphi, 270.0f); } },
            { "ring 720", [] (BandParams& p) { p.ringphi = 720.0f; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.ringphi, 0.0f); } },
            { "ring 1e9", [] (BandParams& p) { p.ringphi = 1.0e9f; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.ringphi, 280.0f); } },
            { "ring infinity kept", [] (BandParams& p) { p.ringphi = inf; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.ringphi, 45.0f); } },
            { "links and weight clamp", [] (BandParams& p) { p.linka = 2.0f, p.linkb = -1.0f, p.weight = 1.5f; },
              [] (const BandSettings& b)
              {
                  // All three are out of range in the same record, and each must be clamped to its
                  // own nearest end of 0 to 1.
                  EXPECT_EQ (b.stored.linka, 1.0f);
                  EXPECT_EQ (b.stored.linkb, 0.0f);
                  EXPECT_EQ (b.stored.weight, 1.0f);
              } },
            { "weight NaN kept", [] (BandParams& p) { p.weight = nanf; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.weight, 0.5f); } },
            { "structure 8 ignored", [] (BandParams& p) { p.structure = 8; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.structure, 1); } },
            { "structure 7 taken", [] (BandParams& p) { p.structure = 7; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.structure, 7); } },
            { "frequency infinity kept", [] (BandParams& p) { p.freq = inf; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.freq, 250.0f); } },
            { "frequency unlimited here", [] (BandParams& p) { p.freq = 1.0e7f; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.freq, 1.0e7f); } },
            { "denormal aux taken", [] (BandParams& p) { p.aux3 = 1.0e-40f; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.aux3, 1.0e-40f); } },
            { "blend clamps", [] (BandParams& p) { p.blend = 3.0f; },
              [] (const BandSettings& b) { EXPECT_EQ (b.stored.blend, 1.0f); } },
            { "on always copied", [] (BandParams& p) { p.on = false; },
              [] (const BandSettings& b) { EXPECT_FALSE (b.stored.on); } },
        };

        for (const auto& c : cases)
        {
            BandSettings band;
            BandParams start;
            // Nearly every value here differs from the defaults, so a refused field that was reset
            // instead of kept would show: type would be 0 rather than 3, and weight 1 rather than
            // 0.5.
            start.type = 3, start.blendtype = 4, start.gain = 6.0f, start.ringphi = 45.0f, start.weight = 0.5f;
            start.structure = 1, start.freq = 250.0f;
            storeBandSettings (band, start);

            // Starting from a copy means that, apart from Q, only the fields of the case change.
            BandParams offer = start;
            offer.q = 2.5f; // always valid: the rest applies
            c.offer (offer);
            storeBandSettings (band, offer);
            SCOPED_TRACE (c.name);
            c.expect (band);
            EXPECT_EQ (band.stored.q, 2.5f);
        }
    }

    TEST (BandSettings, TypeSlotHoldsTheEffectiveType)
    {
        struct Case
        {
            float blend;
            std::int32_t effective;
        };
        // The values 0.49 and 0.5 sit on either side of the switch, which includes the midpoint
        // itself.
        for (const Case c : { Case{ 0.0f, 0 }, { 0.49f, 0 }, { 0.5f, 15 }, { 1.0f, 15 } })
        {
            BandSettings band;
            BandParams p;
            p.type = 0, p.blendtype = 15, p.blend = c.blend;
            storeBandSettings (band, p);
            EXPECT_EQ (band.stored.type, c.effective) << c.blend;
            // The offered type must survive the blend, or turning the blend back down could not
            // restore it.
            EXPECT_EQ (band.primaryType, 0);
        }
    }
    // Random bit patterns in every field never leave a stored value outside its range.
    TEST (BandSettings, CorruptRecordsKeepEveryStoredFieldInRange)
    {
        // The fixed seed makes each run produce the same records, so a failure can be repeated.
        std::mt19937 random (21);
        // One band lives through all the rounds, so a bad value that slipped in would stay and be
        // carried along wherever later offers are refused.
        BandSettings band;
        for (int round = 0; round < 20000; ++round)
        {
            BandParams p;
            // Writing through unsigned char may reach any byte of the record, so the floats take
            // on NaNs, infinities and denormals as well as ordinary values.
            auto* raw = reinterpret_cast<unsigned char*> (&p);
            // The loop stops before the bool, because reading a bool made from an arbitrary byte
            // is undefined behaviour. It gets a proper random value below.
            for (size_t i = 0; i < offsetof (BandParams, on); ++i)
                raw[i] = (unsigned char) random();
            p.on = (random() & 1u) != 0;
            storeBandSettings (band, p);

            const BandParams& s = band.stored;
            ASSERT_TRUE (band.primaryType >= 0 && band.primaryType < 64);
            ASSERT_TRUE (s.type >= 0 && s.type < 64 && s.blendtype >= 0 && s.blendtype < 64);
            ASSERT_TRUE (s.structure >= 0 && s.structure < 8);
            ASSERT_EQ (s.phase, 0);
            // The upper end is excluded, which needs care with floats: a tiny negative angle plus
            // 360 rounds to exactly 360 and must not be stored like that.
            ASSERT_TRUE (s.ringphi >= 0.0f && s.ringphi < 360.0f);
            // NaN fails both comparisons, so the range checks reject it without a separate test.
            for (float unit : { s.linka, s.linkb, s.weight, s.blend })
                ASSERT_TRUE (unit >= 0.0f && unit <= 1.0f);
            ASSERT_TRUE (s.gain >= -30.0f && s.gain <= 30.0f);
            // These fields have no range at this stage and only need to be finite.
            for (float value : { s.freq, s.q, s.slope, s.reservedB, s.drive, s.aux1, s.aux2, s.aux3, s.aux4, s.aux5 })
                ASSERT_TRUE (std::isfinite (value));
        }
    }
} // namespace
} // namespace eqkit
