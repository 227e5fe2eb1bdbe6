# Benchmarks of the curve algorithm kernels, FFT, tuck reference and registry lookups.
shaper_bench_sources(algo/AlgoKernelsBench.cpp)
