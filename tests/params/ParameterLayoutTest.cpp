/*
 * Pins down the parameter layout as a host sees it: order, identifiers, ranges, defaults, texts
 * and groups. listLayout turns the built layout into tab-separated lines, which one test compares
 * with a stored listing or, on request, writes to it. The other tests check chosen positions,
 * counts and orders directly and need no fixture. Two environment switches make the tests of the
 * listing and of the positions skip themselves.
 */
#include "LayoutTestHost.h"

#include "params/PadLaneParam.h"
#include "params/ParamIds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace shaper
{
namespace
{
    juce::String number (double value)
    {
        // Nine significant digits are enough to tell any two floats apart, so a change in the last
        // bit shows in the listing. 0.71f becomes 0.709999979, while 100 stays 100.
        char text[40] = {};
        std::snprintf (text, sizeof (text), "%.9g", value);
        return text;
    }

    juce::String kindOf (const juce::AudioProcessorParameter& parameter)
    {
        // The pad-lane check comes first, so a LaneParam is named as such even if it also matches
        // a class below. What matches none is listed as float.
        if (dynamic_cast<const padlane::LaneParam*> (&parameter) != nullptr)
            return "padLane";
        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
            return "bool";
        if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
            return "choice";
        if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
            return "int";
        return "float";
    }

    /** One line per parameter: everything a host sees of it, plus the text of its default. */
    juce::StringArray listLayout (const test::LayoutTestHost& host)
    {
        const auto paths = host.groupPaths();
        juce::StringArray lines;
        // These fourteen headings have to stay in the order of the fields joined below.
        lines.add (
            "index\tid\tname\tkind\tstart\tend\tinterval\tskew\tdefault\tautomatable\tmeta\tlabel\tdefaultText\tgroup");

        const auto& parameters = host.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto* p = dynamic_cast<const juce::RangedAudioParameter*> (parameters[i]);
            if (p == nullptr)
                continue;

            const auto& range = p->getNormalisableRange();
            // at throws for a missing key, so count is asked first, and a parameter outside the
            // groups gets an empty path.
            const auto path = paths.count (p) > 0 ? paths.at (p) : juce::String();
            lines.add (juce::StringArray{ juce::String (i), p->paramID, p->getName (1024), kindOf (*p),
                                          number (range.start), number (range.end), number (range.interval),
                                          number (range.skew), number (range.convertFrom0to1 (p->getDefaultValue())),
                                          p->isAutomatable() ? "1" : "0", p->isMetaParameter() ? "1" : "0",
                                          p->getLabel(), p->getText (p->getDefaultValue(), 1024), path }
                           .joinIntoString ("\t"));
        }

        return lines;
    }

    juce::File fixtureFile()
    {
        return juce::File (SHAPER_PARAMS_FIXTURE_DIR).getChildFile ("parameter_layout.tsv");
    }

    bool switchesAreDefault()
    {
        // Only the presence of a variable counts, so even a value of 0 marks the layout as not
        // default.
        return std::getenv ("ZEMRA_HIDE_OVER_SLOPE_LANE") == nullptr &&
               std::getenv ("ZEMRA_HIDE_NODE_TAPER_LANE") == nullptr;
    }

    TEST (ParameterLayout, MatchesTheReviewedListing)
    {
        if (!switchesAreDefault())
            GTEST_SKIP() << "the listing is of the default build";

        test::LayoutTestHost host;
        const auto lines = listLayout (host);

        // With this variable set the listing is rewritten and the test is skipped, so such a run
        // proves nothing about the layout.
        if (std::getenv ("SHAPER_UPDATE_GOLDEN") != nullptr)
        {
            fixtureFile().replaceWithText (lines.joinIntoString ("\n") + "\n");
            GTEST_SKIP() << "rewrote " << fixtureFile().getFullPathName();
        }

        juce::StringArray expected;
        expected.addLines (fixtureFile().loadFileAsString());
        // The file ends in a newline, and empty strings are dropped so that the counts can match.
        // No listed line is empty, as each has its tabs.
        expected.removeEmptyStrings();

        ASSERT_EQ (lines.size(), expected.size());
        int mismatches = 0;
        for (int i = 0; i < lines.size() && mismatches < 20; ++i)
            if (lines[i] != expected[i])
            {
                ++mismatches;
                ADD_FAILURE() << "line " << i << "\n  built:    " << lines[i] << "\n  expected: " << expected[i];
            }
    }

    TEST (ParameterLayout, KeyPositionsCountsAndGroups)
    {
        if (!switchesAreDefault())
            GTEST_SKIP();

        test::LayoutTestHost host;
        const auto& parameters = host.getParameters();
        ASSERT_EQ (parameters.size(), 1852);

        auto idAt = [&] (int index) { return dynamic_cast<juce::RangedAudioParameter*> (parameters[index])->paramID; };
        EXPECT_EQ (idAt (0), "inGain");
        EXPECT_EQ (idAt (26), "osFactor");
        EXPECT_EQ (idAt (118), "lutInterp");
        EXPECT_EQ (idAt (195), "c1r1_nodeCount");
        // The gaps between the pools are slots times lanes: 358 to 662 is 16 x 19 = 304, 662 to
        // 790 is 16 x 8 = 128, 790 to 870 is 8 x 10 = 80. The pad lanes fill the 960 places up to
        // 1830.
        EXPECT_EQ (idAt (358), "eqSlot1Gain");
        EXPECT_EQ (idAt (662), "nodeSlot1X");
        EXPECT_EQ (idAt (790), "segSlot1BX");
        EXPECT_EQ (idAt (870), "padLane0_0A0");
        EXPECT_EQ (idAt (1830), "s1r1_to_bus");
        EXPECT_EQ (idAt (1839), "in_bus");
        EXPECT_EQ (idAt (1851), "c4r3_overSlope");

        std::set<juce::String> ids;
        for (auto* p : parameters)
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ASSERT_NE (ranged, nullptr);
            EXPECT_TRUE (ids.insert (ranged->paramID).second) << "duplicate " << ranged->paramID;
            EXPECT_EQ (ranged->getVersionHint(), 1) << ranged->paramID;
            // Column 3 uses identifiers without a prefix, such as bands, so no name may begin with
            // col3_.
            EXPECT_FALSE (ranged->paramID.startsWith ("col3_")) << ranged->paramID;
        }

        // Twelve stage groups with two subgroups each, three pool groups and the pad-lane group.
        int stageGroups = 0;
        juce::StringArray topGroups;
        // A node holds either a group or a single parameter, and getGroup returns null for the
        // latter, so ungrouped parameters are passed over.
        for (const auto* node : host.getParameterTree())
            if (const auto* group = node->getGroup())
            {
                topGroups.add (group->getID());
                if (group->getSubgroups (false).size() == 2)
                    ++stageGroups;
            }
        EXPECT_EQ (stageGroups, 12);
        EXPECT_EQ (topGroups.joinIntoString (","),
                   "c2r1,c3r1,c3r2,c3r3,c4r1,c1r1,c1r2,c1r3,c2r2,c2r3,c4r2,c4r3,eqSlots,nodeSlots,segSlots,padLanes");
    }

    TEST (ParameterLayout, DetailEqIdentifierListIsNotLayoutOrder)
    {
        const auto ids = detailEqParamIds();
        ASSERT_EQ (ids.size(), 24);
        // Three fields per node put the second node at entry 3, and within a node the order is
        // gain, frequency, Q.
        EXPECT_EQ (ids[3], "inDpEqN2Gain");
        EXPECT_EQ (ids[4], "inDpEqN2Freq");
        EXPECT_EQ (ids[23], "outDpEqN4Q");

        test::LayoutTestHost host;
        auto* freq = host.tree.getParameter ("inDpEqN2Freq");
        auto* gain = host.tree.getParameter ("inDpEqN2Gain");
        ASSERT_NE (freq, nullptr);
        ASSERT_NE (gain, nullptr);
        // In the layout the frequency comes before the gain, so the list has to be matched by
        // identifier and not by position.
        EXPECT_LT (freq->getParameterIndex(), gain->getParameterIndex());

        // Node 4's frequency is skewed around 1500 Hz while defaulting to 6000 Hz.
        auto* node4 = host.tree.getParameter ("outDpEqN4Freq");
        EXPECT_NEAR (node4->convertFrom0to1 (0.5f), 1500.0f, 1.0f);
        EXPECT_FLOAT_EQ (node4->convertFrom0to1 (node4->getDefaultValue()), 6000.0f);
    }
} // namespace
} // namespace shaper
