#pragma once

#include "ui/AlgoPage.h"

namespace shaper::ui
{

// The rectangles and hit tests of an algorithm page for its body (the last paint's area), its
// tune keys and its state as they are now: the category rail, the palette and its scroll bar, the
// browser rows, the ring chain, the control rows and their range strips, the set cards and the face
// cards. Made by AlgoPage::layout() and used at once (it holds the page by reference). Message
// thread.
class AlgoPage::Layout
{
public:
    explicit Layout (const AlgoPage& shown) noexcept
        : page (shown)
    {
    }

    juce::Rectangle<float> railRect() const;
    juce::Rectangle<float> paletteRect() const;
    juce::Rectangle<float> scrollBarRect() const;
    /** The palette scroll bar's thumb, inset 1 from its sides; empty when the content fits. */
    juce::Rectangle<float> scrollThumbRect() const;
    juce::Rectangle<float> subTilesRect() const;
    juce::Rectangle<float> chainRect() const;
    float setsHeight() const;
    juce::Rectangle<float> setsRect() const;
    juce::Rectangle<float> faceCardsRect() const;
    juce::Rectangle<float> railRowRect (int index) const;
    juce::Rectangle<float> tileRect (int tile) const;
    float browserOffset (int count) const;
    juce::Rectangle<float> browserRowRect (int index) const;
    juce::Rectangle<float> bankAllTileRect (int index) const;
    juce::Rectangle<float> chainSlotRect (int index) const;
    juce::Rectangle<float> controlRowRect (int index) const;
    juce::Rectangle<float> rangeBandRect (int index) const;
    zemra::RangeStripGeometry rangeStripGeometry (int index) const;
    juce::Rectangle<float> setCardRect (int index) const;
    juce::Rectangle<float> setCardFor (bool quad, int k) const;
    juce::Rectangle<float> faceCardRect (int index) const;
    int railRowAt (juce::Point<float> point) const;
    int tileAt (juce::Point<float> point) const;
    int browserRowAt (juce::Point<float> point) const;
    int chainSlotAt (juce::Point<float> point) const;
    int chainInsertIndexAt (juce::Point<float> point) const;
    int controlRowAt (juce::Point<float> point) const;
    int faceCardAt (juce::Point<float> point) const;
    /** Palette tile n's descriptor: entry n - 1's; null for the None tile (0), headers and others. */
    const Desc* tileAlgo (int tile) const;

private:
    const AlgoPage& page;
};

inline AlgoPage::Layout AlgoPage::layout() const
{
    return Layout (*this);
}

} // namespace shaper::ui
