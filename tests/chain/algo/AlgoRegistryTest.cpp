/*
 * Pins down the algorithm registry: its order, its lookups, and what is derived from each
 * descriptor, namely lanes, neutral values, snapping, defaults and op bindings. Descriptors reach
 * the registry from the catalogue and from the built-in tables, which keep copies of their own, so
 * many checks compare addresses to tell which copy a lookup returned. The tests share one registry
 * that is built on the first call and then stays in place. The last test needs a process where
 * that call hasn't happened yet, and so runs in a child.
 */
#include "chain/algo/AlgoRegistry.h"
#include "chain/algo/AlgoCatalogue.h"
#include "chain/algo/HarmonicShapers.h"
#include "chain/algo/TameKernels.h"
#include "chain/algo/WarpLanes.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace shaper::algo
{
namespace
{
    // Names which kernel pointer a descriptor carries, so that the expected rows can state it
    // without naming the function. A value kernel with a prepare step counts as a kind of its own.
    enum class Kernel
    {
        none,
        table,
        nodeState,
        position,
        value,
        valuePrepare
    };

    // The fields of a descriptor that are pinned for each position. The class is held as a plain
    // int and compared after a cast of the descriptor's opClass.
    struct Row
    {
        const char* id;
        const char* caption;
        int category;
        int controlCount;
        int opClass;
        Kernel kernel;
    };

    // The registry in its fixed order: positions are kept by other parts of the system, so every
    // row must sit exactly here.
    const std::array<Row, registryCount> expectedRows{ {
        { "warp.sync", "SYNC", 2, 4, 1, Kernel::none },
        { "warp.quantize", "STEP", 4, 1, 1, Kernel::none },
        { "warp.wiggle", "WIGGLE", 4, 2, 1, Kernel::none },
        { "warp.coil", "COIL", 3, 5, 1, Kernel::none },
        { "xform.stretch", "STRETCH", 1, 3, 1, Kernel::none },
        { "xform.radial", "RADIAL", 1, 2, 1, Kernel::none },
        { "xform.skew", "SKEW", 1, 3, 1, Kernel::none },
        { "warp.gamma", "GAMMA", 1, 2, 1, Kernel::none },
        { "warp.ripple", "RIPPLE", 4, 2, 1, Kernel::none },
        { "warp.comb", "COMB", 4, 2, 1, Kernel::none },
        { "warp.harmonic", "HARM", 4, 2, 2, Kernel::none },
        { "warp.xcrush", "XCRUSH", 4, 1, 1, Kernel::none },
        { "warp.bounce", "BOUNCE", 2, 1, 2, Kernel::none },
        { "curve.lp", "LP", 3, 1, 1, Kernel::none },
        { "curve.rotate", "ROTATE", 1, 1, 1, Kernel::none },
        { "bend.s", "S", 1, 1, 0, Kernel::none },
        { "bend.el", "E/L", 1, 1, 0, Kernel::none },
        { "fold.saw", "SAW", 2, 1, 0, Kernel::none },
        { "fold.sine", "SINE", 2, 1, 0, Kernel::none },
        { "fold.tri", "TRI", 2, 1, 0, Kernel::none },
        { "fold.sqr", "SQR", 2, 1, 0, Kernel::none },
        { "fold.step", "STEP", 2, 1, 0, Kernel::none },
        { "tame.squeeze", "SQUEEZE", 3, 3, 1, Kernel::table },
        { "tame.pull", "PULL", 3, 1, 0, Kernel::nodeState },
        { "tame.gravity", "GRAVITY", 3, 1, 0, Kernel::nodeState },
        { "tame.round", "ROUND", 3, 2, 1, Kernel::table },
        { "tame.iron", "IRON", 3, 2, 1, Kernel::table },
        { "tame.taylor", "TAYLOR", 3, 4, 1, Kernel::table },
        { "filter.hp", "HIGHPASS", 3, 1, 1, Kernel::table },
        { "filter.morpho", "ERODE", 3, 1, 1, Kernel::table },
        { "tame.slew", "SLEW", 3, 1, 1, Kernel::table },
        { "tame.soften", "SOFT", 3, 2, 0, Kernel::none },
        { "fold.pulse", "PULSE", 2, 3, 1, Kernel::value },
        { "warp.cheby", "CHEBY", 4, 2, 2, Kernel::value },
        { "warp.pinch", "PINCH", 1, 2, 1, Kernel::position },
        { "warp.mirror", "MIRROR", 1, 1, 1, Kernel::position },
        { "warp.foldback", "FOLDBACK", 2, 3, 2, Kernel::value },
        { "quantize.soft", "TERRACE", 4, 2, 1, Kernel::value },
        { "fold.softsat", "SOFTSAT", 1, 2, 2, Kernel::value },
        { "warp.paint", "PAINT", 4, 5, 2, Kernel::valuePrepare },
        { "warp.shapeof", "SHAPE-OF", 4, 4, 2, Kernel::valuePrepare },
        { "filter.vowel", "VOWEL", 4, 4, 2, Kernel::valuePrepare },
        { "noise.grain", "GRAIN", 4, 3, 1, Kernel::value },
        { "noise.latch", "NOISE", 4, 3, 2, Kernel::value },
        { "warp.sub", "SUB", 7, 2, 3, Kernel::none },
        { "noise.breath", "BREATH", 7, 4, 3, Kernel::none },
        { "noise.jitter", "JITTER", 4, 2, 0, Kernel::none },
        { "noise.erode", "CORRODE", 7, 5, 0, Kernel::none },
    } };

    // The first pointer that is set decides the answer. The prepare step is looked at for value
    // kernels alone; on another kind it doesn't change the result.
    Kernel kernelOf (const AlgoDesc& desc)
    {
        if (desc.tableKernel != nullptr)
            return Kernel::table;
        if (desc.nodeStateKernel != nullptr)
            return Kernel::nodeState;
        if (desc.nodePositionKernel != nullptr)
            return Kernel::position;
        if (desc.valueKernel != nullptr)
            return desc.prepare != nullptr ? Kernel::valuePrepare : Kernel::value;
        return Kernel::none;
    }

    TEST (AlgoRegistry, HoldsTheFortyEightRowsInOrder)
    {
        const AlgoView view = registry();
        // Fatal on a mismatch, because the loop below indexes the view up to registryCount.
        ASSERT_EQ (view.count, registryCount);

        for (int i = 0; i < registryCount; ++i)
        {
            const Row& row = expectedRows[(size_t) i];
            const AlgoDesc& desc = view[i];
            SCOPED_TRACE (row.id);
            EXPECT_STREQ (desc.id, row.id);
            EXPECT_STREQ (desc.caption, row.caption);
            EXPECT_EQ (desc.category, row.category);
            EXPECT_EQ (desc.controlCount, row.controlCount);
            EXPECT_EQ ((int) desc.opClass, row.opClass);
            EXPECT_EQ (kernelOf (desc), row.kernel);
            // Positions 15 to 21 run from bend.s to fold.step, the bends and folds that act on a
            // segment. Inserting a row before them would shift this range.
            EXPECT_EQ (desc.segmentRecipe, (i >= 15 && i <= 21) ? 1 : 0);
            EXPECT_EQ (find (row.id), &desc) << "find must return the registry's own row";
            // The built-in lookups compare 28 bytes, so an id with its terminator has to fit
            // within them; longer ids could match on a shared beginning.
            EXPECT_LT (std::strlen (desc.id), 28u);

            // Slots past controlCount have to keep the values of an empty control: no name, a
            // range of 0 to 1, a display scale of 1 and no neutral.
            for (int c = desc.controlCount; c < maxControls; ++c)
            {
                const auto& unused = desc.controls[(size_t) c];
                EXPECT_EQ (unused.name, nullptr);
                EXPECT_EQ (unused.min, 0.0f);
                EXPECT_EQ (unused.max, 1.0f);
                EXPECT_EQ (unused.displayScale, 1.0f);
                EXPECT_EQ (unused.hasNeutral, 0);
            }
        }

        // A second call has to give the same address, since callers hold pointers to its rows, as
        // find does above.
        EXPECT_EQ (registry().data, view.data) << "the registry stays where it is";
    }

    TEST (AlgoRegistry, OnlyTheFoldsFitARingAndTheBendsAndTableWideProcessorsAPad)
    {
        const AlgoView view = registry();
        std::vector<std::string> onRing;
        // Collects ids in registry order, so the comparison below fixes both which algorithms fit
        // a ring and their sequence.
        for (int i = 0; i < view.count; ++i)
            if (view[i].fitsFace (AlgoDesc::ringFaceKind))
                onRing.push_back (view[i].id);
        EXPECT_EQ (onRing, (std::vector<std::string>{ "fold.saw", "fold.sine", "fold.tri", "fold.sqr", "fold.step" }));

        constexpr int pad = 0;
        for (const char* id : { "bend.s", "warp.coil", "curve.lp" })
            EXPECT_TRUE (find (id)->fitsFace (pad)) << id;
        for (const char* id : { "fold.saw", "warp.sync" })
            EXPECT_FALSE (find (id)->fitsFace (pad)) << id;
    }

    TEST (AlgoRegistry, ComparesWholeIdsCaseSensitively)
    {
        // Covers a change of case, one character too many, one too few, the empty id and a bare
        // prefix; none may match.
        for (const char* id : { "WARP.SYNC", "warp.syncs", "warp.syn", "Tame.iron", "", "bend" })
            EXPECT_EQ (find (id), nullptr) << id;

        EXPECT_EQ (find (nullptr), nullptr);
        EXPECT_EQ (findBuiltin (nullptr), nullptr);
        EXPECT_EQ (findBuiltinWarp (nullptr), nullptr);
        // The two built-in lookups search different tables: warp.sync is found by findBuiltinWarp
        // alone, and fold.pulse isn't found there.
        EXPECT_EQ (findBuiltin ("warp.sync"), nullptr) << "catalogue rows are not built-in descriptors";
        EXPECT_NE (findBuiltinWarp ("warp.sync"), nullptr);
        EXPECT_EQ (findBuiltinWarp ("fold.pulse"), nullptr);
    }

    // The lookups by id answer what a search along each table in order answers: the first entry
    // whose id is the one asked for (the built-in tables compare the first 28 bytes).
    TEST (AlgoRegistry, LookupsFindTheFirstEntryOfEachIdInTableOrder)
    {
        for (const auto& desc : registry())
        {
            // A plain linear search serves as the reference. The null test keeps the earliest
            // match, so with a repeated id a lookup that returns a later row fails on the address.
            const AlgoDesc* first = nullptr;
            for (const auto& other : registry())
                if (first == nullptr && std::strcmp (other.id, desc.id) == 0)
                    first = &other;
            EXPECT_EQ (find (desc.id), first) << desc.id;
            // One extra character has to turn a hit into a miss. The temporary string lives until
            // the end of the full expression, so its raw pointer stays valid during the call.
            EXPECT_EQ (find ((juce::String (desc.id) + "x").toRawUTF8()), nullptr) << desc.id;
        }

        // Both tables count as one sequence, the constant descriptors first and the groups after
        // them. An id present in both has to resolve to the constant one, even when the outer loop
        // has reached the group's copy.
        for (const AlgoView source : { constantDescriptorsView(), groupDescriptors() })
            for (const auto& desc : source)
            {
                const AlgoDesc* first = nullptr;
                for (const AlgoView searched : { constantDescriptorsView(), groupDescriptors() })
                    for (const auto& other : searched)
                        if (first == nullptr && std::strncmp (other.id, desc.id, 28) == 0)
                            first = &other;
                EXPECT_EQ (findBuiltin (desc.id), first) << desc.id;
            }

        for (const auto& record : builtinWarps)
        {
            const BuiltinWarp* first = nullptr;
            for (const auto& other : builtinWarps)
                if (first == nullptr && std::strncmp (other.id, record.id, 28) == 0)
                    first = &other;
            EXPECT_EQ (findBuiltinWarp (record.id), first) << record.id;
        }
    }

    TEST (AlgoRegistry, StoredAndRegistryCopiesOfSoftenDiffer)
    {
        const AlgoDesc* registered = find ("tame.soften");
        const AlgoDesc* stored = findBuiltin ("tame.soften");
        ASSERT_NE (registered, nullptr);
        ASSERT_NE (stored, nullptr);
        // The registry holds its own copy, so the two lookups return different objects with the
        // same id.
        EXPECT_NE (registered, stored);

        for (int i = 0; i < maxControls; ++i)
        {
            // The registry's copy has been through lane resolution and records -1 for "no warp
            // lane", while the stored copy still carries the unresolved marker. The two must not
            // be confused: -1 is an answer, the marker means nobody has looked yet.
            EXPECT_EQ (registered->laneCache[(size_t) i], -1);
            EXPECT_EQ (stored->laneCache[(size_t) i], AlgoDesc::unresolvedLane);
        }

        for (int i = 0; i < 2; ++i)
        {
            // Both copies count these as lane controls although the cache holds no index, so
            // laneCache alone can't answer that question.
            EXPECT_TRUE (registered->isLaneControl (i));
            EXPECT_TRUE (stored->isLaneControl (i));
        }

        // The algorithm has two controls, so index 2 is just past the end; it and a negative index
        // have to give false.
        EXPECT_FALSE (registered->isLaneControl (2));
        EXPECT_FALSE (registered->isLaneControl (-1));
    }

    TEST (AlgoRegistry, EveryLaneKeyResolvesAndFinaliseCachesIt)
    {
        for (const auto& desc : registry())
        {
            for (int i = 0; i < desc.controlCount; ++i)
            {
                const auto& control = desc.controls[(size_t) i];
                SCOPED_TRACE (std::string (desc.id) + " control " + std::to_string (i));
                // The cached index has to equal a fresh lookup of the key, and a control without a
                // key has to hold -1.
                EXPECT_EQ (desc.laneCache[(size_t) i],
                           control.laneKey != nullptr ? warpLaneIndex (control.laneKey) : -1);

                if (control.laneKey != nullptr)
                {
                    EXPECT_GE (warpLaneIndex (control.laneKey), 0);
                    EXPECT_TRUE (desc.isLaneControl (i));
                    // A lane control's default equals the neutral of its lane, so a control at its
                    // default and a lane at rest mean the same value.
                    EXPECT_EQ (control.def, warpLaneNeutral[(size_t) warpLaneIndex (control.laneKey)]);
                }
            }
        }

        EXPECT_EQ (warpLaneIndex ("wSync"), 0);
        EXPECT_EQ (warpLaneIndex ("wTSlew"), 27);
        // Lane keys are compared by case, as ids are, and a null key gives -1 like an unknown one.
        EXPECT_EQ (warpLaneIndex ("wsync"), -1);
        EXPECT_EQ (warpLaneIndex (nullptr), -1);
    }

    TEST (AlgoRegistry, NeutralValuesFollowExplicitThenLaneThenDefault)
    {
        std::array<float, maxControls> out{};
        find ("warp.wiggle")->neutralValues (out.data());
        EXPECT_EQ (out[0], 1.0f);
        EXPECT_EQ (out[1], 0.0f);

        // Dirties the array with 9 so that the zero expected in slot 3, past the three controls of
        // fold.pulse, has to be written by the call.
        out.fill (9.0f);
        find ("fold.pulse")->neutralValues (out.data());
        EXPECT_EQ (out[0], 0.0f);
        EXPECT_EQ (out[1], 0.5f) << "WIDTH has no neutral, so its default";
        EXPECT_EQ (out[2], 4.0f);
        EXPECT_EQ (out[3], 0.0f);

        // Unlike neutralValues, neutralSet reports controls with a real neutral as bits and leaves
        // the others alone. The mask 1 is bit 0, the first control, so slot 1 keeps its 9.
        std::uint8_t mask = 0;
        out.fill (9.0f);
        find ("fold.pulse")->neutralSet (mask, out.data());
        EXPECT_EQ (mask, 1u);
        EXPECT_EQ (out[1], 9.0f) << "controls without a neutral stay untouched";

        AlgoDesc marked = *find ("warp.mirror");
        // Works on a copy so that the registry row stays as it is. The marker has to act as if no
        // neutral were given: the mask stays empty and neutralValue falls back to the default.
        marked.controls[0] = marked.controls[0].withNeutral (AlgoParam::noNeutralMarker);
        mask = 0;
        marked.neutralSet (mask, out.data());
        EXPECT_EQ (mask, 0u) << "the no-neutral marker means none";
        EXPECT_EQ (marked.controls[0].neutralValue(), marked.controls[0].def);
    }

    TEST (AlgoRegistry, NeutralTableCoversTheConstantDescriptors)
    {
        const NeutralTable table = neutralValueTable (constantDescriptorsView());
        // Entries follow the order of the constant descriptors, and bit n of a mask stands for
        // control n. A mask of 3 therefore covers controls 0 and 1, and moving a descriptor moves
        // these indexes.
        EXPECT_EQ (table.masks[0], 1u); // fold.pulse: DEPTH
        EXPECT_EQ (table.masks[4], 3u); // warp.foldback: GAIN, THRESH
        EXPECT_EQ (table.values[4][1], 1.0f);
        EXPECT_EQ (table.masks[3], 1u); // warp.mirror: PIVOT
        EXPECT_EQ (table.values[3][0], 1.0f);
        EXPECT_EQ (table.masks[16], 0u) << "entries past the view are empty";
    }

    TEST (AlgoRegistry, ControlsSnapToTheirKind)
    {
        const AlgoParam& flat = find ("warp.paint")->controls[4]; // toggle 0..1
        EXPECT_EQ (flat.snap (0.49f), 0.0f);
        // A toggle switches on from the middle upwards, so 0.5 gives 1; the rule for ties on
        // stepped controls doesn't apply here.
        EXPECT_EQ (flat.snap (0.5f), 1.0f);

        const AlgoParam& folds = find ("warp.foldback")->controls[2]; // 1..16 in 15 steps
        // Snapping counts steps from the minimum. With a step of 1 from 1, 2.5 lies 1.5 steps up
        // and goes to 2 steps, which is 3; 3.5 lies 2.5 steps up and also goes to 2, again 3.
        EXPECT_EQ (folds.snap (3.4f), 3.0f);
        EXPECT_EQ (folds.snap (2.5f), 3.0f) << "ties go to the even step count";
        EXPECT_EQ (folds.snap (3.5f), 3.0f);
        // A caller that needs a value within 1 to 16 has to clamp it separately.
        EXPECT_EQ (folds.snap (40.2f), 40.0f) << "snapping does not clamp";

        const AlgoParam& order = find ("tame.taylor")->controls[2]; // 1..5 in 4 steps
        // 4.6 lies 3.6 steps above 1, rounds to 4 steps and gives 5.
        EXPECT_EQ (order.snap (4.6f), 5.0f);

        const AlgoParam& amount = find ("tame.taylor")->controls[0]; // continuous
        EXPECT_EQ (amount.snap (0.123f), 0.123f);
    }

    TEST (AlgoRegistry, CategoryCaptions)
    {
        EXPECT_STREQ (categoryName (0), "UNSORTED");
        // A number past the last category gets the same caption as 0 instead of null.
        EXPECT_STREQ (categoryName (8), "UNSORTED");
        EXPECT_STREQ (categoryName (7), "AFTER CURVE");
        EXPECT_STREQ (categoryName (1), "SHAPE");

        for (const auto& desc : registry())
            EXPECT_TRUE (desc.category != 5 && desc.category != 6) << desc.id;
    }

    // One id with the return value and the full array it has to produce. Here known is the
    // expected result of the call, not whether the registry holds the id.
    struct DefaultsCase
    {
        const char* id;
        bool known;
        std::array<float, maxControls> values;
    };

    TEST (AlgoRegistry, DefaultControlValues)
    {
        const std::array<DefaultsCase, 6> cases{ {
            { "warp.coil", true, { 0, 1, 3, 1, 1, 0, 0, 0 } },
            { "warp.sync", true, { 1, 0, 0, 0, 0, 0, 0, 0 } },
            { "curve.rotate", true, { 0, 0, 0, 0, 0, 0, 0, 0 } },
            { "tame.taylor", true, { 0, 1, 2, 0.125f, 0, 0, 0, 0 } },
            { "bend.s", false, {} },
            { "no.such", false, {} },
        } };

        for (const auto& c : cases)
        {
            std::array<float, maxControls> out;
            // Starting from 7 shows that a call returning false also writes the array: the
            // expected values are then all zero.
            out.fill (7.0f);
            EXPECT_EQ (defaultControlValues (c.id, out.data()), c.known) << c.id;
            EXPECT_EQ (out, c.values) << c.id;
        }
    }

    TEST (AlgoRegistry, ResolvesOpBindings)
    {
        // One binding is reused for all the calls below, so a field that a call fails to overwrite
        // would carry over from the algorithm before.
        OpBinding binding;
        NodeStateKernel nodeState = nullptr;

        ASSERT_TRUE (resolveOpBinding ("noise.grain", binding, &nodeState));
        EXPECT_EQ (binding.kind, 10);
        // Bit n stands for control n, so 6 means controls 1 and 2 of the three.
        EXPECT_EQ (binding.reseedMask, 6);
        EXPECT_EQ (binding.reseedCount, 3);
        EXPECT_EQ (binding.integerMask, 0);
        EXPECT_EQ (binding.neutralMask, 1);
        EXPECT_NE (binding.kernel.value, nullptr);
        EXPECT_EQ (nodeState, nullptr);

        // The node state output is optional and may be null. The mask 4 expected here is control
        // 2, the one that snaps in whole steps, and a reseedCount of -1 takes the place of the 3
        // seen for grain.
        ASSERT_TRUE (resolveOpBinding ("warp.foldback", binding, nullptr));
        EXPECT_EQ (binding.kind, 10);
        EXPECT_EQ (binding.integerMask, 4);
        EXPECT_EQ (binding.reseedCount, -1);

        ASSERT_TRUE (resolveOpBinding ("warp.paint", binding, nullptr));
        EXPECT_EQ (binding.prepare, &warpPaintPrepare);
        // Bits 3 and 4; control 4 is the toggle used in the snapping test.
        EXPECT_EQ (binding.integerMask, 8 | 16);

        ASSERT_TRUE (resolveOpBinding ("warp.mirror", binding, nullptr));
        EXPECT_EQ (binding.kind, 11);
        EXPECT_EQ (binding.neutralValues[0], 1.0f);

        ASSERT_TRUE (resolveOpBinding ("tame.slew", binding, nullptr));
        EXPECT_EQ (binding.kind, 14);
        EXPECT_EQ (binding.neutralMask, 1) << "SLEW's neutral comes from its lane";
        EXPECT_EQ (binding.prepare, nullptr);

        // Has no kernel and still resolves: success depends on the binding's kind, not on a kernel
        // being set.
        ASSERT_TRUE (resolveOpBinding ("tame.soften", binding, nullptr));
        EXPECT_EQ (binding.kind, 16);
        EXPECT_EQ (binding.neutralMask, 3);
        EXPECT_EQ (binding.neutralValues[1], 1.0f);
        EXPECT_FALSE (binding.kernel.isSet());

        ASSERT_TRUE (resolveOpBinding ("xform.skew", binding, nullptr));
        EXPECT_EQ (binding.kind, 2);
        EXPECT_EQ (binding.axisBits, 4);

        // A node state kernel is handed out through the separate pointer while the call returns
        // false. A caller that looks at the return value alone would miss it.
        EXPECT_FALSE (resolveOpBinding ("tame.pull", binding, &nodeState));
        EXPECT_EQ (nodeState, &tamePullKernel);
        EXPECT_EQ (binding.kind, 0);
        EXPECT_FALSE (binding.kernel.isSet());

        for (const char* id : { "bend.s", "fold.saw", "warp.sub", "noise.erode", "unknown", "WARP.SYNC" })
        {
            // Sets a kind that no algorithm here uses, to prove that a failed call clears the
            // binding. On the first pass nodeState still holds the pull kernel from above, so its
            // null is tested too.
            binding.kind = 99;
            EXPECT_FALSE (resolveOpBinding (id, binding, &nodeState)) << id;
            EXPECT_EQ (binding.kind, 0) << id;
            EXPECT_EQ (binding.opIndexes, (std::array<std::int8_t, 4>{ -1, -1, -1, -1 }));
            EXPECT_EQ (nodeState, nullptr);
        }
    }

    // The one-time builds must hold when many threads make the very first call together. The
    // check runs in a fresh child process (threadsafe death-test style re-executes the program),
    // so nothing has touched the registry before the threads start.
    void raceFirstCalls()
    {
        constexpr int threadCount = 8;
        std::atomic<int> ready{ 0 };
        std::atomic<bool> go{ false };
        // Each thread writes just its own slot, so the arrays need no lock, and the joins below
        // make the results visible to this thread.
        std::array<const AlgoDesc*, threadCount> registries{};
        std::array<const AlgoDesc*, threadCount> groups{};
        std::vector<std::thread> threads;

        for (int t = 0; t < threadCount; ++t)
        {
            // The index is captured by value because the loop variable changes while threads are
            // starting; the rest is captured by reference and outlives the joins.
            threads.emplace_back (
                [&, t]
                {
                    ready.fetch_add (1);

                    // Holds each thread at the gate until all have started, so that the first
                    // calls really overlap instead of running one after another.
                    while (!go.load())
                        std::this_thread::yield();

                    // The groups come first, so their own build is raced directly and not just
                    // reached through the registry.
                    groups[(size_t) t] = groupDescriptors().data;
                    registries[(size_t) t] = registry().data;
                });
        }

        while (ready.load() < threadCount)
            std::this_thread::yield();

        // Read while all the threads wait at the gate: counts of zero prove that nothing was built
        // early, without which the race would test nothing.
        const bool untouched = registryBuildCount() == 0 && groupBuildCount() == 0 && catalogueBuildCount() == 0;
        go.store (true);

        for (auto& thread : threads)
            thread.join();

        bool same = true;

        // If two builds had run, threads could hold different addresses, so each is compared with
        // the first thread's.
        for (int t = 1; t < threadCount; ++t)
            same = same && registries[(size_t) t] == registries[0] && groups[(size_t) t] == groups[0];

        const bool once = registryBuildCount() == 1 && groupBuildCount() == 1 && catalogueBuildCount() == 1;
        // Out without the static destructors: the framework main started is still up, and the holders
        // of its singletons would find them alive.
        std::fflush (nullptr);
        // The three results are folded into the exit code, the one thing the parent process
        // checks.
        std::_Exit (untouched && same && once ? 0 : 1);
    }

    TEST (AlgoRegistryDeathTest, ConcurrentFirstCallsBuildOnce)
    {
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        // The empty pattern accepts whatever the child prints; the exit code of 0 decides.
        EXPECT_EXIT (raceFirstCalls(), ::testing::ExitedWithCode (0), "");
    }
} // namespace
} // namespace shaper::algo
