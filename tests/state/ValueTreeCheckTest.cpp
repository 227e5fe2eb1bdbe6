#include "state/ValueTreeCheck.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstring>
#include <random>
#include <string>

namespace shaper
{
namespace
{
    juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        return stream.getMemoryBlock();
    }

    // A tree with a value of every stored kind, nested children and an empty child.
    juce::ValueTree sampleTree()
    {
        juce::ValueTree root ("ZEMRA");
        root.setProperty ("version", 4, nullptr);
        root.setProperty ("big", (juce::int64) 1 << 40, nullptr);
        root.setProperty ("ratio", 0.125, nullptr);
        root.setProperty ("on", true, nullptr);
        root.setProperty ("off", false, nullptr);
        root.setProperty ("name", juce::String (juce::CharPointer_UTF8 ("st\xc3\xa4ge")), nullptr);
        root.setProperty ("blob", juce::var (juce::MemoryBlock ("\x01\x02\x00\x03", 4)), nullptr);
        juce::Array<juce::var> inner{ 1, "two" };
        root.setProperty ("list", juce::Array<juce::var>{ 3.5, juce::var (inner), juce::var() }, nullptr);

        juce::ValueTree params ("PARAMS");
        for (int i = 0; i < 5; ++i)
        {
            juce::ValueTree param ("PARAM");
            param.setProperty ("id", "p" + juce::String (i), nullptr);
            param.setProperty ("value", 0.5f * (float) i, nullptr);
            params.appendChild (param, nullptr);
        }
        root.appendChild (params, nullptr);
        root.appendChild (juce::ValueTree ("EMPTY"), nullptr);
        return root;
    }

    bool check (const juce::MemoryBlock& block)
    {
        return isWholeValueTree (block.getData(), block.getSize());
    }

    TEST (ValueTreeCheck, AcceptsWholeTreesOfEveryKind)
    {
        EXPECT_TRUE (check (bytesOf (sampleTree())));
        EXPECT_TRUE (check (bytesOf (juce::ValueTree ("ALONE"))));

        juce::ValueTree deep ("LEVEL");
        for (int level = 0; level < 40; ++level)
        {
            juce::ValueTree parent ("LEVEL");
            parent.appendChild (deep, nullptr);
            deep = parent;
        }
        EXPECT_TRUE (check (bytesOf (deep)));
    }

    TEST (ValueTreeCheck, RefusesEveryCutAndAnythingAfterTheTree)
    {
        const auto whole = bytesOf (sampleTree());
        for (size_t size = 0; size < whole.getSize(); ++size)
            EXPECT_FALSE (isWholeValueTree (whole.getData(), size)) << "cut to " << size << " bytes";

        auto longer = whole;
        longer.append ("\0", 1);
        EXPECT_FALSE (check (longer));
        EXPECT_FALSE (isWholeValueTree (nullptr, 10));
    }

    TEST (ValueTreeCheck, RefusesDamagedCountsSizesAndNesting)
    {
        struct Case
        {
            const char* name;
            juce::MemoryBlock bytes;
        };
        const auto raw = [] (std::initializer_list<int> values)
        {
            juce::MemoryBlock block;
            for (int value : values)
                block.append (&value, 1);
            return block;
        };

        // A count is written as its length in bytes, then the bytes: one is {1, 1}, zero is {0}.
        juce::MemoryBlock tooDeep;
        for (int level = 0; level < 100; ++level)
            tooDeep.append ("T\0\0\1\1", 5); // type "T", no properties, one child
        tooDeep.append ("T\0\0\0", 4);

        const Case cases[]{
            { "a billion children", raw ({ 'T', 0, 0, 4, 0x00, 0xca, 0x9a, 0x3b }) },
            { "a negative child count", raw ({ 'T', 0, 0, 0x81, 1 }) },
            { "a property larger than the data", raw ({ 'T', 0, 1, 1, 'p', 0, 2, 0xff, 0x7f, 5, 'x', 0 }) },
            { "a property without a name", raw ({ 'T', 0, 1, 1, 0, 1, 1, 2, 0 }) },
            { "an int of the wrong size", raw ({ 'T', 0, 1, 1, 'p', 0, 1, 2, 1, 7, 0 }) },
            { "a count of five bytes", raw ({ 'T', 0, 5, 1, 0, 0, 0, 0, 0 }) },
            { "array items outside the value", raw ({ 'T', 0, 1, 1, 'p', 0, 1, 3, 7, 1, 5, 0, 0, 0, 0, 0, 0 }) },
            { "a name without its end", raw ({ 'T', 'U' }) },
            { "no type name", raw ({ 0, 0, 0 }) },
            { "nesting deeper than any state", tooDeep },
        };

        for (const auto& c : cases)
            EXPECT_FALSE (check (c.bytes)) << c.name;
    }

    // JUCE's reader copies text bytes as they come and its string functions then walk a malformed
    // sequence past its end; the check refuses them, as it does a text value without the NUL
    // JUCE writes after it or with one inside (the rest would be lost on reading).
    TEST (ValueTreeCheck, RefusesTextThatIsNotValidUtf8)
    {
        const auto withText = [] (const char* text, std::size_t length, const char* type = "T", const char* name = "p")
        {
            juce::MemoryBlock block;
            block.append (type, std::strlen (type) + 1);
            block.append ("\1\1", 2); // one property
            block.append (name, std::strlen (name) + 1);
            const auto size = (char) (length + 1);
            block.append ("\1", 1);
            block.append (&size, 1);
            block.append ("\5", 1); // a text value
            block.append (text, length);
            block.append ("\0", 1); // no children
            return block;
        };
        EXPECT_TRUE (check (withText ("ok\xc3\xa9", 5)));
        EXPECT_TRUE (check (withText ("", 1)));
        EXPECT_FALSE (check (withText ("", 0))) << "a text without its NUL";
        EXPECT_FALSE (check (withText ("ab", 2))) << "a text without its NUL";
        EXPECT_FALSE (check (withText ("a\0b", 4))) << "a NUL inside";
        for (const auto* bad : { "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xff" })
        {
            const auto text = std::string (bad) + '\0';
            EXPECT_FALSE (check (withText (text.data(), text.size()))) << "text";
            EXPECT_FALSE (check (withText ("", 1, ("T" + std::string (bad)).c_str()))) << "type";
            EXPECT_FALSE (check (withText ("", 1, "T", ("p" + std::string (bad)).c_str()))) << "name";
        }

        // "T" with "p" = [ "\xc3" ]: the array value, its count, one text item; no children.
        const unsigned char inArray[] = { 'T', 0, 1, 1, 'p', 0, 1, 8, 7, 1, 1, 1, 3, 5, 0xc3, 0, 0 };
        EXPECT_FALSE (isWholeValueTree (inArray, sizeof (inArray))) << "inside an array";
        unsigned char fine[sizeof (inArray)];
        std::memcpy (fine, inArray, sizeof (inArray));
        fine[14] = 'a';
        EXPECT_TRUE (isWholeValueTree (fine, sizeof (fine)));
    }

    // Damaged copies of a real tree: whatever the check lets through, JUCE's reader reads to
    // exactly the end of the data. Run under the sanitizers, this also shows nothing reads outside.
    TEST (ValueTreeCheck, WhatItAcceptsJuceReadsWhole)
    {
        const auto whole = bytesOf (sampleTree());
        std::mt19937 random (1234);
        int accepted = 0;

        for (int round = 0; round < 4000; ++round)
        {
            auto damaged = whole;
            auto* bytes = static_cast<juce::uint8*> (damaged.getData());
            const int flips = 1 + (int) (random() % 3);
            for (int i = 0; i < flips; ++i)
                bytes[random() % damaged.getSize()] = (juce::uint8) random();

            if (!check (damaged))
                continue;

            ++accepted;
            juce::MemoryInputStream input (damaged, false);
            const auto tree = juce::ValueTree::readFromStream (input);
            EXPECT_TRUE (tree.isValid()) << round;
            EXPECT_TRUE (input.isExhausted()) << round;
        }
        EXPECT_GT (accepted, 0) << "some damage (a changed value) leaves a well-formed tree";
    }

} // namespace
} // namespace shaper
