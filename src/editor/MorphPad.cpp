/*
 * Supplies the morph grid's side of the behaviour declared by PadBase: positions, cell edits and
 * menus go to the processor's morph object or the shared services. For painting it keeps two sets
 * of data between calls, the weight of each cell and a cached curve path per cell. paintPreview
 * only reads them, so highlightedCell and updatePreviews have to run before it.
 */
#include "editor/MorphPad.h"

#include "chain/CurveTable.h"
#include "editor/EditorState.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/CurveEditor.h"
#include "ui/ZemraLookAndFeel.h"

namespace shaper::ui
{

MorphPad::MorphPad (PadServices padServices)
    : PadBase (std::move (padServices))
{
}

MorphPad::~MorphPad() = default;

void MorphPad::resync()
{
    services.syncMorphPad();
}

juce::Point<float> MorphPad::gridPosition() const
{
    return services.morphPoint();
}

void MorphPad::positionGesture (bool begin)
{
    services.processor.morph().setMorphActive (begin);
}

void MorphPad::setGridPosition (juce::Point<float> grid)
{
    services.processor.morph().setMorphPosition (grid.x, grid.y);
}

bool MorphPad::cellHoldsContent (int cell) const
{
    // The range tests short-circuit, so a cell outside the grid answers false and never indexes
    // the array.
    return cell >= 0 && cell < cellCount && services.processor.morph().cellBlobs().filled[(size_t) cell];
}

void MorphPad::moveCell (int source, int target)
{
    services.processor.morph().swapMorphCells (source, target);
    services.syncMorphPad();
}

// Toggles the pressed cell, and syncs only after the change has been made.
void MorphPad::ctrlPress (juce::Point<float> point)
{
    const int cell = cellAt (point);
    auto& morph = services.processor.morph();
    if (cellHoldsContent (cell))
        morph.clearMorphCell (cell);
    else
        morph.storeMorphCell (cell);
    services.syncMorphPad();
    repaint();
}

void MorphPad::showCellMenu (int cell)
{
    services.showMorphCellMenu (cell);
}

// Besides returning the heaviest cell, this refills paintWeights. Weights of 0.2, 0.5 and 0.3 on
// cells 1, 2 and 5 return 2; a tie keeps the earlier entry, and no usable cell gives -1.
int MorphPad::highlightedCell()
{
    paintWeights.fill (0.0f);
    std::array<int, 4> cells{};
    std::array<float, 4> weights{};
    const auto grid = gridPosition();
    const int count = services.processor.morph().cellWeights (grid.x, grid.y, cells, weights);
    int best = -1;
    float bestWeight = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        if (cells[(size_t) k] < 0 || cells[(size_t) k] >= cellCount)
            continue;
        paintWeights[(size_t) cells[(size_t) k]] = weights[(size_t) k];
        if (best < 0 || weights[(size_t) k] > bestWeight)
        {
            best = cells[(size_t) k];
            bestWeight = weights[(size_t) k];
        }
    }
    return best;
}

void MorphPad::updatePreviews()
{
    const auto revision = services.morphCellsRevision();
    const int stage = services.state.editedStage();
    // The paths depend on the cell contents and the pad's size, so they are rebuilt only when one
    // of these keys changes.
    if (revision == cachedCellsRevision && stage == cachedStage && getWidth() == cachedWidth &&
        getHeight() == cachedHeight)
        return;
    cachedCellsRevision = revision;
    cachedStage = stage;
    cachedWidth = getWidth();
    cachedHeight = getHeight();
    for (int cell = 0; cell < cellCount; ++cell)
    {
        auto& path = previewPaths[(size_t) cell];
        // Cleared even for a cell without a table, so a removed curve does not linger.
        path.clear();
        previewValid[(size_t) cell] = false;
        if (const auto* table = services.morphCellCurve (cell))
        {
            previewValid[(size_t) cell] = true;
            buildPreviewPath (path, table->coarse, cell, (float) getWidth(), (float) getHeight());
        }
    }
}

void MorphPad::paintPreview (juce::Graphics& g, int cell, float backdropStrength)
{
    if (!previewValid[(size_t) cell])
        return;
    // A cell without weight is still drawn at 0.55 of the backdrop strength; a weight of 0.5 gives
    // 0.775 and a full weight gives 1.
    const float strength = (0.55f + 0.45f * paintWeights[(size_t) cell]) * backdropStrength;
    const juce::Colour colour (teal);
    // Moves a channel a third of the way to white: 63 becomes 255 - 128 = 127.
    const auto light = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - (int) c) * 2 / 3); };
    const auto& path = previewPaths[(size_t) cell];
    g.setColour (padAlpha (colour, 0.45f * strength));
    g.strokePath (path, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.setColour (padAlpha (juce::Colour (light (colour.getRed()), light (colour.getGreen()), light (colour.getBlue())),
                           strength));
    // The thin light line goes over the wide faint one, which remains visible as a glow on both
    // sides.
    g.strokePath (path, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

} // namespace shaper::ui
