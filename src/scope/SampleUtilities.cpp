/*
 * Small helpers for showing sampled signals: a ring buffer, a level gate, a triangle strip
 * builder, a stereo rotation and an automatic gain. They do not call one another. The buffer needs
 * setSize before it passes on any samples, and the gate and the gain carry state from one update
 * to the next. The two geometry functions keep nothing and write into arrays supplied by the
 * caller.
 */
#include "scope/SampleUtilities.h"

#include <algorithm>
#include <cmath>

namespace scope::kit
{

SampleFifo::SampleFifo() = default;

int SampleFifo::getFreeSpace() const noexcept
{
    return buffer.empty() ? 0 : fifo.getFreeSpace();
}

int SampleFifo::getNumReady() const noexcept
{
    return buffer.empty() ? 0 : fifo.getNumReady();
}

// Returns how many samples were copied, which may be fewer than n. The data can wrap: with 8
// places and the read position at 6, reading 5 samples copies 2 from the end and 3 from the start.
int SampleFifo::read (float* destination, int n) noexcept
{
    if (buffer.empty() || destination == nullptr || n <= 0)
        return 0;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (n, start1, size1, start2, size2);
    if (size1 > 0)
        std::copy_n (buffer.data() + start1, size1, destination);
    if (size2 > 0)
        std::copy_n (buffer.data() + start2, size2, destination + size1);
    const int total = size1 + size2;
    // Comes after the copies, since it hands the places back for writing.
    fifo.finishedRead (total);
    return total;
}

int SampleFifo::write (const float* source, int n) noexcept
{
    if (buffer.empty() || source == nullptr || n <= 0)
        return 0;
    // From here on setSize refuses to resize, even if the buffer turns out to have no room for
    // this call.
    written = true;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (n, start1, size1, start2, size2);
    if (size1 > 0)
        std::copy_n (source, size1, buffer.data() + start1);
    if (size2 > 0)
        std::copy_n (source + size1, size2, buffer.data() + start2);
    const int total = size1 + size2;
    fifo.finishedWrite (total);
    return total;
}

bool SampleFifo::setSize (int n)
{
    if (written || n < 1)
        return false;
    // The framework's fifo keeps one place free to tell full from empty.
    fifo.setTotalSize (n + 1);
    buffer.assign ((size_t) n + 1, 0.0f);
    return true;
}

// Opens at once above -60 dB and closes after 500 ms of quiet in total since the last loud update.
// With 16 ms updates that is the 32nd quiet one, at 512 ms.
bool SignalGate::update (float levelDb, double elapsedMs) noexcept
{
    constexpr float openAboveDb = -60.0f;
    constexpr double holdMs = 500.0;
    if (levelDb > openAboveDb)
    {
        open = true;
        quietMs = 0.0;
        return true;
    }
    if (!open)
        return false;
    quietMs += elapsedMs;
    if (quietMs >= holdMs)
    {
        open = false;
        return false;
    }
    return true;
}

void SignalGate::reset() noexcept
{
    open = false;
    quietMs = 0.0;
}

namespace
{
    constexpr double duplicateDistance = 1.0e-6;
    constexpr double shortestDirection = 1.0e-9;

    bool samePoint (const float* xs, const float* ys, int a, int b) noexcept
    {
        return std::abs ((double) xs[b] - (double) xs[a]) < duplicateDistance &&
               std::abs ((double) ys[b] - (double) ys[a]) < duplicateDistance;
    }

    // The first point after the kept point at index kept that is not a duplicate of it; count when none.
    int nextDistinct (const float* xs, const float* ys, int count, int kept) noexcept
    {
        int j = kept + 1;
        // Compares with the kept point, not with the one just before, so a slow drift in tiny
        // steps is still picked up once it adds up.
        while (j < count && samePoint (xs, ys, kept, j))
            ++j;
        return j;
    }

    // The unit vector from point a to point b, or a length below shortestDirection as (0, 0).
    bool direction (const float* xs, const float* ys, int a, int b, double& dx, double& dy) noexcept
    {
        const double x = (double) xs[b] - (double) xs[a];
        const double y = (double) ys[b] - (double) ys[a];
        const double length = std::sqrt (x * x + y * y);
        if (length < shortestDirection)
            return false;
        dx = x / length;
        dy = y / length;
        return true;
    }
} // namespace

int buildLineStrip (const float* xs, const float* ys, int count, float width, float feather, StripVertex* out,
                    int capacity) noexcept
{
    if (xs == nullptr || ys == nullptr || out == nullptr || count < 2)
        return 0;

    const double w = std::max ((double) width, 0.5);
    // The feather is limited to twice the width: width 1 and feather 5 give f = 2 and e = 3.
    const double f = std::min (std::max ((double) feather, 0.01), 2.0 * w);
    const double e = w + f;

    int distinct = 0;
    // Counts with the same walk that writes below, so the capacity test covers the whole strip and
    // nothing is written when it would not fit. Points A, A, B need 4 vertices.
    for (int i = 0; i < count; i = nextDistinct (xs, ys, count, i))
        ++distinct;
    if (distinct < 2 || capacity < 2 * distinct)
        return 0;

    int written = 0;
    int previous = -1;
    for (int current = 0; current < count;)
    {
        const int next = nextDistinct (xs, ys, count, current);
        double dx = 0.0, dy = 0.0;
        bool found = false;
        if (previous < 0)
            found = direction (xs, ys, current, next, dx, dy);
        else if (next >= count)
            found = direction (xs, ys, previous, current, dx, dy);
        else
            found = direction (xs, ys, previous, next, dx, dy) || direction (xs, ys, current, next, dx, dy) ||
                    direction (xs, ys, previous, current, dx, dy);
        if (!found)
        {
            dx = 1.0;
            dy = 0.0;
        }

        const double x = xs[current];
        const double y = ys[current];
        // The two vertices lie e to either side of the point, at right angles to the direction.
        // The third value runs from e to -e across the strip and so gives the signed distance from
        // the centre line.
        out[written++] = { (float) (x - dy * e), (float) (y + dx * e), (float) e };
        out[written++] = { (float) (x + dy * e), (float) (y - dx * e), (float) -e };
        previous = current;
        current = next;
    }
    return written;
}

void rotateToGoniometer (const float* left, const float* right, int count, float scale,
                         juce::Point<float>* out) noexcept
{
    if (out == nullptr || left == nullptr || count <= 0)
        return;
    const float k = scale * 0.70710677f;
    if (right == nullptr)
    {
        for (int i = 0; i < count; ++i)
            out[i] = { 0.0f, 2.0f * left[i] * k };
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = { (right[i] - left[i]) * k, (left[i] + right[i]) * k };
}

float VectorAutoGain::update (const juce::Point<float>* points, int count, double elapsedMs) noexcept
{
    // While disabled, level keeps its last value.
    if (!enabled)
        return 1.0f;

    float peak = 0.0f;
    if (points != nullptr)
        for (int i = 0; i < count; ++i)
            peak = std::max (peak, std::sqrt (points[i].x * points[i].x + points[i].y * points[i].y));

    // A long gap counts as 500 ms at most, so one late update cannot swing the gain fully.
    const double dt = std::clamp (elapsedMs, 1.0, 500.0);
    const double tau = std::clamp ((double) (peak > level ? attackSeconds : releaseSeconds), 0.05, 10.0);
    // With 16 ms and a time constant of 0.1 s, g is about 0.85, so level moves 15 percent of the
    // way to the peak.
    const float g = (float) std::exp (-(dt / 1000.0) / tau);
    level = (1.0f - g) * peak + g * level;
    // A level of 0.5 gives a gain of 2; the floor limits the gain to 10000 in silence.
    return 1.0f / std::max (level, 0.0001f);
}

} // namespace scope::kit
