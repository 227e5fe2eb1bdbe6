#pragma once

#include "scope/EdgeTrigger.h"
#include "scope/PeriodDetector.h"
#include "scope/SampleUtilities.h"
#include "scope/ScopeColumnRing.h"
#include "scope/ScopeCycleCapture.h"
#include "scope/StereoHistory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace scope::kit
{

// Turns the stereo sample stream of one oscilloscope view into display columns: each column holds the
// smallest and largest sample that falls on one horizontal position, so every peak shows however many
// samples share a pixel. It keeps the last 6.25 s in a stereo history, writes the current window into
// two column rings (one per trace) and, in trigger and cycle mode, holds a still frame in a capture.
//
// step, reset and clearRings run on the message thread. Every write to the rings and the capture
// happens under the engine's mutex; a canvas reading them on another thread takes the same mutex.
class ScopeColumnEngine
{
public:
    struct Request
    {
        int columns = 1; // display columns (the view's width in pixels)
        double sampleRate = 44100.0;
        float windowMs = 50.0f;
        double nowMs = 0.0;         // a monotonic millisecond clock, the same on every step
        int syncMode = 0;           // 0 free, 1 trigger, 2 cycle
        int channelMode = 0;        // 0 mono, 1 left/right, 2 mid/side
        int triggerSource = 0;      // 0 the mid of both channels, 1 the left channel alone
        bool signalPresent = false; // the view's signal gate is open
        int interpolation = 0;      // 0 none, 1 linear, 2 windowed sinc
    };

    struct StepResult
    {
        bool silent = true;         // ring A holds no loud column
        bool ringsReplaced = false; // this step made new rings
        bool locked = false;        // a fresh still frame is held
    };

    /** The fifo of interleaved left/right floats is the owning view's; it must outlive the engine. */
    explicit ScopeColumnEngine (SampleFifo& fifo);
    ~ScopeColumnEngine();

    /** Called with the new rings and the mutex before the engine swaps them in (without the lock held),
        so that a reader can take the new pointers; it then reads them only under the mutex. */
    std::function<void (render::ScopeColumnRing*, render::ScopeColumnRing*, std::mutex*)> ringsReplaced;

    /** Once per view frame. */
    StepResult step (const Request& request);

    /** Throws queued samples away, empties the history and the rings and clears the sync state. */
    void reset();

    /** Empties both rings. */
    void clearRings();

    /** Makes new rings when the column count changed; true when it did. */
    bool ensureRings (int columns);

    render::ScopeColumnRing* getRingA() const noexcept { return ringA.get(); }
    render::ScopeColumnRing* getRingB() const noexcept { return ringB.get(); }
    render::ScopeCycleCapture& getCapture() noexcept { return capture; }
    std::mutex& getMutex() noexcept { return mutex; }
    const StereoHistory& getHistory() const noexcept { return history; }
    const EdgeTrigger& getTrigger() const noexcept { return trigger; }
    const PeriodDetector& getDetector() const noexcept { return detector; }

    /** The period measured in cycle mode, valid after a step. */
    bool hasPeriod() const noexcept { return periodFound; }
    double periodSamples() const noexcept { return periodLength; }
    double frequencyHz() const noexcept { return periodFrequency; }

    /** A fresh still frame was held after the last step. */
    bool isLocked() const noexcept { return locked; }

    /** The trigger and cycle lock: the last part of step. */
    void syncStep (const Request& request, int columns);
    void resetSync();

    /** Captures length frames around start into the still frame; returns its status. */
    int captureAt (std::int64_t start, int length, int channelMode, int interpolation);

    /** The largest absolute trigger-signal value of count frames from absolute frame from. */
    double peakLevel (std::int64_t from, std::int64_t count);

    static constexpr int blockSize = 8192;
    static constexpr int initialRingCapacity = 900;
    static constexpr double historySeconds = 6.25;

private:
    struct alignas (32) Block
    {
        float samples[blockSize] = {};
    };

    void buildColumns (std::int64_t start, std::int64_t count);
    bool buildInterpolatedColumns (std::int64_t start, std::int64_t count);
    void combine (const float* left, const float* right, int n, float* primary, float* secondary) const noexcept;
    void triggerSignal (const float* left, const float* right, int n, float* out) const noexcept;
    void syncTrigger (const Request& request, int columns, std::int64_t windowFrames);
    void syncCycle (const Request& request, int columns, std::int64_t windowFrames);
    void freshnessTest (double nowMs, double extraMs);
    void invalidateCapture();

    SampleFifo& fifo;
    std::unique_ptr<render::ScopeColumnRing> ringA;
    std::unique_ptr<render::ScopeColumnRing> ringB;
    std::mutex mutex;
    std::unique_ptr<Block> intake;
    StereoHistory history;
    int lastChannelMode = 0;
    int triggerSource = 0;
    float lastWindowMs = -1.0f;
    int lastInterpolation = 0;
    std::int64_t lastProcessed = 0;
    int carry = 0;
    std::unique_ptr<Block> leftBlock;
    std::unique_ptr<Block> rightBlock;
    std::unique_ptr<Block> primaryBlock;
    std::unique_ptr<Block> secondaryBlock;
    std::vector<float> primarySamples;
    std::vector<float> secondarySamples;
    std::vector<float> primaryPoints;
    std::vector<float> secondaryPoints;

    // The request of the current build.
    int buildChannelMode = 0;
    std::int64_t buildWindow = 1;
    int buildColumnsWanted = 1;
    int buildInterpolation = 0;

    // Trigger and cycle lock.
    EdgeTrigger trigger;
    PeriodDetector detector{ 30.0, 1000.0, 0.8f, 2 };
    double lastSampleRate = 0.0;
    render::ScopeCycleCapture capture;
    int lastSyncMode = 0;
    std::int64_t scanBase = 0;
    std::int64_t scannedUpTo = 0;
    std::int64_t pending = -1;
    std::int64_t lastGood = -1;
    double referenceLevel = -1.0;
    double candidateLevel = 0.0;
    int lastCaptureChannelMode = 0;
    int lastCaptureInterpolation = 0;
    double lastCaptureMs = -1.0e12;
    double lastAnalysisMs = -1.0e12;
    bool periodFound = false;
    double periodLength = 0.0;
    double periodFrequency = 0.0;
    bool locked = false;
    std::unique_ptr<Block> scanLeft;
    std::unique_ptr<Block> scanRight;
    std::unique_ptr<Block> scanSignal;
    std::vector<float> analysisLeft;
    std::vector<float> analysisRight;
    std::vector<float> analysisSignal;

    JUCE_DECLARE_NON_COPYABLE (ScopeColumnEngine)
};

} // namespace scope::kit
