/*
 * Checks a table of facts about parameter identifiers against the functions that work out each
 * fact from the text. One helper compares every entry with those functions; the tests run it on
 * the real layout, on a list that differs in one name and on a list of one parameter. They also
 * check when tables are shared: ParameterIdFacts::of hands out the same one for a second instance
 * of the layout and another when a name differs.
 */
#include "LayoutTestHost.h"

#include "engine/StageId.h"
#include "params/LinkState.h"
#include "params/PadLaneParam.h"
#include "params/ParamRule.h"
#include "params/ParameterIdFacts.h"
#include "state/SlotFunctions.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace shaper
{
namespace
{
    // Every fact of every parameter equals what the identifier functions say of it directly.
    void expectFactsOfIdentifiers (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                   const ParameterIdFacts& facts)
    {
        // An ASSERT in a helper leaves only the helper, so the calling test goes on after a
        // failure here.
        ASSERT_EQ (facts.size(), parameters.size());
        for (int index = 0; index < parameters.size(); ++index)
        {
            const auto& fact = facts.at (index);
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
            ASSERT_EQ (fact.ranged, ranged != nullptr) << index;
            if (ranged == nullptr)
                continue;
            const auto& id = ranged->paramID;
            const char* raw = id.toRawUTF8();
            EXPECT_EQ (fact.id, id);
            EXPECT_EQ (fact.padLane, padlane::isLaneParamId (id)) << id;
            EXPECT_EQ (fact.slotLane, slot::isSlotParameterId (id)) << id;
            EXPECT_EQ (fact.scope, ParamRule::scopeOf (id)) << id;
            EXPECT_EQ (fact.morphClass, ParamRule::classOf (id)) << id;
            EXPECT_EQ (fact.stage, stageFromParamId (raw)) << id;
            EXPECT_EQ (fact.linkGroup, linkGroupOfParamId (id)) << id;
            // A negative linkGroup marks a parameter outside the link groups, for which suffix and
            // slot are not compared.
            if (fact.linkGroup >= 0)
            {
                EXPECT_EQ (fact.linkSuffix, paramIdSuffix (id)) << id;
                EXPECT_EQ (fact.linkSlot, linkGroupParams (fact.linkGroup).indexOf (paramIdSuffix (id))) << id;
            }
            SendAddress address;
            EXPECT_EQ (fact.routingSend, parseRoutingParamId (raw, address)) << id;
            // The parser fills address, so its fields are compared only when the identifier was a
            // routing one.
            if (fact.routingSend)
            {
                EXPECT_TRUE (fact.sendAddress.kind == address.kind && fact.sendAddress.row == address.row &&
                             fact.sendAddress.target == address.target)
                    << id;
            }
            int stage = -1, pad = -1, side = -1, lane = -1;
            const bool parsed = padlane::parseLaneParamId (id, stage, pad, side, lane);
            // Parsing alone is not enough: the parts are put back together and must give the same
            // text. An identifier the parser accepts in another spelling is therefore no lane
            // address.
            EXPECT_EQ (fact.laneAddress, parsed && id == padlane::laneParamId (stage, pad, side, lane)) << id;
            if (fact.laneAddress)
            {
                EXPECT_TRUE (fact.laneStage == stage && fact.lanePad == pad && fact.laneSide == side &&
                             fact.lane == lane)
                    << id;
            }
        }
    }

    // Owns a parameter list that a test can fill freely, since JUCE parameters get their index
    // from the processor they are added to.
    struct ListHolder : test::BareProcessor
    {
        const juce::String getName() const override { return "ListHolder"; }
    };

    TEST (ParameterIdFacts, EveryFactOfTheLayoutIsItsIdentifiers)
    {
        test::LayoutTestHost host;
        const auto facts = ParameterIdFacts::of (host.getParameters());
        expectFactsOfIdentifiers (host.getParameters(), *facts);

        // The layout has parameters of every kind the facts tell apart.
        int lanes = 0, slots = 0, linked = 0, sends = 0;
        for (int index = 0; index < facts->size(); ++index)
        {
            lanes += facts->at (index).laneAddress ? 1 : 0;
            // Pad lanes are left out of this count, so that they alone cannot satisfy the check
            // for slot parameters below.
            slots += facts->at (index).slotLane && !facts->at (index).padLane ? 1 : 0;
            linked += facts->at (index).linkGroup >= 0 ? 1 : 0;
            sends += facts->at (index).routingSend ? 1 : 0;
        }
        EXPECT_EQ (lanes, 960);
        EXPECT_EQ (sends, numSends);
        EXPECT_GT (slots, 0);
        EXPECT_GT (linked, 0);
        // An index outside the table yields an entry with ranged false, so a lookup with -1 needs
        // no check beforehand.
        EXPECT_FALSE (facts->at (-1).ranged);
        EXPECT_FALSE (facts->at (facts->size()).ranged);
    }

    TEST (ParameterIdFacts, AnotherInstanceOfTheLayoutSharesTheTable)
    {
        test::LayoutTestHost first, second;
        const auto facts = ParameterIdFacts::of (first.getParameters());
        // The pointers are compared, not the contents. facts keeps the first table alive
        // meanwhile, so an equal address cannot come from reused memory.
        EXPECT_EQ (ParameterIdFacts::of (second.getParameters()).get(), facts.get());
    }

    // A list with other identifiers, even one that differs from the layout in a single name, never
    // gets the facts of the layout's.
    TEST (ParameterIdFacts, AListWithOtherIdentifiersGetsItsOwnFacts)
    {
        test::LayoutTestHost host;
        const auto layoutFacts = ParameterIdFacts::of (host.getParameters());

        ListHolder renamed;
        const auto& layout = host.getParameters();
        for (int index = 0; index < layout.size(); ++index)
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (layout[index]);
            ASSERT_NE (ranged, nullptr);
            // The last parameter takes the identifier of a pad lane's, in a stage that has none.
            const auto id = index + 1 < layout.size() ? ranged->paramID : juce::String ("padLane3_1B2");
            // addParameter takes ownership of the new object. Range and default are the same for
            // all, since the expectations look at identifiers only.
            renamed.addParameter (new juce::AudioParameterFloat (juce::ParameterID{ id, 1 }, id, 0.0f, 1.0f, 0.5f));
        }
        const auto facts = ParameterIdFacts::of (renamed.getParameters());
        // Both lists have the same length and agree in all but the last name, so a match on size
        // or on the first names would wrongly return the layout's table.
        EXPECT_NE (facts.get(), layoutFacts.get());
        expectFactsOfIdentifiers (renamed.getParameters(), *facts);
        EXPECT_TRUE (facts->at (layout.size() - 1).laneAddress);

        ListHolder shorter;
        shorter.addParameter (
            new juce::AudioParameterFloat (juce::ParameterID{ "c1r1_drive", 1 }, "drive", 0.0f, 1.0f, 0.5f));
        const auto shorterFacts = ParameterIdFacts::of (shorter.getParameters());
        expectFactsOfIdentifiers (shorter.getParameters(), *shorterFacts);
        EXPECT_EQ (shorterFacts->at (0).stage, (int) c1r1);
    }
} // namespace
} // namespace shaper
