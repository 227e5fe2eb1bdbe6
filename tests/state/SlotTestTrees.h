/*
 * Builds the input for tests of the slot tree: small value trees with typed properties, and a
 * routing moved so far off its defaults that a field lost in writing or reading shows up as a
 * difference.
 */
#pragma once

#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"

#include <juce_data_structures/juce_data_structures.h>

#include <utility>

namespace shaper::test
{

/** A value tree node with typed properties (XML would make every property a text). */
inline juce::ValueTree node (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties = {},
                             std::initializer_list<juce::ValueTree> children = {})
{
    juce::ValueTree tree (type);
    for (const auto& [key, value] : properties)
        tree.setProperty (key, value, nullptr);
    // A value tree node has one parent at most, so a child that already sits in another tree must
    // be passed as a copy.
    for (const auto& child : children)
        tree.appendChild (child, nullptr);
    return tree;
}

/** A routing whose every field is moved off its default: ids, seeds, custom assigns, a wheel,
    macros with routes, values and overrides that are on. */
inline slot::Slot movedSlot (slot::Slot::Id id)
{
    auto routing = defaultPadRoute (id);
    routing.id = id;
    routing.hasAlt = true;
    routing.wheel[0] = { 3, 1, true };
    routing.wheel[2] = { 30, 0, true };

    auto& side = routing.main;
    side.instances.clearQuick();
    side.instances.add (slot::makeInstance (3, "warp.sync", 0));
    side.instances.add (slot::makeInstance (30, "warp.paint", 1));
    // Taken after both adds, since adding may move the array and leave the reference dangling.
    auto& first = side.instances.getReference (0);
    first.bind = 2;
    first.seg = 5;
    first.win = 7;
    // Both bounds lie outside the 32-bit range, so reading them through an int would change them.
    first.sdLo = -(juce::int64 (1) << 40);
    first.sdHi = juce::int64 (1) << 50;
    first.cross = 9;
    first.values.set (0, 4.25f);
    first.values.set (2, -0.125f);
    first.overrides.getReference (1) = { 0.25f, 0.75f, 2, true };
    side.instances.getReference (1).values.set (1, 0.333333343f);
    side.assigns.clearQuick();
    side.appendAssign (2, 30, 3);
    // An assign that names no instance. Main is not normalised afterwards, which would remove it.
    side.assigns.add (slot::Assign{});
    side.custom = true;
    side.mix = 0.5f;

    slot::Route toHost;
    toHost.dk = 1;
    toHost.dpid = "c2r1_drive";
    toHost.dsl = 4;
    toHost.wa = 0.1f;
    toHost.wb = 0.2f;
    toHost.wc = 0.8f;
    toHost.wd = 0.9f;
    toHost.wr = 3;
    toHost.wf = 2;
    toHost.oLo = -1.0f;
    toHost.oHi = 2.0f;
    toHost.dep = 0.5f;
    toHost.on = false;
    slot::Route toControl;
    toControl.din = 30;
    toControl.drk = 2;
    side.macros.add ({ 3, { toHost, toControl } });

    routing.alt.kind = slot::ringFace;
    routing.alt.instances.clearQuick();
    routing.alt.instances.add (slot::makeInstance (11, "fold.tri", 0));
    // An unregistered algorithm with a value, which has to be carried along unchanged.
    routing.alt.instances.add (slot::makeInstance (12, "not.registered", 1));
    routing.alt.instances.getReference (1).values.add (7.5f);
    routing.alt.normalise();
    return routing;
}

} // namespace shaper::test
