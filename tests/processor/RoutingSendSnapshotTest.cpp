/*
 * Checks the fixed numbering of the routing sends and the snapshot built on it. A snapshot
 * captures the value of each send, and comparing it with the present parameters gives a 64-bit
 * mask in which bit i stands for send i. The history then adds such a mask to the one kept by the
 * grid.
 */
#include "support/ProcessorFixture.h"

#include "params/ParamIds.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace shaper
{
namespace
{
    using RoutingSendSnapshotTest = test::ProcessorFixture;

    // Positions 0 to 26 hold nine sources with three target rows each: s1r2_to_r3 is source 1,
    // target 2, so 1 * 3 + 2 = 5. The outputs, the inputs and the bus sends follow.
    TEST_F (RoutingSendSnapshotTest, PositionsNameEverySendOnce)
    {
        const std::pair<int, const char*> table[] = {
            { 0, "s1r1_to_r1" },   { 5, "s1r2_to_r3" },   { 26, "s3r3_to_r3" },  { 27, "out_r1" },
            { 29, "out_r3" },      { 30, "in_r1" },       { 32, "in_r3" },       { 33, "s1r1_to_bus" },
            { 34, "s1r2_to_bus" }, { 36, "s2r1_to_bus" }, { 37, "s2r2_to_bus" }, { 41, "s3r3_to_bus" },
            { 42, "in_bus" },
        };
        for (const auto& [index, id] : table)
            EXPECT_EQ (RoutingSendSnapshot::sendId (index), id) << index;

        std::set<juce::String> ids;
        for (int i = 0; i < RoutingSendSnapshot::count; ++i)
        {
            const auto id = RoutingSendSnapshot::sendId (i);
            SendAddress address;
            EXPECT_TRUE (parseRoutingParamId (id.toRawUTF8(), address)) << id;
            EXPECT_NE (processor->parameters().getParameter (id), nullptr) << id;
            ids.insert (id);
        }
        // The set drops duplicates, so its size equals the count only if no two positions share an
        // id.
        EXPECT_EQ (ids.size(), (size_t) RoutingSendSnapshot::count);
        EXPECT_TRUE (RoutingSendSnapshot::sendId (43).isEmpty());
    }

    TEST_F (RoutingSendSnapshotTest, MovedSendsSetTheirBits)
    {
        RoutingSendSnapshot recorded;
        recorded.capture (processor->parameters());
        EXPECT_FLOAT_EQ (recorded.values[30], 0.0f);   // in_r1
        EXPECT_FLOAT_EQ (recorded.values[31], 100.0f); // in_r2 feeds the grid
        EXPECT_EQ (recorded.changedSends (processor->parameters()), 0u);

        processor->parameters().getParameter ("s2r1_to_r2")->setValueNotifyingHost (0.5f);
        processor->parameters().getParameter ("in_bus")->setValueNotifyingHost (0.25f);
        // s2r1 is source 3 and r2 is target 1, which gives 3 * 3 + 1 = 10.
        const auto moved = (std::uint64_t (1) << 10) | (std::uint64_t (1) << 42);
        EXPECT_EQ (recorded.changedSends (processor->parameters()), moved);

        // The moved sends reach the mask the renderer takes each block, so they jump.
        processor->grid().sendChangeMask.store (0);
        processor->history().markChangedRoutingSends (recorded);
        recorded.capture (processor->parameters());
        // NaN compares unequal to everything, so this send counts as changed. The bits from the
        // first marking must survive the second.
        recorded.values[0] = std::numeric_limits<float>::quiet_NaN();
        processor->history().markChangedRoutingSends (recorded);
        EXPECT_EQ (processor->grid().sendChangeMask.load(), moved | 1u);
    }

} // namespace
} // namespace shaper
