shaper_test_sources(
    ChainLoweringTest.cpp
    ChainAttachmentTest.cpp
    ScopedEvaluationTest.cpp)
