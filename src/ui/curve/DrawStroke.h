#pragma once

#include "curve/CurveModel.h"
#include "curve/StrokeFit.h"
#include "ui/CurveEditor.h"

#include <memory>
#include <utility>
#include <vector>

namespace shaper::ui
{

// One stroke of the draw mode and what its release applied. The raw stroke keeps one value per
// input bin (bin b stands for x = b / 1024 - 1); the smoothed copies and the fitter work on the
// same 2049 bins. Allocated when draw mode is entered, freed when it is left. [message thread]
struct CurveEditor::DrawStroke
{
    static constexpr int bins = model::StrokeFit::samplePoints;

    float raw[bins]{};
    int rawFirst = -1;
    int rawLast = -1;
    int lastBin = -1;
    float lastValue = 0.0f;
    model::StrokeInput shown;  // smoothed, as drawn in the refine phase
    model::StrokeInput target; // smoothed in node space, as fitted
    model::StrokeFit fit;
    bool hasStroke = false;
    float startX = 0.0f;
    float startY = 0.0f;
    float endX = 0.0f;
    float endY = 0.0f;
    int nodeCount = 0;
    bool refining = false;
    bool exact = false;
    bool noRoom = false;
    bool framesUseBase = false;
    bool baseMode = false;
    bool baseFallback = false;
    int savedCount = 0;
    std::unique_ptr<model::CurveModel> backup;
    std::vector<std::pair<int, int>> unlinked; // (partner node, link id)
    float wheelAccum = 0.0f;

    DrawStroke()
    {
        shown.first = target.first = 0;
        shown.last = target.last = bins - 1;
    }

    /** Forgets the stroke's range and results; the sample values stay (only the ends matter). */
    void reset()
    {
        rawFirst = rawLast = lastBin = -1;
        hasStroke = refining = exact = noRoom = framesUseBase = baseMode = baseFallback = false;
        nodeCount = savedCount = 0;
        wheelAccum = 0.0f;
        backup.reset();
        unlinked.clear();
        fit = model::StrokeFit();
    }

    /** The fitter can offer nodes at all. */
    bool fitUsable() const noexcept { return !fit.tooShort && fit.seedCount >= 2; }
    /** The fitter holds its final result for n nodes. */
    bool ready (int n) const noexcept
    {
        return n >= 0 && (size_t) n < fit.done.size() && fit.done[(size_t) n] != 0 && !fit.nodes[(size_t) n].empty();
    }
};

} // namespace shaper::ui
