/*
 * Checks the shared store of wavetable samples: makeSource validates and copies samples as floats
 * or 16-bit values, each source carries a fingerprint of its content, and findSource turns a
 * fingerprint back into the source while somebody still holds it. The cases go from refusals and
 * the size limit through storage and hashing to lookups while other threads create and drop
 * sources. tableFingerprint, which hashes a curve table instead, is covered as well.
 */
#include "parts/WavetableSource.h"
#include "chain/CurveTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace shaper::wt
{
namespace
{
    // Repeats every 200 samples between -100/128 and 99/128, steps that both float and 16-bit
    // storage hold exactly.
    std::vector<float> ramp (std::size_t count)
    {
        std::vector<float> samples (count);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = (float) ((int) (i % 200) - 100) / 128.0f;
        return samples;
    }

    TEST (WavetableSource, MakeRefusesWhatNoSourceCanHold)
    {
        const auto samples = ramp (64);
        struct Case
        {
            int frameSize, frames;
            std::size_t count;
            bool pcm16;
            bool made;
        };
        // The second case has samples to spare, so it fails for having a single frame. In the
        // fourth, 15 samples fall one short of 8 x 2. The last has two negative factors whose
        // product is a plausible 16, so the signs must be checked before multiplying.
        const Case cases[] = {
            { 8, 2, 16, false, true },  { 8, 1, 16, false, false }, { 0, 4, 16, false, false },
            { 8, 2, 15, false, false }, { 8, 4, 32, true, true },   { -8, -2, 16, true, false },
        };
        for (const auto& c : cases)
            EXPECT_EQ (makeSource (samples.data(), c.count, c.frameSize, c.frames, c.pcm16) != nullptr, c.made)
                << c.frameSize << " x " << c.frames;
        EXPECT_EQ (makeSource (nullptr, 16, 8, 2, false), nullptr);
    }

    TEST (WavetableSource, MakeTakesFourMebibytesAndNotOneSampleMore)
    {
        // 4194304 bytes: 1048576 floats or 2097152 16-bit samples, in frames of 1024.
        const auto samples = ramp (2097152 + 1024);
        // The vector is longer than every product below, so no refusal here comes from too few
        // samples. Both accepted shapes hit the limit exactly: 1024 x 1024 x 4 bytes and 1024 x
        // 2048 x 2 bytes.
        EXPECT_NE (makeSource (samples.data(), samples.size(), 1024, 1024, false), nullptr);
        EXPECT_NE (makeSource (samples.data(), samples.size(), 1024, 2048, true), nullptr);
        EXPECT_EQ (makeSource (samples.data(), samples.size(), 1025, 1024, false), nullptr);
        EXPECT_EQ (makeSource (samples.data(), samples.size(), 1, 1048577, false), nullptr);
        EXPECT_EQ (makeSource (samples.data(), samples.size(), 1, 2097153, true), nullptr);
    }

    TEST (WavetableSource, SixteenBitStorageSaturatesAndReadsBackScaled)
    {
        const std::vector<float> samples{ 1.0f, -1.0f, 0.5f, 4.0f, -4.0f, 1.0e30f, 0.0f, -0.25f };
        const auto source = makeSource (samples.data(), samples.size(), 4, 2, true);
        ASSERT_NE (source, nullptr);
        // Values are scaled by 32768 and then limited: 0.5 gives 16384 and -1 gives -32768, but 1
        // would give 32768 and is held at 32767. That is why full scale reads back as 32767/32768
        // and not as 1.
        const std::vector<std::int16_t> stored{ 32767, -32768, 16384, 32767, -32768, 32767, 0, -8192 };
        EXPECT_EQ (source->pcmSamples(), stored);
        std::vector<float> frame (4);
        source->frame (1, frame.data());
        EXPECT_FLOAT_EQ (frame[0], -1.0f);
        EXPECT_FLOAT_EQ (frame[1], 32767.0f / 32768.0f);
        EXPECT_FLOAT_EQ (frame[3], -0.25f);
        EXPECT_EQ (source->sampleBytes(), 16u);
    }

    // Infinities become zero here, unlike a huge finite value such as 1.0e30, which saturates. The
    // rule holds for both storage formats.
    TEST (WavetableSource, NonFiniteSamplesAreStoredAsZero)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const std::vector<float> samples{ nan, 0.5f, inf, -inf };
        for (const bool pcm16 : { false, true })
        {
            const auto source = makeSource (samples.data(), samples.size(), 2, 2, pcm16);
            ASSERT_NE (source, nullptr);
            std::vector<float> frames (4);
            source->frame (0, frames.data());
            source->frame (1, frames.data() + 2);
            EXPECT_EQ (frames, (std::vector<float>{ 0.0f, 0.5f, 0.0f, 0.0f })) << pcm16;
        }
    }

    // Equal content gives equal fingerprints, but the format and the shape count too: the same
    // four samples differ as 16-bit values or as four frames of one.
    TEST (WavetableSource, FingerprintFollowsTheContent)
    {
        const std::vector<float> samples{ 0.0f, 0.5f, -0.5f, 0.25f };
        const auto floats = makeSource (samples.data(), 4, 2, 2, false);
        const auto again = makeSource (samples.data(), 4, 2, 2, false);
        const auto pcm = makeSource (samples.data(), 4, 2, 2, true);
        const auto reshaped = makeSource (samples.data(), 4, 1, 4, false);
        EXPECT_EQ (floats->fingerprint(), again->fingerprint());
        EXPECT_NE (floats->fingerprint(), pcm->fingerprint());
        EXPECT_NE (floats->fingerprint(), reshaped->fingerprint());

        // The bytes hashed: frame size, frames, the pcm byte, then the samples, from the fixed seed.
        std::uint64_t h = fingerprintSeed;
        // Each byte is xored in before the multiplication, so the order of the bytes matters.
        // Words and samples go in low byte first, which keeps the value independent of the
        // machine's byte order.
        const auto feed = [&h] (std::uint8_t b) { h = (h ^ b) * fingerprintPrime; };
        for (const std::uint32_t word : { 2u, 2u })
            for (int shift = 0; shift < 32; shift += 8)
                feed ((std::uint8_t) (word >> shift));
        feed (1);
        for (const std::int16_t s : { 0, 16384, -16384, 8192 })
        {
            feed ((std::uint8_t) ((std::uint16_t) s & 0xffu));
            feed ((std::uint8_t) ((std::uint16_t) s >> 8));
        }
        EXPECT_EQ (pcm->fingerprint(), h);
    }

    // The lookup must not keep a source alive. The fingerprint is copied out first, and dropping
    // the only owner is enough to make the same lookup return null.
    TEST (WavetableSource, FindSeesOnlyLiveSources)
    {
        const auto samples = ramp (6);
        auto source = makeSource (samples.data(), 6, 3, 2, false);
        const auto print = source->fingerprint();
        EXPECT_EQ (findSource (print), source);
        source.reset();
        EXPECT_EQ (findSource (print), nullptr);
    }

    TEST (WavetableSource, TableFingerprintReadsTheCoarsePointsOnly)
    {
        CurveTable table;
        CurveTable::makeIdentity (table);
        const auto print = tableFingerprint (table);
        table.fine[10] += 0.5f;
        EXPECT_EQ (tableFingerprint (table), print);
        table.coarse[CurveTable::coarseLastPoint] += 0.5f;
        EXPECT_NE (tableFingerprint (table), print);
    }

    // Four threads create and drop sources while looking up one that stays alive throughout, so
    // each lookup must return the keeper. The sources they make are floats, so their fingerprints
    // differ from the keeper's even when the shape is the same 256 x 16.
    TEST (WavetableSourceThreads, ConcurrentMakesShareOneSourceByFingerprint)
    {
        const auto samples = ramp (4096);
        auto keeper = makeSource (samples.data(), samples.size(), 256, 16, true);
        const auto print = keeper->fingerprint();
        std::atomic<int> misses{ 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back (
                [&, t]
                {
                    for (int i = 0; i < 200; ++i)
                    {
                        const auto other = makeSource (samples.data(), samples.size(), 128 << (t % 2), 16, false);
                        // Failures are only counted here and asserted once after the joins, so a
                        // broken lookup gives one message instead of hundreds.
                        if (findSource (print) != keeper || other == nullptr)
                            misses.fetch_add (1);
                    }
                });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ (misses.load(), 0);
    }
} // namespace
} // namespace shaper::wt
