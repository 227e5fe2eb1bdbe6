/*
 * Times three disk operations on skins: a scan of many theme folders, the load of one folder with
 * a very large image, and the header probe of a single PNG. Each benchmark writes its files
 * through SkinFolders before the timed loop and then reads the same files on every pass. The
 * folders are deleted when the benchmark returns.
 */
#include "ui/skin/ImageProbe.h"
#include "ui/skin/SkinLibrary.h"
#include "ui/skin/SkinLoader.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace shaper::ui::skin;

// Skin folders written once per benchmark under a temporary folder.
struct SkinFolders
{
    // getNonexistentChildFile adds a number if the name is taken, so the root is a folder of this
    // run's own. The destructor depends on that, since it deletes everything below the root.
    SkinFolders()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("skin-bench", {}, false))
    {
        root.createDirectory();
    }
    ~SkinFolders() { root.deleteRecursively(); }

    // Creates the parent folder if needed, which is how the "Full" skin folder comes to exist.
    // Write each path once: FileOutputStream appends to a file that is already there.
    static void writePng (const juce::File& file, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, false);
        // The image is made without clearing, so this fill is what gives its pixels a defined
        // value.
        image.clear (image.getBounds(), juce::Colours::darkgrey);
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    juce::File root;
};

void scanOfFiftySkins (benchmark::State& state)
{
    SkinFolders folders;
    const auto user = folders.root.getChildFile ("user");
    for (int i = 0; i < 50; ++i)
    {
        const auto skin = user.getChildFile ("Skin " + juce::String (i));
        skin.createDirectory();
        skin.getChildFile ("theme.json")
            .replaceWithText ("{\"name\": \"Skin " + juce::String (i) +
                              "\", \"collection\": \"Bench\", \"family\": \"F\", \"accent\": \"#ff8800\"}");
    }
    // Of these three roots just "user" is created on disk, so the fifty skins all come from there.
    setRootsForTesting (
        juce::Array<juce::File>{ folders.root.getChildFile ("builtin"), folders.root.getChildFile ("common"), user });
    for (auto _ : state)
        benchmark::DoNotOptimize (scan());
    // Drops the override, so that later code in this process is not left with roots in a deleted
    // folder.
    setRootsForTesting (std::nullopt);
}
BENCHMARK (scanOfFiftySkins)->Unit (benchmark::kMillisecond);

// A full budget: a 4096 by 4096 background (64 MiB decoded), a frame and a plate that are skipped.
void loadFolderAtTheBudget (benchmark::State& state)
{
    SkinFolders folders;
    const auto skin = folders.root.getChildFile ("Full");
    SkinFolders::writePng (skin.getChildFile ("background.png"), 4096, 4096);
    SkinFolders::writePng (skin.getChildFile ("frame.png"), 64, 64);
    SkinFolders::writePng (skin.getChildFile ("wood.png"), 64, 64);
    // The theme names the image without its extension; the file is the wood.png written above.
    skin.getChildFile ("theme.json").replaceWithText ("{\"plates\": {\"header\": {\"image\": \"wood\"}}}");
    for (auto _ : state)
        benchmark::DoNotOptimize (loadFolder (skin));
}
BENCHMARK (loadFolderAtTheBudget)->Unit (benchmark::kMillisecond);

void probeAlone (benchmark::State& state)
{
    SkinFolders folders;
    const auto file = folders.root.getChildFile ("image.png");
    SkinFolders::writePng (file, 512, 512);
    for (auto _ : state)
        benchmark::DoNotOptimize (probeImageHeader (file));
}
BENCHMARK (probeAlone);

} // namespace
