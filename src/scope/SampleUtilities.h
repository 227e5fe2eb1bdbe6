#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace scope::kit
{

// The float queue through which every scope view takes its samples. Single producer, single
// consumer without locks; sized once, before anything was written, and never allocates after that.
class SampleFifo
{
public:
    SampleFifo();

    /** Floats that can be written now; 0 while unsized. */
    int getFreeSpace() const noexcept;

    /** Floats waiting to be read; 0 while unsized. */
    int getNumReady() const noexcept;

    /** Copies up to n floats out; returns how many. */
    int read (float* destination, int n) noexcept;

    /** Copies up to n floats in; returns how many (fewer when the queue is short of space). */
    int write (const float* source, int n) noexcept;

    /** Makes room for n floats. Refused (false) once anything was written, or for n below 1. */
    bool setSize (int n);

private:
    juce::AbstractFifo fifo{ 1 };
    std::vector<float> buffer;
    bool written = false;

    JUCE_DECLARE_NON_COPYABLE (SampleFifo)
};

// Tells whether a view currently receives a signal: opens at once above -60 dB and closes after
// 500 ms of blocks at or below it.
class SignalGate
{
public:
    /** Called once per block fed to a view; returns whether the gate is open afterwards. */
    bool update (float levelDb, double elapsedMs) noexcept;
    void reset() noexcept;

private:
    bool open = false;
    double quietMs = 0.0;
};

// One vertex of a ribbon: its position and its signed distance from the polyline, so that a drawing
// stage can fade the outer edge.
struct StripVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float edge = 0.0f;
};

/** Turns a polyline into a ribbon of vertex pairs that keeps a constant offset of width + feather on
    both sides. Returns the vertices written into out (room for capacity), 0 when it cannot build one. */
int buildLineStrip (const float* xs, const float* ys, int count, float width, float feather, StripVertex* out,
                    int capacity) noexcept;

/** Rotates left/right samples by 45 degrees: the mid on the vertical axis, the side on the horizontal.
    Without right, left alone is drawn as mono (a point on the vertical axis). */
void rotateToGoniometer (const float* left, const float* right, int count, float scale,
                         juce::Point<float>* out) noexcept;

// Follows the size of the vectorscope's points with attack and release time constants and
// returns the gain that normalises the picture to it.
struct VectorAutoGain
{
    float level = 1.0f;
    float attackSeconds = 0.05f;
    float releaseSeconds = 2.0f;
    bool enabled = true;

    /** Follows the largest radius of the points over elapsedMs; returns 1 / level (1 while disabled). */
    float update (const juce::Point<float>* points, int count, double elapsedMs) noexcept;
};

} // namespace scope::kit
