/*
 * Holds the table of face kinds and answers what a face may carry; ring admission is decided by
 * the fold-shape table rather than by the descriptor's flags.
 */
#include "state/FaceKinds.h"

#include "chain/algo/AlgoDesc.h"
#include "state/DefaultPadRoutes.h"

namespace shaper::slot
{

const std::array<FaceKind, 5> faceKinds{ {
    { "pad", "Pad", true, padFace, 2, "X, Y (+ CMD X, CMD Y)" },
    { "ring", "Ring", true, ringFace, 8, "angle (blend), radius, CMD X, CMD Y" },
    { "polygon", "Polygon blend", false, 0, 0, "corners" },
    { "grid", "Grid blend", false, 0, 0, "grid cells" },
    { "free", "Free placement", false, 0, 0, "circles" },
} };

const FaceKind& faceKindFor (int id) noexcept
{
    // The unavailable rows also carry id 0, so the id alone would not single out the pad row.
    for (const auto& kind : faceKinds)
        if (kind.available && kind.id == id)
            return kind;
    // Relies on the pad row staying first.
    return faceKinds[0];
}

int maxAlgosOnFace (int id) noexcept
{
    return faceKindFor (id).maxAlgorithms;
}

bool admitsOnFace (const algo::AlgoDesc& desc, int faceKind) noexcept
{
    if (faceKind == ringFace)
        return foldShapeCode (desc.id) >= 0;
    return desc.valueHolding == 1 || (desc.valueHolding == 0 && desc.padPlacement != 0);
}

} // namespace shaper::slot
