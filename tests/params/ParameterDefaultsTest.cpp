/*
 * Tests how parameters are put back to their defaults and how the addresses of their live values
 * are handed out. ParameterDefaults writes defaults into the tree, TreeRawValues lists the tree's
 * addresses by index, and MorphCache puts its own atomics in front of the tree for one class of
 * parameters. All three are built from the host's parameter list before they are asked anything,
 * and their answers are held against the tree's own lookup. CachedParameters then gathers such
 * addresses into stages, columns and sends.
 */
#include "LayoutTestHost.h"

#include "params/ChangeOrigin.h"
#include "params/MorphCache.h"
#include "params/ParameterDefaults.h"
#include "params/ParameterWrites.h"
#include "params/TreeRawValues.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <set>

namespace shaper
{
namespace
{
    TEST (ParameterDefaults, TableSeedingAndNonStageList)
    {
        test::LayoutTestHost host;
        ParameterDefaults defaults;
        defaults.build (host.getParameters());

        EXPECT_EQ ((int) defaults.records().size(), host.getParameters().size() - 960) << "pad lanes get no record";
        EXPECT_EQ (defaults.indexOf ("padLane0_0A0"), -1);
        // indexOf answers -1 for an identifier without a record, so the index is asserted before
        // it is cast to size_t, where -1 would become a huge subscript.
        const int mixIndex = defaults.indexOf ("mix");
        ASSERT_GE (mixIndex, 0);
        EXPECT_EQ (defaults.records()[(size_t) mixIndex].defaultValue, 100.0f);
        EXPECT_EQ (defaults.records()[(size_t) defaults.indexOf ("morphY")].defaultValue, 3.0f);
        EXPECT_EQ (defaults.records()[(size_t) defaults.indexOf ("c1r1_time")].rangeEnd, 2000.0f);

        // A value that drifted off its default by as little as one bit is put back, in the raw value
        // and in the tree.
        defaults.seed (host.tree);
        auto* q = host.tree.getRawParameterValue ("inDpEqN1Q");
        // nextafter moves the float to its nearest neighbour towards 1. If seed compared with a
        // tolerance it would overlook this, and the count below would be 1 instead of 2.
        q->store (std::nextafter (q->load(), 1.0f));
        host.tree.getRawParameterValue ("c4r3_chanSep")->store (0.25f);
        EXPECT_EQ (defaults.seed (host.tree), 2);
        EXPECT_EQ (defaults.seed (host.tree), 0) << "a second seed finds nothing to do";
        // The walk also takes in the pad lanes, which have no record and pass because nothing has
        // moved them. Raw values are in plain units while getDefaultValue is normalised to 0..1,
        // so the default is converted first.
        for (auto* p : host.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            const float expected = ranged->convertFrom0to1 (ranged->getDefaultValue());
            EXPECT_EQ (host.tree.getRawParameterValue (ranged->paramID)->load(), expected) << ranged->paramID;
        }
        EXPECT_FLOAT_EQ ((float) (double) host.tree.state.getChildWithProperty ("id", "inDpEqN1Q")["value"], 0.71f);

        // Global settings are non-stage; stage values are not.
        juce::StringArray nonStage;
        // This list does not run parallel to the records: it includes padLane0_0A0, which indexOf
        // did not find above, and leaves out stage values that do have records. The two must not
        // be paired by position.
        for (auto* p : defaults.nonStageParameters())
            nonStage.add (p->paramID);
        for (const char* id :
             { "inGain", "mix", "quality", "padLane0_0A0", "eqSlot1Gain", "bandSolo0", "col1_solo0", "inDpEqN1Gain" })
            EXPECT_TRUE (nonStage.contains (id)) << id;
        // A prefix alone does not decide this. bands names no stage or column and still counts as
        // a stage value, while col1_solo0 names a column and does not.
        for (const char* id : { "c1r1_drive", "bands", "col1_bands", "s1r1_to_r1", "c2r1_nodeCount" })
            EXPECT_FALSE (nonStage.contains (id)) << id;
    }

    // A state child whose id is no text names no parameter: it is skipped, never converted. (The
    // children are of another type than "PARAM", which the framework's own listener would read.)
    TEST (ParameterDefaults, IdsThatAreNoTextsAreSkipped)
    {
        test::LayoutTestHost host;
        ParameterDefaults defaults;
        defaults.build (host.getParameters());
        defaults.seed (host.tree);
        // Three numbers and one binary block. NaN and infinity have no integer value, and the
        // block holds the bytes of a real identifier, so taking them as text could reach mix.
        const juce::var odd[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  juce::var (std::numeric_limits<juce::int64>::max()),
                                  juce::var (juce::MemoryBlock ("mix", 3)) };
        for (const auto& id : odd)
        {
            juce::ValueTree child ("ENTRY");
            child.setProperty ("id", id, nullptr);
            child.setProperty ("value", 3.0, nullptr);
            host.tree.state.appendChild (child, nullptr);
        }
        // One real drift gives seed work to do. The result of 1 then shows that it reached mix and
        // that none of the four odd children was counted.
        host.tree.getRawParameterValue ("mix")->store (50.0f);
        EXPECT_EQ (defaults.seed (host.tree), 1);
        EXPECT_EQ (host.tree.getRawParameterValue ("mix")->load(), 100.0f);
        // The odd children were appended last, so counting back from the end visits exactly them,
        // the binary one at i = 0 and the NaN one at i = 3. A value still at 3.0 means that seed
        // left the child alone.
        for (int i = 0; i < (int) std::size (odd); ++i)
            EXPECT_EQ ((double) host.tree.state.getChild (host.tree.state.getNumChildren() - 1 - i)["value"], 3.0);
    }

    TEST (MorphCache, FollowsChangesUnlessTheBlendHoldsTheValue)
    {
        // Follows one cached value through its states: it tracks an ordinary write, is pinned by
        // hold, survives a write under the morphUpdate origin and is freed by the next write
        // without it. Each step starts from the state the last one left.
        test::LayoutTestHost host;
        MorphCache cache;
        cache.build (host.getParameters(), host.tree);

        auto* drive = host.tree.getParameter ("c1r1_drive");
        auto* framePos = host.tree.getParameter ("c1r1_framePos");
        const int index = drive->getParameterIndex();
        ASSERT_TRUE (cache.isMorphClass (index));
        EXPECT_FALSE (cache.isMorphClass (framePos->getParameterIndex())) << "curve-bound names are left to the curves";
        EXPECT_FALSE (cache.isMorphClass (host.tree.getParameter ("inGain")->getParameterIndex()));
        EXPECT_FALSE (MorphCache::isMorphClassId ("padLane0_0A0"));
        EXPECT_TRUE (MorphCache::isMorphClassId ("c1r1_scSrc"));
        EXPECT_TRUE (MorphCache::isMorphClassId ("s1r1_to_r2"));

        // Asking twice must give the same address, because a caller may keep the pointer, as
        // CachedParameters does further down.
        EXPECT_EQ (cache.rawParameterValue (host.tree, "c1r1_drive"),
                   cache.rawParameterValue (host.tree, "c1r1_drive"));
        EXPECT_NE (cache.rawParameterValue (host.tree, "c1r1_drive"), host.tree.getRawParameterValue ("c1r1_drive"));
        EXPECT_EQ (cache.rawParameterValue (host.tree, "inGain"), host.tree.getRawParameterValue ("inGain"));
        EXPECT_EQ (cache.rawParameterValue (host.tree, "nope"), nullptr);

        setParameterProgrammatically (*drive, 12.0f);
        EXPECT_FLOAT_EQ (cache.cachedValue (index), 12.0f);

        cache.hold (index, -3.0f);
        {
            // The origin lasts as long as this object, so the braces end it before the host change
            // below. Without them that change would also count as the blend's own, and the hold
            // would stay.
            const ChangeOrigin morph (ChangeOrigin::morphUpdate);
            setParameterProgrammatically (*drive, 5.0f);
        }
        EXPECT_FLOAT_EQ (cache.cachedValue (index), -3.0f) << "the blend's own write keeps the held value";
        EXPECT_TRUE (cache.isHeld (index));

        drive->setValueNotifyingHost (drive->convertTo0to1 (7.5f));
        EXPECT_FALSE (cache.isHeld (index)) << "any other change releases the hold";
        EXPECT_FLOAT_EQ (cache.cachedValue (index), 7.5f);
    }

    // Every parameter of the flat list gets its address from the cache's own index: the cached
    // value for a morph-class parameter, one per parameter, and the tree's raw value for any other.
    TEST (MorphCache, EveryParameterAnswersTheAddressOfItsClass)
    {
        test::LayoutTestHost host;
        MorphCache cache;
        cache.build (host.getParameters(), host.tree);

        // Two parameters sharing one atomic would overwrite each other. The set exposes this, as
        // insert reports false in second for an address already present.
        std::set<const std::atomic<float>*> cachedAddresses;
        for (auto* p : host.getParameters())
        {
            const auto& id = dynamic_cast<juce::RangedAudioParameter*> (p)->paramID;
            const auto* address = cache.rawParameterValue (host.tree, id);
            const int index = p->getParameterIndex();
            if (!cache.isMorphClass (index))
            {
                EXPECT_EQ (address, host.tree.getRawParameterValue (id)) << id;
                continue;
            }
            ASSERT_NE (address, nullptr) << id;
            EXPECT_NE (address, host.tree.getRawParameterValue (id)) << id;
            EXPECT_EQ (address->load(), cache.cachedValue (index)) << id;
            EXPECT_TRUE (cachedAddresses.insert (address).second) << id;
        }
        EXPECT_EQ ((int) cachedAddresses.size(), cache.morphClassCount());

        // After detach the same call falls back to the tree. Code that kept an address from before
        // must ask again to reach the tree's value.
        cache.detach();
        EXPECT_EQ (cache.rawParameterValue (host.tree, "c1r1_drive"), host.tree.getRawParameterValue ("c1r1_drive"))
            << "a detached cache hands out the tree's values";
    }

    TEST (MorphCache, ListenerPathAllocatesNothing)
    {
        test::LayoutTestHost host;
        MorphCache cache;
        cache.build (host.getParameters(), host.tree);
        auto* drive = host.tree.getParameter ("c2r2_drive");
        // One change is made before the guard starts, so the count covers repeated changes and not
        // work that happens only on the first.
        drive->setValueNotifyingHost (0.3f);

        const test::ScopedAllocationGuard guard;
        for (int i = 0; i < 64; ++i)
            drive->setValueNotifyingHost ((float) i / 64.0f);
        EXPECT_EQ (guard.count(), 0u);
        // The last write is i = 63, so the cache must end at the plain value for 63 / 64 =
        // 0.984375. This also proves that the listener did run inside the guarded loop.
        EXPECT_FLOAT_EQ (cache.cachedValue (drive->getParameterIndex()), drive->convertFrom0to1 (63.0f / 64.0f));
    }

    // The addresses taken by position are the ones a search of the tree by identifier gives.
    TEST (TreeRawValues, EveryAddressIsTheTreesOwn)
    {
        test::LayoutTestHost host;
        const auto& parameters = host.getParameters();
        TreeRawValues raw;
        raw.build (parameters, host.tree, *ParameterIdFacts::of (parameters));

        ASSERT_EQ (raw.size(), parameters.size());
        for (int index = 0; index < parameters.size(); ++index)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
            ASSERT_NE (ranged, nullptr);
            // Checked apart from the comparison below, since two null pointers would be equal
            // there.
            EXPECT_NE (raw.at (index), nullptr) << ranged->paramID;
            EXPECT_EQ (raw.at (index), host.tree.getRawParameterValue (ranged->paramID)) << ranged->paramID;
        }
        EXPECT_EQ (raw.at (-1), nullptr);
        EXPECT_EQ (raw.at (parameters.size()), nullptr);
    }

    // Seeding with the addresses taken by position replaces what seeding by search replaces, in the
    // raw values and in the tree, over a table of drifted values of every family.
    TEST (ParameterDefaults, SeedingByPositionMatchesSeedingBySearch)
    {
        // Two hosts with the same layout keep the runs apart: each seeding starts from the same
        // drifted values, and neither can repair what the other should have found.
        test::LayoutTestHost searched, positioned;
        ParameterDefaults bySearch, byPosition;
        bySearch.build (searched.getParameters());
        byPosition.build (positioned.getParameters());
        TreeRawValues raw;
        raw.build (positioned.getParameters(), positioned.tree, *ParameterIdFacts::of (positioned.getParameters()));

        // The values are in plain units. One that happened to equal its default would not be
        // replaced, and the count below would fall short.
        const std::pair<const char*, float> drifts[] = { { "inGain", 3.0f },        { "mix", 50.0f },
                                                         { "c4r3_chanSep", 0.25f }, { "eqSlot1Gain", 0.5f },
                                                         { "padLane3_1A2", 0.75f }, { "c1r1_nodeCount", 7.0f },
                                                         { "quality", 2.0f },       { "inDpEqN2Freq", 900.0f } };
        for (auto* host : { &searched, &positioned })
            for (const auto& [id, value] : drifts)
            {
                auto* address = host->tree.getRawParameterValue (id);
                ASSERT_NE (address, nullptr) << id;
                address->store (value);
            }

        const int replaced = bySearch.seed (searched.tree);
        EXPECT_EQ (byPosition.seed (positioned.tree, raw), replaced);
        // Eight drifts less the one on padLane3_1A2 make 7. That lane keeps its 0.75 in both
        // hosts, so the comparison below still holds for it.
        EXPECT_EQ (replaced, (int) std::size (drifts) - 1) << "pad lanes have no record";
        for (int index = 0; index < searched.getParameters().size(); ++index)
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (searched.getParameters()[index])->paramID;
            EXPECT_EQ (positioned.tree.getRawParameterValue (id)->load(),
                       searched.tree.getRawParameterValue (id)->load())
                << id;
            // If the state has no child for an identifier, both sides are void and count as equal.
            EXPECT_EQ (positioned.tree.state.getChildWithProperty ("id", id)["value"],
                       searched.tree.state.getChildWithProperty ("id", id)["value"])
                << id;
        }
        EXPECT_EQ (byPosition.seed (positioned.tree, raw), 0);
    }

    // The cache hands out its own value for a morph-class parameter and the tree's address for any
    // other, without searching the tree; an identifier outside the list finds nothing.
    TEST (MorphCache, AddressesByIdentifierAreTheCachesOrTheTrees)
    {
        test::LayoutTestHost host;
        const auto& parameters = host.getParameters();
        const auto facts = ParameterIdFacts::of (parameters);
        TreeRawValues raw;
        raw.build (parameters, host.tree, *facts);
        MorphCache cache;
        // Facts and raw addresses have to come from the same list as the first argument, since all
        // three are matched by index.
        cache.build (parameters, *facts, raw);

        int morphClass = 0;
        for (int index = 0; index < parameters.size(); ++index)
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameters[index])->paramID;
            auto* treeValue = host.tree.getRawParameterValue (id);
            auto* handed = cache.rawParameterValue (host.tree, id);
            ASSERT_NE (handed, nullptr) << id;
            if (cache.isMorphClass (index))
            {
                ++morphClass;
                EXPECT_NE (handed, treeValue) << id;
                // A fresh cache starts from the tree's current values, so the two atomics differ
                // in address but not in content.
                EXPECT_EQ (handed->load(), treeValue->load()) << id;
            }
            else
            {
                EXPECT_EQ (handed, treeValue) << id;
            }
        }
        EXPECT_EQ (morphClass, cache.morphClassCount());
        // Without this check the test would also pass for a cache that puts no parameter in the
        // morph class.
        EXPECT_GT (morphClass, 0);
        EXPECT_EQ (cache.rawParameterValue (host.tree, "noSuchParameter"), nullptr);
    }
} // namespace
} // namespace shaper

#include "params/CachedParameters.h"

namespace shaper
{
namespace
{
    TEST (CachedParameters, EveryAddressIsFoundAndStagesReadTheirBandSwitches)
    {
        test::LayoutTestHost host;
        MorphCache morph;
        morph.build (host.getParameters(), host.tree);

        CachedParameters cached;
        // The callbacks turn an identifier into the atomic to read and into the parameter object.
        // The stored pointers refer to host and morph, which are declared first and therefore
        // outlive cached. The last argument decides whether overSlope is left out.
        cached.cache ([&] (const juce::String& id) { return morph.rawParameterValue (host.tree, id); },
                      [&] (const juce::String& id) { return host.tree.getParameter (id); }, false);

        // The flag picks solo when false and mute when true. Rows count from 1 and bands from 0,
        // so c2r1 gives col2_solo0 and c4r3 gives col4_mute2. Column 3 has no prefix, so c3r3
        // gives plain bandSolo2.
        EXPECT_EQ (stageBandListenId (c2r1, false), "col2_solo0");
        EXPECT_EQ (stageBandListenId (c3r3, false), "bandSolo2");
        EXPECT_EQ (stageBandListenId (c1r1, true), "col1_mute0");
        EXPECT_EQ (stageBandListenId (c4r3, true), "col4_mute2");

        EXPECT_EQ (cached.inGain, host.tree.getRawParameterValue ("inGain"));
        EXPECT_EQ (cached.stages[c2r1].bandSolo, host.tree.getRawParameterValue ("col2_solo0"));
        EXPECT_EQ (cached.stages[c3r3].bandSolo, host.tree.getRawParameterValue ("bandSolo2"));
        EXPECT_EQ (cached.stages[c1r1].drive, morph.rawParameterValue (host.tree, "c1r1_drive"));
        EXPECT_NE (cached.stages[c1r1].drive, host.tree.getRawParameterValue ("c1r1_drive"))
            << "morph-class values come from the cache";
        // columns counts from 0, so entry 2 is column 3 with its unprefixed bands, and entry 3 is
        // column 4.
        EXPECT_EQ (cached.columns[2].bands, morph.rawParameterValue (host.tree, "bands"));
        EXPECT_EQ (cached.columns[3].xover2, morph.rawParameterValue (host.tree, "col4_xover2"));
        EXPECT_EQ (cached.inputBusSend, morph.rawParameterValue (host.tree, "in_bus"));
        EXPECT_EQ (cached.detailEq[7].q, host.tree.getRawParameterValue ("outDpEqN4Q"));
        EXPECT_TRUE (cached.outputClip.detailRestore);
        EXPECT_FALSE (cached.inputClip.detailRestore);

        for (const auto& stage : cached.stages)
        {
            for (auto* address :
                 { stage.symWarp, stage.qcCollapse, stage.time, stage.asym, stage.look, stage.atk, stage.scSrc,
                   stage.chanAng, stage.chanInd, stage.chanSep, stage.invLink, stage.drive, stage.mix, stage.outGain,
                   stage.framePos, stage.framePosY, stage.overSlope, stage.bandSolo, stage.bandMute })
                EXPECT_NE (address, nullptr);
            EXPECT_NE (stage.nodeCount, nullptr);
            EXPECT_NE (stage.nodeCountB, nullptr);
            EXPECT_EQ (stage.stereoSeparation[0], 0.5f);
        }
        for (auto* send : cached.cellSends)
            EXPECT_NE (send, nullptr);
        for (auto* send : cached.busSends)
            EXPECT_NE (send, nullptr);

        CachedParameters hidden;
        // The lookup goes straight to the tree here, so a MorphCache is not required. With the
        // flag set overSlope stays null, so a reader has to test that pointer before using it.
        hidden.cache ([&] (const juce::String& id) { return host.tree.getRawParameterValue (id); },
                      [&] (const juce::String& id) { return host.tree.getParameter (id); }, true);
        for (const auto& stage : hidden.stages)
            EXPECT_EQ (stage.overSlope, nullptr);
    }
} // namespace
} // namespace shaper
