#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace shaper::ui
{

// The pad dialog's content: one row per warp pad with its label, a "LAYOUT" toggle (take the
// pad's routing) and a "VALUES" toggle (take its values too), which is enabled and shown only
// while the row's "LAYOUT" is ticked. Message thread.
class ImportToggles : public juce::Component
{
public:
    static constexpr int rowCount = 4;
    static constexpr int rowHeight = 24;

    /** Bit i of each mask ticks row i's toggle. */
    ImportToggles (unsigned layoutMask, unsigned valuesMask);

    /** Bit i set when row i's "LAYOUT" is ticked. */
    unsigned layoutMask() const;
    /** Bit i set when row i's "VALUES" is ticked, whether shown or not. */
    unsigned valuesMask() const;

    juce::ToggleButton& layoutToggle (int row) { return rows[static_cast<size_t> (row)].layout; }
    juce::ToggleButton& valuesToggle (int row) { return rows[static_cast<size_t> (row)].values; }
    juce::Label& rowLabel (int row) { return rows[static_cast<size_t> (row)].label; }

    void resized() override;

private:
    struct Row
    {
        juce::Label label;
        juce::ToggleButton layout{ "LAYOUT" };
        juce::ToggleButton values{ "VALUES" };
    };

    void followLayout (Row& row);

    std::array<Row, rowCount> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportToggles)
};

} // namespace shaper::ui
