#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace shaper
{

// The output safety ceiling: keeps the block within +-1 full scale by a hard clip that can run at
// 2 to 16 times the rate through oversamplers of its own, optionally anti-aliased, followed by an
// optional peak limiter with or without look-ahead. Reports the latency its path adds.
//
// Each oversampler has a twin of the same design through which the dry path's route takes the
// ceiling's linear part (the round trip, the anti-aliased clip's average) as the last block ran it.
//
// Threads: prepare on the message thread while audio is stopped (it builds all six oversamplers
// and their twins and initialises the usual ones); process, resetLimiter, reset and the twin's
// run and clear on the audio thread; the tick serves an oversampler request with serveRequest on
// the message thread. The audio thread uses an oversampler only after reading its ready flag
// (acquire), which the initialising thread publishes (release) after initProcessing has finished;
// until then the block is hard-clipped at the host rate. process allocates nothing; every ring is
// a fixed array.
class OversamplingManager
{
public:
    static constexpr int numOversamplers = 6;
    static constexpr int numClampModes = 12;
    static constexpr int numClampLimits = 5;
    static constexpr int maxLookahead = 32;
    static constexpr int ringSize = 64;

    enum ClampMode : int
    {
        off = 0,
        adaa,
        os4,
        os4Aa,
        os8,
        os8Aa,
        os16,
        os16Aa,
        os8Linear,
        os16Linear,
        os2,
        os2Aa
    };

    enum ClampLimit : int
    {
        hard = 0,
        bypass,
        limiter,
        lookahead16,
        lookahead32
    };

    OversamplingManager();
    ~OversamplingManager();

    /** [message thread, audio stopped] Builds the six oversamplers afresh, initialises the 2x, 4x
        and 16x ones and the one the clamp mode selects, and resets every history and the limiter. */
    void prepare (int maximumBlockSize, double sampleRate, int clampMode);

    /** The oversampler index of a clamp mode, -1 for "OFF", "ADAA" and anything out of range. */
    static int indexForMode (int clampMode) noexcept;

    /** Whether the clamp mode clips with anti-aliasing. */
    static bool isAntiAliased (int clampMode) noexcept;

    /** The oversampler of a clamp mode, or null (none, or not built yet). */
    juce::dsp::Oversampling<float>* oversamplerFor (int clampMode) const noexcept;

    /** The latency the ceiling adds: the oversampler's latency plus 16 or 32 for the look-ahead
        limits; 0 when disabled or when the mode runs at the host rate. */
    float latencySamples (bool enabled, int clampMode, int clampLimit) const noexcept;

    /** The look-ahead limits' whole-sample part of that latency (16 or 32, else 0). */
    int lookaheadSamples (bool enabled, int clampMode, int clampLimit) const noexcept;

    /** [audio thread] The ceiling's linear part as the last processed block ran it, on a dry block
        (up to two channels, any length): its oversampler's round trip through the twin with the
        anti-aliased clip's average at the high rate, or the host-rate average of "ADAA" while that
        clipped; nothing when the ceiling was off or hard-clipped at the host rate. */
    void runDryTwin (float* const* channels, int numChannels, int numSamples) noexcept;

    /** [audio thread] Clears the twins' filters and averages. */
    void clearDryTwin() noexcept;

    /** [audio thread] Whether runDryTwin changes a dry block after the last processed block. */
    bool dryTwinRoutes() const noexcept { return lastBlock.oversampler >= 0 || lastBlock.hostAverage; }

    /** [audio thread] Processes the block in place. */
    void process (float* const* channels, int numChannels, int numSamples, bool enabled, int clampMode,
                  int clampLimit) noexcept;

    void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool enabled, int clampMode,
                  int clampLimit) noexcept
    {
        process (buffer.getArrayOfWritePointers(), std::min (numChannels, buffer.getNumChannels()), numSamples, enabled,
                 clampMode, clampLimit);
    }

    /** [audio thread] What follows the oversampled clip at the host rate: a hard clip, nothing, the
        release limiter or the look-ahead limiter (16 or 32 samples late). */
    void applyClampLimit (float* const* channels, int numChannels, int numSamples, int clampLimit) noexcept;

    /** [audio thread] Bounds every sample at +-1 full scale; samples within it stay bit for bit. */
    static void boundAtFullScale (float* const* channels, int numChannels, int numSamples) noexcept;

    /** [audio thread] Limiter gains to 1, look-ahead rings to rest. */
    void resetLimiter() noexcept;

    /** [audio thread] resetLimiter, and every ready oversampler's filters cleared. */
    void reset() noexcept;

    /** [message thread] Initialises the oversampler the audio thread asked for, if any, and
        publishes it. Returns the index it made ready, or -1. */
    int serveRequest();

    /** [message thread] Initialises one oversampler with the stored block size unless it is ready. */
    void prepareOversampler (int index);

    /** The oversampler the audio thread is waiting for, -1 for none. */
    int pendingIndex() const noexcept { return pending.load (std::memory_order_acquire); }

    bool isReady (int index) const noexcept;
    int maximumBlockSize() const noexcept { return blockSize; }
    float rateScale() const noexcept { return scale; }

private:
    struct LookaheadChannel
    {
        std::array<float, ringSize> requiredGain{};
        std::array<float, ringSize> delayed{};
    };

    /** Returns whether the block took the anti-aliased (averaging) clip. */
    bool clipHostRate (float* const* channels, int numChannels, int numSamples, int clampMode) noexcept;
    void clipOversampled (juce::dsp::Oversampling<float>& oversampler, float* const* channels, int numChannels,
                          int numSamples, bool antiAliased) noexcept;
    void runLimiter (float* const* channels, int numChannels, int numSamples) noexcept;
    void runLookahead (float* const* channels, int numChannels, int numSamples, int lookahead) noexcept;

    // What the last processed block ran, for the dry twin.
    struct DryRecord
    {
        int oversampler = -1;
        bool antiAliased = false;
        bool hostAverage = false;
    };

    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, numOversamplers> oversamplers, twins;
    DryRecord lastBlock;
    std::array<float, 2> twinOversampledHistory{}, twinHostHistory{};
    bool twinHostPrimed = false;
    std::array<std::atomic<bool>, numOversamplers> ready{};
    std::atomic<int> pending{ -1 };
    int blockSize = 0;
    std::array<float, 2> hostHistory{};
    bool historyPrimed = false;
    bool over = false;
    std::array<float, 2> oversampledHistory{};
    int lastMode = 0;
    int lastLimit = -1;
    float scale = 1.0f;
    std::array<float, 2> limiterGain{ 1.0f, 1.0f };
    std::array<LookaheadChannel, 2> lookahead{};
    int writePosition = 0;
    std::array<float, 2> lookaheadGain{ 1.0f, 1.0f };
    bool lastEnabled = false;
    float attackFraction = 1.0f;
    float releaseFraction = 0.0f;
};

} // namespace shaper
