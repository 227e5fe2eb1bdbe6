/*
 * Turns a stretch of stereo history around a trigger frame into one still frame of display
 * columns. capture places the stretch, checks that the history holds it, and then either takes the
 * extremes of the frames under each column or, when there are more columns than frames, resamples
 * through captureInterpolated. Both ways write only the back arrays; the swap at the end of
 * capture publishes them. A failed attempt records a status and leaves the frame already held
 * untouched.
 */
#include "scope/ScopeCycleCapture.h"

#include "scope/StereoHistory.h"

#include <algorithm>
#include <limits>

namespace scope::render
{
namespace
{
    // Must not exceed the length of ReadBlock::samples, since history reads of up to this many
    // frames go straight into those blocks.
    constexpr int readChunk = 4096;
    const ScopeColumn zeroColumn{};

    template <typename Vector>
    void growTo (Vector& v, size_t size)
    {
        // Never shrinks, so a vector may be longer than the current stretch; callers pass the
        // length in use separately.
        if (v.size() < size)
            v.resize (size);
    }
} // namespace

ScopeCycleCapture::ScopeCycleCapture (float pre)
    : preFraction (std::clamp (pre, 0.0f, 1.0f))
    , readLeft (std::make_unique<ReadBlock>())
    , readRight (std::make_unique<ReadBlock>())
{
}

ScopeCycleCapture::~ScopeCycleCapture() = default;

void ScopeCycleCapture::setTraces (TraceFunction primary, TraceFunction secondary) noexcept
{
    primaryFn = primary;
    secondaryFn = secondary;
}

bool ScopeCycleCapture::fail (int statusCode) noexcept
{
    // Returns false so that callers can record the reason and leave in one statement. valid and
    // the front arrays stay as they are, so an earlier frame can still be shown.
    lastStatus = statusCode;
    return false;
}

bool ScopeCycleCapture::capture (std::int64_t start, int length, const kit::StereoHistory& history)
{
    if (columns < 1 || length < 1 || primaryFn == nullptr)
        return fail (unusable);

    // The cap at columns - 1 keeps the trigger inside the frame even when preFraction is 1. With
    // 100 columns, a fraction of 0.5 and length 1000, 50 columns and so 500 frames precede start,
    // and the stretch is start - 500 up to but excluding start + 500.
    const std::int64_t preColumns = std::min ((int) (columns * preFraction), columns - 1);
    const std::int64_t pre = (std::int64_t) length * preColumns / columns;
    const std::int64_t first = start - pre;
    const std::int64_t end = first + length;
    // end is exclusive, so a stretch that ends exactly at newest() is complete. An incomplete
    // stretch can succeed on a later call, whereas a lost one has already left the history.
    if (end > history.newest())
        return fail (incomplete);
    if (first < history.oldest())
        return fail (lost);

    // The factor keeps equal counts on the extremes path: 800 columns over 800 frames compare
    // 799.2 with 800 and are not interpolated, while 799 frames are.
    if (interpolation != 0 && columns * 0.999 > length)
    {
        if (!captureInterpolated (first, end, length, history, secondaryFn != nullptr))
            return false;
    }
    else
    {
        for (int i = 0; i < columns; ++i)
        {
            // Columns take half-open ranges of frames, each at least one frame long. With 2 frames
            // over 4 columns the starts are 0, 0, 1, 1, so frames repeat instead of leaving a
            // column empty. The 64-bit product keeps length * i from overflowing.
            const std::int64_t s = (std::int64_t) length * i / columns;
            const std::int64_t e =
                std::min (std::max (s + 1, (std::int64_t) length * (i + 1) / columns), (std::int64_t) length);
            // Starting from the opposite limits lets the first sample replace both.
            float primaryMin = std::numeric_limits<float>::max();
            float primaryMax = std::numeric_limits<float>::lowest();
            float secondaryMin = primaryMin;
            float secondaryMax = primaryMax;
            for (std::int64_t frame = first + s; frame < first + e;)
            {
                const int wanted = (int) std::min ((std::int64_t) readChunk, first + e - frame);
                const int n = history.read (readLeft->samples, readRight->samples, frame, wanted);
                if (n < 1)
                    return fail (lost);
                for (int k = 0; k < n; ++k)
                {
                    const float p = primaryFn (readLeft->samples[k], readRight->samples[k]);
                    primaryMin = std::min (primaryMin, p);
                    primaryMax = std::max (primaryMax, p);
                    if (secondaryFn != nullptr)
                    {
                        const float q = secondaryFn (readLeft->samples[k], readRight->samples[k]);
                        secondaryMin = std::min (secondaryMin, q);
                        secondaryMax = std::max (secondaryMax, q);
                    }
                }
                // A read may deliver fewer frames than wanted; the loop goes on from where it
                // stopped.
                frame += n;
            }
            backPrimary[(size_t) i] = { primaryMin, primaryMax };
            if (secondaryFn != nullptr)
                backSecondary[(size_t) i] = { secondaryMin, secondaryMax };
        }
    }

    // Readers only ever see a whole frame: the back arrays become the front at once.
    std::swap (frontPrimary, backPrimary);
    // Without a secondary trace the old front array stays in place, and secondaryPresent hides it
    // from secondaryAt.
    if (secondaryFn != nullptr)
        std::swap (frontSecondary, backSecondary);
    ++captures;
    frontColumns = columns;
    valid = true;
    secondaryPresent = secondaryFn != nullptr;
    startFrame = start;
    lengthFrames = length;
    lastStatus = captured;
    return true;
}

// Fills the back arrays only; capture does the swap. It relies on capture having checked columns,
// length and primaryFn, and withSecondary may be true only when secondaryFn is set.
bool ScopeCycleCapture::captureInterpolated (std::int64_t first, std::int64_t end, int length,
                                             const kit::StereoHistory& history, bool withSecondary)
{
    // Up to 3 extra frames on each side give the resampler neighbours at the edges, as far as the
    // history holds them. If first is 100 and the oldest frame is 98, reading starts at 98 and
    // offset becomes 2.
    const std::int64_t readFrom = std::max (history.oldest(), first - 3);
    const std::int64_t readEnd = std::min (end + 3, history.newest());
    const std::int64_t m = std::max ((std::int64_t) 0, readEnd - readFrom);
    if (m <= 0)
        return fail (lost);
    const double offset = (double) (first - readFrom);

    growTo (primarySamples, (size_t) m);
    growTo (primaryPoints, (size_t) columns);
    if (withSecondary)
    {
        growTo (secondarySamples, (size_t) m);
        growTo (secondaryPoints, (size_t) columns);
    }

    for (std::int64_t done = 0; done < m;)
    {
        const int wanted = (int) std::min ((std::int64_t) readChunk, m - done);
        const int n = history.read (readLeft->samples, readRight->samples, readFrom + done, wanted);
        if (n < 1)
            return fail (lost);
        for (int k = 0; k < n; ++k)
        {
            primarySamples[(size_t) (done + k)] = primaryFn (readLeft->samples[k], readRight->samples[k]);
            if (withSecondary)
                secondarySamples[(size_t) (done + k)] = secondaryFn (readLeft->samples[k], readRight->samples[k]);
        }
        done += n;
    }

    // Source frames per column, below 1 on the way here from capture: 100 frames over 400 columns
    // give 0.25.
    const double step = (double) length / columns;
    kit::resampleColumns (primarySamples.data(), (int) m, offset, step, interpolation, primaryPoints.data(), columns);
    // An interpolated column is a single point, so its minimum and maximum are equal.
    for (int i = 0; i < columns; ++i)
        backPrimary[(size_t) i] = { primaryPoints[(size_t) i], primaryPoints[(size_t) i] };
    if (withSecondary)
    {
        kit::resampleColumns (secondarySamples.data(), (int) m, offset, step, interpolation, secondaryPoints.data(),
                              columns);
        for (int i = 0; i < columns; ++i)
            backSecondary[(size_t) i] = { secondaryPoints[(size_t) i], secondaryPoints[(size_t) i] };
    }
    return true;
}

void ScopeCycleCapture::setColumns (int n)
{
    n = std::max (1, n);
    // An unchanged count returns early, so repeating the call does not drop the held frame.
    if (n == columns)
        return;
    // All four arrays get the same size, which is what makes swapping front and back valid for any
    // later index.
    columns = n;
    frontPrimary.assign ((size_t) n, {});
    frontSecondary.assign ((size_t) n, {});
    backPrimary.assign ((size_t) n, {});
    backSecondary.assign ((size_t) n, {});
    invalidate();
}

void ScopeCycleCapture::invalidate() noexcept
{
    // captures and lastStatus are kept, so a reader that compares generations must check isValid()
    // as well.
    valid = false;
    secondaryPresent = false;
    frontColumns = 0;
    lengthFrames = 0;
    startFrame = -1;
}

ScopeColumn ScopeCycleCapture::primaryAt (int i) const noexcept
{
    if (!valid || frontColumns < 1)
        return zeroColumn;
    return frontPrimary[(size_t) std::clamp (i, 0, frontColumns - 1)];
}

ScopeColumn ScopeCycleCapture::secondaryAt (int i) const noexcept
{
    if (!valid || frontColumns < 1 || !secondaryPresent)
        return zeroColumn;
    return frontSecondary[(size_t) std::clamp (i, 0, frontColumns - 1)];
}

} // namespace scope::render
