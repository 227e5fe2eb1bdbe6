#pragma once

#include "ui/skin/Skin.h"

#include <utility>
#include <vector>

namespace shaper::ui::skin
{

/** The editor's geometry that plate regions and the wordmark read, in the 911 by 944 base layout.
    The editor fills it; panels and pads carry their element ids ("panel_osc", "pad1Panel"). */
struct EditorGeometry
{
    int headerLine = 46;
    juce::Rectangle<int> title, subtitle, undo;
    juce::Rectangle<int> spectrum, curveEditor, curveMix;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> panels;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> pads;
};

inline constexpr int baseLayoutWidth = 911;

/** The editor region an element id covers; empty for an unknown id. */
juce::Rectangle<int> regionBounds (const EditorGeometry& geometry, const juce::String& elementId);

/** The current skin's enabled plate for an element id, or null. */
const Plate* plateFor (const juce::String& elementId);

/** True when the current skin plates the element. */
bool hasPlate (const juce::String& elementId);

/** Draws the plate into the area with its fit, focus and overlay, inside the optional clip path. */
void drawPlate (juce::Graphics& g, const Plate& plate, juce::Rectangle<float> area, const juce::Path* clip = nullptr);

/** Draws the current skin's wordmark over the title, at the display scale's resolution. */
void drawWordmark (const EditorGeometry& geometry, juce::Graphics& g, float displayScale);

} // namespace shaper::ui::skin
