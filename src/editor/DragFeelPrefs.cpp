/*
 * Writes drag configurations into a tree of "SNAP" children and reads them back, matching child to
 * configuration by the section name under "face". Saving and loading walk the same axis table,
 * which pairs a key prefix with pointers to the configuration's fields, so both directions agree
 * on keys and fields. The section pointers are dereferenced unchecked and must be valid during the
 * call. Loading writes straight into the configurations and tells nobody.
 */
#include "editor/DragFeelPrefs.h"

#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper::ui
{
namespace
{
    // One drag axis of a configuration as the "SNAP" keys name it.
    struct SnapAxis
    {
        // The prefix of the stored keys: "padX" gives "padXSteppy", "padXDiv" and "padXShift".
        // Renaming one makes values saved under the old name unreadable.
        const char* name;
        bool zemra::DualXYConfig::*steppy;
        int zemra::DualXYConfig::*div;
        int zemra::DualXYConfig::*shift;
    };

    const SnapAxis snapAxes[]{
        { "padX", &zemra::DualXYConfig::snapX, &zemra::DualXYConfig::stepsX, &zemra::DualXYConfig::shiftX },
        { "padY", &zemra::DualXYConfig::snapY, &zemra::DualXYConfig::stepsY, &zemra::DualXYConfig::shiftY },
        { "ringAng", &zemra::DualXYConfig::snapAngle, &zemra::DualXYConfig::angleSteps,
          &zemra::DualXYConfig::shiftAngle },
        { "ringRad", &zemra::DualXYConfig::snapCount, &zemra::DualXYConfig::countSteps,
          &zemra::DualXYConfig::shiftCount },
    };

    using statekeys::recentColoursKey;
    using statekeys::uiPreferencesType;
    const juce::Identifier snapType{ "SNAP" };
    const juce::Identifier faceKey{ "face" };

    // A stored number as an int inside [lo, hi]; anything that is not a finite number keeps the value.
    int readClampedInt (const juce::var& stored, int current, int lo, int hi)
    {
        // An absent property arrives as a void var, which would convert to 0 and overwrite the
        // current value.
        if (stored.isVoid())
            return current;
        const double value = stored;
        if (!std::isfinite (value))
            return current;
        // Clamping happens while the value is still a double, because casting one outside int's
        // range is undefined. Fractions are cut toward zero: 3.7 becomes 3.
        return (int) std::clamp (value, (double) lo, (double) hi);
    }
} // namespace

void saveDragFeel (juce::ValueTree& stored, const DragFeelSections& sections)
{
    juce::ValueTree prefs (uiPreferencesType);
    if (stored.hasProperty (recentColoursKey))
        prefs.setProperty (recentColoursKey, stored[recentColoursKey], nullptr);

    for (const auto& [name, config] : sections)
    {
        juce::ValueTree snap (snapType);
        snap.setProperty (faceKey, name, nullptr);
        for (const auto& axis : snapAxes)
        {
            const juce::String key (axis.name);
            snap.setProperty (key + "Steppy", config->*axis.steppy, nullptr);
            snap.setProperty (key + "Div", config->*axis.div, nullptr);
            snap.setProperty (key + "Shift", config->*axis.shift, nullptr);
        }
        prefs.appendChild (snap, nullptr);
    }
    // Points the caller's handle at the new tree; another handle to the old tree keeps seeing the
    // old contents.
    stored = prefs;
}

void loadDragFeel (const juce::ValueTree& stored, const DragFeelSections& sections)
{
    if (!stored.isValid())
        return;

    for (const auto& child : stored)
    {
        const auto face = child[faceKey].toString();
        // Children are applied in tree order, so if two carry the same face, the later one wins.
        for (const auto& [name, config] : sections)
        {
            if (name != face)
                continue;
            for (const auto& axis : snapAxes)
            {
                const juce::String key (axis.name);
                auto& steppy = config->*axis.steppy;
                auto& div = config->*axis.div;
                auto& shift = config->*axis.shift;
                steppy = (bool) child.getProperty (key + "Steppy", steppy);
                // The control draws a line per step: a restored count stays within what it draws.
                div = readClampedInt (child.getProperty (key + "Div"), div, 0, zemra::maxDivisions);
                shift = readClampedInt (child.getProperty (key + "Shift"), shift, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max());
            }
        }
    }
}

} // namespace shaper::ui
