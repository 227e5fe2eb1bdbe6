#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace zemra
{

/** Where a pad face whose title is hidden draws its own texts (a unipolar or named face): the y
    axis label at the top left with its readout under it, the x axis label at the bottom right with
    its readout above it, and the name across the middle. One place for the face's painting and for
    a backdrop that keeps its pictures clear of those texts. */
struct PadFaceLabelBoxes
{
    float labelHeight = 0.0f;
    float readoutHeight = 0.0f;
    float titleHeight = 0.0f;
    juce::Rectangle<float> yLabel, xLabel, yReadout, xReadout, title;
};

/** The boxes on the face square (its left, top and side). */
PadFaceLabelBoxes padFaceLabelBoxes (juce::Rectangle<float> square);

/** The texts a face with these strings draws in its boxes, as rectangles: each text's width (at
    most its box's) by its font's height, placed as the face justifies it. Empty strings take no
    room. The label keys are the face's tune keys of its axis labels (null: "pad.axisLabel"). */
struct PadFaceTexts
{
    juce::String yLabel, xLabel, yReadout, xReadout, title;
    const char* yLabelKey = nullptr;
    const char* xLabelKey = nullptr;
};
std::vector<juce::Rectangle<float>> padFaceTextAreas (juce::Rectangle<float> square, const PadFaceTexts& texts);

} // namespace zemra
