#pragma once

#include "editor/CursorLock.h"
#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "ui/HoverComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{
class CurveEditor;

// The base of the small square glyphs around the curve editor. Each one is a miniature of a face
// of the docked XY control and works through the same dock claim, so a drag on the glyph and a
// drag on the docked control set the same values through the same callbacks: a drag moves the
// values where the glyph sits (140 px across the whole range), a click hands the claim to the
// docked control and a double click returns faces to their home positions. Alt picks the ALT face
// (the other way round while the docked control's sides are swapped) and Ctrl the command face.
// Owned by the glyph row (`GlyphRow`); its claim is bound once the dock claims exist; message thread only.
class MiniGlyph : public HoverComponent
{
public:
    using Values = std::pair<float, float>;

    /** What every glyph works with: the broker of the docked control its claim goes to, the
        processor (its undo history) and the curve view, repainted as a drag moves values. */
    struct Services
    {
        DockBroker& broker;
        ::shaper::ShaperAudioProcessor& processor;
        CurveEditor& curveView;
    };

    static constexpr float pixelsPerRange = 140.0f;
    static constexpr int dragThreshold = 4;
    static constexpr float repaintThreshold = 0.002f;

    /** The tooltip key is a string literal (or empty for none). */
    MiniGlyph (const Services& services, const char* tooltip);
    ~MiniGlyph() override;

    /** The claim the glyph acts through and the editor's flag that is up while the glyph is
        dragged; both outlive the glyph. Until bound the glyph paints but ignores gestures. */
    void bindClaim (DockClaim& dockClaim, bool& held) noexcept;
    DockClaim* getClaim() const noexcept { return claim; }

    /** The two values the glyph shows: the claim's value of face 0, (0, 0) without a getter. */
    virtual Values currentValues();
    /** A right press; true when it was handled (the press then neither drags nor clicks). */
    virtual bool onRightClick (const juce::MouseEvent& event);
    /** Runs once when a drag begins, before the claim is installed. */
    virtual void onDragStart() {}
    /** A single left click: installs the claim on the docked control, refreshes it there and
        repaints. The result says whether the click did something of its own. */
    virtual bool onClick();

    /** The face slot (0 MAIN, 1 ALT, 2 CMD, 3 ALT CMD) the event's modifier keys pick. */
    int faceFor (const juce::MouseEvent& event) const;
    /** Repaints when either shown value moved by more than repaintThreshold. */
    void repaintIfMoved();

    bool isDragging() const noexcept { return dragging; }
    int getAxisLock() const noexcept { return axisLock; }
    bool didClickAddUndoStep() const noexcept { return clickAddedUndoStep; }
    Values getShownValues() const noexcept { return shownValues; }

    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

protected:
    /** The claim's value of a face slot; (0, 0) without a claim or a getter. */
    Values valueOfFace (int faceSlot) const;
    /** Calls the face's setter, when there is one. */
    void setFace (int faceSlot, float x, float y);
    /** Installs the claim on the docked control and runs its refresh when it is the docked one. */
    void installClaim();
    /** The claim is the docked control's claim in force. */
    bool isDocked() const noexcept;

    /** The docked control the broker lends. */
    zemra::DualXYControl& dockedControl() const noexcept { return services.broker.dockedControl(); }

    Services services;
    DockClaim* claim = nullptr;
    bool* heldFlag = nullptr;
    const char* tooltipKey;
    juce::Point<float> lastPos;
    Values faceValues{ 0.0f, 0.0f };
    int face = 0;
    int axisLock = -1;
    bool dragging = false;
    bool rightClickTaken = false;
    bool clickAddedUndoStep = false;
    Values shownValues{ -1.0f, -1.0f };
    CursorLock cursorLock;

private:
    void moveHandle (int faceSlot, float x, float y);

    JUCE_DECLARE_NON_COPYABLE (MiniGlyph)
};

} // namespace shaper::ui
