#include "LayoutTestHost.h"

#include "params/ChangeOrigin.h"
#include "params/MorphCache.h"
#include "params/ParameterDefaults.h"
#include "params/ParameterWrites.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shaper
{
namespace
{
    TEST (ParameterDefaults, TableSeedingAndNonStageList)
    {
        test::LayoutTestHost host;
        ParameterDefaults defaults;
        defaults.build (host.getParameters(), host.tree);

        EXPECT_EQ ((int) defaults.records().size(), host.getParameters().size() - 960) << "pad lanes get no record";
        EXPECT_EQ (defaults.indexOf ("padLane0_0A0"), -1);
        const int mixIndex = defaults.indexOf ("mix");
        ASSERT_GE (mixIndex, 0);
        EXPECT_EQ (defaults.records()[(size_t) mixIndex].defaultValue, 100.0f);
        EXPECT_EQ (defaults.records()[(size_t) defaults.indexOf ("morphY")].defaultValue, 3.0f);
        EXPECT_EQ (defaults.records()[(size_t) defaults.indexOf ("c1r1_time")].rangeEnd, 2000.0f);

        // A value that drifted off its default by as little as one bit is put back, in the raw value
        // and in the tree.
        defaults.seed (host.tree);
        auto* q = host.tree.getRawParameterValue ("inDpEqN1Q");
        q->store (std::nextafter (q->load(), 1.0f));
        host.tree.getRawParameterValue ("c4r3_chanSep")->store (0.25f);
        EXPECT_EQ (defaults.seed (host.tree), 2);
        EXPECT_EQ (defaults.seed (host.tree), 0) << "a second seed finds nothing to do";
        for (auto* p : host.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            const float expected = ranged->convertFrom0to1 (ranged->getDefaultValue());
            EXPECT_EQ (host.tree.getRawParameterValue (ranged->paramID)->load(), expected) << ranged->paramID;
        }
        EXPECT_FLOAT_EQ ((float) (double) host.tree.state.getChildWithProperty ("id", "inDpEqN1Q")["value"], 0.71f);

        // Global settings are non-stage; stage values are not.
        juce::StringArray nonStage;
        for (auto* p : defaults.nonStageParameters())
            nonStage.add (p->paramID);
        for (const char* id : { "inGain", "mix", "quality", "padLane0_0A0", "eqSlot1Gain", "bandSolo0", "col1_solo0", "inDpEqN1Gain" })
            EXPECT_TRUE (nonStage.contains (id)) << id;
        for (const char* id : { "c1r1_drive", "bands", "col1_bands", "s1r1_to_r1", "c2r1_nodeCount" })
            EXPECT_FALSE (nonStage.contains (id)) << id;
    }

    TEST (MorphCache, FollowsChangesUnlessTheBlendHoldsTheValue)
    {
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

        EXPECT_EQ (cache.rawParameterValue (host.tree, "c1r1_drive"), cache.rawParameterValue (host.tree, "c1r1_drive"));
        EXPECT_NE (cache.rawParameterValue (host.tree, "c1r1_drive"), host.tree.getRawParameterValue ("c1r1_drive"));
        EXPECT_EQ (cache.rawParameterValue (host.tree, "inGain"), host.tree.getRawParameterValue ("inGain"));
        EXPECT_EQ (cache.rawParameterValue (host.tree, "nope"), nullptr);

        setParameterProgrammatically (*drive, 12.0f);
        EXPECT_FLOAT_EQ (cache.cachedValue (index), 12.0f);

        cache.hold (index, -3.0f);
        {
            const ChangeOrigin morph (ChangeOrigin::morphUpdate);
            setParameterProgrammatically (*drive, 5.0f);
        }
        EXPECT_FLOAT_EQ (cache.cachedValue (index), -3.0f) << "the blend's own write keeps the held value";
        EXPECT_TRUE (cache.isHeld (index));

        drive->setValueNotifyingHost (drive->convertTo0to1 (7.5f));
        EXPECT_FALSE (cache.isHeld (index)) << "any other change releases the hold";
        EXPECT_FLOAT_EQ (cache.cachedValue (index), 7.5f);
    }

    TEST (MorphCache, ListenerPathAllocatesNothing)
    {
        test::LayoutTestHost host;
        MorphCache cache;
        cache.build (host.getParameters(), host.tree);
        auto* drive = host.tree.getParameter ("c2r2_drive");
        drive->setValueNotifyingHost (0.3f);

        const test::ScopedAllocationGuard guard;
        for (int i = 0; i < 64; ++i)
            drive->setValueNotifyingHost ((float) i / 64.0f);
        EXPECT_EQ (guard.count(), 0u);
        EXPECT_FLOAT_EQ (cache.cachedValue (drive->getParameterIndex()), drive->convertFrom0to1 (63.0f / 64.0f));
    }
} // namespace
} // namespace shaper
