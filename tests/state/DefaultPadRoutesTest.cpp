/*
 * Compares the built-in pad routings with a table written out by hand, then covers the builders
 * and the normalising step behind them. Each side is flattened into plain pairs and tuples, so
 * gtest can compare whole lists, order included, and print both on a mismatch. An assign names its
 * instance by uid, not by position, and uids run on from the main side to the alt side of a
 * routing. Fields that follow one rule in all the routings, such as mix and pos, are checked in a
 * loop instead of being spelled out in the table.
 */
#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"

#include "chain/algo/AlgoRegistry.h"

#include <gtest/gtest.h>

namespace shaper::slot
{
namespace
{
    using Instances = std::vector<std::pair<int, juce::String>>;
    using Assigns = std::vector<std::tuple<int, int, int>>;

    // Keeps the stored order, so a comparison also fails when the right instances sit in the wrong
    // order.
    Instances instancesOf (const Slot::Side& side)
    {
        Instances list;
        for (const auto& instance : side.instances)
            list.emplace_back (instance.uid, instance.algoId);
        return list;
    }

    // Tuples read axis, instance uid, rank. An unbound assign fails the calling test but is still
    // listed, so the list comparison after it shows where it sits.
    Assigns assignsOf (const Slot::Side& side)
    {
        Assigns list;
        for (const auto& assign : side.assigns)
        {
            EXPECT_TRUE (assign.bound);
            list.emplace_back (assign.axis, assign.inst, assign.rank);
        }
        return list;
    }

    // One expected routing. The alt fields are compared even when hasAlt is false, so such a row
    // must state an empty alt side with padFace.
    struct BuiltIn
    {
        int id;
        Instances main;
        Assigns mainAssigns;
        bool hasAlt;
        int altKind;
        Instances alt;
        Assigns altAssigns;
        // One above the highest uid on either side: 3, 4 and 5 give 6, and a routing without
        // instances starts at 1.
        int nextUid;
    };

    // Where one instance serves both pad axes, axis 1 sits at rank 1, as in row 0; where two share
    // them, each gets rank 0, as in the main side of row 1. The ring side of row 4 has five
    // instances but a single assign, axis 1 to uid 10. Row 6 lists uid 24 before 23: list order
    // sets pos, and uids need not ascend.
    const BuiltIn builtIns[] = {
        { 0,
          { { 1, "xform.stretch" } },
          { { 0, 1, 0 }, { 1, 1, 1 } },
          true,
          padFace,
          { { 2, "xform.skew" } },
          { { 0, 2, 0 }, { 1, 2, 1 } },
          3 },
        { 1,
          { { 3, "warp.sync" }, { 4, "warp.quantize" } },
          { { 0, 3, 0 }, { 1, 4, 0 } },
          true,
          padFace,
          { { 5, "warp.wiggle" } },
          { { 0, 5, 0 }, { 1, 5, 1 } },
          6 },
        { 2,
          { { 30, "warp.paint" } },
          { { 0, 30, 0 }, { 1, 30, 1 } },
          true,
          padFace,
          { { 31, "filter.vowel" } },
          { { 0, 31, 0 }, { 1, 31, 1 } },
          32 },
        { 3,
          { { 32, "warp.sub" } },
          { { 0, 32, 0 }, { 1, 32, 1 } },
          true,
          padFace,
          { { 33, "noise.breath" } },
          { { 0, 33, 0 }, { 1, 33, 1 } },
          34 },
        { 4,
          { { 8, "bend.s" }, { 9, "bend.el" } },
          { { 0, 8, 0 }, { 1, 9, 0 } },
          true,
          ringFace,
          { { 10, "fold.sine" }, { 11, "fold.tri" }, { 12, "fold.sqr" }, { 13, "fold.step" }, { 14, "fold.saw" } },
          { { 1, 10, 0 } },
          15 },
        { 5, {}, {}, false, padFace, {}, {}, 1 },
        { 6,
          { { 24, "tame.slew" }, { 23, "curve.lp" }, { 25, "tame.soften" } },
          { { 0, 24, 0 }, { 1, 23, 0 }, { 2, 25, 0 }, { 3, 25, 1 } },
          true,
          padFace,
          { { 20, "tame.squeeze" }, { 21, "tame.pull" } },
          { { 0, 20, 0 }, { 1, 21, 0 } },
          26 },
    };

    TEST (DefaultPadRoutes, TheTable)
    {
        const auto routings = defaultPadRoutes();
        for (const auto& expected : builtIns)
        {
            SCOPED_TRACE (expected.id);
            // The id doubles as the index, so routings must be stored in id order; the next check
            // catches a shifted entry.
            const auto& routing = routings[(size_t) expected.id];
            EXPECT_EQ (routing.id, expected.id);
            EXPECT_EQ (instancesOf (routing.main), expected.main);
            EXPECT_EQ (assignsOf (routing.main), expected.mainAssigns);
            EXPECT_EQ (routing.hasAlt, expected.hasAlt);
            EXPECT_EQ (routing.alt.kind, expected.altKind);
            EXPECT_EQ (routing.main.kind, padFace);
            EXPECT_EQ (instancesOf (routing.alt), expected.alt);
            EXPECT_EQ (assignsOf (routing.alt), expected.altAssigns);
            EXPECT_EQ (routing.nextInstanceUid(), expected.nextUid);
            // An untouched routing must still be recognised as the default once it is written out
            // as a tree.
            EXPECT_TRUE (isDefaultSlotTree (writeSlot (routing)));
            for (const auto& binding : routing.wheel)
                EXPECT_FALSE (binding.bound);

            // Runs for the alt side even when hasAlt is false: its instance list is then empty,
            // but mix, macros and custom must still hold their resting values.
            for (const auto* side : { &routing.main, &routing.alt })
            {
                EXPECT_FALSE (side->custom);
                EXPECT_EQ (side->mix, 1.0f);
                EXPECT_TRUE (side->macros.isEmpty());
                for (int i = 0; i < side->instances.size(); ++i)
                {
                    const auto& instance = side->instances.getReference (i);
                    const auto* desc = instance.descriptor();
                    // Fatal, because desc is dereferenced below; it also ends the test for the
                    // remaining rows.
                    ASSERT_NE (desc, nullptr) << instance.algoId;
                    EXPECT_EQ (instance.pos, i);
                    EXPECT_EQ (instance.seg, -1);
                    EXPECT_EQ (instance.win, -1);
                    EXPECT_EQ (instance.overrides.size(), desc->controlCount);
                    // Overrides exist for each control of any algorithm, values just for those
                    // that hold values; the others must have an empty array.
                    EXPECT_EQ (instance.values.size(), desc->valueHolding != 0 ? desc->controlCount : 0);
                    EXPECT_TRUE (admitsOnFace (*desc, side->kind)) << instance.algoId;
                }
            }
        }
    }

    TEST (DefaultPadRoutes, ValuesFollowTheRegistryDefaults)
    {
        // Held by value, so it does not depend on the lifetime of the routing it is taken from.
        const auto paint = defaultPadRoute (2).main.instances.getReference (0);
        const auto* desc = algo::find ("warp.paint");
        // Must be fatal: the loop indexes the descriptor's controls by the size of values.
        ASSERT_EQ (paint.values.size(), desc->controlCount);
        for (int i = 0; i < paint.values.size(); ++i)
            EXPECT_EQ (paint.values[i], desc->controls[(size_t) i].def) << i;
        EXPECT_EQ (paint.values[2], 1.0f); // MIX, a default off zero
    }

    TEST (DefaultPadRoutes, IdsWithoutATableEntryCarryTheirId)
    {
        // 5 lies inside the table's range but has no content, 7 is the first id past its end, and
        // -3 must not be used as an index. The id comes back as given, not clamped.
        for (const int id : { 5, -3, 7, 100 })
        {
            const auto routing = defaultPadRoute (id);
            EXPECT_EQ (routing.id, id);
            EXPECT_FALSE (routing.hasAlt);
            EXPECT_TRUE (routing.main.instances.isEmpty());
            EXPECT_TRUE (routing.alt.instances.isEmpty());
            EXPECT_TRUE (routing.main.assigns.isEmpty());
        }
    }

    TEST (DefaultPadRoutes, BuildersAndTameNormalising)
    {
        // Single sides assign Y to rank 1 even for one pad axis; normalise would not.
        const auto single = makeSingleSide ("warp.quantize", 4);
        EXPECT_EQ (assignsOf (single), (Assigns{ { 0, 4, 0 }, { 1, 4, 1 } }));
        auto normalised = single;
        normalised.normalise();
        EXPECT_EQ (assignsOf (normalised), (Assigns{ { 0, 4, 0 } }));

        // The default tame side assigns axes 2 and 3 to uid 25; normalise drops both and keeps the
        // two rank 0 assigns on axes 0 and 1.
        auto tame = defaultPadRoute (Slot::tameId);
        EXPECT_EQ (tame.main.instances.size(), 3);
        tame.main.normalise();
        EXPECT_EQ (assignsOf (tame.main), (Assigns{ { 0, 24, 0 }, { 1, 23, 0 } }));

        // Code 0 is fold.saw and 9 names no shape. The unknown code still takes its place and uid
        // 11, with an empty algoId, so the ring keeps its length.
        const std::uint8_t codes[] = { 0, 9 };
        const auto ring = makeFoldRingSide (codes, 2);
        EXPECT_EQ (instancesOf (ring), (Instances{ { 10, "fold.saw" }, { 11, "" } }));
        EXPECT_TRUE (ring.instances.getReference (1).unknown);
        // Even a ring built from no codes carries the assign to uid 10, the first uid a ring hands
        // out.
        const auto empty = makeFoldRingSide (nullptr, 0);
        EXPECT_EQ (assignsOf (empty), (Assigns{ { 1, 10, 0 } }));
        EXPECT_EQ (instancesOf (makeTableSide ({ nullptr, 0, nullptr, 0 })), Instances{});
        EXPECT_EQ (foldShapeCode ("fold.step"), 4);
        // -1 stands for no shape, since 0 is already a valid code.
        EXPECT_EQ (foldShapeCode ("bend.s"), -1);
        EXPECT_EQ (foldShapeCode (nullptr), -1);
    }

} // namespace
} // namespace shaper::slot
