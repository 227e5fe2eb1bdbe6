#pragma once

#include "chain/algo/AlgoPreview.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace shaper::model
{
struct CurveNode;
} // namespace shaper::model

namespace shaper::algo
{

// The display of one algorithm: the scratch curve sampled before and after the algorithm with the
// preview hooks of its row, and the six ways of drawing those samples. Message thread only.

/** Display kinds: what the samples of a display are drawn as. */
enum DisplayKind : std::int32_t
{
    displayKindCurve = 1,
    displayKindSmoothing = 2,
    displayKindTransform = 3,
    displayKindResponse = 4,
    displayKindTrace = 5,
    displayKindNone = 6
};

/** A display's samples; owned by the caller and reused between builds. */
struct AlgoDisplay
{
    struct NodePoint
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    std::int32_t kind = displayKindNone;
    std::vector<float> after;
    std::vector<float> before;
    std::vector<float> response;
    std::vector<NodePoint> nodesBefore;
    std::vector<NodePoint> nodesAfter;
};

/** The flat-shouldered clip that the smoothing displays start from (built on first use). */
const std::vector<model::CurveNode>& clipPreviewNodes();

/** The S curve that the transform displays move (built on first use). */
const std::vector<model::CurveNode>& sCurvePreviewNodes();

/** Builds the display of an algorithm with `count` samples across -1..1; true when a picture was
    made, else the display is of kind 6 with empty lists. `nodes`, when it holds at least 2 nodes,
    replaces the S curve of a transform display. */
bool buildDisplay (model::CurveModel& scratch, const AlgoDesc& desc, const float* values, int count,
                   AlgoDisplay& display, const std::vector<model::CurveNode>* nodes = nullptr);

} // namespace shaper::algo

namespace shaper::ui
{

/** Draws a display into the rectangle: the samples in `colour` at `alpha`, the guides (identity
    line, the samples before, old node positions) in `guideColour` when `showGuides` is set, and the
    response inset when `showInset` is set. */
using DisplayDrawer = void (*) (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                                juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides,
                                bool showInset);

/** The drawer of a display kind 1..6; drawNoDisplay for any other kind. */
DisplayDrawer displayDrawer (int kind) noexcept;

/** The identity diagonal as a guide, then the curve after. */
void drawCurveDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                       juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool showInset);

/** The clip before as a guide, the smoothed curve after, and the response inset from 56 px. */
void drawSmoothingDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                           juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool showInset);

/** The curve before and after, with markers where the nodes went (from 56 px also where they came
    from and the arrows between). */
void drawTransformDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                           juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool showInset);

/** The samples after as levels in dB, 0 dB on the guide near the top and -48 dB at the bottom. */
void drawResponseDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                          juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool showInset);

/** The samples after as a trace over a centre line. */
void drawTraceDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                       juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool showInset);

/** Draws nothing. */
void drawNoDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                    juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool showInset);

/** The frequency response in a small box at the lower right of the area. */
void drawResponseInset (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<float>& response,
                        juce::Colour colour, float alpha, juce::Colour guideColour);

/** The box drawResponseInset draws its response in. */
juce::Rectangle<float> responseInsetBox (juce::Rectangle<float> area) noexcept;

/** The radius of a node marker in a transform display of that width. */
float nodeMarkerRadius (float width) noexcept;

/** Draws a display with its kind's drawer; nothing for kind 6 or fewer than two samples after. */
void drawAlgoDisplay (juce::Graphics& g, juce::Rectangle<float> area, const algo::AlgoDisplay& display,
                      juce::Colour colour, float alpha, juce::Colour guideColour, bool showGuides, bool showInset);

} // namespace shaper::ui
