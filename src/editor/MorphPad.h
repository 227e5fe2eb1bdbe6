#pragma once

#include "editor/PadBase.h"

#include <array>
#include <cstdint>

namespace shaper::ui
{

// The morph pad over the curve area: the sixteen morph cells, each a stored whole state, with the
// morph position as its marker and each filled cell's curve of the edited stage as a preview. The
// cell operations keep no undo. Owned by the editor; message thread.
class MorphPad final : public PadBase
{
public:
    static constexpr juce::uint32 teal = 0xff3fc9a8;

    explicit MorphPad (PadServices services);
    ~MorphPad() override;

    const char* tooltipKey() const override { return "morphPad.tooltip"; }
    void resync() override;

    bool isPreviewValid (int cell) const noexcept { return previewValid[(size_t) cell]; }
    const juce::Path& previewPath (int cell) const noexcept { return previewPaths[(size_t) cell]; }

protected:
    int hitOwnerValue() const override { return 3; }
    juce::Point<float> gridPosition() const override;
    void positionGesture (bool begin) override;
    void setGridPosition (juce::Point<float> grid) override;
    bool cellHoldsContent (int cell) const override;
    void moveCell (int source, int target) override;
    void ctrlPress (juce::Point<float> point) override;
    void showCellMenu (int cell) override;
    juce::Colour padColour() const override { return juce::Colour (teal); }
    const char* cellNumberKey() const override { return "morphGrid.cellNumber"; }
    int highlightedCell() override;
    void updatePreviews() override;
    void paintPreview (juce::Graphics& g, int cell, float backdropStrength) override;

private:
    std::array<juce::Path, cellCount> previewPaths;
    std::array<bool, cellCount> previewValid{};
    std::uint64_t cachedCellsRevision = ~std::uint64_t{ 0 };
    int cachedStage = -1;
    std::array<float, cellCount> paintWeights{};

    JUCE_DECLARE_NON_COPYABLE (MorphPad)
};

} // namespace shaper::ui
