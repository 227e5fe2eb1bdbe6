/*
 * Shows the ceiling level as a draggable line and writes the user's changes to two parameters, the
 * clip switch and the level. handleY turns the live level into a position and writeLevel does the
 * reverse, so both must keep the same scale: 0 dB at y 6, -24 dB at the track's lower end. The
 * mouse methods share dragStarted, gestureActive and sideClick to tell a drag from a click. bind
 * must supply the parameters first; until then mouse input changes nothing.
 */
#include "editor/CeilingHandle.h"

#include "editor/LevelMeter.h"
#include "state/TuneKeys.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // The side columns where a click does not switch the stage (a drag started there still moves
    // the ceiling), and the distance from the line within which the handle takes the pointer.
    constexpr float sideColumn = 36.0f;
    constexpr float grabDistance = 16.0f;
    constexpr float lowestDb = -24.0f;

    // Accepts null, so callers can pass a parameter lookup straight in; an unknown id then does
    // nothing.
    void setNormalised (juce::RangedAudioParameter* parameter, float normalised)
    {
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (normalised);
    }

    void setPlain (juce::RangedAudioParameter* parameter, float plain)
    {
        if (parameter != nullptr)
        {
            const auto& range = parameter->getNormalisableRange();
            // Snapping comes before the conversion, so the host receives a value that lies in the
            // range and on its step.
            setNormalised (parameter, range.convertTo0to1 (range.snapToLegalValue (plain)));
        }
    }
} // namespace

CeilingHandle::CeilingHandle (const juce::String& onParameterId, const juce::String& levelParameterId,
                              const char* tooltip)
    : onParamId (onParameterId)
    , levelParamId (levelParameterId)
    , tooltipKey (tooltip)
{
}

CeilingHandle::~CeilingHandle() = default;

// Neither pointer is owned, so both must outlive the handle or be replaced by another bind. A null
// level source reads as 0 dB.
void CeilingHandle::bind (juce::AudioProcessorValueTreeState* tree, const std::atomic<float>* live) noexcept
{
    params = tree;
    liveLevel = live;
}

float CeilingHandle::trackLength() const noexcept
{
    return meterTrackLength (getHeight());
}

float CeilingHandle::ceilingDb() const noexcept
{
    // Relaxed order is enough because this single number is read on its own, with no other data
    // depending on it.
    return liveLevel != nullptr ? liveLevel->load (std::memory_order_relaxed) : 0.0f;
}

// Only stores the values; they appear at the next repaint, which the caller has to request.
void CeilingHandle::showStage (bool switchedOn, float clipOverDb) noexcept
{
    enabled = switchedOn;
    clipDb = clipOverDb;
}

float CeilingHandle::handleY() const
{
    const float track = trackLength();
    // With a track of 200, -6 dB is 0.75 of the way up: 206 - 150 = 56. Levels outside -24 to 0 dB
    // stay at the ends.
    return track + 6.0f - track * std::clamp ((ceilingDb() + 24.0f) / 24.0f, 0.0f, 1.0f);
}

juce::Rectangle<float> CeilingHandle::trackBounds() const
{
    const float width = (float) getWidth();
    const float c = std::min (width, sideColumn);
    // Keeps 14 pixels clear of each side column: a width of 200 gives x 50 and width 100. A narrow
    // component yields zero width, never a negative one.
    return { c + 14.0f, 6.0f, std::max (width - c - std::min (width - c, sideColumn) - 28.0f, 0.0f), trackLength() };
}

void CeilingHandle::writeLevel (float y)
{
    // A handle too short for a track has no level to map a y to: the ceiling stays where it is.
    const float track = trackLength();
    if (params == nullptr || track < 1.0f)
        return;
    // Inverse of handleY: with a track of 200, y 56 gives 0.75 * 24 - 24 = -6 dB. Dragging past
    // either end holds the level at 0 or -24 dB.
    const float level =
        std::clamp (std::clamp ((track + 6.0f - y) / track, 0.0f, 1.0f) * 24.0f - 24.0f, lowestDb, 0.0f);
    setPlain (params->getParameter (levelParamId), level);
}

void CeilingHandle::setLevelFromY (float y)
{
    writeLevel (y);
    repaint();
}

// Does not test params, so callers must do so first, as both mouse methods here do.
void CeilingHandle::toggleSwitch()
{
    if (auto* on = params->getParameter (onParamId))
        setNormalised (on, on->getValue() > 0.5f ? 0.0f : 1.0f);
}

void CeilingHandle::mouseDown (const juce::MouseEvent& event)
{
    dragStarted = false;
    // Decided once at the press, so moving sideways later does not change it. At a width of 200
    // the columns are x below 36 and above 164.
    sideClick = event.position.x < sideColumn || event.position.x > (float) getWidth() - sideColumn;
}

void CeilingHandle::mouseDrag (const juce::MouseEvent& event)
{
    if (params == nullptr)
        return;
    if (!dragStarted)
    {
        // Moving the ceiling means using it: the first movement switches the clip stage on.
        dragStarted = true;
        setNormalised (params->getParameter (onParamId), 1.0f);
        if (auto* level = params->getParameter (levelParamId))
        {
            // Opened before the first level write so that the host sees the whole drag as one
            // gesture; mouseUp closes it.
            level->beginChangeGesture();
            gestureActive = true;
        }
    }
    writeLevel ((float) event.getPosition().y);
    repaint();
}

void CeilingHandle::mouseUp (const juce::MouseEvent& event)
{
    if (params == nullptr)
        return;
    // The flag pairs each begin with one end. Returning here also keeps the release of a drag from
    // toggling the switch.
    if (gestureActive)
    {
        if (auto* level = params->getParameter (levelParamId))
            level->endChangeGesture();
        gestureActive = false;
        return;
    }
    // The click count keeps the second release of a double click from toggling once more.
    if (!dragStarted && !sideClick && event.getNumberOfClicks() == 1)
        toggleSwitch();
}

void CeilingHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    if (params == nullptr || sideClick)
        return;
    // The first click of the pair already switched the stage, so switching again leaves it as it
    // was before the double click.
    toggleSwitch();
    setPlain (params->getParameter (levelParamId), 0.0f);
    repaint();
}

bool CeilingHandle::hitTest (int, int y)
{
    // The whole width takes the pointer, but only near the line: with the line at y 56, rows 41 to
    // 71 hit. Elsewhere the mouse reaches what lies beneath.
    return std::abs ((float) y - handleY()) < grabDistance;
}

juce::Rectangle<float> CeilingHandle::hoverBounds() const
{
    const float width = (float) getWidth();
    const float c = std::min (width, sideColumn);
    // The line is 8 pixels wider than the track, 4 on each side; paint draws from these same
    // bounds.
    const float lineWidth = std::max (width - c - std::min (width - c, sideColumn) - 28.0f, 0.0f) + 8.0f;
    return { c + 10.0f, handleY() - 6.0f, lineWidth, 12.0f };
}

juce::String CeilingHandle::getTooltip()
{
    return tooltipText (tooltipKey);
}

void CeilingHandle::paint (juce::Graphics& g)
{
    TunePaintScope scope (*this);
    const auto lineArea = hoverBounds();
    const float x0 = lineArea.getX();
    const float lineWidth = lineArea.getWidth();
    const float x1 = x0 + lineWidth;
    const float y = handleY();

    const auto line = enabled ? colours::ceilingLine : colours::textDim;
    g.setColour (line.withAlpha (enabled ? 0.14f : 0.05f));
    // Shades the range above the ceiling, from the top of the track down to the line; at 0 dB the
    // shade has no height.
    g.fillRect (juce::Rectangle<float> (x0, std::min (y, 6.0f), lineWidth, std::max (y - 6.0f, 0.0f)));

    g.setColour (line.withAlpha (enabled ? 0.9f : 0.5f));
    g.fillRect (juce::Rectangle<float> (x0, y - 1.5f, lineWidth, 3.0f));
    juce::Path arrows;
    arrows.addTriangle (x0, y - 5.0f, x0, y + 5.0f, x0 + 6.0f, y);
    arrows.addTriangle (x1, y - 5.0f, x1, y + 5.0f, x1 - 6.0f, y);
    g.fillPath (arrows);

    if (params == nullptr)
        return;

    // The readouts fill the space beside the line. At a width of 200 the line spans 46 to 154, so
    // the boxes cover 0 to 43 and 157 to 200.
    const juce::Rectangle<float> leftBox (std::min (x0 - 3.0f, 0.0f), y - 9.0f, std::max (x0 - 3.0f, 0.0f), 18.0f);
    const juce::Rectangle<float> rightBox (x1 + 3.0f, y - 9.0f, std::max ((float) getWidth() - x1 - 3.0f, 0.0f), 18.0f);
    auto readout = [&g] (const char* key, juce::Rectangle<float> box, const juce::String& text, juce::Colour colour,
                         juce::Justification justification)
    {
        const auto shown = tuneText (g, key, box, text, 15.0f, juce::Font::bold);
        g.setColour (colour);
        g.drawText (shown, box, justification, true);
    };
    const auto left = juce::Justification::centredRight;
    const auto right = juce::Justification::centredLeft;
    if (enabled)
    {
        readout ("ceiling.heightReadout", leftBox, juce::String (ceilingDb(), 1), line.withAlpha (0.95f), left);
        // Smaller amounts would round to about zero at one decimal, so they show as a dim "0.0"
        // instead of in the clip colour.
        if (clipDb > 0.05f)
            readout ("ceiling.clipReadout", rightBox, juce::String (clipDb, 1), colours::clip.withAlpha (0.95f), right);
        else
            readout ("ceiling.clipReadout", rightBox, "0.0", colours::textDim.withAlpha (0.55f), right);
    }
    else
    {
        readout ("ceiling.heightReadout", leftBox, "OFF", colours::textDim.withAlpha (0.85f), left);
        readout ("ceiling.clipReadout", rightBox, "-", colours::textDim.withAlpha (0.35f), right);
    }
}

} // namespace shaper::ui
