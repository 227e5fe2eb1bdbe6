/*
 * Compares two recipes, or checks one, by walking continuousFields and stopping at the first field
 * that fails.
 */
#include "curve/ContinuousRecipe.h"

#include <cmath>
#include <cstring>

namespace shaper::model
{

bool ContinuousRecipe::continuousEquals (const ContinuousRecipe& other) const noexcept
{
    // Bytes decide here: 0.0f and -0.0f differ, while two NaNs with identical bits match.
    for (const auto& field : continuousFields)
        if (std::memcmp (&(this->*field.member), &(other.*field.member), sizeof (float)) != 0)
            return false;
    return true;
}

bool ContinuousRecipe::continuousValuesEqual (const ContinuousRecipe& other) const noexcept
{
    // Here 0.0f equals -0.0f, but a recipe holding a NaN is unequal even to itself.
    for (const auto& field : continuousFields)
        if (!(this->*field.member == other.*field.member))
            return false;
    return true;
}

bool ContinuousRecipe::continuousIsFinite() const noexcept
{
    for (const auto& field : continuousFields)
        if (!std::isfinite (this->*field.member))
            return false;
    return true;
}

} // namespace shaper::model
