#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/LibraryTestFolder.h"
#include "state/PresetFiles.h"
#include "state/Settings.h"
#include "ui/DisplayArea.h"

#include <benchmark/benchmark.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using namespace shaper;

constexpr int packCount = 10;
constexpr int foldersPerPack = 5;
constexpr int presetsPerFolder = 20;

// The preset menu over a library of 1000 small presets: ten packs, each five folders deep
// (Pack k/A/B/C/D/E, 20 presets at each level), a quarter of them with an author of their own.
// The metadata cache is warm: one build runs before the measured ones.
void buildPresetMenuOf1000 (benchmark::State& state)
{
    test::LibraryTestFolder folder;
    juce::ValueTree tree ("ZEMRA");
    tree.appendChild (juce::ValueTree ("PARAMSX"), nullptr);
    const auto blob = test::treeBytes (tree);
    for (int pack = 0; pack < packCount; ++pack)
    {
        const juce::String packName ("Pack " + juce::String (pack));
        folder.write (packName + "/pack.json",
                      "{\"name\": \"" + packName + "\", \"author\": \"Maker " + juce::String (pack % 3) + "\"}");
        auto level = folder.root().getChildFile (packName);
        for (int depth = 0; depth < foldersPerPack; ++depth)
        {
            level = level.getChildFile (juce::String::charToString ((juce::juce_wchar) ('A' + depth)));
            level.createDirectory();
            for (int i = 0; i < presetsPerFolder; ++i)
            {
                presets::PresetInfo info;
                info.name = "Sound " + juce::String (i);
                if (i % 4 == 0)
                    info.author = "Own " + juce::String (i % 7);
                presets::writeFileWithMeta (level.getChildFile (info.name + ".quorvanelpreset"), blob, info);
            }
        }
    }
    // The bench points the settings at its own library; a settings file the runner chose is put
    // back as it was afterwards.
    const auto settingsFile = settings::settingsFile();
    const bool hadSettings = settingsFile.existsAsFile();
    juce::MemoryBlock savedSettings;
    if (hadSettings)
        settingsFile.loadFileAsData (savedSettings);
    settings::setString ("presetFolder", folder.root().getFullPathName());

    ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 2560, 1400); });
    {
        std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        ShaperAudioProcessorEditor editor (*processor);
        const auto buildOnce = [&editor]
        {
            auto files = std::make_shared<ui::PresetBar::PresetFileMap>();
            auto operations = std::make_shared<ui::PresetBar::PresetOperationMap>();
            auto menu = editor.presetBar().buildPresetMenu (files, operations);
            benchmark::DoNotOptimize (menu);
            return files->size();
        };
        const auto listed = buildOnce();
        for (auto _ : state)
            buildOnce();
        state.counters["presets"] = (double) listed;
    }
    ui::setDisplayAreaForTesting ({});
    if (hadSettings)
        settingsFile.replaceWithData (savedSettings.getData(), savedSettings.getSize());
    else
        settingsFile.deleteFile();
}
BENCHMARK (buildPresetMenuOf1000)->Unit (benchmark::kMillisecond);

} // namespace
