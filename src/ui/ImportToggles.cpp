/*
 * Builds rows of two dependent toggles from a pair of bit masks and reads the ticks back as masks
 * of the same form. Each row's second toggle follows its first through followLayout(), once at
 * construction and then on every click.
 */
#include "ui/ImportToggles.h"

#include <algorithm>

namespace shaper::ui
{

ImportToggles::ImportToggles (unsigned layoutMask, unsigned valuesMask)
{
    for (int i = 0; i < rowCount; ++i)
    {
        auto& row = rows[static_cast<size_t> (i)];
        row.label.setText ("PAD " + juce::String (i + 1), juce::dontSendNotification);
        // Bit 0 is the first row, so a mask of 5 ticks PAD 1 and PAD 3.
        row.layout.setToggleState ((layoutMask >> i) & 1u, juce::dontSendNotification);
        row.values.setToggleState ((valuesMask >> i) & 1u, juce::dontSendNotification);
        // Holding the row by reference works because the rows sit in a fixed array inside this
        // non-copyable component.
        row.layout.onClick = [this, &row] { followLayout (row); };
        addAndMakeVisible (row.label);
        addAndMakeVisible (row.layout);
        addChildComponent (row.values);
        followLayout (row);
    }
    setSize (260, rowCount * rowHeight);
}

void ImportToggles::followLayout (Row& row)
{
    // A pad whose routing is not taken takes no values either.
    const bool on = row.layout.getToggleState();
    // The tick is left as it is, so taking the layout again brings back the earlier choice.
    row.values.setEnabled (on);
    row.values.setVisible (on);
}

unsigned ImportToggles::layoutMask() const
{
    unsigned mask = 0;
    for (int i = 0; i < rowCount; ++i)
        if (rows[static_cast<size_t> (i)].layout.getToggleState())
            mask |= 1u << i;
    return mask;
}

unsigned ImportToggles::valuesMask() const
{
    unsigned mask = 0;
    for (int i = 0; i < rowCount; ++i)
        if (rows[static_cast<size_t> (i)].values.getToggleState())
            mask |= 1u << i;
    return mask;
}

void ImportToggles::resized()
{
    const int width = getWidth();
    // A width of 260 splits into 100, 80 and 80; at 150 the label keeps 100, the layout toggle
    // gets 50 and the values toggle nothing.
    const int labelWidth = std::min (width, 100);
    const int layoutWidth = std::min (width - labelWidth, 80);
    for (int i = 0; i < rowCount; ++i)
    {
        auto& row = rows[static_cast<size_t> (i)];
        const int y = i * rowHeight;
        row.label.setBounds (0, y, labelWidth, rowHeight);
        row.layout.setBounds (labelWidth, y, layoutWidth, rowHeight);
        row.values.setBounds (labelWidth + layoutWidth, y, width - labelWidth - layoutWidth, rowHeight);
    }
}

} // namespace shaper::ui
