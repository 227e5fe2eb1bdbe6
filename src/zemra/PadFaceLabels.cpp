/*
 * Works out where a pad face puts its five texts and how much of each box a text really covers.
 * The first function turns the face square into fixed boxes; the second starts from those boxes,
 * measures the given strings with fonts from the installed services and returns the covered
 * rectangles. Both use the same heights, so a changed proportion moves boxes and measured areas
 * together.
 */
#include "zemra/PadFaceLabels.h"
#include "zemra/Services.h"

namespace zemra
{

PadFaceLabelBoxes padFaceLabelBoxes (juce::Rectangle<float> square)
{
    const float m = std::min (square.getWidth(), square.getHeight());
    const float left = square.getX(), top = square.getY();
    PadFaceLabelBoxes boxes;
    // The floors stop the texts shrinking on small faces: a side of 100 gives heights of 10.8,
    // 8.64 and 13, a side of 50 gives 10, 8 and 11.
    boxes.labelHeight = std::max (0.108f * m, 10.0f);
    boxes.readoutHeight = std::max (0.8f * boxes.labelHeight, 8.0f);
    boxes.titleHeight = std::max (0.13f * m, 11.0f);
    const float label = boxes.labelHeight, readout = boxes.readoutHeight;
    boxes.yLabel = { left + 4.0f, top + 3.0f, 0.7f * m, label + 3.0f };
    // The right edge ends 4 pixels inside the square and the bottom edge 1 pixel inside it,
    // whatever the label height.
    boxes.xLabel = { left + m - 4.0f - 0.6f * m, top + m - label - 4.0f, 0.6f * m, label + 3.0f };
    boxes.yReadout = { left + 4.0f, top + label + 5.0f, 0.7f * m, readout + 3.0f };
    boxes.xReadout = { left + m - 4.0f - 0.6f * m, top + m - label - 6.0f - readout, 0.6f * m, readout + 3.0f };
    boxes.title = { left, top + 0.5f * m - 0.11f * m, m, 0.22f * m };
    return boxes;
}

std::vector<juce::Rectangle<float>> padFaceTextAreas (juce::Rectangle<float> square, const PadFaceTexts& texts)
{
    const auto boxes = padFaceLabelBoxes (square);
    auto& registry = services();
    std::vector<juce::Rectangle<float>> areas;
    const auto place = [&areas] (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box,
                                 juce::Justification justification)
    {
        // A skipped text leaves no placeholder, so a position in the result does not tell which
        // text it belongs to.
        if (text.isEmpty())
            return;
        const float width = std::min (font.getStringWidthFloat (text), box.getWidth());
        const float height = std::min (font.getHeight(), box.getHeight());
        areas.push_back (justification.appliedToRectangle (juce::Rectangle<float> (width, height), box));
    };
    const auto labelFont = [&] (const char* key)
    { return registry.tunedFont (key != nullptr ? key : "pad.axisLabel", boxes.labelHeight, juce::Font::bold); };
    const auto readoutFont = registry.tunedFont ("pad.axisReadout", boxes.readoutHeight, juce::Font::plain);
    place (texts.yLabel, labelFont (texts.yLabelKey), boxes.yLabel, juce::Justification::topLeft);
    place (texts.xLabel, labelFont (texts.xLabelKey), boxes.xLabel, juce::Justification::bottomRight);
    place (texts.yReadout, readoutFont, boxes.yReadout, juce::Justification::topLeft);
    place (texts.xReadout, readoutFont, boxes.xReadout, juce::Justification::bottomRight);
    place (texts.title, registry.tunedFont ("pad.centreTitle", boxes.titleHeight, juce::Font::bold), boxes.title,
           juce::Justification::centred);
    return areas;
}

} // namespace zemra
