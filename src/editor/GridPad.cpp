#include "editor/GridPad.h"

#include "editor/DrawingRoutines.h"
#include "editor/FramePreviewLevel.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"

#include <cmath>

namespace shaper::ui
{
namespace
{
    float rawOrZero (const ShaperAudioProcessor& processor, const juce::String& id)
    {
        const auto* raw = processor.parameterSet().rawParameterValue (id);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    }
} // namespace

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

GridPad::GridPad (::shaper::ShaperAudioProcessorEditor& owner)
    : PadBase (owner)
{
}

GridPad::~GridPad() = default;

bool GridPad::isShown() const
{
    return hasContent && PadBase::isShown();
}

void GridPad::resync()
{
    editor.syncFrameGrid();
}

juce::Point<float> GridPad::framePosition() const
{
    const juce::String prefix (stagePrefix (editor.getEditorState().editedStage()));
    const auto& processor = editor.getProcessor();
    return { rawOrZero (processor, prefix + "framePos"),
             3.0f - juce::jlimit (0.0f, 3.0f, rawOrZero (processor, prefix + "framePosY")) };
}

void GridPad::positionGesture (bool begin)
{
    editor.getProcessor().frames().frameGesture (editor.getEditorState().editedStage(), begin);
}

void GridPad::setGridPosition (juce::Point<float> grid)
{
    editor.getProcessor().frames().setFramePosition (editor.getEditorState().editedStage(), grid.x, grid.y);
}

bool GridPad::cellHoldsContent (int cell) const
{
    auto& processor = editor.getProcessor();
    ShaperAudioProcessor::EditLock lock (processor);
    auto* curve = processor.frames().layerCurve (editor.getEditorState().editedStage(), 0);
    return curve != nullptr && curve->hasFrame (cell);
}

void GridPad::moveCell (int source, int target)
{
    editor.getProcessor().frames().arrangeGrid (editor.getEditorState().editedStage(), source, target);
    editor.syncFrameGrid();
}

void GridPad::ctrlPress (juce::Point<float> point)
{
    auto& frames = editor.getProcessor().frames();
    const int stage = editor.getEditorState().editedStage();
    float gx = 0.0f, gy = 0.0f;
    if (frames.hasGhost (stage) && frames.ghostPosition (stage, gx, gy) && ghostHit (point, { gx, gy }))
    {
        frames.deleteGhost (stage);
        editor.syncFrameGrid();
        editor.getCurveEditor().repaint();
        repaint();
        return;
    }
    const int cell = cellAt (point);
    if (cellHoldsContent (cell))
        frames.deleteFrame (stage, cell);
    else
        frames.saveFrameToCell (stage, cell);
    editor.syncFrameGrid();
    repaint();
}

void GridPad::showCellMenu (int cell)
{
    editor.showFrameCellMenu (cell);
}

juce::Colour GridPad::padColour() const
{
    return editor.getMainLookAndFeel().palette().accent;
}

int GridPad::highlightedCell()
{
    return editor.getProcessor().frames().nearestSavedFrame (editor.getEditorState().editedStage());
}

float GridPad::cellStrength (int cell) const
{
    const auto& frames = editor.getProcessor().frames();
    const int stage = editor.getEditorState().editedStage();
    if (frames.hasGhost (stage) && frames.ghostCellIndex (stage) == cell)
        return 0.35f * presence();
    return presence();
}

void GridPad::updatePreviews()
{
    auto& processor = editor.getProcessor();
    const int stage = editor.getEditorState().editedStage();
    ShaperAudioProcessor::EditLock lock (processor);
    auto* curve = processor.frames().layerCurve (stage, 0);
    const std::int32_t revision = curve != nullptr ? curve->framesRevision : -1;
    const int frameCount = curve != nullptr ? curve->frameCount() : 0;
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
    const auto& frames = editor.getProcessor().frames();
    const int stage = editor.getEditorState().editedStage();
    float gx = 0.0f, gy = 0.0f;
    if (!frames.hasGhost (stage) || !frames.ghostPosition (stage, gx, gy))
        return;
    paintGhostMarker (g, getLocalBounds().toFloat(), columns, rows, gx, gy, frames.gridCellWeight (stage), presence(),
                      1.0f, editor.getMainLookAndFeel().palette().input);
}

} // namespace shaper::ui
