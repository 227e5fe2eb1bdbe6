/*
 * Turns node figures into sample frequencies and dB values, writing into the caller's buffers and
 * keeping no state between calls. Where an engine is given, the response functions take its
 * answer. Otherwise nodeFilter designs a JUCE biquad per node, magnitudeAt evaluates it, and the
 * dB values are added up. A node's index picks its filter shape, so node arrays must keep their
 * order.
 */
#include "editor/EqResponseMaths.h"

#include "scope/SpectrumView.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace shaper::ui::eqresponse
{

namespace
{
    constexpr float activeGainDb = 0.01f;
    constexpr double magnitudeFloor = 1.0e-6;
    constexpr double lowestFilterHz = 20.0;
    // At 48000 Hz this caps a node at 23520 Hz, below half the rate, which JUCE's filter designs
    // require.
    constexpr double highestFilterShare = 0.49;
    constexpr float channelsDifferDb = 0.02f;
    // The steps (in units of the node's bandwidth) at which points crowd around an active node.
    constexpr float crowdSteps[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.5f, 6.5f };

    // The raw order is b0 b1 b2 a0 a1 a2. A zero or non-finite a0 cannot be divided by, so the
    // filter stays absent and counts as flat.
    NodeFilter normalised (const std::array<double, 6>& raw) noexcept
    {
        NodeFilter filter;
        const double a0 = raw[3];
        if (a0 == 0.0 || !std::isfinite (a0))
            return filter;
        filter.coefficients = { raw[0] / a0, raw[1] / a0, raw[2] / a0, 1.0, raw[4] / a0, raw[5] / a0 };
        filter.exists = true;
        return filter;
    }
} // namespace

bool isActive (const NodeFigures& node) noexcept
{
    return std::abs (node.gain) >= activeGainDb;
}

void sampleFrequencies (const scope::kit::SpectrumView* view, juce::Rectangle<float> area, int n,
                        const NodeFigures* nodes, int nodeCount, std::vector<float>& out)
{
    out.clear();
    if (view == nullptr || n <= 0)
        return;

    for (int i = 0; i <= n; ++i)
        out.push_back (view->xToFrequency (area.getX() + (float) i * area.getWidth() / (float) n));

    // The span's ends are copied before crowd points are appended, since push_back changes the
    // back and may move the storage.
    const float first = out.front();
    const float last = out.back();
    if (first < last && nodes != nullptr)
    {
        const auto addInside = [&] (float f)
        {
            if (f > first && f < last)
                out.push_back (f);
        };
        for (int i = 0; i < nodeCount; ++i)
        {
            const auto& node = nodes[i];
            if (!isActive (node))
                continue;
            const float g = std::pow (10.0f, std::abs (node.gain) / 40.0f);
            // The spacing is in octaves and shrinks as Q or gain grows. With Q 1 and 12 dB, g is
            // about 1.995 and w about 0.36, so step 1 around 1000 Hz adds about 1285 and 778 Hz.
            // The floor on Q avoids a division by zero.
            const float w = 0.7213f / (std::max (node.q, 0.05f) * g);
            for (float m : crowdSteps)
            {
                addInside (node.freq * std::exp2 (m * w));
                if (m > 0.0f)
                    addInside (node.freq * std::exp2 (-m * w));
            }
        }
    }

    // Crowd points were appended out of order. Sorting lets the path run left to right, and unique
    // removes only neighbouring duplicates.
    std::sort (out.begin(), out.end());
    out.erase (std::unique (out.begin(), out.end()), out.end());
}

double NodeFilter::magnitudeAt (double frequency, double sampleRate) const noexcept
{
    if (!exists)
        return 1.0;
    const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const auto& c = coefficients;
    const auto numerator = c[0] + c[1] * z1 + c[2] * z2;
    // The leading 1.0 stands for c[3], so this holds only for coefficients that went through
    // normalised.
    const auto denominator = 1.0 + c[4] * z1 + c[5] * z2;
    return std::abs (numerator / denominator);
}

NodeFilter nodeFilter (const NodeFigures& node, int nodeIndex, double sampleRate) noexcept
{
    if (!isActive (node))
        return {};

    const double f =
        node.freq < lowestFilterHz ? lowestFilterHz : std::min ((double) node.freq, highestFilterShare * sampleRate);
    const double q = node.q;
    // dB to linear gain: 6 dB gives about 1.995, while -100 dB or less gives 0 and so no filter.
    const double linear = node.gain > -100.0f ? std::pow (10.0, node.gain * 0.05) : 0.0;
    if (!(linear > 0.0)) // a full cut has no design: drawn as no filter
        return {};
    using Makers = juce::dsp::IIR::ArrayCoefficients<double>;
    if (nodeIndex == 0)
        return normalised (Makers::makeLowShelf (sampleRate, f, q, linear));
    if (nodeIndex == 3)
        return normalised (Makers::makeHighShelf (sampleRate, f, q, linear));
    return normalised (Makers::makePeakFilter (sampleRate, f, q, linear));
}

double summedFilterDb (const NodeFilter* filters, int count, double sampleRate, double frequency) noexcept
{
    double sum = 0.0;
    for (int i = 0; i < std::min (count, 12); ++i)
        if (filters[i].exists)
            sum += 20.0 * std::log10 (std::max (filters[i].magnitudeAt (frequency, sampleRate), magnitudeFloor));
    return sum;
}

void summedResponseDb (const eqkit::Engine* engine, const NodeFigures* nodes, int nodeCount, double sampleRate,
                       const float* frequencies, float* out, int count)
{
    if (count <= 0 || frequencies == nullptr || out == nullptr)
        return;
    if (engine != nullptr)
    {
        engine->magnitudeResponseDb (frequencies, out, count);
        return;
    }

    std::array<NodeFilter, 12> filters{};
    const int used = nodes == nullptr ? 0 : std::clamp (nodeCount, 0, 12);
    // Each filter is designed once here and then evaluated at every frequency below.
    for (int i = 0; i < used; ++i)
        filters[(size_t) i] = nodeFilter (nodes[i], i, sampleRate);
    for (int i = 0; i < count; ++i)
        out[i] = (float) summedFilterDb (filters.data(), used, sampleRate, frequencies[i]);
}

bool secondChannelResponseDb (const eqkit::Engine* engine, const float* frequencies, float* out, int count,
                              std::vector<float>& scratch)
{
    if (engine == nullptr || count <= 0 || frequencies == nullptr || out == nullptr || !engine->ringAnglesAgree())
        return false;
    scratch.resize ((size_t) count);
    engine->stereoResponseDb (frequencies, scratch.data(), out, count);
    // The output is already filled in full when the comparison starts, so stopping at the first
    // difference loses nothing. After a false result its contents are not meant to be drawn.
    for (int i = 0; i < count; ++i)
        if (std::abs (out[i] - scratch[(size_t) i]) > channelsDifferDb)
            return true;
    return false;
}

void nodeResponseDb (const eqkit::Engine* engine, const NodeFigures* nodes, int nodeCount, int node, double sampleRate,
                     const float* frequencies, float* out, int count)
{
    if (count <= 0 || frequencies == nullptr || out == nullptr)
        return;
    // Zeros go in first, so each early return below leaves a flat 0 dB line.
    std::fill (out, out + count, 0.0f);
    if (node < 0 || node >= nodeCount || nodes == nullptr)
        return;
    if (engine != nullptr)
    {
        engine->bandResponseDb (node, frequencies, out, count);
        return;
    }
    if (!nodes[node].enabled)
        return;
    const auto filter = nodeFilter (nodes[node], node, sampleRate);
    if (!filter.exists)
        return;
    for (int i = 0; i < count; ++i)
        out[i] =
            (float) (20.0 * std::log10 (std::max (filter.magnitudeAt (frequencies[i], sampleRate), magnitudeFloor)));
}

} // namespace shaper::ui::eqresponse
