/*
 * Pins the packed parameter block byte by byte: a 24-byte header, a bitmap with one bit per
 * parameter, and the values that differ from their defaults. The header holds the magic at 0, the
 * version at 4, the layout fingerprint at 8, the writer's parameter count N at 16 and the number
 * of stored values n at 20. Decoding fills the gaps from the reader's registry, so it depends on
 * that registry agreeing with the writer's, which the fingerprint tests cover. The helpers build a
 * small registry, encode changes against its defaults and damage the result at known offsets.
 */
#include "state/PackedParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>

namespace shaper
{
namespace
{
    ParameterRegistry smallRegistry()
    {
        ParameterRegistry registry;
        // Thirteen entries need a bitmap of two bytes, the second only partly used. The defaults
        // climb from 0 to 6 in steps of 0.5, so a value that lands in the wrong place shows.
        for (int i = 0; i < 13; ++i)
            registry.push_back ({ "p" + juce::String (i), 0.5f * (float) i, 0.0f, 10.0f });
        return registry;
    }

    // Gives one value per entry in registry order, the order in which the encoder pairs values
    // with entries.
    std::vector<float> defaultsOf (const ParameterRegistry& registry)
    {
        std::vector<float> values;
        for (const auto& entry : registry)
            values.push_back (entry.defaultValue);
        return values;
    }

    // The callback edits the defaults in place, so whatever it leaves alone is not stored in the
    // block.
    juce::MemoryBlock encodeWith (const ParameterRegistry& registry, std::function<void (std::vector<float>&)> change)
    {
        auto values = defaultsOf (registry);
        change (values);
        return encodePackedParameters (registry, values);
    }

    int decodeCode (const ParameterRegistry& registry, const juce::MemoryBlock& block)
    {
        // Starts at -1 so that a decoder which never set the code is not taken for a success.
        int code = -1;
        const auto tree = decodePackedParameters (registry, block, "PARAMS", "PARAM", code);
        // Checked for each case: a tree comes back exactly when the code is ok, so a failed decode
        // never hands out a partly filled one.
        EXPECT_EQ (tree.isValid(), code == packedBlockOk);
        return code;
    }

    void poke32 (juce::MemoryBlock& block, std::size_t at, std::uint32_t value)
    {
        // Writes the lowest byte first, whatever the machine's own order: 9999 is 0x270F and
        // becomes 0F 27 00 00.
        for (int i = 0; i < 4; ++i)
            block[at + (std::size_t) i] = (char) (value >> (8 * i));
    }

    TEST (PackedParameters, AtDefaultsStoresNothing)
    {
        const auto registry = smallRegistry();
        const auto block = encodePackedParameters (registry, defaultsOf (registry));
        // The header plus 13 bits rounded up to two bytes, with no values after them.
        EXPECT_EQ (block.getSize(), 24u + 2u);
        EXPECT_EQ (std::memcmp (block.getData(), "FPB1", 4), 0);
        EXPECT_EQ ((juce::uint8) block[20], 0) << "n";
        EXPECT_EQ ((juce::uint8) block[24], 0);

        int code = -1;
        const auto tree = decodePackedParameters (registry, block, "PARAMS", "PARAM", code);
        ASSERT_EQ (code, packedBlockOk);
        // All thirteen parameters come back although none was stored, each with the reader's
        // default.
        ASSERT_EQ (tree.getNumChildren(), 13);
        for (int i = 0; i < 13; ++i)
        {
            EXPECT_EQ (tree.getChild (i)["id"].toString(), registry[(size_t) i].id);
            EXPECT_EQ ((double) tree.getChild (i)["value"], (double) registry[(size_t) i].defaultValue);
        }
    }

    TEST (PackedParameters, MovedValuesRoundTripIncludingNegativeZero)
    {
        const auto registry = smallRegistry();
        const auto block = encodeWith (registry,
                                       [] (auto& v)
                                       {
                                           // Entry 0 has the default 0.0, which compares equal to
                                           // -0.0. Only a comparison of the bits sees this as a
                                           // moved value, and without it the sign would be lost.
                                           v[0] = -0.0f;
                                           v[9] = 7.25f;
                                           v[12] = 1.0f;
                                       });
        EXPECT_EQ (block.getSize(), 24u + 2u + 3u * 4u) << "-0.0 differs from 0.0 in its bits";

        int code = -1;
        const auto tree = decodePackedParameters (registry, block, "PARAMS", "PARAM", code);
        ASSERT_EQ (code, packedBlockOk);
        // == cannot tell the two zeros apart, so the sign bit is read.
        EXPECT_TRUE (std::signbit ((float) (double) tree.getChild (0)["value"]));
        EXPECT_EQ ((double) tree.getChild (9)["value"], 7.25);
        EXPECT_EQ ((double) tree.getChild (12)["value"], 1.0);
        // Entry 5 was not moved, so its default of 5 * 0.5 must come back.
        EXPECT_EQ ((double) tree.getChild (5)["value"], 2.5);
    }

    TEST (PackedParameters, DecodeCodesOfChangedRegistriesAndDamagedBlocks)
    {
        const auto registry = smallRegistry();
        // Two values are moved, so n is 2 and the block has 24 + 2 + 8 = 34 bytes. Entry 3 sets
        // the bit of value 8 in byte 24, which the damage cases below clear. The 0.0 for entry 10
        // is stored too, as its default is 5.
        const auto moved = encodeWith (registry,
                                       [] (auto& v)
                                       {
                                           v[3] = 9.0f;
                                           v[10] = 0.0f;
                                       });

        struct Case
        {
            const char* name;
            std::function<ParameterRegistry()> reader;
            std::function<juce::MemoryBlock()> block;
            int code;
        };
        const auto same = [registry] { return registry; };
        const auto movedBlock = [moved] { return moved; };
        // The inner lambda captures by value because it runs later from the table, after this
        // call's argument is gone. Each call changes a new copy, so the cases cannot affect one
        // another.
        const auto changedRegistry = [registry] (std::function<void (ParameterRegistry&)> change)
        {
            return [registry, change]
            {
                auto r = registry;
                change (r);
                return r;
            };
        };
        // Offsets refer to the 34-byte block: cut to 25 it keeps one of its two bitmap bytes, and
        // cut to 23 it is shorter than the header and no longer counts as a block.
        const auto damaged = [moved] (std::function<void (juce::MemoryBlock&)> change)
        {
            return [moved, change]
            {
                auto b = moved;
                change (b);
                return b;
            };
        };

        // The fingerprint covers only the writer's N entries, so a reader that appended parameters
        // still matches, while a change to the id, default, range or order among those N does not.
        // The bitmap must hold exactly n set bits: one more or one fewer is reported as truncated.
        const Case cases[]{
            { "the writer's own registry", same, movedBlock, packedBlockOk },
            { "a reader that appended parameters",
              changedRegistry (
                  [] (auto& r) {
                      r.push_back ({ "extra", 3.0f, 0.0f, 5.0f });
                  }),
              movedBlock, packedBlockOk },
            { "one default changed", changedRegistry ([] (auto& r) { r[4].defaultValue = 2.25f; }), movedBlock,
              packedBlockFingerprintMismatch },
            { "one range end changed", changedRegistry ([] (auto& r) { r[7].rangeEnd = 11.0f; }), movedBlock,
              packedBlockFingerprintMismatch },
            { "one id changed", changedRegistry ([] (auto& r) { r[1].id = "q1"; }), movedBlock,
              packedBlockFingerprintMismatch },
            { "two entries swapped", changedRegistry ([] (auto& r) { std::swap (r[2], r[3]); }), movedBlock,
              packedBlockFingerprintMismatch },
            { "a reader with fewer parameters", changedRegistry ([] (auto& r) { r.pop_back(); }), movedBlock,
              packedBlockTooManyParameters },
            { "N too large with a garbage fingerprint", same,
              damaged (
                  [] (auto& b)
                  {
                      // Fingerprint and N are both wrong here, and the expected code shows that N
                      // is checked first. It has to be, as the reader has no 9999 entries to
                      // compute a fingerprint over.
                      poke32 (b, 8, 0xdeadbeef);
                      poke32 (b, 16, 9999);
                  }),
              packedBlockTooManyParameters },
            { "a garbage fingerprint", same, damaged ([] (auto& b) { poke32 (b, 8, 0xdeadbeef); }),
              packedBlockFingerprintMismatch },
            { "values cut", same, damaged ([] (auto& b) { b.setSize (b.getSize() - 1); }), packedBlockTruncated },
            { "bitmap cut", same, damaged ([] (auto& b) { b.setSize (25); }), packedBlockTruncated },
            { "more set bits than n", same, damaged ([] (auto& b) { b[24] = (char) ((juce::uint8) b[24] | 1); }),
              packedBlockTruncated },
            { "fewer set bits than n", same, damaged ([] (auto& b) { b[24] = (char) ((juce::uint8) b[24] & ~8); }),
              packedBlockTruncated },
            { "n near 2^32", same, damaged ([] (auto& b) { poke32 (b, 20, 0xffffffffu); }), packedBlockTruncated },
            { "version 1", same, damaged ([] (auto& b) { b[4] = 1; }), packedBlockWrongVersion },
            { "version 3", same, damaged ([] (auto& b) { b[4] = 3; }), packedBlockWrongVersion },
            { "23 bytes", same, damaged ([] (auto& b) { b.setSize (23); }), packedBlockNotABlock },
            { "wrong magic", same, damaged ([] (auto& b) { b[3] = '2'; }), packedBlockNotABlock },
        };

        for (const auto& c : cases)
            EXPECT_EQ (decodeCode (c.reader(), c.block()), c.code) << c.name;
    }

    TEST (PackedParameters, FingerprintBytes)
    {
        // A count beyond the registry is cut to its size. With no entries nothing is folded, so
        // the start value itself comes back.
        EXPECT_EQ (parameterLayoutHash ({}, ~std::uint64_t{ 0 }), 0x14650fb0739d0383ull);

        // One entry folded by hand: "a", newline, "0.5", newline, the two range ends.
        const ParameterRegistry one{ { "a", 0.5f, 0.0f, 1.0f } };
        std::uint64_t h = 0x14650fb0739d0383ull;
        // The range ends enter as the raw bits of the floats, lowest byte first: 0.0 is four zero
        // bytes, and 1.0 is 0x3F800000, hence 00 00 80 3F.
        const std::uint8_t bytes[]{ 'a', 0x0a, '0', '.', '5', 0x0a, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3f };
        for (auto b : bytes)
            h = (h ^ b) * 0x100000001b3ull;
        EXPECT_EQ (parameterLayoutHash (one, 1), h);
        // A count of 0 ignores the entry that is there.
        EXPECT_EQ (parameterLayoutHash (one, 0), 0x14650fb0739d0383ull);

        struct Case
        {
            float value;
            const char* text;
        };
        // The spelling is part of the fingerprint, so writing 20000 as "20000.0" would make
        // existing blocks mismatch although no default had changed.
        for (const auto& c :
             { Case{ 0.5f, "0.5" }, Case{ 20000.0f, "20000" }, Case{ -3.0f, "-3" }, Case{ 1.0e-7f, "1e-07" } })
            EXPECT_EQ (fingerprintDefaultText (c.value), c.text) << c.text;
    }

    // The fingerprint of registries whose defaults repeat, alternate and differ only in their
    // sign or last bit, against the bytes folded entry by entry with every default spelled anew.
    TEST (PackedParameters, FingerprintOfRepeatedDefaultsIsFoldedEntryByEntry)
    {
        // A plain reference to compare with: it asks for the text of each default anew and carries
        // nothing from one entry to the next except the hash.
        const auto folded = [] (const ParameterRegistry& registry, std::size_t count)
        {
            std::uint64_t h = 0x14650fb0739d0383ull;
            const auto fold = [&h] (std::uint8_t b) { h = (h ^ b) * 0x100000001b3ull; };
            for (std::size_t i = 0; i < std::min (count, registry.size()); ++i)
            {
                for (const char* c = registry[i].id.toRawUTF8(); *c != 0; ++c)
                    fold ((std::uint8_t) *c);
                fold (0x0a);
                const auto defaultText = fingerprintDefaultText (registry[i].defaultValue);
                for (const char* c = defaultText.toRawUTF8(); *c != 0; ++c)
                    fold ((std::uint8_t) *c);
                fold (0x0a);
                for (float end : { registry[i].rangeStart, registry[i].rangeEnd })
                {
                    std::uint32_t bits = 0;
                    // Copies the bits, since a conversion to an integer would drop the fraction.
                    // Shifting them out below gives the same byte order on any machine.
                    std::memcpy (&bits, &end, sizeof bits);
                    for (int b = 0; b < 4; ++b)
                        fold ((std::uint8_t) (bits >> (8 * b)));
                }
            }
            return h;
        };

        const float nextToHalf = std::nextafter (0.5f, 1.0f);
        // 0.0 and -0.0 compare equal, and 0.5 and its neighbour differ by one bit, so a hash that
        // reused an earlier default's text on a loose comparison could fold the wrong one. The
        // alternating lists catch a text kept from the entry before last.
        const ParameterRegistry registries[] = {
            { { "a", 0.0f, 0.0f, 1.0f }, { "b", 0.0f, -1.0f, 1.0f }, { "c", 0.0f, 0.0f, 2.0f } },
            { { "a", 0.5f, 0.0f, 1.0f },
              { "b", 100.0f, 0.0f, 100.0f },
              { "c", 0.5f, 0.0f, 1.0f },
              { "d", 100.0f, 0.0f, 200.0f } },
            { { "zero", 0.0f, 0.0f, 1.0f }, { "minusZero", -0.0f, -1.0f, 1.0f }, { "zeroAgain", 0.0f, 0.0f, 1.0f } },
            { { "half", 0.5f, 0.0f, 1.0f },
              { "nextToHalf", nextToHalf, 0.0f, 1.0f },
              { "halfAgain", 0.5f, 0.0f, 1.0f },
              { "nearHalf", 0.50001f, 0.0f, 1.0f },
              { "minusHalf", -0.5f, -1.0f, 1.0f } },
            { { "small", 1.0e-7f, 0.0f, 1.0f },
              { "big", 20000.0f, 20.0f, 20000.0f },
              { "neg", -3.0f, -24.0f, 24.0f },
              { "big2", 20000.0f, 20.0f, 20000.0f },
              { "small2", 1.0e-7f, 0.0f, 1.0f } },
        };
        for (const auto& registry : registries)
            for (std::size_t count : { std::size_t{ 0 }, std::size_t{ 2 }, registry.size(), registry.size() + 3 })
                EXPECT_EQ (parameterLayoutHash (registry, count), folded (registry, count))
                    << registry.front().id << " over " << count;
    }

    TEST (PackedParameters, DecimalCommaHashesAsPoint)
    {
        // With nullptr setlocale only reports the current locale. Later calls may overwrite the
        // string it points to, so the next line copies it first.
        const char* previous = std::setlocale (LC_NUMERIC, nullptr);
        const std::string restore = previous != nullptr ? previous : "C";
        bool switched = false;
        // Stops at the first locale that is installed, as which of them exist depends on the
        // machine.
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8@comma" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
            {
                switched = true;
                break;
            }
        const auto text = fingerprintDefaultText (0.5f);
        // Restored before the skip or the check below, so the locale does not stay switched for
        // the tests that follow.
        std::setlocale (LC_NUMERIC, restore.c_str());
        if (!switched)
            GTEST_SKIP() << "no locale with a decimal comma is installed";
        EXPECT_EQ (text, "0.5");
    }

    TEST (PackedParameters, CodeTexts)
    {
        // Plain numbers instead of the named codes pin which number belongs to which text. A
        // number without a text of its own, such as 9, gives "unknown".
        EXPECT_EQ (packedBlockCodeText (0), "ok");
        EXPECT_EQ (packedBlockCodeText (4), "the file knows more parameters than this build");
        EXPECT_EQ (packedBlockCodeText (5), "packed parameter block is truncated");
        EXPECT_EQ (packedBlockCodeText (9), "unknown");
    }

} // namespace
} // namespace shaper
