/*
 * Implements the pad-lane host parameters: their 0..1 value, the text shown for the routed
 * control, and the names and identifiers of all lanes. A lane's text comes from the control it is
 * routed to at that moment, or is a plain percentage when there is none. Identifiers and names are
 * built once into a shared table ordered by stage, pad, side and lane; addLaneParameters walks
 * that table and laneParamName indexes it, so both depend on the same nesting. parseLaneParamId
 * reverses laneParamId.
 */
#include "params/PadLaneParam.h"

#include "chain/algo/AlgoParam.h"
#include "engine/StageId.h"
#include "params/ParamIds.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace shaper::padlane
{

namespace
{
    // Hosts, the message thread and audio code may touch these at once, so neither may fall back
    // to a hidden lock.
    static_assert (std::atomic<const algo::AlgoParam*>::is_always_lock_free);
    static_assert (std::atomic<float>::is_always_lock_free);

    constexpr float percent = 100.0f;
    constexpr int quantiseOffDivisions = 1;
    constexpr int quantiseFinest = 31;
    constexpr int quantiseTop = 33;
    constexpr float twoDecimalLimit = 10.0f;

    const char* const axisNames[numLanes]{ "X", "Y", "Ctrl X", "Ctrl Y", "Alt X", "Alt Y", "Ctrl+Alt X", "Ctrl+Alt Y" };

    // Accepts a null text, since a control's laneKey or unit may be unset; wanted must not be
    // null.
    bool equals (const char* text, const char* wanted) noexcept
    {
        return text != nullptr && std::strcmp (text, wanted) == 0;
    }

    // A maximum of 0 or less means no limit.
    juce::String cut (const juce::String& text, int maximumLength)
    {
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    }

    juce::String controlText (const algo::AlgoParam& control, float x)
    {
        const float plain = control.fromNormalised (x);

        if (equals (control.laneKey, "wQuant"))
            return quantizeText (plain);

        // "softWE" holds the complement of the width: a plain value of 0.75 is shown as "25%", and
        // 1 as "OFF".
        if (equals (control.unit, "softW") || equals (control.unit, "softWE"))
            return softEdgeText (equals (control.unit, "softWE") ? 1.0f - plain : plain);

        const float shown = plain * control.displayScale;
        juce::String text;

        // Two decimals below 10 in magnitude and one from there on: 9.5 gives "9.50", 12.34 gives
        // "12.3".
        if (control.kind == algo::ControlKind::continuous)
            text = juce::String (shown, std::abs (shown) < twoDecimalLimit ? 2 : 1);
        else
            text = juce::String (shown);

        if (control.unit != nullptr && control.unit[0] != '\0')
            text << " " << control.unit;
        return text;
    }
} // namespace

juce::String quantizeText (float plain)
{
    // Truncates, so 1.9 counts as one division.
    const int divisions = (int) plain;
    if (divisions < quantiseOffDivisions)
        return "OFF";
    if (divisions >= quantiseFinest)
        return "2";
    // The shown count falls as divisions rise: 1 gives "32" and 30 gives "3". At 31 the formula
    // would reach 2, where the branch above holds it for larger values.
    return juce::String (quantiseTop - divisions);
}

juce::String softEdgeText (float width)
{
    if (width <= 0.0f)
        return "OFF";
    // The lower bound keeps a small width distinct from "OFF": 0.004 rounds to 0 but shows "1%".
    // Widths above 1 show "100%".
    const int shown = juce::jmax (1, (int) std::lround (juce::jmin (width, 1.0f) * percent));
    return juce::String (shown) + "%";
}

// The range is 0..1 with no step and no skew, so plain and normalised values are the same; the
// default is 0.
LaneParam::LaneParam (const juce::ParameterID& id, const juce::String& parameterName)
    : juce::AudioParameterFloat (id, parameterName, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 0.0f)
{
}

LaneParam::~LaneParam() = default;

// Read the lane through this method: setValue never reaches the base class's store, so
// AudioParameterFloat::get() does not follow it.
float LaneParam::getValue() const
{
    return normalisedValue.load (std::memory_order_relaxed);
}

void LaneParam::setValue (float newValue)
{
    // NaN and both infinities are dropped, while a finite value is clamped: 1.2 is stored as 1.
    if (std::isfinite (newValue))
        normalisedValue.store (juce::jlimit (0.0f, 1.0f, newValue), std::memory_order_relaxed);
}

juce::String LaneParam::getName (int maximumStringLength) const
{
    return liveNameOr (name, maximumStringLength);
}

juce::String LaneParam::getText (float shownValue, int maximumStringLength) const
{
    // Loaded once, so the null test and the use below see the same control even if the lane is
    // rerouted in between.
    const auto* control = routedControl.load();

    if (control == nullptr)
        return cut (juce::String ((int) std::nearbyint (shownValue * percent)) + " %", maximumStringLength);

    return cut (controlText (*control, shownValue), maximumStringLength);
}

namespace
{
    juce::String spellLaneName (int stage, int pad, int side, int lane)
    {
        // Appended into one string: the layout names 960 lanes.
        juce::String name (stageLabel (stage));
        // The longest tail, such as " Pad 4 B Ctrl+Alt Y", takes 19 bytes, so the 32 spare bytes
        // avoid regrowing the string.
        name.preallocateBytes (name.getNumBytesAsUTF8() + 32);
        name << " ";
        if (pad == tamePad)
            name << "Tame";
        else
            name << "Pad " << (pad + 1);
        name << " " << (side == 0 ? "A" : "B") << " " << laneAxisName (lane);
        return name;
    }

    struct LaneLabel
    {
        juce::String id, name;
    };

    // Every instance's layout has the same lanes: their identifiers and names are spelled once per
    // process (thread-safe static initialisation) and shared, as JUCE strings share their text.
    const std::vector<LaneLabel>& laneLabels()
    {
        static const std::vector<LaneLabel> labels = []
        {
            // Calls spellLaneName directly, because laneParamName would re-enter this static while
            // it is still being initialised.
            std::vector<LaneLabel> all;
            all.reserve ((size_t) (numStages * lanesPerStage));
            for (int stage = 0; stage < numStages; ++stage)
                for (int pad = 0; pad < numPads; ++pad)
                    for (int side = 0; side < numSides; ++side)
                        for (int lane = 0; lane < numLanes; ++lane)
                            all.push_back (
                                { laneParamId (stage, pad, side, lane), spellLaneName (stage, pad, side, lane) });
            return all;
        }();
        return labels;
    }

    int laneLabelIndex (int stage, int pad, int side, int lane) noexcept
    {
        if (stage < 0 || stage >= numStages || pad < 0 || pad >= numPads || side < 0 || side >= numSides || lane < 0 ||
            lane >= numLanes)
            return -1;
        // Must mirror the loop nesting in laneLabels. Stage 1, pad 2, side 1, lane 3 gives ((1 * 5
        // + 2) * 2 + 1) * 8 + 3 = 123.
        return ((stage * numPads + pad) * numSides + side) * numLanes + lane;
    }
} // namespace

// Pad and lane must stay single digits, since the parser expects exactly four characters after the
// stage number. Arguments are not checked.
juce::String laneParamId (int stage, int pad, int side, int lane)
{
    return "padLane" + juce::String (stage) + "_" + juce::String (pad) + (side == 0 ? "A" : "B") + juce::String (lane);
}

juce::String laneAxisName (int lane)
{
    return lane >= 0 && lane < numLanes ? juce::String (axisNames[lane]) : juce::String ("?");
}

juce::String laneParamName (int stage, int pad, int side, int lane)
{
    const int index = laneLabelIndex (stage, pad, side, lane);
    // Indices outside the table are spelled afresh, with "?" as the axis of an unknown lane.
    return index >= 0 ? laneLabels()[(size_t) index].name : spellLaneName (stage, pad, side, lane);
}

bool parseLaneParamId (const juce::String& id, int& stage, int& pad, int& side, int& lane)
{
    constexpr int prefixLength = 7;
    constexpr int maxStageDigits = 2;
    constexpr int tailLength = 4;

    if (!id.startsWith ("padLane"))
        return false;

    // "padLane11_4B7" leaves "11_4B7": the loop takes stage 11, and the tail "_4B7" gives pad 4,
    // side 1, lane 7.
    const auto rest = id.substring (prefixLength);
    int digits = 0, number = 0;
    while (digits < maxStageDigits && digits < rest.length() && juce::CharacterFunctions::isDigit (rest[digits]))
        number = number * 10 + (int) (rest[digits++] - '0');

    if (digits == 0 || number >= numStages)
        return false;

    const auto tail = rest.substring (digits);
    if (tail.length() != tailLength || tail[0] != '_')
        return false;

    const auto padChar = tail[1], sideChar = tail[2], laneChar = tail[3];
    if (padChar < '0' || padChar >= (juce::juce_wchar) ('0' + numPads) || (sideChar != 'A' && sideChar != 'B') ||
        laneChar < '0' || laneChar >= (juce::juce_wchar) ('0' + numLanes))
        return false;

    stage = number;
    pad = (int) (padChar - '0');
    side = sideChar == 'A' ? 0 : 1;
    lane = (int) (laneChar - '0');
    return true;
}

bool isLaneParamId (const juce::String& id)
{
    int stage = 0, pad = 0, side = 0, lane = 0;
    return parseLaneParamId (id, stage, pad, side, lane);
}

// The identifiers must stay stable for saved sessions and automation to find their lanes. The
// group takes ownership of each parameter.
void addLaneParameters (juce::AudioProcessorParameterGroup& group)
{
    // In stage, pad, side and lane order, as the labels were made.
    for (const auto& label : laneLabels())
        group.addChild (std::make_unique<LaneParam> (juce::ParameterID{ label.id, 1 }, label.name));
}

} // namespace shaper::padlane
