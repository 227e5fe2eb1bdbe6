/*
 * Builds small slots by hand, turns them into window claims through a bridge, then plays the
 * claims' callbacks and checks captions, positions, chips and writes. The bridge made by bridgeOf
 * reads and writes a shared Store, whose call log lets a test compare the exact sequence of writes
 * and notices. Assignments are written as { axis, instance uid, control }, where axes 0 and 1 are
 * the main X and Y and axes 2 and 3 the CMD pair. Window shapes are written as { axis count,
 * second pair, alt side }. Face codes run 0 main, 1 alt, 2 CMD of main, 3 CMD of alt.
 */
#include "ui/SlotWindow.h"

#include "chain/algo/AlgoDesc.h"
#include "chain/algo/AlgoRegistry.h"
#include "state/DefaultPadRoutes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace shaper::slotwin
{
namespace
{
    using Side = slot::Slot::Side;
    using Instance = slot::AlgoInstance;

    // Control values keyed by (instance uid, control), with a log of what the window called.
    struct Store
    {
        // Holds just what was written. A missing key means "still at its default", which get()
        // resolves from the descriptor.
        std::map<std::pair<int, int>, float> values;
        juce::StringArray calls;

        // Uses operator[], so reading a key that was never written returns 0 and also inserts that
        // 0; from then on get() sees a stored value instead of the descriptor's default.
        float at (int uid, int control) { return values[{ uid, control }]; }
        void put (int uid, int control, float value) { values[{ uid, control }] = value; }

        // Looks up without inserting, so a read through the bridge leaves the map as it was. The
        // control must be a valid index for a known algorithm, because it goes straight into the
        // descriptor's array.
        float get (const Instance& instance, int control) const
        {
            const auto found = values.find ({ instance.uid, control });
            if (found != values.end())
                return found->second;
            // An id such as "no.such.algo" has no descriptor; its controls then read 0.
            const auto* desc = instance.descriptor();
            return desc != nullptr ? desc->controls[(size_t) control].def : 0.0f;
        }
    };

    // The lambdas hold the shared_ptr by value, so the store lives as long as any copy of the
    // bridge's callbacks, even those kept inside a claim.
    SlotBridge bridgeOf (const std::shared_ptr<Store>& store)
    {
        SlotBridge bridge;
        bridge.value = [store] (const Instance& instance, int control) { return store->get (instance, control); };
        bridge.setValue = [store] (const Instance& instance, int control, float value)
        {
            // Logged as "set uid.control": "set 2.2" is control 2 of instance 2, not the number
            // 2.2. The value is not in the log, so tests read it back with at().
            store->values[{ instance.uid, control }] = value;
            store->calls.add ("set " + juce::String (instance.uid) + "." + juce::String (control));
        };
        // Strictly above one half counts as on, so the 1 and 0 written by setOn read back as on
        // and off, and 0.5 itself is off.
        bridge.isOn = [store] (const Instance& instance, int control) { return store->get (instance, control) > 0.5f; };
        // Writes without logging, so a switch flip leaves the call log unchanged and has to be
        // checked through isOn.
        bridge.setOn = [store] (const Instance& instance, int control, bool on) {
            store->values[{ instance.uid, control }] = on ? 1.0f : 0.0f;
        };
        // These notices share one log with the writes, so comparing the whole list also checks
        // their order relative to the value they surround.
        bridge.changed = [store] { store->calls.add ("changed"); };
        bridge.adopt = [store] (const Instance& instance)
        { store->calls.add ("adopt " + juce::String (instance.uid)); };
        bridge.beginEdit = [store] { store->calls.add ("begin"); };
        bridge.endEdit = [store] { store->calls.add ("end"); };
        return bridge;
    }

    // The uids are chosen by the test and are what the assigns refer to; the last argument of
    // makeInstance is the position, 0 for the first instance, 1 for the next. Assigns are added as
    // given, without checking that their uid or control exists.
    Side sideOf (std::initializer_list<std::pair<int, const char*>> instances,
                 std::initializer_list<slot::Assign> assigns, int kind = slot::padFace)
    {
        Side side;
        side.kind = kind;
        for (const auto& [uid, id] : instances)
            side.instances.add (slot::makeInstance (uid, id, side.instances.size()));
        for (const auto& assign : assigns)
            side.assigns.add (assign);
        side.custom = true;
        return side;
    }

    // Keeps the alt side's content even when hasAlt is false, so a test can show that the flag
    // decides and not whether the side is filled.
    slot::Slot slotOf (Side main, Side alt, bool hasAlt = true)
    {
        slot::Slot slot;
        slot.main = std::move (main);
        slot.alt = std::move (alt);
        slot.hasAlt = hasAlt;
        return slot;
    }

    // Keeps the order of the chips, so a comparison with a list also fixes the order in which they
    // are offered.
    juce::StringArray labelsOf (const std::vector<zemra::DualXYControl::ToggleChip>& chips)
    {
        juce::StringArray labels;
        for (const auto& chip : chips)
            labels.add (chip.label);
        return labels;
    }

    // Returns the first chip with that label, or null. The pointer leads into the vector passed
    // in, so the caller must keep that vector alive and unchanged while using it.
    const zemra::DualXYControl::ToggleChip* chipNamed (const std::vector<zemra::DualXYControl::ToggleChip>& chips,
                                                       const juce::String& label)
    {
        for (const auto& chip : chips)
            if (chip.label == label)
                return &chip;
        return nullptr;
    }

    // Four axes of two PULSE instances: X and Y on the first, CMD X and CMD Y on the second.
    slot::Slot fourAxisSlot()
    {
        // PULSE's controls are 0 DEPTH, 1 WIDTH and 2 COUNT, so axis 3 skips WIDTH and drives
        // COUNT. The alt side binds axes 0 and 1 alone, which leaves it without a CMD pair.
        auto main = sideOf ({ { 1, "fold.pulse" }, { 2, "fold.pulse" } },
                            { { 0, 1, 0 }, { 1, 1, 1 }, { 2, 2, 0 }, { 3, 2, 2 } });
        return slotOf (main, sideOf ({ { 5, "warp.sync" } }, { { 0, 5, 0 }, { 1, 5, 2 } }));
    }

    // The axis count is held to 1 to 4 (0 becomes 1, 7 becomes 4). A count of 4 without the second
    // pair falls to 2, while a count of 2 with the pair stays 2. The alt side shows only when the
    // slot has one.
    TEST (SlotWindow, ShapesNormaliseToTheirAxisCount)
    {
        struct Case
        {
            WindowShape shape;
            bool hasAlt;
            int n;
            bool altShown;
            bool secondPair;
        };
        const Case cases[] = {
            { { 4, false, true }, true, 2, true, false }, { { 0, true, false }, true, 1, false, false },
            { { 7, true, true }, true, 4, true, true },   { { 2, true, true }, false, 2, false, true },
            { { 3, true, true }, true, 3, true, true },
        };
        for (const auto& c : cases)
        {
            // Both sides are empty, so the second-pair flag survives here with no axis bound:
            // normalising looks at the shape and hasAlt, not at the assignments.
            const auto slot = slotOf ({}, {}, c.hasAlt);
            const auto normal = normaliseShape (slot, c.shape);
            // The requested axis count differs in each case, so printing it is enough to tell
            // which one failed.
            EXPECT_EQ (normal.n, c.n) << c.shape.axisCount;
            EXPECT_EQ (normal.altShown, c.altShown) << c.shape.axisCount;
            EXPECT_EQ (normal.secondPairActive, c.secondPair) << c.shape.axisCount;
        }
    }

    TEST (SlotWindow, OneAxisWindowWritesOnlyXAndHasNoSecondPair)
    {
        auto store = std::make_shared<Store>();
        const auto slot = fourAxisSlot();
        // A requested count of 0 normalises to 1, which is how this claim gets its single axis.
        const auto claim = claimFromSlot (slot, { 0, true, false }, nullptr, bridgeOf (store));
        EXPECT_TRUE (claim.singleFace);
        EXPECT_FALSE (claim.hasCtrlMain);
        EXPECT_FALSE (claim.onCtrlMainMoved);
        // An assertion rather than an expectation, because the next step calls the callback and
        // cannot go on if it is empty.
        ASSERT_TRUE (claim.onMainMoved);
        claim.onMainMoved (0.25f, 0.75f);
        // The list must match in full, so a write for the Y value 0.75 would show up as an extra
        // entry.
        EXPECT_EQ (store->calls, juce::StringArray ("set 1.0"));
        EXPECT_FLOAT_EQ (store->at (1, 0), 0.25f);
        // With Y left out, the face is titled by X's instance alone.
        EXPECT_EQ (claim.mainFace.name, "PULSE 1");

        // The same slot with all four axes: the main side has its CMD pair on PULSE 2, and the alt
        // side, with nothing on axes 2 and 3, has none.
        const auto four = claimFromSlot (slot, { 7, true, true }, nullptr, bridgeOf (store));
        EXPECT_TRUE (four.hasCtrlMain);
        EXPECT_FALSE (four.hasCtrlAlt);
        EXPECT_EQ (four.ctrlFace.xCaption, "DEPTH");
        EXPECT_EQ (four.ctrlFace.yCaption, "COUNT");
        // The log still holds the write from the one-axis claim above.
        store->calls.clear();
        four.onCtrlMainMoved (0.5f, 1.0f);
        EXPECT_EQ (store->calls, juce::StringArray ("set 2.0", "set 2.2"));
        // Positions are mapped to the control's own range: the top position 1 becomes 16 for
        // COUNT, while DEPTH at 0.5 above stays within 0 to 1.
        EXPECT_FLOAT_EQ (store->at (2, 2), 16.0f);
    }

    // Runs the four mixes of "slot has an alt side" and "window asks for it". The alt face needs
    // both; in the other three, codes 1 and 3 answer with the main side's faces.
    TEST (SlotWindow, WithoutAnAltSideCodesOneAndThreeReadTheMainSide)
    {
        auto store = std::make_shared<Store>();
        // The two sides get different X positions, 0.5 and 1, so a face read from the wrong side
        // gives a different number.
        store->put (1, 0, 0.5f);  // main: PULSE DEPTH
        store->put (5, 0, 16.0f); // alt: SYNC at its top
        for (const bool hasAlt : { false, true })
        {
            for (const bool altSide : { false, true })
            {
                const auto slot = [&]
                {
                    auto s = fourAxisSlot();
                    s.hasAlt = hasAlt;
                    return s;
                }();
                const auto claim = claimFromSlot (slot, { 2, true, altSide }, nullptr, bridgeOf (store));
                const bool alt = hasAlt && altSide;
                EXPECT_EQ (claim.singleFace, !alt);
                EXPECT_EQ ((bool) claim.onAltMoved, alt);
                // With the alt side there are main, alt and main's CMD face, three in total; the
                // alt side adds no CMD face, since its axes 2 and 3 are unbound.
                EXPECT_EQ (claim.availableFaces().size(), alt ? 3u : 2u);
                EXPECT_FLOAT_EQ (claim.facePosition (0).x, 0.5f);
                EXPECT_FLOAT_EQ (claim.facePosition (1).x, alt ? 1.0f : 0.5f) << hasAlt << altSide;
                // Code 3 is the second pair of the side code 1 picks.
                juce::String x, y;
                claim.readoutText (3, x, y);
                // Nothing was stored for PULSE 2, so its DEPTH shows the default 0%. With the alt
                // side shown, code 3 is a pair with nothing bound and its text is empty.
                EXPECT_EQ (x, alt ? juce::String() : juce::String ("DEPTH 0%")) << hasAlt << altSide;
            }
        }
    }

    // A ring has no X control: its angle moves along the items, one per instance, and its Y axis
    // is the radius. An instance of an unknown algorithm keeps its place as "?", so item positions
    // still match the instance list.
    TEST (SlotWindow, RingFaceListsEveryCaptionAndTakesItsRadiusRange)
    {
        auto ring = sideOf ({ { 1, "fold.saw" }, { 2, "no.such.algo" }, { 3, "fold.pulse" } }, {}, slot::ringFace);
        auto face = faceFromSlot (ring, 2, 0);
        EXPECT_TRUE (face.isRing());
        EXPECT_EQ (face.items, juce::StringArray ("SAW", "?", "PULSE"));
        // With no control on the radius the range ends at 16; once one is bound, the end of that
        // control's range takes over.
        EXPECT_FLOAT_EQ (face.ringMax, 16.0f);

        // The radius drives PULSE's DEPTH, whose range ends at 1.
        ring.assigns.add ({ 1, 3, 0 });
        face = faceFromSlot (ring, 2, 0);
        EXPECT_FLOAT_EQ (face.ringMax, 1.0f);
        EXPECT_EQ (face.yCaption, "DEPTH");

        // A ring side never gets CMD faces, even with its axis 2 bound.
        ring.assigns.add ({ 2, 3, 1 });
        // The bridge is empty, so building a claim must not call any of its functions.
        const auto claim = claimFromSlot (slotOf (ring, ring), { 2, true, true }, nullptr, {});
        EXPECT_FALSE (claim.hasCtrlMain);
        EXPECT_FALSE (claim.hasCtrlAlt);
        EXPECT_TRUE (claim.mainFace.isRing());
        // The last argument picks the pair: 0 the main axes, 1 the CMD axes. Being a ring belongs
        // to the main pair alone.
        EXPECT_FALSE (faceFromSlot (ring, 2, 1).isRing());
    }

    // The two numbers of the move are split: the first, the angle, goes to ringMoved and is not
    // written to any control; the second, the radius, is written to axis 1.
    TEST (SlotWindow, AltRingTurnsTheRadiusIntoAxisOneAndReportsTheAngle)
    {
        auto store = std::make_shared<Store>();
        auto bridge = bridgeOf (store);
        std::vector<float> angles;
        bridge.ringMoved = [&angles] (float angle) { angles.push_back (angle); };
        auto ring = sideOf ({ { 4, "fold.pulse" } }, { { 1, 4, 0 } }, slot::ringFace);
        // The shape asks for one axis, which on a pad would drop the second coordinate; the ring
        // still writes its radius, 0.5, to PULSE's DEPTH.
        const auto claim = claimFromSlot (slotOf (sideOf ({ { 1, "bend.s" } }, { { 0, 1, 0 } }), ring),
                                          { 1, true, true }, nullptr, bridge);
        claim.onAltMoved (0.4f, 0.5f);
        EXPECT_EQ (angles, std::vector<float>{ 0.4f });
        EXPECT_EQ (store->calls, juce::StringArray ("set 4.0"));
        EXPECT_FLOAT_EQ (store->at (4, 0), 0.5f);
    }

    // Either axis of the pair is enough to bring up the CMD face. The axes left unbound, here X of
    // the CMD pair and both main axes, get empty captions.
    TEST (SlotWindow, OnlyAxisThreeBoundStillBuildsTheCmdFace)
    {
        const auto side = sideOf ({ { 1, "fold.pulse" } }, { { 3, 1, 2 } });
        EXPECT_TRUE (hasSecondPair (side));
        const auto claim = claimFromSlot (slotOf (side, {}, false), { 2, true, false }, nullptr, {});
        ASSERT_TRUE (claim.hasCtrlMain);
        EXPECT_EQ (claim.ctrlFace.xCaption, "");
        EXPECT_EQ (claim.ctrlFace.yCaption, "COUNT");
        EXPECT_EQ (claim.mainFace.xCaption, "");
    }

    TEST (SlotWindow, RepeatedAlgorithmsAreNumberedInNamesAndChipLabels)
    {
        auto store = std::make_shared<Store>();
        const auto slot = fourAxisSlot();
        // A number is added only where the side holds the algorithm more than once, counted in
        // instance order; SYNC stands alone and keeps its bare name.
        EXPECT_EQ (instanceName (slot.main, slot.main.instances[0]), "PULSE 1");
        EXPECT_EQ (instanceName (slot.main, slot.main.instances[1]), "PULSE 2");
        EXPECT_EQ (instanceName (slot.alt, slot.alt.instances[0]), "SYNC");
        EXPECT_EQ (chipLabel ("PULSE 2", "WIDTH"), "PULSE 2 WIDTH");
        // When the instance name and the control name are the same word, ignoring case, it appears
        // once, in the control's spelling. An empty instance name adds no space either.
        EXPECT_EQ (chipLabel ("DEPTH", "depth"), "depth");
        EXPECT_EQ (chipLabel ("", "WIDTH"), "WIDTH");

        // Two axes and no CMD face: everything but PULSE 1's DEPTH and WIDTH is off the shown axes.
        const auto claim = claimFromSlot (slot, { 2, false, false }, nullptr, bridgeOf (store));
        const auto chips = claim.chipsProvider (0);
        EXPECT_EQ (labelsOf (chips),
                   juce::StringArray ("PULSE 1 COUNT", "PULSE 2 DEPTH", "PULSE 2 WIDTH", "PULSE 2 COUNT"));
        const auto* width = chipNamed (chips, "PULSE 2 WIDTH");
        ASSERT_NE (width, nullptr);
        // The chip carries the instance's uid and the control's index, which is how two chips for
        // the same control of different instances stay apart.
        EXPECT_EQ (width->sourceTag, 2);
        EXPECT_EQ (width->controlIndex, 1);
        // Nothing was stored for this control, so the 50% comes from the descriptor's default.
        EXPECT_EQ (width->valueText(), "PULSE 2 WIDTH 50%");

        // A single instance: labels without prefix; SYNC's FOLD switch gets a switch chip only.
        const auto altClaim = claimFromSlot (slot, { 2, true, true }, nullptr, bridgeOf (store));
        const auto altChips = altClaim.chipsProvider (1);
        EXPECT_EQ (labelsOf (altChips), juce::StringArray ("FOLD", "ANCHOR"));
        // A chip's kind shows in which callbacks are filled: a switch has setOn and no getValue.
        // FOLD is first in the list checked above, so index 0 is that switch.
        EXPECT_TRUE (altChips[0].setOn);
        EXPECT_FALSE (altChips[0].getValue);
        altChips[0].setOn (true);
        EXPECT_TRUE (altChips[0].isOn());
    }

    TEST (SlotWindow, SliderChipsMapPlayResetAndDim)
    {
        auto store = std::make_shared<Store>();
        // Controls 0 and 1 are on the pad, so controls 2, 3 and 4 are left for the chips.
        auto side = sideOf ({ { 9, "noise.erode" } }, { { 0, 9, 0 }, { 1, 9, 1 } });
        const auto claim = claimFromSlot (slotOf (side, {}, false), { 2, true, true }, nullptr, bridgeOf (store));
        auto chips = claim.chipsProvider (0);
        EXPECT_EQ (labelsOf (chips), juce::StringArray ("BLEND", "WIDTH", "STEREO"));
        const auto* width = chipNamed (chips, "WIDTH");
        ASSERT_NE (width, nullptr);
        ASSERT_TRUE (width->isDimmed);
        // WIDTH acts through its companion, control 2 (BLEND), so its chip dims while BLEND is at
        // 0. A NaN there does not count as 0 and leaves the chip undimmed.
        store->put (9, 2, 0.0f);
        EXPECT_TRUE (width->isDimmed());
        store->put (9, 2, 1.0f);
        EXPECT_FALSE (width->isDimmed());
        store->put (9, 2, std::nanf (""));
        EXPECT_FALSE (width->isDimmed());
        // A control without a companion gets no isDimmed callback at all, so a caller has to check
        // for it before calling.
        EXPECT_FALSE (chipNamed (chips, "STEREO")->isDimmed);

        store->calls.clear();
        // Takes a position from 0 to 1, not a value: position 1 lands on the top of WIDTH's range,
        // 4.
        width->setValue (1.0f);
        EXPECT_FLOAT_EQ (store->at (9, 3), 4.0f);
        EXPECT_EQ (store->calls, juce::StringArray ("set 9.3", "changed"));
        store->calls.clear();
        width->resetValue();
        EXPECT_FLOAT_EQ (store->at (9, 3), 1.0f);
        // A reset is a complete gesture and brackets its write with begin and end; a plain
        // setValue does not, so whoever drags the chip must open and close the gesture.
        EXPECT_EQ (store->calls, juce::StringArray ("begin", "set 9.3", "changed", "end"));

        // Without setValue the window offers no sliders, only switches.
        auto bridge = bridgeOf (store);
        // The remaining controls of this algorithm are sliders, so with no way to write them the
        // list is empty.
        bridge.setValue = nullptr;
        EXPECT_TRUE (
            claimFromSlot (slotOf (side, {}, false), { 2, true, true }, nullptr, bridge).chipsProvider (0).empty());
    }

    TEST (SlotWindow, CompanionSwitchAndInversionReadOnlyWhatTheDescriptorHolds)
    {
        const algo::AlgoParam plain;
        EXPECT_EQ (plain.companionSwitch, -1);
        EXPECT_EQ (plain.invertedOnPad, 0);

        // CORRODE's WIDTH acts through its BLEND; nothing else of it names a companion.
        const auto* erode = algo::find ("noise.erode");
        ASSERT_NE (erode, nullptr);
        for (int control = 0; control < erode->controlCount; ++control)
        {
            EXPECT_EQ (companionSwitch (*erode, control), control == 3 ? 2 : -1) << control;
            EXPECT_FALSE (invertedOnPad (*erode, control)) << control;
        }
        EXPECT_STREQ (erode->controls[2].name, "BLEND");
        EXPECT_STREQ (erode->controls[3].name, "WIDTH");

        // Control 3 has storage and filled fields but lies past controlCount, so this checks that
        // the count is the limit and not the size of the array.
        algo::AlgoDesc desc;
        desc.controlCount = 3;
        desc.controls[0].companionSwitch = 2;
        desc.controls[0].invertedOnPad = 1;
        desc.controls[1].companionSwitch = 1; // itself
        desc.controls[2].companionSwitch = 3; // past the controls
        desc.controls[3].invertedOnPad = 1;   // past the control count
        desc.controls[3].companionSwitch = 0;
        struct Case
        {
            int control;
            int companion;
            bool inverted;
        };
        // Companions that name the control itself or an index past the count read as -1, as do
        // controls outside the descriptor; -1 and 99 must be turned away before indexing.
        const Case cases[] = { { 0, 2, true },   { 1, -1, false },  { 2, -1, false },
                               { 3, -1, false }, { -1, -1, false }, { 99, -1, false } };
        for (const auto& c : cases)
        {
            EXPECT_EQ (companionSwitch (desc, c.control), c.companion) << c.control;
            EXPECT_EQ (invertedOnPad (desc, c.control), c.inverted) << c.control;
        }
    }

    // An offered instance is not on the side yet. Playing one of its chips first writes the value
    // under the offered uid, then calls adopt with that instance.
    TEST (SlotWindow, OfferedInstancesAreAdoptedWhenPlayed)
    {
        auto store = std::make_shared<Store>();
        auto bridge = bridgeOf (store);
        bridge.offered = []
        {
            // Offers are matched to the side by algorithm, not uid: uid 30 is dropped because the
            // side has a PULSE under uid 1. The unknown algorithm yields no chips.
            return std::vector<Instance>{ slot::makeInstance (30, "fold.pulse", 0),
                                          slot::makeInstance (31, "warp.sync", 0),
                                          slot::makeInstance (32, "no.such.algo", 0) };
        };
        const auto side = sideOf ({ { 1, "fold.pulse" } }, { { 0, 1, 0 }, { 1, 1, 1 } });
        const auto claim = claimFromSlot (slotOf (side, {}, false), { 2, true, true }, nullptr, bridge);
        const auto chips = claim.chipsProvider (0);
        // COUNT of the side's PULSE, then SYNC's four; the offered PULSE is already on the side.
        EXPECT_EQ (labelsOf (chips), juce::StringArray ("COUNT", "SYNC", "ANCHOR", "SKEW", "FOLD"));
        store->calls.clear();
        chipNamed (chips, "SKEW")->setValue (0.5f);
        // The write comes before adopt, and adopt takes the place of changed: the log holds no
        // third entry.
        EXPECT_EQ (store->calls, juce::StringArray ("set 31.2", "adopt 31"));

        // Without adopt the offered chip tells changed instead.
        bridge.adopt = nullptr;
        const auto plain = claimFromSlot (slotOf (side, {}, false), { 2, true, true }, nullptr, bridge);
        store->calls.clear();
        // Held in a variable because chipNamed returns a pointer into it.
        const auto plainChips = plain.chipsProvider (0);
        chipNamed (plainChips, "SKEW")->setValue (0.5f);
        EXPECT_EQ (store->calls, juce::StringArray ("set 31.2", "changed"));
    }

    // An override narrows the range a pad axis covers. Positions are relative to that window,
    // while readouts show the control's value.
    TEST (SlotWindow, PositionsHomesAndReadoutsFollowTheRangeWindow)
    {
        auto store = std::make_shared<Store>();
        auto side = sideOf ({ { 1, "fold.pulse" } }, { { 0, 1, 0 } });
        // The window runs from 0.5 to 1 for control 0, so position p gives 0.5 + 0.5 * p; p = 0.5
        // gives 0.75.
        side.instances.getReference (0).overrides.set (0, { 0.5f, 1.0f, 0, true });
        const auto claim = claimFromSlot (slotOf (side, {}, false), { 2, true, true }, nullptr, bridgeOf (store));

        // DEPTH's window is its upper half: the pad's middle is 0.75.
        claim.onMainMoved (0.5f, 0.9f);
        EXPECT_FLOAT_EQ (store->at (1, 0), 0.75f);
        EXPECT_EQ (store->calls, juce::StringArray ("set 1.0"));
        EXPECT_FLOAT_EQ (claim.facePosition (0).x, 0.5f);
        // Y has no control: its 0.9 was dropped above, and its position reads 0.
        EXPECT_FLOAT_EQ (claim.facePosition (0).y, 0.0f);

        juce::String x, y;
        claim.readoutText (0, x, y);
        EXPECT_EQ (x, "DEPTH 75%");
        EXPECT_EQ (y, "");

        // Home: DEPTH's default 0 lies below the window; the unbound Y keeps what it had.
        float homeX = -5.0f, homeY = -5.0f;
        claim.defaultPosition (0, homeX, homeY);
        EXPECT_FLOAT_EQ (homeX, 0.0f);
        EXPECT_FLOAT_EQ (homeY, -5.0f);
        auto bridge = bridgeOf (store);
        // homeValue takes the place of the descriptor's default: value 1 is the top of the window,
        // position 1. An unbound axis has home position 0 either way.
        bridge.homeValue = [] (const Instance&, int) { return 1.0f; };
        EXPECT_FLOAT_EQ (homePosition (side, 0, &bridge), 1.0f);
        EXPECT_FLOAT_EQ (homePosition (side, 1, &bridge), 0.0f);
    }

    TEST (SlotWindow, FacesAreTitledByWhatTheirAxesShare)
    {
        // One instance on both axes: its name; unipolar since neither control is bipolar.
        auto face = faceFromSlot (sideOf ({ { 1, "fold.pulse" } }, { { 0, 1, 0 }, { 1, 1, 1 } }), 2, 0);
        EXPECT_EQ (face.name, "PULSE");
        EXPECT_TRUE (face.unipolar);
        EXPECT_FALSE (face.showTitle);
        EXPECT_EQ (juce::String (face.xLabelKey), "pad.axisLabel.fold.pulse.depth");
        EXPECT_EQ (juce::String (face.yLabelKey), "pad.axisLabel.fold.pulse.width");

        // Two instances, even of one algorithm: no title, each axis prefixed by its instance.
        const auto two = sideOf ({ { 1, "fold.pulse" }, { 2, "fold.pulse" } }, { { 0, 1, 0 }, { 1, 2, 0 } });
        face = faceFromSlot (two, 2, 0);
        EXPECT_EQ (face.name, "");
        EXPECT_EQ (face.xPrefix, "PULSE 1");
        EXPECT_EQ (face.yPrefix, "PULSE 2");
        // On a ring the algorithm both axes share names the face.
        auto ring = two;
        // Same instances and assignments as the pad above; the change of kind alone brings the
        // shared name back.
        ring.kind = slot::ringFace;
        EXPECT_EQ (faceFromSlot (ring, 2, 0).name, "PULSE");

        // Two algorithms: no title, each axis prefixed by its instance.
        const auto mixed = sideOf ({ { 1, "fold.pulse" }, { 2, "warp.sync" } }, { { 0, 1, 0 }, { 1, 2, 0 } });
        face = faceFromSlot (mixed, 2, 0);
        EXPECT_EQ (face.name, "");
        EXPECT_EQ (face.xPrefix, "PULSE");
        // SYNC's control SYNC carries the caption, so its prefix would only repeat it.
        EXPECT_EQ (face.yPrefix, "");

        // A segment shape on X keeps the control's title and is named by the algorithm its axes
        // share, or not at all.
        face = faceFromSlot (sideOf ({ { 1, "bend.s" }, { 2, "bend.s" } }, { { 0, 1, 0 }, { 1, 2, 0 } }), 2, 0);
        EXPECT_TRUE (face.showTitle);
        EXPECT_EQ (face.name, "S");
        EXPECT_FALSE (face.unipolar);
        face = faceFromSlot (sideOf ({ { 1, "bend.s" }, { 2, "bend.el" } }, { { 0, 1, 0 }, { 1, 2, 0 } }), 2, 0);
        EXPECT_TRUE (face.showTitle);
        EXPECT_EQ (face.name, "");

        // Unknown algorithms: "?", no valid assignment, no chips.
        const auto unknown = sideOf ({ { 1, "no.such.algo" } }, { { 0, 1, 0 } });
        EXPECT_EQ (instanceName (unknown, unknown.instances[0]), "?");
        EXPECT_FALSE (findAssignment (unknown, 0).valid());
        EXPECT_EQ (faceFromSlot (unknown, 2, 0).xLabelKey, nullptr);
        auto store = std::make_shared<Store>();
        EXPECT_TRUE (claimFromSlot (slotOf (unknown, {}, false), { 2, true, true }, nullptr, bridgeOf (store))
                         .chipsProvider (0)
                         .empty());
    }

    // Entries for an axis are tried in order, and the first that is bound and names an instance of
    // the side is taken, even if its control is out of range. The search does not go on to a
    // later, valid one.
    TEST (SlotWindow, AssignmentsSkipDisabledForeignAndOutOfRangeEntries)
    {
        auto side = sideOf ({ { 1, "fold.pulse" } }, {});
        // The four entries for axis 0 name controls 1, 0, 9 and 2, so the control found tells
        // which entry was picked.
        slot::Assign unbound (0, 1, 1);
        unbound.bound = false;
        side.assigns.add (unbound);
        side.assigns.add ({ 0, 77, 0 }); // names no instance of the side
        side.assigns.add ({ 0, 1, 9 });  // past PULSE's three controls: taken, but invalid
        side.assigns.add ({ 0, 1, 2 });
        const auto found = findAssignment (side, 0);
        EXPECT_EQ (found.control, 9);
        EXPECT_FALSE (found.valid());
        EXPECT_EQ (found.param(), nullptr);
        auto store = std::make_shared<Store>();
        // An invalid assignment makes the axis inert: moving it writes nothing and its position
        // reads 0.
        setAxisPosition (side, 0, 1.0f, bridgeOf (store));
        EXPECT_TRUE (store->calls.isEmpty());
        EXPECT_FLOAT_EQ (axisPosition (side, 0, bridgeOf (store)), 0.0f);
    }
} // namespace
} // namespace shaper::slotwin
