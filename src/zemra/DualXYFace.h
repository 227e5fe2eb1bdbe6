#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zemra
{

// One value surface of an XY control: a pad (a handle moved in x and y) or a ring (labelled items
// round a circle, an angle that picks and blends between them and a count). A plain value that
// owners build and the control copies; message thread.
struct DualXYFace
{
    static constexpr int pad = 0;
    static constexpr int ring = 1;

    int kind = pad;                  // pad or ring; any other value behaves as a pad
    juce::String xCaption;           // pad: x-axis caption; ring: the name of the count line
    juce::String yCaption;           // pad: y-axis caption
    bool showTitle = false;          // false: a pad face with a name hides the control's title
    juce::StringArray items;         // ring items in order round the circle
    float ringMax = 16.0f;           // upper end of the ring's count
    bool unipolar = false;           // pad positions run 0..1 instead of -1..1
    juce::Point<float> defaultPos;   // where a double-click reset puts the handle
    juce::String name;               // axis-label key fragment and the pad's centre title
    bool itemsAsText = false;        // ring: items are drawn as their names, never as shape glyphs
    bool countLine = false;          // ring: the count is a line under the ring and the drag axes swap
    bool jumpOnPress = false;        // a press moves the handle to the pointer at once
    bool edgeFollow = false;         // pad: pushing past an edge drags the grab point along
    bool dimXLabel = false;          // pad: the x-axis label is drawn faint
    const char* xLabelKey = nullptr; // interned tune key of the x-axis label; set by normalise()
    const char* yLabelKey = nullptr; // interned tune key of the y-axis label; set by normalise()
    juce::String xPrefix;            // pad: word put before the x-axis caption
    juce::String yPrefix;            // pad: word put before the y-axis caption

    bool isRing() const noexcept { return kind == ring; }

    /** Fills the unset axis-label keys of a named face that has captions: "pad.axisLabel." + the
        name's key slug + ".x" (or ".y"). */
    void normalise();
};

} // namespace zemra
