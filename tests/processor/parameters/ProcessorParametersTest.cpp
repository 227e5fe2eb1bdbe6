/*
 * Tests the processor's parameter layer from the outside: the list a host sees, the look-ups by
 * identifier, the loading of stored state and settings, and what a parameter change sets off. Most
 * tests take a ready processor from the fixture and compare one route to a value with another,
 * such as the tree's raw value with the parameter set's. The silence gate level is shared by the
 * whole process, so the tests that change it set it before each case and put it back at the end.
 * Switches that are read from the environment at construction are tested by running this same
 * executable again as a child and comparing the line it prints.
 */
#include "params/EnvSwitches.h"
#include "params/NodeBank.h"
#include "params/ParamIds.h"
#include "state/Settings.h"
#include "state/SettingsReader.h"
#include "support/AllocationGuard.h"
#include "support/ChildProcess.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace shaper
{
namespace
{
    using ProcessorParameters = test::ProcessorFixture;

    // Settings held in memory, so a case can tell a missing key from a stored value: a missing one
    // returns the caller's default, a stored 0 returns 0.
    struct MapReader : SettingsReader
    {
        int getInt (const juce::String& key, int defaultValue) const override
        {
            const auto found = values.find (key);
            return found != values.end() ? found->second : defaultValue;
        }
        std::map<juce::String, int> values;
    };

    TEST_F (ProcessorParameters, HostSeesTheWholeLayoutAtItsDefaults)
    {
        const auto& list = processor->getParameters();
        // The size depends on a switch: hiding the over-slope lane takes 12 parameters off the
        // list. Adding or removing a parameter means changing both numbers.
        ASSERT_EQ (list.size(), env::hideOverSlopeLane() ? 1840 : 1852);

        for (auto* p : list)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ASSERT_NE (ranged, nullptr);
            // getDefaultValue is normalised to 0..1 while the raw values are in real units, so the
            // default is converted before the comparison. The match is exact, without a tolerance.
            const float expected = ranged->convertFrom0to1 (ranged->getDefaultValue());
            EXPECT_EQ (processor->parameters().getRawParameterValue (ranged->paramID)->load(), expected)
                << ranged->paramID;
            EXPECT_EQ (processor->parameterSet().rawParameterValue (ranged->paramID)->load(), expected)
                << ranged->paramID;
        }

        // Pool lanes carry live names from the start.
        const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
        // The number in the identifier is the number in the title, but the lane's suffix is not
        // its shown name: S reads as Gravity here, and Weight as Amount below.
        EXPECT_EQ (processor->parameters().getParameter ("nodeSlot3S")->getName (128),
                   "Node 3" + dot + "free" + dot + "Gravity");
        EXPECT_EQ (processor->parameters().getParameter ("eqSlot16Weight")->getName (128),
                   "EQ 16" + dot + "free" + dot + "Amount");
        // An unknown identifier gives null, so callers have to check before they load.
        EXPECT_EQ (processor->parameterSet().rawParameterValue ("nope"), nullptr);
    }

    // Every identifier of the list finds, without a tree search, the parameter and the raw value a
    // search of the tree finds; the slot pools' lanes are bound to those; an unknown one finds none.
    TEST_F (ProcessorParameters, FindingInTheTreeByIdentifierAnswersWhatTheTreeAnswers)
    {
        auto& tree = processor->parameters();
        for (auto* p : processor->getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->paramID;
            const auto found = processor->parameterSet().findInTree (id);
            EXPECT_EQ (found.parameter, tree.getParameter (id)) << id;
            EXPECT_EQ (found.raw, tree.getRawParameterValue (id)) << id;
        }
        const auto none = processor->parameterSet().findInTree ("noSuchParameter");
        EXPECT_EQ (none.parameter, nullptr);
        EXPECT_EQ (none.raw, nullptr);

        // The const view selects the const overload of pools(), so this walk only reads the
        // bindings.
        const auto& pools = std::as_const (*processor).pools();
        for (const auto* pool : { &pools.eqPool(), &pools.nodePool(), &pools.segmentPool() })
            for (int slot = 0; slot < pool->slotCount(); ++slot)
                for (int lane = 0; lane < pool->laneCount(); ++lane)
                {
                    const auto id = pool->parameterId (slot, lane);
                    // Null is ruled out first, because an unbound lane and a failed tree search
                    // would compare equal on the next line.
                    ASSERT_NE (pool->laneParameter (slot, lane), nullptr) << id;
                    EXPECT_EQ (pool->laneParameter (slot, lane), tree.getParameter (id)) << id;
                    EXPECT_EQ (pool->rawValue (slot, lane), tree.getRawParameterValue (id)) << id;
                }
    }

    // A stored state whose parameter entries hold ids that are no texts or values that are no
    // finite numbers loads the rest: those parameters keep to their defaults, and nothing reaches
    // a conversion that is undefined for it.
    TEST_F (ProcessorParameters, StateEntriesOfAnotherKindLoadAsDefaults)
    {
        // These four are moved off their defaults before the load. A load that merely skipped
        // their bad entries would leave them at 0.25, and the check at the end would catch it.
        const char* unreadable[] = { "inGain", "outGain", "morphY", "c1r1_drive" };
        for (const char* id : unreadable)
            processor->parameters().getParameter (id)->setValueNotifyingHost (0.25f); // off the default
        // Copied after the move, so the state holds an entry for each of the four that setValue
        // can then spoil.
        auto params = processor->parameters().copyState();
        // A failed ASSERT leaves only this lambda, not the test, so later steps still run after a
        // missing entry.
        const auto setValue = [&params] (const char* id, const juce::var& value)
        {
            auto child = params.getChildWithProperty ("id", id);
            ASSERT_TRUE (child.isValid()) << id;
            child.setProperty ("value", value, nullptr);
        };
        // Stored in real units, as 50 and not 0.5. Reading it back as 50 proves that the bad
        // entries did not stop the rest from loading.
        setValue ("mix", 50.0); // the one readable change
        setValue ("inGain", std::numeric_limits<double>::quiet_NaN());
        // Finite as a double but far above the largest float, about 3.4e38, so a plain cast to
        // float would be undefined.
        setValue ("outGain", 1.0e300);
        // Text that looks like a number still counts as unreadable: the default is expected, not a
        // parsed 1.
        setValue ("morphY", "1");
        setValue ("c1r1_drive", juce::var (juce::MemoryBlock (4)));
        for (const juce::var& id : { juce::var (std::numeric_limits<double>::quiet_NaN()),
                                     juce::var (std::numeric_limits<double>::infinity()),
                                     juce::var (std::numeric_limits<juce::int64>::max()) })
        {
            // These entries come on top of the regular ones and carry a readable value, so the
            // identifier is the only thing wrong with them.
            juce::ValueTree odd ("PARAM");
            odd.setProperty ("id", id, nullptr);
            odd.setProperty ("value", 1.0, nullptr);
            params.appendChild (odd, nullptr);
        }
        juce::ValueTree root ("ZEMRA");
        root.setProperty ("version", 4, nullptr);
        root.appendChild (params, nullptr);
        // The binary form keeps the type of each property. XML would turn the numbers and the
        // block into text, and the load would no longer meet the odd kinds.
        juce::MemoryOutputStream stream;
        root.writeToStream (stream);

        processor->setStateInformation (stream.getData(), (int) stream.getDataSize());

        EXPECT_EQ (processor->parameters().getRawParameterValue ("mix")->load(), 50.0f);
        for (const char* id : unreadable)
        {
            auto* ranged = processor->parameters().getParameter (id);
            ASSERT_NE (ranged, nullptr) << id;
            EXPECT_EQ (processor->parameters().getRawParameterValue (id)->load(),
                       ranged->convertFrom0to1 (ranged->getDefaultValue()))
                << id;
        }
        // Sweeps the whole list, since an entry with an odd identifier could have ended up in a
        // parameter other than the four above.
        for (auto* p : processor->getParameters())
            ASSERT_TRUE (std::isfinite (p->getValue()));
    }

    // Node numbers in identifiers run from 1 to 12 while the banks count from 0. Numbers 13 and 0
    // therefore find nothing, and node 12 is index 11 in its bank.
    TEST_F (ProcessorParameters, EqNodeParametersAppearOnFirstLookup)
    {
        EXPECT_EQ (processor->eqNodes().findEqNodeParameter ("c2r1_eqNode13Gain"), nullptr);
        EXPECT_EQ (processor->eqNodes().findEqNodeParameter ("c2r1_eqNode0Gain"), nullptr);

        // A leading zero is accepted on look-up, but the parameter found carries the plain
        // identifier. Both spellings lead to the same object, not to two parameters for one node.
        auto* gain = processor->eqNodes().findEqNodeParameter ("c2r1_eqNode01Gain");
        ASSERT_NE (gain, nullptr);
        EXPECT_EQ (gain->paramID, "c2r1_eqNode1Gain");
        EXPECT_EQ (processor->eqNodes().findEqNodeParameter ("c2r1_eqNode1Gain"), gain);

        auto* preWeight = processor->eqNodes().findEqNodeParameter ("c1r2_pre_eqNode12Weight");
        ASSERT_NE (preWeight, nullptr);
        preWeight->setValueNotifyingHost (0.25f);
        // The pre-EQ banks follow the twelve regular ones, so c1r2 with bank 6 has its pre bank at
        // 18. Weight is field 18 of a node, and a normalised 0.25 reads back as 0.25.
        EXPECT_NEAR (processor->eqNodes().eqNodeBank (6 + 12).value (11, 18), 0.25f, 1.0e-4f);
        EXPECT_FLOAT_EQ (processor->eqNodes().eqNodeBank (4).value (7, 1), 1000.0f) << "nodes 5-12 default to 1000 Hz";
    }

    // Applies settings directly to a built processor. The gate is stored in dB and becomes
    // 10^(dB/20): -60 gives 0.001 and 0 gives 1. A level of -200 would give 1e-10 but stops at
    // 1e-8, which is -160 dB. A positive level or a missing key changes nothing.
    TEST_F (ProcessorParameters, SilenceGateAndDefaultQualitySettings)
    {
        struct GateCase
        {
            int stored;
            bool present;
            float threshold;
        };
        // The first and fourth cases both hold 0 and differ only in whether the key is present,
        // which separates a missing setting from a stored 0 dB.
        for (const auto& c :
             { GateCase{ 0, false, 1.0e-5f }, GateCase{ 5, true, 1.0e-5f }, GateCase{ -200, true, 1.0e-8f },
               GateCase{ 0, true, 1.0f }, GateCase{ -60, true, 0.001f } })
        {
            // The level is static and outlives each case. Without this reset the case that stores
            // 5 would not show that the level was left alone.
            ShaperAudioProcessor::setSilenceGateThreshold (1.0e-5f);
            MapReader reader;
            if (c.present)
                reader.values["silenceGateDb"] = c.stored;
            processor->parameterSet().applyConstructionSettings (reader);
            EXPECT_NEAR (ShaperAudioProcessor::silenceGateThreshold(), c.threshold, c.threshold * 1.0e-4f) << c.stored;
        }
        ShaperAudioProcessor::setSilenceGateThreshold (1.0e-5f);

        auto* quality = processor->parameters().getParameter ("quality");
        struct QualityCase
        {
            int stored;
            int index;
        };
        // This is no plain clamp: a stored 8 gives index 4, while 99 gives index 7.
        for (const auto& c : { QualityCase{ 8, 4 }, QualityCase{ -1, 4 }, QualityCase{ 0, 0 }, QualityCase{ 7, 7 },
                               QualityCase{ 99, 7 } })
        {
            MapReader reader;
            reader.values["defaultQuality"] = c.stored;
            processor->parameterSet().applyConstructionSettings (reader);
            // The parameter holds a normalised value, so it is converted back to an index before
            // comparing.
            EXPECT_EQ ((int) quality->convertFrom0to1 (quality->getValue()), c.index) << c.stored;
        }
    }

    // Goes through createPluginFilter and the settings file instead of an in-memory reader, so it
    // also covers that construction applies the setting at all.
    TEST_F (ProcessorParameters, ABuiltProcessorTakesTheStoredGateAndKeepsTheLevelForAPositiveOne)
    {
        // Through the settings file, as a processor is built: a level at or below 0 dB is taken; a
        // positive one (only a hand edit writes it) leaves the process-wide level where it is.
        struct Case
        {
            const char* stored;
            float threshold;
        };
        // About 0.00316, a level that none of the stored values produces, so finding it afterwards
        // means it was kept.
        const float held = std::pow (10.0f, -50.0f / 20.0f);
        for (const auto c : { Case{ "5", held }, Case{ "-60", 0.001f }, Case{ "0", 1.0f }, Case{ "-200", 1.0e-8f } })
        {
            ShaperAudioProcessor::setSilenceGateDb (-50.0f);
            // Removes what the previous case wrote, so each build sees only its own entry.
            settings::settingsFile().deleteFile();
            settings::setString ("silenceGateDb", c.stored);
            std::unique_ptr<ShaperAudioProcessor> built (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            EXPECT_NEAR (ShaperAudioProcessor::silenceGateThreshold(), c.threshold, c.threshold * 1.0e-4f) << c.stored;
        }
        settings::settingsFile().deleteFile();
        // -100 dB is the same 1e-5 that the silence gate test above leaves behind.
        ShaperAudioProcessor::setSilenceGateDb (-100.0f);
    }

    // Covers one parameter from each of several families, since a change in each may reach
    // different listeners.
    TEST_F (ProcessorParameters, ParameterListenersAllocateNothing)
    {
        const char* watched[]{
            "inDpEqN2Freq", "c3r2_chanAng", "c1r1_drive", "nodeSlot2X", "c2r1_symWarp", "col4_bands"
        };
        // One change of each before the guard starts, so that work done only on a first change is
        // not counted.
        for (const char* id : watched)
            processor->parameters().getParameter (id)->setValueNotifyingHost (0.1f);

        const test::ScopedAllocationGuard guard;
        // Runs from 0 to 15/16, so each round passes a new normalised value: 96 changes in all for
        // the six parameters.
        for (int i = 0; i < 16; ++i)
            for (const char* id : watched)
                processor->parameters().getParameter (id)->setValueNotifyingHost ((float) i / 16.0f);
        EXPECT_EQ (guard.count(), 0u);
    }

    // The flag stays set until it is cleared, so it is cleared before each change to tie the
    // result to that change alone. Drive is the counter-example: it must leave the EQ untouched.
    TEST_F (ProcessorParameters, DetailEqAndChannelAngleMarkTheEqDirty)
    {
        processor->audioEngine().stageEqEngines().clearEqDirtyForTesting();
        EXPECT_FALSE (processor->audioEngine().stageEqEngines().isEqDirty());
        processor->parameters().getParameter ("outDpEqN3Q")->setValueNotifyingHost (0.4f);
        EXPECT_TRUE (processor->audioEngine().stageEqEngines().isEqDirty());
        processor->audioEngine().stageEqEngines().clearEqDirtyForTesting();
        processor->parameters().getParameter ("c1r1_chanAng")->setValueNotifyingHost (0.4f);
        EXPECT_TRUE (processor->audioEngine().stageEqEngines().isEqDirty());
        processor->audioEngine().stageEqEngines().clearEqDirtyForTesting();
        processor->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.4f);
        EXPECT_FALSE (processor->audioEngine().stageEqEngines().isEqDirty());
    }

    // The construction-time switches are read per constructor (or once per process), so each
    // combination runs in a child process.
    constexpr const char* childMarker = "SHAPER_PROCESSOR_SWITCH_CHILD";

    // In a normal run this skips itself, as the marker is only set by the parent. The printed line
    // is a contract with the expected reports below, so a change to its wording or order has to be
    // made in both places.
    TEST (ProcessorSwitchesChild, ReportsTheSwitches)
    {
        if (std::getenv (childMarker) == nullptr)
            GTEST_SKIP() << "runs only as a child of ProcessorSwitches";
        std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        std::printf ("SWITCHES tickGrid=%d legacyGate=%d legacySmoothing=%d slideRead=%d\n",
                     processor->parameterSet().isTickGridOn() ? 1 : 0,
                     processor->parameterSet().usesLegacyIdleGate() ? 1 : 0,
                     processor->parameterSet().usesLegacySmoothing() ? 1 : 0,
                     processor->curveBridge().slideReadEnabled() ? 1 : 0);
    }

    // Runs this executable again with only the child test selected. The switches are first removed
    // from the environment, so values inherited from the shell cannot leak into a case, and env
    // needs those -u options ahead of the assignments. The quotes keep a path with spaces in one
    // piece. The expected reports leave out the "SWITCHES " prefix.
    juce::String runSwitchChild (const juce::String& assignments)
    {
        const auto exe = test::thisExecutable();
        const juce::String command = "env -u ZEMRA_TICK_GRID_OFF -u ZEMRA_DIAG_LEGACY_IDLE_GATE -u "
                                     "ZEMRA_DIAG_LEGACY_SMOOTHING -u ZEMRA_SLIDE_READ " +
                                     juce::String (childMarker) + "=1 " + assignments + " '" + exe +
                                     "' --gtest_filter=ProcessorSwitchesChild.ReportsTheSwitches 2>&1";
        return test::runChildReport (command, "SWITCHES ");
    }

    // The switches read their values by different rules. The tick grid goes off as soon as its
    // variable exists, even as 0 or empty. The legacy switches and the slide read look at the
    // value: 1, 10 and 1x turn them on, while 0, yes and true do not.
    TEST (ProcessorSwitches, ValueRulesOfTheConstructionSwitches)
    {
        struct Case
        {
            const char* assignments;
            const char* report;
        };
        const Case cases[]{
            { "", "tickGrid=1 legacyGate=0 legacySmoothing=0 slideRead=0" },
            { "ZEMRA_TICK_GRID_OFF=0", "tickGrid=0 legacyGate=0 legacySmoothing=0 slideRead=0" },
            { "ZEMRA_TICK_GRID_OFF=", "tickGrid=0 legacyGate=0 legacySmoothing=0 slideRead=0" },
            { "ZEMRA_DIAG_LEGACY_IDLE_GATE=0 ZEMRA_DIAG_LEGACY_SMOOTHING=yes",
              "tickGrid=1 legacyGate=0 legacySmoothing=0 slideRead=0" },
            { "ZEMRA_DIAG_LEGACY_IDLE_GATE=1 ZEMRA_DIAG_LEGACY_SMOOTHING=10",
              "tickGrid=1 legacyGate=1 legacySmoothing=1 slideRead=0" },
            { "ZEMRA_SLIDE_READ=1x", "tickGrid=1 legacyGate=0 legacySmoothing=0 slideRead=1" },
            { "ZEMRA_SLIDE_READ=true", "tickGrid=1 legacyGate=0 legacySmoothing=0 slideRead=0" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (runSwitchChild (c.assignments), juce::String (c.report)) << c.assignments;
    }
} // namespace
} // namespace shaper
