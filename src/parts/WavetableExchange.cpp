/*
 * Turns frames of a WAV file into curve tables on a stage's first layer, and that layer's tables
 * back into WAV frames. An import reads the file, selects and converts frames and assigns their
 * cells before it takes the edit lock; under the lock it stores the tables, decides whether the
 * samples are kept and rewrites the stage's source record to match. The ImportReport doubles as
 * working state: its exact flag steers conversion, placement and source keeping. Both export
 * entries gather and interpolate tables under the lock, then encode from their own buffers after
 * it is released.
 */
#include "parts/WavetableExchange.h"

#include "chain/CurveTable.h"
#include "curve/CurveModel.h"
#include "parts/FrameConditioning.h"
#include "parts/StageSource.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <memory>

namespace shaper::wt
{

namespace
{
    constexpr int tableSize = 2048;
    constexpr int handMode = 2;
    constexpr int everyMode = 1;
    constexpr int gridColumns = 4;

    int refuse (ImportReport& report, int code, const juce::String& message)
    {
        report.message = message;
        return code;
    }

    /** Where each selected frame of an exact file goes: by its place among the source tables when
        every frame sits exactly on one and every table receives one, else in selection order. */
    std::vector<int> exactCells (const std::vector<int>& chosen, const WavMeta& meta)
    {
        // The fallback is the identity order, returned whole as soon as one check fails. Either
        // result is a permutation of 0..size-1, which placeTables relies on to fill every slot
        // exactly once.
        std::vector<int> cells (chosen.size());
        for (size_t i = 0; i < chosen.size(); ++i)
            cells[i] = (int) i;
        const std::int64_t f = meta.sourceCount, n = meta.frameCount;
        if (f <= 1 || n <= 1 || (std::int64_t) chosen.size() != f || meta.columns < 1)
            return cells;
        const auto order = serpentineOrder ((int) f, meta.columns);
        std::vector<int> placed;
        std::vector<bool> taken ((size_t) f, false);
        // Inverts the spacing used by buildWavetableExport. With f = 3 and n = 5, frames 0, 2 and
        // 4 give positions 0, 1 and 2; frame 1 gives 2 / 4, a blend between two tables, so a
        // selection holding it falls back to selection order.
        for (const int k : chosen)
        {
            const std::int64_t scaled = (f - 1) * (std::int64_t) k;
            if (scaled % (n - 1) != 0)
                return cells;
            const std::int64_t position = scaled / (n - 1);
            if (position < 0 || position >= (std::int64_t) order.size())
                return cells;
            const int cell = order[(size_t) position];
            // The selection has exactly f entries, so refusing a repeated cell is enough to prove
            // that every table receives a frame.
            if (cell < 0 || cell >= f || taken[(size_t) cell])
                return cells;
            taken[(size_t) cell] = true;
            placed.push_back (cell);
        }
        return placed;
    }

    std::uint64_t otherStagesBytes (ShaperAudioProcessor& processor, int stage)
    {
        // The importing stage is left out because its current source is about to be replaced.
        // Bytes are counted per stage, so a source shared by two stages counts twice.
        std::uint64_t total = 0;
        for (int other = 0; other < numStages; ++other)
            if (other != stage && processor.frames().stageSource (other).hasSource())
                total += processor.frames().stageSource (other).source->sampleBytes();
        return total;
    }

    using Tables = std::vector<std::unique_ptr<CurveTable>>;

    /** The chosen frames as curve tables: an exact file's verbatim, with its end points, any other
        conditioned as the request asks. */
    Tables makeTables (const WavImage& image, const std::vector<int>& chosen, int frameSize,
                       const ImportRequest& request, ImportReport& report)
    {
        Tables tables;
        for (const int k : chosen)
        {
            auto table = std::make_unique<CurveTable>();
            CurveTable::makeBlank (*table);
            const float* samples = image.samples.data() + (std::size_t) k * (std::size_t) frameSize;
            if (report.exact)
            {
                for (int i = 0; i < tableSize; ++i)
                    table->coarse[i] = samples[i];
                // A frame carries 2048 samples but a table has 2049 points. The last point comes
                // from the metadata, since the samples alone do not contain it.
                table->coarse[tableSize] = image.meta.endPoints[(size_t) k];
                table->identity = false;
                report.amount = 1.0f;
            }
            else
            {
                float used = 0.0f;
                conditionFrame (samples, frameSize, request.lowPass, request.skew, request.amount, *table, used);
                // Overwritten on each pass, so the report ends up with the amount used for the
                // last chosen frame.
                report.amount = used;
            }
            tables.push_back (std::move (table));
        }
        return tables;
    }

    /** The grid cell of each table: an exact file's tables (and their frames) reordered to the
        places they came from, any other's along the snake. */
    std::vector<int> placeTables (Tables& tables, std::vector<int>& chosen, const WavMeta& meta, bool exact)
    {
        std::vector<int> cells;
        if (exact)
        {
            // Tables and frame numbers must move together: storeTables pairs cells[i], tables[i]
            // and chosen[i] by index. With places {0, 2, 1}, the second table and its frame number
            // both move to slot 2, and the cells then simply count up.
            const auto places = exactCells (chosen, meta);
            Tables ordered (tables.size());
            std::vector<int> sortedChosen (chosen.size());
            for (size_t i = 0; i < tables.size(); ++i)
            {
                ordered[(size_t) places[i]] = std::move (tables[i]);
                sortedChosen[(size_t) places[i]] = chosen[i];
            }
            tables = std::move (ordered);
            for (size_t i = 0; i < tables.size(); ++i)
                cells.push_back ((int) i);
            chosen = sortedChosen;
        }
        else
        {
            const auto snake = snakeCells();
            // Tables beyond the end of the snake get no cell. The result may therefore be shorter
            // than the tables, but never longer, which keeps the indexing in storeTables within
            // range.
            for (size_t i = 0; i < tables.size() && i < snake.size(); ++i)
                cells.push_back (snake[i]);
        }
        return cells;
    }

    /** Stores the tables in the curve's frames (the whole grid cleared first, or the one target
        cell); the (cell, source frame) pairs that landed. Under the edit lock. */
    std::vector<std::pair<int, int>> storeTables (model::CurveModel& curve, const Tables& tables,
                                                  const std::vector<int>& cells, const std::vector<int>& chosen,
                                                  int targetCell)
    {
        std::vector<std::pair<int, int>> stored;
        if (targetCell < 0)
        {
            // Counting down keeps each remaining index valid even if clearing a frame shortens the
            // list.
            for (int n = (int) curve.frames.size() - 1; n >= 0; --n)
                curve.clearFrame (n);
            for (size_t i = 0; i < cells.size(); ++i)
            {
                // The first refused store ends the import early. Frames already stored stay, and
                // the returned pairs name just those, so the landed count and the frame map agree
                // with the grid.
                if (!curve.storeFrame (cells[i], *tables[i]))
                    break;
                stored.emplace_back (cells[i], chosen[i]);
            }
        }
        else if (curve.storeFrame (targetCell, *tables.front()))
        {
            stored.emplace_back (targetCell, chosen.front());
        }
        return stored;
    }

    /** The file's samples as the stage's kept source, unless exact, a single frame, or over the
        session's limit with the other stages' sources (then notKept). */
    SourcePtr sourceToKeep (ShaperAudioProcessor& processor, int stage, const WavImage& image, int frameSize,
                            int frameCount, ImportReport& report)
    {
        SourcePtr source;
        if (!report.exact && frameCount >= 2 && frameSize >= 1)
        {
            // Keeps every frame of the file, not just the selected ones. Integer 16-bit files are
            // stored at 2 bytes per sample, all others as 4-byte floats.
            source = makeSource (image.samples.data(), image.samples.size(), frameSize, frameCount,
                                 image.bitsPerSample == 16 && !image.isFloat);
            // A total equal to the limit still fits: seven other sources of 4194304 bytes plus one
            // more make exactly 33554432. A null from makeSource leaves notKept false, as that
            // flag stands for the session limit alone.
            if (source != nullptr && otherStagesBytes (processor, stage) + source->sampleBytes() > sessionSourceBytes)
            {
                source.reset();
                report.notKept = true;
            }
        }
        return source;
    }

    /** The stage's source record after the import: the new source with its conditioning, pick
        and frame map (keeping the old map and pick for one cell of the same source), or the map
        emptied where the frames came from a source not kept. */
    void recordSource (StageSource& kept, const SourcePtr& source, const ImportRequest& request,
                       model::CurveModel& curve, const std::vector<std::pair<int, int>>& stored,
                       const ImportReport& report)
    {
        const bool wholeGrid = request.targetCell < 0;
        // Without a source, a whole-grid import drops the old record, while a single-cell import
        // empties just that cell's entry, so the other cells stay tied to the source they came
        // from.
        if (source == nullptr)
        {
            if (wholeGrid)
                kept.reset();
            else
                kept.frameMap[(size_t) request.targetCell] = {};
            // Set after the reset so that the flag survives it.
            kept.notKept = report.notKept;
            return;
        }
        StageSource fresh;
        fresh.source = source;
        fresh.am = request.amount;
        fresh.lp = request.lowPass;
        fresh.sk = request.skew;
        fresh.name = request.file.getFileName();
        const auto& s = request.selection;
        // The pick has no place for a hand-made list, so hand mode is recorded as mode 0; which
        // frames were really used is still readable from the frame map.
        fresh.pick.mode = s.mode == handMode ? 0 : s.mode;
        fresh.pick.first = s.mode == everyMode ? s.start : s.from;
        fresh.pick.last = s.to;
        fresh.pick.step = s.mode == everyMode ? std::max (1, s.step) : 2;
        fresh.pick.fifth = s.seed;
        // Compares fingerprints rather than pointers, because makeSource builds a new object even
        // when the same file is imported again. The conditioning must match as well: the record
        // holds one set of values for all its cells, so after a change the old map entries would
        // no longer describe their tables.
        if (!wholeGrid && kept.hasSource() && kept.source->fingerprint() == source->fingerprint() &&
            kept.am == fresh.am && kept.lp == fresh.lp && kept.sk == fresh.sk)
        {
            fresh.frameMap = kept.frameMap;
            fresh.pick = kept.pick;
        }
        // Runs after the old map is copied in, so newly stored cells override their earlier
        // entries. The fingerprint is taken from the table as the curve now holds it.
        for (const auto& [cell, frame] : stored)
        {
            const float* table = curve.frameTable (cell);
            fresh.frameMap[(size_t) cell] =
                FrameMapEntry{ frame, table != nullptr ? tableFingerprint (table) : 0, false };
        }
        kept = std::move (fresh);
    }
} // namespace

int importWavetable (ShaperAudioProcessor& processor, int stage, const ImportRequest& request, ImportReport& report)
{
    // Clears leftovers of an earlier import first, so a refusal reports no stale counts or flags.
    report = {};
    if (stage < 0 || stage >= numStages)
        return refuse (report, wavUnreadable, "no such stage");
    if (processor.morph().bookkeeping().gestureActive)
        return refuse (report, wavUnreadable, "a morph is running -- finish or cancel it first");

    WavImage image;
    if (const int code = readWavFile (request.file, image); code != wavOk)
        return refuse (report, code, wavErrorText (code));
    int frameSize = 0, frameCount = 0;
    if (const int code = wavFrameLayout (image, request.frameSize, frameSize, frameCount); code != wavOk)
        return refuse (report, code, wavErrorText (code));
    report.frames = frameCount;
    report.frameSize = frameSize;

    // Frame numbers relative to the file's layout; makeTables uses them directly as offsets into
    // the samples, and the non-empty check is what lets storeTables take the front table.
    auto chosen = selectFrames (frameCount, request.selection);
    if (chosen.empty())
        return refuse (report, wavEmptyData, "the selection is empty");

    const auto& meta = image.meta;
    // These conditions guard the direct copy in makeTables, which reads 2048 samples per frame and
    // one end point per frame number. If one fails, the file is conditioned like any other.
    report.exact = meta.present && meta.exact && frameSize == tableSize && meta.frameCount >= frameCount &&
                   (std::int64_t) meta.endPoints.size() >= (std::int64_t) frameCount;

    auto tables = makeTables (image, chosen, frameSize, request, report);
    const auto cells = placeTables (tables, chosen, meta, report.exact);

    const bool wholeGrid = request.targetCell < 0;
    // Must stay ahead of the lock and the store: the cell later indexes the frame map, and a
    // refusal here still leaves the stage untouched.
    if (!wholeGrid && request.targetCell >= frameMapCells)
        return refuse (report, wavUnreadable, "that cell is outside the grid");

    // Held until the function returns, so the stored frames, the source record and the selected
    // cell change as one edit. Reading and conditioning are already done by now.
    const ShaperAudioProcessor::EditLock lock (processor);
    auto& curve = processor.stageArea().stage (stage).layers[0];
    const auto stored = storeTables (curve, tables, cells, chosen, request.targetCell);
    report.landed = (int) stored.size();

    const auto source = sourceToKeep (processor, stage, image, frameSize, frameCount, report);
    report.kept = source != nullptr;
    recordSource (processor.frames().stageSource (stage), source, request, curve, stored, report);

    // Selects the lowest occupied cell, also after a single-cell import, where it may differ from
    // the target.
    for (int cell = 0; cell < frameMapCells; ++cell)
        if (curve.hasFrame (cell))
        {
            processor.frames().selectFrameCell (stage, cell);
            break;
        }
    // Comes last, once frames, source record and selected cell are all in place.
    processor.frames().finishWavetableCellEdit (stage, "Import wavetable");

    // The second number is the file's frame count, not the size of the selection: four frames
    // picked from a file of 64 read "4 of 64".
    report.message = juce::String (report.landed) + " of " + juce::String (report.frames) + " frames landed";
    if (report.exact)
        report.message << " verbatim (QUORVANEL file)";
    if (report.notKept)
        report.message << " -- source not kept: session limit";
    return wavOk;
}

void buildWavetableExport (const std::vector<const float*>& tables, int frames, std::vector<float>& samples,
                           WavMeta& meta)
{
    // Emptied before the early return because collectExport recognises a failed build by empty
    // samples.
    samples.clear();
    meta = {};
    const int n = (int) tables.size();
    const int c = frames;
    if (n == 0 || c <= 0)
        return;
    const auto order = serpentineOrder (n, gridColumns);
    meta.present = true;
    meta.exact = true;
    meta.frameCount = c;
    meta.frameSize = tableSize;
    meta.sourceCount = n;
    meta.columns = gridColumns;
    meta.endPoints.assign ((size_t) c, 1.0f);
    samples.assign ((size_t) c * tableSize, 0.0f);
    for (int i = 0; i < c; ++i)
    {
        const float* first = nullptr;
        const float* second = nullptr;
        float weight = 0.0f;
        // One table or one frame leaves nothing to interpolate, and a single frame would make the
        // divisor c - 1 zero. Each output frame then copies the first table on the path.
        if (n == 1 || c == 1)
        {
            first = tables[(size_t) order.front()];
        }
        else
        {
            // Spreads the frames evenly, with the first and last frame exactly on the first and
            // last table. With n = 3 and c = 5, frame 1 gives 2 / 4: q = 0, r = 2, halfway between
            // tables 0 and 1. Frame 4 gives 8 / 4: q = 2, r = 0, the last table unblended.
            const std::int64_t scaled = (std::int64_t) i * (n - 1);
            const int q = std::min ((int) (scaled / (c - 1)), n - 1);
            const int r = (int) (scaled % (c - 1));
            first = tables[(size_t) order[(size_t) q]];
            if (r != 0)
            {
                second = tables[(size_t) order[(size_t) std::min (q + 1, n - 1)]];
                weight = (float) r / (float) (c - 1);
            }
        }
        float* target = samples.data() + (std::size_t) i * tableSize;
        // Runs one point past the frame: point 2048 does not fit the 2048 samples and goes into
        // the metadata, from where makeTables restores it on import.
        for (int p = 0; p <= tableSize; ++p)
        {
            float value = first[p];
            if (second != nullptr)
                value += weight * (second[p] - first[p]);
            if (p < tableSize)
                target[p] = value;
            else
                meta.endPoints[(size_t) i] = value;
        }
    }
}

namespace
{
    /** The samples and metadata of a stage's export; a WavError code. */
    int collectExport (ShaperAudioProcessor& processor, int stage, int frames, std::vector<float>& samples,
                       WavMeta& meta)
    {
        samples.clear();
        if (stage < 0 || stage >= numStages)
            return wavUnreadable;
        // Has to outlast the build below, because the gathered pointers lead straight into the
        // curve's own tables.
        const ShaperAudioProcessor::EditLock lock (processor);
        auto& curve = processor.stageArea().stage (stage).layers[0];
        std::vector<const float*> tables;
        // Declared outside the branch so that the baked table is still alive when
        // buildWavetableExport reads it.
        auto baked = std::make_unique<CurveTable>();
        if (curve.frames.empty())
        {
            CurveTable::makeBlank (*baked);
            curve.bake (*baked, nullptr);
            tables.push_back (baked->coarse);
        }
        else
        {
            // Empty cells are skipped and the gaps close up: tables in cells 0, 3 and 5 are
            // exported as tables 0, 1 and 2.
            for (int cell = 0; cell < (int) curve.frames.size(); ++cell)
                if (curve.hasFrame (cell))
                    if (const float* table = curve.frameTable (cell))
                        tables.push_back (table);
            if (tables.empty())
                return wavEmptyData;
        }
        // A request for zero or fewer frames yields one.
        buildWavetableExport (tables, std::max (1, frames), samples, meta);
        return samples.empty() ? wavEmptyData : wavOk;
    }
} // namespace

int exportWavetable (ShaperAudioProcessor& processor, int stage, int frames, juce::MemoryBlock& out)
{
    // Emptied first, so a failed collection leaves no old image behind.
    out.reset();
    std::vector<float> samples;
    WavMeta meta;
    if (const int code = collectExport (processor, stage, frames, samples, meta); code != wavOk)
        return code;
    out = writeWavetableWav (samples, meta);
    return out.getSize() == 0 ? wavUnwritable : wavOk;
}

int exportWavetableFile (ShaperAudioProcessor& processor, int stage, const juce::File& file, int frames)
{
    std::vector<float> samples;
    WavMeta meta;
    // Returns before the target file is touched, so a failed collection leaves an existing file as
    // it was.
    if (const int code = collectExport (processor, stage, frames, samples, meta); code != wavOk)
        return code;
    return writeWavetableFile (file, samples, meta);
}

} // namespace shaper::wt
