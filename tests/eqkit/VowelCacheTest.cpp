/*
 * Drives designVowelPlan through one set of smoothed inputs and checks where each plan came from:
 * built afresh, served from the caller's own cache, or copied from a sibling cache. Most tests
 * prime a cache with a first call, change something, then call again and read the returned
 * VowelPlanSource, so the order of calls within a test matters. The cached design, solve, clamped
 * amount and flags are also read directly to show what was stored. Later tests cover running
 * without an enabled cache, clamping of the amount, and heap use.
 */
#include "eqkit/VowelCache.h"
#include "eqkit/VowelGainSolve.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <limits>

namespace eqkit
{
namespace
{
    // A VowelBell band's smoothed vowel inputs, as the engine passes them.
    struct VowelInputs
    {
        double aux1 = 0.3, aux2 = 0.6, frequencyHz = 500.0, q = 0.707, floor = 0.4, balance = 0.5;
        double sampleRate = 48000.0, amount = 0.8, gainDb = 0.0;
        std::int32_t minimumCount = 0;
        VowelDesignOptions options;

        // The returned source tells a test how the plan was obtained; tests that ignore it are
        // calling just to prime the cache. The method is const and reads the current fields, so
        // changing a field between two calls changes what the next lookup sees.
        VowelPlanSource design (SectionPlan& plan, VowelCache* cache, const VowelCache* sibling = nullptr) const
        {
            return designVowelPlan (plan, cache, aux1, aux2, frequencyHz, q, floor, balance, sampleRate, amount, gainDb,
                                    minimumCount, options, sibling);
        }
    };

    // A default-constructed cache is off and stores nothing, so the flag has to be set before the
    // first design.
    VowelCache enabledCache()
    {
        VowelCache c;
        c.enabled = true;
        return c;
    }

    // Compares with no tolerance, since a reused design must give exactly the plan that a fresh
    // build gives. Sections at or past count are ignored, and a NaN in a compared field makes the
    // plans differ.
    bool samePlan (const SectionPlan& a, const SectionPlan& b)
    {
        if (a.count != b.count || a.nominalSlope != b.nominalSlope || a.measuredSlope != b.measuredSlope)
            return false;
        for (int i = 0; i < a.count; ++i)
        {
            const auto &x = a.sections[(size_t) i], &y = b.sections[(size_t) i];
            if (x.freq != y.freq || x.q != y.q || x.gainDb != y.gainDb || x.mix != y.mix || x.outScale != y.outScale ||
                x.skip != y.skip || x.halfOrderMorph != y.halfOrderMorph)
                return false;
        }
        return true;
    }

    TEST (VowelCache, TheSameInputsReuseTheDesign)
    {
        VowelInputs in;
        auto cache = enabledCache();
        SectionPlan first, second;
        EXPECT_EQ (in.design (first, &cache), VowelPlanSource::built);
        EXPECT_TRUE (cache.holdsDesign);
        EXPECT_TRUE (cache.solved);
        EXPECT_EQ (cache.amount, 0.8);
        EXPECT_EQ (in.design (second, &cache), VowelPlanSource::cached);
        EXPECT_TRUE (samePlan (first, second));
    }

    // The design and its solved gains do not depend on these two inputs. They are applied when the
    // plan is written out, so changing them must still count as a hit and yet show up in the plan.
    TEST (VowelCache, GainAndMinimumCountAreNotPartOfTheKey)
    {
        VowelInputs in;
        auto cache = enabledCache();
        SectionPlan plan;
        in.design (plan, &cache);
        in.gainDb = 6.0;
        EXPECT_EQ (in.design (plan, &cache), VowelPlanSource::cached);
        // Section 4 carries the output gain as a linear factor: 10^(6 / 20) = 1.99526.
        EXPECT_NEAR (plan.sections[4].outScale, 1.9952623149688795, 1.0e-12);
        in.minimumCount = 10;
        EXPECT_EQ (in.design (plan, &cache), VowelPlanSource::cached);
        // The floor of 0.4 plans seven sections by itself, so three padding sections bring the
        // count up to the requested 10.
        EXPECT_EQ (plan.count, 10);
    }

    TEST (VowelCache, AnyKeyChangeRebuilds)
    {
        struct Change
        {
            const char* name;
            void (*apply) (VowelInputs&);
        };
        // The first case shows that the key tells -0.0 from +0.0, although the == operator calls
        // them equal.
        const Change changes[] = {
            { "aux1 -0 for +0", [] (VowelInputs& v) { v.aux1 = -0.0; } },
            { "aux2", [] (VowelInputs& v) { v.aux2 = 0.61; } },
            { "frequency", [] (VowelInputs& v) { v.frequencyHz = 501.0; } },
            { "q", [] (VowelInputs& v) { v.q = 0.8; } },
            { "floor", [] (VowelInputs& v) { v.floor = 0.41; } },
            { "balance", [] (VowelInputs& v) { v.balance = 0.4; } },
            { "sample rate", [] (VowelInputs& v) { v.sampleRate = 96000.0; } },
            { "amount", [] (VowelInputs& v) { v.amount = 0.79; } },
            { "solve switch", [] (VowelInputs& v) { v.options.solve = 0; } },
            { "options", [] (VowelInputs& v) { v.options.useOptions = 1, v.options.options[0] = 0; } },
        };
        for (const auto& change : changes)
        {
            VowelInputs in;
            // Starting from +0.0 makes the first case a change of sign and nothing else.
            in.aux1 = 0.0;
            auto cache = enabledCache();
            SectionPlan plan;
            in.design (plan, &cache);
            change.apply (in);
            EXPECT_EQ (in.design (plan, &cache), VowelPlanSource::built) << change.name;
            // The second call with the changed inputs must hit, which shows that the rebuild
            // replaced the stored key along with the design.
            EXPECT_EQ (in.design (plan, &cache), VowelPlanSource::cached) << change.name;
        }
    }

    TEST (VowelCache, OptionsAreAllOnUnlessUsed)
    {
        VowelInputs in;
        auto cache = enabledCache();
        SectionPlan plan;
        in.design (plan, &cache);
        // Option bytes that are not used do not reach the key.
        in.options.options = { 0, 0, 0, 0, 0 };
        EXPECT_EQ (in.design (plan, &cache), VowelPlanSource::cached);
        // The key holds the options in effect. Switching useOptions on with every byte set to 1
        // therefore equals the unused default, where all are on, and still hits.
        in.options.useOptions = 1;
        in.options.options = { 1, 1, 1, 1, 1 };
        EXPECT_EQ (in.design (plan, &cache), VowelPlanSource::cached);
        // Byte 2 is the one that ends up in mergeFormants, as the last check confirms.
        in.options.options[2] = 0;
        EXPECT_EQ (in.design (plan, &cache), VowelPlanSource::built);
        EXPECT_FALSE (cache.design.options.mergeFormants);
    }

    TEST (VowelCache, ASiblingHoldingTheKeyIsCopied)
    {
        VowelInputs in;
        auto sibling = enabledCache();
        SectionPlan fromSibling, copied;
        in.design (fromSibling, &sibling);
        auto cache = enabledCache();
        EXPECT_EQ (in.design (copied, &cache, &sibling), VowelPlanSource::copied);
        EXPECT_TRUE (samePlan (fromSibling, copied));
        EXPECT_TRUE (cache.holdsDesign);
        // The solved gains come over with the design, so a copy does not need to run the solve
        // again.
        EXPECT_EQ (cache.solve.gainDb, sibling.solve.gainDb);
        // Now that the copy is stored, the cache's own entry is used ahead of the sibling, which
        // holds the same key.
        EXPECT_EQ (in.design (copied, &cache, &sibling), VowelPlanSource::cached);

        // A disabled sibling, or one holding another key, is not copied.
        auto other = enabledCache();
        // The sibling still holds a matching key here, so the flag alone causes the build.
        sibling.enabled = false;
        EXPECT_EQ (in.design (copied, &other, &sibling), VowelPlanSource::built);
        sibling.enabled = true;
        auto third = enabledCache();
        // The sibling is enabled again, but its key has floor 0.4, so this lookup finds no match.
        in.floor = 0.0;
        EXPECT_EQ (in.design (copied, &third, &sibling), VowelPlanSource::built);
    }

    TEST (VowelCache, WithoutAnEnabledCacheEveryCallBuildsTheSamePlan)
    {
        VowelInputs in;
        auto cache = enabledCache();
        SectionPlan cached, plain, disabled;
        in.design (cached, &cache);
        VowelCache off;
        // The second pass would report cached if the first had stored anything in the disabled
        // cache.
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ (in.design (plain, nullptr), VowelPlanSource::built);
            EXPECT_EQ (in.design (disabled, &off), VowelPlanSource::built);
        }
        EXPECT_FALSE (off.holdsDesign);
        EXPECT_TRUE (samePlan (cached, plain));
        EXPECT_TRUE (samePlan (cached, disabled));
    }

    TEST (VowelCache, AmountIsClampedAndSolvedOnlyAboveZero)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN is treated as 0 rather than passed on, and 2.0 is limited to 1.0. The cache keeps
        // the clamped amount, and at amount 0 the solve is left out.
        const std::pair<double, double> cases[] = { { -0.5, 0.0 }, { 0.0, 0.0 }, { nan, 0.0 }, { 2.0, 1.0 } };
        for (const auto& [amount, clamped] : cases)
        {
            VowelInputs in;
            in.amount = amount;
            auto cache = enabledCache();
            SectionPlan plan;
            in.design (plan, &cache);
            EXPECT_EQ (cache.amount, clamped) << amount;
            EXPECT_EQ (cache.solved, clamped > 0.0) << amount;
        }
    }

    TEST (VowelCache, DesignsWithoutAllocating)
    {
        VowelInputs in;
        in.aux1 = 0.0;
        in.aux2 = 0.5; // F1 and F2 merge, so the pair search runs too
        auto cache = enabledCache();
        auto sibling = enabledCache();
        SectionPlan plan;
        in.design (plan, &sibling);
        // The guard starts after the sibling is primed and the plan exists, so its count covers
        // the four calls below. They take each route in turn: copy, hit, build with a solve, and
        // build without a cache.
        shaper::test::ScopedAllocationGuard guard;
        in.design (plan, &cache, &sibling); // sibling copy
        in.design (plan, &cache, &sibling); // hit
        in.frequencyHz = 520.0;
        in.design (plan, &cache, &sibling); // miss: build and solve
        in.design (plan, nullptr);
        EXPECT_EQ (guard.count(), 0u);
    }
} // namespace
} // namespace eqkit
