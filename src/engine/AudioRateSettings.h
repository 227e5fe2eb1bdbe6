#pragma once

#include <cstdint>

namespace shaper
{

// The per-block targets of one stage layer's audio-rate algorithms ("warp.sub", "noise.breath",
// "noise.jitter", "noise.erode"): their control values as the layer's chain holds them, or the
// values that leave the audio alone. Rebuilt by the processor once per block on the audio thread;
// the layer's two audio-rate processors only read it.
struct AudioRateSettings
{
    static constexpr float defaultJitterFreqLog2 = 10.965784f; // log2 of 2000 Hz
    static constexpr float defaultErodeFreqLog2 = 9.965784f;   // log2 of 1000 Hz
    static constexpr std::uint32_t absentRevision = 0xffffffffu;
    static constexpr int mapPoints = 257;

    float subDepth = 0.0f;
    float subTone = 0.5f;
    float breathPlace = 0.0f;
    float breathAmount = 0.0f;
    float breathColor = 1.0f;
    float breathTrack = 0.0f;
    float trackScale = 1.0f;
    const float* subDepthMap = nullptr;
    const float* breathAmountMap = nullptr;
    float zeroOffset = 0.0f;
    float jitterFreq = defaultJitterFreqLog2;
    float jitterAmount = 0.0f;
    float erodeFreq = defaultErodeFreqLog2;
    float erodeAmount = 0.0f;
    float erodeBlend = 1.0f;
    float erodeWidth = 1.0f;
    float erodeStereo = 0.0f;
    // Changes whenever a watched field changes; never all ones.
    std::uint32_t revision = 0;

    /** Every field but the revision back to the values a block starts from. */
    void restart() noexcept;

    /** Every watched field (all but the colour and the two maps) equals the other record's. */
    bool sameWatchedFields (const AudioRateSettings& other) const noexcept;
};

// What the audio-rate processors derive from the processing rate, the oversampling factor and the
// breath colour of one stage layer. Recomputed on the audio thread only when the colour or the rate
// changes.
struct AudioRateCoefficients
{
    float slewStep = 0.0f;
    double detectorCoef = 0.0;
    float envelopeRelease = 0.0f;
    float envelopeAverageCoef = 0.0f;
    float colorCoef = 1.0f;
    float colorGain = 1.0f;
    double sampleRate = 48000.0;
    double noiseRate = 48000.0;
    std::int32_t oversampling = 1;
    float invOversampling = 1.0f;
    std::int32_t updateInterval = 32;
    float invUpdateInterval = 1.0f / 32.0f;
    float colorStep = 0.0f;
    std::int32_t maxPeriodSamples = 0;
    float depthMapCoef = 0.0f;
    float freqStep = 0.0f;
    float widthStep = 0.0f;

    /** All fields for the oversampled rate (48000 when not above 1), the factor (at least 1) and
        the breath colour. */
    void compute (double oversampledRate, int oversamplingFactor, float breathColor) noexcept;
};

} // namespace shaper
