/*
 * Fills in the hooks of the pad base class for saved curve frames. Gestures, cell moves and Ctrl
 * presses go to the processor's frame store for the edited stage, and a cell change is followed by
 * a sync of the frame grid. For painting, the trace of each saved frame is kept as a path until
 * the frames, the stage or the pad's size change, while its strength is worked out at each paint
 * from the frame position. The curve's frames are read under the processor's edit lock.
 */
#include "editor/GridPad.h"

#include "editor/DrawingRoutines.h"
#include "editor/EditorState.h"
#include "editor/FramePreviewLevel.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/CurveEditor.h"
#include "ui/ZemraLookAndFeel.h"

#include <cmath>
#include <utility>

namespace shaper::ui
{
namespace
{
    // An id without a parameter reads as 0, which `framePosition` turns into column 0 or, after
    // its flip, row 3.
    float rawOrZero (const ShaperAudioProcessor& processor, const juce::String& id)
    {
        const auto* raw = processor.parameterSet().rawParameterValue (id);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    }
} // namespace

// An empty cell gets a flat 0.28 of the backdrop strength. A saved one gets 0.35 to 0.95, rising
// as the position comes within one cell on both axes. With strength 1 and the position at (1.25,
// 2), cell 9 is column 1, row 2: nearness is 0.75 * 1, so the level is 0.35 + 0.45 = 0.8.
float framePreviewLevel (float backdropStrength, bool holdsFrame, juce::Point<float> grid, int cell) noexcept
{
    if (!holdsFrame)
        return backdropStrength * 0.28f;
    const float column = (float) (cell % PadBase::columns);
    const float row = (float) (cell / PadBase::columns);
    const float nearness =
        std::max (1.0f - std::abs (grid.x - column), 0.0f) * std::max (1.0f - std::abs (grid.y - row), 0.0f);
    return backdropStrength * (0.35f + 0.6f * nearness);
}

GridPad::GridPad (PadServices padServices)
    : PadBase (std::move (padServices))
{
}

GridPad::~GridPad() = default;

bool GridPad::isShown() const
{
    return hasContent && PadBase::isShown();
}

void GridPad::resync()
{
    services.syncFrameGrid();
}

juce::Point<float> GridPad::framePosition() const
{
    const juce::String prefix (stagePrefix (services.state.editedStage()));
    const auto& processor = services.processor;
    // The vertical parameter runs against the grid's rows, so it is clamped to 0..3 and flipped:
    // 0.5 becomes row 2.5. The column is passed on unclamped.
    return { rawOrZero (processor, prefix + "framePos"),
             3.0f - juce::jlimit (0.0f, 3.0f, rawOrZero (processor, prefix + "framePosY")) };
}

void GridPad::positionGesture (bool begin)
{
    services.processor.frames().frameGesture (services.state.editedStage(), begin);
}

void GridPad::setGridPosition (juce::Point<float> grid)
{
    services.processor.frames().setFramePosition (services.state.editedStage(), grid.x, grid.y);
}

bool GridPad::cellHoldsContent (int cell) const
{
    auto& processor = services.processor;
    // Held until the return, because the curve pointer is used after it is fetched.
    ShaperAudioProcessor::EditLock lock (processor);
    auto* curve = processor.frames().layerCurve (services.state.editedStage(), 0);
    return curve != nullptr && curve->hasFrame (cell);
}

void GridPad::moveCell (int source, int target)
{
    services.processor.frames().arrangeGrid (services.state.editedStage(), source, target);
    services.syncFrameGrid();
}

void GridPad::ctrlPress (juce::Point<float> point)
{
    auto& frames = services.processor.frames();
    const int stage = services.state.editedStage();
    float gx = 0.0f, gy = 0.0f;
    // The ghost is tested before the cell beneath it, so a press on its marker deletes the ghost
    // and leaves the saved frame alone.
    if (frames.hasGhost (stage) && frames.ghostPosition (stage, gx, gy) && ghostHit (point, { gx, gy }))
    {
        frames.deleteGhost (stage);
        services.syncFrameGrid();
        services.curveEditor.repaint();
        repaint();
        return;
    }
    // Elsewhere the press toggles the cell: a saved frame is deleted, an empty cell takes a new
    // one.
    const int cell = cellAt (point);
    if (cellHoldsContent (cell))
        frames.deleteFrame (stage, cell);
    else
        frames.saveFrameToCell (stage, cell);
    services.syncFrameGrid();
    repaint();
}

void GridPad::showCellMenu (int cell)
{
    services.showFrameCellMenu (cell);
}

juce::Colour GridPad::padColour() const
{
    return services.lookAndFeel.palette().accent;
}

int GridPad::highlightedCell()
{
    return services.processor.frames().nearestSavedFrame (services.state.editedStage());
}

float GridPad::cellStrength (int cell) const
{
    const auto& frames = services.processor.frames();
    const int stage = services.state.editedStage();
    if (frames.hasGhost (stage) && frames.ghostCellIndex (stage) == cell)
        return 0.35f * presence();
    return presence();
}

void GridPad::updatePreviews()
{
    auto& processor = services.processor;
    const int stage = services.state.editedStage();
    ShaperAudioProcessor::EditLock lock (processor);
    auto* curve = processor.frames().layerCurve (stage, 0);
    // Without a curve the key is revision -1 with no frames, and the loop below then empties all
    // the paths.
    const std::int32_t revision = curve != nullptr ? curve->framesRevision : -1;
    const int frameCount = curve != nullptr ? curve->frameCount() : 0;
    // The cached frame count starts at -1, so the first call builds the paths. The size belongs to
    // the key because the paths are built in the pad's own pixels.
    if (revision == cachedFramesRevision && stage == cachedStage && frameCount == cachedFrameCount &&
        getWidth() == cachedWidth && getHeight() == cachedHeight)
        return;
    cachedFramesRevision = revision;
    cachedStage = stage;
    cachedFrameCount = frameCount;
    cachedWidth = getWidth();
    cachedHeight = getHeight();
    for (int cell = 0; cell < cellCount; ++cell)
    {
        auto& path = previewPaths[(size_t) cell];
        path.clear();
        // A cell without a frame keeps the path just cleared, so a deleted frame leaves no old
        // trace behind.
        const float* table = curve != nullptr && curve->hasFrame (cell) ? curve->frameTable (cell) : nullptr;
        if (table != nullptr)
            buildPreviewPath (path, table, cell, (float) getWidth(), (float) getHeight());
    }
}

void GridPad::paintPreview (juce::Graphics& g, int cell, float backdropStrength)
{
    strokeSampleTrace (g, previewPaths[(size_t) cell], padColour(),
                       framePreviewLevel (backdropStrength, cellHoldsContent (cell), framePosition(), cell));
}

void GridPad::paintExtras (juce::Graphics& g)
{
    const auto& frames = services.processor.frames();
    const int stage = services.state.editedStage();
    float gx = 0.0f, gy = 0.0f;
    if (!frames.hasGhost (stage) || !frames.ghostPosition (stage, gx, gy))
        return;
    paintGhostMarker (g, getLocalBounds().toFloat(), columns, rows, gx, gy, frames.gridCellWeight (stage), presence(),
                      1.0f, services.lookAndFeel.palette().input);
}

} // namespace shaper::ui
