/*
 * Turns a LinkState into a sparse tree and back. The writer stores just the values that differ
 * from the default, and the reader starts from a default state and lays the entries over it, so
 * whatever an entry omits keeps its default. Both directions use the keys declared below, which
 * makes those short names part of the saved form: renaming one would make the reader miss that
 * property in existing states.
 */
#include "params/LinksTree.h"
#include "state/StateTreeKeys.h"

#include <cmath>
#include <limits>

namespace shaper
{

namespace
{
    using namespace statekeys;
    const juce::Identifier entryType{ "C" };
    const juce::Identifier groupKey{ "col" };
    const juce::Identifier stageKey{ "st" };
    const juce::Identifier linkIdKey{ "g" };
    const juce::Identifier flagsKey{ "sub" };
    const juce::Identifier exclusionsKey{ "out" };

    /** A property read as an integer, clamped into the int range; fallback for values that are no
        number (or a number that is not finite). */
    int readInteger (const juce::var& value, int fallback)
    {
        // The bounds are 64-bit so that a wide value is clamped before it is narrowed; a plain
        // cast could wrap it into a valid-looking group or stage.
        constexpr auto lowest = (juce::int64) std::numeric_limits<int>::min();
        constexpr auto highest = (juce::int64) std::numeric_limits<int>::max();
        if (value.isInt() || value.isInt64() || value.isBool())
            return (int) juce::jlimit (lowest, highest, (juce::int64) value);
        if (value.isDouble())
        {
            const double number = (double) value;
            if (!std::isfinite (number))
                return fallback;
            // Clamping comes before the cast because converting a double outside the int range is
            // undefined. The fraction is dropped, so 2.9 gives 2.
            return (int) juce::jlimit ((double) lowest, (double) highest, number);
        }
        if (value.isString())
            return (int) juce::jlimit (lowest, highest, value.toString().getLargeIntValue());
        return fallback;
    }

    // Only texts and whole numbers read as text: JUCE's text form of a non-finite double is
    // undefined behaviour, and no writer stores exclusions as numbers.
    juce::String readText (const juce::var& value)
    {
        if (value.isString() || value.isInt() || value.isInt64() || value.isBool())
            return value.toString();
        return {};
    }

    void appendExclusions (juce::StringArray& list, const juce::String& text)
    {
        // Split at every "," with empty pieces kept, so the list writes back to the same text.
        auto start = text.getCharPointer();
        for (;;)
        {
            // The cap is tested before each piece and counts names already in the list, which
            // matters when two entries name the same group and stage and so append to one list.
            if (list.size() >= maxExclusionsPerStage)
                return;
            auto end = start;
            while (!end.isEmpty() && *end != ',')
                ++end;
            // "a,,b" gives "a", an empty name and "b"; "a," gives "a" and an empty name, because
            // the pass after the last comma still adds its piece.
            list.add (juce::String (start, end));
            if (end.isEmpty())
                return;
            start = end + 1;
        }
    }
} // namespace

juce::ValueTree writeLinksTree (const LinkState& state)
{
    juce::ValueTree tree (linksType);
    for (int group = 0; group < numLinkGroups; ++group)
        for (int stage = 0; stage < numStages; ++stage)
        {
            const int id = state.linkIds[(size_t) group][(size_t) stage];
            const int flags = state.partFlags[(size_t) group][(size_t) stage];
            const auto& excluded = state.exclusions[(size_t) group][(size_t) stage];
            if (id == 0 && flags == 0 && excluded.isEmpty())
                continue;

            juce::ValueTree entry (entryType);
            entry.setProperty (groupKey, group, nullptr);
            entry.setProperty (stageKey, stage, nullptr);
            if (id != 0)
                entry.setProperty (linkIdKey, id, nullptr);
            if (flags != 0)
                entry.setProperty (flagsKey, flags, nullptr);
            if (!excluded.isEmpty())
                entry.setProperty (exclusionsKey, excluded.joinIntoString (","), nullptr);
            tree.appendChild (entry, nullptr);
        }
    // An invalid tree lets the caller tell that there is nothing to store; readLinksTree turns it
    // back into the default state.
    return tree.getNumChildren() > 0 ? tree : juce::ValueTree();
}

LinkState readLinksTree (const juce::ValueTree& tree)
{
    LinkState state;
    if (!tree.isValid() || !tree.hasType (linksType))
        return state;

    for (const auto& entry : tree)
    {
        // A missing key reads as -1, which fails the range check below, so an entry without a
        // place is skipped rather than landing on group or stage 0.
        const int group = readInteger (entry[groupKey], -1);
        const int stage = readInteger (entry[stageKey], -1);
        if (!LinkState::validGroup (group) || !LinkState::validStage (stage))
            continue;

        // A stored 7 becomes 2 and a negative id becomes 0. When entries repeat a group and stage,
        // the last one sets the id and flags. An id held by a single stage is kept, as nothing
        // here calls pruneSingletons.
        state.linkIds[(size_t) group][(size_t) stage] =
            (std::uint8_t) juce::jlimit (0, LinkState::maxLinkId, readInteger (entry[linkIdKey], 0));
        // Unknown bits are dropped: 17 keeps just bit 1.
        state.partFlags[(size_t) group][(size_t) stage] =
            (std::uint8_t) (readInteger (entry[flagsKey], 0) & allCurveParts);

        const auto text = readText (entry[exclusionsKey]);
        // Splitting an empty text would still add one empty name, so it is left out here.
        if (text.isNotEmpty())
            appendExclusions (state.exclusions[(size_t) group][(size_t) stage], text);
    }
    return state;
}

} // namespace shaper
