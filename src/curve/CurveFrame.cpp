/*
 * Gives CurveFrame value semantics although it holds its curve through a unique_ptr.
 */
#include "curve/CurveFrame.h"

#include "curve/CurveModel.h"

namespace shaper::model
{

// Defaulted here, where CurveModel is a complete type, as the unique_ptr needs to destroy it.
CurveFrame::CurveFrame() = default;
CurveFrame::~CurveFrame() = default;

CurveFrame::CurveFrame (const CurveFrame& other)
    : set (other.set)
    , curve (other.curve != nullptr ? std::make_unique<CurveModel> (*other.curve) : nullptr)
    , table (other.table)
    , baked (other.baked)
{
}

CurveFrame& CurveFrame::operator= (const CurveFrame& other)
{
    if (this != &other)
    {
        // If copying throws, this frame is still unchanged.
        CurveFrame copy (other);
        *this = std::move (copy);
    }
    return *this;
}

CurveFrame::CurveFrame (CurveFrame&& other) noexcept = default;
CurveFrame& CurveFrame::operator= (CurveFrame&& other) noexcept = default;

} // namespace shaper::model
