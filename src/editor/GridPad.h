#pragma once

#include "editor/PadBase.h"

#include <array>
#include <cstdint>

namespace shaper::ui
{

// The frame-grid pad over the curve area: the edited stage's sixteen saved curve frames, with the
// stage's frame position as its marker, a preview of every saved frame and the stage's ghost as a
// diamond. Every cell change is an undo step that the processor commits. Owned by the editor;
// message thread.
class GridPad final : public PadBase
{
public:
    explicit GridPad (PadServices services);
    ~GridPad() override;

    const char* tooltipKey() const override { return "gridPad.tooltip"; }
    bool isShown() const override;
    void resync() override;
    /** Set by every frame-grid sync: the pad may show from then on. */
    void markContent() noexcept { hasContent = true; }

    /** The edited stage's frame position in grid coordinates. */
    juce::Point<float> framePosition() const;
    const juce::Path& previewPath (int cell) const noexcept { return previewPaths[(size_t) cell]; }

protected:
    int hitOwnerValue() const override { return 4; }
    juce::Point<float> gridPosition() const override { return framePosition(); }
    void positionGesture (bool begin) override;
    void setGridPosition (juce::Point<float> grid) override;
    bool cellHoldsContent (int cell) const override;
    void moveCell (int source, int target) override;
    void ctrlPress (juce::Point<float> point) override;
    void showCellMenu (int cell) override;
    juce::Colour padColour() const override;
    const char* cellNumberKey() const override { return "frameGrid.cellNumber"; }
    int highlightedCell() override;
    float cellStrength (int cell) const override;
    void updatePreviews() override;
    void paintPreview (juce::Graphics& g, int cell, float backdropStrength) override;
    void paintExtras (juce::Graphics& g) override;

private:
    bool hasContent = false;
    std::array<juce::Path, cellCount> previewPaths;
    std::int32_t cachedFramesRevision = -1;
    int cachedStage = -1;
    int cachedFrameCount = -1;

    JUCE_DECLARE_NON_COPYABLE (GridPad)
};

} // namespace shaper::ui
