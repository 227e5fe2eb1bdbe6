# Tests of the curve pipeline, bake, frames, curve tree and breakpoints.
shaper_test_sources(
    CurveBreakpointsTest.cpp
    CurveTreeTest.cpp)
# Runs in the engine test program.
shaper_engine_test_sources(CurveBakeTest.cpp)
