#pragma once

#include <memory>
#include <vector>

namespace shaper::model
{

class CurveModel;

// One saved frame of a curve: a snapshot of the curve (never with frames of its own) and its baked
// table. Owned by value in its curve's frame list; edited on the message thread.
struct CurveFrame
{
    static constexpr int tableSize = 4102;

    bool set = false;
    std::unique_ptr<CurveModel> curve;
    std::vector<float> table;
    bool baked = false;

    CurveFrame();
    ~CurveFrame();
    /** Deep copy: the snapshot and the table are copied, not shared. */
    CurveFrame (const CurveFrame& other);
    CurveFrame& operator= (const CurveFrame& other);
    CurveFrame (CurveFrame&& other) noexcept;
    CurveFrame& operator= (CurveFrame&& other) noexcept;
};

} // namespace shaper::model
