/*
 * Lays out the frequency bands of one column over the spectrum and handles adding, merging and
 * selecting them. Adds and merges go to the processor's grid, and onBandsChanged is called
 * afterwards. Selecting by holding is a small state machine kept in hold and press: armBandHold
 * starts it, repeated calls to advanceBandHold measure the elapsed time, and cancelBandHold ends
 * it.
 */
#include "editor/SpectrumOverlay.h"

#include "processor/ShaperAudioProcessor.h"
#include "scope/SpectrumView.h"

#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr double holdMs = 300.0;
    constexpr float crossoverKeepOut = 10.0f;
} // namespace

float SpectrumOverlay::bandLeftX (int band) const
{
    // Band i lies between crossovers i - 1 and i, so band 0 starts at the plot's left edge and the
    // last band ends at its right edge.
    return band <= 0 ? plotArea().getX() : frequencyToX (columnBands.crossoverFreq (band - 1));
}

float SpectrumOverlay::bandRightX (int band) const
{
    return band >= columnBands.bandCount() - 1 ? plotArea().getRight()
                                               : frequencyToX (columnBands.crossoverFreq (band));
}

float SpectrumOverlay::bandHandleY (int band) const
{
    const auto plot = plotArea();
    const float hz = xToFrequency (bandCentreX (band));
    // The band's weight at its centre frequency is turned into dB and added to its gain. The
    // 0.0001 floor keeps the logarithm finite, so the weight term never drops below -80 dB.
    const float level =
        columnBands.bandGain (band) + 20.0f * std::log10 (juce::jmax (columnBands.bandWeight (band, hz), 0.0001f));
    return juce::jlimit (plot.getY(), plot.getBottom(), plot.getCentreY() - pixelsPerDb() * level);
}

juce::Rectangle<float> SpectrumOverlay::bandChipRect (int band, int chip) const
{
    // Three 15-pixel chips at an 18-pixel step span 51 pixels, so starting 25.5 to the left
    // centres the row on the band.
    const float x = bandCentreX (band) - 25.5f + 18.0f * (float) juce::jlimit (0, 2, chip);
    return { x, plotArea().getBottom() - 16.0f, 15.0f, 13.0f };
}

juce::Rectangle<float> SpectrumOverlay::dividerHandleRect (int i) const
{
    return { frequencyToX (columnBands.crossoverFreq (i)) - 7.0f, plotArea().getY() + 2.0f, 14.0f, 14.0f };
}

juce::Rectangle<float> SpectrumOverlay::addBandPlusRect() const
{
    return { hover.x - 5.5f, 1.0f, 11.0f, 11.0f };
}

bool SpectrumOverlay::nearCrossover (float x) const
{
    if (view == nullptr)
        return false;
    const int bands = columnBands.bandCount();
    for (int i = 0; i < bands - 1; ++i)
        if (std::abs (x - frequencyToX (columnBands.crossoverFreq (i))) < crossoverKeepOut)
            return true;
    return false;
}

int SpectrumOverlay::bandAtX (float x) const
{
    const int bands = columnBands.bandCount();
    // The count is tested first, so crossover 0 is read only when there are at least two bands. A
    // point exactly on a crossover belongs to the band on its right.
    if (bands < 2 || view == nullptr || x < frequencyToX (columnBands.crossoverFreq (0)))
        return 0;
    if (bands == 2)
        return 1;
    return x < frequencyToX (columnBands.crossoverFreq (1)) ? 1 : 2;
}

bool SpectrumOverlay::addBandShown() const
{
    const auto plot = plotArea();
    return hover.on && isStageTarget() && columnBands.bandCount() < maxBands && press.mode == noPress &&
           hover.x >= plot.getX() && hover.x <= plot.getRight() && !nearCrossover (hover.x);
}

//==============================================================================

void SpectrumOverlay::mergeBandsAt (int divider)
{
    if (processor == nullptr || !isStageTarget() || columnBands.bandCount() < 2)
        return;
    processor->grid().removeBand (columnBands.columnDigit() - 1, divider == 1);
    // Holds the divider's index only while onBandsChanged runs; -1 stands for none.
    removedDivider = divider;
    if (onBandsChanged)
        onBandsChanged();
    removedDivider = -1;
}

void SpectrumOverlay::addBandAt (float hz)
{
    if (processor == nullptr || !isStageTarget() || columnBands.bandCount() >= maxBands)
        return;
    processor->grid().addBand (columnBands.columnDigit() - 1, hz);
    if (onBandsChanged)
        onBandsChanged();
}

juce::PopupMenu SpectrumOverlay::bandMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Delete a band");
    return menu;
}

// Merges at the last divider: three bands give divider 1, two bands give divider 0. A dismissed
// menu reports 0 and changes nothing.
void SpectrumOverlay::onBandMenuResult (int id)
{
    // The column is read again: another edit may have merged it while the menu was open.
    if (id == 1 && columnBands.bandCount() >= 2)
        mergeBandsAt (columnBands.bandCount() - 2);
}

void SpectrumOverlay::showBandMenu()
{
    if (showMenu)
    {
        // The result can arrive after the overlay is deleted. The safe pointer then reads null and
        // the result is dropped.
        juce::Component::SafePointer<SpectrumOverlay> self (this);
        showMenu (bandMenu(),
                  [self] (int id)
                  {
                      if (self != nullptr)
                          self->onBandMenuResult (id);
                  });
        return;
    }

    auto menu = bandMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    juce::Component::SafePointer<SpectrumOverlay> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                        [self] (int id)
                        {
                            if (self != nullptr)
                                self->onBandMenuResult (id);
                        });
}

//==============================================================================

void SpectrumOverlay::armBandHold (float x)
{
    press.mode = bandHold;
    hold.band = bandAtX (x);
    hold.startMs = nowMs();
    hold.progress = 0.0f;
    hold.armed = true;
    repaint();
}

void SpectrumOverlay::advanceBandHold()
{
    if (!hold.armed)
        return;
    if (press.mode != bandHold || hold.band < 0)
    {
        cancelBandHold();
        return;
    }

    // Progress is 0.5 after 150 ms and stays clamped at 1 from 300 ms on, which triggers the
    // selection below.
    hold.progress = (float) juce::jlimit (0.0, 1.0, (nowMs() - hold.startMs) / holdMs);
    if (hold.progress >= 1.0f)
    {
        // Copied first because cancelBandHold resets hold.band to -1. The hold is ended before
        // onBandSelected runs, so that callback finds nothing armed.
        const int band = hold.band;
        cancelBandHold();
        press.mode = noPress;
        press.clickPending = false;
        // The number of bands may have dropped during the hold, so the index is checked again.
        if (band < columnBands.bandCount() && onBandSelected)
            onBandSelected (band);
    }
    repaint();
}

void SpectrumOverlay::cancelBandHold()
{
    hold.armed = false;
    if (hold.band >= 0)
        repaint();
    hold.band = -1;
    hold.progress = 0.0f;
    // Only the hold's own mode is cleared; if press.mode has moved on to another gesture, it is
    // kept.
    if (press.mode == bandHold)
        press.mode = noPress;
}

} // namespace shaper::ui
