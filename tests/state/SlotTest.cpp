/*
 * Runs a table of named checks on slots and their two sides, main and alt, and then compares the
 * face kinds and the algorithm registry with hand-written expectations. Each case builds its own
 * slot or side, calls the operation on it and compares the fields left behind, so cases share no
 * state and their order is free. The placement table at the end is matched to the registry by
 * index, so there the order of the rows does count.
 */
#include "state/Slot.h"
#include "chain/algo/AlgoRegistry.h"
#include "state/DefaultPadRoutes.h"
#include "state/FaceKinds.h"
#include "state/SlotFunctions.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace shaper::slot
{
namespace
{
    using Case = std::pair<const char*, std::function<void()>>;

    // Flattens the assigns to (axis, instance uid, rank) tuples in stored order, so one EXPECT_EQ
    // compares the whole list. The bound flag is left out: two assigns that differ only in it look
    // the same here, and a case that cares about it must test it directly.
    std::vector<std::tuple<int, int, int>> assignsOf (const Slot::Side& side)
    {
        std::vector<std::tuple<int, int, int>> list;
        for (const auto& assign : side.assigns)
            list.emplace_back (assign.axis, assign.inst, assign.rank);
        return list;
    }

    // Gives each instance its index as position, since size() is read before the add: 0, then 1,
    // and so on. The kind stays at the side's default and no assigns are added, so a case that
    // needs them appends its own or calls normalise.
    Slot::Side padSideOf (std::initializer_list<std::pair<int, const char*>> instances)
    {
        Slot::Side side;
        for (const auto& [uid, algoId] : instances)
            side.instances.add (makeInstance (uid, algoId, side.instances.size()));
        return side;
    }

    using Assigns = std::vector<std::tuple<int, int, int>>;

    const std::vector<Case> operationCases{
        { "normalise: custom assigns that all name removed instances give way to derived ones",
          []
          {
              // Neither 99 nor 98 is the uid of an instance, so no custom assign survives. The
              // side then goes back to derived assigns: the first instance takes axis 0 and the
              // second axis 1, both with their control of rank 0.
              auto side = padSideOf ({ { 3, "warp.sync" }, { 4, "warp.quantize" } });
              side.custom = true;
              side.appendAssign (2, 99, 0);
              side.appendAssign (3, 98, 1);
              side.normalise();
              EXPECT_FALSE (side.custom);
              EXPECT_EQ (assignsOf (side), (Assigns{ { 0, 3, 0 }, { 1, 4, 0 } }));
          } },
        { "normalise: one live custom assign keeps the custom ones minus the stale",
          []
          {
              // Only the assign that names uid 3 is live. It is enough to keep the custom flag,
              // and the axes freed by the stale ones are not filled with derived assigns.
              auto side = padSideOf ({ { 3, "warp.sync" } });
              side.custom = true;
              side.appendAssign (2, 99, 0);
              side.appendAssign (3, 3, 2);
              side.assigns.add (Assign{}); // unbound, naming uid 0: stale too
              side.normalise();
              EXPECT_TRUE (side.custom);
              EXPECT_EQ (assignsOf (side), (Assigns{ { 3, 3, 2 } }));
          } },
        { "normalise: no instances leave no assigns, on a pad and on a ring",
          []
          {
              // The one assign names uid 10, which no instance has. With no instances there is
              // also nothing to derive from, so the list must end empty for both kinds of face.
              for (const int kind : { padFace, ringFace })
              {
                  Slot::Side side;
                  side.kind = kind;
                  side.appendAssign (1, 10, 0);
                  side.normalise();
                  EXPECT_TRUE (side.assigns.isEmpty()) << kind;
              }
          } },
        { "normalise: a lone instance with one pad axis gets X only, with two also Y; positions renumbered",
          []
          {
              // A wrong position is set by hand to show that normalise rewrites it from the index
              // in the array: 7 becomes 0.
              auto single = padSideOf ({ { 4, "warp.quantize" } });
              single.instances.getReference (0).pos = 7;
              single.normalise();
              EXPECT_EQ (single.instances.getReference (0).pos, 0);
              EXPECT_EQ (assignsOf (single), (Assigns{ { 0, 4, 0 } }));
              // This algorithm can fill two axes, so one instance gets both: the control of rank 0
              // on axis 0 and that of rank 1 on axis 1.
              auto dual = padSideOf ({ { 5, "warp.wiggle" } });
              dual.normalise();
              EXPECT_EQ (assignsOf (dual), (Assigns{ { 0, 5, 0 }, { 1, 5, 1 } }));
              // A ring derives a single assign however many instances it holds: the first one, uid
              // 10, on axis 1. The second instance gets none.
              auto ring = padSideOf ({ { 10, "fold.sine" }, { 11, "fold.tri" } });
              ring.kind = ringFace;
              ring.normalise();
              EXPECT_EQ (assignsOf (ring), (Assigns{ { 1, 10, 0 } }));
          } },
        { "conformToFace: replaces by index, removes the surplus, keeps unregistered instances",
          []
          {
              // The fallback has two rows, so indices 2 and 3 are surplus and go. Index 0 is
              // registered and takes the fallback's algorithm, while index 1 is unregistered and
              // stays as it is instead of becoming "bend.el".
              auto side = padSideOf ({ { 7, "fold.saw" }, { 8, "nope.x" }, { 9, "fold.tri" }, { 6, "fold.sqr" } });
              side.instances.getReference (0).bind = 2;
              side.instances.getReference (0).sdHi = 77;
              side.instances.getReference (1).values.add (3.5f);
              const auto fallback = padSideOf ({ { 1, "bend.s" }, { 2, "bend.el" } });
              side.conformToFace (fallback);
              ASSERT_EQ (side.instances.size(), 2);
              // Replacing the algorithm changes the id and what depends on it, but the instance
              // keeps its identity and its other settings. Uid 7 has to survive because assigns
              // and wheel bindings refer to instances by uid.
              const auto& first = side.instances.getReference (0);
              EXPECT_EQ (first.uid, 7);
              EXPECT_EQ (first.algoId, "bend.s");
              EXPECT_EQ (first.bind, 2);
              EXPECT_EQ (first.sdHi, 77);
              // The overrides now fit the new algorithm, which has one control.
              EXPECT_EQ (first.overrides.size(), 1);
              const auto& kept = side.instances.getReference (1);
              EXPECT_TRUE (kept.unknown);
              EXPECT_EQ (kept.algoId, "nope.x");
              EXPECT_EQ (kept.values, juce::Array<float> ({ 3.5f }));
              // The assigns were derived without a separate call to normalise, and the
              // unregistered instance gets an axis like any other.
              EXPECT_EQ (assignsOf (side), (Assigns{ { 0, 7, 0 }, { 1, 8, 0 } }));
          } },
        { "resetToDefaults: an unregistered id sets unknown and keeps the values",
          []
          {
              // With no descriptor there are no defaults to reset to. Clearing the values here
              // would lose data that nothing could restore, so the only change is the unknown
              // flag.
              AlgoInstance instance;
              instance.algoId = "warp.gone";
              instance.values = { 1.5f, -2.0f };
              instance.overrides.add ({ 0.1f, 0.2f, 1, true });
              instance.resetToDefaults();
              EXPECT_TRUE (instance.unknown);
              EXPECT_EQ (instance.values, juce::Array<float> ({ 1.5f, -2.0f }));
              EXPECT_EQ (instance.overrides.size(), 1);
              // The same instance is then given a registered id. This time the old 1.5 and -2.0
              // are replaced by the defaults 1.0 and 0.0, and the unknown flag is cleared again.
              instance.algoId = "warp.wiggle";
              instance.resetToDefaults();
              EXPECT_FALSE (instance.unknown);
              EXPECT_EQ (instance.values, juce::Array<float> ({ 1.0f, 0.0f }));
              // An algorithm whose valueHolding is 0 keeps no values in the instance, so the array
              // is emptied. It still has one override, because overrides go by the control count
              // and not by the values.
              instance.algoId = "bend.s";
              instance.resetToDefaults();
              EXPECT_TRUE (instance.values.isEmpty());
              EXPECT_EQ (instance.overrides.size(), 1);
          } },
        { "instanceUidFor: ignores the 17th match, skips ring sides, 0 without a match",
          []
          {
              // Sixteen matches are considered at most. The assign on axis 0 names uid 17, which
              // falls outside that list, so it has no effect and the first match wins. Axis 1 is
              // named by no assign and gives the second match, uid 2.
              Slot slot;
              for (int uid = 1; uid <= 17; ++uid)
                  slot.main.instances.add (makeInstance (uid, "warp.sync", uid - 1));
              slot.main.appendAssign (0, 17, 0); // the 17th scores best but is never listed
              EXPECT_EQ (slot.instanceUidFor (false, 0, "warp.sync"), 1);
              EXPECT_EQ (slot.instanceUidFor (false, 1, "warp.sync"), 2);
              EXPECT_EQ (slot.instanceUidFor (false, 0, "warp.wiggle"), 0);

              // The alt assign fits the asked side and axis exactly, yet uid 6 is passed over
              // because its side is a ring. The instance on main is used although the alt side was
              // asked for.
              Slot ringed;
              ringed.main.instances.add (makeInstance (5, "warp.sync", 0));
              ringed.alt.kind = ringFace;
              ringed.alt.instances.add (makeInstance (6, "warp.sync", 0));
              ringed.alt.appendAssign (1, 6, 0);
              EXPECT_EQ (ringed.instanceUidFor (true, 1, "warp.sync"), 5);
          } },
        { "instanceUidFor: the side and axis an assign names pick the instance",
          []
          {
              // Three instances run the same algorithm, and uids 3 and 5 are both assigned to axis
              // 0, so algorithm and axis alone can't tell them apart: the side has to count as
              // well. Axis 3 of main and axis 1 of alt have no assign of their own but must still
              // give an instance.
              Slot slot;
              slot.main = padSideOf ({ { 3, "warp.sync" }, { 4, "warp.sync" } });
              slot.alt = padSideOf ({ { 5, "warp.sync" } });
              slot.main.appendAssign (2, 4, 0);
              slot.alt.appendAssign (0, 5, 0);
              slot.main.appendAssign (0, 3, 0);
              EXPECT_EQ (slot.instanceUidFor (false, 0, "warp.sync"), 3);
              EXPECT_EQ (slot.instanceUidFor (false, 3, "warp.sync"), 4);
              EXPECT_EQ (slot.instanceUidFor (true, 1, "warp.sync"), 5);
              // With alt switched off its instances stop being candidates, even though they are
              // still stored. The same question now gets an answer from main.
              slot.hasAlt = false;
              EXPECT_EQ (slot.instanceUidFor (true, 1, "warp.sync"), 4);
          } },
        { "copyInstanceToSide: a full pad side refuses, a side holding the uid succeeds adding nothing",
          []
          {
              // Main already holds the two instances a pad has room for, so uid 5 is refused. Alt
              // has one place left and takes uid 3 at its end, under the same uid, so one uid may
              // stand on both sides.
              Slot slot;
              slot.main = padSideOf ({ { 3, "warp.sync" }, { 4, "warp.quantize" } });
              slot.alt = padSideOf ({ { 5, "warp.wiggle" } });
              EXPECT_FALSE (slot.copyInstanceToSide (false, 5));
              EXPECT_TRUE (slot.copyInstanceToSide (true, 3));
              ASSERT_EQ (slot.alt.instances.size(), 2);
              EXPECT_EQ (slot.alt.instances.getReference (1).uid, 3);
              // Alt is full by now, but it already holds uid 3. That must be checked before the
              // room is, or this repeated copy would be refused instead of succeeding without a
              // change.
              EXPECT_TRUE (slot.copyInstanceToSide (true, 3));
              EXPECT_EQ (slot.alt.instances.size(), 2);
              EXPECT_FALSE (slot.copyInstanceToSide (true, 0));
              slot.hasAlt = false;
              EXPECT_FALSE (slot.copyInstanceToSide (true, 4));
          } },
        { "dropStaleWheelBindings: a rank equal to the control count is dropped",
          []
          {
              // The algorithm has two controls, so ranks 0 and 1 are live and rank 2 is the first
              // one out of range. The third binding fails for another reason: no side holds uid 9.
              Slot slot;
              slot.main = padSideOf ({ { 5, "warp.wiggle" } });
              slot.wheel[0] = { 5, 1, true };
              slot.wheel[1] = { 5, 2, true };
              slot.wheel[2] = { 9, 0, true };
              EXPECT_TRUE (slot.dropStaleWheelBindings());
              EXPECT_TRUE (slot.wheel[0].bound);
              EXPECT_FALSE (slot.wheel[1].bound);
              // Dropping a binding clears the uid too, not just the flag, so bound and a uid other
              // than 0 keep meaning the same thing.
              EXPECT_EQ (slot.wheel[1].inst, 0);
              EXPECT_FALSE (slot.wheel[2].bound);
              // The result says whether anything was dropped, so a second call on the cleaned slot
              // gives false.
              EXPECT_FALSE (slot.dropStaleWheelBindings());
          } },
        { "nextInstanceUid: 1 when empty; past the int range the smallest free uid",
          []
          {
              // Uids start at 1, as 0 stands for no instance. The next one is normally the largest
              // plus one.
              Slot slot;
              EXPECT_EQ (slot.nextInstanceUid(), 1);
              slot.hasAlt = false;
              // Instances on a switched-off alt side still count: 41 there gives 42. Otherwise a
              // new instance could get a uid that clashes once the side is switched on again.
              slot.alt.instances.add (makeInstance (41, "warp.sync", 0));
              EXPECT_EQ (slot.nextInstanceUid(), 42);
              // One more than the largest int would overflow, so the search turns to the smallest
              // uid not in use on either side. That is 1 here, and 3 once main holds 1 and alt
              // holds 2.
              slot.main.instances.add (makeInstance (std::numeric_limits<std::int32_t>::max(), "warp.sync", 0));
              EXPECT_EQ (slot.nextInstanceUid(), 1);
              slot.main.instances.add (makeInstance (1, "warp.sync", 1));
              slot.alt.instances.add (makeInstance (2, "warp.sync", 1));
              EXPECT_EQ (slot.nextInstanceUid(), 3);
          } },
        { "axisControlName: the first bound assign with a live control names it",
          []
          {
              // Three assigns compete for axis 1. The first is not bound, the second has rank 9
              // and no such control exists, so the third, with rank 2, gives the name. An axis
              // without assigns gives an empty text.
              auto side = padSideOf ({ { 3, "warp.sync" } });
              side.assigns.add (Assign{ 1, 3, 0 });
              side.assigns.getReference (0).bound = false;
              side.appendAssign (1, 3, 9);
              side.appendAssign (1, 3, 2);
              EXPECT_EQ (side.axisControlName (1), "SKEW");
              EXPECT_EQ (side.axisControlName (0), "");
          } },
        { "foldShapeCodes: fold instances in order, at most 8",
          []
          {
              // Even indices hold "fold.step" and odd ones "bend.s", except index 1, which becomes
              // "fold.saw". Indices 0, 1, 2, 4, 6 and 8 therefore give a code and the four
              // remaining bends are skipped: six codes out of ten instances.
              Slot::Side side;
              for (int i = 0; i < 10; ++i)
                  side.instances.add (makeInstance (i + 1, i % 2 == 0 ? "fold.step" : "bend.s", i));
              side.instances.getReference (1).algoId = "fold.saw";
              const auto codes = side.foldShapeCodes();
              EXPECT_EQ (codes, (std::vector<std::uint8_t>{ 4, 0, 4, 4, 4, 4 }));
              // Twelve folds are asked for but eight codes come out, which is also the number of
              // algorithms a ring has room for.
              const auto ring = makeFoldRingSide (nullptr, 12);
              EXPECT_EQ (ring.foldShapeCodes(), std::vector<std::uint8_t> (8, 1));
          } },
        { "isSlotParameterId: a digit must follow the prefix",
          []
          {
              // Covers the ways to fail: a bare prefix, a letter where the digit should be, text
              // before the prefix, another letter case and an empty id.
              for (const char* id :
                   { "eqSlot", "nodeSlot", "segSlot", "padLane", "eqSlotA", "padLaneX3", "xeqSlot1", "EqSlot1", "" })
                  EXPECT_FALSE (isSlotParameterId (id)) << id;
              // One digit after the prefix is enough. Whatever follows it is not looked at.
              for (const char* id : { "eqSlot0", "nodeSlot12_y", "segSlot9x", "padLane3_0A2" })
                  EXPECT_TRUE (isSlotParameterId (id)) << id;
          } },
        { "ids and axes",
          []
          {
              // The ids that pass are 0, 1, 2, 3 and 6; 4 and 5 are slot ids but not pads.
              for (int id = -1; id <= 7; ++id)
                  EXPECT_EQ (isPadSlotId (id), id >= 0 && id != 4 && id != 5 && id != 7) << id;
              // An axis out of range becomes 0, not the nearest valid one: 4 gives 0 and not 3.
              EXPECT_EQ (clampAxis (3), 3);
              EXPECT_EQ (clampAxis (4), 0);
              EXPECT_EQ (clampAxis (-1), 0);
              EXPECT_TRUE (isAxis (0));
              EXPECT_FALSE (isAxis (4));
              EXPECT_FALSE (isAxis (-1));
          } },
        { "toggleControls: the toggles in control order",
          []
          {
              // The result is the number of toggles found, and index is the toggle's place among
              // all the controls of the algorithm. The array is reused between calls, so only
              // entries below the returned count mean anything.
              std::array<ToggleControl, 4> toggles;
              EXPECT_EQ (toggleControls (*algo::find ("warp.paint"), toggles), 1);
              EXPECT_EQ (toggles[0].index, 4);
              EXPECT_EQ (toggleControls (*algo::find ("warp.sync"), toggles), 1);
              EXPECT_EQ (toggles[0].index, 3);
              EXPECT_EQ (toggleControls (*algo::find ("warp.wiggle"), toggles), 0);
          } },
        { "isDefaultSegmentRouting: face kind and algorithm ids of the main side",
          []
          {
              // A changed value on main and an emptied alt side still count as default, because
              // just the face kind of main and its algorithm ids are compared.
              auto bender = defaultPadRoute (Slot::benderId);
              bender.main.instances.getReference (0).values.add (0.7f);
              bender.alt = {};
              EXPECT_TRUE (bender.isDefaultSegmentRouting());
              bender.main.kind = ringFace;
              EXPECT_FALSE (bender.isDefaultSegmentRouting());
              bender.main.kind = padFace;
              // The same algorithms in another order are no longer the default: ids are compared
              // place by place.
              bender.main.instances.swap (0, 1);
              EXPECT_FALSE (bender.isDefaultSegmentRouting());
          } },
    };

    // The trace puts the name of the case into each failure message. A failed ASSERT returns from
    // its own lambda only, so the cases after it still run.
    TEST (SlotOperations, Cases)
    {
        for (const auto& [name, check] : operationCases)
        {
            SCOPED_TRACE (name);
            check();
        }
    }

    // Id 1 alone gives the ring. Negative ids and ids past the known kinds must give the pad, so a
    // caller can look up a stored kind without checking it first.
    TEST (FaceKinds, LookupsGivePadOrRing)
    {
        EXPECT_STREQ (faceKindFor (1).name, "Ring");
        EXPECT_EQ (maxAlgosOnFace (1), 8);
        for (const int id : { 0, -1, 2, 7 })
        {
            EXPECT_STREQ (faceKindFor (id).name, "Pad") << id;
            EXPECT_EQ (maxAlgosOnFace (id), 2) << id;
        }
        // Pad and ring are the two kinds in use; any further entry in the table has to be marked
        // unavailable.
        int available = 0;
        for (const auto& kind : faceKinds)
            available += kind.available ? 1 : 0;
        EXPECT_EQ (available, 2);
    }

    // Holds the expected properties of one algorithm, written out by hand so that a change in the
    // registry shows up as a failure. A valueHolding of 1 means that instances store a value for
    // each control, 0 that they store none.
    struct PlacementRow
    {
        const char* id;
        int valueHolding;
        bool onPad;
        bool onRing;
    };

    // Gives the common row: values kept in the instance, allowed on a pad, not on a ring. Rows
    // that differ in any of this are spelled out in the table.
    constexpr PlacementRow keeps (const char* id)
    {
        return { id, 1, true, false };
    }

    // Every registry row: the segment recipes keep their values in the curve; of them only the
    // bends sit on a pad and only the fold shapes on a ring.
    const PlacementRow placementRows[] = {
        keeps ("warp.sync"),
        keeps ("warp.quantize"),
        keeps ("warp.wiggle"),
        keeps ("warp.coil"),
        keeps ("xform.stretch"),
        keeps ("xform.radial"),
        keeps ("xform.skew"),
        keeps ("warp.gamma"),
        keeps ("warp.ripple"),
        keeps ("warp.comb"),
        keeps ("warp.harmonic"),
        keeps ("warp.xcrush"),
        keeps ("warp.bounce"),
        keeps ("curve.lp"),
        keeps ("curve.rotate"),
        { "bend.s", 0, true, false },
        { "bend.el", 0, true, false },
        { "fold.saw", 0, false, true },
        { "fold.sine", 0, false, true },
        { "fold.tri", 0, false, true },
        { "fold.sqr", 0, false, true },
        { "fold.step", 0, false, true },
        keeps ("tame.squeeze"),
        keeps ("tame.pull"),
        keeps ("tame.gravity"),
        keeps ("tame.round"),
        keeps ("tame.iron"),
        keeps ("tame.taylor"),
        keeps ("filter.hp"),
        keeps ("filter.morpho"),
        keeps ("tame.slew"),
        keeps ("tame.soften"),
        keeps ("fold.pulse"),
        keeps ("warp.cheby"),
        keeps ("warp.pinch"),
        keeps ("warp.mirror"),
        keeps ("warp.foldback"),
        keeps ("quantize.soft"),
        keeps ("fold.softsat"),
        keeps ("warp.paint"),
        keeps ("warp.shapeof"),
        keeps ("filter.vowel"),
        keeps ("noise.grain"),
        keeps ("noise.latch"),
        keeps ("warp.sub"),
        keeps ("noise.breath"),
        keeps ("noise.jitter"),
        keeps ("noise.erode"),
    };

    TEST (FaceKinds, EveryRegistryRowHasItsPlacement)
    {
        const auto view = algo::registry();
        // The loop indexes both tables with the same number, so a difference in size has to end
        // the test before it reads past the shorter one.
        ASSERT_EQ ((int) std::size (placementRows), view.count);
        for (int i = 0; i < view.count; ++i)
        {
            const auto& row = placementRows[i];
            const auto& desc = view[i];
            SCOPED_TRACE (row.id);
            // A fatal check, because one algorithm inserted or moved would make each later row
            // fail as well. A new algorithm needs its row here at the same index as in the
            // registry.
            ASSERT_STREQ (desc.id, row.id);
            EXPECT_EQ (desc.valueHolding, row.valueHolding);
            EXPECT_EQ (admitsOnFace (desc, padFace), row.onPad);
            EXPECT_EQ (admitsOnFace (desc, 3), row.onPad); // an unavailable kind counts as pad
            EXPECT_EQ (admitsOnFace (desc, ringFace), row.onRing);
        }
    }

} // namespace
} // namespace shaper::slot
