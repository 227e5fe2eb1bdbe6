/*
 * Pins the speed-to-scale curve at, between and beyond its two end speeds, when switched off, and
 * when both ends coincide.
 */
#include "zemra/SpeedResponse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct SpeedCase
{
    float speed;
    float scale;
};

TEST (SpeedResponse, MapsSpeedsAtAndBeyondBothEndsAndBetween)
{
    const zemra::SpeedResponse curve;
    // 162.5 lies halfway between 25 and 300: (162.5 - 25) / 275 = 0.5, and 0.18 + 0.82 * 0.5^0.7
    // is about 0.685.
    const SpeedCase cases[] = {
        { -100.0f, 0.18f }, { 0.0f, 0.18f },  { 25.0f, 0.18f }, { 162.5f, 0.18f + 0.82f * std::pow (0.5f, 0.7f) },
        { 300.0f, 1.0f },   { 1.0e6f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (curve.apply (c.speed), c.scale, 1.0e-6f) << "speed " << c.speed;
}

TEST (SpeedResponse, DisabledGivesOneAtEverySpeed)
{
    zemra::SpeedResponse curve;
    curve.enabled = false;

    for (const float speed : { 0.0f, 25.0f, 100.0f, 300.0f, 5000.0f })
        EXPECT_EQ (curve.apply (speed), 1.0f);
}

TEST (SpeedResponse, EqualSpeedsStepInsteadOfDividingByZero)
{
    zemra::SpeedResponse curve;
    curve.minSpeed = curve.maxSpeed = 100.0f;

    EXPECT_FLOAT_EQ (curve.apply (50.0f), curve.minScale);
    // At the shared speed itself the lower end wins.
    EXPECT_FLOAT_EQ (curve.apply (100.0f), curve.minScale);
    EXPECT_FLOAT_EQ (curve.apply (150.0f), 1.0f);
}
} // namespace
