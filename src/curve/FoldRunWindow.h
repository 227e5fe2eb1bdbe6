#pragma once

namespace shaper::model
{
/** A per-thread override that moves a fold's fades from the interior nodes of a split shape to
    the outer nodes of its run. Each thread owns one current window; evaluation code installs a
    window for the length of one call through FoldRunWindowScope, which restores the previous
    window on exit so installations nest. [any thread, each thread sees only its own] */
struct FoldRunWindow
{
    bool active = false;
    float start = 0.0f;       // run start in shape coordinates
    float end = 1.0f;         // run end in shape coordinates
    float smoothStart = 0.0f; // smooth of the run's first outer node
    float smoothEnd = 0.0f;   // smooth of the run's last outer node
    float mix = 1.0f;         // 0..1 share of the run fades over the per-segment fades

    /** The calling thread's current window (inactive unless a scope is alive). [any thread] */
    static const FoldRunWindow& current() noexcept;
};

/** Installs a fold run window for the calling thread and restores the previous one when
    destroyed, so installations nest. Lives on the stack of the evaluating thread. */
class FoldRunWindowScope
{
public:
    explicit FoldRunWindowScope (const FoldRunWindow& window) noexcept;
    ~FoldRunWindowScope();

    FoldRunWindowScope (const FoldRunWindowScope&) = delete;
    FoldRunWindowScope& operator= (const FoldRunWindowScope&) = delete;

private:
    FoldRunWindow saved;
};

} // namespace shaper::model
