# Tests of the curve pipeline, bake, frames, curve tree and breakpoints.
shaper_test_sources(
    CurveBakeTest.cpp
    CurveBreakpointsTest.cpp
    CurveTreeTest.cpp)
