/*
 * Checks the text shown for a control's value. A small builder makes a parameter from a range,
 * unit, scale and kind, and the tests hand it to formatValue for the text and to valueDecimals for
 * the number of decimals. The first test is a table of expected strings, so a new unit or rounding
 * rule needs only a new row.
 */
#include "ui/ControlValueText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shaper::slotwin
{
namespace
{
    // Sets just the fields a case depends on; the others keep AlgoParam's defaults. The range
    // matters even for values well inside it, because it decides the decimals.
    algo::AlgoParam control (float min, float max, const char* unit, float scale = 1.0f, bool bipolar = false,
                             algo::ControlKind kind = algo::ControlKind::continuous, const char* laneKey = nullptr)
    {
        algo::AlgoParam param;
        param.min = min;
        param.max = max;
        param.unit = unit;
        param.displayScale = scale;
        param.bipolar = bipolar ? 1 : 0;
        param.kind = kind;
        param.laneKey = laneKey;
        return param;
    }

    TEST (ControlValueText, EachUnitHasItsForm)
    {
        using K = algo::ControlKind;
        struct Case
        {
            algo::AlgoParam param;
            float value;
            const char* text;
        };
        // Neighbouring rows show both sides of a rule. 0.5004 times 100 is 50.04, which drops its
        // zero decimal, while 0.197032 keeps 19.7. A log2Hz value is an exponent: 2 to the power
        // 14 is 16384, shown as 16.4 kHz. The minimum of the dB range reads -inf, a tenth above it
        // a number.
        const Case cases[] = {
            { control (0, 1, "%", 100), 0.5f, "50%" },
            { control (-1, 1, "%", 100, true), 0.25f, "+25%" },
            { control (-1, 1, "%", 100, true), -0.25f, "-25%" },
            { control (-1, 1, nullptr, 1, true), -0.5f, "-0.50" },
            { control (-1, 1, nullptr, 1, true), 0.0f, "+0.00" },
            { control (1, 16, "x"), 4.0f, "4.0x" },
            { control (0, 20, nullptr, 1, false, K::stepped), 9.0f, "9" },
            { control (0, 20, nullptr, 1, false, K::stepped), 2.5f, "2" },
            { control (0, 1000, nullptr), 33.33333f, "33.3" },
            { control (0, 1, "%", 100), 0.197032f, "19.7%" },
            { control (0, 1, "%", 100), 0.5004f, "50%" },
            { control (0, 1000, nullptr), 123456.7f, "123457" },
            { control (-1, 1, "%", 100, true), -0.0001f, "0%" },
            { control (0, 16, "log2Hz"), 10.9658f, "2.00 kHz" },
            { control (0, 16, "log2Hz"), 14.0f, "16.4 kHz" },
            { control (0, 16, "log2Hz"), 5.32193f, "40 Hz" },
            { control (-96, 12, "dB"), -96.0f, "-inf dB" },
            { control (-96, 12, "dB"), -95.9f, "-95.9 dB" },
            { control (-96, 12, "dB"), 0.0f, "+0.0 dB" },
            { control (0, 2000, "ms"), 1500.0f, "1.50 s" },
            { control (0, 2000, "ms"), 150.0f, "150 ms" },
            { control (0, 2000, "ms"), 50.0f, "50.0 ms" },
            { control (0, 2000, "ms"), 5.0f, "5.00 ms" },
            { control (0, 1, "softW"), 0.0f, "OFF" },
            { control (0, 1, "softW"), 0.25f, "25%" },
            { control (0, 1, "softWE"), 0.25f, "75%" },
            { control (0, 33, "ms", 1000, false, K::stepped, "wQuant"), 0.0f, "OFF" },
            { control (0, 33, "ms", 1000, false, K::stepped, "wQuant"), 3.0f, "30" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (formatValue (c.param, c.value), c.text)
                << (c.param.unit != nullptr ? c.param.unit : "-") << " " << c.value;
    }

    // The span is max minus min, without its sign, times the display scale: 1 times 40 still gives
    // one decimal, 1 times 41 gives -1 instead of a count.
    TEST (ControlValueText, TheDecimalsFollowTheDisplayedSpan)
    {
        EXPECT_EQ (valueDecimals (control (0, 2, nullptr)), 2);
        EXPECT_EQ (valueDecimals (control (0, 1, nullptr, 40)), 1);
        EXPECT_EQ (valueDecimals (control (0, 1, nullptr, 41)), -1);
        EXPECT_EQ (valueDecimals (control (10, -10, nullptr)), 1) << "a reversed range counts its size";
    }

    // Comparisons with a NaN are false, so it can slip past range checks. Just some text is
    // required, whatever its wording, from a scaled unit and from dB.
    TEST (ControlValueText, ANotANumberGivesText)
    {
        EXPECT_FALSE (formatValue (control (0, 1, "%", 100), std::nanf ("")).isEmpty());
        EXPECT_FALSE (formatValue (control (-96, 12, "dB"), std::nanf ("")).isEmpty());
    }
} // namespace
} // namespace shaper::slotwin
