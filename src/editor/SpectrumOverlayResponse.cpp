/*
 * Works out the EQ response curves the spectrum overlay draws and gathers the frame its response
 * layer paints from. A Target becomes cached node figures through figuresOf and, for a stage, an
 * engine through displayEngineOf; the summed and per-node curves are computed from that pair.
 * ResponseSource offers the layer the same two lookups by plain target number. A null engine is an
 * ordinary result here, given for a target that is not a stage or while there is no processor.
 */
#include "editor/SpectrumOverlay.h"

#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/Palette.h"

#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr int nodeResponseSteps = 200;
    constexpr float nodeChannelsDifferDb = 0.02f;

    // Pre counts only for numbers below numStageTargets. Above that it is dropped, so both values
    // of pre give the same Target.
    SpectrumOverlay::Target targetOfNumber (int number, bool pre) noexcept
    {
        return { number, number < SpectrumOverlay::numStageTargets && pre };
    }
} // namespace

int SpectrumOverlay::ResponseSource::nodeFigures (int number, bool pre, eqresponse::NodeFigures* out)
{
    return overlay.figuresOf (targetOfNumber (number, pre), out);
}

const eqkit::Engine* SpectrumOverlay::ResponseSource::engineOf (int number, bool pre)
{
    return overlay.displayEngineOf (targetOfNumber (number, pre));
}

// Writes one entry per node from the cached fields and returns how many, so out needs room for
// nodeCountOf (t) entries. Each node is reported as enabled whatever its real state;
// nodeResponseDb puts the real flag back for the node it draws.
int SpectrumOverlay::figuresOf (Target t, eqresponse::NodeFigures* out) const
{
    const int count = eqtarget::nodeCountOf (t);
    for (int node = 0; node < count; ++node)
        out[node] = { nodeFields.cachedGain (t, node), nodeFields.cachedFreq (t, node), nodeFields.cachedQ (t, node),
                      true };
    return count;
}

const eqkit::Engine* SpectrumOverlay::displayEngineOf (Target t)
{
    if (processor == nullptr || !eqtarget::isStage (t))
        return nullptr;
    return displayEngines.sideEngine (*processor, eqtarget::sideOf (t));
}

void SpectrumOverlay::responseFrequencies (Target t, juce::Rectangle<float> area, int n, std::vector<float>& out) const
{
    std::array<eqresponse::NodeFigures, stageNodeCount> nodes{};
    const int count = figuresOf (t, nodes.data());
    eqresponse::sampleFrequencies (view, area, n, nodes.data(), count, out);
}

void SpectrumOverlay::summedResponseDb (Target t, const float* frequencies, float* out, int count)
{
    std::array<eqresponse::NodeFigures, stageNodeCount> nodes{};
    const int nodeCount = figuresOf (t, nodes.data());
    eqresponse::summedResponseDb (displayEngineOf (t), nodes.data(), nodeCount, nodeFields.sampleRate(), frequencies,
                                  out, count);
}

// Both vectors end up the same length. For a node index outside the target, out stays a flat 0 dB
// line.
void SpectrumOverlay::nodeResponseDb (Target t, int node, std::vector<float>& frequencies, std::vector<float>& out)
{
    responseFrequencies (t, plotArea(), nodeResponseSteps, frequencies);
    out.assign (frequencies.size(), 0.0f);
    if (frequencies.empty() || node < 0 || node >= eqtarget::nodeCountOf (t))
        return;
    std::array<eqresponse::NodeFigures, stageNodeCount> nodes{};
    const int count = figuresOf (t, nodes.data());
    nodes[(size_t) node].enabled = nodeFields.nodeEnabled (t, node);
    eqresponse::nodeResponseDb (displayEngineOf (t), nodes.data(), count, node, nodeFields.sampleRate(),
                                frequencies.data(), out.data(), (int) out.size());
}

// Fills out with the second channel's curve and returns true only if it parts from the first by
// more than 0.02 dB at some point: 3.00 against 3.03 does, 3.00 against 3.01 does not. The first
// channel's curve overwrites responseScratch. With no engine or a bad node index, out is left as
// it was.
bool SpectrumOverlay::nodeSecondChannelDb (Target t, int node, std::vector<float>& frequencies, std::vector<float>& out)
{
    const auto* engine = displayEngineOf (t);
    if (engine == nullptr || node < 0 || node >= eqtarget::nodeCountOf (t))
        return false;
    responseFrequencies (t, plotArea(), nodeResponseSteps, frequencies);
    if (frequencies.empty())
        return false;
    responseScratch.resize (frequencies.size());
    out.resize (frequencies.size());
    engine->bandResponse (node, frequencies.data(), responseScratch.data(), out.data(), (int) out.size());
    for (size_t i = 0; i < out.size(); ++i)
        if (std::abs (out[i] - responseScratch[i]) > nodeChannelsDifferDb)
            return true;
    return false;
}

const skin::Palette& SpectrumOverlay::nodeColours() const
{
    return nodePalette != nullptr ? *nodePalette : palette();
}

EqResponseLayer::Frame SpectrumOverlay::responseFrame() const
{
    EqResponseLayer::Frame frame;
    frame.view = view;
    frame.plot = plotArea();
    frame.target = target.stage;
    frame.pre = isStageTarget() && target.pre;
    frame.dbRange = dbRange;
    frame.sampleRate = nodeFields.sampleRate();
    const auto& colours = nodeColours();
    frame.accent = colours.accent;
    frame.accent2 = colours.accent2;
    frame.preEq = colours::preEq;
    frame.textDim = colours::textDim;
    // The function holds this, so a frame must not outlive the overlay it came from.
    frame.dbToY = [this] (float db) { return dbToY (db); };
    return frame;
}

void SpectrumOverlay::paintResponseLayer (juce::Graphics& g)
{
    if (processor == nullptr)
        return;
    responseLayer.paint (g, responseFrame(), responseSource);
}

bool SpectrumOverlay::displayResponse (int type, float freq, float gain, float q, float slope, const float* frequencies,
                                       float* outDb, float aux1, float aux2, float aux3, float drive, float aux4,
                                       float aux5)
{
    return displayEngines.displayResponse (processor, type, freq, gain, q, slope, frequencies, outDb, aux1, aux2, aux3,
                                           drive, aux4, aux5);
}

float SpectrumOverlay::displaySlope (int type, float freq, float gain, float q, float slope)
{
    return displayEngines.displaySlope (processor, type, freq, gain, q, slope);
}

} // namespace shaper::ui
