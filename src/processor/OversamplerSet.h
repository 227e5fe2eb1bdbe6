#pragma once

#include "processor/ClipDetailScratch.h"
#include "processor/IirOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace shaper
{

/** [message thread] An oversampler of `channels` channels and `stages` polyphase IIR 2x stages at
    maximum quality with integer latency, prepared for blocks of `blockSize` host samples. Any stage
    count from 1 to 6 works: the stages are added one by one, so factors past the framework's own
    convenience limit of 16x are built the same way. It takes blocks of exactly its channel count. */
std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampling (int stages, int blockSize, int channels);

/** [message thread] The same chain as makeOversampling, sample for sample, as the engine runs it;
    with a `bufferDonor` of the same shape it works in the donor's stage buffers (see IirOversampler). */
std::unique_ptr<IirOversampler> makeIirOversampler (int stages, int blockSize,
                                                    const IirOversampler* bufferDonor = nullptr);

/** [message thread] The high-quality counterpart: `stages` equiripple FIR 2x stages whose widths
    and attenuations follow the "hqFilter" type, integer latency, prepared for `blockSize`. */
std::unique_ptr<juce::dsp::Oversampling<float>> makeHqOversampling (int stages, int blockSize, int filterType,
                                                                    double baseRate);

// The processor's oversamplers: for each factor index 0..5 (2x..64x) a normal (polyphase IIR) and a
// high-quality (the framework's FIR) oversampler with its latency and ready flag, the renderer's build requests, the
// current choice, the replaced objects kept until the next prepare, and the work-buffer sets.
// Each oversampler has a twin of the same design, built with it, that carries the dry signal
// through the same round trip (the dry path's route); a reset clears both. A normal twin works in
// its oversampler's stage buffers: the dry route runs only after the wet block's round trip ended.
// Built and freed on the message thread (prepare, tick); the audio thread reads an object only
// after its ready flag, which is raised after the object is complete.
class OversamplerSet
{
public:
    static constexpr int numFactors = 6;
    static constexpr int noChoice = -2;
    static constexpr int none = -1;
    static constexpr int firstBuiltOnDemand = 4; // 32x and 64x are built only when chosen

    static constexpr int factorOf (int index) noexcept { return index < 0 ? 1 : 1 << (index + 1); }

    // One oversampler slot: the message thread owns the object; the audio thread reads the plain
    // pointer published after the object was complete, and only while the ready flag is up.
    struct Entry
    {
        std::unique_ptr<Oversampler> owner, twinOwner;
        std::atomic<Oversampler*> live{ nullptr }, twinLive{ nullptr };
        std::atomic<float> latencySamples{ 0.0f };
        std::atomic<bool> ready{ false };
        std::atomic<int> builtFilterType{ -1 };
    };

    // Scratch of one oversampling factor, two two-channel buffers and two single ones: what the
    // clip stages of a block at that factor write their detail into.
    using WorkBuffers = ClipDetailScratch;

    /** [message thread] Frees every object, request and buffer set (prepare, before rebuilding). */
    void clear();

    /** [message thread] Builds the normal oversampler of an index for blocks of blockSize and marks
        it ready; an object of that index that was never in use is freed. */
    void buildNormal (int index, int blockSize);

    /** [message thread] Builds the high-quality oversampler of an index with a filter type unless
        one of that type is ready; a replaced object is retired, since the audio thread may hold it. */
    void buildHighQuality (int index, int blockSize, int filterType, double baseRate);

    /** [message thread] Makes the current work-buffer set hold factor x blockSize samples. */
    void ensureWorkBuffers (int factor, int blockSize);

    /** [audio thread] The work-buffer set in use; null before prepare. A block rendered at a
        ready oversampler's factor fits it: the set grows before the oversampler is marked ready. */
    WorkBuffers* currentWorkBuffers() const noexcept { return currentWork.load (std::memory_order_acquire); }

    bool isReady (int index, bool highQuality) const noexcept;
    Oversampler* get (int index, bool highQuality) const noexcept;
    /** [audio thread] The twin of the oversampler get() gives, for the dry signal; null with it. */
    Oversampler* twin (int index, bool highQuality) const noexcept;
    float latencyOf (int index, bool highQuality) const noexcept;
    int builtFilterType (int index) const noexcept { return hq[(size_t) index].builtFilterType.load(); }
    int retiredCount() const noexcept { return (int) retired.size(); }
    int workBufferSetCount() const noexcept { return (int) workSets.size(); }

    /** [audio thread] Resets the filter state of one oversampler and its twin when they are ready. */
    void resetIfReady (int index, bool highQuality) noexcept;

    // Current choice (audio thread): index -2 after prepare, -1 none, 0..5.
    int currentIndex = noChoice;
    bool currentHighQuality = false;

    // Requests from the renderer to the tick; -1 when nothing is asked for.
    std::atomic<int> normalRequest{ none };
    std::atomic<int> highQualityRequest{ none };
    std::atomic<int> requestedFilterType{ 0 };

private:
    Entry& entry (int index, bool highQuality) noexcept { return (highQuality ? hq : normal)[(size_t) index]; }
    const Entry& entry (int index, bool highQuality) const noexcept
    {
        return (highQuality ? hq : normal)[(size_t) index];
    }

    std::array<Entry, numFactors> normal;
    std::array<Entry, numFactors> hq;
    std::vector<std::array<std::unique_ptr<Oversampler>, 2>> retired; // an oversampler and its twin
    std::vector<std::unique_ptr<WorkBuffers>> workSets;
    std::atomic<WorkBuffers*> currentWork{ nullptr };

    static_assert (std::atomic<WorkBuffers*>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);
};

} // namespace shaper
