shaper_test_sources(
    BakeScopeThreadsTest.cpp
    BoundOpsTest.cpp
    ChainLoweringTest.cpp
    ChainAttachmentTest.cpp
    ScopedEvaluationTest.cpp)
