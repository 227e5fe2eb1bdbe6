#pragma once

#include "engine/ClipStageAddresses.h"
#include "engine/StageId.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace shaper
{

// The addresses of the parameter values that the audio thread and the processor tick read, looked
// up once when the processor is constructed. Each address points at a float that always holds the
// parameter's current plain value (for morph-class parameters the processor's cached copy); an
// address is null when the layout has no such parameter, and every reader tests for that. Filled on
// the message thread in the constructor; the addresses never change afterwards.
struct CachedParameters
{
    using Address = std::atomic<float>*;

    /** The seven controls of a clip stage (input or output). */
    using ClipStage = ClipStageAddresses;

    /** Everything read per stage. */
    struct Stage
    {
        Address symWarp = nullptr, qcCollapse = nullptr;
        Address time = nullptr, asym = nullptr, look = nullptr, atk = nullptr, scSrc = nullptr;
        Address chanAng = nullptr, chanInd = nullptr, chanSep = nullptr, invLink = nullptr;
        Address drive = nullptr, mix = nullptr, outGain = nullptr, framePos = nullptr, framePosY = nullptr;
        Address overSlope = nullptr, bandSolo = nullptr, bandMute = nullptr;
        juce::RangedAudioParameter* nodeCount = nullptr;
        juce::RangedAudioParameter* nodeCountB = nullptr;

        /** The stage's two stereo-separation state values; they start at "chanSep". */
        std::array<float, 2> stereoSeparation{ 0.5f, 0.5f };
    };

    /** A column's band count and two crossovers. */
    struct Column
    {
        Address bands = nullptr, xover1 = nullptr, xover2 = nullptr;
    };

    /** One node of a detail-preserve EQ filter. */
    struct DetailEqNode
    {
        Address gain = nullptr, freq = nullptr, q = nullptr;
    };

    using Lookup = std::function<Address (const juce::String& id)>;
    using ParameterLookup = std::function<juce::RangedAudioParameter*(const juce::String& id)>;

    /** [message thread] Looks every address up in the construction order. With the over-slope lanes
        hidden, the stages' over-slope addresses stay null. */
    void cache (const Lookup& rawValue, const ParameterLookup& parameter, bool hideOverSlope);

    // Processor
    Address inGain = nullptr, outGain = nullptr, deltaOn = nullptr;
    Address outClipOn = nullptr, outClipDb = nullptr;
    Address autoGain = nullptr, inDpOn = nullptr, inDpCutoff = nullptr, inDpAmount = nullptr, mix = nullptr,
            smoothMs = nullptr;
    Address fadeMs = nullptr, fadeSync = nullptr, smoothSync = nullptr, bands = nullptr, xover1 = nullptr,
            xover2 = nullptr;
    Address morphPos = nullptr, morphY = nullptr, dcBlockOn = nullptr;
    Address osFactor = nullptr, clipAdaa = nullptr, osHQ = nullptr, hqFilter = nullptr, clampMode = nullptr;
    Address clampLim = nullptr, lutInterp = nullptr, idleSuspend = nullptr, quality = nullptr, ceilLevel = nullptr;

    ClipStage outputClip, inputClip;
    std::array<Stage, numStages> stages{};
    std::array<Column, numColumns> columns{};

    // Routing sends, in send-index order within each family.
    std::array<Address, 27> cellSends{};
    std::array<Address, 3> outputSends{};
    std::array<Address, 3> inputSends{};
    std::array<Address, 9> busSends{};
    Address inputBusSend = nullptr;

    /** Input nodes 1-4, then output nodes 1-4. */
    std::array<DetailEqNode, 8> detailEq{};
};

/** The band solo or mute identifier a stage reads: "bandSolo"/"bandMute" and the 0-based row for
    column 3, else "col", the column, "_solo"/"_mute" and the row ("col1_solo0" for c1r1). */
juce::String stageBandListenId (int stage, bool mute);

} // namespace shaper
