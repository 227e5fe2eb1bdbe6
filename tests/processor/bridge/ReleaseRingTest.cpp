#include "processor/bridge/ReleaseRing.h"

#include <gtest/gtest.h>

#include <memory>

namespace shaper
{
namespace
{
    model::CurveModel::HandBack handBackOf (const chain::ChainPtr& chain)
    {
        model::CurveModel::HandBack handBack;
        handBack.chain = chain;
        return handBack;
    }

    TEST (ReleaseRing, HoldsReferencesUntilTheDrainReleasesThem)
    {
        ReleaseRing ring;
        auto chain = chain::makeChain (std::vector<chain::Op>{});
        std::weak_ptr<const chain::Chain> watch = chain;
        auto handBack = handBackOf (chain);
        chain.reset();

        ASSERT_TRUE (ring.push (handBack));
        EXPECT_TRUE (handBack.empty()) << "the references moved into the ring";
        EXPECT_EQ (ring.waiting(), 1);
        EXPECT_FALSE (watch.expired());

        EXPECT_EQ (ring.drain(), 1);
        EXPECT_TRUE (watch.expired());
        EXPECT_EQ (ring.waiting(), 0);
    }

    TEST (ReleaseRing, EmptyHandBacksTakeNoEntry)
    {
        ReleaseRing ring;
        model::CurveModel::HandBack empty;
        EXPECT_TRUE (ring.push (empty));
        EXPECT_EQ (ring.waiting(), 0);
    }

    // Pressure starts at 57 waiting entries; a full ring refuses and leaves the references with
    // the caller instead of overwriting an unreleased entry.
    struct FillCase
    {
        int entries;
        bool pressure;
        bool nextAccepted;
    };

    class ReleaseRingFill : public ::testing::TestWithParam<FillCase>
    {
    };

    TEST_P (ReleaseRingFill, PressureAndFullness)
    {
        ReleaseRing ring;
        const auto chain = chain::makeChain (std::vector<chain::Op>{});
        for (int i = 0; i < GetParam().entries; ++i)
        {
            auto handBack = handBackOf (chain);
            ASSERT_TRUE (ring.push (handBack));
        }
        EXPECT_EQ (ring.underPressure(), GetParam().pressure);
        auto next = handBackOf (chain);
        EXPECT_EQ (ring.push (next), GetParam().nextAccepted);
        EXPECT_EQ (next.empty(), GetParam().nextAccepted);

        ring.drain();
        EXPECT_EQ (chain.use_count(), next.empty() ? 1 : 2);
    }

    INSTANTIATE_TEST_SUITE_P (ReleaseRing, ReleaseRingFill,
                              ::testing::Values (FillCase{ 0, false, true }, FillCase{ 56, false, true },
                                                 FillCase{ 57, true, true }, FillCase{ 63, true, true },
                                                 FillCase{ 64, true, false }));

    TEST (ReleaseRing, CountsWrapAroundTheEntries)
    {
        ReleaseRing ring;
        const auto chain = chain::makeChain (std::vector<chain::Op>{});
        for (int round = 0; round < 5; ++round)
        {
            for (int i = 0; i < 40; ++i)
            {
                auto handBack = handBackOf (chain);
                ASSERT_TRUE (ring.push (handBack));
            }
            EXPECT_EQ (ring.drain(), 40);
            EXPECT_EQ (chain.use_count(), 1);
        }
    }
} // namespace
} // namespace shaper
