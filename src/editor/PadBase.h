#pragma once

#include "editor/PadServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The common ground of the two 4 x 4 pads over the curve area: one opacity that fades them in
// (-1 hidden, up to 0 the boxes over a live curve, above 0 a backdrop, previews and the pointer),
// the cell geometry, the press/drag/release skeleton and the shared painting. A grid position
// (gx, gy) runs 0..3 in screen order; cell i sits at column i % 4, row i / 4. What a pad reads and
// asks of its owner comes in as PadServices at construction. Owned by the editor; message thread
// only.
class PadBase : public juce::Component, public juce::TooltipClient
{
public:
    static constexpr int columns = 4;
    static constexpr int rows = 4;
    static constexpr int cellCount = columns * rows;

    explicit PadBase (PadServices services);
    ~PadBase() override;

    /** Clamps to [-1, 1]; a move of 0.0005 or less is ignored. Otherwise the scope look, the docked
        control (while the curve claim holds it) and the pad follow. */
    void setOpacity (float value);
    float getOpacity() const noexcept { return opacity; }

    virtual const char* tooltipKey() const = 0;
    virtual bool isShown() const;
    /** Brings the pad in step with the model (shows or hides it to match isShown). */
    virtual void resync() = 0;

    /** Cell outlines, numbers and marker. */
    float presence() const noexcept { return juce::jlimit (0.0f, 1.0f, opacity + 1.0f); }
    /** The backdrop and the previews. */
    float backdrop() const noexcept { return juce::jlimit (0.0f, 1.0f, opacity); }
    /** Presses land here (while the editor also names this pad the owner). */
    bool wantsHits() const;

    int cellAt (juce::Point<float> point) const noexcept;
    juce::Point<float> gridPositionAt (juce::Point<float> point) const noexcept;
    juce::Point<float> markerCentre (juce::Point<float> grid) const noexcept;
    bool nearMarker (juce::Point<float> point, juce::Point<float> grid) const noexcept;
    juce::Rectangle<float> cellRect (int cell) const noexcept;
    juce::Rectangle<float> cellBox (int cell) const noexcept;
    bool ghostHit (juce::Point<float> point, juce::Point<float> grid) const noexcept;

    int getMoveSource() const noexcept { return moveSource; }
    int getMoveTarget() const noexcept { return moveTarget; }
    bool isMarkerDragging() const noexcept { return markerDrag; }

    /** A soft fill and a 1-px outline of rect, in darkened channels of colour. */
    static void paintCellHighlight (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour colour, float strength,
                                    float inset);
    /** The stage's ghost as a diamond on the grid laid over area. */
    static void paintGhostMarker (juce::Graphics& g, juce::Rectangle<float> area, int cols, int rowCount, float gx,
                                  float gy, float weight, float alpha, float scale, juce::Colour inputColour);
    /** The value of a 2049-point curve table at input t (-1..1), linearly interpolated. */
    static float sampleCurve (const float* coarse, float t) noexcept;
    /** The 73-point preview path of a cell's curve for a pad of the given size. */
    static void buildPreviewPath (juce::Path& path, const float* coarse, int cell, float width, float height);

    // juce::Component
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseMove (const juce::MouseEvent& event) override;

    // juce::TooltipClient
    juce::String getTooltip() override;

protected:
    // What each pad makes of the skeleton's steps.
    virtual int hitOwnerValue() const = 0;
    virtual juce::Point<float> gridPosition() const = 0;
    virtual void positionGesture (bool begin) = 0;
    virtual void setGridPosition (juce::Point<float> grid) = 0;
    virtual bool cellHoldsContent (int cell) const = 0;
    virtual void moveCell (int source, int target) = 0;
    virtual void ctrlPress (juce::Point<float> point) = 0;
    virtual void showCellMenu (int cell) = 0;
    virtual juce::Colour padColour() const = 0;
    virtual const char* cellNumberKey() const = 0;
    virtual int highlightedCell() = 0;
    virtual float cellStrength (int cell) const;
    /** Brings the preview paths up to date (only called while the backdrop shows). */
    virtual void updatePreviews() = 0;
    virtual void paintPreview (juce::Graphics& g, int cell, float backdropStrength) = 0;
    virtual void paintExtras (juce::Graphics& g);

    void refreshDockedControl();
    float presenceForPaint() const noexcept { return presence(); }

    PadServices services;
    float opacity = -1.0f;
    bool markerDrag = false;
    int moveSource = -1;
    int moveTarget = -1;
    int cachedWidth = -1;
    int cachedHeight = -1;

private:
    void startMarkerDrag (juce::Point<float> point);

    JUCE_DECLARE_NON_COPYABLE (PadBase)
};

/** A colour at alpha a (clamped 0..1) as the nearest alpha byte. */
juce::Colour padAlpha (juce::Colour colour, float alpha);

} // namespace shaper::ui
