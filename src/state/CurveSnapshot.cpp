/*
 * Compares two snapshots, cheapest test first.
 */
#include "state/CurveSnapshot.h"

namespace shaper
{

bool CurveSnapshot::operator== (const CurveSnapshot& other) const noexcept
{
    if (stageMask != other.stageMask || treeBytes != other.treeBytes || parameters.size() != other.parameters.size())
        return false;
    // Sizes already match, so one index serves both lists; the same pairs in another order compare
    // unequal.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].first != other.parameters[i].first || !(parameters[i].second == other.parameters[i].second))
            return false;
    return true;
}

} // namespace shaper
