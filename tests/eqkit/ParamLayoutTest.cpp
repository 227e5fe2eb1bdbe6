/*
 * Checks the parameter list that buildParamLayout makes from a band count and options, and the
 * text and hash that identify it. Descriptors come in blocks of 35 per band followed by 16
 * globals, so the tests can address them by index as well as by id. layoutFingerprint writes the
 * list as separated text, and the layout's hash is compared with a separate hash of that text. The
 * remaining tests cover choice names looked up by id and the number formatting helpers.
 */
#include "eqkit/ParamLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace eqkit
{
namespace
{
    // The defaults leave room for 24 bands and request the full 30 dB, so a test that passes only
    // a band count of up to 24 meets neither limit.
    ParamLayout layoutOf (int bands, int maxBands = 24, float gainRangeDb = 30.0f)
    {
        EngineConfig config;
        config.bandCount = bands;
        LayoutOptions options;
        options.maxBands = maxBands;
        options.gainRangeDb = gainRangeDb;
        return buildParamLayout (config, options);
    }

    // Returns the first descriptor with this id, or null if there is none. The pointer refers into
    // the layout's own vector, so the layout must outlive it.
    const ParamDesc* find (const ParamLayout& layout, const std::string& id)
    {
        for (const auto& desc : layout.params)
            if (desc.id == id)
                return &desc;
        return nullptr;
    }

    // An independent FNV-1a over the bytes, one byte per fold.
    std::uint64_t fnv1aOf (const std::string& text)
    {
        std::uint64_t hash = 0xcbf29ce484222325ull;
        // The unsigned type matters for bytes from 0x80 up: a signed char would be sign-extended
        // and flip the upper bits of the hash in the XOR.
        for (const unsigned char byte : text)
        {
            hash ^= byte;
            hash *= 0x100000001b3ull;
        }
        return hash;
    }

    // With 24 bands the globals start at 35 * 24 = 840 and the last index is 855. Within a band,
    // _on is at offset 0, _blendtype at 30 and _weight at 34, so b23_weight is at 35 * 23 + 34 =
    // 839.
    TEST (ParamLayout, HoldsThirtyFivePerBandAndSixteenGlobals)
    {
        const auto layout = layoutOf (24);
        EXPECT_EQ (layout.params.size(), 856u);
        EXPECT_EQ (layout.bandCount, 24);
        EXPECT_EQ (layout.version, 1);
        EXPECT_EQ (layout.params[0].id, "b00_on");
        EXPECT_EQ (layout.params[30].id, "b00_blendtype");
        EXPECT_EQ (layout.params[35].id, "b01_on");
        EXPECT_EQ (layout.params[35 * 23 + 34].id, "b23_weight");
        EXPECT_EQ (layout.params[840].id, "intrim");
        EXPECT_EQ (layout.params[855].id, "macro8");
        EXPECT_EQ (layoutOf (0).params.size(), 16u);
    }

    TEST (ParamLayout, BandCountIsLimited)
    {
        struct Case
        {
            int bands, maxBands, expected;
        };
        // A maximum below 1 is raised to 1, and a maximum of 200 still stops at 99 bands, which
        // keeps the band number in an id at two digits: the last band is b98.
        for (const auto& c : { Case{ 150, 200, 99 }, Case{ 24, 0, 1 }, Case{ 24, -3, 1 }, Case{ 5, 24, 5 } })
        {
            SCOPED_TRACE (std::to_string (c.bands) + " of at most " + std::to_string (c.maxBands));
            const auto layout = layoutOf (c.bands, c.maxBands);
            EXPECT_EQ (layout.bandCount, c.expected);
            EXPECT_EQ (layout.params.size(), (size_t) (35 * c.expected + 16));
        }
        const auto most = layoutOf (150, 200);
        EXPECT_NE (find (most, "b98_weight"), nullptr);
        EXPECT_EQ (find (most, "b99_on"), nullptr);
    }

    TEST (ParamLayout, GainRangeFallsBackToThirtyAndIsCapped)
    {
        struct Case
        {
            float requested, expected;
        };
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Zero, negative and NaN requests fall back to 30, while 48 is cut to 30. Only 12 passes
        // through and gives a range of -12 to 12.
        for (const auto& c : { Case{ 0.0f, 30.0f }, Case{ -6.0f, 30.0f }, Case{ nan, 30.0f }, Case{ 12.0f, 12.0f },
                               Case{ 48.0f, 30.0f } })
        {
            SCOPED_TRACE (c.requested);
            const auto layout = layoutOf (2, 24, c.requested);
            const auto* gain = find (layout, "b01_gain");
            ASSERT_NE (gain, nullptr);
            EXPECT_EQ (gain->min, -c.expected);
            EXPECT_EQ (gain->max, c.expected);
        }
    }

    TEST (ParamLayout, HashFollowsTheFingerprintText)
    {
        const auto a = layoutOf (24), b = layoutOf (24);
        EXPECT_EQ (a.hash, b.hash);
        EXPECT_EQ (a.hash, fnv1aOf (layoutFingerprint (a)));
        // A change of gain range alters only values and a change of band count alters the list
        // itself; both must show in the hash.
        EXPECT_NE (layoutOf (24, 24, 12.0f).hash, a.hash);
        EXPECT_NE (layoutOf (23).hash, a.hash);
    }

    TEST (ParamLayout, FingerprintOfTheFirstDescriptor)
    {
        const auto text = layoutFingerprint (layoutOf (1));
        // The separators are strings of their own because a hex escape takes in every hex digit
        // after it: "\x1f" followed directly by "1" in one literal would read as a single longer
        // escape.
        const std::string us = "\x1f", rs = "\x1e";
        // The 51 is the number of descriptors for one band, 35 + 16. Fields are parted by 0x1f and
        // each record ends with 0x1e.
        const std::string header = "eqkit-layout" + us + "1" + us + "1" + us + "51" + rs;
        const std::string first = "b00_on" + us + "0" + us + "00000000" + us + "3f800000" + us + "3f800000" + us +
                                  "3f800000" + us + "0" + us + "0" + us + "1" + us + "0" + us + "1" + rs;
        ASSERT_GE (text.size(), header.size() + first.size());
        EXPECT_EQ (text.substr (0, header.size() + first.size()), header + first);

        // Floats appear as the hex of their bits: 427c0000 is 63.0, the highest index of 64
        // choices, and 3f800000 is 1.0.
        const std::string typeStart = "b00_type" + us + "2" + us + "00000000" + us + "427c0000" + us + "00000000" + us +
                                      "3f800000" + us + "64" + us + "0" + us + "1" + us + "0" + us + "1" + us + "Bell" +
                                      us + "LowShelf";
        // The leading record separator ties the match to the start of a record, so an id that
        // merely ends in the same text can't satisfy it.
        EXPECT_NE (text.find (rs + typeStart), std::string::npos);
        EXPECT_EQ (text.back(), '\x1e');
    }

    TEST (ParamLayout, OnlyTheResolutionChoiceClearsFlagB)
    {
        const auto layout = layoutOf (2);
        for (const auto& desc : layout.params)
        {
            SCOPED_TRACE (desc.id);
            EXPECT_EQ (desc.flagB, desc.id == "lpres" ? 0 : 1);
            EXPECT_EQ (desc.versionHint, 1);
        }
        const std::string us = "\x1f";
        const auto text = layoutFingerprint (layout);
        const auto at = text.find ("lpres" + us);
        // substr throws when its start is npos, so a missing entry has to end the test here.
        ASSERT_NE (at, std::string::npos);
        // id, kind 2, four hex values, count 8, flagA 0, flagB 0, flagC 1
        const std::string expected = "lpres" + us + "2" + us + "00000000" + us + "40e00000" + us + "3f800000" + us +
                                     "3f800000" + us + "8" + us + "0" + us + "0" + us + "1" + us + "1" + us + "Low";
        EXPECT_EQ (text.substr (at, expected.size()), expected);
    }

    TEST (ParamLayout, DescriptorsOfOneBandAsListed)
    {
        const auto layout = layoutOf (1);
        const auto& q = *find (layout, "b00_q");
        EXPECT_EQ (q.kind, (int) ParamKind::floating);
        EXPECT_EQ (q.min, 0.025f);
        EXPECT_EQ (q.max, 40.0f);
        EXPECT_EQ (q.defaultValue, 0.707f);
        EXPECT_EQ (q.skew, 0.17f);
        EXPECT_EQ (q.flagA, 1);
        const auto& sync = *find (layout, "b00_atksync");
        ASSERT_EQ (sync.choices.size(), 32u);
        EXPECT_EQ (sync.choices[12], "1/16T");
        EXPECT_EQ (sync.choices[13], "-");
        EXPECT_EQ (sync.flagC, 1);
        // The slot list has 16 entries but names only the first eight; the rest read as a dash.
        const auto& slot = *find (layout, "b00_dynslot");
        EXPECT_EQ (slot.choiceCount, 16);
        EXPECT_EQ (slot.choices[7], "Slot8");
        EXPECT_EQ (slot.choices[8], "-");
        EXPECT_EQ (find (layout, "b00_aux5")->defaultValue, 0.5f);
        EXPECT_EQ (find (layout, "lpres")->defaultValue, 1.0f);
        EXPECT_EQ (find (layout, "macro3")->flagA, 1);
        EXPECT_EQ (find (layout, "b00_on")->defaultValue, 1.0f);
    }

    TEST (ParamLayout, ChoiceNamesOfTheTypeParameters)
    {
        // Both type parameters of a band share one name table. Unlike the nine basic names, it has
        // entries above index 8, such as 12 and 15, with dashes between and after them.
        for (const char* id : { "b00_type", "b00_blendtype", "b23_type" })
        {
            SCOPED_TRACE (id);
            const auto names = layoutChoiceNames (id);
            ASSERT_EQ (names.size(), 64);
            EXPECT_EQ (names[0], "Bell");
            EXPECT_EQ (names[8], "TiltShelf");
            EXPECT_EQ (names[9], "-");
            EXPECT_EQ (names[12], "Diode");
            EXPECT_EQ (names[15], "VowelBell");
            for (int i = 16; i < 64; ++i)
                EXPECT_EQ (names[i], "-");
        }
    }

    // Ids that name no 64-entry choice, including corrupt ones, give the nine basic names.
    TEST (ParamLayout, OtherIdsGiveTheNineBasicNames)
    {
        // The explicit length of 9 keeps the two characters behind the null; without it the string
        // would end at "b00_ty".
        const std::string withNull ("b00_ty\0pe", 9);
        // "b24_type" is one band past the "b23_type" accepted above, and "B00_TYPE" shows that
        // case counts. The last id is 1600 characters long.
        for (const juce::String& id :
             { juce::String ("b00_on"), juce::String ("b00_freq"), juce::String ("b00_phase"),
               juce::String ("b24_type"), juce::String ("B00_TYPE"), juce::String(),
               juce::String (withNull.data(), withNull.size()), juce::String::repeatedString ("b00_type", 200) })
        {
            SCOPED_TRACE (id.toStdString());
            const auto names = layoutChoiceNames (id);
            ASSERT_EQ (names.size(), 64);
            EXPECT_EQ (names[8], "TiltShelf");
            for (int i = 9; i < 64; ++i)
                EXPECT_EQ (names[i], "-");
        }
    }

    TEST (ParamLayout, DecimalAndHexText)
    {
        struct DecimalCase
        {
            std::int64_t value;
            const char* text;
        };
        // The magnitude of the smallest int64 doesn't fit in an int64, so plain negation would
        // overflow on it. 4294967295 needs more than 32 signed bits. The "x" put in first shows
        // that the text is appended, not replaced.
        for (const auto& c :
             { DecimalCase{ 0, "0" }, DecimalCase{ 7, "7" }, DecimalCase{ 856, "856" }, DecimalCase{ -42, "-42" },
               DecimalCase{ std::numeric_limits<std::int64_t>::min(), "-9223372036854775808" },
               DecimalCase{ 4294967295ll, "4294967295" } })
        {
            std::string text = "x";
            appendDecimal (text, c.value);
            EXPECT_EQ (text, std::string ("x") + c.text);
        }
        struct HexCase
        {
            std::uint32_t value;
            const char* text;
        };
        for (const auto& c : { HexCase{ 0, "00000000" }, HexCase{ 0x3f800000u, "3f800000" },
                               HexCase{ 0xdeadbeefu, "deadbeef" }, HexCase{ 0xau, "0000000a" } })
        {
            std::string text;
            appendHex8 (text, c.value);
            EXPECT_EQ (text, c.text);
        }
    }

    TEST (ParamLayout, ChoiceEntriesBeyondTheTableReadDash)
    {
        const char* const names[] = { "One", "Two" };
        // Four choices are asked for but the table has two names, so entries 2 and 3 must be
        // filled without reading past the array. The maximum follows the requested count: 4 - 1 =
        // 3.
        const auto desc = makeChoiceParam ("c", 4, names, 2, 1, 1);
        ASSERT_EQ (desc.choices.size(), 4u);
        EXPECT_EQ (desc.choices[1], "Two");
        EXPECT_EQ (desc.choices[2], "-");
        EXPECT_EQ (desc.max, 3.0f);
        EXPECT_EQ (desc.defaultValue, 1.0f);
        EXPECT_EQ (desc.flagB, 1);
    }
} // namespace
} // namespace eqkit
