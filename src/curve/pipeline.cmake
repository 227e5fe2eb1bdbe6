# Curve pipeline: evaluation through the lowered chain, bake, base table, frames, curve tree and
# breakpoints.
shaper_engine_sources(
    Breakpoints.h
    CurveBake.cpp
    CurveBreakpoints.cpp
    CurvePipeline.cpp
    CurveTree.cpp)
