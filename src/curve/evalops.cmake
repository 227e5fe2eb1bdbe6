# Chain lowering into evaluation ops, run caches, segment-bound ops, the bake scope and scratch, and
# the scoped node evaluation.
shaper_engine_sources(
    BakeScope.cpp BakeScope.h
    BakeScratch.cpp BakeScratch.h
    BaseLayerMemo.cpp BaseLayerMemo.h
    BoundOps.cpp BoundOps.h
    ChainLowering.cpp ChainLowering.h
    EvalOps.cpp EvalOps.h
    ScopedEvaluation.cpp ScopedEvaluation.h)
