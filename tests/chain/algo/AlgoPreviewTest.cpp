/*
 * Checks the table that gives algorithms their preview: the control values to show, a hook that
 * applies them to a curve, and for some rows a setup hook or a response in decibels. Values travel
 * from a row through AlgoDesc::previewValues, which clamps them or falls back to defaults, and
 * then through the row's apply hook into a CurveModel. The tests follow that path and compare each
 * stage with the registry's descriptors. The response hooks stand apart, writing levels straight
 * into an array.
 */
#include "chain/algo/AlgoPreview.h"
#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

namespace shaper::algo
{
namespace
{
    // In a table row NaN means "use the control's default", so it must never reach the output of
    // previewValues.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr double pi = 3.14159265358979323846;

    // Fills the array with -99 first, so a slot that previewValues leaves unwritten differs from
    // both a default and a zero. The id has to be in the registry, as the result of find is used
    // directly.
    std::array<float, maxControls> previewOf (const char* id)
    {
        std::array<float, maxControls> out{};
        out.fill (-99.0f);
        find (id)->previewValues (out.data());
        return out;
    }

    // The id needs a row, since the entry is returned by reference. A fatal ASSERT can't be used
    // in a function that returns a value, hence the EXPECT.
    const PreviewEntry& rowOf (const char* id)
    {
        const auto* entry = findPreview (id);
        EXPECT_NE (entry, nullptr) << id;
        return *entry;
    }

    TEST (AlgoPreview, EveryAlgorithmButTheAudioRateOnesHasOneRow)
    {
        // With 48 registry entries and these four left out, the table has to hold 44 rows.
        const std::set<std::string> audioRate{ "warp.sub", "noise.breath", "noise.jitter", "noise.erode" };
        std::set<std::string> expected;
        for (const auto& desc : registry())
            if (audioRate.count (desc.id) == 0)
                expected.insert (desc.id);

        std::set<std::string> rows;
        for (const auto& entry : previewTable)
        {
            // Inserting into a set reports false for an id it already holds. Without this check a
            // duplicate would vanish in the set and the comparison below would still pass.
            EXPECT_TRUE (rows.insert (entry.id).second) << "twice: " << entry.id;
            EXPECT_NE (entry.apply, nullptr) << entry.id;
            const auto* desc = find (entry.id);
            ASSERT_NE (desc, nullptr) << entry.id;
            // Slots past the algorithm's own controls stay zero; a value there would belong to no
            // control.
            for (int i = desc->controlCount; i < maxControls; ++i)
            {
                EXPECT_EQ (entry.values[(size_t) i], 0.0f) << entry.id << " value " << i;
            }
        }
        EXPECT_EQ (rows, expected);
        // The sets above ignore order, so the two ends of the table are checked separately.
        EXPECT_EQ (std::strcmp (previewTable.front().id, "warp.sync"), 0);
        EXPECT_EQ (std::strcmp (previewTable.back().id, "noise.latch"), 0);

        // Exactly three rows draw a response, and only "tame.squeeze" prepares its curve.
        EXPECT_EQ (rowOf ("warp.coil").response, &coilResponse);
        EXPECT_EQ (rowOf ("curve.lp").response, &lowpassResponse);
        EXPECT_EQ (rowOf ("tame.slew").response, &slewResponse);
        // The totals complete the named checks: three known responses and a count of three mean
        // that no other row has one.
        int responses = 0, setups = 0;
        for (const auto& entry : previewTable)
        {
            responses += entry.response != nullptr ? 1 : 0;
            setups += entry.setup != nullptr ? 1 : 0;
        }
        EXPECT_EQ (responses, 3);
        EXPECT_EQ (setups, 1);
        EXPECT_NE (rowOf ("tame.squeeze").setup, nullptr);
    }

    TEST (AlgoPreview, LookupsCompareIdsExactly)
    {
        // Compares addresses: the lookup has to return the table's own entry, not a copy.
        EXPECT_EQ (findPreview ("warp.sync"), &previewTable[0]);
        EXPECT_EQ (findPreview ("Warp.sync"), nullptr);
        EXPECT_EQ (findPreview ("warp.syn"), nullptr);
        // This id is in the registry but has no preview row, so null is a normal answer for a
        // registered algorithm.
        EXPECT_EQ (findPreview ("noise.erode"), nullptr);
        EXPECT_EQ (findPreview (""), nullptr);
        EXPECT_EQ (findPreview (nullptr), nullptr);
    }

    TEST (AlgoPreview, PreviewValuesClampRowsAndFallBackToDefaults)
    {
        // SYNC 4, ANCHOR and SKEW at their defaults (NaN in the row), FOLD off.
        const auto sync = previewOf ("warp.sync");
        const auto& syncDesc = *find ("warp.sync");
        EXPECT_EQ (sync[0], 4.0f);
        EXPECT_EQ (sync[1], syncDesc.controls[1].def);
        EXPECT_EQ (sync[2], syncDesc.controls[2].def);
        EXPECT_EQ (sync[3], 0.0f);
        // SYNC has four controls; the slots after them have to be written as zero rather than left
        // at the -99 from previewOf.
        for (int i = 4; i < maxControls; ++i)
        {
            EXPECT_EQ (sync[(size_t) i], 0.0f);
        }

        // No row: every control at its default.
        const auto& erode = *find ("noise.erode");
        const auto erodeValues = previewOf ("noise.erode");
        for (int i = 0; i < maxControls; ++i)
        {
            EXPECT_EQ (erodeValues[(size_t) i], i < erode.controlCount ? erode.controls[(size_t) i].def : 0.0f);
        }

        // Every row lands inside its controls' ranges, and NaN nowhere survives.
        for (const auto& entry : previewTable)
        {
            const auto& desc = *find (entry.id);
            const auto values = previewOf (entry.id);
            for (int i = 0; i < desc.controlCount; ++i)
            {
                const auto& control = desc.controls[(size_t) i];
                const float row = entry.values[(size_t) i];
                // NaN has to be tested before the clamp: its comparisons are false, so std::clamp
                // would hand it back unchanged.
                const float expected = std::isnan (row) ? control.def : std::clamp (row, control.min, control.max);
                EXPECT_EQ (values[(size_t) i], expected) << entry.id << " control " << i;
            }
        }

        // A descriptor outside the registry whose row value lies beyond its range is clamped.
        AlgoDesc narrowed = *find ("warp.ripple");
        // The descriptor is a copy, so the registry keeps its ranges. The id is unchanged and
        // still finds the ripple row, whose values now fall outside the narrowed limits and land
        // on them: 5 from above, 0.5 from below.
        narrowed.controls[0].max = 5.0f;
        narrowed.controls[1].min = 0.5f;
        std::array<float, maxControls> out{};
        narrowed.previewValues (out.data());
        EXPECT_EQ (out[0], 5.0f);
        EXPECT_EQ (out[1], 0.5f);

        AlgoDesc unnamed = narrowed;
        // Without an id no row can be found, so the control's default is used instead of the row's
        // value.
        unnamed.id = nullptr;
        unnamed.previewValues (out.data());
        EXPECT_EQ (out[0], unnamed.controls[0].def);
    }

    TEST (AlgoPreview, ApplyHooksRoundAndLimitTheStepControls)
    {
        model::CurveModel curve;
        // Resets the curve before each hook, so no case sees the values of the one before. The
        // curve is captured by reference and keeps the last result, which lets the checks further
        // down read other controls after a call.
        const auto applied = [&curve] (const char* id, std::array<float, maxControls> values, int control)
        {
            curve.reset (true);
            rowOf (id).apply (curve, values.data());
            return curve.algoValue (id, control, -99.0f);
        };

        // Both controls round to whole numbers, with 2.5 going up to 3, and then stay within 0 to
        // 31 for quantize and 0 to 32 for xcrush. For xcrush a rounded 1 counts as off: 1.4 gives
        // 0, while 1.5 rounds to 2 and is kept.
        const struct
        {
            const char* id;
            float value;
            float expected;
        } steps[] = {
            { "warp.quantize", 40.0f, 31.0f }, { "warp.quantize", 2.5f, 3.0f }, { "warp.quantize", -3.0f, 0.0f },
            { "warp.quantize", 7.4f, 7.0f },   { "warp.xcrush", 1.4f, 0.0f },   { "warp.xcrush", 1.5f, 2.0f },
            { "warp.xcrush", 3.0f, 3.0f },     { "warp.xcrush", 40.0f, 32.0f }, { "warp.xcrush", -6.0f, 0.0f },
        };
        for (const auto& c : steps)
        {
            EXPECT_EQ (applied (c.id, { c.value }, 0), c.expected) << c.id << " " << c.value;
        }

        // FOLD is a toggle: above the middle it is on, else off; the other controls go as given.
        EXPECT_EQ (applied ("warp.sync", { 4.0f, -0.5f, 0.25f, 0.51f }, 3), 1.0f);
        EXPECT_EQ (applied ("warp.sync", { 4.0f, -0.5f, 0.25f, 0.5f }, 3), 0.0f);
        EXPECT_EQ (curve.algoValue ("warp.sync", 0, -99.0f), 4.0f);
        EXPECT_EQ (curve.algoValue ("warp.sync", 1, -99.0f), -0.5f);
        EXPECT_EQ (curve.algoValue ("warp.sync", 2, -99.0f), 0.25f);

        // The coil's preview moves its slew only.
        const float amount = applied ("warp.coil", { 0.0f }, 1);
        EXPECT_EQ (applied ("warp.coil", { 0.7f, 2.5f, 9.0f, 2.0f, 0.0f }, 1), amount);
        EXPECT_EQ (curve.algoValue ("warp.coil", 0, -99.0f), 0.7f);

        // A plain row sets each of its controls.
        EXPECT_EQ (applied ("warp.wiggle", { 2.0f, 0.55f }, 0), 2.0f);
        EXPECT_EQ (curve.algoValue ("warp.wiggle", 1, -99.0f), 0.55f);
    }

    TEST (AlgoPreview, SegmentHooksWriteTheFirstSegmentAndItsRest)
    {
        model::CurveModel curve;
        curve.reset (true);
        // Gives both bends a known start, so the check can tell a kept value (-0.3) from one the
        // hook overwrote.
        curve.setSegmentBendRest (0, 0.2f, -0.3f);
        const float value[maxControls] = { 0.7f };
        rowOf ("bend.s").apply (curve, value);
        EXPECT_FLOAT_EQ (curve.nodes[0].bendS, 0.7f);
        EXPECT_FLOAT_EQ (curve.nodes[0].bendEL, -0.3f);
        EXPECT_FLOAT_EQ (curve.segGlide[0].bendS, 0.7f);
        // Runs without a reset in between: the S bend of 0.7 has to survive the E/L hook.
        rowOf ("bend.el").apply (curve, value);
        EXPECT_FLOAT_EQ (curve.nodes[0].bendS, 0.7f);
        EXPECT_FLOAT_EQ (curve.nodes[0].bendEL, 0.7f);
        EXPECT_FLOAT_EQ (curve.segGlide[0].bendEL, 0.7f);

        // Each fold finds its shape's place on the ring (1 2 3 4 0 by default), else place 0.
        const struct
        {
            const char* id;
            float position;
        } folds[] = { { "fold.saw", 4.0f },
                      { "fold.sine", 0.0f },
                      { "fold.tri", 1.0f },
                      { "fold.sqr", 2.0f },
                      { "fold.step", 3.0f } };
        const float count[maxControls] = { 3.0f };
        for (const auto& f : folds)
        {
            curve.reset (true);
            rowOf (f.id).apply (curve, count);
            EXPECT_EQ (curve.nodes[0].foldShape, f.position) << f.id;
            EXPECT_EQ (curve.nodes[0].foldCount, 3.0f) << f.id;
            EXPECT_EQ (curve.segGlide[0].foldCount, 3.0f) << f.id;
            EXPECT_EQ (curve.nodes[1].foldCount, 0.0f) << f.id;
        }
        curve.reset (true);
        // With just shapes 2 and 4 on the ring, saw (0) isn't found and falls back to place 0,
        // while step (4) sits at place 1.
        curve.foldBank = { 2, 4 };
        rowOf ("fold.saw").apply (curve, count);
        EXPECT_EQ (curve.nodes[0].foldShape, 0.0f);
        rowOf ("fold.step").apply (curve, count);
        EXPECT_EQ (curve.nodes[0].foldShape, 1.0f);

        // The squeeze folds the middle segment of a curve with more than two segments' nodes only.
        curve.reset (true);
        // The values passed in hold a count of 3, yet the fold count becomes 2: the setup uses its
        // own number.
        rowOf ("tame.squeeze").setup (curve, count);
        EXPECT_EQ (curve.nodes[1].foldCount, 2.0f);
        EXPECT_EQ (curve.nodes[1].foldShape, 0.0f);
        // Two nodes make a single segment, so there is no middle one and the setup has to leave
        // the curve unfolded.
        std::vector<model::CurveNode> two (2);
        two[0].x = two[0].y = -1.0f;
        two[1].x = two[1].y = 1.0f;
        ASSERT_TRUE (curve.setNodes (std::move (two)));
        rowOf ("tame.squeeze").setup (curve, count);
        EXPECT_EQ (curve.nodes[0].foldCount, 0.0f);
    }

    TEST (AlgoPreview, ResponsesStartAtZeroDecibelsAndStayAboveTheFloor)
    {
        const ResponseHook hooks[] = { slewResponse, coilResponse, lowpassResponse };
        for (const auto hook : hooks)
        {
            std::array<float, responsePoints> levels{};
            const float off[maxControls] = { 0.0f };
            hook (off, levels.data(), responsePoints);
            for (const float level : levels)
            {
                EXPECT_NEAR (level, 0.0f, 1.0e-4f);
            }

            const float half[maxControls] = { 0.5f };
            hook (half, levels.data(), responsePoints);
            // At half strength the start stays within 3 dB of zero while the end lies more than 20
            // dB below the start.
            EXPECT_GT (levels.front(), -3.0f);
            EXPECT_LT (levels.back(), levels.front() - 20.0f);

            const float full[maxControls] = { 1.0f };
            hook (full, levels.data(), responsePoints);
            for (const float level : levels)
            {
                // The floor is -48 dB. The ceiling sits slightly above zero, and the low-pass,
                // unlike the other two, isn't held to a steady fall further down.
                EXPECT_GE (level, -48.0f);
                EXPECT_LE (level, 0.5f);
            }

            // Values beyond the range clamp; NaN counts as off.
            std::array<float, responsePoints> clamped{};
            // The array levels still holds the result for 1.0, so a control of 7 has to give
            // exactly the same curve.
            const float over[maxControls] = { 7.0f };
            hook (over, clamped.data(), responsePoints);
            EXPECT_EQ (clamped, levels);
            const float bad[maxControls] = { nan };
            hook (bad, clamped.data(), responsePoints);
            EXPECT_NEAR (clamped.back(), 0.0f, 1.0e-4f);
        }

        // Slew and coil fall all the way: every step down or level.
        const ResponseHook falling[] = { slewResponse, coilResponse };
        for (const auto hook : falling)
        {
            for (const float value : { 0.5f, 1.0f })
            {
                std::array<float, responsePoints> levels{};
                const float values[maxControls] = { value };
                hook (values, levels.data(), responsePoints);
                for (int i = 1; i < responsePoints; ++i)
                {
                    // Equal neighbours are allowed because the curve runs flat once it reaches the
                    // floor.
                    EXPECT_LE (levels[(size_t) i], levels[(size_t) i - 1]) << value << " at " << i;
                }
                EXPECT_EQ (levels.back(), -48.0f);
            }
        }

        // The slew at 0.5: c = (sqrt 2001 - 1) x 0.0015, the Gaussian at f = 512^(i / 95).
        std::array<float, responsePoints> slew{};
        const float half[maxControls] = { 0.5f };
        slewResponse (half, slew.data(), responsePoints);
        const double c = (std::sqrt (2001.0) - 1.0) * 0.0015;
        // Point 40 gives f of about 13.8 and a level near -35.3 dB. That is above the -48 floor,
        // so the check tests the formula and not the clamp.
        const double f = std::pow (512.0, 40.0 / 95.0);
        const double r = std::exp (-0.5 * c * c * (pi * f) * (pi * f));
        EXPECT_NEAR (slew[40], 20.0 * std::log10 (r), 1.0e-4);

        // One point sits at f = 1.
        float single = -1.0f;
        const float full[maxControls] = { 1.0f };
        coilResponse (full, &single, 1);
        EXPECT_NEAR (single, 20.0 * std::log10 (std::exp (-19.73921 / 6.0 / 4.0)), 1.0e-3);
    }

} // namespace
} // namespace shaper::algo
