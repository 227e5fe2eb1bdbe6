/*
 * Feeds 20000 random mixes of NaN, infinities, zero, negative, tiny and huge settings to the
 * section designs and the section planner, and requires finite numbers back. Each trial draws one
 * set of settings, passes it to the single-section and drive-filter designs, then plans a cascade
 * from the same set and designs the planned sections one by one. A failed ASSERT ends the test at
 * the first bad trial, whose settings the trace prints.
 */
#include "eqkit/DirectDesigns.h"
#include "eqkit/SectionPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace eqkit
{
namespace
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    bool finiteSection (const SectionCoefficients& c)
    {
        return std::isfinite (c.c0) && std::isfinite (c.c1) && std::isfinite (c.c2) && std::isfinite (c.c3) &&
               std::isfinite (c.c4) && std::isfinite (c.c5);
    }

    // Whatever frequency, Q, slope and sample rate arrive (gains as the band settings clamp them),
    // every design is a finite section or record and every plan holds finite sections.
    TEST (ExtremeInputDesign, EveryDesignStaysFinite)
    {
        const double oddValues[] = { nan, inf, -inf,  0.0,     -1.0,  1.0e-300, 1.0e-6,
                                     0.5, 1.0, 440.0, 23999.0, 1.0e9, 1.0e300 };
        const double gains[] = { -30.0, -0.001, 0.0, 12.0, 30.0, nan };
        constexpr DesignMode modes[] = { DesignMode::direct, DesignMode::matched, DesignMode::fit12,
                                         DesignMode::fit24 };
        // The fixed seed brings a failing trial back on the next run with the same standard
        // library. Adding, removing or moving a draw changes the settings of the trials after it.
        std::mt19937 random (17);
        std::uniform_int_distribution<size_t> pick (0, std::size (oddValues) - 1);
        std::uniform_int_distribution<size_t> pickGain (0, std::size (gains) - 1);
        std::uniform_int_distribution<int> pickKind (0, 16);

        for (int trial = 0; trial < 20000; ++trial)
        {
            const double freq = oddValues[pick (random)], q = oddValues[pick (random)];
            const double rate = oddValues[pick (random)], slope = oddValues[pick (random)];
            const double gain = gains[pickGain (random)];
            const int kind = pickKind (random);
            // Cycled, not drawn, so each of the four modes gets 5000 trials.
            const auto mode = modes[(size_t) trial % std::size (modes)];
            SCOPED_TRACE (testing::Message() << "kind " << kind << " mode " << (int) mode << " f " << freq << " q " << q
                                             << " gain " << gain << " fs " << rate << " slope " << slope);

            ASSERT_TRUE (finiteSection (designCoeffs (mode, kind, freq, q, gain, rate)));
            ASSERT_TRUE (finiteSection (designOnePoleSection (kind, freq, gain, rate)));
            ASSERT_TRUE (finiteSection (designBiquadSection (kind, freq, q, gain, rate)));
            const auto record = designDriveFilter (kind % 3, freq, q, oddValues[pick (random)], gain, rate);
            for (const float r : record.r)
                ASSERT_TRUE (std::isfinite (r));

            const auto plan = planSections (kind, freq, q, gain, slope, rate);
            // Even NaN settings must yield a section, so the loop below cannot pass by checking
            // nothing.
            ASSERT_GE (plan.count, 1);
            ASSERT_LE (plan.count, 10);
            ASSERT_TRUE (std::isfinite (plan.measuredSlope));
            for (int i = 0; i < plan.count; ++i)
            {
                const auto& spec = plan.sections[(size_t) i];
                // The plan's own frequency and Q are checked first, since a design could mask a
                // bad one. The sample rate still arrives raw, perhaps NaN or 0.
                ASSERT_TRUE (std::isfinite (spec.freq) && std::isfinite (spec.q));
                ASSERT_TRUE (finiteSection (designSection (spec, defaultDesignMode (kind), kind, rate)));
            }
        }
    }
} // namespace
} // namespace eqkit
