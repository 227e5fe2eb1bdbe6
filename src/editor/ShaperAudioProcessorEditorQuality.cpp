/*
 * Builds the quality menu from the current parameter values, writes the picked entry back and
 * steps the ceiling level. Each list owns a range of menu ids, a base plus the index of the
 * choice, and the handler subtracts the same base to recover the index. The menu is built from
 * scratch each time it is shown, so its ticks match the parameters at that moment.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{
namespace
{
    // In these tables a name's position is the parameter value it stands for, so moving an entry
    // would change what its menu item writes.
    constexpr const char* qualityNames[]{
        "Bad", "Cheap", "Economy", "Good", "Great", "High", "Excellent", "Immaculate"
    };
    constexpr const char* oversamplingNames[]{ "Off", "2x", "4x", "8x", "16x", "32x", "64x" };
    constexpr const char* clampModeNames[]{ "OFF",  "ADAA",    "OS4",     "OS4+AA",   "OS8", "OS8+AA",
                                            "OS16", "OS16+AA", "OS8 LIN", "OS16 LIN", "OS2", "OS2+AA" };
    // The clamp modes in rising order of cost; the two 2x modes came last and keep their indexes.
    constexpr int clampModeOrder[]{ 0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9 };
    constexpr const char* clampLimitNames[]{ "Hard", "Bypass", "Lim", "Lim+LA16", "Lim+LA32" };
    constexpr const char* hqFilterNames[]{ "Cheap", "Steep", "Deeper", "Rate A", "Rate B (<=16x)", "Rate D" };
    constexpr const char* interpolationNames[]{ "Linear", "Cubic", "Lanczos-3", "Monotone" };

    // The bases leave gaps so that the ranges can't meet: "8x" has index 3 and id 103, and 103 -
    // 100 gives 3 again. A list that outgrows its gap would run into the next one.
    constexpr int oversamplingBase = 100;
    constexpr int clampModeBase = 200;
    constexpr int clampLimitBase = 300;
    // Sits just below the filter range, so "Off" shares the submenu without taking the index of a
    // filter.
    constexpr int hqOffId = 400;
    constexpr int hqFilterBase = 401;
    constexpr int adaaId = 500;
    constexpr int interpolationBase = 600;

    constexpr int excellentQuality = 6;
    constexpr int defaultQuality = 3;

    // The array length is deduced, so a name added to a table shows up without a count to update.
    // If current lies outside the table, no item is ticked.
    template <size_t n>
    juce::PopupMenu listMenu (const char* const (&names)[n], int base, int current)
    {
        juce::PopupMenu menu;
        for (int i = 0; i < (int) n; ++i)
            menu.addItem (base + i, names[i], true, i == current);
        return menu;
    }
} // namespace

// Rounded rather than cut off, because the stored value is a float: 2.9999 has to read as 3. The
// fallback stands in for a parameter that doesn't exist.
int ShaperAudioProcessorEditor::rawIndex (const char* id, int fallback) const
{
    const auto* raw = processor.parameterSet().rawParameterValue (id);
    return raw != nullptr ? (int) std::lround (raw->load (std::memory_order_relaxed)) : fallback;
}

// A missing parameter reads as off; otherwise 0.5 and above count as on.
bool ShaperAudioProcessorEditor::rawSwitch (const char* id) const
{
    const auto* raw = processor.parameterSet().rawParameterValue (id);
    return raw != nullptr && raw->load (std::memory_order_relaxed) >= 0.5f;
}

// The host takes a value from 0 to 1, so an index is converted first: index 3 of a seven-entry
// choice becomes 3 / 6 = 0.5. Parameters that are neither choice nor bool are left untouched.
void ShaperAudioProcessorEditor::writeQualityParameter (const char* id, int index)
{
    auto* parameter = processor.parameters().getParameter (id);
    if (parameter == nullptr)
        return;
    float normalised = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        normalised = choice->convertTo0to1 ((float) index);
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        normalised = index != 0 ? 1.0f : 0.0f;
    else
        return;
    parameter->setValueNotifyingHost (normalised);
}

juce::PopupMenu ShaperAudioProcessorEditor::buildQualityMenu()
{
    const int quality = rawIndex ("quality", defaultQuality);
    const bool hqOn = rawSwitch ("osHQ");
    const int hqFilter = rawIndex ("hqFilter", 0);

    juce::PopupMenu clampModes;
    // The id carries the mode, not the row: the third row is mode 10, "OS2", with id 210, so the
    // display order can change without affecting what is written.
    for (const int mode : clampModeOrder)
        clampModes.addItem (clampModeBase + mode, clampModeNames[mode], true, mode == rawIndex ("clampMode", 0));

    juce::PopupMenu hq;
    // One parameter switches HQ and another holds the filter. While the switch is off only "Off"
    // is ticked, although a filter is still stored.
    hq.addItem (hqOffId, "Off", true, !hqOn);
    for (int i = 0; i < (int) std::size (hqFilterNames); ++i)
        hq.addItem (hqFilterBase + i, hqFilterNames[i], true, hqOn && hqFilter == i);

    juce::PopupMenu custom;
    custom.addSubMenu ("Oversampling", listMenu (oversamplingNames, oversamplingBase, rawIndex ("osFactor", 0)));
    custom.addSubMenu ("Clamp mode", clampModes);
    custom.addSubMenu ("Clamp limit", listMenu (clampLimitNames, clampLimitBase, rawIndex ("clampLim", 0)));
    custom.addSubMenu ("HQ filter", hq);
    custom.addItem (adaaId, "ADAA", true, rawSwitch ("clipAdaa"));
    custom.addSubMenu ("Curve interpolation",
                       listMenu (interpolationNames, interpolationBase, rawIndex ("lutInterp", 1)));

    // Starts at 1 because JUCE reports 0 for a menu closed without a pick; the ids are therefore
    // the quality value plus one.
    juce::PopupMenu menu = listMenu (qualityNames, 1, quality);
    menu.addSeparator();
    menu.addSubMenu ("Custom", custom);
    return menu;
}

void ShaperAudioProcessorEditor::showQualityMenu()
{
    showEditorMenu (buildQualityMenu(), osBox,
                    [] (ShaperAudioProcessorEditor& editor, int id) { editor.handleQualityMenuResult (id); });
}

// Turns an id back into a parameter write; an id outside the known ranges writes nothing.
void ShaperAudioProcessorEditor::handleQualityMenuResult (int id)
{
    if (id < 1)
        return;
    const auto inRange = [id] (int base, int count) { return id >= base && id < base + count; };
    if (inRange (1, (int) std::size (qualityNames)))
        writeQualityParameter ("quality", id - 1);
    else if (inRange (oversamplingBase, (int) std::size (oversamplingNames)))
        writeQualityParameter ("osFactor", id - oversamplingBase);
    else if (inRange (clampModeBase, (int) std::size (clampModeNames)))
        writeQualityParameter ("clampMode", id - clampModeBase);
    else if (inRange (clampLimitBase, (int) std::size (clampLimitNames)))
        writeQualityParameter ("clampLim", id - clampLimitBase);
    else if (id == hqOffId)
        writeQualityParameter ("osHQ", 0);
    else if (inRange (hqFilterBase, (int) std::size (hqFilterNames)))
    {
        // Picking a filter also switches HQ on, whereas "Off" leaves the filter index alone, so
        // the earlier choice is still stored.
        writeQualityParameter ("osHQ", 1);
        writeQualityParameter ("hqFilter", id - hqFilterBase);
    }
    else if (id == adaaId)
        writeQualityParameter ("clipAdaa", rawSwitch ("clipAdaa") ? 0 : 1);
    else if (inRange (interpolationBase, (int) std::size (interpolationNames)))
        writeQualityParameter ("lutInterp", id - interpolationBase);
    // Reached after every branch, so the box reflects the parameters whichever of them was
    // written.
    refreshQualityBox();
}

// Steps to the next level and wraps: 0, 1, 2, 0 with three levels and 0, 1, 0 with two. A level 2
// left from another quality becomes (2 + 1) % 2 = 1 under "Excellent".
void ShaperAudioProcessorEditor::cycleCeilingLevel()
{
    const int quality = rawIndex ("quality", defaultQuality);
    // "Bad" and "Cheap" have no ceiling; "Excellent" offers only "Off" and "Soft".
    if (quality == 0 || quality == 1)
        return;
    const int levels = quality == excellentQuality ? 2 : 3;
    writeQualityParameter ("ceilLevel", (rawIndex ("ceilLevel", 1) + 1) % levels);
    refreshCeilingButton();
    refreshQualityBox();
}

void ShaperAudioProcessorEditor::wireQualityControls()
{
    osBox.onClick = [this] { showQualityMenu(); };
    ceilBtn.onClick = [this] { cycleCeilingLevel(); };
}

} // namespace shaper
