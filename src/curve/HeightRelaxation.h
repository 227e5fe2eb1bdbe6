#pragma once

// The control-height relaxation: nodes smoother than 0.75 are pulled toward the line through their
// neighbours, fully at smooth 1, in one tridiagonal solve with both end nodes fixed. Used by the
// node curve for its control heights and by the tuck reference for its merged nodes. A pure
// function of the arrays it is given: any thread, no allocation.
namespace shaper::model
{
/** The nodes of one relaxation, `count` entries per array (only the first 32 are read). */
struct RelaxationNodes
{
    int count = 0;
    const float* x = nullptr;
    const float* y = nullptr;
    /** Effective smooth. */
    const float* smooth = nullptr;
    /** Nodes with a weight above 0 follow a shape run and are not solved for: weight 1 leaves them
        wholly to the run, a partial weight lets the node's own height count by 1 - weight in its
        neighbours' rows. Null: every interior node is solved for. */
    const float* weights = nullptr;
};

/** Solves the heights of the interior nodes that are not weighted and writes them into `heights`
    (which may be `nodes.y`); returns false, writing nothing, when no node is smoother than 0.75
    or when there are not three nodes to solve over. Fully smoothed nodes stacked at one x are
    solved as one node (on the line through the nodes around the stack), the limit of drawing
    them together, so a stack never makes the system singular. */
bool relaxHeights (const RelaxationNodes& nodes, float* heights) noexcept;

} // namespace shaper::model
