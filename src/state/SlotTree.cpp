/*
 * Turns slots into value trees and back. Both directions follow the same nesting: a slot holds its
 * sides, a side its instances, assigns and macros, and a macro its routes. Writers leave out parts
 * that read back as defaults, such as a wheel without bindings, while readers replace missing or
 * out-of-range fields and complete each instance from the algorithm registry. The tests for pad
 * and built-in routings work on the trees themselves, so callers can filter a list without
 * decoding it.
 */
#include "state/SlotTree.h"

#include "chain/Op.h"
#include "chain/TreeValues.h"
#include "chain/algo/AlgoRegistry.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotFunctions.h"
#include "state/SlotTreeText.h"
#include "state/StateTreeKeys.h"

namespace shaper::slot
{

namespace treeIds
{
    // The pad parts read slot trees too, so the type's text stands with the other shared keys.
    const juce::Identifier slot{ statekeys::slotType };
    // Node types and keys as they stand in stored trees. With a changed text, nodes written
    // earlier would no longer be recognised and would be skipped.
    const juce::Identifier side{ "SIDE" };
    const juce::Identifier inst{ "INST" };
    const juce::Identifier assign{ "ASSIGN" };
    const juce::Identifier macro{ "MACRO" };
    const juce::Identifier route{ "ROUTE" };
    const juce::Identifier stage{ "STAGE" };
    const juce::Identifier segSlot{ "SEGSLOT" };
    const juce::Identifier n{ "n" };
    const juce::Identifier l{ "l" };
    const juce::Identifier r{ "r" };
} // namespace treeIds

namespace
{
    constexpr int highestSlotId = 6;
    // A value above one of these limits reads as 0 and is not pulled down to the limit: a skew of
    // 3 becomes 0, not 2.
    constexpr int highestBind = 2;
    constexpr int highestSkew = 2;
    constexpr int highestWindowShape = 3;
    constexpr int hostParameterDestination = 1;

    int controlCountOf (const algo::AlgoDesc& desc)
    {
        // Keeps every index taken from the count below algo::maxControls, even if a descriptor
        // states more.
        return juce::jlimit (0, algo::maxControls, desc.controlCount);
    }

    /** An int field: a number within the int range, else the fallback. */
    int readInt (const juce::var& value, int fallback)
    {
        // Read at 64 bits and checked before narrowing, so 2147483648 gives the fallback instead
        // of turning negative.
        const auto read = chain::readInt64 (value, fallback);
        return read >= std::numeric_limits<int>::min() && read <= std::numeric_limits<int>::max() ? (int) read
                                                                                                  : fallback;
    }

    /** An int field with a range: anything outside it reads as `outside`. */
    int readRanged (const juce::var& value, int fallback, int lowest, int highest, int outside)
    {
        // The fallback goes through the same range test, so it comes back only if it lies within
        // the range itself.
        const int read = readInt (value, fallback);
        return read >= lowest && read <= highest ? read : outside;
    }

    /** A bool field: any number as nonzero (a non-finite double as absent). */
    bool readFlag (const juce::var& value, bool fallback)
    {
        // A double is tested as it stands, so 0.5 counts as true; other types go through the
        // integer reader.
        if (value.isDouble())
        {
            const double d = (double) value;
            return std::isfinite (d) ? d != 0.0 : fallback;
        }
        return chain::readInt64 (value, fallback ? 1 : 0) != 0;
    }

    float readFloat (const juce::var& value, float fallback)
    {
        return chain::readFiniteFloat (value, fallback);
    }

    // An unbound place is written as "-" so that later bindings keep their index: an unbound place
    // followed by instance 3, control 1 gives "- 3:1".
    juce::String writeWheel (const std::array<WheelBinding, Slot::wheelCount>& wheel)
    {
        juce::StringArray tokens;
        for (const auto& binding : wheel)
            tokens.add (binding.bound ? juce::String (binding.inst) + ":" + juce::String (binding.rank) : "-");
        return tokens.joinIntoString (" ");
    }

    void readWheel (const juce::String& text, std::array<WheelBinding, Slot::wheelCount>& wheel)
    {
        // For "- 3:1" the first token ends at 1 and start becomes 2; the second runs to the end,
        // 5, and start becomes 6, which stops the loop. Places not reached keep their defaults.
        // Two spaces in a row make an empty token, which uses up a place.
        int start = 0;
        for (auto& binding : wheel)
        {
            if (start > text.length())
                break;
            const int space = text.indexOfChar (start, ' ');
            const int end = space < 0 ? text.length() : space;
            const auto token = text.substring (start, end);
            start = end + 1;

            const int colon = token.indexOfChar (':');
            if (colon < 0)
                continue;
            binding.inst = treeText::leadingInteger (token.substring (0, colon));
            binding.rank = treeText::leadingInteger (token.substring (colon + 1));
            // Instance 0 means no binding, so "0:2" reads as unbound.
            binding.bound = binding.inst != 0;
        }
    }

    juce::String writeValues (const juce::Array<float>& values)
    {
        juce::StringArray tokens;
        for (const float value : values)
            tokens.add (treeText::fixed (value, treeText::valueDecimals));
        return tokens.joinIntoString (" ");
    }

    // One token per override, in the form on:lo:hi:skew. Those that are off are written too,
    // because a token's place is the control index. readOverrides expects the parts in this order.
    juce::String writeOverrides (const juce::Array<RangeOverride>& overrides)
    {
        juce::StringArray tokens;
        for (const auto& range : overrides)
            tokens.add (juce::String (range.on ? 1 : 0) + ":" + treeText::fixed (range.lo, treeText::rangeDecimals) +
                        ":" + treeText::fixed (range.hi, treeText::rangeDecimals) + ":" + juce::String (range.skew));
        return tokens.joinIntoString (" ");
    }

    /** "p": non-finite tokens take the control's registry default (0 past the controls or for an
        unregistered algorithm). */
    juce::Array<float> readValues (const juce::String& text, const algo::AlgoDesc* desc)
    {
        juce::StringArray tokens;
        tokens.addTokens (text, " ", {});
        // Repeated spaces would otherwise make empty tokens and move the later values to the wrong
        // control.
        tokens.removeEmptyStrings (true);

        juce::Array<float> values;
        for (const auto& token : tokens)
        {
            // The number of values read so far is the index of the control this token belongs to,
            // so a non-finite third token takes the default of control 2.
            const int index = values.size();
            const float fallback =
                desc != nullptr && index < controlCountOf (*desc) ? desc->controls[(size_t) index].def : 0.0f;
            values.add (treeText::finiteDecimal (token, fallback));
        }
        return values;
    }

    juce::Array<RangeOverride> readOverrides (const juce::String& text)
    {
        constexpr int partsOfAToken = 4;

        juce::StringArray tokens;
        tokens.addTokens (text, " ", {});
        tokens.removeEmptyStrings (true);

        juce::Array<RangeOverride> overrides;
        for (const auto& token : tokens)
        {
            juce::StringArray parts;
            parts.addTokens (token, ":", {});
            RangeOverride range;
            // A token with fewer than four parts still adds an override, off and with the full
            // range, so that the tokens after it stay with their controls.
            if (parts.size() >= partsOfAToken)
            {
                const RangeOverride defaults;
                range.on = treeText::leadingInteger (parts[0]) != 0;
                range.lo = treeText::finiteDecimal (parts[1], defaults.lo);
                range.hi = treeText::finiteDecimal (parts[2], defaults.hi);
                const int skew = treeText::leadingInteger (parts[3]);
                range.skew = skew >= 0 && skew <= highestSkew ? skew : 0;
            }
            overrides.add (range);
        }
        return overrides;
    }

    /** Values and overrides as the registry says the instance keeps them. */
    void completeFromRegistry (AlgoInstance& instance, const algo::AlgoDesc* desc)
    {
        // The length the overrides are filled up to; it depends on which of the three cases
        // applies.
        int targetLength = 0;
        if (desc == nullptr)
        {
            // Without a descriptor there is nothing to check against, so the values stay as read
            // and the instance is marked.
            instance.unknown = true;
            targetLength = instance.values.size();
        }
        else if (desc->valueHolding != 0)
        {
            // Missing values take their control's default: with two stored and four controls,
            // those of controls 2 and 3 are added. Values beyond the controls are kept.
            const int controls = controlCountOf (*desc);
            for (int i = instance.values.size(); i < controls; ++i)
                instance.values.add (desc->controls[(size_t) i].def);
            targetLength = juce::jmax (instance.values.size(), controls);
        }
        else
        {
            // An algorithm that holds no values loses any stored ones but still gets one override
            // per control.
            instance.values.clearQuick();
            targetLength = controlCountOf (*desc);
        }

        // The list only grows here; surplus stored overrides are not cut off.
        while (instance.overrides.size() < targetLength)
            instance.overrides.add (RangeOverride{});
    }

    juce::ValueTree writeAssign (const Assign& assign)
    {
        juce::ValueTree tree (treeIds::assign);
        tree.setProperty ("axis", assign.axis, nullptr);
        tree.setProperty ("inst", assign.inst, nullptr);
        tree.setProperty ("rank", assign.rank, nullptr);
        tree.setProperty ("bound", assign.bound, nullptr);
        return tree;
    }

    Assign readAssign (const juce::ValueTree& tree)
    {
        Assign assign;
        assign.axis = clampAxis (readInt (tree["axis"], 0));
        assign.inst = readInt (tree["inst"], 0);
        // The rank is not checked against the algorithm at this point; Side::axisControlName does
        // so before using it as an index.
        assign.rank = readInt (tree["rank"], 0);
        assign.bound = readFlag (tree["bound"], false);
        return assign;
    }

    juce::ValueTree writeMacro (const Macro& macro)
    {
        juce::ValueTree tree (treeIds::macro);
        tree.setProperty ("axis", macro.axis, nullptr);
        for (const auto& route : macro.routes)
            tree.appendChild (writeRoute (route), nullptr);
        return tree;
    }

    Macro readMacro (const juce::ValueTree& tree)
    {
        Macro macro;
        macro.axis = clampAxis (readInt (tree["axis"], 0));
        for (const auto& child : tree)
            if (child.hasType (treeIds::route))
                macro.routes.add (readRoute (child));
        return macro;
    }
} // namespace

juce::ValueTree writeRoute (const Route& route)
{
    juce::ValueTree tree (treeIds::route);
    // Every field is written, defaults included. readRoute uses the same keys, so a key changed in
    // one must be changed in the other.
    tree.setProperty ("dk", route.dk, nullptr);
    tree.setProperty ("dsl", route.dsl, nullptr);
    tree.setProperty ("din", route.din, nullptr);
    tree.setProperty ("drk", route.drk, nullptr);
    tree.setProperty ("dpid", route.dpid, nullptr);
    tree.setProperty ("wa", (double) route.wa, nullptr);
    tree.setProperty ("wb", (double) route.wb, nullptr);
    tree.setProperty ("wc", (double) route.wc, nullptr);
    tree.setProperty ("wd", (double) route.wd, nullptr);
    tree.setProperty ("wr", route.wr, nullptr);
    tree.setProperty ("wf", route.wf, nullptr);
    tree.setProperty ("oLo", (double) route.oLo, nullptr);
    tree.setProperty ("oHi", (double) route.oHi, nullptr);
    tree.setProperty ("dep", (double) route.dep, nullptr);
    tree.setProperty ("on", route.on, nullptr);
    return tree;
}

Route readRoute (const juce::ValueTree& tree)
{
    // Fallbacks come from a fresh Route, so an absent key reads the same as a route that was never
    // edited.
    const Route defaults;
    Route route;
    // Only 1 selects a host parameter; any other number, 2 for example, reads as 0, a control of
    // the same slot.
    route.dk = readInt (tree["dk"], 0) == hostParameterDestination ? hostParameterDestination : 0;
    route.dsl = readInt (tree["dsl"], defaults.dsl);
    route.din = readInt (tree["din"], defaults.din);
    route.drk = readInt (tree["drk"], defaults.drk);
    route.dpid = chain::readText (tree["dpid"]);
    route.wa = readFloat (tree["wa"], defaults.wa);
    route.wb = readFloat (tree["wb"], defaults.wb);
    route.wc = readFloat (tree["wc"], defaults.wc);
    route.wd = readFloat (tree["wd"], defaults.wd);
    route.wr = readRanged (tree["wr"], 0, 0, highestWindowShape, 0);
    route.wf = readRanged (tree["wf"], 0, 0, highestWindowShape, 0);
    route.oLo = readFloat (tree["oLo"], defaults.oLo);
    route.oHi = readFloat (tree["oHi"], defaults.oHi);
    route.dep = readFloat (tree["dep"], defaults.dep);
    route.on = readFlag (tree["on"], defaults.on);
    return route;
}

juce::ValueTree writeInstance (const AlgoInstance& instance)
{
    juce::ValueTree tree (treeIds::inst);
    tree.setProperty ("id", instance.uid, nullptr);
    tree.setProperty ("key", instance.algoId, nullptr);
    tree.setProperty ("bind", instance.bind, nullptr);
    tree.setProperty ("seg", instance.seg, nullptr);
    tree.setProperty ("win", instance.win, nullptr);
    tree.setProperty ("pos", instance.pos, nullptr);
    tree.setProperty ("sdLo", (juce::int64) instance.sdLo, nullptr);
    tree.setProperty ("sdHi", (juce::int64) instance.sdHi, nullptr);
    tree.setProperty ("cross", instance.cross, nullptr);
    if (!instance.values.isEmpty())
        tree.setProperty ("p", writeValues (instance.values), nullptr);
    // If no override is on, "ov" is left out and the ranges read back as defaults. If one is on,
    // the whole list is written.
    const bool anyOn = std::any_of (instance.overrides.begin(), instance.overrides.end(),
                                    [] (const RangeOverride& range) { return range.on; });
    if (anyOn)
        tree.setProperty ("ov", writeOverrides (instance.overrides), nullptr);
    return tree;
}

AlgoInstance readInstance (const juce::ValueTree& tree)
{
    AlgoInstance instance;
    instance.uid = readInt (tree["id"], 0);
    instance.algoId = chain::readText (tree["key"]);
    instance.bind = readRanged (tree["bind"], 0, 0, highestBind, 0);
    instance.seg = readInt (tree["seg"], -1);
    instance.win = readInt (tree["win"], -1);
    instance.pos = readInt (tree["pos"], 0);
    instance.sdLo = chain::readInt64 (tree["sdLo"], 0);
    instance.sdHi = chain::readInt64 (tree["sdHi"], 0);
    instance.cross = readInt (tree["cross"], 0);

    // The lookup has to follow the reading of the key, and the two steps after it need its result:
    // one for the defaults of bad tokens, the other to fill up the lists.
    const auto* desc = instance.descriptor();
    instance.values = readValues (chain::readText (tree["p"]), desc);
    instance.overrides = readOverrides (chain::readText (tree["ov"]));
    // Comes last because it measures the lists just read.
    completeFromRegistry (instance, desc);
    return instance;
}

juce::ValueTree writeSide (const Slot::Side& side, const juce::String& which)
{
    juce::ValueTree tree (treeIds::side);
    tree.setProperty ("which", which, nullptr);
    tree.setProperty ("kind", side.kind, nullptr);
    tree.setProperty ("mix", (double) side.mix, nullptr);
    tree.setProperty ("custom", side.custom, nullptr);
    // Child order is array order, and it also counts when two trees are compared for equality.
    for (const auto& instance : side.instances)
        tree.appendChild (writeInstance (instance), nullptr);
    for (const auto& assign : side.assigns)
        tree.appendChild (writeAssign (assign), nullptr);
    for (const auto& macro : side.macros)
        tree.appendChild (writeMacro (macro), nullptr);
    return tree;
}

Slot::Side readSide (const juce::ValueTree& tree)
{
    Slot::Side side;
    // Any kind other than the ring reads as a pad.
    side.kind = readInt (tree["kind"], padFace) == ringFace ? ringFace : padFace;
    side.mix = readFloat (tree["mix"], 1.0f);
    side.custom = readFlag (tree["custom"], false);
    // Children are sorted by type and keep their order within it; other types are skipped. The
    // side is not normalised here, so an assign that names an absent instance comes back as
    // stored.
    for (const auto& child : tree)
    {
        if (child.hasType (treeIds::inst))
            side.instances.add (readInstance (child));
        else if (child.hasType (treeIds::assign))
            side.assigns.add (readAssign (child));
        else if (child.hasType (treeIds::macro))
            side.macros.add (readMacro (child));
    }
    return side;
}

juce::ValueTree writeSlot (const Slot& slot)
{
    juce::ValueTree tree (treeIds::slot);
    tree.setProperty (statekeys::slotIdKey, slot.id, nullptr);
    tree.setProperty ("hasAlt", slot.hasAlt, nullptr);
    // Left out when nothing is bound; reading the absent text leaves every place unbound.
    if (std::any_of (slot.wheel.begin(), slot.wheel.end(), [] (const WheelBinding& b) { return b.bound; }))
        tree.setProperty ("wheel", writeWheel (slot.wheel), nullptr);
    tree.appendChild (writeSide (slot.main, "main"), nullptr);
    // The alt side is written only while the slot has one; its contents are otherwise lost on a
    // round trip.
    if (slot.hasAlt)
        tree.appendChild (writeSide (slot.alt, "alt"), nullptr);
    return tree;
}

Slot readSlot (const juce::ValueTree& tree)
{
    Slot slot;
    // A slot without a usable id becomes 0 here, the same as a real pad 0. Code that must tell
    // them apart has to test the tree with isPadSlotTree before reading it.
    slot.id = readRanged (tree[statekeys::slotIdKey], 0, 0, highestSlotId, 0);
    slot.hasAlt = readFlag (tree["hasAlt"], true);
    for (const auto& child : tree)
    {
        if (!child.hasType (treeIds::side))
            continue;
        // Any "which" other than "alt" counts as the main side, and if a side occurs twice the
        // later one wins.
        auto& side = chain::readText (child["which"]) == "alt" ? slot.alt : slot.main;
        side = readSide (child);
    }
    readWheel (chain::readText (tree["wheel"]), slot.wheel);
    return slot;
}

juce::ValueTree writeSlotList (const juce::Array<Slot>& slots)
{
    juce::ValueTree tree (statekeys::slotsType);
    for (const auto& slot : slots)
        tree.appendChild (writeSlot (slot), nullptr);
    return tree;
}

juce::Array<Slot> readSlotList (const juce::ValueTree& tree)
{
    juce::Array<Slot> slots;
    // An invalid tree fails this test as well, so callers may pass one and get an empty list.
    if (!tree.hasType (statekeys::slotsType))
        return slots;
    for (const auto& child : tree)
        if (child.hasType (treeIds::slot))
            slots.add (readSlot (child));
    return slots;
}

bool isPadSlotTree (const juce::ValueTree& tree)
{
    // The fallback of -1 keeps a routing without an id from passing as pad 0.
    return tree.hasType (treeIds::slot) && isPadSlotId (readInt (tree[statekeys::slotIdKey], -1));
}

bool isDefaultSlotTree (const juce::ValueTree& tree)
{
    const int id = readInt (tree[statekeys::slotIdKey], -1);
    // An id outside 0-6 has no built-in routing to compare with. It counts as different, so the
    // filters that drop built-in routings keep it.
    if (id < 0 || id > highestSlotId)
        return false;
    // The whole written form must match: one extra property or child makes the routing count as
    // edited.
    return writeSlot (defaultPadRoute (id)).isEquivalentTo (tree);
}

int dropUnusableInstances (juce::ValueTree& tree)
{
    const auto usable = [] (const juce::ValueTree& instance)
    {
        const auto& key = instance["key"];
        // The type test comes first, since toString would also turn a number into text that might
        // then pass as an id.
        return key.isString() && chain::Op::isStorableId (key.toString().toRawUTF8());
    };

    int dropped = 0;
    // An explicit stack takes the place of recursion, so deep nesting does not use up the call
    // stack. The entries are handles on the caller's nodes, so removals take effect in the tree
    // passed in.
    juce::Array<juce::ValueTree> pending{ tree };
    while (!pending.isEmpty())
    {
        auto node = pending.removeAndReturn (pending.size() - 1);
        // Backwards, so that a removal leaves the indexes still to come unchanged.
        for (int i = node.getNumChildren(); --i >= 0;)
        {
            auto child = node.getChild (i);
            // Only instances directly under a side are tested. A dropped one is not searched
            // further and counts once, whatever it contains.
            if (node.hasType (treeIds::side) && child.hasType (treeIds::inst) && !usable (child))
            {
                node.removeChild (i, nullptr);
                ++dropped;
            }
            else
                pending.add (child);
        }
    }
    return dropped;
}

juce::ValueTree nonEmptyOrInvalid (const juce::ValueTree& tree)
{
    // A tree with children is returned as the same node, not a copy. One without children is given
    // up along with any properties it has.
    return tree.getNumChildren() > 0 ? tree : juce::ValueTree();
}

} // namespace shaper::slot
