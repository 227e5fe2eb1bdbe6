#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace shaper::ui
{

// The two tile backgrounds the algorithm page draws its elements on, and the icons of the five
// face kinds with the texts that explain them. They keep no state: the caller passes the
// rectangle and the colours. Message thread.

/** A sunken tile: a dark well with an inner shadow along the top, a faint light along the bottom
    and an outline in the border colour, stronger and thicker when highlighted. */
void paintWellTile (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour border, bool highlighted);

/** A raised tile in the base colour, lit from above; lift runs from 0 (flat) to 1 (hovered or
    chosen) and brightens the top edge and its highlight line. */
void paintRaisedTile (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, float lift);

/** Draws a face icon into a square area: the outline parts at alpha 0.55, then the marker dot. */
using FaceIconDrawer = void (*) (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour);

void drawPadFace (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour);
void drawRingFace (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour);
void drawPolygonFace (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour);
void drawGridFace (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour);
void drawFreeFace (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour);

/** One face kind's icon and its explanation (lines separated by a line feed). */
struct FaceDrawer
{
    const char* key;
    FaceIconDrawer draw;
    const char* description;
};

/** The five face kinds' drawers, in the order of the face cards. */
extern const std::array<FaceDrawer, 5> faceDrawers;

/** The row whose key equals the text exactly (case counts); null when none does. */
const FaceDrawer* faceDrawerFor (const juce::String& key) noexcept;

} // namespace shaper::ui
