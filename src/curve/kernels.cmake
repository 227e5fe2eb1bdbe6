shaper_sources(CurveKernels.cpp CurveKernels.h)
