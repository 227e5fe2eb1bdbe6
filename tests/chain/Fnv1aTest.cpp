#include "chain/Fnv1a.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    constexpr std::uint64_t standardOffsetBasis = 0xcbf29ce484222325ull;

    // Folding bytes one at a time from the standard basis must give the published FNV-1a values;
    // every cache key in the curve and chain code relies on this exact arithmetic.
    TEST (Fnv1a, MatchesTheStandardByteVectors)
    {
        struct Case
        {
            const char* text;
            std::uint64_t expected;
        };
        const Case cases[] = { { "", 0xcbf29ce484222325ull },
                               { "a", 0xaf63dc4c8601ec8cull },
                               { "foobar", 0x85944171f73967e8ull } };

        for (const auto& c : cases)
        {
            Fnv1a hash{ standardOffsetBasis };
            for (const char* p = c.text; *p != 0; ++p)
                hash.mix (static_cast<std::uint32_t> (static_cast<unsigned char> (*p)));
            EXPECT_EQ (hash.h, c.expected) << '"' << c.text << '"';
        }
    }

    TEST (Fnv1a, WordsFoldAtTheWidthGiven)
    {
        constexpr std::uint64_t seed = 0x14650fb0739d0383ull;
        constexpr std::uint64_t wide = 0x0123456789abcdefull;

        Fnv1a halves{ seed };
        halves.mixHalves (wide);
        EXPECT_EQ (halves.h, Fnv1a::fold (Fnv1a::fold (seed, 0x89abcdefu), 0x01234567u));
        EXPECT_NE (halves.h, Fnv1a::fold (seed, wide));

        const float negativeZero = -0.0f;
        Fnv1a fromFloat{ seed };
        fromFloat.mix (negativeZero);
        EXPECT_EQ (fromFloat.h, Fnv1a::fold (seed, 0x80000000u));
        EXPECT_NE (fromFloat.h, Fnv1a::fold (seed, Fnv1a::bitsOf (0.0f)));
    }
} // namespace
} // namespace shaper
