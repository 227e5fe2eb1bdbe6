/*
 * Checks that a kept stage source survives the trip to a ValueTree and back, and how malformed
 * trees are handled. keptSource makes the sample object and readBack reads a tree, itself
 * expecting success. Three writers are covered: one stores the samples, one only refers to a
 * source that must still be alive, and one writes a header that needs the source handed in. Bad
 * samples refuse the whole read, while a bad pick or slot entry falls back to defaults or limits.
 */
#include "parts/StageSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace shaper::wt
{
namespace
{
    // A kept source of eight frames of four samples with moved settings, map and pick.
    StageSource keptSource (bool pcm16)
    {
        std::vector<float> samples (32);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin ((float) i) * 0.75f;
        StageSource kept;
        kept.source = makeSource (samples.data(), samples.size(), 4, 8, pcm16);
        kept.am = 0.4f;
        kept.lp = 0.2f;
        kept.sk = 12.0f;
        kept.pick = { 2, 1, 6, 3, 4000000000u };
        kept.name = "table.wav";
        kept.frameMap[0] = { 3, 0xabcdef0123ull, false };
        kept.frameMap[15] = { -1, 0, true };
        return kept;
    }

    StageSource readBack (const juce::ValueTree& tree, const SourcePtr& pinned = nullptr)
    {
        StageSource out;
        EXPECT_TRUE (readSource (tree, pinned, out));
        return out;
    }

    TEST (StageSource, WrittenWithSamplesReadsBackEveryField)
    {
        for (const bool pcm16 : { false, true })
        {
            const auto kept = keptSource (pcm16);
            const auto tree = writeSource (3, kept);
            EXPECT_EQ ((int) tree["st"], 3);
            // An entry is cell:frame:fingerprint:flag with the fingerprint in hex. Cells left at
            // their default are not written, so only 0 and 15 appear.
            EXPECT_EQ (tree["slots"].toString(), "0:3:abcdef0123:0,15:-1:0:1");
            EXPECT_EQ (tree["pick"].toString(), "2:1:6:3:4000000000");

            const auto back = readBack (tree);
            ASSERT_TRUE (back.hasSource());
            EXPECT_NE (back.source, kept.source); // a new registry entry, equal content
            EXPECT_EQ (back.source->fingerprint(), kept.source->fingerprint());
            EXPECT_EQ (back.source->pcm16(), pcm16);
            EXPECT_EQ (back.frameMap, kept.frameMap);
            EXPECT_EQ (back.pick, kept.pick);
            EXPECT_FLOAT_EQ (back.am, 0.4f);
            EXPECT_FLOAT_EQ (back.lp, 0.2f);
            EXPECT_FLOAT_EQ (back.sk, 12.0f);
            EXPECT_EQ (back.name, "table.wav");
        }
    }

    TEST (StageSource, WithoutASourceNothingIsWritten)
    {
        StageSource none;
        EXPECT_FALSE (writeSource (0, none).isValid());
        EXPECT_FALSE (writeSourceRef (0, none).isValid());
        EXPECT_FALSE (writeSourceHeader (0, none).isValid());
    }

    TEST (StageSource, ReferencesFindOnlyRegisteredSources)
    {
        auto kept = keptSource (true);
        const auto tree = writeSourceRef (1, kept);
        EXPECT_FALSE (tree.hasProperty ("data"));
        EXPECT_EQ (readBack (tree).source, kept.source);

        // The header does not find the source alone, although it is still registered; the caller
        // has to pass it in.
        const auto header = writeSourceHeader (1, kept);
        StageSource out;
        EXPECT_FALSE (readSource (header, nullptr, out));
        EXPECT_EQ (readBack (header, kept.source).source, kept.source);

        // kept held the last reference, as the sources read back above were temporaries, so the
        // registry does not keep a source alive by itself.
        kept.reset();
        EXPECT_FALSE (readSource (tree, nullptr, out));
        EXPECT_FALSE (out.hasSource());
    }

    TEST (StageSource, SamplesThatFormNoSourceAreRefused)
    {
        auto tree = writeSource (0, keptSource (true));
        struct Case
        {
            const char* what;
            int frameSize, frames;
            std::size_t bytes;
        };
        // Four samples by eight frames at two bytes each need exactly 64. The one-frame and
        // negative rows also come to 64 bytes, since -4 times -8 is 32, so only checks on the
        // numbers themselves can refuse them; 65536 times 65537 is 4295032832, more than 32 bits
        // hold.
        const Case cases[] = {
            { "one byte short", 4, 8, 63 }, { "one byte long", 4, 8, 65 },        { "one frame", 32, 1, 64 },
            { "no frame size", 0, 8, 0 },   { "past 32 bits", 65536, 65537, 64 }, { "negative", -4, -8, 64 },
        };
        for (const auto& c : cases)
        {
            auto bad = tree.createCopy();
            bad.setProperty ("fs", c.frameSize, nullptr);
            bad.setProperty ("nf", c.frames, nullptr);
            bad.setProperty ("data", juce::MemoryBlock (c.bytes, true), nullptr);
            StageSource out;
            EXPECT_FALSE (readSource (bad, nullptr, out)) << c.what;
            EXPECT_FALSE (out.hasSource()) << c.what;
        }
        StageSource out;
        EXPECT_FALSE (readSource (juce::ValueTree ("WTSRCX"), nullptr, out));
    }

    TEST (StageSource, FloatDataHoldingNaNReadsZeroThere)
    {
        auto tree = writeSource (0, keptSource (false));
        juce::MemoryBlock data (*tree["data"].getBinaryData());
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Byte offset 20 is sample 5, which is frame 1, position 1, at four samples per frame.
        std::memcpy (static_cast<char*> (data.getData()) + 4 * 5, &nan, 4);
        tree.setProperty ("data", data, nullptr);
        const auto back = readBack (tree);
        std::vector<float> frame (4);
        back.source->frame (1, frame.data());
        EXPECT_EQ (frame[1], 0.0f);
        EXPECT_TRUE (std::isfinite (frame[0]));
    }

    TEST (StageSource, PickAndSlotsAreReadOnlyWhenWellFormed)
    {
        const auto tree = writeSource (0, keptSource (true));
        struct PickCase
        {
            const char* text;
            SourcePick expected;
        };
        // A pick needs five fields or it reads as the default. With eight frames, 5000 and 99 are
        // limited to 7; the third field may go down to -1 and the fourth not below 1. The last
        // wraps to 32 bits: -1 gives 4294967295 and 4294967297 gives 1.
        const PickCase picks[] = {
            { "1:2:3:4", {} },
            { "1:2:5000:4:7", { 1, 2, 7, 4, 7 } },
            { "9:-3:-9:0:-1", { 0, 0, -1, 1, 4294967295u } },
            { "3:99:2:5:4294967297", { 3, 7, 2, 5, 1 } },
            { "x:y:z:w:v", { 0, 0, 0, 1, 0 } },
        };
        for (const auto& c : picks)
        {
            auto edited = tree.createCopy();
            edited.setProperty ("pick", c.text, nullptr);
            EXPECT_EQ (readBack (edited).pick, c.expected) << c.text;
        }

        auto edited = tree.createCopy();
        // Entries with cell 16, too few fields or a cell that is no number are dropped. In the
        // ones kept, zz reads as fingerprint 0 and frame -5 becomes -1.
        edited.setProperty ("slots", "16:1:ff:1,2:5:ff,x:1:1:1,3:9000:Ff:1,3:1:zz:0,4:-5:1:0,,:::", nullptr);
        const auto map = readBack (edited).frameMap;
        FrameMap expected{};
        expected[3] = { 1, 0, false }; // the later entry for cell 3 replaces the earlier one
        expected[4] = { -1, 1, false };
        EXPECT_EQ (map, expected);
    }

    TEST (StageSource, InfoReportsTheCellStates)
    {
        auto kept = keptSource (false);
        kept.frameMap[1] = { 2, 77, true };
        kept.frameMap[2] = { 4, 78, false };
        CellFingerprints saved{};
        saved[0] = 0xabcdef0123ull;
        saved[1] = 77;
        saved[2] = 79;
        saved[5] = 1;
        const auto info = sourceInfoOf (kept, saved);
        EXPECT_TRUE (info.present);
        EXPECT_EQ (info.frames, 8);
        EXPECT_EQ (info.sampleBytes, 128u);
        // State 0 is a cell with neither map entry nor saved fingerprint; 1 and 2 have matching
        // fingerprints, with the flag clear or set; 3 is a mismatch (78 against 79); 4 is a saved
        // fingerprint without a map entry, here cell 5.
        const int states[] = { 1, 2, 3, 0, 0, 4 };
        for (int cell = 0; cell < 6; ++cell)
            EXPECT_EQ (info.cells[(size_t) cell].state, states[cell]) << cell;
        EXPECT_FALSE (sourceInfoOf (StageSource{}, saved).present);
    }
} // namespace
} // namespace shaper::wt
