#include "ui/AlgoPage.h"

namespace shaper::ui
{

// Placeholder bodies: the page's geometry is filled in with its layout work; until then every
// region is empty and nothing is hit.

PickerMetrics pickerMetrics()
{
    return {};
}

juce::Rectangle<float> AlgoPage::railRect() const
{
    return {};
}
juce::Rectangle<float> AlgoPage::paletteRect() const
{
    return {};
}
juce::Rectangle<float> AlgoPage::scrollBarRect() const
{
    return {};
}
juce::Rectangle<float> AlgoPage::subTilesRect() const
{
    return {};
}
juce::Rectangle<float> AlgoPage::chainRect() const
{
    return {};
}
float AlgoPage::setsHeight() const
{
    return 0.0f;
}
juce::Rectangle<float> AlgoPage::setsRect() const
{
    return {};
}
juce::Rectangle<float> AlgoPage::faceCardsRect() const
{
    return {};
}
juce::Rectangle<float> AlgoPage::railRowRect (int) const
{
    return {};
}
juce::Rectangle<float> AlgoPage::tileRect (int) const
{
    return {};
}
float AlgoPage::browserOffset (int) const
{
    return 0.0f;
}
juce::Rectangle<float> AlgoPage::browserRowRect (int) const
{
    return {};
}
juce::Rectangle<float> AlgoPage::bankAllTileRect (int) const
{
    return {};
}
juce::Rectangle<float> AlgoPage::chainSlotRect (int) const
{
    return {};
}
juce::Rectangle<float> AlgoPage::controlRowRect (int) const
{
    return {};
}
juce::Rectangle<float> AlgoPage::rangeBandRect (int) const
{
    return {};
}
RangeStripGeometry AlgoPage::rangeStripGeometry (int) const
{
    return {};
}
juce::Rectangle<float> AlgoPage::setCardRect (int) const
{
    return {};
}
juce::Rectangle<float> AlgoPage::setCardFor (bool, int) const
{
    return {};
}
juce::Rectangle<float> AlgoPage::faceCardRect (int) const
{
    return {};
}
int AlgoPage::railRowAt (juce::Point<float>) const
{
    return -1;
}
int AlgoPage::tileAt (juce::Point<float>) const
{
    return -1;
}
int AlgoPage::browserRowAt (juce::Point<float>) const
{
    return -1;
}
int AlgoPage::chainSlotAt (juce::Point<float>) const
{
    return -1;
}
int AlgoPage::chainInsertIndexAt (juce::Point<float>) const
{
    return -1;
}
int AlgoPage::controlRowAt (juce::Point<float>) const
{
    return -1;
}
int AlgoPage::faceCardAt (juce::Point<float>) const
{
    return -1;
}

const AlgoPage::Desc* AlgoPage::tileAlgo (int tile) const
{
    if (tile < 1 || tile > (int) paletteEntries.size())
        return nullptr;
    return paletteEntries[(size_t) tile - 1].desc;
}

TuneRectList AlgoPage::tuneRects() const
{
    return {};
}

} // namespace shaper::ui
