# Curve evaluation: segment shapes, node-curve evaluation, shaping primitives, soft edges,
# segment warp and smoothing.
shaper_engine_sources(
    CornerGeometry.cpp CornerGeometry.h
    FoldRunWindow.cpp FoldRunWindow.h
    GaussianSmoothing.cpp GaussianSmoothing.h
    HeightRelaxation.cpp HeightRelaxation.h
    RecipeEvaluation.cpp RecipeEvaluation.h
    SegmentShape.cpp SegmentShape.h
    SegmentWarp.cpp SegmentWarp.h
    ShapingPrimitives.cpp ShapingPrimitives.h
    SoftEdge.cpp SoftEdge.h
    TableFill.h)

shaper_engine_sources(
    FoldedCorners.cpp FoldedCorners.h
    NodeCurveEvaluation.cpp NodeCurveEvaluation.h NodeCurveTree.h
    SegmentAccess.h
    SegmentBlends.cpp SegmentBlends.h
    SegmentValue.cpp SegmentValue.h
    ShapeRuns.cpp ShapeRuns.h)
