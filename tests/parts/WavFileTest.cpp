/*
 * Pins down the WAV reader, the frame layout and the writer for wavetable files, down to single
 * bytes and result codes. Handmade images go through the parser in memory; the layout step then
 * takes the parsed samples and stated frame size and decides how they split into frames. Written
 * files are parsed again to prove the round trip, and a fixture with a temporary folder covers
 * paths, permissions and the size cap. Code 0 is success, 1 to 12 are refusals on the reading
 * side, and 13 is a failed write.
 */
#include "parts/WavFile.h"
#include "WavTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sys/stat.h>

namespace shaper::wt
{
namespace
{
    using test::WavBytes;

    int parse (const WavBytes& file, WavImage& image)
    {
        return parseWavImage (file.bytes.data(), file.bytes.size(), image);
    }

    // Words are raw 16-bit patterns, so negative samples are given in two's complement: 0xC000 is
    // -16384, which reads back as -16384 / 32768 = -0.5.
    WavBytes pcm16 (std::initializer_list<std::uint32_t> words)
    {
        WavBytes data;
        for (const auto word : words)
            data.u16 (word);
        return data;
    }

    WavBytes floats (std::initializer_list<float> values)
    {
        WavBytes data;
        for (const auto value : values)
            data.f32 (value);
        return data;
    }

    // The extra chunks go in front of "fmt " and "data", so cases built with this helper also show
    // that the reader accepts them before it knows the format. The default data reads back as 0.5
    // and -0.5.
    WavBytes mono16 (const WavBytes& extra, const WavBytes& data = pcm16 ({ 0x4000, 0xC000 }))
    {
        WavBytes chunks = extra;
        chunks.chunk ("fmt ", WavBytes::format (1, 1, 16)).chunk ("data", data);
        return WavBytes::riff (chunks);
    }

    // One handmade file with the result it must give. The fields after the code are compared only
    // when the code is 0, so cases that expect a refusal leave them at their defaults.
    struct ReadCase
    {
        const char* name;
        WavBytes file;
        int code;
        std::vector<float> samples; // checked on code 0
        int frameSize = 0;
        bool meta = false;
    };

    // NaN compares unequal to itself, so it can stand only in the input of a case; the expected
    // samples hold the 0.0f it is turned into.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Builds the table in groups: container errors, chunk and format errors, sample decoding,
    // chunk order and truncation, frame size hints, and last the metadata chunk. A case usually
    // differs in one respect from a file that reads well, so a wrong code points at one rule.
    std::vector<ReadCase> readCases()
    {
        std::vector<ReadCase> cases;
        const auto add = [&] (const char* name, WavBytes file, int code, std::vector<float> samples = {},
                              int frameSize = 0, bool meta = false) {
            cases.push_back ({ name, std::move (file), code, std::move (samples), frameSize, meta });
        };

        add ("Empty", WavBytes{}, 1);
        // Four id bytes, four size bytes and three letters make 11, one short of the 12-byte RIFF
        // header.
        add ("ElevenBytes", WavBytes{}.id ("RIFF").u32 (3).u8 ('W').u8 ('A').u8 ('V'), 2);
        add ("NotRiff", WavBytes{}.id ("RIFX").u32 (4).id ("WAVE"), 3);
        add ("NotWave", WavBytes{}.id ("RIFF").u32 (4).id ("AVI "), 4);
        add ("HeaderOnly", WavBytes::riff ({}), 6);
        // The 12-byte header is followed by 7 bytes, one short of a chunk header. The walk ends
        // there without an error of its own, and the result is the code for a missing format.
        add ("NineteenBytes", WavBytes::riff (WavBytes{}.id ("fmt ").u16 (16).u8 (0)), 6);
        {
            WavBytes chunks;
            // A format body of 14 bytes lacks the bit depth that ends the 16-byte form.
            chunks.id ("fmt ").u32 (14).text (std::string (14, '\0')).chunk ("data", pcm16 ({ 1 }));
            add ("ShortFormat", WavBytes::riff (chunks), 5);
        }
        add ("NoFormat", WavBytes::riff (WavBytes{}.chunk ("data", pcm16 ({ 1 }))), 6);
        add ("NoData", WavBytes::riff (WavBytes{}.chunk ("fmt ", WavBytes::format (1, 1, 16))), 7);
        add ("EmptyData", mono16 ({}, {}), 8);
        // A stereo 16-bit frame takes 4 bytes and the chunk holds 2, so no whole frame is left and
        // the code is the one for empty data.
        add ("DataShorterThanOneFrame",
             WavBytes::riff (WavBytes{}.chunk ("fmt ", WavBytes::format (1, 2, 16)).chunk ("data", pcm16 ({ 1 }))), 8);
        add ("EightBit",
             WavBytes::riff (WavBytes{}.chunk ("fmt ", WavBytes::format (1, 1, 8)).chunk ("data", pcm16 ({ 1 }))), 9);
        add ("Pcm32",
             WavBytes::riff (WavBytes{}.chunk ("fmt ", WavBytes::format (1, 1, 32)).chunk ("data", pcm16 ({ 1, 2 }))),
             9);
        add ("Float64",
             WavBytes::riff (
                 WavBytes{}.chunk ("fmt ", WavBytes::format (3, 1, 64)).chunk ("data", pcm16 ({ 1, 2, 3, 4 }))),
             9);
        add ("ZeroChannels",
             WavBytes::riff (WavBytes{}.chunk ("fmt ", WavBytes::format (1, 0, 16)).chunk ("data", pcm16 ({ 1 }))), 10);
        add ("NineChannels",
             WavBytes::riff (WavBytes{}
                                 .chunk ("fmt ", WavBytes::format (1, 9, 16))
                                 .chunk ("data", pcm16 ({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }))),
             10);
        // Sixteen words are two frames of eight channels. Only words 0 and 8 may show up in the
        // result; a 1 from another channel would read as 1 / 32768.
        add ("EightChannelsReadTheFirst",
             WavBytes::riff (WavBytes{}
                                 .chunk ("fmt ", WavBytes::format (1, 8, 16))
                                 .chunk ("data", pcm16 ({ 0x4000, 1, 1, 1, 1, 1, 1, 1, 0xC000, 1, 1, 1, 1, 1, 1, 1 }))),
             0, { 0.5f, -0.5f });
        // The divisor is 32768 for both signs, so the lowest value gives exactly -1 while the
        // highest stays just below 1.
        add ("Pcm16Extremes", mono16 ({}, pcm16 ({ 0x8000, 0x7FFF, 0 })), 0, { -1.0f, 32767.0f / 32768.0f, 0.0f });
        // Bytes are stored low first: 00 00 80 is 0x800000, the lowest 24-bit value, FF FF 7F is
        // the highest, and 00 00 40 is 0x400000, half of full scale.
        add ("Pcm24Extremes",
             WavBytes::riff (
                 WavBytes{}
                     .chunk ("fmt ", WavBytes::format (1, 1, 24))
                     .chunk ("data",
                             WavBytes{}.u8 (0).u8 (0).u8 (0x80).u8 (0xFF).u8 (0xFF).u8 (0x7F).u8 (0).u8 (0).u8 (0x40))),
             0, { -1.0f, 8388607.0f / 8388608.0f, 0.5f });
        // Values that are not finite become zero, but 3.0 is kept as it is: without the metadata
        // chunk there is no clamping to the range -1 to 1.
        add ("FloatNonFiniteToZero",
             WavBytes::riff (WavBytes{}
                                 .chunk ("fmt ", WavBytes::format (3, 1, 32))
                                 .chunk ("data", floats ({ 0.25f, nan, inf, -inf, 3.0f }))),
             0, { 0.25f, 0.0f, 0.0f, 0.0f, 3.0f });
        add ("ExtensibleFloat",
             WavBytes::riff (
                 WavBytes{}.chunk ("fmt ", WavBytes::extensible (3, 1, 32)).chunk ("data", floats ({ 0.75f }))),
             0, { 0.75f });
        add ("ExtensiblePcm",
             WavBytes::riff (
                 WavBytes{}.chunk ("fmt ", WavBytes::extensible (1, 1, 16)).chunk ("data", pcm16 ({ 0x4000 }))),
             0, { 0.5f });
        {
            // The body is 18 bytes, too short to hold a sub-format. The tag stays 0xFFFE, which is
            // no supported format, even though the data would be valid 32-bit float.
            auto body = WavBytes::format (0xFFFE, 1, 32);
            body.u16 (0);
            add ("ShortExtensibleKeepsTag",
                 WavBytes::riff (WavBytes{}.chunk ("fmt ", body).chunk ("data", floats ({ 0.75f }))), 9);
        }
        // The reader must remember where the data lies and decode it after the walk, since the
        // format may come later.
        add ("DataBeforeFormat",
             WavBytes::riff (WavBytes{}.chunk ("data", pcm16 ({ 0x4000 })).chunk ("fmt ", WavBytes::format (1, 1, 16))),
             0, { 0.5f });
        add ("SecondDataWins",
             WavBytes::riff (WavBytes{}
                                 .chunk ("data", pcm16 ({ 0x4000 }))
                                 .chunk ("fmt ", WavBytes::format (1, 1, 16))
                                 .chunk ("data", pcm16 ({ 0xC000, 0 }))),
             0, { -0.5f, 0.0f });
        // Three body bytes are followed by one pad byte that the size does not count. A walk that
        // ignored it would start one byte early and miss "fmt ".
        add ("OddChunkPadded", mono16 (WavBytes{}.chunk ("odd ", WavBytes{}.u8 (7).u8 (7).u8 (7))), 0, { 0.5f, -0.5f });
        // Under the first format, 24-bit, the two data bytes would not fill a sample and the code
        // would be 8; the later 16-bit format gives one sample.
        add ("SecondFormatWins",
             WavBytes::riff (WavBytes{}
                                 .chunk ("fmt ", WavBytes::format (1, 1, 24))
                                 .chunk ("fmt ", WavBytes::format (1, 1, 16))
                                 .chunk ("data", pcm16 ({ 0x4000 }))),
             0, { 0.5f });
        {
            // A truncated last chunk ends the walk without failing.
            auto file = mono16 ({});
            file.id ("LIST").u32 (1000).u8 (1);
            add ("TruncatedLastChunk", file, 0, { 0.5f, -0.5f });
        }
        {
            // A size near 2^32 must end the walk; wrapping would land on the "data" chunk again.
            auto file = mono16 ({});
            file.id ("junk").u32 (0xFFFFFFF8u).chunk ("data", pcm16 ({ 1 }));
            add ("HugeSizeEndsWalk", file, 0, { 0.5f, -0.5f });
        }
        // The chunk declares 100 bytes but 3 are there. They hold one whole 16-bit sample, and the
        // odd byte is dropped.
        add ("DataTruncatedReadsWhatIsThere",
             WavBytes::riff (
                 WavBytes{}.chunk ("fmt ", WavBytes::format (1, 1, 16)).id ("data").u32 (100).u16 (0x4000).u8 (9)),
             0, { 0.5f });

        // From here on the cases concern the frame size a file states. A hint that cannot be used
        // leaves the size at 0, meaning not stated, and never makes the file fail.
        add ("ClmZero", mono16 (WavBytes{}.chunk ("clm ", WavBytes{}.text ("<!>0 01"))), 0, { 0.5f, -0.5f }, 0);
        add ("ClmLetters", mono16 (WavBytes{}.chunk ("clm ", WavBytes{}.text ("<!>abcd"))), 0, { 0.5f, -0.5f }, 0);
        // At most seven digits are read, so the eighth is left out and the number cannot overflow
        // an int.
        add ("ClmSevenDigits", mono16 (WavBytes{}.chunk ("clm ", WavBytes{}.text ("<!>12345678"))), 0, { 0.5f, -0.5f },
             1234567);
        add ("ClmTooShort", mono16 (WavBytes{}.chunk ("clm ", WavBytes{}.text ("<!>256"))), 0, { 0.5f, -0.5f }, 0);
        add ("ClmWithoutMark", mono16 (WavBytes{}.chunk ("clm ", WavBytes{}.text ("<?>2048 0"))), 0, { 0.5f, -0.5f },
             0);
        // A "clm " size wins over a "srge" size whichever comes first; this case and the next hold
        // both orders.
        add ("ClmAfterSrgeOverrides",
             mono16 (WavBytes{}.chunk ("srge", WavBytes{}.u32 (1024)).chunk ("clm ", WavBytes{}.text ("<!>2048 01"))),
             0, { 0.5f, -0.5f }, 2048);
        add ("SrgeAfterClmDoesNot",
             mono16 (WavBytes{}.chunk ("clm ", WavBytes{}.text ("<!>2048 01")).chunk ("srge", WavBytes{}.u32 (1024))),
             0, { 0.5f, -0.5f }, 2048);
        add ("Srge", mono16 (WavBytes{}.chunk ("srge", WavBytes{}.u32 (256))), 0, { 0.5f, -0.5f }, 256);
        add ("SrgeZero", mono16 (WavBytes{}.chunk ("srge", WavBytes{}.u32 (0))), 0, { 0.5f, -0.5f }, 0);
        // 65536 is the largest size taken from this chunk; one more counts as not stated.
        add ("Srge65537", mono16 (WavBytes{}.chunk ("srge", WavBytes{}.u32 (65537))), 0, { 0.5f, -0.5f }, 0);
        add ("Srge65536", mono16 (WavBytes{}.chunk ("srge", WavBytes{}.u32 (65536))), 0, { 0.5f, -0.5f }, 65536);
        add ("UhWT", mono16 (WavBytes{}.chunk ("uhWT", WavBytes{}.u32 (512))), 0, { 0.5f, -0.5f }, 512);

        // The accepted metadata: version 1, one frame of 2 samples, one source, 4 columns and one
        // end point. Each case after it breaks one of these values, and the file must still read
        // with code 0 but without metadata.
        add ("Meta", mono16 (WavBytes{}.chunk ("ZMRA", WavBytes::meta (1, 1, 2, 1, 4, { 0.5f }))), 0, { 0.5f, -0.5f },
             0, true);
        add ("MetaVersion2", mono16 (WavBytes{}.chunk ("ZMRA", WavBytes::meta (2, 1, 2, 1, 4, { 0.5f }))), 0,
             { 0.5f, -0.5f }, 0, false);
        add ("Meta513Frames",
             mono16 (WavBytes{}.chunk ("ZMRA", WavBytes::meta (1, 513, 2, 1, 4, std::vector<float> (513, 0.0f)))), 0,
             { 0.5f, -0.5f }, 0, false);
        add ("Meta17Columns", mono16 (WavBytes{}.chunk ("ZMRA", WavBytes::meta (1, 1, 2, 1, 17, { 0.5f }))), 0,
             { 0.5f, -0.5f }, 0, false);
        add ("MetaZeroSources", mono16 (WavBytes{}.chunk ("ZMRA", WavBytes::meta (1, 1, 2, 0, 4, { 0.5f }))), 0,
             { 0.5f, -0.5f }, 0, false);
        add ("MetaZeroFrameSize", mono16 (WavBytes{}.chunk ("ZMRA", WavBytes::meta (1, 1, 0, 1, 4, { 0.5f }))), 0,
             { 0.5f, -0.5f }, 0, false);
        // Two frames are declared but only one end point follows, so the chunk is too short for
        // its own count.
        add ("MetaEndPointsMissing", mono16 (WavBytes{}.chunk ("ZMRA", WavBytes::meta (1, 2, 2, 1, 4, { 0.5f }))), 0,
             { 0.5f, -0.5f }, 0, false);
        return cases;
    }

    TEST (WavFileRead, CraftedFiles)
    {
        for (const auto& c : readCases())
        {
            SCOPED_TRACE (c.name);
            WavImage image;
            ASSERT_EQ (parse (c.file, image), c.code);
            if (c.code != 0)
                continue;
            // Exact comparison works because the expected PCM values are divisions by powers of
            // two, which a float holds without rounding.
            EXPECT_EQ (image.samples, c.samples);
            EXPECT_EQ (image.frameSize, c.frameSize);
            EXPECT_EQ (image.meta.present, c.meta);
        }
    }

    TEST (WavFileRead, FormatFieldsAndMetaAreStored)
    {
        WavImage image;
        auto chunks = WavBytes{}.chunk ("ZMRA", WavBytes::meta (1, 2, 2048, 7, 4, { 0.25f, -1.0f }));
        // The two floats are one stereo frame, so 9.0 belongs to the second channel.
        chunks.chunk ("fmt ", WavBytes::format (3, 2, 32)).chunk ("data", floats ({ 0.5f, 9.0f }));
        ASSERT_EQ (parse (WavBytes::riff (chunks), image), 0);
        EXPECT_EQ (image.channels, 2);
        EXPECT_EQ (image.bitsPerSample, 32);
        EXPECT_TRUE (image.isFloat);
        EXPECT_EQ (image.frameSize, 0); // the metadata's frame size does not state one
        EXPECT_TRUE (image.meta.present && image.meta.exact);
        EXPECT_EQ (image.meta.frameCount, 2);
        EXPECT_EQ (image.meta.frameSize, 2048);
        EXPECT_EQ (image.meta.sourceCount, 7);
        EXPECT_EQ (image.meta.columns, 4);
        EXPECT_EQ (image.meta.endPoints, (std::vector<float>{ 0.25f, -1.0f }));
    }

    TEST (WavFileRead, ExactFramesAreClampedToTheTableRange)
    {
        WavImage image;
        auto chunks = WavBytes{}.chunk ("fmt ", WavBytes::format (3, 1, 32));
        // With this metadata, samples and end points are both limited to -1 to 1 and NaN becomes
        // 0: 1e30 gives 1 and -2 gives -1. Compare the plain float file above, which keeps its
        // 3.0.
        chunks.chunk ("ZMRA", WavBytes::meta (1, 2, 2, 1, 4, { nan, 1e30f }))
            .chunk ("data", floats ({ 1e30f, -2.0f, nan, 0.5f }));
        ASSERT_EQ (parse (WavBytes::riff (chunks), image), 0);
        EXPECT_EQ (image.samples, (std::vector<float>{ 1.0f, -1.0f, 0.0f, 0.5f }));
        EXPECT_EQ (image.meta.endPoints, (std::vector<float>{ 0.0f, 1.0f }));
    }

    // Cuts one valid file at each possible length, so the end falls inside every header and body
    // once.
    TEST (WavFileRead, EveryTruncationGivesACodeAndStaysInside)
    {
        auto chunks = WavBytes{}.chunk ("clm ", WavBytes{}.text ("<!>2 01"));
        chunks.chunk ("fmt ", WavBytes::format (1, 1, 24)).chunk ("ZMRA", WavBytes::meta (1, 1, 2, 1, 4, { 0.5f }));
        // Six bytes are two 24-bit samples, 0.5 and -0.5. This chunk comes last, so a cut that
        // keeps at least three of its data bytes can still succeed with one sample.
        chunks.chunk ("data", WavBytes{}.u8 (0).u8 (0).u8 (0x40).u8 (0).u8 (0).u8 (0xC0));
        const auto whole = WavBytes::riff (chunks).bytes;
        for (std::size_t length = 0; length <= whole.size(); ++length)
        {
            SCOPED_TRACE (length);
            // A copy of exactly this length, so a read past it shows under the sanitizers.
            std::vector<std::uint8_t> cut (whole.begin(), whole.begin() + std::ptrdiff_t (length));
            WavImage image;
            const auto code = parseWavImage (cut.empty() ? nullptr : cut.data(), cut.size(), image);
            EXPECT_GE (code, 0);
            // 13 is left out of the range because it reports a failed write, which parsing cannot
            // give.
            EXPECT_LE (code, 12);
            if (length == whole.size())
            {
                EXPECT_EQ (code, 0);
            }
            if (code == 0)
            {
                EXPECT_LE (image.samples.size(), 2u);
            }
        }
    }

    // One layout question: the number of samples, the size the file states and the size the caller
    // requests, with 0 for none, followed by the expected code and split.
    struct LayoutCase
    {
        const char* name;
        std::size_t samples;
        int stated;
        int requested;
        int code;
        int frameSize;
        int frameCount;
    };

    // A stated size is binding, so one that does not divide the samples gives 11. A requested size
    // is only a wish: 1000 does not divide 4096, so the result is one frame of 4096, while 1024
    // gives 4 frames. More than 512 frames gives 12 for either kind, as with 2048 * 513 samples at
    // 2048.
    TEST (WavFileLayout, Table)
    {
        const LayoutCase cases[] = {
            { "NoSamples", 0, 0, 2048, 8, 0, 0 },
            { "RequestNotDividing", 4096, 0, 1000, 0, 4096, 1 },
            { "RequestDividing", 4096, 0, 1024, 0, 1024, 4 },
            { "NoRequest", 4096, 0, 0, 0, 4096, 1 },
            { "RequestTooLarge", 4096, 0, 8192, 0, 4096, 1 },
            { "WholeFileHasNoFrameLimit", 2048 * 513, 0, 0, 0, 2048 * 513, 1 },
            { "RequestTooManyFrames", 2048 * 513, 0, 2048, 12, 0, 0 },
            { "StatedTooManyFrames", 2048 * 513, 2048, 0, 12, 0, 0 },
            { "Stated512Frames", 2048 * 512, 2048, 1024, 0, 2048, 512 },
            { "StatedNotDividing", 3000, 2048, 1000, 11, 0, 0 },
            { "StatedLargerThanSamples", 1024, 2048, 0, 11, 0, 0 },
            { "StatedWinsOverRequest", 4096, 2048, 1024, 0, 2048, 2 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            WavImage image;
            image.samples.assign (c.samples, 0.0f);
            image.frameSize = c.stated;
            // Starting from -1 shows that both outputs are written on refusals too, where they
            // must be 0.
            int frameSize = -1, frameCount = -1;
            EXPECT_EQ (wavFrameLayout (image, c.requested, frameSize, frameCount), c.code);
            EXPECT_EQ (frameSize, c.frameSize);
            EXPECT_EQ (frameCount, c.frameCount);
        }
    }

    // A sine that stays within -0.9 and 0.9, so the clamping applied with metadata leaves it alone
    // and the samples can be compared exactly after a round trip.
    std::vector<float> rampSamples (std::size_t count)
    {
        std::vector<float> samples (count);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = std::sin (float (i) * 0.01f) * 0.9f;
        return samples;
    }

    // Describes 4096 samples as two frames of 2048. There is one end point for each frame, which
    // the writer needs to include the chunk, and both values are exact in a float.
    WavMeta twoFrameMeta()
    {
        WavMeta meta;
        meta.present = true;
        meta.exact = true;
        meta.frameCount = 2;
        meta.frameSize = 2048;
        meta.sourceCount = 2;
        meta.columns = 4;
        meta.endPoints = { 0.125f, -0.75f };
        return meta;
    }

    TEST (WavFileWrite, TwoFramesWithMetaReadBack)
    {
        const auto samples = rampSamples (4096);
        const auto meta = twoFrameMeta();
        const auto block = writeWavetableWav (samples, meta);

        const std::string clm = "<!>2048 01000000 QUORVANEL (quorvanel.audio)";
        const auto pad = clm.size() % 2;
        // The terms are the RIFF header, "WAVE", the format chunk, the "clm " chunk with its pad,
        // the metadata chunk with 24 fixed bytes and two 4-byte end points, and 4096 floats of 4
        // bytes.
        EXPECT_EQ (block.getSize(), 8 + 4 + 24 + (8 + clm.size() + pad) + (8 + 24 + 8) + (8 + 16384));

        const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
        // 12 header bytes and the 24-byte format chunk put this chunk at 36, and its text after
        // the 8-byte chunk header at 44.
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes) + 36, 4), "clm ");
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes) + 44, clm.size()), clm);

        WavImage image;
        ASSERT_EQ (parseWavImage (block.getData(), block.getSize(), image), 0);
        EXPECT_EQ (image.frameSize, 2048);
        EXPECT_EQ (image.channels, 1);
        EXPECT_TRUE (image.isFloat);
        EXPECT_EQ (image.samples, samples);
        EXPECT_TRUE (image.meta.present);
        EXPECT_TRUE (image.meta.exact);
        EXPECT_EQ (image.meta.frameCount, 2);
        EXPECT_EQ (image.meta.sourceCount, 2);
        EXPECT_EQ (image.meta.columns, 4);
        EXPECT_EQ (image.meta.endPoints, meta.endPoints);

        int frameSize = 0, frameCount = 0;
        // No size is requested, so the 2048 read back from the "clm " text decides, and 4096 /
        // 2048 gives two frames.
        EXPECT_EQ (wavFrameLayout (image, 0, frameSize, frameCount), 0);
        EXPECT_EQ (frameSize, 2048);
        EXPECT_EQ (frameCount, 2);
    }

    TEST (WavFileWrite, RiffSizeAndOptionalMeta)
    {
        auto meta = twoFrameMeta();
        meta.endPoints.pop_back(); // end points that do not match the frame count leave the chunk out
        const auto block = writeWavetableWav ({}, meta);
        const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
        // The size is put together byte by byte, lowest first, so the check does not depend on the
        // machine's byte order. It leaves out the 8 bytes of the id and the size itself.
        const auto riffSize = std::uint32_t (bytes[4]) | (std::uint32_t (bytes[5]) << 8) |
                              (std::uint32_t (bytes[6]) << 16) | (std::uint32_t (bytes[7]) << 24);
        EXPECT_EQ (riffSize, block.getSize() - 8);

        WavImage image;
        EXPECT_EQ (parseWavImage (block.getData(), block.getSize(), image), 8); // an empty "data" chunk
        EXPECT_FALSE (image.meta.present);
    }

    // Gives each test its own folder and deletes it with its contents afterwards, also when the
    // test fails. If the folder cannot be made, the fatal check in SetUp keeps the test body from
    // running.
    class WavFileOnDisk : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::createTempFile ("wavfile");
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override { folder.deleteRecursively(); }

        juce::File folder;
    };

    TEST_F (WavFileOnDisk, WriteAndReadFile)
    {
        const auto file = folder.getChildFile ("x.wav");
        const auto samples = rampSamples (2048);
        ASSERT_EQ (writeWavetableFile (file, samples, {}), 0);
        WavImage image;
        ASSERT_EQ (readWavFile (file, image), 0);
        EXPECT_EQ (image.samples, samples);
        EXPECT_FALSE (image.meta.present);
    }

    TEST_F (WavFileOnDisk, UnreadablePathsGiveCodeOne)
    {
        const auto fifo = folder.getChildFile ("x.wav");
        // Opening a FIFO for reading normally waits for a writer, and there is none here. A reader
        // that did not rule out such paths would hang the test instead of failing it.
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

        const auto large = folder.getChildFile ("large.wav");
        {
            // The file starts as a valid WAV and is then padded past the cap, so its size is the
            // reason for the refusal. The inner scope closes the stream before the file is read.
            const auto block = writeWavetableWav (rampSamples (16), {});
            juce::FileOutputStream out (large);
            ASSERT_TRUE (out.openedOk());
            out.write (block.getData(), block.getSize());
            out.writeRepeatedByte (0, std::size_t (maxWavFileBytes)); // over the cap
        }

        const std::pair<const char*, juce::File> cases[] = {
            { "Fifo", fifo },     { "Folder", folder },          { "Missing", folder.getChildFile ("missing.wav") },
            { "OverCap", large }, { "EmptyPath", juce::File() },
        };
        for (const auto& [name, file] : cases)
        {
            SCOPED_TRACE (name);
            WavImage image;
            // A leftover value from earlier use; the reader must reset the image even when it
            // cannot open the file.
            image.channels = 5;
            EXPECT_EQ (readWavFile (file, image), 1);
            EXPECT_EQ (image.channels, 0);
        }
    }

    TEST_F (WavFileOnDisk, FailedWriteKeepsTheOldFile)
    {
        const auto target = folder.getChildFile ("locked").getChildFile ("x.wav");
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        // Puts the first version in place while the folder can still be written to; its content is
        // what must survive the failed write.
        ASSERT_EQ (writeWavetableFile (target, rampSamples (8), {}), 0);
        const auto before = target.loadFileAsString();
        // Without write permission on the folder no entry can be added or replaced in it. The mode
        // goes back to 0700 below, because TearDown could not delete the file otherwise.
        ASSERT_EQ (::chmod (target.getParentDirectory().getFullPathName().toRawUTF8(), 0500), 0);
        // A user such as root can write whatever the mode says, so the write would succeed and the
        // checks are left out.
        const bool canStillWrite = ::access (target.getParentDirectory().getFullPathName().toRawUTF8(), W_OK) == 0;
        if (!canStillWrite)
        {
            // A failed EXPECT lets the test go on, so the permission is restored in any case. An
            // ASSERT here would return before that.
            EXPECT_EQ (writeWavetableFile (target, rampSamples (4096), {}), 13);
            EXPECT_EQ (target.loadFileAsString(), before);
        }
        ::chmod (target.getParentDirectory().getFullPathName().toRawUTF8(), 0700);

        // A folder in the target's place is refused whatever the user's rights.
        EXPECT_EQ (writeWavetableFile (folder, rampSamples (8), {}), 13);
        EXPECT_TRUE (folder.isDirectory());
    }

    TEST (WavFileText, Codes)
    {
        EXPECT_STREQ (wavErrorText (0), "ok");
        EXPECT_STREQ (wavErrorText (1), "the file could not be read");
        EXPECT_STREQ (wavErrorText (5), "a chunk runs past the end of the file");
        EXPECT_STREQ (wavErrorText (9), "unsupported sample format (need 16- or 24-bit PCM, or 32-bit float)");
        EXPECT_STREQ (wavErrorText (11), "the frame size does not divide the file's sample count");
        EXPECT_STREQ (wavErrorText (12), "more than 512 frames -- refused rather than truncated");
        EXPECT_STREQ (wavErrorText (13), "the file could not be written");
        EXPECT_STREQ (wavErrorText (14), "unknown");
        EXPECT_STREQ (wavErrorText (-1), "unknown");
        // Each code in use needs a text of its own. A new code means raising this bound and moving
        // the "unknown" check for 14 above.
        for (int code = 0; code <= 13; ++code)
            EXPECT_STRNE (wavErrorText (code), "unknown") << code;
    }

} // namespace
} // namespace shaper::wt
