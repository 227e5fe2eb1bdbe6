#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <string>

namespace shaper::test
{

// Deterministic mutations for the corrupt-input tests: text spliced with the fragments a parser
// trips on, and value trees edited where a damaged file would differ.

/** The bytes with one to maxEdits edits, each a fragment inserted, one to six bytes erased or,
    when cutting is allowed, the rest cut off at a random place. */
template <std::size_t fragmentCount>
std::string withFragments (std::string bytes, const char* const (&fragments)[fragmentCount], juce::Random& random,
                           int maxEdits, bool cutting = true)
{
    for (int e = 0, edits = 1 + random.nextInt (maxEdits); e < edits; ++e)
    {
        const auto at = (std::size_t) random.nextInt ((int) bytes.size() + 1);
        switch (random.nextInt (cutting ? 3 : 2))
        {
        case 0:
            bytes.insert (at, fragments[random.nextInt ((int) fragmentCount)]);
            break;
        case 1:
            bytes.erase (at, (std::size_t) (1 + random.nextInt (6)));
            break;
        default:
            bytes.resize (at);
            break;
        }
    }
    return bytes;
}

/** The tree and every tree below it, breadth first, walked without recursion. */
inline juce::Array<juce::ValueTree> treesBelow (const juce::ValueTree& root)
{
    juce::Array<juce::ValueTree> trees{ root };
    for (int i = 0; i < trees.size(); ++i)
        for (const auto& child : trees.getReference (i))
            trees.add (child);
    return trees;
}

/** One edit of a tree: 0 a property takes one of the values, 1 a child is removed, 2 a child is
    doubled, 3 a property is removed; an edit that finds nothing to change does nothing. */
inline void editTree (juce::ValueTree tree, int edit, juce::Random& random, const juce::var* values, int valueCount)
{
    switch (edit)
    {
    case 0:
        if (tree.getNumProperties() > 0)
            tree.setProperty (tree.getPropertyName (random.nextInt (tree.getNumProperties())),
                              values[random.nextInt (valueCount)], nullptr);
        break;
    case 1:
        if (tree.getNumChildren() > 0)
            tree.removeChild (random.nextInt (tree.getNumChildren()), nullptr);
        break;
    case 2:
        if (tree.getNumChildren() > 0)
            tree.appendChild (tree.getChild (random.nextInt (tree.getNumChildren())).createCopy(), nullptr);
        break;
    default:
        if (tree.getNumProperties() > 0)
            tree.removeProperty (tree.getPropertyName (random.nextInt (tree.getNumProperties())), nullptr);
        break;
    }
}

} // namespace shaper::test
