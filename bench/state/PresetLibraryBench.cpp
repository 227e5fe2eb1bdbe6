/*
 * Times listing, metadata reading and grouping over a generated preset tree, then settings access
 * and the checked replacement of one large file. The library cases share a single tree, built on
 * first request and only read afterwards, and fetch it before their timed loops so that building
 * it is not measured. The metadata cache outlives a single case, so what one case has read can
 * still be there for the next. The settings and replacement cases use files of their own.
 */
#include "state/CheckedReplace.h"
#include "state/LibraryTestFolder.h"
#include "state/PresetFiles.h"
#include "state/PresetListing.h"
#include "state/PresetPacks.h"
#include "state/Settings.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace shaper;

constexpr int presetCount = 1000;
constexpr int packCount = 10;
// The divisions that share out the presets are whole-number ones: 1000 / 10 / 5 gives 20 per
// folder. Counts that don't divide evenly would leave fewer presets than presetCount.
constexpr int foldersPerPack = 5;

// A library of 1000 small presets in ten packs, each pack holding five nested folders
// (Pack k/A/B/C/D/E, 20 presets at each level), written once for the whole run.
struct Library
{
    Library()
    {
        juce::ValueTree state ("ZEMRA");
        state.appendChild (juce::ValueTree ("PARAMSX"), nullptr);
        // Serialised once, so all the presets carry the same state and differ only in path and
        // metadata.
        const auto blob = test::treeBytes (state);
        for (int pack = 0; pack < packCount; ++pack)
        {
            const auto packFolder = folder.root().getChildFile ("Pack " + juce::String (pack));
            // Packs share three makers: packs 0, 3, 6 and 9 all name "Maker 0".
            folder.write ("Pack " + juce::String (pack) + "/pack.json", "{\"name\": \"Pack " + juce::String (pack) +
                                                                            "\", \"author\": \"Maker " +
                                                                            juce::String (pack % 3) + "\"}");
            auto level = packFolder;
            for (int depth = 0; depth < foldersPerPack; ++depth)
            {
                level = level.getChildFile (juce::String::charToString ((juce::juce_wchar) ('A' + depth)));
                level.createDirectory();
                for (int i = 0; i < presetCount / packCount / foldersPerPack; ++i)
                {
                    presets::PresetInfo info;
                    info.name = "Sound " + juce::String (i);
                    // In each folder i = 0, 4, 8, 12 and 16 get authors 0, 4, 1, 5 and 2, so "Own
                    // 1" occurs once per folder, 50 times in the library.
                    if (i % 4 == 0)
                        info.author = "Own " + juce::String (i % 7);
                    presets::writeFileWithMeta (level.getChildFile ("Sound " + juce::String (i) + ".quorvanelpreset"),
                                                blob, info);
                }
            }
        }
    }

    std::vector<presets::PresetEntry> entries() const
    {
        std::vector<presets::PresetEntry> list;
        for (const auto& file : presets::listPresetFiles (folder.root()))
            list.push_back ({ file, presets::presetInfoWithPack (file, folder.root()) });
        return list;
    }

    test::LibraryTestFolder folder;
};

const Library& library()
{
    // Built on the first call, so a filtered run without library cases never writes the presets.
    static const Library shared;
    return shared;
}

void listPresetFilesOf1000 (benchmark::State& state)
{
    const auto& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize (presets::listPresetFiles (lib.folder.root()));
}
BENCHMARK (listPresetFilesOf1000)->Unit (benchmark::kMillisecond);

// Cold: every file is read again (the cache is emptied first); warm: the cache answers and only the
// pack walks read files.
void presetInfoWithPackOf1000 (benchmark::State& state)
{
    const auto& lib = library();
    const auto files = presets::listPresetFiles (lib.folder.root());
    const bool cold = state.range (0) != 0;
    for (auto _ : state)
    {
        // Cleared on every iteration, since the pass below fills the cache again; the clearing is
        // part of the measured time.
        if (cold)
            presets::presetInfoCache().clear();
        for (const auto& file : files)
            benchmark::DoNotOptimize (presets::presetInfoWithPack (file, lib.folder.root()));
    }
}
BENCHMARK (presetInfoWithPackOf1000)->Arg (1)->Arg (0)->ArgName ("cold")->Unit (benchmark::kMillisecond);

void groupingsOf1000 (benchmark::State& state)
{
    const auto entries = library().entries();
    const bool byPack = state.range (0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (byPack ? presets::groupByPack (entries) : presets::groupByAuthor (entries, "Own 1"));
}
BENCHMARK (groupingsOf1000)->Arg (1)->Arg (0)->ArgName ("byPack")->Unit (benchmark::kMillisecond);

void settingsReadAndWrite (benchmark::State& state)
{
    settings::setString ("presetAuthor", "Bench Author");
    settings::setInt ("uiScalePct", 125);
    const bool write = state.range (0) != 0;
    for (auto _ : state)
    {
        if (write)
            settings::setInt ("silenceGateDb", -90);
        else
            benchmark::DoNotOptimize (settings::getInt ("silenceGateDb", -100));
    }
    // The framework may call this function several times while it settles the iteration count, so
    // each call stores its keys afresh and removes the file at the end.
    settings::settingsFile().deleteFile();
}
BENCHMARK (settingsReadAndWrite)->Arg (0)->Arg (1)->ArgName ("write");

void checkedReplaceOf20MB (benchmark::State& state)
{
    const test::LibraryTestFolder folder;
    const juce::MemoryBlock bytes (20 << 20, true);
    const auto target = folder.root().getChildFile ("big.quorvanelpreset");
    for (auto _ : state)
        benchmark::DoNotOptimize (replaceFileChecked (target, bytes));
    // The product needs 64 bits: at 20,971,520 bytes a pass, 103 iterations already exceed a
    // signed 32-bit integer.
    state.SetBytesProcessed (state.iterations() * (std::int64_t) bytes.getSize());
}
BENCHMARK (checkedReplaceOf20MB)->Unit (benchmark::kMillisecond);

} // namespace
