/*
 * Runs wavetable import and export against a real processor and checks the layer's cells, the
 * stage's kept source, the report and the undo history together. File images are built in memory,
 * written into a per-test folder and passed to importWavetable as a request; the results are read
 * back through layer() and frames().stageSource(). Ramp tables serve as recognisable frames,
 * because the first point of a ramp is its negated slope. Plain files are sliced into frames and
 * may leave a source behind, while files with the extra metadata chunk land point for point and
 * are reported as exact.
 */
#include "parts/WavetableExchange.h"

#include "chain/CurveTable.h"
#include "parts/WavTestFiles.h"
#include "parts/WavetableCells.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <limits>

namespace shaper::test
{
namespace
{
    using namespace wt;
    using wt::test::WavBytes;

    constexpr int frameSize = 2048;

    /** A 16-bit mono file of sine frames without a stated frame size or metadata. */
    WavBytes sixteenBitFile (int frames)
    {
        WavBytes data;
        // Frame k holds k + 1 whole sine cycles, so no two frames are alike and a frame in the
        // wrong cell can be told apart. The peak of 20000 stays inside the 16-bit range, so the
        // cast does not wrap.
        for (int k = 0; k < frames; ++k)
            for (int i = 0; i < frameSize; ++i)
                data.u16 ((std::uint16_t) (std::int16_t) std::lrint (
                    20000.0 * std::sin (juce::MathConstants<double>::twoPi * (k + 1) * i / frameSize)));
        return WavBytes::riff (WavBytes().chunk ("fmt ", WavBytes::format (1, 1, 16)).chunk ("data", data));
    }

    // Builds a straight line that starts at -slope and crosses zero at point 1024. With slope 0.25
    // the first point is exactly -0.25, which is why the tests can compare point 0 with == instead
    // of a tolerance.
    CurveTable rampTable (float slope)
    {
        CurveTable table;
        CurveTable::makeBlank (table);
        for (int i = 0; i < CurveTable::coarsePointCount; ++i)
            table.coarse[i] = slope * ((float) i / 1024.0f - 1.0f);
        table.identity = false;
        return table;
    }

    class WavetableExchangeTest : public ProcessorFixture
    {
    protected:
        static constexpr int stage = 3;

        // Each call takes a new number, so a test that writes several files never reads back an
        // earlier one. The folder has to be created here because juce::TemporaryFile only supplies
        // an unused path; tests that export straight to a file create it themselves.
        juce::File write (const WavBytes& bytes)
        {
            const auto file = folder.getFile().getChildFile ("table" + juce::String (++files) + ".wav");
            folder.getFile().createDirectory();
            file.replaceWithData (bytes.bytes.data(), bytes.bytes.size());
            return file;
        }
        model::CurveModel& layer() { return processor->stageArea().stage (stage).layers[0]; }
        // Collects occupied cells in ascending order, so comparing with a literal list checks both
        // the cells that must be filled and those that must stay empty.
        std::vector<int> filledCells()
        {
            std::vector<int> cells;
            for (int cell = 0; cell < 16; ++cell)
                if (layer().hasFrame (cell))
                    cells.push_back (cell);
            return cells;
        }
        // Asks for up to 16 frames, one for each cell, and leaves the other settings at their
        // defaults; tests change single fields on the returned copy.
        ImportRequest request (const juce::File& file)
        {
            ImportRequest r;
            r.file = file;
            r.selection.maxCount = 16;
            return r;
        }

        juce::TemporaryFile folder;
        int files = 0;
    };

    TEST_F (WavetableExchangeTest, EightFramesLandInSnakeOrderAndKeepTheirSixteenBitSource)
    {
        ImportReport report;
        ASSERT_EQ (importWavetable (*processor, stage, request (write (sixteenBitFile (8))), report), wavOk);
        EXPECT_EQ (report.message, "8 of 8 frames landed");
        EXPECT_EQ (filledCells(), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7 }));
        // Indexed by frame, with the cell as the value: the second row of four runs backwards, so
        // frame 4 lands in cell 7 and frame 7 in cell 4.
        const int expectedFrame[] = { 0, 1, 2, 3, 7, 6, 5, 4 };
        const auto& kept = processor->frames().stageSource (stage);
        ASSERT_TRUE (report.kept);
        ASSERT_TRUE (kept.hasSource());
        EXPECT_TRUE (kept.source->pcm16());
        // 8 frames of 2048 samples at 2 bytes make 32768; stored as floats the same source would
        // take 65536.
        EXPECT_EQ (kept.source->sampleBytes(), 32768u);
        for (int frame = 0; frame < 8; ++frame)
        {
            const int cell = expectedFrame[frame];
            EXPECT_EQ (kept.frameMap[(size_t) cell].frame, frame) << cell;
            EXPECT_EQ (cellStatus (layer(), kept, cell), cellFromSource) << cell;
        }
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Import wavetable");
        EXPECT_TRUE (kept.name.endsWith (".wav"));
    }

    // With a target cell set, one frame lands and the rest of the layer must survive. The file
    // offers eight frames, yet only its frame 0 goes to cell 5, and the ramps in cells 0 and 9
    // stay.
    TEST_F (WavetableExchangeTest, OneCellImportLeavesTheOtherFramesInPlace)
    {
        ASSERT_TRUE (layer().storeFrame (0, rampTable (0.5f)));
        ASSERT_TRUE (layer().storeFrame (9, rampTable (0.25f)));
        auto r = request (write (sixteenBitFile (8)));
        r.targetCell = 5;
        ImportReport report;
        ASSERT_EQ (importWavetable (*processor, stage, r, report), wavOk);
        EXPECT_EQ (report.landed, 1);
        EXPECT_EQ (filledCells(), (std::vector<int>{ 0, 5, 9 }));
        EXPECT_EQ (layer().frameTable (9)[0], -0.25f);
        EXPECT_EQ (processor->frames().stageSource (stage).frameMap[5].frame, 0);
    }

    // Each refusal has to leave the layer, the source and the history as they were. The frame in
    // cell 2 is the witness: its first point must still be -0.5 after each case, including the one
    // that names another stage.
    TEST_F (WavetableExchangeTest, EveryRefusalGivesItsTextAndChangesNothing)
    {
        ASSERT_TRUE (layer().storeFrame (2, rampTable (0.5f)));
        auto truncated = sixteenBitFile (4);
        // Thirty bytes cover the 12-byte RIFF header and the 8-byte header of the first chunk, so
        // the cut falls inside the fmt body and the size that chunk states runs past the end.
        truncated.bytes.resize (30);
        auto noData = WavBytes::riff (WavBytes().chunk ("fmt ", WavBytes::format (1, 1, 16)));

        struct Case
        {
            const char* name;
            int stageIndex;
            bool morphing;
            int mode;
            WavBytes bytes;
            int code;
            juce::String message;
        };
        const Case cases[] = {
            { "bad stage", 12, false, 0, sixteenBitFile (2), wavUnreadable, "no such stage" },
            { "morph", stage, true, 0, sixteenBitFile (2), wavUnreadable,
              "a morph is running -- finish or cancel it first" },
            { "truncated", stage, false, 0, truncated, wavChunkPastEnd, wavErrorText (wavChunkPastEnd) },
            { "no data", stage, false, 0, noData, wavNoData, wavErrorText (wavNoData) },
            { "empty selection", stage, false, 4, sixteenBitFile (2), wavEmptyData, "the selection is empty" },
        };
        // Counted after the setup and before the first import, so a refused import that still
        // opened an undo step would show as a difference.
        const auto steps = processor->history().undoManager().getUndoDescriptions().size();
        for (const auto& c : cases)
        {
            // Set on each pass, not just for the morph case, so that the flag from that case does
            // not make the next ones fail for the wrong reason.
            processor->morph().bookkeeping().gestureActive = c.morphing;
            auto r = request (write (c.bytes));
            r.selection.mode = c.mode;
            ImportReport report;
            EXPECT_EQ (importWavetable (*processor, c.stageIndex, r, report), c.code) << c.name;
            EXPECT_EQ (report.message, c.message) << c.name;
            EXPECT_EQ (filledCells(), (std::vector<int>{ 2 })) << c.name;
            EXPECT_EQ (layer().frameTable (2)[0], -0.5f) << c.name;
            EXPECT_FALSE (processor->frames().stageSource (stage).hasSource()) << c.name;
            EXPECT_EQ (processor->history().undoManager().getUndoDescriptions().size(), steps) << c.name;
        }
        processor->morph().bookkeeping().gestureActive = false;

        ImportReport missing;
        EXPECT_EQ (importWavetable (*processor, stage, request (folder.getFile().getChildFile ("none.wav")), missing),
                   wavUnreadable);
        EXPECT_EQ (filledCells(), (std::vector<int>{ 2 }));
    }

    // Export and import must agree on the order of cells: each ramp has its own slope, from 1.0 in
    // cell 0 down to 0.25 in cell 15, so swapped frames would differ. The comparison is exact
    // because the file promises verbatim frames, and no source is kept for it.
    TEST_F (WavetableExchangeTest, SixteenExportedFramesComeBackVerbatimIntoTheirCells)
    {
        for (int cell = 0; cell < 16; ++cell)
        {
            ASSERT_TRUE (layer().storeFrame (cell, rampTable (1.0f - 0.05f * (float) cell)));
        }
        const auto file = folder.getFile().getChildFile ("export.wav");
        folder.getFile().createDirectory();
        ASSERT_EQ (exportWavetableFile (*processor, stage, file, 16), wavOk);
        // The points are copied out before the cells are cleared, as frameTable gives a pointer to
        // the layer's own table and not a snapshot.
        std::vector<std::vector<float>> before;
        for (int cell = 0; cell < 16; ++cell)
            before.emplace_back (layer().frameTable (cell), layer().frameTable (cell) + CurveTable::coarsePointCount);
        for (int cell = 15; cell >= 0; --cell)
            layer().clearFrame (cell);

        ImportReport report;
        ASSERT_EQ (importWavetable (*processor, stage, request (file), report), wavOk);
        EXPECT_TRUE (report.exact);
        EXPECT_FALSE (report.kept);
        EXPECT_EQ (report.message, "16 of 16 frames landed verbatim (QUORVANEL file)");
        for (int cell = 0; cell < 16; ++cell)
        {
            ASSERT_TRUE (layer().hasFrame (cell)) << cell;
            const std::vector<float> after (layer().frameTable (cell),
                                            layer().frameTable (cell) + CurveTable::coarsePointCount);
            EXPECT_EQ (after, before[(size_t) cell]) << cell;
        }
    }

    // The file does not bring back the cell positions: frames from cells 0, 5 and 9 return in
    // cells 0, 1 and 2. The layer is not cleared first, so this also shows that an import without
    // a target cell removes the old frames in 5 and 9.
    TEST_F (WavetableExchangeTest, ScatteredCellsComeBackPacked)
    {
        for (const int cell : { 0, 5, 9 })
        {
            ASSERT_TRUE (layer().storeFrame (cell, rampTable (0.1f * (float) (cell + 1))));
        }
        const auto file = folder.getFile().getChildFile ("three.wav");
        folder.getFile().createDirectory();
        ASSERT_EQ (exportWavetableFile (*processor, stage, file, 3), wavOk);
        ImportReport report;
        ASSERT_EQ (importWavetable (*processor, stage, request (file), report), wavOk);
        EXPECT_TRUE (report.exact);
        EXPECT_EQ (filledCells(), (std::vector<int>{ 0, 1, 2 }));
        const float slopes[] = { 0.1f, 0.6f, 1.0f };
        for (int cell = 0; cell < 3; ++cell)
        {
            EXPECT_EQ (layer().frameTable (cell)[0], -slopes[cell]) << cell;
        }
    }

    /** A float mono file of the given frames of 2048 samples, with exact metadata when asked. */
    WavBytes floatFile (const std::vector<float>& samples, bool exact)
    {
        WavBytes data;
        for (const float value : samples)
            data.f32 (value);
        WavBytes chunks;
        chunks.chunk ("fmt ", WavBytes::format (3, 1, 32));
        const int frames = (int) samples.size() / frameSize;
        // The metadata goes in ahead of the data chunk and carries one NaN per frame; without this
        // chunk the same samples are imported as a plain file.
        if (exact)
            chunks.chunk ("ZMRA", WavBytes::meta (1, frames, frameSize, frames, 4,
                                                  std::vector<float> ((size_t) frames, std::nanf (""))));
        chunks.chunk ("data", data);
        return WavBytes::riff (chunks);
    }

    // Exact frames are still sanitised on the way in: the NaN at point 0 becomes 0 and 1.0e30 at
    // point 1 becomes 1. The infinity sits at point 7 of the second frame, so both cells are
    // scanned for finite values within ±1.
    TEST_F (WavetableExchangeTest, AnExactFileWithWildPointsLandsClampedFrames)
    {
        std::vector<float> samples ((size_t) (2 * frameSize), 0.5f);
        samples[0] = std::nanf ("");
        samples[1] = 1.0e30f;
        samples[(size_t) frameSize + 7] = -std::numeric_limits<float>::infinity();
        ImportReport report;
        ASSERT_EQ (importWavetable (*processor, stage, request (write (floatFile (samples, true))), report), wavOk);
        ASSERT_TRUE (report.exact);
        for (const int cell : { 0, 1 })
        {
            const float* table = layer().frameTable (cell);
            ASSERT_NE (table, nullptr);
            for (int i = 0; i < CurveTable::coarsePointCount; ++i)
            {
                ASSERT_TRUE (std::isfinite (table[i]) && std::abs (table[i]) <= 1.0f) << cell << " " << i;
            }
        }
        EXPECT_EQ (layer().frameTable (0)[0], 0.0f);
        EXPECT_EQ (layer().frameTable (0)[1], 1.0f);
    }

    TEST_F (WavetableExchangeTest, TheSessionLimitLandsTheFramesButKeepsNoSource)
    {
        // Seven stages hold 4 MiB each and one 2 MiB: 30 MiB kept already.
        const std::vector<float> zeros ((size_t) (512 * frameSize), 0.0f);
        // Counts the stages filled so far. The target stage is skipped, so it has no source of its
        // own before the import.
        int other = 0;
        for (int s = 0; s < numStages && other < 8; ++s)
        {
            if (s == stage)
                continue;
            const int frames = other < 7 ? 512 : 256;
            processor->frames().stageSource (s).source =
                makeSource (zeros.data(), zeros.size(), frameSize, frames, false);
            ASSERT_TRUE (processor->frames().stageSource (s).hasSource());
            ++other;
        }
        // 384 frames of 2048 floats are 3 MiB, small enough for a single source, but on top of the
        // 30 MiB already held they make 33 MiB. It is therefore the total that stops the source
        // from being kept, while 16 frames still land.
        std::vector<float> samples ((size_t) (384 * frameSize));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * (float) std::sin (0.01 * (double) i);
        ImportReport report;
        ASSERT_EQ (importWavetable (*processor, stage, request (write (floatFile (samples, false))), report), wavOk);
        EXPECT_EQ (report.landed, 16);
        EXPECT_TRUE (report.notKept);
        EXPECT_FALSE (report.kept);
        EXPECT_TRUE (report.message.endsWith (" -- source not kept: session limit"));
        // The refusal has to outlast the report: the stage itself remembers that a source was not
        // kept.
        const auto info = stageSourceInfo (*processor, stage);
        EXPECT_FALSE (info.present);
        EXPECT_TRUE (info.notKept);
    }

    // Frames land in the order they were picked, so cell 0 gets frame 5 and not the lower-numbered
    // frame 1. The stored pick has mode 0 although the request used mode 2.
    TEST_F (WavetableExchangeTest, AHandSelectionIsKeptAsEven)
    {
        auto r = request (write (sixteenBitFile (8)));
        r.selection.mode = 2;
        r.selection.hand = { 5, 1 };
        ImportReport report;
        ASSERT_EQ (importWavetable (*processor, stage, r, report), wavOk);
        EXPECT_EQ (report.landed, 2);
        EXPECT_EQ (processor->frames().stageSource (stage).pick.mode, 0);
        EXPECT_EQ (processor->frames().stageSource (stage).frameMap[0].frame, 5);
    }

    // With no frames stored, the single exported frame is the stage's untouched curve, which runs
    // from -1 at sample 0 through 0 at sample 1024.
    TEST_F (WavetableExchangeTest, ExportOfAStageWithoutFramesWritesItsCurve)
    {
        juce::MemoryBlock image;
        ASSERT_EQ (exportWavetable (*processor, stage, 1, image), wavOk);
        WavImage read;
        ASSERT_EQ (parseWavImage (image.getData(), image.getSize(), read), wavOk);
        ASSERT_EQ (read.samples.size(), (size_t) frameSize);
        EXPECT_FLOAT_EQ (read.samples[0], -1.0f);
        EXPECT_FLOAT_EQ (read.samples[1024], 0.0f);
        // The block still holds the previous export here, so a size of zero shows that a failed
        // export empties it rather than leaving old bytes behind.
        EXPECT_EQ (exportWavetable (*processor, 12, 1, image), wavUnreadable);
        EXPECT_EQ (image.getSize(), 0u);
    }
} // namespace
} // namespace shaper::test
