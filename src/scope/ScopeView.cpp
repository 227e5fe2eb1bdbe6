/*
 * Feeds stereo audio to a column engine and shows the result, either through a canvas component or
 * by painting with juce::Graphics. pushSamples interleaves blocks into a FIFO and measures their
 * level; each tick turns the settings into a request, steps the engine and then refreshes
 * whichever display is in use. Ticks come from an attached render clock or, without one, from the
 * component's own timer. Rings and captures are read under the engine's mutex. ScopeView itself
 * maps public modes to internal settings and forwards the rest to Impl.
 */
#include "scope/ScopeView.h"

#include "scope/RenderClock.h"
#include "scope/SampleUtilities.h"
#include "scope/ScopeCanvasComponent.h"
#include "scope/ScopeColumnEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scope::kit
{

namespace
{
    constexpr int fifoValues = 524288; // 262144 frames, about 5.9 s of stereo at 44.1 kHz
    constexpr int fullFps = 60;
    constexpr int idleFps = 8;
    // Bounds how long an unchanged software picture goes without a repaint: after 8 skipped ticks
    // the ninth repaints, about every 150 ms at 60 fps.
    constexpr int skippedTicksAtMost = 8;
    constexpr float minWindowMs = 2.0f;
    constexpr float maxWindowMs = 5000.0f;
    constexpr float minGainDb = -24.0f;
    constexpr float maxGainDb = 24.0f;
    constexpr float envelopeAlpha = 0.1f;
    constexpr float glowAlpha = 0.3f;
    constexpr float glowWidth = 1.35f;
    constexpr float ribbonFeather = 1.0f;

    // Length of one period in milliseconds, held to the window limits: 100 Hz gives 10 ms, while
    // 1000 Hz would give 1 ms and is raised to 2. The frequency must be above zero, which tick
    // checks first.
    float windowOfPeriod (double frequencyHz) noexcept
    {
        return std::clamp ((float) (1000.0 / frequencyHz), minWindowMs, maxWindowMs);
    }
} // namespace

// Holds the state and the work behind ScopeView as a child component that covers it. As a
// component listener it follows the view's size, as a clock client or timer it receives ticks, and
// as an async updater it restores the full rate when signal returns.
class ScopeView::Impl final : public juce::Component,
                              private juce::Timer,
                              private juce::AsyncUpdater,
                              public juce::ComponentListener,
                              public detail::RenderClockClient
{
public:
    explicit Impl (ScopeView& owner)
        : view (owner)
    {
        // Clicks pass through this component itself but still reach its children, which lets the
        // canvas receive gestures.
        setInterceptsMouseClicks (false, true);
        // The canvas keeps plain pointers to the rings, so it must be given the new ones whenever
        // the engine replaces them. Software painting asks the engine for its rings at each paint
        // and needs no such update.
        engine.ringsReplaced = [this] (render::ScopeColumnRing* a, render::ScopeColumnRing* b, std::mutex* m)
        {
            if (canvas != nullptr)
            {
                canvas->setFirstRing (a, m);
                canvas->setSecondRing (b, m);
            }
        };
    }

    ~Impl() override
    {
        // Tick sources and pending callbacks are cut off first, so none can arrive while members
        // go away. The canvas holds pointers to the engine's rings, capture and mutex and
        // therefore has to go before the engine.
        if (clock != nullptr)
            clock->removeClient (*this);
        stopTimer();
        cancelPendingUpdate();
        canvas.reset();
    }

    //==============================================================================
    void prepare (double newRate, int block)
    {
        // A rate of zero or less falls back to 44100, so later divisions by the rate are defined.
        sampleRate = newRate > 0.0 ? newRate : 44100.0;
        maxBlock = block < 2 ? 1 : block;
        // The FIFO is sized until that succeeds once; later calls to prepare keep the buffer.
        if (!fifoSized)
            fifoSized = fifo.setSize (fifoValues);
        // Two values per frame. This size also sets the largest block that pushSamples accepts.
        interleaveScratch.assign ((size_t) maxBlock * 2, 0.0f);
        signalGate.reset();
        signalPresent = false;
        engine.clearRings();
        prepared = true;
    }

    void pushSamples (const float* first, const float* second, int count)
    {
        // Blocks are refused while inactive, before prepare, or when longer than maxBlock. With
        // maxBlock 512 the scratch holds 1024 values, so a block of 600 frames is dropped whole
        // rather than cut.
        if (!prepared || count <= 0 || !accepting || first == nullptr || (int) interleaveScratch.size() < 2 * count)
            return;
        // Mono input is written to both channels, because the FIFO holds interleaved pairs.
        if (second == nullptr)
            second = first;

        double sum = 0.0;
        for (int i = 0; i < count; ++i)
        {
            interleaveScratch[(size_t) (2 * i)] = first[i];
            interleaveScratch[(size_t) (2 * i + 1)] = second[i];
            // Trigger source 1 measures the first channel alone; otherwise the average of both
            // channels counts.
            const double level =
                triggerSource == 1 ? (double) first[i] : ((double) first[i] + (double) second[i]) * 0.5;
            sum += level * level;
        }

        // Whole frames only; what does not fit is dropped.
        const int values = std::min (fifo.getFreeSpace(), 2 * count) & ~1;
        if (values > 0)
            fifo.write (interleaveScratch.data(), values);

        const double rms = std::sqrt (sum / count);
        // Zero has no logarithm, so silence maps straight to the floor of -120 dB. An rms of 0.1
        // gives -20 dB.
        const float levelDb = rms > 0.0 ? (float) std::max (20.0 * std::log10 (rms), -120.0) : -120.0f;
        // The gate gets the block's duration in milliseconds along with its level; 480 frames at
        // 48000 Hz are 10 ms. The whole block counts here, even if part of it did not fit into the
        // FIFO.
        signalPresent = signalGate.update (levelDb, sampleRate > 0.0 ? count * 1000.0 / sampleRate : 0.0);
    }

    void setActive (bool shouldBeActive)
    {
        if (shouldBeActive == active)
            return;
        if (shouldBeActive)
            activate();
        else
            deactivate();
    }

    void setRenderClock (RenderClock* newClock)
    {
        if (newClock == clock)
            return;
        if (clock != nullptr)
            clock->removeClient (*this);
        clock = newClock;
        if (clock != nullptr)
        {
            // With a clock attached the timer must stop, or the engine would be stepped from two
            // sources.
            stopTimer();
            if (canvas != nullptr)
                canvas->setClockDriven (true);
            // Set before the client is added, so that a clockFps call made from then on gives the
            // full rate.
            wantedFps = fullFps;
            clock->addClient (*this);
        }
        else
        {
            if (canvas != nullptr)
                canvas->setClockDriven (false);
            // An inactive view stays without a timer; activate starts one later.
            if (active)
                startTimerHz (fullFps);
        }
    }

    void setWindowMs (float ms)
    {
        // NaN would pass through std::clamp unchanged, so values that are not finite are ignored
        // and the old window stays.
        if (std::isfinite (ms))
            windowMs = std::clamp (ms, minWindowMs, maxWindowMs);
    }

    void setGainDb (float dB)
    {
        if (std::isfinite (dB))
            gainDb = std::clamp (dB, minGainDb, maxGainDb);
    }

    void refreshPlotArea()
    {
        plotArea = getLocalBounds().toFloat();
        repaint();
    }

    void applyGestureCallbacks()
    {
        if (canvas == nullptr)
            return;
        // With gestures disabled the callbacks stay empty and replace those set earlier. Changes
        // made by gesture go through the same setters as changes by the host, so the limits apply
        // to both.
        render::ScopeCanvasComponent::GestureCallbacks callbacks;
        if (gesturesEnabled)
        {
            callbacks.getWindow = [this] { return windowMs; };
            callbacks.setWindow = [this] (float ms) { setWindowMs (ms); };
            callbacks.getGain = [this] { return gainDb; };
            callbacks.setGain = [this] (float dB) { setGainDb (dB); };
        }
        canvas->setGestureCallbacks (std::move (callbacks));
    }

    // Maps a level to the height of its positive amplitude, so results lie between the top and the
    // middle of the plot. With range 1 and a plot 200 high starting at 0, 0 dB gives 0, -20 dB
    // gives 90 and anything at or below -100 dB gives 100. Levels beyond the range stay at the top
    // edge.
    float decibelsToY (float dB) const noexcept
    {
        const float range = amplitudeRange;
        const float a = std::clamp (dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f, -range, range);
        return (range - a) / (2.0f * range) * plotArea.getHeight() + plotArea.getY();
    }

    //==============================================================================
    void tick (double nowMs)
    {
        ScopeColumnEngine::Request request;
        // One column per pixel of width; the minimum of 1 covers a component that has no size yet.
        request.columns = std::max (1, getWidth());
        request.sampleRate = sampleRate;
        request.nowMs = nowMs;
        request.windowMs = windowMs;
        // The period is the one the engine knows before this step. windowMs itself is not changed,
        // so the user's setting returns as soon as the period is gone or following is switched
        // off.
        if (followPeriod && engine.hasPeriod() && engine.frequencyHz() > 0.0)
            request.windowMs = windowOfPeriod (engine.frequencyHz());
        request.syncMode = std::clamp (syncMode, 0, 2);
        request.channelMode = std::clamp (channelMode, 0, 2);
        request.triggerSource = std::clamp (triggerSource, 0, 1);
        request.signalPresent = signalPresent;
        request.interpolation = 1;
        // Kept for getEffectiveWindowMs, which can differ from getWindowMs while a period is
        // followed.
        effectiveWindowMs = request.windowMs;

        const auto result = engine.step (request);
        // Runs after the step, because the lag is worked out from the columns written so far.
        updateScrollLag (nowMs, request.windowMs, request.columns, request.sampleRate);

        if (canvas != nullptr)
            tickCanvas (result.silent);
        else
            repaintWhenChanged (result.ringsReplaced);
    }

    //==============================================================================
    // juce::Component
    void paint (juce::Graphics& g) override
    {
        if (renderMode == softwareRenderMode)
            paintSoftware (g);
        else
            g.fillAll (juce::Colour (style.background));
    }

    void resized() override
    {
        if (canvas != nullptr)
            canvas->setBounds (getLocalBounds());
        plotArea = getLocalBounds().toFloat();
    }

    // juce::ComponentListener
    void componentMovedOrResized (juce::Component& component, bool, bool) override
    {
        // Keeps this component over the whole view when the view changes size.
        if (&component == &view)
            setBounds (view.getLocalBounds());
    }

    // detail::RenderClockClient
    void clockTick (double nowMs, double) override { tick (nowMs); }
    int clockFps() override
    {
        // Zero tells the clock that an inactive view wants no ticks.
        if (!active)
            return 0;
        // Software mode keeps asking for 60, since repaintWhenChanged skips needless paints
        // itself; only the canvas path lowers wantedFps.
        return renderMode == softwareRenderMode ? fullFps : wantedFps;
    }
    void clockDetached() override
    {
        // The clock is letting go by itself, so the pointer is only cleared and removeClient is
        // not called. Clearing it also keeps the destructor from using that clock. An active view
        // carries on with its own timer.
        clock = nullptr;
        if (canvas != nullptr)
            canvas->setClockDriven (false);
        if (active)
            startTimerHz (fullFps);
    }

    ScopeView& view;

    // Input
    SampleFifo fifo;
    bool fifoSized = false;
    SignalGate signalGate;
    std::vector<float> interleaveScratch;
    double sampleRate = 44100.0;
    int maxBlock = 1;
    bool prepared = false;
    // True between activate and deactivate; pushSamples drops its input otherwise.
    bool accepting = false;

    // Built from fifo, so it has to be declared after it.
    ScopeColumnEngine engine{ fifo };

    // Settings
    float windowMs = 50.0f;
    float gainDb = 0.0f;
    int syncMode = 0;
    bool followPeriod = false;
    int channelMode = 0;
    int requestedChannelMode = 0; // as set: mode 3 is two traces triggered from the first input
    int triggerSource = 0;
    int renderMode = 0;
    bool gesturesEnabled = true;
    bool centreLine = true;
    bool guideFlag = true;
    float amplitudeRange = 1.0f;
    bool smoothScroll = true;
    Style style;

    // Run state
    bool active = false;
    bool running = false;
    bool signalPresent = false;
    bool lastSignal = false;
    std::unique_ptr<render::ScopeCanvasComponent> canvas;
    juce::Rectangle<float> plotArea;
    RenderClock* clock = nullptr;
    int wantedFps = fullFps;
    float effectiveWindowMs = 50.0f;

    // Smooth scrolling
    bool tracking = false;
    // Count of columns scrolled into view so far, with a fraction; lag is how far it trails the
    // number written.
    double position = 0.0;
    // Smoothed arrival rate in columns per millisecond.
    double rate = 0.0;
    // Smoothed number of columns that arrive together, taken over ticks that brought some.
    double chunk = 1.0;
    double lastTimeMs = 0.0;
    std::uint64_t lastCount = 0;
    float lastWindowMs = 0.0f;
    int lastColumns = 0;
    double lastSampleRate = 0.0;
    float lag = 0.0f;
    float drawLag = 0.0f;

private:
    // What the last software paint showed. The flag is part of it because count means captures in
    // one case and written columns in the other, and equal numbers would not mean equal pictures.
    struct Signature
    {
        bool captured = false;
        std::uint64_t count = 0;
        float lag = 0.0f;

        bool operator== (const Signature& other) const noexcept
        {
            return captured == other.captured && count == other.count && lag == other.lag;
        }
    };

    void activate()
    {
        active = true;
        accepting = true;
        // Software mode needs no canvas; paint does the drawing there.
        if (renderMode != softwareRenderMode && canvas == nullptr)
        {
            canvas = std::make_unique<render::ScopeCanvasComponent>();
            addAndMakeVisible (*canvas);
            canvas->setBounds (getLocalBounds());
            // The canvas receives the engine's mutex with each source, so that its reads and the
            // engine's writes exclude each other.
            auto& mutex = engine.getMutex();
            canvas->setFirstRing (engine.getRingA(), &mutex);
            canvas->setSecondRing (engine.getRingB(), &mutex);
            canvas->setCapture (&engine.getCapture(), &mutex);
            canvas->setCaptureMode (syncMode > 0);
            canvas->setGainDb (gainDb);
            // Each new canvas starts without the gesture callbacks, so they are set again here.
            applyGestureCallbacks();
            if (clock != nullptr)
                canvas->setClockDriven (true);
        }
        if (!running)
        {
            running = true;
            // A fresh start drops what the engine and the gate remember from the previous run.
            engine.reset();
            signalGate.reset();
            signalPresent = false;
            if (clock != nullptr)
            {
                // active and wantedFps are already set when the clock refreshes, so clockFps
                // answers 60 instead of 0.
                wantedFps = fullFps;
                clock->refreshClients();
            }
            else
            {
                startTimerHz (fullFps);
            }
        }
    }

    void deactivate()
    {
        // Cleared before refreshClients, so that clockFps already answers 0.
        active = false;
        accepting = false;
        if (running)
        {
            running = false;
            if (clock != nullptr)
                clock->refreshClients();
            else
                stopTimer();
            // A wake-up still in the queue would otherwise raise the rate after the stop.
            cancelPendingUpdate();
        }
        canvas.reset();
    }

    void tickCanvas (bool silent)
    {
        canvas->setCaptureMode (syncMode != 0);
        canvas->setGainDb (gainDb);
        // Fires once on the change from no signal to signal; handleAsyncUpdate then restores the
        // full rate.
        if (running && signalPresent && !lastSignal)
            triggerAsyncUpdate();
        lastSignal = signalPresent;
        if (clock != nullptr)
        {
            // The rate drops to 8 only when the input is quiet and the engine reports silence too.
            // Without the second condition a trace still on display would slow down as soon as the
            // input stops.
            const int fps = signalPresent ? fullFps : (silent ? idleFps : fullFps);
            // The clock is refreshed only on a change, not on each tick.
            if (fps != wantedFps)
            {
                wantedFps = fps;
                clock->refreshClients();
            }
            canvas->repaintNow();
        }
        else
        {
            canvas->setIdleRate (silent, signalPresent);
        }
    }

    void repaintWhenChanged (bool ringsReplaced)
    {
        Signature signature;
        {
            // Held only while the counters are read, not during the repaint request.
            const std::lock_guard<std::mutex> lock (engine.getMutex());
            signature.captured = syncMode > 0 && engine.getCapture().isValid();
            if (signature.captured)
            {
                signature.count = engine.getCapture().generation();
            }
            else
            {
                for (const auto* ring : { engine.getRingA(), engine.getRingB() })
                    signature.count += ring != nullptr ? ring->written() : 0;
            }
            // While the strip glides the lag changes from tick to tick, which makes the signatures
            // differ and keeps the picture moving even when no column arrived.
            signature.lag = lag;
        }
        // Replaced rings force a paint, because new rings count from zero and could reach the same
        // sum as the old ones.
        if (paintedOnce && !ringsReplaced && skipCount < skippedTicksAtMost && signature == lastSignature)
        {
            ++skipCount;
            return;
        }
        lastSignature = signature;
        paintedOnce = true;
        skipCount = 0;
        repaint();
    }

    // Works out how many columns the drawn strip should trail the newest one, so that columns
    // arriving in bursts scroll evenly. It applies only to free-running software drawing;
    // elsewhere the lag is zero and tracking starts afresh later.
    void updateScrollLag (double nowMs, float window, int columnCount, double currentRate)
    {
        const auto* ringA = engine.getRingA();
        if (!smoothScroll || renderMode != softwareRenderMode || std::clamp (syncMode, 0, 2) != 0 || ringA == nullptr)
        {
            lag = 0.0f;
            tracking = false;
            return;
        }
        double m = 0.0;
        {
            const std::lock_guard<std::mutex> lock (engine.getMutex());
            m = (double) ringA->written();
        }
        const double dt = nowMs - lastTimeMs;
        // A replaced ring starts its count again, so the difference can be negative and is held at
        // zero.
        const double arrived = std::max (0.0, m - (double) lastCount);
        const bool changed = columnCount != lastColumns || window != lastWindowMs || currentRate != lastSampleRate;
        // Gliding needs a known start, time that moved forward and unchanged settings. A gap of
        // more than half the width would take visibly long to close, so the position jumps
        // instead.
        if (tracking && dt > 0.0 && !changed && std::abs (m - position) <= columnCount * 0.5)
        {
            // Glide at the average column rate instead of jumping by each fed block.
            rate += (arrived / dt - rate) * 0.1;
            if (arrived > 0.0)
                chunk += (arrived - chunk) * 0.1;
            const double step = rate * dt;
            // Share of the position error corrected in this tick, with a time constant of 100 ms:
            // about 0.15 for a tick of 16 ms.
            const double k = 1.0 - std::exp (-dt / 100.0);
            // Aims half a chunk behind the newest column, never moves backwards and never passes
            // m. With m 1000, chunk 10, position 990, rate 0.5 and dt 16, step is 8 and the target
            // 995; the correction is 0.148 * (995 - 998), so position becomes about 997.56 and lag
            // 2.44.
            position = std::min (m, position + std::max (0.0, k * (m - chunk * 0.5 - (position + step)) + step));
            lag = (float) (m - position);
        }
        else
        {
            position = m;
            // Without a measured arrival the rate is estimated from the display: 500 columns over
            // a 50 ms window are 10 per millisecond.
            rate = arrived > 0.0 && dt > 0.0 ? arrived / dt : columnCount / std::max ((double) window, 1.0);
            chunk = 1.0;
            tracking = true;
            lag = 0.0f;
        }
        lastTimeMs = nowMs;
        lastWindowMs = window;
        lastCount = (std::uint64_t) m;
        lastColumns = columnCount;
        lastSampleRate = currentRate;
    }

    //==============================================================================
    void paintSoftware (juce::Graphics& g)
    {
        if (centreLine && plotArea.getWidth() > 1.0f && plotArea.getHeight() > 1.0f)
        {
            g.setColour (juce::Colour (style.centreLine));
            // Truncating to a whole pixel keeps the line one pixel row high instead of spreading
            // it over two.
            const int y = (int) (plotArea.getHeight() * 0.5f + plotArea.getY());
            g.fillRect (juce::Rectangle<float> (plotArea.getX(), (float) y, plotArea.getWidth(), 1.0f));
        }

        // Stays locked until the painting ends, since the columns are read in between. std::mutex
        // is not recursive, so nothing called below may lock it again.
        const std::lock_guard<std::mutex> lock (engine.getMutex());
        const auto& capture = engine.getCapture();
        // A sync mode without a valid capture falls through to the rings, so the display is not
        // blank while waiting for a trigger.
        if (std::clamp (syncMode, 0, 2) != 0 && capture.isValid())
        {
            // A captured frame stands still, so it is drawn without scroll lag.
            drawLag = 0.0f;
            const int n = capture.columnCount();
            copyColumns (n, [&] (int i) { return capture.primaryAt (i); });
            drawTrace (g, style.trace1);
            if (capture.hasSecondary())
            {
                copyColumns (n, [&] (int i) { return capture.secondaryAt (i); });
                drawTrace (g, style.trace2);
            }
            return;
        }

        drawLag = lag;
        if (const auto* ringA = engine.getRingA())
        {
            copyColumns (ringA->filled(), [&] (int i) { return ringA->columnAt (i); });
            drawTrace (g, style.trace1);
        }
        if (const auto* ringB = engine.getRingB(); ringB != nullptr && ringB->filled() >= 1)
        {
            copyColumns (ringB->filled(), [&] (int i) { return ringB->columnAt (i); });
            drawTrace (g, style.trace2);
        }
    }

    template <typename ColumnOf>
    void copyColumns (int n, ColumnOf columnOf)
    {
        // The vector keeps its capacity between paints, so a steady width needs no new allocation.
        columns.resize ((size_t) std::max (0, n));
        for (int i = 0; i < n; ++i)
            columns[(size_t) i] = columnOf (i);
    }

    void drawTrace (juce::Graphics& g, std::uint32_t argb)
    {
        const int n = (int) columns.size();
        // One column makes no line; this also covers an empty ring.
        if (n < 2)
            return;
        xs.resize ((size_t) n);
        yMin.resize ((size_t) n);
        yMax.resize ((size_t) n);
        const float range = amplitudeRange;
        // Maps +range to the top and -range to the bottom: with range 1 and height 200, 0.5 lands
        // 50 below the top. yMax therefore holds the smaller coordinates.
        auto yOf = [&] (float v)
        { return (range - std::clamp (v, -range, range)) / (2.0f * range) * plotArea.getHeight() + plotArea.getY(); };
        for (int i = 0; i < n; ++i)
        {
            // A lag shifts the strip right: its newest columns pass the right edge, its oldest
            // point stays on the left edge.
            xs[(size_t) i] = drawLag == 0.0f ? (float) i : (float) i + drawLag;
            yMin[(size_t) i] = yOf (columns[(size_t) i].minimum);
            yMax[(size_t) i] = yOf (columns[(size_t) i].maximum);
        }
        if (drawLag != 0.0f)
            xs[0] = 0.0f;

        const juce::Colour colour (argb);
        path.clear();
        // Outlines the band between the extremes by going right along the maxima and back along
        // the minima. Where both are equal the band has no area, and only the ribbons show the
        // trace.
        path.startNewSubPath (xs[0], yMax[0]);
        for (int i = 1; i < n; ++i)
            path.lineTo (xs[(size_t) i], yMax[(size_t) i]);
        for (int i = n - 1; i >= 0; --i)
            path.lineTo (xs[(size_t) i], yMin[(size_t) i]);
        path.closeSubPath();
        g.setColour (colour.withAlpha (envelopeAlpha));
        g.fillPath (path);

        // Half the line width, but at least 0.5: a width of 2 gives 1, and a width of 0.5 still
        // gives 0.5.
        const float h = std::max (style.lineWidth * 0.5f, 0.5f);
        // The wider, fainter glow goes first so that the solid line lies on top of it.
        g.setColour (colour.withAlpha (glowAlpha));
        strokeRibbon (g, yMax, glowWidth * h);
        strokeRibbon (g, yMin, glowWidth * h);
        g.setColour (colour);
        strokeRibbon (g, yMax, h);
        strokeRibbon (g, yMin, h);
    }

    // Fills a line as a closed shape. It reuses the path member, so a caller must have finished
    // drawing its own path before calling.
    void strokeRibbon (juce::Graphics& g, const std::vector<float>& ys, float thickness)
    {
        const int n = (int) xs.size();
        // Room for two vertices per point, one on each side of the line.
        ribbon.resize ((size_t) n * 2);
        const int vertices =
            buildLineStrip (xs.data(), ys.data(), n, thickness, ribbonFeather, ribbon.data(), (int) ribbon.size());
        if (vertices < 4)
            return;
        path.clear();
        path.startNewSubPath (ribbon[0].x, ribbon[0].y);
        // The strip alternates between the two sides, so even indices run along one edge and odd
        // ones return along the other. Six vertices are visited as 0, 2, 4, 5, 3, 1; taking them
        // in order would give a zigzag. The return walk relies on an even count.
        for (int v = 2; v < vertices; v += 2)
            path.lineTo (ribbon[(size_t) v].x, ribbon[(size_t) v].y);
        for (int v = vertices - 1; v >= 1; v -= 2)
            path.lineTo (ribbon[(size_t) v].x, ribbon[(size_t) v].y);
        path.closeSubPath();
        g.fillPath (path);
    }

    // juce::Timer
    void timerCallback() override { tick (juce::Time::getMillisecondCounterHiRes()); }

    // juce::AsyncUpdater: back to full rate at the first signal after silence.
    void handleAsyncUpdate() override
    {
        if (clock != nullptr)
        {
            // clockFps reads wantedFps, so it is raised before the clock refreshes.
            wantedFps = fullFps;
            clock->refreshClients();
        }
        else if (canvas != nullptr)
        {
            canvas->setIdleRate (false, true);
        }
    }

    Signature lastSignature;
    bool paintedOnce = false;
    int skipCount = 0;

    // Drawing scratch, kept between paints.
    std::vector<render::ScopeColumn> columns;
    std::vector<float> xs, yMin, yMax;
    std::vector<StripVertex> ribbon;
    juce::Path path;
};

//==============================================================================
ScopeView::ScopeView()
    : impl (std::make_unique<Impl> (*this))
{
    addAndMakeVisible (*impl);
    addComponentListener (impl.get());
}

ScopeView::~ScopeView()
{
    // The listener is the Impl itself, so it is taken off the list before it is destroyed.
    removeComponentListener (impl.get());
    impl.reset();
}

void ScopeView::prepare (double sampleRate, int maxBlock)
{
    impl->prepare (sampleRate, maxBlock);
}

void ScopeView::pushSamples (const float* first, const float* second, int count)
{
    impl->pushSamples (first, second, count);
}

void ScopeView::setActive (bool shouldBeActive)
{
    impl->setActive (shouldBeActive);
}
void ScopeView::setRenderClock (RenderClock* clock)
{
    impl->setRenderClock (clock);
}
void ScopeView::setWindowMs (float ms)
{
    impl->setWindowMs (ms);
}
float ScopeView::getWindowMs() const noexcept
{
    return impl->windowMs;
}

void ScopeView::setSpanMode (int mode)
{
    // Values outside 1 to 3 mean mode 0. Mode 3 is sync mode 2 with the window following the
    // detected period, so getSyncMode returns 2 for it and only isFollowingPeriod tells the two
    // apart.
    if (mode < 1 || mode > 3)
        mode = 0;
    impl->syncMode = mode == 3 ? 2 : mode;
    impl->followPeriod = mode == 3;
}

void ScopeView::setChannelMode (int mode)
{
    if (mode < 1 || mode > 3)
        mode = 0;
    // The requested mode is kept for getChannelMode, because mode 3 becomes channel mode 1 with
    // trigger source 1 and could not be told from the channel mode alone.
    impl->requestedChannelMode = mode;
    impl->channelMode = mode == 3 ? 1 : mode;
    impl->triggerSource = mode == 3 ? 1 : 0;
}

void ScopeView::setStyle (const Style& style)
{
    impl->style = style;
    impl->repaint();
}

void ScopeView::setRenderMode (int mode)
{
    // Only stores the mode. The canvas is created in activate and dropped in deactivate, whereas
    // paint and clockFps look at the mode whenever they run.
    impl->renderMode = mode;
}

void ScopeView::setGesturesEnabled (bool enabled)
{
    impl->gesturesEnabled = enabled;
    // Updates a canvas that already exists; one created later picks up the flag in activate.
    impl->applyGestureCallbacks();
}

void ScopeView::setCentreLineVisible (bool visible)
{
    impl->centreLine = visible;
    impl->refreshPlotArea();
}

void ScopeView::setGuideFlag (bool on)
{
    impl->guideFlag = on;
    impl->refreshPlotArea();
}

juce::Rectangle<float> ScopeView::getPlotArea() const noexcept
{
    return impl->plotArea;
}
float ScopeView::decibelsToY (float dB) const noexcept
{
    return impl->decibelsToY (dB);
}

bool ScopeView::isActive() const noexcept
{
    return impl->active;
}
bool ScopeView::isPrepared() const noexcept
{
    return impl->prepared;
}
double ScopeView::getSampleRate() const noexcept
{
    return impl->sampleRate;
}
int ScopeView::getMaxBlock() const noexcept
{
    return impl->maxBlock;
}
bool ScopeView::isSignalPresent() const noexcept
{
    return impl->signalPresent;
}
int ScopeView::getRenderMode() const noexcept
{
    return impl->renderMode;
}
int ScopeView::getSyncMode() const noexcept
{
    return impl->syncMode;
}
bool ScopeView::isFollowingPeriod() const noexcept
{
    return impl->followPeriod;
}
int ScopeView::getChannelMode() const noexcept
{
    return impl->requestedChannelMode;
}
int ScopeView::getTraceChannels() const noexcept
{
    return impl->channelMode;
}
int ScopeView::getTriggerSource() const noexcept
{
    return impl->triggerSource;
}
bool ScopeView::isCentreLineVisible() const noexcept
{
    return impl->centreLine;
}
bool ScopeView::isGuideFlagOn() const noexcept
{
    return impl->guideFlag;
}
bool ScopeView::areGesturesEnabled() const noexcept
{
    return impl->gesturesEnabled;
}
float ScopeView::getGainDb() const noexcept
{
    return impl->gainDb;
}
const ScopeView::Style& ScopeView::getStyle() const noexcept
{
    return impl->style;
}
float ScopeView::getEffectiveWindowMs() const noexcept
{
    return impl->effectiveWindowMs;
}
float ScopeView::getScrollLag() const noexcept
{
    // In columns, not milliseconds, and zero whenever smooth scrolling does not apply.
    return impl->lag;
}
int ScopeView::getPendingValues() const noexcept
{
    // Counts single values, so a waiting stereo frame counts as two.
    return impl->fifo.getNumReady();
}
juce::Component* ScopeView::getCanvas() const noexcept
{
    // Null while inactive and when activated in software mode.
    return impl->canvas.get();
}
void ScopeView::tickForTesting (double nowMs)
{
    // Takes the same path as a timer or clock tick, with the caller supplying the time.
    impl->tick (nowMs);
}

} // namespace scope::kit
