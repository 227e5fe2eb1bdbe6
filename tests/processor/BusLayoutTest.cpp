/*
 * Builds a bus layout from each table row and asks the processor whether it supports it. The
 * fixture supplies the processor, and the row supplies the buses and the expected answer.
 */
#include "support/ProcessorFixture.h"
#include "support/TestNames.h"

namespace shaper::test
{
namespace
{
    using Set = juce::AudioChannelSet;

    struct LayoutCase
    {
        const char* name;
        // The main bus comes first and the sidechain second. A row may hold the main bus alone,
        // which is a different layout from one with a disabled sidechain.
        std::vector<Set> inputs;
        Set output;
        bool accepted;
    };

    // GoogleTest finds this by argument lookup and prints the case name when a case fails, instead
    // of the raw bytes of the struct.
    void PrintTo (const LayoutCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class BusLayoutTest : public ProcessorFixture, public ::testing::WithParamInterface<LayoutCase>
    {
    };

    TEST_P (BusLayoutTest, FollowsTheLayoutRule)
    {
        const auto& c = GetParam();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.addArray (c.inputs.data(), (int) c.inputs.size());
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    // GoogleTest allows only letters, digits and underscores in test names, while these names hold
    // spaces, commas and a dot, so they pass through testNameFrom.
    INSTANTIATE_TEST_SUITE_P (
        Layouts, BusLayoutTest,
        ::testing::Values (
            LayoutCase{ "mono, sidechain disabled", { Set::mono(), Set::disabled() }, Set::mono(), true },
            LayoutCase{ "mono, mono sidechain", { Set::mono(), Set::mono() }, Set::mono(), true },
            LayoutCase{ "mono, stereo sidechain", { Set::mono(), Set::stereo() }, Set::mono(), true },
            LayoutCase{ "stereo, stereo sidechain", { Set::stereo(), Set::stereo() }, Set::stereo(), true },
            LayoutCase{ "single mono input bus", { Set::mono() }, Set::mono(), true },
            LayoutCase{ "single stereo input bus", { Set::stereo() }, Set::stereo(), true },
            LayoutCase{ "stereo out, mono in", { Set::mono(), Set::disabled() }, Set::stereo(), false },
            LayoutCase{ "5.1 out", { Set::create5point1(), Set::disabled() }, Set::create5point1(), false },
            LayoutCase{
                "three-channel sidechain", { Set::stereo(), Set::discreteChannels (3) }, Set::stereo(), false }),
        [] (const ::testing::TestParamInfo<LayoutCase>& caseInfo) { return testNameFrom (caseInfo.param.name); });

} // namespace
} // namespace shaper::test
