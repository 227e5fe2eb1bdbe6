/*
 * Draws one or two stereo streams as a glowing goniometer trace that fades with time. pushSamples
 * queues samples in a FIFO per channel; on a pacer frame, step fades the intensity grids, reads
 * the queue, picks one gain for both streams, stamps the beam along the points and turns the grids
 * into traceImage through colour tables. paint lays that picture over a cached background. Both
 * prepare and setActive (true) must have been called, in either order, before samples are accepted
 * and frames drawn. The outer class forwards to Impl, a child component that covers it.
 */
#include "scope/VectorscopeView.h"

#include "scope/FramePacer.h"

#include "scope/SampleUtilities.h"
#include "scope/SpectrumView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace scope::kit
{
namespace
{
    constexpr int framesPerSecond = 60;
    constexpr int widthCount = 11; // odd beam widths 1, 3 ... 21
    constexpr int tableSize = 1024;
    // 6 * 170.5 = 1023, the last table index. fillColourTable uses the same scale in reverse, so
    // the two must change together.
    constexpr float cellsPerTableStep = 170.5f; // the table spans intensities 0 to 6
    // Taken off each cell on each fade. Multiplying alone would leave a long tail of tiny values,
    // and the view could not go idle until they had died out.
    constexpr float fadeFloor = 0.0001f;

    // Each pass averages the taps with a copy of themselves shifted by one, so the result has
    // order + 1 taps that sum to 1: order 2 gives 0.25, 0.5, 0.25.
    std::vector<double> binomial (int order)
    {
        std::vector<double> taps{ 1.0 };
        for (int k = 0; k < order; ++k)
        {
            std::vector<double> next (taps.size() + 1, 0.0);
            for (size_t i = 0; i < taps.size(); ++i)
            {
                next[i] += taps[i] * 0.5;
                next[i + 1] += taps[i] * 0.5;
            }
            taps = std::move (next);
        }
        return taps;
    }

    // Neither input may be empty, as the output size is a + b - 1. Two inputs that each sum to 1
    // give an output that sums to 1.
    std::vector<double> convolve (const std::vector<double>& a, const std::vector<double>& b)
    {
        std::vector<double> out (a.size() + b.size() - 1, 0.0);
        for (size_t i = 0; i < a.size(); ++i)
            for (size_t j = 0; j < b.size(); ++j)
                out[i + j] += a[i] * b[j];
        return out;
    }

    // A soft profile of the given number of taps: binomial up to 9 taps, wider ones a box smoothed by
    // a binomial of order 8 (7 for the half-cell profiles, which are one tap shorter).
    std::vector<double> profileOfLength (int taps, int wideOrder)
    {
        if (taps <= 9)
            return binomial (taps - 1);
        // The convolution adds wideOrder taps to the box, so the result has exactly the requested
        // length: 21 taps with order 8 are a box of 13 widened by 8.
        const int box = taps - wideOrder;
        return convolve (std::vector<double> ((size_t) box, 1.0 / box), binomial (wideOrder));
    }

    // The one-dimensional beam profiles of one width: centred on a cell, or shifted by half a cell
    // towards the next one (tap 0 empty).
    struct BeamProfiles
    {
        int width = 1;
        std::array<float, 21> centred{};
        std::array<float, 21> shifted{};
        float brushFactor = 1.0f;
    };

    std::array<BeamProfiles, widthCount> makeProfiles()
    {
        std::array<BeamProfiles, widthCount> all{};
        for (int index = 0; index < widthCount; ++index)
        {
            auto& p = all[(size_t) index];
            p.width = 2 * index + 1;
            if (p.width == 1)
            {
                p.centred[0] = 1.0f;
                // A single tap cannot be split between two cells, so width 1 uses the same profile
                // in both positions and here tap 0 is not empty.
                p.shifted[0] = 1.0f;
            }
            else
            {
                const auto centred = profileOfLength (p.width, 8);
                const auto shifted = p.width <= 9 ? binomial (p.width - 2) : profileOfLength (p.width - 1, 7);
                for (size_t i = 0; i < centred.size(); ++i)
                    p.centred[i] = (float) centred[i];
                // The half-cell profile has one tap fewer and starts at tap 1, which moves its
                // middle half a cell on: width 3 gives 0, 0.5, 0.5 against 0.25, 0.5, 0.25 when
                // centred.
                for (size_t i = 0; i < shifted.size(); ++i)
                    p.shifted[i + 1] = (float) shifted[i];
            }
            // Scales the centre tap to one half, so a wide brush does not get dimmer as its energy
            // spreads: width 3 has a centre tap of 0.5 and factor 1, width 5 has 0.375 and about
            // 1.33, width 21 has 1/13 and 6.5.
            p.brushFactor = 1.0f / (2.0f * p.centred[(size_t) (p.width / 2)]);
        }
        return all;
    }

    const std::array<BeamProfiles, widthCount>& beamProfiles()
    {
        // Built on the first call and shared by all views after that; the profiles depend on
        // nothing but the width.
        static const auto profiles = makeProfiles();
        return profiles;
    }

    juce::uint8 channelByte (double v)
    {
        return (juce::uint8) std::clamp ((int) std::round (v), 0, 255);
    }

    // The queue, working memory, intensity grid and colour table of one stream. The scratch
    // vectors and points share one capacity, and ready() relies on that to keep a frame's reads
    // inside them.
    struct StreamBuffers
    {
        SampleFifo left;
        SampleFifo right;
        std::vector<float> leftScratch;
        std::vector<float> rightScratch;
        std::vector<juce::Point<float>> points;
        std::vector<float> grid;
        std::array<juce::PixelARGB, tableSize> colourTable{};

        void drain()
        {
            for (auto* fifo : { &left, &right })
            {
                float sink[256];
                // The inner break ends the loop if a read yields nothing although samples are
                // reported, which would otherwise spin for good.
                while (fifo->getNumReady() > 0)
                    if (fifo->read (sink, (int) std::size (sink)) <= 0)
                        break;
            }
        }

        void sizeBuffers (int capacity)
        {
            left.setSize (capacity);
            right.setSize (capacity);
            leftScratch.assign ((size_t) capacity, 0.0f);
            rightScratch.assign ((size_t) capacity, 0.0f);
            points.assign ((size_t) capacity, {});
        }

        // Taking the smallest count keeps left and right paired when one FIFO is ahead, and never
        // asks for more than the scratch holds. After release() the scratch is empty, so this is
        // 0.
        int ready() const { return std::min ({ left.getNumReady(), right.getNumReady(), (int) leftScratch.size() }); }

        void releaseGrid() { std::vector<float>().swap (grid); }

        // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
        // The FIFOs are left as they are.
        void release()
        {
            releaseGrid();
            std::vector<float>().swap (leftScratch);
            std::vector<float>().swap (rightScratch);
            std::vector<juce::Point<float>>().swap (points);
        }
    };

    float largestRadius (const std::vector<juce::Point<float>>& points, int count)
    {
        float peak = 0.0f;
        for (int i = 0; i < count; ++i)
            peak = std::max (peak, std::hypot (points[(size_t) i].x, points[(size_t) i].y));
        return peak;
    }
} // namespace

// The working component behind VectorscopeView. It fills its owner, follows the owner's size as a
// listener and ignores the mouse, so clicks reach the owner.
class VectorscopeView::Impl final : public juce::Component, private juce::ComponentListener
{
public:
    explicit Impl (VectorscopeView& ownerView)
        : owner (ownerView)
    {
        setInterceptsMouseClicks (false, false);
    }

    ~Impl() override = default;

    void prepare (double rate, int block)
    {
        sampleRate = rate > 0.0 ? rate : 44100.0;
        maxBlock = block < 2 ? 1 : block;
        // Room for a quarter of a second or four blocks, whichever is more: 48000 Hz with blocks
        // of 512 gives 12000 rather than 2048 samples.
        fifoCapacity = std::max ((int) (sampleRate * 0.25), 4 * maxBlock);
        streams[0].sizeBuffers (fifoCapacity);
        if (secondEnabled)
            streams[1].sizeBuffers (fifoCapacity);
        autoGain.level = 1.0f;
        prepared = true;
        // Needed when the view was activated first, because setActive skips its own layout until
        // prepared is set.
        layout();
    }

    void pushSamples (int stream, const float* left, const float* right, int count)
    {
        if (!prepared || !accepting || count <= 0 || stream < 0 || stream > 1)
            return;
        if (stream == 1 && !acceptingSecond)
            return;
        auto& buffers = streams[(size_t) stream];
        if (left != nullptr)
            buffers.left.write (left, count);
        // A missing right channel is fed from the left, so a mono source still fills both FIFOs
        // and ready() can pair them.
        if (const float* r = right != nullptr ? right : left)
            buffers.right.write (r, count);
    }

    void setActive (bool shouldBeActive)
    {
        if (shouldBeActive == active)
            return;
        active = shouldBeActive;
        if (active)
        {
            // An old backlog would draw a burst of stale signal.
            streams[0].drain();
            if (secondEnabled)
                streams[1].drain();
            accepting = true;
            pacer.setRunning (true);
            if (prepared)
                layout();
            return;
        }
        accepting = false;
        pacer.setRunning (false);
        traceImage = {};
        streams[0].releaseGrid();
        streams[1].releaseGrid();
        // A size of 0 makes step return early and makes the next layout() see a changed size,
        // which is what allocates the released grids and the picture again.
        gridSize = 0;
        empty = true;
        backgroundImage = {};
        // Without the background image paint falls back to a plain fill, whose colour may be
        // translucent, so the component may no longer claim to be opaque.
        setOpaque (false);
    }

    void setRenderClock (RenderClock* newClock) { pacer.setClock (newClock); }

    void setStyle (const Style& newStyle)
    {
        style = newStyle;
        // This changes the tables only; the trace picture takes the new colours when step next
        // renders it.
        rebuildColourTables();
        rebuildBackground();
        repaint();
    }

    void setDecay (float seconds)
    {
        // NaN is refused first because clamp would pass it through. Infinities do end up at a
        // limit.
        if (!std::isnan (seconds))
            decaySeconds = std::clamp (seconds, 0.01f, 10.0f);
    }

    void setBrightness (float value)
    {
        if (std::isnan (value))
            return;
        brightness = std::clamp (value, 0.25f, 4.0f);
        rebuildColourTables();
    }

    void setContrast (float value)
    {
        // Unlike brightness, a value out of range is not clamped but replaced by 1: 5 gives a
        // contrast of 1, while a brightness of 5 gives 4.
        contrast = std::isfinite (value) && value >= 0.25f && value <= 4.0f ? value : 1.0f;
        rebuildColourTables();
    }

    void setBeamWidth (float pixels)
    {
        int width = 3;
        // Rounds to the nearest odd width: 4 lies between 3 and 5 and gives ceil (1.0) = 1, so 3,
        // while 4.5 gives ceil (1.25) = 2, so 5. Anything outside 1 to 21 keeps the default of 3.
        if (std::isfinite (pixels) && pixels >= 1.0f && pixels <= 21.0f)
            width = 2 * (int) std::ceil ((pixels - 1.0f) * 0.5f - 0.5f) + 1; // a tie goes to the smaller
        beamIndex = (width - 1) / 2;
        repaint();
    }

    void setBrush (bool shouldBrush)
    {
        brush = shouldBrush;
        repaint();
    }

    void setSecondStream (bool enabled)
    {
        if (enabled == secondEnabled)
            return;
        auto& second = streams[1];
        if (enabled)
        {
            // Set before the calls below, because rebuildColourTables skips the second table while
            // this is false. acceptingSecond comes last, once the buffers exist and are drained;
            // switching off clears it first.
            secondEnabled = true;
            if (prepared)
                second.sizeBuffers (fifoCapacity);
            if (gridSize > 0)
                second.grid.assign ((size_t) (gridSize * gridSize), 0.0f);
            rebuildColourTables();
            second.drain();
            acceptingSecond = true;
        }
        else
        {
            acceptingSecond = false;
            secondEnabled = false;
            second.drain();
            second.release();
            // The next frame renders stream 0 alone.
            empty = false;
            // step has two early exits. empty = false passes the first and this flag the second,
            // so the picture is rendered again without the second trace even when stream 0 is
            // silent and dark.
            pendingRedraw = true;
        }
        repaint();
    }

    bool hasSecondStream() const { return secondEnabled; }

    // One frame: fade, take the new samples, draw them and render the picture. True when the plot
    // square needs a repaint.
    bool step (double elapsedMs)
    {
        if (!prepared || !active || gridSize < 1)
            return false;
        auto& a = streams[0];
        auto& b = streams[1];
        const int nA = a.ready();
        const int nB = secondEnabled ? b.ready() : 0;
        // Nothing is lit and nothing has arrived, so the frame costs almost nothing and leaves the
        // picture as it is.
        if (empty && nA < 1 && nB < 1)
        {
            repaintPlot = false;
            return false;
        }

        // The coefficient depends on the elapsed time, so the trace fades at about the same speed
        // at any frame rate: 16.7 ms at 1.2 s gives exp (-0.0139), about 0.986. Fading comes
        // before drawing, so new samples show at full strength.
        const auto f = (float) smoothingCoefficient (elapsedMs, decaySeconds);
        int lit = fade (a.grid, f);
        if (secondEnabled)
            lit += fade (b.grid, f);

        const auto take = [] (StreamBuffers& s, int n)
        {
            if (n < 1)
                return;
            s.left.read (s.leftScratch.data(), n);
            s.right.read (s.rightScratch.data(), n);
            // This pass uses a gain of 1 just to measure the radius. The samples stay in the
            // scratch, and drawStream converts them again with the gain found below.
            rotateToGoniometer (s.leftScratch.data(), s.rightScratch.data(), n, 1.0f, s.points.data());
        };
        take (a, nA);
        take (b, nB);

        // The louder stream sets the gain for both, so their sizes stay comparable.
        const juce::Point<float>* loudest = nullptr;
        int loudestCount = 0;
        if (nA >= 1 && nB >= 1)
        {
            const bool second = largestRadius (b.points, nB) > largestRadius (a.points, nA);
            loudest = second ? b.points.data() : a.points.data();
            loudestCount = second ? nB : nA;
        }
        else if (nA >= 1 || nB >= 1)
        {
            loudest = nA >= 1 ? a.points.data() : b.points.data();
            loudestCount = nA >= 1 ? nA : nB;
        }
        // Called on silent frames as well, with a count of 0, so the gain is also told about time
        // that passes without samples.
        const float gain = autoGain.update (loudest, loudestCount, elapsedMs);

        bool drew = false;
        if (nA >= 1)
            drew = drawStream (a, nA, gain) || drew;
        // The call stands before the ||, as the other order would skip drawing the second stream
        // whenever the first had drawn.
        if (nB >= 1)
            drew = drawStream (b, nB, gain) || drew;
        if (drew)
            empty = false;

        if (!drew && lit == 0)
        {
            empty = true;
            // pendingRedraw is still set from the last lit frame, so the first dark frame goes on
            // to render a cleared picture; the one after it returns here.
            if (!pendingRedraw)
            {
                repaintPlot = false;
                return false;
            }
        }

        renderImage();

        // Once the grids have just become empty, one more repaint shows the faded picture.
        pendingRedraw = drew || lit > 0;
        repaintPlot = true;
        return true;
    }

    void paint (juce::Graphics& g) override
    {
        if (backgroundImage.isValid())
            g.drawImageAt (backgroundImage, 0, 0);
        else
            g.fillAll (juce::Colour (style.background));
        // The picture is one pixel per grid cell and is drawn unscaled at a whole pixel position,
        // which keeps the beam sharp.
        if (prepared && plotSide >= 4.0f && traceImage.isValid())
            g.drawImageAt (traceImage, (int) std::round (plotX), (int) std::round (plotY));
    }

    void resized() override { layout(); }

private:
    friend class VectorscopeView;

    static int fade (std::vector<float>& grid, float f)
    {
        int lit = 0;
        for (auto& cell : grid)
        {
            const float v = cell * f - fadeFloor;
            // Catches negative results and denormal numbers alike, so a dying cell becomes exactly
            // 0 and drops out of the lit count that lets the view go idle.
            cell = v < std::numeric_limits<float>::min() ? 0.0f : v;
            lit += cell > 0.0f ? 1 : 0;
        }
        return lit;
    }

    bool drawStream (StreamBuffers& s, int count, float gain)
    {
        if (s.grid.empty() || gridSize < 1 || count < 1)
            return false;
        // Overwrites the points that step measured at unit gain, so this must run after the gain
        // has been chosen.
        rotateToGoniometer (s.leftScratch.data(), s.rightScratch.data(), count, gain, s.points.data());
        const auto& profiles = beamProfiles()[(size_t) beamIndex];
        const float weight = 0.7f * (brush ? profiles.brushFactor : 1.0f);
        const float half = (float) gridSize * 0.5f;
        // Every segment deposits about the same energy whatever its length: slow movements glow.
        for (int i = 1; i < count; ++i)
        {
            const auto p0 = s.points[(size_t) (i - 1)];
            const auto p1 = s.points[(size_t) i];
            // Maps -1..1 to grid cells with y pointing up: on a grid of 200 the point (0.5, 0.5)
            // lands on row 50, column 150, and y = 1 on row 0.
            const float r0 = half - half * p0.y, c0 = half * p0.x + half;
            const float r1 = half - half * p1.y, c1 = half * p1.x + half;
            const float length = std::hypot (r1 - r0, c1 - c0);
            // drawSegment places about one stamp per cell of length, so the weight is divided by
            // the length: 10 cells get 10 stamps of 0.07, a segment of up to one cell a single
            // stamp of 0.7.
            drawSegment (s.grid, r0, c0, r1, c1, weight * std::min (1.0f, 1.0f / std::max (length, 1.0f)), profiles);
        }
        return true;
    }

    void drawSegment (std::vector<float>& grid, float r0, float c0, float r1, float c1, float q,
                      const BeamProfiles& profiles) const
    {
        const int width = profiles.width;
        const int centre = width / 2;
        const int stamps = std::max (1, (int) std::round (std::hypot (r1 - r0, c1 - c0)));
        for (int s = 0; s < stamps; ++s)
        {
            // Stamps sit in the middle of equal parts, not on the ends, so the point shared by two
            // segments is not stamped twice.
            const float t = ((float) s + 0.5f) / (float) stamps;
            const float row = r0 + t * (r1 - r0);
            const float column = c0 + t * (c1 - c0);
            const float rowCell = std::floor (row);
            const float columnCell = std::floor (column);
            // Picks the beam position to the nearest half cell. Row 10.7 with width 3 takes the
            // shifted profile from top = 9, whose two taps fall on rows 10 and 11; row 10.2 takes
            // the centred one around row 10.
            const auto& rowProfile = row - rowCell >= 0.5f ? profiles.shifted : profiles.centred;
            const auto& columnProfile = column - columnCell >= 0.5f ? profiles.shifted : profiles.centred;
            const int top = (int) rowCell - centre;
            const int left = (int) columnCell - centre;
            for (int i = 0; i < width; ++i)
            {
                const int r = top + i;
                // Points may lie outside the plot, so rows here and columns below are clipped cell
                // by cell. The zero test also skips the empty first tap of a shifted profile.
                if (r < 0 || r >= gridSize || rowProfile[(size_t) i] == 0.0f)
                    continue;
                float* line = grid.data() + (size_t) r * (size_t) gridSize;
                const float rowWeight = q * rowProfile[(size_t) i];
                for (int j = 0; j < width; ++j)
                {
                    const int c = left + j;
                    if (c >= 0 && c < gridSize)
                        line[c] += rowWeight * columnProfile[(size_t) j];
                }
            }
        }
    }

    // Intensities add up without limit where the trace crosses itself; everything from 6 upwards
    // shares the last entry.
    static int tableIndex (float v) { return std::clamp ((int) (v * cellsPerTableStep), 0, tableSize - 1); }

    // Rewrites every pixel, so the old content of the picture does not matter. It relies on
    // layout() giving the picture and the grids the same side length.
    void renderImage()
    {
        const auto& a = streams[0];
        const auto& b = streams[1];
        if (!traceImage.isValid() || a.grid.empty())
            return;
        const bool both = secondEnabled && !b.grid.empty();
        juce::Image::BitmapData data (traceImage, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < gridSize; ++row)
        {
            auto* pixels = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (row));
            const float* cellsA = a.grid.data() + (size_t) row * (size_t) gridSize;
            if (!both)
            {
                for (int column = 0; column < gridSize; ++column)
                    pixels[column] = a.colourTable[(size_t) tableIndex (cellsA[column])];
                continue;
            }
            const float* cellsB = b.grid.data() + (size_t) row * (size_t) gridSize;
            for (int column = 0; column < gridSize; ++column)
            {
                const auto& pa = a.colourTable[(size_t) tableIndex (cellsA[column])];
                const auto& pb = b.colourTable[(size_t) tableIndex (cellsB[column])];
                // Adds the two traces like light. The entries are premultiplied, with no colour
                // channel above alpha, and clipping each sum at 255 keeps that true.
                pixels[column] = juce::PixelARGB ((juce::uint8) std::min (255, pa.getAlpha() + pb.getAlpha()),
                                                  (juce::uint8) std::min (255, pa.getRed() + pb.getRed()),
                                                  (juce::uint8) std::min (255, pa.getGreen() + pb.getGreen()),
                                                  (juce::uint8) std::min (255, pa.getBlue() + pb.getBlue()));
            }
        }
    }

    void layout()
    {
        const auto bounds = getLocalBounds().toFloat();
        plotSide = std::min (bounds.getWidth(), bounds.getHeight());
        plotX = bounds.getX() + bounds.getWidth() / 2.0f - plotSide / 2.0f;
        plotY = bounds.getY() + bounds.getHeight() / 2.0f - plotSide / 2.0f;
        const int g = std::max (1, (int) plotSide);
        // The grids are cleared when the side changes, as old cells would land in the wrong place.
        // A bare change of the longer edge keeps the trace: 400 x 300 and 500 x 300 both have a
        // side of 300, with plotX at 50 and 100.
        if (g != gridSize)
        {
            gridSize = g;
            traceImage = juce::Image (juce::Image::ARGB, g, g, true);
            streams[0].grid.assign ((size_t) (g * g), 0.0f);
            if (secondEnabled)
                streams[1].grid.assign ((size_t) (g * g), 0.0f);
        }
        // Runs even when the grid size is unchanged, since the background covers the whole
        // component and not just the square.
        rebuildColourTables();
        rebuildBackground();
    }

    void fillColourTable (StreamBuffers& s, juce::uint32 trace) const
    {
        const auto colour = juce::Colour (trace);
        for (int i = 0; i < tableSize; ++i)
        {
            const double d = i * 6.0 / 1023.0 * brightness;
            // A film-like curve: intensity 2 at brightness and contrast 1 gives 1 - exp (-2),
            // about 0.865, so alpha 220. Entry 0 is fully transparent at any setting, which is why
            // dark cells show the background.
            const double e = std::pow (1.0 - std::exp (-d), (double) contrast);
            double r = colour.getRed(), g = colour.getGreen(), b = colour.getBlue();
            if (d > 2.0)
            {
                // The bright core of the beam turns white.
                const double t = std::clamp ((d - 2.0) * 0.25, 0.0, 1.0);
                r += (255.0 - r) * t;
                g += (255.0 - g) * t;
                b += (255.0 - b) * t;
            }
            // Colour is multiplied by the same e as alpha because PixelARGB holds premultiplied
            // values. The alpha of the style's trace colour is not used.
            s.colourTable[(size_t) i] = juce::PixelARGB (channelByte (e * 255.0), channelByte (r * e),
                                                         channelByte (g * e), channelByte (b * e));
        }
    }

    void rebuildColourTables()
    {
        // The second table is skipped while that stream is off, so setSecondStream has to call
        // this when it switches the stream on.
        fillColourTable (streams[0], style.traceA);
        if (secondEnabled)
            fillColourTable (streams[1], style.traceB);
    }

    // Paints all that stays still between frames into one image, so a frame costs an image copy
    // instead of lines and gradients. It must run again after a change of size or style.
    void rebuildBackground()
    {
        const int w = getWidth(), h = getHeight();
        if (w <= 0 || h <= 0)
        {
            backgroundImage = {};
            setOpaque (false);
            return;
        }
        backgroundImage = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (backgroundImage);
        g.fillAll (juce::Colour (style.background));

        const auto gridColour = juce::Colour (style.grid);
        g.setColour (gridColour);
        g.drawLine (plotX, plotY, plotX + plotSide, plotY + plotSide, 1.0f);
        g.drawLine (plotX, plotY + plotSide, plotX + plotSide, plotY, 1.0f);
        const int midX = (int) (plotX + plotSide / 2.0f);
        const int midY = (int) (plotY + plotSide / 2.0f);
        g.drawVerticalLine (midX, plotY, plotY + plotSide);
        g.drawHorizontalLine (midY, plotX, plotX + plotSide);
        const float inner = std::max (plotSide - 2.0f, 0.0f);
        g.drawEllipse (plotX + 1.0f, plotY + 1.0f, inner, inner, 1.0f);

        const juce::Point<float> centre ((float) w / 2.0f, (float) h / 2.0f);
        const float radius = 0.75f * (float) std::max (w, h);
        juce::ColourGradient vignette (juce::Colours::transparentBlack, centre, juce::Colour (0x08000000u),
                                       centre.translated (radius, 0.0f), true);
        // Keeps the inner 60 percent clear: at 400 x 300 the radius is 300, so the faint darkening
        // starts 180 pixels from the centre.
        vignette.addColour (0.6, juce::Colours::transparentBlack);
        g.setGradientFill (vignette);
        g.fillAll();

        if (plotSide >= 4.0f)
        {
            const float outline = std::max (plotSide - 1.0f, 0.0f);
            g.setColour (gridColour.withMultipliedAlpha (0.6f));
            g.drawRect (plotX + 0.5f, plotY + 0.5f, outline, outline, 1.0f);
        }
        // An opaque component lets JUCE skip what lies behind it, so this holds only when the
        // background colour has full alpha.
        setOpaque (juce::Colour (style.background).isOpaque());
    }

    // The surroundings of the square come from the cached background and do not change from frame
    // to frame.
    void repaintPlotSquare() { repaint (juce::Rectangle<float> (plotX, plotY, plotSide, plotSide).toNearestInt()); }

    void frame (double elapsedMs)
    {
        if (step (elapsedMs))
            repaintPlotSquare();
    }

    void componentMovedOrResized (juce::Component& component, bool, bool) override
    {
        if (&component == &owner)
            setBounds (owner.getLocalBounds());
    }

    VectorscopeView& owner;

    std::array<StreamBuffers, 2> streams;
    VectorAutoGain autoGain{ 1.0f, 0.05f, 2.0f, true };

    float decaySeconds = 1.2f;
    float brightness = 1.0f;
    float contrast = 1.0f;
    // An index into the profiles, not a width: 1 stands for 3 pixels, the same default
    // setBeamWidth falls back to.
    int beamIndex = 1;
    bool brush = false;
    Style style;

    double sampleRate = 44100.0;
    int maxBlock = 1;
    int fifoCapacity = 0;
    bool prepared = false;
    bool active = false;
    bool accepting = false;
    bool acceptingSecond = false;
    bool secondEnabled = false;
    // The side of the grids and the picture in cells; 0 means that none are allocated.
    int gridSize = 0;
    float plotX = 0.0f;
    float plotY = 0.0f;
    float plotSide = 0.0f;
    juce::Image traceImage;
    juce::Image backgroundImage;
    // Tells step that the grids hold no light and the picture is up to date, so it can return
    // until samples arrive.
    bool empty = true;
    bool pendingRedraw = false;
    bool repaintPlot = false;
    // Last, so no frame arrives while the members above are being destroyed.
    FramePacer pacer{ owner, framesPerSecond, [this] (double elapsedMs) { frame (elapsedMs); } };
};

VectorscopeView::VectorscopeView()
    : impl (std::make_unique<Impl> (*this))
{
    addAndMakeVisible (*impl);
    addComponentListener (impl.get());
    // The listener reports later changes only, so the bounds of this moment are applied by hand.
    impl->setBounds (getLocalBounds());
}

VectorscopeView::~VectorscopeView()
{
    // The component must drop its pointer to the listener before Impl goes. Impl is then destroyed
    // here while the owner, to which it and its pacer refer, is still whole.
    removeComponentListener (impl.get());
    impl.reset();
}

void VectorscopeView::prepare (double sampleRate, int maxBlock)
{
    impl->prepare (sampleRate, maxBlock);
}

void VectorscopeView::pushSamples (int stream, const float* left, const float* right, int count)
{
    impl->pushSamples (stream, left, right, count);
}

void VectorscopeView::pushSamples (const float* left, const float* right, int count)
{
    impl->pushSamples (0, left, right, count);
}

void VectorscopeView::setActive (bool shouldBeActive)
{
    impl->setActive (shouldBeActive);
}
void VectorscopeView::setRenderClock (RenderClock* clock)
{
    impl->setRenderClock (clock);
}
void VectorscopeView::setStyle (const Style& style)
{
    impl->setStyle (style);
}
void VectorscopeView::setDecay (float seconds)
{
    impl->setDecay (seconds);
}
void VectorscopeView::setBrightness (float brightness)
{
    impl->setBrightness (brightness);
}
void VectorscopeView::setContrast (float contrast)
{
    impl->setContrast (contrast);
}
void VectorscopeView::setBeamWidth (float pixels)
{
    impl->setBeamWidth (pixels);
}
void VectorscopeView::setBrush (bool brush)
{
    impl->setBrush (brush);
}
void VectorscopeView::setSecondStream (bool enabled)
{
    impl->setSecondStream (enabled);
}
bool VectorscopeView::hasSecondStream() const
{
    return impl->hasSecondStream();
}

// Reports the values in force after clamping and fallback, with the beam index turned back into a
// width: index 1 gives 3.
VectorscopeView::Settings VectorscopeView::settingsForTesting() const
{
    return { impl->decaySeconds, impl->brightness, impl->contrast, 2 * impl->beamIndex + 1, impl->brush };
}

juce::Rectangle<float> VectorscopeView::plotSquareForTesting() const
{
    return { impl->plotX, impl->plotY, impl->plotSide, impl->plotSide };
}

int VectorscopeView::gridSizeForTesting() const
{
    return impl->gridSize;
}

// Rows follow one another, gridSize cells each. The pointer is null for a stream other than 0 or 1
// or without a grid, and stops being valid when a resize, deactivation or switching off the second
// stream replaces or frees that grid.
const float* VectorscopeView::gridForTesting (int stream) const
{
    if (stream < 0 || stream > 1 || impl->streams[(size_t) stream].grid.empty())
        return nullptr;
    return impl->streams[(size_t) stream].grid.data();
}

} // namespace scope::kit
