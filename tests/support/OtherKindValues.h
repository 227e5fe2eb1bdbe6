#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <limits>
#include <vector>

namespace shaper::test
{

/** Values a file may hold where a value of another kind belongs: numbers (NaN, infinite, huge,
    extreme integers), a bool and whatever texts, binary blocks and arrays the caller adds. */
inline std::vector<juce::var> valuesOfEveryKind (std::initializer_list<juce::var> extras)
{
    std::vector<juce::var> values{ std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   1.0e300,
                                   juce::var (std::numeric_limits<juce::int64>::max()),
                                   juce::var (std::numeric_limits<juce::int64>::min()),
                                   juce::var (3),
                                   juce::var (-7),
                                   juce::var (true) };
    values.insert (values.end(), extras.begin(), extras.end());
    return values;
}

/** One property of a written tree: on the tree itself (child -1) or on one of its children, and
    whether it holds text or a number. */
struct TreeField
{
    int child;
    const char* key;
    bool text;
};

/** Puts every value of another kind into each field of source in turn and expects the tree that
    readBack (read, then written again) gives to equal the one read with that field absent. */
template <typename ReadBack>
void expectOtherKindsReadAsAbsent (const juce::ValueTree& source, const std::vector<TreeField>& fields,
                                   const std::vector<juce::var>& values, ReadBack&& readBack)
{
    const auto propertyHolder = [] (juce::ValueTree& tree, int child)
    { return child < 0 ? tree : tree.getChild (child); };
    for (const auto& field : fields)
    {
        auto absent = source.createCopy();
        propertyHolder (absent, field.child).removeProperty (field.key, nullptr);
        const juce::ValueTree expected = readBack (absent);

        for (const auto& value : values)
        {
            const bool isNumber = value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
            if (field.text ? value.isString() : isNumber)
                continue;
            auto odd = source.createCopy();
            propertyHolder (odd, field.child).setProperty (field.key, value, nullptr);
            const juce::ValueTree read = readBack (odd);
            EXPECT_TRUE (read.isEquivalentTo (expected))
                << "child " << field.child << " " << field.key << " holding "
                << (value.isString() ? value.toString() : juce::String ("a non-text")) << "\n"
                << read.toXmlString() << expected.toXmlString();
        }
    }
}

} // namespace shaper::test
