shaper_test_sources(
    CornerGeometryTest.cpp
    SegmentShapeTest.cpp
    GaussianSmoothingTest.cpp
    ShapingPrimitivesTest.cpp
    SoftEdgeTest.cpp)
