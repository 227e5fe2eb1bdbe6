shaper_test_sources(
    CornerGeometryTest.cpp
    GaussianSmoothingTest.cpp
    RecipeEvaluationTest.cpp
    SegmentShapeTest.cpp
    SegmentWarpTest.cpp
    ShapingPrimitivesTest.cpp
    SoftEdgeTest.cpp)
