# Tests of the curve algorithms: registry, kernels, FFT and tuck reference.
shaper_test_sources(
    algo/AlgoPreviewTest.cpp
    algo/AlgoRegistryTest.cpp
    algo/FftTest.cpp
    algo/FilterKernelsTest.cpp
    algo/HarmonicShapersTest.cpp
    algo/KernelAllocationTest.cpp
    algo/KernelPropertyTest.cpp
    algo/KernelTestRuns.h
    algo/PointKernelsTest.cpp
    algo/SlewKernelTest.cpp
    algo/TameKernelsTest.cpp
    algo/TuckReferenceTest.cpp)
