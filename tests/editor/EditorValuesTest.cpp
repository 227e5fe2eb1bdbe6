/*
 * Checks the editor's value readers against a real parameter tree, and the stereo ring and filter
 * window helpers with plain numbers. The tree belongs to a small processor built inside its one
 * test, so the remaining tests share no state.
 */
#include "editor/EditorValues.h"

#include "params/ParamIds.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::ui;

// A processor holding only the first stage's spread, enough for the readers.
struct SpreadProcessor : shaper::test::BareProcessor
{
    juce::AudioProcessorValueTreeState state{ *this, nullptr, "TEST", layout() };

    // Static because the initialiser of state calls it while the processor is still being built.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        parameters.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{ shaper::stagePrefixString (0) + "chanSep", 1 }, "spread",
            juce::NormalisableRange<float> (-1.0f, 2.0f), 0.25f));
        return parameters;
    }

    const juce::String getName() const override { return "spread"; }
};

TEST (EditorValues, ParameterValueAndStageSpread)
{
    SpreadProcessor processor;
    const auto id = shaper::stagePrefixString (0) + "chanSep";
    // The result is normalised: the default 0.25 in a range of -1 to 2 gives 1.25 / 3, whereas
    // stageSpread below returns 0.25 itself.
    EXPECT_NEAR (parameterValue (processor.state, id), (0.25f + 1.0f) / 3.0f, 1e-6f);
    EXPECT_EQ (parameterValue (processor.state, "noSuchParameter"), 0.0f);
    EXPECT_FLOAT_EQ (stageSpread (processor.state, 0), 0.25f);
    EXPECT_FLOAT_EQ (stageSpread (processor.state, 1), 0.5f);  // a stage without the parameter
    EXPECT_FLOAT_EQ (stageSpread (processor.state, 99), 0.5f); // not a stage
    // Takes a normalised value, so 1.0 sets the top of the range, 2.
    processor.state.getParameter (id)->setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (stageSpread (processor.state, 0), 1.0f); // 2 clamped
}

TEST (EditorValues, StereoRingReadouts)
{
    EXPECT_EQ (spreadAngleDegrees (0.0f), 20);
    EXPECT_EQ (spreadAngleDegrees (0.5f), 90);
    EXPECT_EQ (spreadAngleDegrees (1.0f), 160);
    EXPECT_FLOAT_EQ (spreadHalfWidth (0.5f, 8), 1.0f);

    struct Case
    {
        float centre;
        int direction, positions;
        float halfWidth;
        const char* label;
    };
    // Direction 0 subtracts the half width and 1 adds it, then the position wraps: 0 - 17 is 7
    // modulo 8, again "L". Halves go to the even position, so 0.5 gives "M" and 1.5 gives "S".
    for (const auto& c : { Case{ 0, 0, 8, 1, "L" }, Case{ 0, 1, 8, 1, "R" }, Case{ 3, 1, 8, 1.6f, "-R" },
                           Case{ 0, 0, 8, 17, "L" }, Case{ 0.5f, 1, 8, 0, "M" }, Case{ 1.5f, 1, 8, 0, "S" },
                           Case{ 0, 1, 7, 1, "" }, Case{ 0, 1, 8, std::nanf (""), "" } })
        EXPECT_EQ (ringPositionLabel (c.centre, c.direction, c.positions, c.halfWidth), juce::String (c.label))
            << c.centre << " " << c.direction << " " << c.halfWidth;
}

TEST (EditorValues, OnlyTheVowelBellHasAFrequencyWindow)
{
    for (int type = -3; type < 70; ++type)
    {
        // The -1 start values show whether a type without a window leaves low untouched.
        float low = -1.0f, high = -1.0f;
        const bool windowed = eqTypeFrequencyWindow (type, low, high);
        EXPECT_EQ (windowed, type == 15) << type;
        if (type == 15)
        {
            EXPECT_FLOAT_EQ (low, 175.0f);
            EXPECT_FLOAT_EQ (high, 1400.0f);
        }
        else
            EXPECT_EQ (low, -1.0f);
    }
}

} // namespace
