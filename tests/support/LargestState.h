#pragma once

#include "processor/ShaperAudioProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

namespace shaper::test
{

// The biggest state a processor without morph cells writes, in shape and size (about 50 MB): its
// own tree, then 24 layers of 32 nodes, for every stage 16 saved frames of two layers, each with a
// curve snapshot and its baked table, a kept wavetable source (32 MiB over all twelve), and one
// stage part nested as deep as any the program writes.
inline juce::MemoryBlock largestStateBlob (ShaperAudioProcessor& processor)
{
    constexpr int stages = 12;
    constexpr int nodes = 32;
    constexpr int frames = 16;
    constexpr size_t tableBytes = 36 * 1024;
    constexpr size_t sourceBytes = (32u << 20) / stages;

    const auto curve = [] (int stage, int layer)
    {
        juce::ValueTree tree ("CURVE");
        tree.setProperty ("stage", stage, nullptr);
        tree.setProperty ("second", layer == 1, nullptr);
        for (int n = 0; n < nodes; ++n)
        {
            juce::ValueTree node ("N");
            for (const char* key : { "x", "y", "sk", "sq", "tn", "fc", "fs", "ln" })
                node.setProperty (key, 0.001 * (n + 1), nullptr);
            node.setProperty ("uid", n + 1, nullptr);
            tree.appendChild (node, nullptr);
        }
        return tree;
    };
    const auto bytes = [] (size_t size, int seed)
    {
        juce::MemoryBlock block (size);
        auto* data = static_cast<juce::uint8*> (block.getData());
        for (size_t i = 0; i < size; ++i)
            data[i] = (juce::uint8) ((i * 31 + (size_t) seed) >> 3);
        return block;
    };

    auto root = processor.stateCodec().buildStateTree (true, true, false);
    processor.stateCodec().addPackedParameters (root);
    for (int stage = 0; stage < stages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
            root.appendChild (curve (stage, layer), nullptr);

    for (int stage = 0; stage < stages; ++stage)
    {
        juce::ValueTree grid ("FRAMES");
        grid.setProperty ("stage", stage, nullptr);
        for (int f = 0; f < frames; ++f)
        {
            juce::ValueTree frame ("FRAME");
            frame.setProperty ("cell", f, nullptr);
            for (int layer = 0; layer < 2; ++layer)
            {
                auto snapshot = curve (stage, layer);
                snapshot.setProperty ("table", bytes (tableBytes, f), nullptr);
                frame.appendChild (snapshot, nullptr);
            }
            grid.appendChild (frame, nullptr);
        }
        root.appendChild (grid, nullptr);

        juce::ValueTree source ("WTSRC");
        source.setProperty ("stage", stage, nullptr);
        source.setProperty ("pcm", bytes (sourceBytes, stage), nullptr);
        root.appendChild (source, nullptr);
    }

    // A stage part: ZEMRAPART > PAYLOAD > STAGE > CURVE > FRAMES > FRAME > CURVE > SLOTS > SLOT >
    // SIDE > MACRO > ROUTE.
    juce::ValueTree deepest ("ROUTE");
    deepest.setProperty ("amount", 0.5, nullptr);
    for (const char* type :
         { "MACRO", "SIDE", "SLOT", "SLOTS", "CURVE", "FRAME", "FRAMES", "CURVE", "STAGE", "PAYLOAD", "ZEMRAPART" })
    {
        juce::ValueTree parent (type);
        parent.appendChild (deepest, nullptr);
        deepest = parent;
    }
    root.appendChild (deepest, nullptr);

    juce::MemoryOutputStream stream;
    root.writeToStream (stream);
    return stream.getMemoryBlock();
}

} // namespace shaper::test
