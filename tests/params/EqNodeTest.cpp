/*
 * Covers the data behind the EQ nodes: field ranges, the table of defaults and snapping, id
 * building and parsing, the lazily made parameters of a NodeBank, and the trees that store node
 * values. A theme throughout is bad input, which must end as a legal value, a skipped entry or a
 * refused parse. The bank tests share a fixture whose recording owner logs the bank's callbacks,
 * while the range and column id tests need no fixture.
 */
#include "eqkit/TypeLimits.h"
#include "params/EqFields.h"
#include "params/EqNodeOwner.h"
#include "params/NodeBank.h"
#include "params/ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace shaper::eqnode
{
namespace
{
    // Field positions within a node. They index the value arrays as node * numFields + field, so
    // they have to follow the table's order.
    constexpr int gain = 0, freq = 1, q = 2, type = 3, enabled = 10, weight = 18;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Keeps the callbacks in the order they arrive. For motions only the old and new value are
    // kept, and for gestures only whether one starts or ends.
    struct RecordingOwner : Owner
    {
        void eqNodeFieldChanged (int side, int node, int field) override { changes.push_back ({ side, node, field }); }
        void eqNodeGesture (int, int, int, bool starting) override { gestures.push_back (starting); }
        void eqNodeMotion (int, int, int, float oldValue, float newValue) override
        {
            motions.push_back ({ oldValue, newValue });
        }

        std::vector<std::array<int, 3>> changes;
        std::vector<bool> gestures;
        std::vector<std::pair<float, float>> motions;
    };

    class EqNodeTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            table.build();
            // Side 12 is the first of the pre sides, so parameter ids here start with "c2r1_pre_"
            // and reported changes carry 12.
            bank.bind (&table, &owner, 12);
            bank.resetToDefaults();
        }

        EqFieldTable table;
        RecordingOwner owner;
        NodeBank bank;
    };

    TEST (EqFields, RangesAndPresets)
    {
        const auto g = eqfields::gainRange();
        // 0 dB sits at the centre, and input beyond 30 dB is clamped to the end of the range.
        EXPECT_FLOAT_EQ (g.convertTo0to1 (0.0f), 0.5f);
        EXPECT_FLOAT_EQ (g.convertTo0to1 (30.0f), 1.0f);
        EXPECT_FLOAT_EQ (g.convertTo0to1 (-30.0f), 0.0f);
        EXPECT_FLOAT_EQ (g.convertTo0to1 (45.0f), 1.0f);
        EXPECT_FLOAT_EQ (g.convertFrom0to1 (0.5f), 0.0f);
        // Converting back does not round to the 0.1 dB step, as 9.9997 shows; snapToLegalValue
        // does that separately.
        EXPECT_NEAR (g.convertFrom0to1 (0.75f), 9.9997f, 1.0e-3f);
        EXPECT_NEAR (g.snapToLegalValue (12.34f), 12.3f, 1.0e-5f);
        EXPECT_FLOAT_EQ (g.snapToLegalValue (40.0f), 30.0f);

        const auto qr = eqfields::qRange (eqfields::fallbackQRange (1));
        EXPECT_FLOAT_EQ (qr.start, 0.025f);
        EXPECT_FLOAT_EQ (qr.end, 40.0f);
        // A Q of 1 lies in the middle because it is the geometric centre of the range: 0.025 * 40
        // = 1.
        EXPECT_NEAR (qr.convertTo0to1 (1.0f), 0.5f, 1.0e-6f);
        EXPECT_FLOAT_EQ (qr.convertTo0to1 (100.0f), 1.0f);
        EXPECT_FLOAT_EQ (qr.convertTo0to1 (0.025f), 0.0f);

        // The argument is the frequency that lands at position 0.5; the ends stay at 20 and 20000
        // Hz.
        const auto f = eqfields::freqRange (4000.0f);
        EXPECT_NEAR (f.convertTo0to1 (4000.0f), 0.5f, 1.0e-5f);
        EXPECT_FLOAT_EQ (f.convertTo0to1 (20.0f), 0.0f);
        EXPECT_FLOAT_EQ (f.convertTo0to1 (20000.0f), 1.0f);

        EXPECT_EQ (eqfields::makeFieldSpec (2, type).defaultValue, 0.0f);
        EXPECT_EQ (eqfields::makeFieldSpec (0, type).defaultValue, 1.0f);
        EXPECT_EQ (eqfields::makeFieldSpec (3, freq).defaultValue, 6000.0f);
        // The middle of the range and the default are independent: node 3 starts at 6000 Hz, but
        // its midpoint is 1500 Hz.
        EXPECT_NEAR (eqfields::makeFieldSpec (3, freq).range.convertFrom0to1 (0.5f), 1500.0f, 0.1f);
        EXPECT_EQ (eqfields::fieldCaption (25), "Amount");
        // A negative index still gives a caption, the one of field 0.
        EXPECT_EQ (eqfields::fieldCaption (-3), "Gain");
        EXPECT_EQ (eqfields::nodePreset (7), 1);

        auto proto = eqfields::makeFieldPrototype (1, enabled);
        // A switch field has to come out as a real bool parameter, not as a float limited to 0 and
        // 1.
        ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (proto.get()), nullptr);
        EXPECT_EQ (proto->paramID, "proto1Enabled");
        EXPECT_EQ (proto->getName (64), "proto Enabled");
        EXPECT_EQ (proto->getDefaultValue(), 0.0f);
        EXPECT_EQ (eqfields::makeFieldPrototype (0, gain)->getLabel(), "dB");

        EXPECT_EQ (eqfields::typeNames()[12], "Diode");
        EXPECT_EQ (eqfields::typeNames()[15], "VowelBell");
        EXPECT_EQ (eqfields::typeNames()[16], "-");
        EXPECT_EQ (eqfields::typeNames().size(), 64);
        EXPECT_EQ (eqfields::structureNames().size(), 8);
        EXPECT_EQ (eqkit::typeLimits (63).qCode, 3);
        EXPECT_EQ (eqkit::typeLimits (8).qCode, 3);
    }

    TEST_F (EqNodeTest, TableDefaultsAndSnapping)
    {
        EXPECT_NEAR (table.entry (1, freq).defaultValue, 4000.0f, 0.01f);
        for (int node = 4; node < numNodes; ++node)
            EXPECT_NEAR (table.entry (node, freq).defaultValue, 1000.0f, 0.01f) << node;
        EXPECT_EQ (table.entry (0, type).defaultValue, 1.0f);
        EXPECT_EQ (table.entry (0, type).kind, choiceField);
        EXPECT_EQ (table.entry (0, enabled).kind, switchField);

        // With steps of 0.1 dB, 0.04 rounds to 0, so it also counts as the default in the next
        // check.
        EXPECT_FLOAT_EQ (table.snap (0, gain, 0.04f), 0.0f);
        EXPECT_TRUE (table.isDefault (0, gain, 0.04f));
        EXPECT_FLOAT_EQ (table.snap (0, gain, 100.0f), 30.0f);
        EXPECT_FLOAT_EQ (table.snap (0, type, 2.6f), 3.0f);
        // Exactly half way turns the switch on.
        EXPECT_FLOAT_EQ (table.snap (0, enabled, 0.5f), 1.0f);
        EXPECT_FLOAT_EQ (table.snap (0, q, nan), table.entry (0, q).defaultValue);
        EXPECT_FLOAT_EQ (table.snap (0, weight, std::numeric_limits<float>::infinity()), 1.0f);
        // snap() turns NaN into the default, yet isDefault() must not call NaN a default. It
        // therefore cannot be replaced by a plain comparison of snapped values.
        EXPECT_FALSE (table.isDefault (0, q, nan));
    }

    TEST_F (EqNodeTest, IdentifiersBuildAndParse)
    {
        // Nodes count from 0 in code and from 1 in ids, so node 2 reads eqNode3. Sides from 12
        // upward are the pre sides: 18 is the pre side of 18 - 12 = 6, which is c1r2.
        EXPECT_EQ (nodeParamId (0, 2, freq), "c2r1_eqNode3Freq");
        EXPECT_EQ (nodeParamId (12, 3, type), "c2r1_pre_eqNode4Type");
        EXPECT_EQ (nodeParamId (18, 11, weight), "c1r2_pre_eqNode12Weight");
        EXPECT_EQ (nodeParamName (0, 2, freq), "c2r1_ EQ node 3 Freq");
        EXPECT_EQ (nodeParamName (18, 11, weight), "c1r2_ pre EQ node 12 Weight");
        EXPECT_EQ (fieldIndex ("Weight"), 18);
        // Field names are matched with their case, so "gain" is not found.
        EXPECT_EQ (fieldIndex ("gain"), -1);

        struct Case
        {
            const char* id;
            int side, node, field;
        };
        // Leading zeros are accepted up to three digits in total: "012" is node 11. The four
        // digits of "0001" are refused further down.
        for (const auto& c : { Case{ "c2r1_eqNode01Gain", 0, 0, 0 }, Case{ "c2r1_pre_eqNode12Weight", 12, 11, 18 },
                               Case{ "c4r3_eqNode7BlendType", 11, 6, 12 }, Case{ "c2r1_eqNode012Q", 0, 11, 2 } })
        {
            int side = -1, node = -1, field = -1;
            ASSERT_TRUE (parseEqNodeParamId (c.id, side, node, field)) << c.id;
            EXPECT_EQ (side, c.side) << c.id;
            EXPECT_EQ (node, c.node) << c.id;
            EXPECT_EQ (field, c.field) << c.id;
        }

        // Covers node numbers 0 and 13 just outside 1 to 12, a missing number, a field in the
        // wrong case, a missing or doubled prefix part, a trailing space, a column that does not
        // exist and an empty id.
        for (const char* bad :
             { "c2r1_eqNode0Gain", "c2r1_eqNode13Gain", "c2r1_eqNodeGain", "c2r1_eqNode1gain", "eqNode1Gain",
               "c2r1_eqNode0001Gain", "c2r1_pre_pre_eqNode1Gain", "c2r1_eqNode1Gain ", "c5r1_eqNode1Gain", "" })
        {
            // 77 is no valid index, so finding it again afterwards shows that a refused id left
            // side alone.
            int side = 77, node = 77, field = 77;
            EXPECT_FALSE (parseEqNodeParamId (bad, side, node, field)) << bad;
            EXPECT_EQ (side, 77) << bad;
        }
    }

    TEST_F (EqNodeTest, ParametersAreCreatedLazilyAndStoreLegalValues)
    {
        EXPECT_FALSE (bank.hasParameters());
        auto* p = bank.parameter (2, enabled);
        ASSERT_NE (p, nullptr);
        EXPECT_TRUE (bank.hasParameters());
        EXPECT_EQ (p->paramID, "c2r1_pre_eqNode3Enabled");
        // A second lookup returns the same object, so callers may hold on to the pointer while the
        // bank lives.
        EXPECT_EQ (bank.parameter (2, enabled), p);
        EXPECT_TRUE (p->isBoolean());

        // 0.5 snaps to on, and the one call must yield exactly one motion, from 0 to 1, and one
        // change.
        p->setValueNotifyingHost (0.5f);
        EXPECT_EQ (bank.value (2, enabled), 1.0f);
        ASSERT_EQ (owner.motions.size(), 1u);
        EXPECT_EQ (owner.motions[0], std::make_pair (0.0f, 1.0f));
        ASSERT_EQ (owner.changes.size(), 1u);
        EXPECT_EQ (owner.changes[0], (std::array<int, 3>{ 12, 2, enabled }));

        auto* g = bank.parameter (0, gain);
        g->setValueNotifyingHost (0.75f);
        // Position 0.75 converts to about 9.9997 dB, which the bank then stores as 10.0.
        EXPECT_NEAR (bank.value (0, gain), 10.0f, 1.0e-5f) << "snapped to 0.1 dB";
        g->setValue (nan);
        EXPECT_EQ (bank.value (0, gain), 0.0f) << "non-finite input gives the default";
        EXPECT_EQ (g->getLabel(), "dB");
        // Node 0 defaults to type 1, and the text is that choice's name instead of its number.
        EXPECT_EQ (bank.parameter (0, type)->getText (bank.parameter (0, type)->getValue(), 32), "LowShelf");
        // The last node is 11, and an index past it gives null.
        EXPECT_EQ (bank.parameter (12, 0), nullptr);
    }

    TEST_F (EqNodeTest, GestureDepthNeverGoesBelowZero)
    {
        auto* p = bank.parameter (4, q);
        // An end without a begin must leave the depth at 0. Were it to drop to -1, the two begins
        // and one end that follow would give 0 instead of 1.
        p->endGesture();
        EXPECT_EQ (bank.gestureDepthOf (4), 0);
        p->beginGesture();
        p->beginGesture();
        p->endGesture();
        EXPECT_EQ (bank.gestureDepthOf (4), 1);
        // The owner hears of all four calls, including the unmatched end.
        EXPECT_EQ (owner.gestures.size(), 4u);
    }

    // Eight threads race to make the first lookup. Each writes only its own slot of a vector sized
    // beforehand, and the slots are read after all joins, so the test itself adds no data race.
    TEST_F (EqNodeTest, ConcurrentFirstLookupsCreateOneSet)
    {
        std::vector<EqNodeParam*> seen (8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back ([&, i] { seen[i] = bank.parameter (5, weight); });
        for (auto& t : threads)
            t.join();
        for (auto* p : seen)
            EXPECT_EQ (p, seen[0]);
    }

    TEST_F (EqNodeTest, TreesWriteOnlyWhatDiffersAndReadSafely)
    {
        // With all values at their defaults there is nothing to store, and the result is an
        // invalid tree, not an empty one.
        EXPECT_FALSE (writeEqNodes (bank.values, table, 12).isValid());

        bank.value (3, gain) = 0.04f;
        EXPECT_FALSE (writeEqNodes (bank.values, table, 12).isValid()) << "0.04 dB snaps to the default";

        bank.value (3, gain) = 6.0f;
        bank.value (7, freq) = 2000.0f;
        const auto tree = writeEqNodes (bank.values, table, 12);
        ASSERT_TRUE (tree.isValid());
        EXPECT_EQ ((int) tree["stage"], 0);
        EXPECT_EQ ((int) tree["pre"], 1);
        ASSERT_EQ (tree.getNumChildren(), 2);
        EXPECT_EQ ((int) tree.getChild (0)["i"], 3);
        // The node index "i" plus the one field that differs.
        EXPECT_EQ (tree.getChild (0).getNumProperties(), 2);

        std::array<float, numNodeValues> read{};
        readEqNodes (read, table, tree);
        EXPECT_EQ (read, plainValues (bank.values));

        // One tree of odd children. Gain 100 is clamped to 30 and the NaN gives the default, while
        // an index of 12, no index, the type "X", an unknown field and plain text must do no harm.
        juce::ValueTree odd ("EQNODES");
        auto child = [&] (const juce::var& i, const char* field, const juce::var& value, const char* childType = "N")
        {
            juce::ValueTree c (childType);
            if (!i.isVoid())
                c.setProperty ("i", i, nullptr);
            c.setProperty (field, value, nullptr);
            odd.appendChild (c, nullptr);
        };
        child (1, "Gain", 100.0);
        child (2, "Q", std::numeric_limits<double>::quiet_NaN());
        child (12, "Gain", 3.0);
        child ({}, "Gain", 3.0);
        child (4, "Gain", 3.0, "X");
        child (5, "Bogus", 3.0);
        child (6, "Freq", "not a number");
        // The array still holds the values of the previous read, so anything the reader failed to
        // overwrite would show up here, such as the 6 dB of node 3.
        readEqNodes (read, table, odd);
        EXPECT_EQ (read[(size_t) (1 * numFields + gain)], 30.0f);
        EXPECT_EQ (read[(size_t) (2 * numFields + q)], table.entry (2, q).defaultValue);
        EXPECT_EQ (read[(size_t) (4 * numFields + gain)], 0.0f);
        for (float v : read)
            EXPECT_TRUE (std::isfinite (v));

        // An invalid tree is a valid way to say that nothing is stored: it resets the array to
        // defaults.
        readEqNodes (read, table, {});
        EXPECT_TRUE (allAtDefaults (read, table));
    }

    // An index that is no usable number skips its node; a field that is no number reads as its
    // default.
    TEST_F (EqNodeTest, ValuesThatAreNoNumbersReadAsAbsent)
    {
        juce::ValueTree tree ("EQNODES");
        auto child = [&] (const juce::var& i, const char* field, const juce::var& value)
        {
            juce::ValueTree c ("N");
            c.setProperty ("i", i, nullptr);
            c.setProperty (field, value, nullptr);
            tree.appendChild (c, nullptr);
        };
        // Casting NaN, infinity or 1e300 to int is undefined behaviour in C++, so the reader has
        // to test the number before using it as an index.
        child (std::numeric_limits<double>::quiet_NaN(), "Gain", 6.0);
        child (1.0e300, "Gain", 6.0);
        child (-std::numeric_limits<double>::infinity(), "Gain", 6.0);
        // Text is refused even if it spells a number, both as an index here and as a value in the
        // next child.
        child ("3", "Gain", 6.0);
        child (5, "Gain", "6");
        // Finite as a double but too large for a float, so it reads as the default instead of
        // being clamped like the 100 dB in the test above.
        child (6, "Gain", 1.0e300);
        child (7, "Gain", juce::var (juce::MemoryBlock (8)));
        // The one sound child, which shows that the bad ones before it do not stop the reading.
        child (8, "Gain", 6.0);
        std::array<float, numNodeValues> read{};
        readEqNodes (read, table, tree);
        for (int node = 0; node < numNodes; ++node)
            EXPECT_EQ (read[(size_t) (node * numFields + gain)],
                       node == 8 ? 6.0f : table.entry (node, gain).defaultValue)
                << node;
    }

    TEST_F (EqNodeTest, RandomTreesAlwaysReadLegalValues)
    {
        // The fixed seed gives the same trees on each run, so a failure can be repeated.
        juce::Random random (99);
        std::array<float, numNodeValues> read{};
        for (int round = 0; round < 100; ++round)
        {
            juce::ValueTree tree ("EQNODES");
            for (int n = random.nextInt (16); --n >= 0;)
            {
                juce::ValueTree c ("N");
                // The upper end is exclusive, giving -2 to 13: two indexes too low, two too high,
                // and possibly the same node twice.
                c.setProperty ("i", random.nextInt ({ -2, 14 }), nullptr);
                for (int k = random.nextInt (6); --k >= 0;)
                    c.setProperty (
                        eqfields::fieldId (random.nextInt (19)),
                        random.nextBool() ? juce::var ((random.nextDouble() - 0.5) * 1.0e6) : juce::var ("x"), nullptr);
                tree.appendChild (c, nullptr);
            }
            readEqNodes (read, table, tree);
            for (int node = 0; node < numNodes; ++node)
                for (int field = 0; field < numFields; ++field)
                {
                    const float v = read[(size_t) (node * numFields + field)];
                    // A legal value is left unchanged by snapping. The default is allowed by
                    // itself because the table's defaults need not lie on a step.
                    const bool legal = v == table.snap (node, field, v) || v == table.entry (node, field).defaultValue;
                    ASSERT_TRUE (legal) << node << " " << field << " " << v;
                }
        }
    }

    TEST (ColumnIds, BuildAndParse)
    {
        char text[16] = {};
        // Column 3 is written without a prefix; the others start with "colN_".
        crossoverParamId (3, 1, text);
        EXPECT_STREQ (text, "xover1");
        // An index of 7 is too high and ends up as the last crossover, 2.
        crossoverParamId (2, 7, text);
        EXPECT_STREQ (text, "col2_xover2");
        // The result is the length of the text without its terminator: "bandMute2" has 9
        // characters and "col1_solo0" has 10.
        EXPECT_EQ (bandMuteSoloParamId (3, true, 2, text), 9);
        EXPECT_STREQ (text, "bandMute2");
        EXPECT_EQ (bandMuteSoloParamId (1, false, 0, text), 10);
        EXPECT_STREQ (text, "col1_solo0");

        struct Case
        {
            const char* id;
            bool ok;
            int column;
            int which;
        };
        // For an accepted id, which is 0 for "bands" and otherwise the crossover number.
        // "col3_bands" is refused because column 3 has only the form without a prefix, which keeps
        // one spelling per parameter.
        for (const auto& c :
             { Case{ "bands", true, 3, 0 }, Case{ "col4_xover2", true, 4, 2 }, Case{ "col1_bands", true, 1, 0 },
               Case{ "col3_bands", false, 0, 0 }, Case{ "col5_bands", false, 0, 0 }, Case{ "col1bands", false, 0, 0 },
               Case{ "xover3", false, 0, 0 }, Case{ "col2_", false, 0, 0 }, Case{ "", false, 0, 0 } })
        {
            // -7 is never a parsed result, so it shows that a refused id leaves both outputs
            // untouched.
            int column = -7, which = -7;
            EXPECT_EQ (parseCrossoverParamId (c.id, column, which), c.ok) << c.id;
            EXPECT_EQ (column, c.ok ? c.column : -7) << c.id;
            EXPECT_EQ (which, c.ok ? c.which : -7) << c.id;
        }
        int column = 0, which = 0;
        EXPECT_FALSE (parseCrossoverParamId (nullptr, column, which));
    }
} // namespace
} // namespace shaper::eqnode
