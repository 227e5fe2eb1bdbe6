# Curve algorithms: descriptors, the catalogue and registry, the point, harmonic, tame and filter
# kernels with their work buffers and FFT, and the tuck reference curve.
shaper_engine_sources(
    algo/AlgoCatalogue.cpp algo/AlgoCatalogue.h
    algo/AlgoDesc.cpp algo/AlgoDesc.h
    algo/AlgoParam.cpp algo/AlgoParam.h
    algo/AlgoPreview.cpp algo/AlgoPreview.h
    algo/AlgoRegistry.cpp algo/AlgoRegistry.h
    algo/Fft.cpp algo/Fft.h
    algo/FilterKernels.cpp algo/FilterKernels.h
    algo/HarmonicShapers.cpp algo/HarmonicShapers.h
    algo/KernelMath.h
    algo/KernelScratch.cpp algo/KernelScratch.h
    algo/PointKernels.cpp algo/PointKernels.h
    algo/SlewKernel.cpp algo/SlewKernel.h
    algo/TameKernels.cpp algo/TameKernels.h
    algo/TuckReference.cpp algo/TuckReference.h
    algo/WarpLanes.h)
