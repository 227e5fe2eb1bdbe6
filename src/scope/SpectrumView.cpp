/*
 * Turns one or two sample streams into a smoothed spectrum over logarithmic frequency and paints
 * it. Pushed samples wait in a fifo per stream until a paced frame calls advance, which slides
 * them into a history, transforms that once a hop of new samples has come, maps the bins to one
 * level per pixel column and smooths those levels over time. A repaint follows when the picture
 * changed. With a second input, that stream becomes the main trace and the first is drawn beneath
 * it as a reference. Pushing and analysing need prepare first, and layout ties the column count to
 * the plot width.
 */
#include "scope/SpectrumView.h"

#include "scope/FramePacer.h"

#include "scope/SampleUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace scope::kit
{

// Gives the share of the old value to keep after the elapsed time. For example 100 ms at a
// constant of 0.4 s gives exp(-0.25), about 0.78. The clamps keep the divisor above zero and the
// result below 1.
double smoothingCoefficient (double elapsedMs, double timeConstantSeconds)
{
    const auto e = std::clamp ((float) elapsedMs, 1.0f, 500.0f);
    const auto t = std::clamp ((float) timeConstantSeconds, 0.001f, 30.0f);
    return std::exp (-((double) e / 1000.0) / (double) t);
}

namespace
{
    // Orders are powers of two, so the transform holds 2048 to 8192 samples.
    constexpr int minOrder = 11;
    constexpr int maxOrder = 13;
    // At this overlap the hop is one sixteenth of the transform, 256 samples for a size of 4096.
    constexpr float maxOverlap = 0.9375f;
    constexpr int framesPerSecond = 30;
    constexpr double attackMs = 10.0;
    constexpr double releaseMs = 400.0;
    // Levels are stored however small their step is; this only decides whether a step counts as a
    // change worth a repaint.
    constexpr float changeThresholdDb = 0.2f;

    float clampOverlap (float overlap)
    {
        // std::clamp would hand a NaN straight through, so it is turned into 0 first.
        return std::clamp (std::isnan (overlap) ? 0.0f : overlap, 0.0f, maxOverlap);
    }

    // The transform and what is precomputed for one order: a periodic Hann window and the per-bin
    // scale that makes a full-scale sine read 0 dB whatever the window loses.
    struct SpectrumFft
    {
        int order = 0;
        int size = 0;
        int bins = 0;
        float windowMean = 0.5f;
        // Magnitudes are held at or above this level; setDecibelRange keeps it equal to the bottom
        // of the display.
        float floorDb = -90.0f;
        std::unique_ptr<juce::dsp::FFT> transform;
        std::vector<float> window;
        std::vector<float> binScale;
        std::vector<float> work;

        void build (int newOrder)
        {
            order = newOrder;
            size = 1 << order;
            bins = size / 2 + 1;
            transform = std::make_unique<juce::dsp::FFT> (order);
            window.resize ((size_t) size);
            double sum = 0.0;
            for (int i = 0; i < size; ++i)
            {
                // Dividing by size rather than size - 1 makes the window periodic, so its mean
                // comes out at 0.5.
                window[(size_t) i] = (float) (0.5 * (1.0 - std::cos (juce::MathConstants<double>::twoPi * i / size)));
                sum += window[(size_t) i];
            }
            windowMean = (float) (sum / size);
            // A real sine splits its energy between a positive and a negative frequency, so the
            // bins between the first and the last are doubled. Those two have no mirror image and
            // stay single. At size 4096 the ends get 1/2048 and the rest 1/1024.
            binScale.assign ((size_t) bins, 1.0f / (windowMean * (float) size));
            for (int i = 1; i < bins - 1; ++i)
                binScale[(size_t) i] *= 2.0f;
            // The real-only transform works in place and needs room for twice its size in floats.
            work.assign ((size_t) (2 * size), 0.0f);
        }
    };

    // One-pole smoothing per column, in dB, with a quick rise and a slow fall.
    struct SpectrumBallistics
    {
        float attackSeconds = 0.01f;
        float releaseSeconds = 0.4f;
        std::vector<float> smoothed;

        // Moves the smoothed levels towards the targets over dtMs; true when one moved noticeably.
        bool smooth (const std::vector<float>& target, int columns, double dtMs)
        {
            // The smallest of the three counts is used, so vectors of differing length are not
            // overrun.
            const auto count = std::min ({ (size_t) std::max (0, columns), smoothed.size(), target.size() });
            bool changed = false;
            for (size_t j = 0; j < count; ++j)
            {
                const float fresh = target[j];
                const float old = smoothed[j];
                const double t = std::clamp ((double) (fresh > old ? attackSeconds : releaseSeconds), 0.001, 30.0);
                // k is the share of the old level that stays. Falling from -20 towards -60 dB over
                // 33.3 ms with 0.4 s release, k is about 0.92 and the level becomes about -23.2
                // dB. Steps under 1 ms count as 1 ms and steps over 500 ms as 500, so a long stall
                // does not act as a longer step.
                const double k = dtMs < 1.0 ? std::exp (-0.001 / t) : std::exp (-(std::min (dtMs, 500.0) / 1000.0) / t);
                smoothed[j] = (float) ((1.0 - k) * fresh + k * old);
                changed = changed || std::abs (smoothed[j] - old) > changeThresholdDb;
            }
            return changed;
        }
    };

    // Everything kept per input. newSamples counts since the last analysis and totalSamples since
    // prepare; reseed and seeded steer how applyBallistics starts after the column count changes.
    struct Stream
    {
        SampleFifo fifo;
        std::vector<float> history;
        int newSamples = 0;
        juce::int64 totalSamples = 0;
        std::vector<float> magnitudes;
        std::vector<float> columnLevels;
        SpectrumBallistics ballistics;
        bool reseed = false;
        bool seeded = false;
    };
} // namespace

// The child that does the analysis and the drawing. It listens to its owner so that it keeps
// covering it, and leaves mouse clicks to the owner.
class SpectrumView::Impl final : public juce::Component, private juce::ComponentListener
{
public:
    explicit Impl (SpectrumView& ownerView)
        : owner (ownerView)
    {
        setInterceptsMouseClicks (false, false);
        // An opaque component promises to fill all its pixels, so this holds only while the
        // background's alpha is full.
        setOpaque (style.background >> 24 == 0xff);
        fft.build (12);
    }

    ~Impl() override = default;

    // Analysis ---------------------------------------------------------------------------------

    void prepare (double rate, int block)
    {
        sampleRate = rate > 0.0 ? rate : 44100.0;
        blockSize = std::max (1, block);
        hop = hopFor (overlap);
        // Half a second of audio, or two transforms plus a block if that is more. At 44100 Hz,
        // order 12 and a block of 512 that is 22050 against 8704, so 22050.
        const int fifoSize = std::max ((int) (sampleRate * 0.5), 2 * fft.size + blockSize);
        for (auto* stream : { &first, &second })
        {
            stream->fifo.setSize (fifoSize);
            // The history starts as silence, so early analyses see zeros ahead of the first
            // samples.
            stream->history.assign ((size_t) fft.size, 0.0f);
            stream->newSamples = 0;
            stream->totalSamples = 0;
            stream->magnitudes.assign ((size_t) fft.bins, minDb);
            stream->ballistics.attackSeconds = (float) (std::max (attackMs, 0.001) * 0.001);
            stream->ballistics.releaseSeconds = (float) (std::max (releaseMs, 0.001) * 0.001);
        }
        // As large as the fifo, so drain can ask for all that is waiting in one read, and no
        // smaller than the transform.
        scratch.assign ((size_t) std::max (fifoSize, fft.size), 0.0f);
        prepared = true;
        layout();
    }

    // Samples are dropped while unprepared or stopped. Whether the second pointer is null decides,
    // at each accepted push, which stream is the main trace; a null first pointer just leaves the
    // first stream unfed.
    void pushSamples (const float* a, const float* b, int count)
    {
        if (!prepared || !running || count <= 0)
            return;
        hasSecond = b != nullptr;
        if (a != nullptr)
            first.fifo.write (a, count);
        if (b != nullptr)
            second.fifo.write (b, count);
    }

    void setRunning (bool shouldRun)
    {
        if (shouldRun == running)
            return;
        running = shouldRun;
        pacer.setRunning (running);
    }

    // The order is held to 11..13. A new size changes the hop, the history, the bin count and the
    // fifo size, so a prepared view is prepared again, which empties the history.
    void setFftOrder (int order)
    {
        order = std::clamp (order, minOrder, maxOrder);
        if (order == fft.order && fft.transform != nullptr)
            return;
        const float floor = fft.floorDb;
        fft.build (order);
        fft.floorDb = floor;
        if (prepared)
            prepare (sampleRate, blockSize);
    }

    void setOverlap (float newOverlap)
    {
        overlap = clampOverlap (newOverlap);
        // Before prepare only the overlap is stored, and prepare derives the hop from it.
        if (prepared)
            hop = hopFor (overlap);
    }

    void setContinuous (bool shouldSmoothEveryFrame) { continuous = shouldSmoothEveryFrame; }

    void setRenderClock (RenderClock* newClock) { pacer.setClock (newClock); }

    // Returns whether the picture changed. force analyses both streams whatever arrived.
    bool advance (double elapsedMs, bool force)
    {
        // Leaves the fifos untouched while there is nothing to map the samples to.
        if (!prepared || columns <= 0)
            return false;

        drain (first);
        drain (second);

        // At most one analysis per stream and call, however many hops have arrived, since only the
        // newest window is shown.
        const bool firstAnalysed = (force || first.newSamples >= hop) && analyse (first);
        const bool secondAnalysed = hasSecond && (force || second.newSamples >= hop) && analyse (second);

        // When smoothing is tied to analyses, time from ticks without one is saved up. A hop of
        // 2048 at 44100 Hz lasts about 46 ms, so with 33 ms ticks an analysis can come on the
        // second tick and is then smoothed over 66 ms.
        accumulatedMs += elapsedMs;
        if (!continuous && !firstAnalysed && !secondAnalysed)
            return false;

        bool changed = applyBallistics (first, firstAnalysed);
        // The call stands left of the || so that the second stream is smoothed even when the first
        // has already changed.
        if (hasSecond)
            changed = applyBallistics (second, secondAnalysed) || changed;

        accumulatedMs = 0.0;
        return firstAnalysed || secondAnalysed || changed;
    }

    // Hands out the main stream's smoothed levels in dB, one per column, without the tilt, which
    // is added only while drawing.
    Levels displayed() const
    {
        const auto& levels = mainStream().ballistics.smoothed;
        if (columns <= 0 || levels.empty())
            return {};
        return { levels.data(), std::min (columns, (int) levels.size()) };
    }

    // Display ----------------------------------------------------------------------------------

    void setFrequencyRange (float low, float high)
    {
        // The negated test also turns down NaN, and the low end must be above 0 because the axis
        // is logarithmic.
        if ((low == lowFreq && high == highFreq) || !(low > 0.0f && low < high))
            return;
        lowFreq = low;
        highFreq = high;
        backgroundDirty = true;
        repaint();
    }

    void setDecibelRange (float low, float high)
    {
        if (!(low < high))
            return;
        minDb = low;
        maxDb = high;
        // The lower limit is also the analysis floor, so later magnitudes do not fall below the
        // display.
        fft.floorDb = low;
        backgroundDirty = true;
        repaint();
    }

    // Negative label sizes mean keep the present one, while the two y offsets are taken as they
    // are and may be negative.
    void setMargins (int labelWidth, int labelHeight, int yOffset, int labelYOffset, int top)
    {
        if (labelWidth >= 0)
            decibelLabelWidth = labelWidth;
        if (labelHeight >= 0)
            frequencyLabelHeight = labelHeight;
        plotYOffset = yOffset;
        frequencyLabelYOffset = labelYOffset;
        topMargin = std::max (0, top);
        if (prepared)
            layout();
        repaint();
    }

    void setShowDecibelLabels (bool show)
    {
        showDecibelLabels = show;
        if (prepared)
            layout();
        repaint();
    }

    void setShowFrequencyLabels (bool show)
    {
        showFrequencyLabels = show;
        if (prepared)
            layout();
        repaint();
    }

    void setTilt (float decibelsPerOctave)
    {
        tilt = decibelsPerOctave;
        repaint();
    }

    void setStyle (const SpectrumStyle& newStyle)
    {
        style = newStyle;
        setOpaque (style.background >> 24 == 0xff);
        backgroundDirty = true;
        repaint();
    }

    juce::Rectangle<float> getPlotArea() const { return plotArea; }

    // Equal ratios take equal widths. With 20 to 20000 Hz, 200 Hz lies one third across the plot.
    // Frequencies outside the range land on the nearer edge.
    float frequencyToX (float hz) const
    {
        const float f = std::clamp (hz, lowFreq, highFreq);
        return plotArea.getX() + plotArea.getWidth() * (std::log10 (f) - std::log10 (lowFreq)) /
                                     (std::log10 (highFreq) - std::log10 (lowFreq));
    }

    // Inverse of frequencyToX but without its clamp, so an x outside the plot gives a frequency
    // outside the range. Halfway across 20 to 20000 Hz is about 632 Hz.
    float xToFrequency (float x) const
    {
        return lowFreq *
               std::pow (10.0f, std::log10 (highFreq / lowFreq) * (x - plotArea.getX()) / plotArea.getWidth());
    }

    // Linear with the maximum at the top: in a range of -90 to 0 dB, -45 dB is at half height. The
    // clamp keeps curves inside the plot.
    float decibelsToY (float db) const
    {
        const float d = std::clamp (db, minDb, maxDb);
        return plotArea.getY() + plotArea.getHeight() * (maxDb - d) / (maxDb - minDb);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (style.background));
        if (!prepared || columns <= 0 || plotArea.getWidth() < 2.0f)
            return;
        // Grid, labels and the fill gradient are rebuilt only after a change of layout, range or
        // style, not on each frame.
        if (backgroundDirty)
        {
            rebuildBackground();
            backgroundDirty = false;
        }
        g.drawImageAt (backgroundImage, 0, 0);

        // With two inputs the first is the reference, drawn before the main trace so that it lies
        // underneath.
        if (hasSecond)
        {
            const auto colour = juce::Colour (style.reference);
            drawCurve (g, first.ballistics.smoothed, colour, colour.withMultipliedAlpha (0.18f),
                       style.lineWidth * 0.85f, false);
        }
        drawCurve (g, mainStream().ballistics.smoothed, juce::Colour (style.trace), {}, style.lineWidth, true);
    }

    void resized() override { layout(); }

private:
    const Stream& mainStream() const { return hasSecond ? second : first; }

    // The number of new samples between analyses, for example 4096 * (1 - 0.5) = 2048. It is at
    // least 1, as a hop of 0 would start an analysis on every tick.
    int hopFor (float o) const { return std::max (1, (int) std::lround (fft.size * (1.0f - clampOverlap (o)))); }

    // Empties the fifo into the history, which holds the newest fft.size samples, oldest first.
    void drain (Stream& stream)
    {
        const int size = fft.size;
        while (stream.fifo.getNumReady() > 0)
        {
            const int wanted = std::min (stream.fifo.getNumReady(), (int) scratch.size());
            const int n = stream.fifo.read (scratch.data(), wanted);
            if (n <= 0)
                break;
            auto& history = stream.history;
            if (n < size)
            {
                // Shifts the kept samples to the front, then appends the new ones. With 1470 new
                // samples and a size of 4096, 2626 old ones stay. Copying forwards is right here
                // because the target lies before the source.
                std::copy (history.begin() + n, history.end(), history.begin());
                std::copy (scratch.begin(), scratch.begin() + n, history.end() - n);
            }
            else
                std::copy (scratch.begin() + (n - size), scratch.begin() + n, history.begin());
            stream.newSamples += n;
            stream.totalSamples += n;
            // A short read ends the loop rather than asking again for samples the fifo did not
            // deliver.
            if (n < wanted)
                break;
        }
    }

    // Transforms the newest window of the stream into column levels; always true.
    bool analyse (Stream& stream)
    {
        // Set to 0 rather than lowered by the hop, so a surplus does not bring the next analysis
        // forward.
        stream.newSamples = 0;
        const int size = fft.size;
        auto& work = fft.work;
        // The transform left its last result in this buffer, so it is cleared before the windowed
        // samples go in.
        std::fill (work.begin(), work.end(), 0.0f);
        const int filled = std::min (size, (int) stream.history.size());
        for (int i = 0; i < filled; ++i)
            work[(size_t) i] = stream.history[(size_t) i] * fft.window[(size_t) i];
        fft.transform->performRealOnlyForwardTransform (work.data(), true);

        // The floor as a linear magnitude, about 0.0000316 for -90 dB. It also keeps silence from
        // reaching log10 as zero.
        const float floorMagnitude = std::pow (10.0f, fft.floorDb / 20.0f);
        for (int i = 0; i < fft.bins; ++i)
        {
            // The result is interleaved, real then imaginary part for each bin.
            const float re = work[(size_t) (2 * i)];
            const float im = work[(size_t) (2 * i + 1)];
            const float magnitude = std::sqrt (re * re + im * im) * fft.binScale[(size_t) i];
            stream.magnitudes[(size_t) i] = 20.0f * std::log10 (std::max (floorMagnitude, magnitude));
        }
        mapToColumns (stream);
        return true;
    }

    // Spreads linearly spaced bins over logarithmically spaced columns. Where several bins share a
    // column the loudest wins, so narrow peaks survive; columns without a bin are filled in
    // afterwards.
    void mapToColumns (Stream& stream)
    {
        auto& levels = stream.columnLevels;
        const int n = std::min (columns, (int) levels.size());
        if (n <= 0)
            return;
        // Marks a column no bin has reached. Magnitudes have a finite floor, so the two cannot be
        // confused.
        constexpr float empty = -std::numeric_limits<float>::infinity();
        std::fill (levels.begin(), levels.begin() + n, empty);

        const double logLow = std::log10 ((double) lowFreq);
        const double logSpan = std::log10 ((double) highFreq) - logLow;
        for (int i = 0; i < fft.bins; ++i)
        {
            // Bin 0 is at 0 Hz and always below the low end, so log10 never sees zero.
            const double f = i * sampleRate / fft.size;
            if (f < lowFreq || f > highFreq)
                continue;
            // At 44100 Hz, size 4096 and 900 columns for 20 to 20000 Hz, bin 2 (21.5 Hz) goes to
            // column 9 and bin 3 (32.3 Hz) to column 62; columns 10 to 61 are then interpolated. A
            // bin exactly at the high end would give n, hence the clamp.
            const int c = std::clamp ((int) ((std::log10 (f) - logLow) / logSpan * n), 0, n - 1);
            levels[(size_t) c] = std::max (levels[(size_t) c], stream.magnitudes[(size_t) i]);
        }

        int firstFilled = -1;
        int lastFilled = -1;
        for (int c = 0; c < n; ++c)
        {
            if (levels[(size_t) c] == empty)
                continue;
            if (firstFilled < 0)
                firstFilled = c;
            else if (c - lastFilled > 1)
            {
                // Where one bin spans several columns, straight segments join the bin centres.
                const float va = levels[(size_t) lastFilled];
                const float vb = levels[(size_t) c];
                const int span = c - lastFilled;
                for (int u = 1; u < span; ++u)
                    levels[(size_t) (lastFilled + u)] = va + ((float) u / (float) span) * (vb - va);
            }
            lastFilled = c;
        }
        // No bin fell within the range, so there is nothing to interpolate from.
        if (firstFilled < 0)
        {
            std::fill (levels.begin(), levels.begin() + n, minDb);
            return;
        }
        // Columns outside the outermost filled ones repeat that neighbour's level.
        std::fill (levels.begin(), levels.begin() + firstFilled, levels[(size_t) firstFilled]);
        std::fill (levels.begin() + lastFilled + 1, levels.begin() + n, levels[(size_t) lastFilled]);
    }

    // A stream whose column count changed shows its first complete analysis at once rather than
    // ramping towards it from the floor.
    bool applyBallistics (Stream& stream, bool analysed)
    {
        // While reseed is set and seeded is not, the levels rest at the bottom of the range. The
        // first analysis with at least fft.size samples since prepare is copied over whole, and
        // from the next call on smoothing takes over.
        bool changed = false;
        if (!stream.reseed || stream.seeded)
            changed = stream.ballistics.smooth (stream.columnLevels, columns, accumulatedMs);
        else if (analysed && stream.totalSamples >= fft.size)
        {
            const auto count = std::min (stream.columnLevels.size(), stream.ballistics.smoothed.size());
            std::copy (stream.columnLevels.begin(), stream.columnLevels.begin() + (std::ptrdiff_t) count,
                       stream.ballistics.smoothed.begin());
            stream.seeded = true;
            changed = true;
        }
        if (stream.seeded && analysed)
            stream.reseed = false;
        return changed;
    }

    // Works out the plot area and, from its width, the number of columns. It runs on prepare, on
    // resizing and on margin or label changes.
    void layout()
    {
        auto area = getLocalBounds().toFloat();
        float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        // A margin is taken only if enough plot remains: a label width of 40 needs a view wider
        // than 80 pixels.
        if (showDecibelLabels && w > 2.0f * (float) decibelLabelWidth)
        {
            const float m = std::min (w, (float) decibelLabelWidth);
            x += m;
            w -= m;
        }
        if (showFrequencyLabels && h > 3.0f * (float) frequencyLabelHeight)
            h -= std::min (h, (float) frequencyLabelHeight);
        if (topMargin > 0 && h > 2.0f * (float) topMargin)
        {
            const float m = std::min (h, (float) topMargin);
            y += m;
            h -= m;
        }
        // Moves the plot without changing its height.
        y += (float) plotYOffset;
        plotArea = { x, y, w, h };

        const int n = std::max (0, (int) w);
        // Old levels belong to other frequencies once the count changes, so both streams restart
        // from the floor. A change of height alone keeps them.
        if (n != columns)
        {
            columns = n;
            for (auto* stream : { &first, &second })
            {
                stream->columnLevels.assign ((size_t) n, minDb);
                stream->ballistics.smoothed.assign ((size_t) n, minDb);
                stream->reseed = true;
                stream->seeded = false;
            }
        }
        backgroundDirty = true;
    }

    // Fill colour for a height from 0 at the bottom to 1 at the top. Opacity rises from 0 to about
    // 0.54 and flattens off; above one third, white is mixed in, up to 15 percent.
    juce::Colour levelColour (float level) const
    {
        const float s = 6.0f * std::clamp (level, 0.0f, 1.0f);
        auto colour = juce::Colour (style.trace);
        if (s > 2.0f)
            colour =
                colour.interpolatedWith (juce::Colours::white, 0.15f * std::clamp ((s - 2.0f) * 0.25f, 0.0f, 1.0f));
        return colour.withAlpha ((1.0f - std::exp (-0.6f * s)) * 0.55f);
    }

    void rebuildBackground()
    {
        levelGradient = juce::ColourGradient (levelColour (1.0f), 0.0f, plotArea.getY(), levelColour (0.0f), 0.0f,
                                              plotArea.getBottom(), false);
        // A gradient blends linearly between its stops, so ten extra ones follow the curved
        // opacity.
        for (int i = 1; i <= 10; ++i)
            levelGradient.addColour (i / 11.0, levelColour (1.0f - (float) i / 11.0f));

        // Starts transparent so the background fill shows through, and measures at least 1 by 1
        // because an image needs some size.
        backgroundImage = juce::Image (juce::Image::ARGB, std::max (1, getWidth()), std::max (1, getHeight()), true);
        juce::Graphics g (backgroundImage);
        const auto gridColour = juce::Colour (style.grid);
        g.setColour (gridColour);

        static constexpr float gridFrequencies[] = { 20,  30,  40,   50,   60,   80,   100,  200,  300,  400,   500,
                                                     600, 800, 1000, 2000, 3000, 4000, 5000, 6000, 8000, 10000, 20000 };
        // frequencyToX would pile lines outside the range onto the edges, so they are skipped.
        for (const float f : gridFrequencies)
            if (f >= lowFreq && f <= highFreq)
                g.drawVerticalLine ((int) std::round (frequencyToX (f)), plotArea.getY(), plotArea.getBottom());
        // Counted down from the top: 0, -12 and so on to -84 for a range of -90 to 0. The labels
        // below use every second line.
        for (float d = maxDb; d >= minDb; d -= 12.0f)
            g.drawHorizontalLine ((int) std::round (decibelsToY (d)), plotArea.getX(), plotArea.getRight());

        g.setFont (juce::Font (fontHeight));
        g.setColour (gridColour.withAlpha (0.55f));
        if (showFrequencyLabels)
        {
            for (const float f : { 100.0f, 1000.0f, 10000.0f })
            {
                if (f < lowFreq || f > highFreq)
                    continue;
                const auto text = f < 1000.0f ? juce::String ((int) f) : juce::String ((int) (f / 1000.0f)) + "k";
                g.drawText (text, (int) frequencyToX (f) - 18, (int) plotArea.getBottom() + frequencyLabelYOffset + 1,
                            36, frequencyLabelHeight - 1, juce::Justification::centred, false);
            }
        }
        if (showDecibelLabels)
        {
            const int labelHeight = std::max (14, (int) std::ceil (fontHeight * 1.25f));
            for (float d = maxDb; d >= minDb; d -= 24.0f)
                g.drawText (juce::String ((int) d), 2, (int) decibelsToY (d) - labelHeight / 2, decibelLabelWidth - 6,
                            labelHeight, juce::Justification::centredRight, false);
        }
    }

    // Draws one curve with its filled area. The main curve uses the cached gradient and ignores
    // fillColour.
    void drawCurve (juce::Graphics& g, const std::vector<float>& values, juce::Colour colour, juce::Colour fillColour,
                    float width, bool main)
    {
        const int n = std::min (columns, (int) values.size());
        if (n <= 1)
            return;
        curvePath.clear();
        curvePath.preallocateSpace (3 * n);
        const double logRatio = std::log10 ((double) highFreq / lowFreq);
        for (int i = 0; i < n; ++i)
        {
            const float x = plotArea.getX() + (float) i;
            float v = values[(size_t) i];
            // The tilt turns about 1 kHz: at 3 dB per octave, 2000 Hz gains 3 dB and 500 Hz loses
            // 3.
            if (tilt != 0.0f)
            {
                const double f = lowFreq * std::pow (10.0, logRatio * i / plotArea.getWidth());
                if (f > 0.0)
                    v += (float) std::log2 (f / 1000.0) * tilt;
            }
            const float y = decibelsToY (v);
            if (i == 0)
                curvePath.startNewSubPath (x, y);
            else
                curvePath.lineTo (x, y);
        }

        // The fill needs a closed shape down to the plot's bottom. It is a copy, so the stroked
        // curve stays open and gets no line along the sides or bottom.
        areaPath = curvePath;
        areaPath.lineTo (plotArea.getX() + (float) (n - 1), plotArea.getBottom());
        areaPath.lineTo (plotArea.getX(), plotArea.getBottom());
        areaPath.closeSubPath();
        if (main)
            g.setGradientFill (levelGradient);
        else
            g.setColour (fillColour);
        g.fillPath (areaPath);

        const auto stroke = [&] (juce::Colour c, float w)
        {
            g.setColour (c);
            g.strokePath (curvePath,
                          juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        };
        if (main)
        {
            // A wide faint stroke under the solid one gives a glow: a width of 1.5 yields about
            // 2.0 and 1.5. The solid line is never thinner than 1.
            const float half = std::max (0.5f * width, 0.5f);
            stroke (colour.withMultipliedAlpha (0.3f), 2.7f * half);
            stroke (colour, 2.0f * half);
        }
        else
            stroke (colour, width);
    }

    // Called by the pacer; an unchanged picture costs no repaint.
    void frame (double elapsedMs)
    {
        if (advance (elapsedMs, false))
            repaint();
    }

    void componentMovedOrResized (juce::Component& component, bool, bool) override
    {
        // New bounds of another size lead through resized to layout, so the plot follows the
        // owner.
        if (&component == &owner)
            setBounds (owner.getLocalBounds());
    }

    // Lets SpectrumView convert an Impl to its private ComponentListener base when it adds and
    // removes the listener.
    friend class SpectrumView;

    SpectrumView& owner;

    SpectrumFft fft;
    Stream first;
    Stream second;
    float overlap = 0.5f;
    int hop = 2048;
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool continuous = true;
    // Time since the levels were last smoothed, in milliseconds.
    double accumulatedMs = 0.0;
    std::vector<float> scratch;
    bool hasSecond = false;
    bool prepared = false;
    bool running = false;

    float lowFreq = 20.0f;
    float highFreq = 20000.0f;
    float minDb = -90.0f;
    float maxDb = 0.0f;
    float tilt = 0.0f;
    bool showFrequencyLabels = true;
    bool showDecibelLabels = true;
    int decibelLabelWidth = 40;
    int frequencyLabelHeight = 16;
    int plotYOffset = 0;
    int frequencyLabelYOffset = 0;
    int topMargin = 0;
    float fontHeight = 11.0f;
    juce::Rectangle<float> plotArea;
    // Whole pixels across the plot, and the number of levels per stream in use.
    int columns = 0;
    SpectrumStyle style;
    juce::Image backgroundImage;
    juce::ColourGradient levelGradient;
    bool backgroundDirty = true;
    juce::Path curvePath;
    juce::Path areaPath;
    // Last, so no frame arrives while the members above are being destroyed.
    FramePacer pacer{ owner, framesPerSecond, [this] (double elapsedMs) { frame (elapsedMs); } };
};

SpectrumView::SpectrumView()
    : impl (std::make_unique<Impl> (*this))
{
    addAndMakeVisible (*impl);
    addComponentListener (impl.get());
    // The listener reports only later changes, so the starting bounds are set by hand.
    impl->setBounds (getLocalBounds());
}

SpectrumView::~SpectrumView()
{
    // The component keeps a plain pointer to its listener, so it must be taken off before the Impl
    // is destroyed.
    removeComponentListener (impl.get());
    impl.reset();
}

void SpectrumView::prepare (double sampleRate, int blockSize)
{
    impl->prepare (sampleRate, blockSize);
}
void SpectrumView::pushSamples (const float* a, const float* b, int count)
{
    impl->pushSamples (a, b, count);
}
void SpectrumView::setRunning (bool shouldRun)
{
    impl->setRunning (shouldRun);
}
void SpectrumView::setFftOrder (int order)
{
    impl->setFftOrder (order);
}
void SpectrumView::setOverlap (float overlap)
{
    impl->setOverlap (overlap);
}
void SpectrumView::setContinuous (bool shouldSmoothEveryFrame)
{
    impl->setContinuous (shouldSmoothEveryFrame);
}
void SpectrumView::setRenderClock (RenderClock* clock)
{
    impl->setRenderClock (clock);
}
void SpectrumView::setFrequencyRange (float lowHz, float highHz)
{
    impl->setFrequencyRange (lowHz, highHz);
}
void SpectrumView::setDecibelRange (float minDb, float maxDb)
{
    impl->setDecibelRange (minDb, maxDb);
}

void SpectrumView::setMargins (int decibelLabelWidth, int frequencyLabelHeight, int plotYOffset,
                               int frequencyLabelYOffset, int topMargin)
{
    impl->setMargins (decibelLabelWidth, frequencyLabelHeight, plotYOffset, frequencyLabelYOffset, topMargin);
}

void SpectrumView::setShowDecibelLabels (bool show)
{
    impl->setShowDecibelLabels (show);
}
void SpectrumView::setShowFrequencyLabels (bool show)
{
    impl->setShowFrequencyLabels (show);
}
void SpectrumView::setTilt (float decibelsPerOctave)
{
    impl->setTilt (decibelsPerOctave);
}
void SpectrumView::setStyle (const SpectrumStyle& style)
{
    impl->setStyle (style);
}
juce::Rectangle<float> SpectrumView::getPlotArea() const
{
    return impl->getPlotArea();
}
float SpectrumView::frequencyToX (float hz) const
{
    return impl->frequencyToX (hz);
}
float SpectrumView::xToFrequency (float x) const
{
    return impl->xToFrequency (x);
}
float SpectrumView::decibelsToY (float db) const
{
    return impl->decibelsToY (db);
}
SpectrumView::Levels SpectrumView::getDisplayedSpectrum() const
{
    return impl->displayed();
}

} // namespace scope::kit
