#pragma once

#include "parts/FrameSelection.h"
#include "parts/WavFile.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
} // namespace shaper

namespace shaper::wt
{

// Wavetable import and export for one stage's frame grid. Import reads a WAV file, conditions the
// selected frames into tables, stores them into the grid cells and keeps the source audio when it
// fits; export writes the stage's saved frames as one of the system's own files. Message thread.

/** All kept sources of the twelve stages together hold at most this many sample bytes. */
constexpr std::uint64_t sessionSourceBytes = 33554432;

struct ImportRequest
{
    juce::File file;
    std::int32_t frameSize = 2048; // used only when the file states none; 0 or less for none
    FrameSelection selection;
    float skew = 45.0f;
    float amount = -1.0f;
    float lowPass = 0.0f;
    std::int32_t targetCell = -1; // -1 fills the whole grid
};

struct ImportReport
{
    std::int32_t frames = 0;
    std::int32_t frameSize = 0;
    std::int32_t landed = 0;
    float amount = 0.0f;
    bool exact = false;
    bool kept = false;
    bool notKept = false;
    juce::String message;
};

/** Imports the file into the stage; a WavError code. Every refusal before the frames are stored
    changes nothing; success ends in the undo step "Import wavetable". */
int importWavetable (ShaperAudioProcessor& processor, int stage, const ImportRequest& request, ImportReport& report);

/** The frames of a file built from the given 2049-point tables: c frames spread along the tables
    in serpentine order, with exact metadata. Nothing when either count is 0. */
void buildWavetableExport (const std::vector<const float*>& tables, int frames, std::vector<float>& samples,
                           WavMeta& meta);

/** The file image of the stage's saved frames (or its current curve when it has none); 0, or 1 for a
    bad stage, 8 for frame records without tables, 13 for an empty image. */
int exportWavetable (ShaperAudioProcessor& processor, int stage, int frames, juce::MemoryBlock& out);

/** exportWavetable written over the file through the checked replace; 13 when that fails. */
int exportWavetableFile (ShaperAudioProcessor& processor, int stage, const juce::File& file, int frames);

} // namespace shaper::wt
