shaper_test_sources(
    BoundOpsTest.cpp
    ChainLoweringTest.cpp
    ChainAttachmentTest.cpp
    ScopedEvaluationTest.cpp)
