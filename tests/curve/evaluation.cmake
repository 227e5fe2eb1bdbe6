shaper_test_sources(
    CoincidentNodesTest.cpp
    CornerGeometryTest.cpp
    EvaluationAllocationTest.cpp
    FoldOnStraightTest.cpp
    FoldedCornersTest.cpp
    GaussianSmoothingTest.cpp
    NodeCurveEvaluationTest.cpp
    RecipeEvaluationTest.cpp
    SegmentShapeTest.cpp
    SegmentWarpTest.cpp
    ShapingPrimitivesTest.cpp
    SoftEdgeTest.cpp
    TiltedCornerTest.cpp)

# The fold-on-straight switch is read once at program start: its cases run in a process of their own.
add_test(NAME curve.FoldOnStraightSwitch COMMAND shaper_tests --gtest_filter=FoldOnStraightTest.*:NodeCurveEvaluationTest.RandomCurvesStayFiniteAndBounded)
set_tests_properties(curve.FoldOnStraightSwitch PROPERTIES ENVIRONMENT "ZEMRA_FOLD_ON_STRAIGHT=1")
