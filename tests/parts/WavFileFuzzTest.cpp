/*
 * Feeds randomly damaged WAV images to the parser and checks that whatever comes out stays within
 * fixed bounds. Three valid files serve as seeds in turn, each round applies up to four edits to a
 * fresh copy, and a file that still parses goes on to the frame layout.
 */
#include "WavTestFiles.h"
#include "parts/WavFile.h"

#include <gtest/gtest.h>

#include <random>

namespace shaper::wt
{
namespace
{
    using test::WavBytes;

    // Valid files of every kind the reader takes, mutated with a fixed seed and a fixed budget:
    // every result is a code in 0-13, and a success holds no more samples than the file has bytes.
    std::vector<std::vector<std::uint8_t>> seedFiles()
    {
        std::vector<std::vector<std::uint8_t>> files;
        WavMeta meta;
        meta.present = true;
        // Two frames of 4 match the 8 samples written below, with one end point for each frame.
        meta.frameCount = 2;
        meta.frameSize = 4;
        meta.sourceCount = 1;
        meta.columns = 4;
        meta.endPoints = { 0.5f, -0.5f };
        const auto own = writeWavetableWav ({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f }, meta);
        const auto* ownBytes = static_cast<const std::uint8_t*> (own.getData());
        files.emplace_back (ownBytes, ownBytes + own.getSize());

        WavBytes pcm24;
        pcm24.chunk ("srge", WavBytes{}.u32 (2)).chunk ("fmt ", WavBytes::format (1, 2, 24));
        // Twelve bytes make two stereo frames of 24-bit samples, so the first channel holds
        // exactly one table frame of the size 2 stated in "srge".
        pcm24.chunk ("data", WavBytes{}.u32 (0x11223344).u32 (0x55667788).u32 (0x99AABBCC));
        files.push_back (WavBytes::riff (pcm24).bytes);

        WavBytes extensible;
        extensible.chunk ("fmt ", WavBytes::extensible (3, 1, 32)).chunk ("clm ", WavBytes{}.text ("<!>123456789 x"));
        extensible.chunk ("data", WavBytes{}.f32 (0.5f).f32 (-0.5f));
        files.push_back (WavBytes::riff (extensible).bytes);
        return files;
    }

    TEST (WavFileFuzz, MutatedFilesGiveACode)
    {
        // All rounds draw from this one generator, so a failing round is reached again only by
        // replaying the rounds before it.
        std::mt19937 random (20261227);
        const auto seeds = seedFiles();
        const std::uint32_t sizes[] = { 0, 1, 7, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFF7u, 0xFFFFFFFFu };

        for (int round = 0; round < 6000; ++round)
        {
            auto file = seeds[std::size_t (round) % seeds.size()];
            const int edits = 1 + int (random() % 4);
            for (int e = 0; e < edits && !file.empty(); ++e)
            {
                // The loop condition keeps the size above zero, so the remainder is defined and
                // the index is inside the file.
                const auto at = random() % file.size();
                switch (random() % 5)
                {
                case 0:
                    file[at] = std::uint8_t (random());
                    break;
                case 1: // a declared size of the chunk header that starts here, if one fits
                    if (at + 4 <= file.size())
                    {
                        const auto size = sizes[random() % std::size (sizes)];
                        for (int i = 0; i < 4; ++i)
                            file[at + std::size_t (i)] = std::uint8_t (size >> (8 * i));
                    }
                    break;
                case 2:
                    // The index is below the size, so this shortens the file and can empty it,
                    // which ends the edits.
                    file.resize (at);
                    break;
                case 3:
                    file.insert (file.begin() + std::ptrdiff_t (at), std::size_t (random() % 9),
                                 std::uint8_t ('0' + random() % 10));
                    break;
                default:
                    file.erase (file.begin() + std::ptrdiff_t (at));
                    break;
                }
            }

            // An exact-size copy, so the sanitizers see any read past the end.
            std::vector<std::uint8_t> exact (file);
            WavImage image;
            const auto code = parseWavImage (exact.empty() ? nullptr : exact.data(), exact.size(), image);
            ASSERT_GE (code, 0) << round;
            ASSERT_LE (code, 13) << round;
            if (code == 0)
            {
                ASSERT_FALSE (image.samples.empty()) << round;
                // The narrowest accepted sample takes 2 bytes and only the first channel is kept,
                // so each sample accounts for at least two bytes of the file.
                ASSERT_LE (image.samples.size() * 2, exact.size()) << round;
                ASSERT_TRUE (image.channels >= 1 && image.channels <= 8) << round;
                int frameSize = 0, frameCount = 0;
                const auto layout = wavFrameLayout (image, 2, frameSize, frameCount);
                // Code 8 cannot occur because the samples are not empty; 11 means a stated size
                // that does not divide them, 12 more than 512 frames.
                ASSERT_TRUE (layout == 0 || layout == 11 || layout == 12) << round;
                if (layout == 0)
                {
                    ASSERT_EQ (std::size_t (frameSize) * std::size_t (frameCount), image.samples.size()) << round;
                }
            }
        }
    }

} // namespace
} // namespace shaper::wt
