#include "editor/SpectrumOverlay.h"

#include "engine/StageId.h"
#include "params/ChangeOrigin.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "scope/SpectrumView.h"

#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr double holdMs = 300.0;
    constexpr float crossoverKeepOut = 10.0f;

    // Linkwitz-Riley 4th-order magnitudes at r = f / crossover.
    float lowSide (float hz, float crossover) noexcept
    {
        const float r = hz / juce::jmax (crossover, 1.0e-3f);
        const float r4 = r * r * r * r;
        return 1.0f / (1.0f + r4);
    }

    float highSide (float hz, float crossover) noexcept
    {
        const float r = hz / juce::jmax (crossover, 1.0e-3f);
        const float r4 = r * r * r * r;
        return r4 / (1.0f + r4);
    }

    // Sets a band parameter as the editor's own change: snapped by its range, listeners notified.
    void writeBandValue (juce::RangedAudioParameter* parameter, float value)
    {
        if (parameter == nullptr)
            return;
        const ChangeOrigin origin (ChangeOrigin::userEdit);
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    }
} // namespace

int SpectrumOverlay::columnDigit() const noexcept
{
    return isStageTarget() ? stageColumnDigit (target.stage) : 0;
}

int SpectrumOverlay::stageOfBand (int rowIndex) const noexcept
{
    const int column = columnDigit();
    const int row = juce::jlimit (0, 2, rowIndex) + 1;
    for (int stage = 0; stage < numStageTargets; ++stage)
        if (column != 0 && stageColumnDigit (stage) == column && stageRowDigit (stage) == row)
            return stage;
    return -1;
}

int SpectrumOverlay::bandCount() const
{
    if (processor == nullptr || !isStageTarget())
        return 1;
    return juce::jlimit (1, maxBands, (int) rawField (crossoverId (0), 0.0f) + 1);
}

float SpectrumOverlay::crossoverFreq (int i) const
{
    return rawField (crossoverId (i == 0 ? 1 : 2), 1000.0f);
}

juce::String SpectrumOverlay::crossoverId (int which) const
{
    const int column = columnDigit();
    return column != 0 ? crossoverParamIdString (column, which) : juce::String();
}

juce::String SpectrumOverlay::bandGainId (int band) const
{
    const int stage = stageOfBandIndex (band);
    return stage >= 0 ? stagePrefixString (stage) + "outGain" : juce::String();
}

float SpectrumOverlay::bandGain (int band) const
{
    return rawField (bandGainId (band), 0.0f);
}

juce::String SpectrumOverlay::bandSwitchId (int kind, int band) const
{
    const int column = columnDigit();
    if (column == 0)
        return {};
    return bandMuteSoloParamIdString (column, kind == 1, juce::jlimit (0, 2, 2 - band));
}

bool SpectrumOverlay::isBandSoloed (int band) const
{
    return isStageTarget() && rawField (bandSwitchId (0, band), 0.0f) > 0.5f;
}

bool SpectrumOverlay::isBandMuted (int band) const
{
    return isStageTarget() && rawField (bandSwitchId (1, band), 0.0f) > 0.5f;
}

float SpectrumOverlay::bandWeight (int band, float hz) const
{
    const int bands = bandCount();
    if (bands < 2)
        return 1.0f;
    if (band <= 0)
        return lowSide (hz, crossoverFreq (0));
    if (bands == 2)
        return highSide (hz, crossoverFreq (0));
    if (band == 1)
        return highSide (hz, crossoverFreq (0)) * lowSide (hz, crossoverFreq (1));
    return highSide (hz, crossoverFreq (1));
}

float SpectrumOverlay::bandLeftX (int band) const
{
    return band <= 0 ? plotArea().getX() : frequencyToX (crossoverFreq (band - 1));
}

float SpectrumOverlay::bandRightX (int band) const
{
    return band >= bandCount() - 1 ? plotArea().getRight() : frequencyToX (crossoverFreq (band));
}

float SpectrumOverlay::bandHandleY (int band) const
{
    const auto plot = plotArea();
    const float hz = xToFrequency (bandCentreX (band));
    const float level = bandGain (band) + 20.0f * std::log10 (juce::jmax (bandWeight (band, hz), 0.0001f));
    return juce::jlimit (plot.getY(), plot.getBottom(), plot.getCentreY() - pixelsPerDb() * level);
}

juce::Rectangle<float> SpectrumOverlay::bandChipRect (int band, int chip) const
{
    const float x = bandCentreX (band) - 25.5f + 18.0f * (float) juce::jlimit (0, 2, chip);
    return { x, plotArea().getBottom() - 16.0f, 15.0f, 13.0f };
}

juce::Rectangle<float> SpectrumOverlay::dividerHandleRect (int i) const
{
    return { frequencyToX (crossoverFreq (i)) - 7.0f, plotArea().getY() + 2.0f, 14.0f, 14.0f };
}

juce::Rectangle<float> SpectrumOverlay::addBandPlusRect() const
{
    return { hoverX - 5.5f, 1.0f, 11.0f, 11.0f };
}

bool SpectrumOverlay::nearCrossover (float x) const
{
    if (view == nullptr)
        return false;
    const int bands = bandCount();
    for (int i = 0; i < bands - 1; ++i)
        if (std::abs (x - frequencyToX (crossoverFreq (i))) < crossoverKeepOut)
            return true;
    return false;
}

int SpectrumOverlay::bandAtX (float x) const
{
    const int bands = bandCount();
    if (bands < 2 || view == nullptr || x < frequencyToX (crossoverFreq (0)))
        return 0;
    if (bands == 2)
        return 1;
    return x < frequencyToX (crossoverFreq (1)) ? 1 : 2;
}

bool SpectrumOverlay::addBandShown() const
{
    const auto plot = plotArea();
    return hovering && isStageTarget() && bandCount() < maxBands && mode == noPress && hoverX >= plot.getX() &&
           hoverX <= plot.getRight() && !nearCrossover (hoverX);
}

//==============================================================================

void SpectrumOverlay::setBandGain (int band, float db)
{
    writeBandValue (parameterOf (bandGainId (band)), juce::jlimit (-48.0f, 48.0f, db));
}

void SpectrumOverlay::setCrossover (int which, float hz)
{
    float low = 20.0f;
    float high = 20000.0f;
    if (which == 0)
    {
        if (bandCount() >= maxBands)
            high = crossoverFreq (1) / 1.1f;
    }
    else
        low = 1.1f * crossoverFreq (0);
    writeBandValue (parameterOf (crossoverId (which == 0 ? 1 : 2)), juce::jlimit (low, juce::jmax (low, high), hz));
}

void SpectrumOverlay::mergeBandsAt (int divider)
{
    if (processor == nullptr || !isStageTarget() || bandCount() < 2)
        return;
    processor->grid().removeBand (columnDigit() - 1, divider == 1);
    removedDivider = divider;
    if (onBandsChanged)
        onBandsChanged();
    removedDivider = -1;
}

void SpectrumOverlay::addBandAt (float hz)
{
    if (processor == nullptr || !isStageTarget() || bandCount() >= maxBands)
        return;
    processor->grid().addBand (columnDigit() - 1, hz);
    if (onBandsChanged)
        onBandsChanged();
}

juce::PopupMenu SpectrumOverlay::bandMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Delete a band");
    return menu;
}

void SpectrumOverlay::onBandMenuResult (int id)
{
    // The column is read again: another edit may have merged it while the menu was open.
    if (id == 1 && bandCount() >= 2)
        mergeBandsAt (bandCount() - 2);
}

void SpectrumOverlay::showBandMenu()
{
    if (showMenu)
    {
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
    mode = bandHold;
    heldBand = bandAtX (x);
    holdStartMs = nowMs();
    holdProgress = 0.0f;
    holdArmed = true;
    repaint();
}

void SpectrumOverlay::advanceBandHold()
{
    if (!holdArmed)
        return;
    if (mode != bandHold || heldBand < 0)
    {
        cancelBandHold();
        return;
    }

    holdProgress = (float) juce::jlimit (0.0, 1.0, (nowMs() - holdStartMs) / holdMs);
    if (holdProgress >= 1.0f)
    {
        const int band = heldBand;
        cancelBandHold();
        mode = noPress;
        clickPending = false;
        if (band < bandCount() && onBandSelected)
            onBandSelected (band);
    }
    repaint();
}

void SpectrumOverlay::cancelBandHold()
{
    holdArmed = false;
    if (heldBand >= 0)
        repaint();
    heldBand = -1;
    holdProgress = 0.0f;
    if (mode == bandHold)
        mode = noPress;
}

} // namespace shaper::ui
