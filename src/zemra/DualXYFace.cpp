/*
 * Derives missing axis-label keys from a face's name; keys already set stay, and an empty name or
 * caption yields none.
 */
#include "zemra/DualXYFace.h"
#include "zemra/Services.h"

namespace zemra
{

void DualXYFace::normalise()
{
    if (name.isEmpty())
        return;

    const auto stem = "pad.axisLabel." + services().keySlug (name);
    if (xLabelKey == nullptr && xCaption.isNotEmpty())
        xLabelKey = services().internKey (stem + ".x");
    if (yLabelKey == nullptr && yCaption.isNotEmpty())
        yLabelKey = services().internKey (stem + ".y");
}

} // namespace zemra
