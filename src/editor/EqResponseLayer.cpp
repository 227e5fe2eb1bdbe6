/*
 * Draws EQ response curves through two caches, one of paths and one of pixels. A key is built from
 * the frame and the source; when it differs from the last one, the ghosts, the sister curve, the
 * edited curve and the dashed path are made again, in that order, and the image is marked stale. A
 * stale image, or one whose place or pixel size no longer fits, is redrawn by paintLayer before it
 * is shown. The path builders share one frequency buffer, so the order matters.
 */
#include "editor/EqResponseLayer.h"

#include "editor/DrawingRoutines.h"
#include "scope/SpectrumView.h"
#include "state/TuneKeys.h"

#include <cmath>

namespace shaper::ui
{

namespace
{
    constexpr juce::uint8 zeroLineAlpha = 36;
    constexpr juce::uint8 ghostGlowAlpha = 23;
    constexpr juce::uint8 ghostCoreAlpha = 51;
    constexpr juce::uint8 scaleTickAlpha = 31;
    constexpr juce::uint8 scaleTextAlpha = 166;
    constexpr juce::uint8 captionAlpha = 217;
    constexpr juce::uint8 sisterGlowAlpha = 46;
    constexpr juce::uint8 sisterCoreAlpha = 122;
    constexpr juce::uint8 dashedAlpha = 191;
    constexpr float analyserFloorPerRange = -72.0f / 30.0f;

    // A float holds whole numbers exactly up to 24 bits, so a 32-bit value is stored as two 16-bit
    // halves: 0xff123456 becomes 13398 and 65298. Cast whole, it would round to a multiple of 256,
    // and close colours or revisions could compare as equal.
    void pushHalves (std::vector<float>& out, juce::uint32 value)
    {
        out.push_back ((float) (value & 0xffffu));
        out.push_back ((float) (value >> 16));
    }

    // The frame's own mapping wins and its result is used as it comes. The fallback is linear
    // around the plot's middle: height 240 and range 12 give 10 per dB, so +6 dB lies 60 above the
    // centre and +20 dB is held at the top edge.
    float yOf (const EqResponseLayer::Frame& frame, float db)
    {
        if (frame.dbToY)
            return frame.dbToY (db);
        const auto& plot = frame.plot;
        const float perDb = plot.getHeight() / (2.0f * frame.dbRange);
        return juce::jlimit (plot.getY(), plot.getBottom(), plot.getCentreY() - perDb * db);
    }

    void strokeSoft (juce::Graphics& g, const juce::Path& path, juce::Colour colour, juce::uint8 glowAlpha,
                     juce::uint8 coreAlpha, float coreWidth)
    {
        g.setColour (colour.withAlpha (glowAlpha));
        g.strokePath (path, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (colour.withAlpha (coreAlpha));
        g.strokePath (path,
                      juce::PathStrokeType (coreWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

juce::Colour EqResponseLayer::editedColour (const Frame& frame) noexcept
{
    return isStage (frame.target) && frame.pre ? frame.preEq : frame.accent;
}

// The two sides of a stage swap colours when pre flips. A detail filter has no sister curve, so
// its answer is just the edited colour.
juce::Colour EqResponseLayer::sisterColour (const Frame& frame) noexcept
{
    if (!isStage (frame.target))
        return editedColour (frame);
    return frame.pre ? frame.accent : frame.preEq;
}

juce::Colour EqResponseLayer::ghostColour (const Frame& frame) noexcept
{
    return isStage (frame.target) && frame.pre ? frame.preEq : frame.accent;
}

std::vector<int> EqResponseLayer::rightScaleValues (float dbRange)
{
    const int step = dbRange >= 20.0f ? 10 : dbRange >= 10.0f ? 5 : dbRange >= 4.0f ? 2 : 1;
    // Range 12 has step 5 and top 2, giving 10, 5, 0, -5, -10. The small addition keeps a quotient
    // that rounding left just under a whole number from losing the outermost label.
    const int top = (int) std::floor (dbRange / (float) step + 0.001f);
    std::vector<int> out;
    for (int k = top; k >= -top; --k)
        out.push_back (k * step);
    return out;
}

std::vector<int> EqResponseLayer::leftScaleLevels (float dbRange)
{
    const float floor = dbRange * analyserFloorPerRange;
    std::vector<int> out;
    // Range 12 puts the floor at -28.8, so the levels are 0 and -24; range 30 goes down to -72.
    for (int level = 0; (float) level >= floor; level -= 24)
        out.push_back (level);
    return out;
}

const eqkit::Engine* EqResponseLayer::engineFor (int target, bool pre, Source& source)
{
    return isStage (target) ? source.engineOf (target, pre) : nullptr;
}

void EqResponseLayer::addNodes (std::vector<float>& out, int target, bool pre, Source& source)
{
    std::array<eqresponse::NodeFigures, maxNodes> nodes{};
    // The source writes straight into this buffer, so it must not write more than maxNodes
    // entries. The clamp bounds the loop below, and a negative count adds nothing.
    const int count = juce::jlimit (0, maxNodes, source.nodeFigures (target, pre, nodes.data()));
    for (int i = 0; i < count; ++i)
    {
        out.push_back (nodes[(size_t) i].gain);
        out.push_back (nodes[(size_t) i].freq);
        out.push_back (nodes[(size_t) i].q);
    }
}

void EqResponseLayer::addRevision (std::vector<float>& out, int target, bool pre, Source& source)
{
    const auto* engine = engineFor (target, pre, source);
    pushHalves (out, engine != nullptr ? (juce::uint32) engine->revision() : 0u);
}

void EqResponseLayer::buildKey (const Frame& frame, Source& source, std::vector<float>& out)
{
    out.clear();
    const auto& plot = frame.plot;
    // For a stage whose sides report 12 nodes each, the key has 508 values: 7 here, 6 for the
    // colours, 468 for the nodes, 1 for the side and 26 for the revisions.
    out.insert (out.end(), { plot.getX(), plot.getY(), plot.getWidth(), plot.getHeight(), (float) frame.target,
                             (float) frame.sampleRate, frame.dbRange });
    for (const auto colour : { frame.accent, frame.accent2, frame.preEq })
        pushHalves (out, colour.getARGB());

    const bool stage = isStage (frame.target);
    const bool pre = stage && frame.pre;
    // A stage is drawn with the other stages, targets 0 to 11, and a detail filter with its
    // partner, targets 12 and 13. rebuildIfNeeded walks the same span; if the two drifted apart, a
    // ghost could change without a rebuild.
    const int first = stage ? 0 : stages;
    const int end = stage ? stages : targets;
    for (int t = first; t < end; ++t)
        addNodes (out, t, pre, source);
    // The loop took one side of each stage. The edited stage's other side is the sister curve and
    // needs its own entries.
    if (stage)
        addNodes (out, frame.target, !pre, source);
    out.push_back (pre ? 1.0f : 0.0f);
    // The revisions come last: asking for an engine first gives it the current node values.
    for (int t = first; t < end; ++t)
        addRevision (out, t, pre, source);
    if (stage)
        addRevision (out, frame.target, !pre, source);
}

// The frequencies and values buffers are members that each call with a view overwrites, so
// lastFrequencies describes the edited curve only until someone calls this again.
juce::Path EqResponseLayer::responsePath (const Frame& frame, Source& source, int target, bool pre, int steps)
{
    juce::Path path;
    if (frame.view == nullptr)
        return path;
    std::array<eqresponse::NodeFigures, maxNodes> nodes{};
    const int count = juce::jlimit (0, maxNodes, source.nodeFigures (target, pre, nodes.data()));
    eqresponse::sampleFrequencies (frame.view, frame.plot, steps, nodes.data(), count, frequencies);
    // The number of samples is known only now: 200 steps give 201 even points, and each active
    // node adds up to 19 more.
    values.resize (frequencies.size());
    eqresponse::summedResponseDb (engineFor (target, pre, source), nodes.data(), count, frame.sampleRate,
                                  frequencies.data(), values.data(), (int) values.size());
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const juce::Point<float> at (frame.view->frequencyToX (frequencies[i]), yOf (frame, values[i]));
        if (i == 0)
            path.startNewSubPath (at);
        else
            path.lineTo (at);
    }
    return path;
}

bool EqResponseLayer::rebuildIfNeeded (const Frame& frame, Source& source)
{
    // The new key is built beside the old one for comparison. At the first call the old key is
    // empty and the new one is not, so the curves get built.
    buildKey (frame, source, nextKey);
    if (nextKey == key)
        return false;

    const bool stage = isStage (frame.target);
    const bool pre = stage && frame.pre;
    const auto hasActive = [&] (int target, bool side)
    {
        std::array<eqresponse::NodeFigures, maxNodes> nodes{};
        const int count = juce::jlimit (0, maxNodes, source.nodeFigures (target, side, nodes.data()));
        for (int i = 0; i < count; ++i)
            if (eqresponse::isActive (nodes[(size_t) i]))
                return true;
        return false;
    };

    shown.fill (false);
    const int first = stage ? 0 : stages;
    const int end = stage ? stages : targets;
    // All ghosts are cleared, not just the span drawn below, because a switch between a stage and
    // a detail filter would leave the other group's old paths behind.
    for (int t = 0; t < targets; ++t)
        ghosts[(size_t) t].clear();
    for (int t = first; t < end; ++t)
    {
        if (t == frame.target)
            continue;
        shown[(size_t) t] = hasActive (t, pre);
        if (shown[(size_t) t])
            ghosts[(size_t) t] = responsePath (frame, source, t, pre, ghostSteps);
    }

    // While the PRE EQ is edited the POST EQ is always drawn as its ghost, flat or not: the PRE
    // chip promises it, and the POST EQ is what the curve's output goes through. The other way
    // round the PRE EQ shows only when it does something, so the 0 dB line stays clear by default.
    const bool sisterShown = stage && (pre || hasActive (frame.target, !pre));
    curves.resize (sisterShown ? 2 : 1);
    if (sisterShown)
        curves[1] = responsePath (frame, source, frame.target, !pre, curveSteps);
    // The edited curve last, so its frequencies stay for the dashed curve and for inspection.
    curves[0] = responsePath (frame, source, frame.target, pre, curveSteps);

    dashed.clear();
    if (frame.view != nullptr && stage)
    {
        // The frequencies are still those of the edited curve, so the dashed line is sampled at
        // the same points. A responsePath call in between would replace them.
        std::vector<float> second (frequencies.size());
        if (eqresponse::secondChannelResponseDb (engineFor (frame.target, pre, source), frequencies.data(),
                                                 second.data(), (int) second.size(), scratch))
            for (size_t i = 0; i < frequencies.size(); ++i)
            {
                const juce::Point<float> at (frame.view->frequencyToX (frequencies[i]), yOf (frame, second[i]));
                if (i == 0)
                    dashed.startNewSubPath (at);
                else
                    dashed.lineTo (at);
            }
    }

    // The swap keeps the new key and leaves the old buffer for the next buildKey to clear and
    // refill. Without the stale mark below, paint would go on showing the old curves.
    std::swap (key, nextKey);
    imageValid = false;
    ++rebuilds;
    return true;
}

void EqResponseLayer::paint (juce::Graphics& g, const Frame& frame, Source& source)
{
    rebuildIfNeeded (frame, source);

    const float scale = juce::jmax (0.05f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto area = frame.plot.getSmallestIntegerContainer();
    // The image is sized in physical pixels: an area 300 wide at scale 1.5 gives 450. The minimum
    // of 1 is there because an image needs a positive size even when the plot is empty.
    const int width = juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale));
    const int height = juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale));
    // The pixel scale is not part of the key, so a move to a display with another scale is noticed
    // here, by the changed width or height.
    if (!imageValid || !image.isValid() || area != imageArea || image.getWidth() != width ||
        image.getHeight() != height)
    {
        image = juce::Image (juce::Image::ARGB, width, height, true);
        juce::Graphics ig (image);
        // paintLayer keeps using the overlay's coordinates. The shift to the image's origin has to
        // come before the scaling: at scale 1.5, a point 100 right of the area's edge goes to 100
        // and then to 150.
        auto toImage = juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY());
        if (width != area.getWidth() || height != area.getHeight())
            toImage = toImage.scaled ((float) width / (float) juce::jmax (1, area.getWidth()),
                                      (float) height / (float) juce::jmax (1, area.getHeight()));
        ig.addTransform (toImage);
        paintLayer (ig, frame);
        imageArea = area;
        imageValid = true;
        ++imageDraws;
    }

    if (width == area.getWidth() && height == area.getHeight())
    {
        g.drawImageAt (image, area.getX(), area.getY());
        return;
    }
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // This undoes the drawing transform: 450 pixels shrink back to 300 units and then move to the
    // area's corner.
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) area.getWidth() / (float) width,
                                                                 (float) area.getHeight() / (float) height)
                                       .translated ((float) area.getX(), (float) area.getY()));
}

// Paints from back to front, so the edited curve ends up on top. The paths come from the last
// rebuild while colours and scales come from the frame, so rebuildIfNeeded has to run first with
// the same frame.
void EqResponseLayer::paintLayer (juce::Graphics& g, const Frame& frame) const
{
    const auto& plot = frame.plot;
    g.setColour (juce::Colours::white.withAlpha (zeroLineAlpha));
    g.fillRect (juce::Rectangle<float> (plot.getX(), (float) juce::roundToInt (yOf (frame, 0.0f)) - 1.0f,
                                        plot.getWidth(), 2.0f));

    const auto ghost = ghostColour (frame);
    for (int t = 0; t < targets; ++t)
        if (shown[(size_t) t])
            strokeSoft (g, ghosts[(size_t) t], ghost, ghostGlowAlpha, ghostCoreAlpha, 1.2f);

    for (const int value : rightScaleValues (frame.dbRange))
    {
        const float y = yOf (frame, (float) value);
        g.setColour (frame.textDim.withAlpha (scaleTickAlpha));
        g.fillRect (juce::Rectangle<float> (plot.getRight() - 6.0f, (float) (int) y, 6.0f, 1.0f));
        const juce::Rectangle<float> box (plot.getRight() - 30.0f, y - 7.0f, 28.0f, 14.0f);
        const auto text =
            tuneText (g, "spectrum.dbAxis", box, value > 0 ? "+" + juce::String (value) : juce::String (value), 10.0f,
                      juce::Font::plain);
        g.setColour (frame.textDim.withAlpha (scaleTextAlpha));
        g.drawText (text, box, juce::Justification::centredRight, false);
    }

    if (frame.view != nullptr)
        for (const int level : leftScaleLevels (frame.dbRange))
        {
            // These levels follow the view's dB mapping, not yOf. The clamp keeps the 14 high
            // label inside the plot, and the inner jmax keeps the upper limit from falling below
            // the lower one in a plot less than 14 high.
            const float y = juce::jlimit (plot.getY(), juce::jmax (plot.getY(), plot.getBottom() - 14.0f),
                                          frame.view->decibelsToY ((float) level) - 7.0f);
            const juce::Rectangle<float> box (plot.getX() + 3.0f, y, 28.0f, 14.0f);
            const auto text = tuneText (g, "spectrum.dbAxisLeft", box, juce::String (level), 10.0f, juce::Font::plain);
            g.setColour (frame.textDim.withAlpha (scaleTextAlpha));
            g.drawText (text, box, juce::Justification::centredLeft, false);
        }

    const auto edited = editedColour (frame);
    if (!isStage (frame.target))
    {
        const juce::Rectangle<float> box (plot.getX() + 6.0f, plot.getY() + 4.0f, 160.0f, 15.0f);
        const auto text = tuneText (g, "spectrum.detailCaption", box,
                                    frame.target == stages ? "IN DETAIL EQ" : "OUT DETAIL EQ", 12.0f, juce::Font::bold);
        g.setColour (edited.withAlpha (captionAlpha));
        g.drawText (text, box, juce::Justification::topLeft, false);
    }

    const auto sister = sisterColour (frame);
    for (size_t i = 1; i < curves.size(); ++i)
        strokeSoft (g, curves[i], sister, sisterGlowAlpha, sisterCoreAlpha, 1.4f);

    if (!dashed.isEmpty())
    {
        juce::Path outline;
        const float dashes[] = { 6.0f, 4.0f };
        // The stroke comes back as the outline of the dashes, 6 long with gaps of 4, so it is
        // filled and not stroked again.
        juce::PathStrokeType (1.5f).createDashedStroke (outline, dashed, dashes, 2);
        g.setColour (edited.withAlpha (dashedAlpha));
        g.fillPath (outline);
    }

    // There are no curves before the first rebuild, so a direct call to paintLayer must not reach
    // for index 0.
    if (!curves.empty())
        strokeGlowPath (g, curves[0], edited, edited, frame.accent2, 0.92f, 2.6f, false, 1.0f);
}

} // namespace shaper::ui
