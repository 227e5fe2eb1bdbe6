/*
 * Pins the rules by which bands are classified and compared: the family of a type, which settings
 * count as equal, which channel amounts are heard, when ring angles agree and which sections leave
 * the signal unchanged. Where a rule has many cases, the test walks a local table of inputs and
 * expected results, so a changed rule shows up as one failing row. The tests share nothing but two
 * constants, infinity and NaN, which feed the rows that fix the result for non-finite input.
 */
#include "eqkit/BandTraits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eqkit
{
namespace
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nanf = std::numeric_limits<float>::quiet_NaN();

    // Family numbers do not follow type order: 8 belongs with 0 to 2, while 15 has a family of its
    // own. The rows for 16, 63 and the largest 32-bit value show that large type numbers land in
    // family 5 instead of running past a table.
    TEST (BandTraits, TypeFamilies)
    {
        struct Case
        {
            std::uint32_t type;
            std::uint8_t family;
        };
        for (const Case c : { Case{ 0, 0 },
                              { 1, 0 },
                              { 2, 0 },
                              { 8, 0 },
                              { 3, 1 },
                              { 4, 1 },
                              { 5, 2 },
                              { 6, 2 },
                              { 15, 3 },
                              { 7, 4 },
                              { 12, 4 },
                              { 13, 4 },
                              { 14, 4 },
                              { 9, 5 },
                              { 11, 5 },
                              { 16, 5 },
                              { 63, 5 },
                              { 0xffffffffu, 5 } })
            EXPECT_EQ (typeFamily (c.type), c.family) << c.type;
    }

    TEST (BandTraits, WrapDegrees)
    {
        struct Case
        {
            float angle, wrapped;
        };
        // The result lies in [0, 360). For example 450 - 360 = 90, and 1.0e9 leaves 280 because
        // 2777777 * 360 = 999999720. The row for -1.0e-8 matters because adding 360 to it in float
        // rounds to exactly 360, which is outside the range and has to become 0. NaN and both
        // infinities give 0.
        for (const Case c : { Case{ 0.0f, 0.0f },
                              { 90.0f, 90.0f },
                              { -90.0f, 270.0f },
                              { 360.0f, 0.0f },
                              { 720.0f, 0.0f },
                              { 450.0f, 90.0f },
                              { -720.0f, 0.0f },
                              { 1.0e9f, 280.0f },
                              { -1.0e-8f, 0.0f },
                              { 1048576.0f, 256.0f },
                              { nanf, 0.0f },
                              { inf, 0.0f },
                              { -inf, 0.0f } })
        {
            const float w = wrapDegrees (c.angle);
            EXPECT_EQ (w, c.wrapped) << c.angle;
            EXPECT_GE (w, 0.0f);
            EXPECT_LT (w, 360.0f);
        }
    }

    TEST (BandTraits, SettingsEqualComparesBitsAndEffectiveType)
    {
        const BandParams base;
        EXPECT_TRUE (settingsEqual (base, base));

        // Two bands that differ in nothing but being on or off have equal settings, so a caller
        // that cares about the switch has to compare it separately.
        BandParams offBand = base;
        offBand.on = false;
        EXPECT_TRUE (settingsEqual (base, offBand)) << "on is not compared";

        // With == the values -0.0 and 0.0 are equal, so this result needs a comparison of the
        // stored bits.
        BandParams negativeZero = base;
        negativeZero.gain = -0.0f;
        EXPECT_FALSE (settingsEqual (base, negativeZero));

        // This is the opposite case: NaN never equals itself with ==, yet identical bits have to
        // match, or a band holding a NaN would look changed at every comparison.
        BandParams nanA = base, nanB = base;
        nanA.aux3 = nanB.aux3 = nanf;
        EXPECT_TRUE (settingsEqual (nanA, nanB)) << "equal NaNs match";

        // Bell blending into VowelBell past one half runs VowelBell, as a plain VowelBell does.
        BandParams blended = base, vowel = base;
        blended.blendtype = vowel.blendtype = 15;
        blended.blend = vowel.blend = 0.6f;
        vowel.type = 15;
        EXPECT_TRUE (settingsEqual (blended, vowel));
        // At 0.4 the blend is below one half, so each band keeps its own type. The types differ
        // again and so do the settings.
        blended.blend = vowel.blend = 0.4f;
        EXPECT_FALSE (settingsEqual (blended, vowel));

        // Reserved fields take part in the comparison too, so a difference in them alone makes two
        // bands unequal.
        BandParams reserved = base;
        reserved.reservedA[7] = 1;
        EXPECT_FALSE (settingsEqual (base, reserved));
        BandParams structure = base;
        structure.structure = 1;
        EXPECT_FALSE (settingsEqual (base, structure));
        BandParams balance = base;
        balance.aux5 = 0.25f;
        EXPECT_FALSE (settingsEqual (base, balance));
    }

    TEST (BandTraits, ChannelAudibility)
    {
        struct Case
        {
            std::int32_t type;
            float amount;
            bool audible;
        };
        // Types 0, 6, 8 and 15 are heard at small amounts above zero, while 7, 12 and 14 switch at
        // one half, with 0.5 itself counting as heard. NaN is not heard in either group.
        for (const Case c : { Case{ 0, 0.0f, false },
                              { 0, 1.0e-6f, true },
                              { 6, 0.01f, true },
                              { 8, 0.01f, true },
                              { 15, 0.01f, true },
                              { 7, 0.49f, false },
                              { 7, 0.5f, true },
                              { 12, 0.49f, false },
                              { 14, 0.5f, true },
                              { 9, 1.0f, true },
                              { 9, 0.2f, false },
                              { 0, nanf, false },
                              { 7, nanf, false } })
            EXPECT_EQ (channelAudible (c.type, c.amount), c.audible) << c.type << " at " << c.amount;
    }

    TEST (BandTraits, RingAnglesAgree)
    {
        struct Case
        {
            const char* name;
            float angleA, angleB, linkbA, linkbB;
            std::int32_t typeB;
            bool agree;
        };
        // Angles are compared after wrapping: 450 - 360 and -270 + 360 are both 90. A band counts
        // only if its angle can matter. At linkb 1.0 it is left out, and for type 7 a linkb of 0.6
        // leaves it out while 0.4 brings it back in.
        for (const Case c : { Case{ "90 and 450", 90.0f, 450.0f, 0.5f, 0.3f, 0, true },
                              { "90 and 91", 90.0f, 91.0f, 0.5f, 0.3f, 0, false },
                              { "equal weights ignored", 90.0f, 91.0f, 0.5f, 1.0f, 0, true },
                              { "switching type on one side of 0.5 ignored", 90.0f, 91.0f, 0.5f, 0.6f, 7, true },
                              { "switching type across 0.5 counts", 90.0f, 91.0f, 0.5f, 0.4f, 7, false },
                              { "-270 is 90", 90.0f, -270.0f, 0.5f, 0.3f, 0, true } })
        {
            BandParams bands[3];
            bands[0].ringphi = c.angleA;
            bands[0].linkb = c.linkbA;
            bands[1].ringphi = c.angleB;
            bands[1].linkb = c.linkbB;
            bands[1].type = c.typeB;
            // 200 degrees matches neither of the other angles, so the rows that expect agreement
            // also need this band to be skipped.
            bands[2].ringphi = 200.0f; // off: ignored
            bands[2].linkb = 0.0f;
            bands[2].on = false;
            EXPECT_EQ (ringAnglesAgree (bands, 3), c.agree) << c.name;
        }
        // An empty list agrees. The cast gives the null pointer an element type, which a bare
        // nullptr lacks.
        EXPECT_TRUE (ringAnglesAgree (static_cast<const BandParams*> (nullptr), 0));
    }

    TEST (BandTraits, IdentitySectionsPerStructure)
    {
        const SectionCoefficients initial{};                                  // 1, 0, 0, 1, 0, 0
        const SectionCoefficients full{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }; // no feedback
        const SectionCoefficients bell{ 0.9f, 0.1f, 0.0f, 1.0f, 0.3f, 0.0f };
        EXPECT_TRUE (isIdentitySection (0, initial));
        EXPECT_TRUE (isIdentitySection (2, initial));
        // The same six numbers mean different things per structure. In structure 1 the first two
        // values are feedback, so the initial 1 in c0 would colour the signal, while structures 0
        // and 2 accept it because their output mix is the input alone.
        EXPECT_FALSE (isIdentitySection (1, initial)) << "a1 = 1 feeds back";
        EXPECT_TRUE (isIdentitySection (1, full));
        EXPECT_TRUE (isIdentitySection (0, full));
        for (int structure : { 0, 1, 2 })
            EXPECT_FALSE (isIdentitySection (structure, bell));
        // The output mix is that of an identity here, but the 0.5 in c1 still feeds back.
        EXPECT_FALSE (isIdentitySection (1, SectionCoefficients{ 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f }));
    }
} // namespace
} // namespace eqkit
