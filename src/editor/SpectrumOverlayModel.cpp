#include "editor/SpectrumOverlay.h"

#include "eqkit/TypeLimits.h"
#include "params/EqNodeParam.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/Palette.h"

#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr float absentFreq = 1000.0f;
    constexpr float absentQ = 0.707f;

    // The targets whose values are primed, by slot; slots 26 and 27 name none.
    bool targetOfSlot (int slot, SpectrumOverlay::Target& t) noexcept
    {
        if (slot < 14)
            t = { slot, false };
        else if (slot < 26)
            t = { slot - 14, true };
        else
            return false;
        return true;
    }

    float load (const std::atomic<float>* value, float fallback) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
    }
} // namespace

float SpectrumOverlay::FieldReader::operator() (int kind) const
{
    return overlay != nullptr ? overlay->rawField (stageKindId (target, node, kind), 0.0f) : 0.0f;
}

SpectrumOverlay::SpectrumOverlay()
{
    selectedNodes.fill (-1);
    setInterceptsMouseClicks (true, false);
}

SpectrumOverlay::~SpectrumOverlay() = default;

double SpectrumOverlay::nowMs() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

int SpectrumOverlay::slotOf (Target t) noexcept
{
    if (isStage (t))
        return t.pre ? t.stage + 14 : t.stage;
    return juce::jlimit (0, numSlots - 1, t.stage);
}

int SpectrumOverlay::sideOf (Target t) noexcept
{
    if (!isStage (t))
        return -1;
    return t.pre ? t.stage + numStageTargets : t.stage;
}

int SpectrumOverlay::selectedNode() const noexcept
{
    return selectedNodes[(size_t) slotOf (target)];
}

void SpectrumOverlay::setSelectedNode (int node) noexcept
{
    selectedNodes[(size_t) slotOf (target)] = node;
}

const skin::Palette& SpectrumOverlay::palette() const
{
    if (skinPalette != nullptr)
        return *skinPalette;
    static const skin::Palette ember = skin::builtInPalette();
    return ember;
}

void SpectrumOverlay::primeValueCache()
{
    if (processor == nullptr)
        return;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        Target t;
        if (!targetOfSlot (slot, t))
            continue;
        for (int node = 0; node < nodeCountOf (t); ++node)
        {
            gainValues[(size_t) slot][(size_t) node] = processor->findRawParameterValue (gainId (t, node)).atomicValue;
            freqValues[(size_t) slot][(size_t) node] = processor->findRawParameterValue (freqId (t, node)).atomicValue;
            qValues[(size_t) slot][(size_t) node] = processor->findRawParameterValue (qId (t, node)).atomicValue;
        }
    }
}

//==============================================================================

juce::String SpectrumOverlay::auxId (Target t, int node, int index)
{
    switch (index)
    {
    case 1:
        return stageKindId (t, node, eqnode::aux1Kind);
    case 2:
        return stageKindId (t, node, eqnode::aux2Kind);
    case 3:
        return stageKindId (t, node, eqnode::aux3Kind);
    case 4:
        return stageKindId (t, node, eqnode::aux4Kind);
    case 5:
        return stageKindId (t, node, eqnode::aux5Kind);
    default:
        return {};
    }
}

juce::String SpectrumOverlay::stageKindId (Target t, int node, int kind)
{
    const bool detailKind = kind == eqnode::gainKind || kind == eqnode::freqKind || kind == eqnode::qKind;
    if (!isStage (t) && !detailKind)
        return {};
    return eqnode::fieldParamId (t, node, kind);
}

//==============================================================================

float SpectrumOverlay::rawField (const juce::String& id, float fallback) const
{
    if (processor == nullptr || id.isEmpty())
        return fallback;
    const auto raw = processor->findRawParameterValue (id);
    return raw.exists() ? raw.get() : fallback;
}

juce::RangedAudioParameter* SpectrumOverlay::parameterOf (const juce::String& id) const
{
    if (processor == nullptr || id.isEmpty())
        return nullptr;
    return processor->findParameter (id);
}

bool SpectrumOverlay::nodeEnabled (Target t, int node) const
{
    if (processor == nullptr || !isStage (t))
        return true;
    return rawField (enabledId (t, node), 0.0f) > 0.5f;
}

int SpectrumOverlay::defaultType (int node) noexcept
{
    return node == 0 ? 1 : node == 3 ? 2 : 0;
}

int SpectrumOverlay::nodeType (Target t, int node) const
{
    const float fallback = (float) defaultType (node);
    const float raw = rawField (typeId (t, node), fallback);
    return std::isfinite (raw) ? (int) raw : defaultType (node);
}

float SpectrumOverlay::cachedGain (Target t, int node) const noexcept
{
    if (node < 0 || node >= nodeCountOf (t))
        return 0.0f;
    return load (gainValues[(size_t) slotOf (t)][(size_t) node], 0.0f);
}

float SpectrumOverlay::cachedFreq (Target t, int node) const noexcept
{
    if (node < 0 || node >= nodeCountOf (t))
        return absentFreq;
    return load (freqValues[(size_t) slotOf (t)][(size_t) node], absentFreq);
}

float SpectrumOverlay::cachedQ (Target t, int node) const noexcept
{
    if (node < 0 || node >= nodeCountOf (t))
        return absentQ;
    return load (qValues[(size_t) slotOf (t)][(size_t) node], absentQ);
}

SpectrumOverlay::QRange SpectrumOverlay::qRange (Target t, int node) const
{
    auto* parameter = parameterOf (qId (t, node));
    if (parameter == nullptr)
        return {};

    const auto& range = parameter->getNormalisableRange();
    eqkit::BandParams band;
    band.type = juce::jlimit (0, 63, nodeType (t, node));
    band.freq = cachedFreq (t, node);
    band.aux1 = rawField (auxId (t, node, 1), 0.0f);
    band.aux2 = rawField (auxId (t, node, 2), 0.0f);
    const double rate = processor->getSampleRate() > 0.0 ? processor->getSampleRate() : 48000.0;
    const auto limits = eqkit::typeLimitsForBand (band, rate);
    if (limits.qCode == eqkit::TypeLimits::fixedQ)
        return { range.start, range.end, false };

    const float low = juce::jlimit (range.start, range.end, limits.qMin);
    const float high = juce::jlimit (range.start, range.end, limits.qMax);
    return { low, high, low < high };
}

juce::Range<float> SpectrumOverlay::slopeRangeOfType (int type) noexcept
{
    switch (type)
    {
    case 1:
    case 2:
        return { 1.5f, 96.0f };
    case 3:
    case 4:
    case 6:
        return { 0.0f, 96.0f };
    case 8:
        return { 0.0f, 0.0f };
    default:
        return { 12.0f, 96.0f };
    }
}

juce::Range<float> SpectrumOverlay::nodeSlopeRange (Target t, int node) const
{
    const int type = nodeType (t, node);
    auto range = slopeRangeOfType (type);
    const float blend = rawField (blendId (t, node), 0.0f);
    const int blendType = (int) rawField (blendTypeId (t, node), 0.0f);
    if (blend > 0.0f && blendType != type)
        range = range.getUnionWith (slopeRangeOfType (blendType));
    return range;
}

float SpectrumOverlay::nodeSlope (Target t, int node) const
{
    const auto id = slopeId (t, node);
    if (processor == nullptr || id.isEmpty())
        return 12.0f;
    return nodeSlopeRange (t, node).clipValue (rawField (id, 12.0f));
}

juce::String SpectrumOverlay::eqTypeName (int type)
{
    switch (type)
    {
    case 0:
        return "Bell";
    case 1:
        return "Low Shelf";
    case 2:
        return "High Shelf";
    case 3:
        return "Low Pass";
    case 4:
        return "High Pass";
    case 5:
        return "Notch";
    case 6:
        return "Band Pass";
    case 7:
        return "All Pass";
    case 8:
        return "Tilt Shelf";
    case 12:
        return "Diode";
    case 13:
        return "Sallen-Key";
    case 14:
        return "Transistor";
    case 15:
        return "Vowel Bell";
    default:
        return {};
    }
}

//==============================================================================

void SpectrumOverlay::beginGestureOf (const juce::String& id)
{
    if (auto* parameter = parameterOf (id))
        eqnode::beginGesture (*parameter);
}

void SpectrumOverlay::endGestureOf (const juce::String& id)
{
    if (auto* parameter = parameterOf (id))
        eqnode::endGesture (*parameter);
}

void SpectrumOverlay::setInGestureValue (const juce::String& id, float value)
{
    if (auto* parameter = parameterOf (id))
    {
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    }
}

void SpectrumOverlay::setFieldPlain (const juce::String& id, float value)
{
    auto* parameter = parameterOf (id);
    if (parameter == nullptr)
        return;
    eqnode::beginGesture (*parameter);
    setInGestureValue (id, value);
    eqnode::endGesture (*parameter);
}

void SpectrumOverlay::setFieldInGesture (const juce::String& id, float value)
{
    if (parameterOf (id) == nullptr)
        return;
    if (!touchedIds.contains (id))
    {
        beginGestureOf (id);
        touchedIds.add (id);
    }
    nodeGestureOpen = true;
    setInGestureValue (id, value);
}

void SpectrumOverlay::endGestures (std::initializer_list<juce::String> ids)
{
    for (const auto& id : ids)
    {
        if (!touchedIds.contains (id))
            continue;
        endGestureOf (id);
        touchedIds.removeString (id);
    }
}

void SpectrumOverlay::endTouchedGestures()
{
    for (const auto& id : touchedIds)
        endGestureOf (id);
    touchedIds.clear();
}

void SpectrumOverlay::commitStep (const juce::String& name)
{
    if (processor != nullptr)
        processor->history().commitUndoTransaction (name);
}

} // namespace shaper::ui
