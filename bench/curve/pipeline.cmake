# Benchmarks of the curve pipeline: bakes, the live bake slice, the transfer, breakpoints and edge analysis.
shaper_bench_sources(CurvePipelineBench.cpp)
