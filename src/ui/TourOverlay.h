#pragma once

#include "editor/KeyState.h"
#include "ui/help/TourText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace shaper::ui
{

// The guided tour over the editor: it dims everything but the current step's controls, each in its
// own feathered hole, and shows a callout with the page, the step's words, a dot per page and BACK,
// NEXT (DONE on the last step) and, last, FULL REFERENCE. Steps whose controls are not on screen are
// skipped. The editor supplies element rectangles by identifier in the overlay's coordinates (the
// overlay covers the editor). Owned by the editor; message thread.
class TourOverlay final : public juce::Component
{
public:
    TourOverlay();
    ~TourOverlay() override;

    /** Parses the tour afresh and opens on its first showable step; false, and closed, without one. */
    bool start();
    /** The next showable step, or dismiss after the last. */
    void next();
    /** The previous showable step; nothing on the first. */
    void back();
    /** The first showable step of the page or a later page. */
    void goToPage (int page);
    /** Closes when open and runs onClose. */
    void dismiss();
    /** Escape, Right and Left while open (true); anything else false. */
    bool handleKey (const juce::KeyPress& key);
    /** The frame poll: a fresh Escape dismisses (true); a fresh Right or Left press steps. */
    bool pollKeys();
    /** Re-reads the current step's targets, lays the callout out and repaints. */
    void refreshHoles();
    /** The laid-out parts under their layout keys, in the editor root's coordinates. */
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> namedRects() const;

    bool isOpen() const noexcept { return open; }
    int getPageIndex() const noexcept { return pageIndex; }
    int getStepIndex() const noexcept { return stepIndex; }
    const std::vector<TourPage>& getPages() const noexcept { return pages; }
    const std::vector<juce::Rectangle<int>>& getTargetRects() const noexcept { return targetRects; }
    juce::Rectangle<int> getCalloutBounds() const noexcept { return calloutBounds; }
    juce::Rectangle<int> getNextBounds() const noexcept { return nextBounds; }
    juce::Rectangle<int> getBackBounds() const noexcept { return backBounds; }
    juce::Rectangle<int> getCloseBounds() const noexcept { return closeBounds; }
    juce::Rectangle<int> getReferenceBounds() const noexcept { return referenceBounds; }
    const std::vector<juce::Rectangle<int>>& getDotBounds() const noexcept { return dotBounds; }
    juce::Point<float> getPointerFrom() const noexcept { return pointerFrom; }
    juce::Point<float> getPointerTo() const noexcept { return pointerTo; }
    bool isRightHeld() const noexcept { return rightHeld; }
    bool isLeftHeld() const noexcept { return leftHeld; }
    /** Whether a showable step comes after or before the current one. */
    bool hasLaterStep() const;
    bool hasEarlierStep() const;
    /** The NEXT button's caption: "NEXT", or "DONE" on the last showable step. */
    juce::String nextCaption() const { return hasLaterStep() ? "NEXT" : "DONE"; }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<juce::Rectangle<int> (const juce::String&)> rectForId;
    std::function<void()> onClose;
    std::function<void()> onOpenReference;

private:
    bool showable (int page, int step) const;
    bool findForward (int page, int step, int& foundPage, int& foundStep) const;
    bool findBackward (int page, int step, int& foundPage, int& foundStep) const;
    const TourStep* currentStep() const;
    void layoutCallout();
    std::vector<juce::Rectangle<int>> holes() const;

    std::vector<TourPage> pages;
    bool open = false;
    int pageIndex = 0;
    int stepIndex = 0;
    std::vector<juce::Rectangle<int>> targetRects;
    juce::Rectangle<int> calloutBounds, nextBounds, backBounds, closeBounds, referenceBounds, dotsBounds;
    std::vector<juce::Rectangle<int>> dotBounds;
    juce::TextLayout body;
    float bodyHeight = 0.0f;
    juce::Point<float> pointerFrom, pointerTo;
    std::uint8_t hoverPart = 0;
    bool leftHeld = false;
    bool rightHeld = false;
    PopupEscape escape;

    JUCE_DECLARE_NON_COPYABLE (TourOverlay)
};

} // namespace shaper::ui
