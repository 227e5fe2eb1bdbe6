#include "zemra/DualXYFace.h"

#include "state/TuneKeys.h"

namespace zemra
{

void DualXYFace::normalise()
{
    if (name.isEmpty())
        return;

    const auto stem = "pad.axisLabel." + shaper::ui::tuneKeySlug (name);
    if (xLabelKey == nullptr && xCaption.isNotEmpty())
        xLabelKey = shaper::ui::internTuneKey (stem + ".x");
    if (yLabelKey == nullptr && yCaption.isNotEmpty())
        yLabelKey = shaper::ui::internTuneKey (stem + ".y");
}

} // namespace zemra
