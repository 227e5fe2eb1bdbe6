#pragma once

#include "processor/ShaperAudioProcessor.h"
#include "support/ConstantCurveTable.h"

#include <cstdint>

namespace shaper::test
{

/** Gives a stage layer a curve no reset state has, committed: five nodes (x -1, -0.5, 0, 0.5, 1),
    segment 1 bent, segment 2 folded at ring position 1.25, the fold ring 3 1 2, a stored base
    table of level `level` and one saved frame. */
inline void shapeCurve (ShaperAudioProcessor& processor, int stage, int layer, float level = 0.25f)
{
    auto& curve = processor.stageArea().stage (stage).layers[static_cast<size_t> (layer)];
    const std::uint8_t ring[] = { 3, 1, 2 };
    curve.setFoldBank (ring, 3);
    curve.insertNode (-0.5f, -0.3f + level);
    curve.insertNode (0.5f, 0.7f - level);
    curve.setSegmentBendRest (1, 0.4f, -0.2f);
    curve.setSegmentFoldShapeRest (2, 1.25f, 3.0f);
    curve.setBaseTable (constantTable (level));
    model::CurveModel frameCurve;
    curve.appendFrame (frameCurve, constantTable (0.5f));
    processor.model().commitCurveEdit (stage, layer, -1.0f);
}

} // namespace shaper::test
