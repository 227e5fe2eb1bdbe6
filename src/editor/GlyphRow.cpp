/*
 * Hands each control its own part of the wiring at construction; the callbacks have been moved out
 * of `wiring` by the time the body runs, so they must not be read from it there.
 */
#include "editor/GlyphRow.h"

#include "ui/help/TooltipTable.h"

#include <utility>

namespace shaper::ui
{

GlyphRow::GlyphRow (Wiring wiring)
    : stereoRingIcon (std::move (wiring.stereoRing))
    , bipolarGlyph (wiring.services, { wiring.state, bipolarButton, std::move (wiring.showBipolarGlideMenu),
                                       std::move (wiring.anyBipolarNoGlide), std::move (wiring.leaveSnappedEnd) })
    , tameGlyph (wiring.services, wiring.tickKeys, std::move (wiring.showTamePadMenu))
    , compGlyph (wiring.services, std::move (wiring.showCompMenu))
    , scopeColourGlyph (wiring.services, std::move (wiring.scopeColour))
    , resetCluster (std::move (wiring.resetCluster))
{
    // The framework flips the toggle state itself, so one click latches the button and the next
    // releases it.
    bipolarButton.setClickingTogglesState (true);
    bipolarButton.setTooltip (tooltipText ("bipolarButton.tooltip"));
}

GlyphRow::~GlyphRow() = default;

void GlyphRow::bindScopeColourClaim (DockClaim& claim) noexcept
{
    scopeColourGlyph.bindClaim (claim, scopeColourClaimOpen);
}

} // namespace shaper::ui
