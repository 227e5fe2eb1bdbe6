#pragma once

#include "zemra/DualXYPopupPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace shaper::ui
{
class FullAreaPage;
class AlgoPage;
namespace skin
{
    struct Palette;
}
} // namespace shaper::ui

namespace shaper
{

// Lets an XY control's pop-up host an algorithm page: the pop-up's panel calls become calls of the
// page it owns. Every state of the interaction lives in the page; the panel only forwards, and a
// page that is not an algorithm page gets the mouse, the Alt state and painting but answers every
// other call neutrally. Made by the panel factories of the pads and the docked control, owned by
// the pop-up. Message thread only.
class AlgoQuadPanel : public zemra::DualXYControl::PopupPanel
{
public:
    /** Takes the page; the palette (not owned) outlives the panel. */
    AlgoQuadPanel (std::unique_ptr<ui::FullAreaPage> page, const ui::skin::Palette* palette);
    ~AlgoQuadPanel() override;

    AlgoQuadPanel (const AlgoQuadPanel&) = delete;
    AlgoQuadPanel& operator= (const AlgoQuadPanel&) = delete;

    /** A segment page first draws its caption in a band of up to 18 pixels, the page below it. */
    void paint (juce::Graphics& g, juce::Rectangle<float> area) override;
    bool mouseDown (juce::Point<float> point, const juce::MouseEvent& event) override;
    void mouseDrag (juce::Point<float> point, const juce::MouseEvent& event) override;
    void mouseUp (juce::Point<float> point, const juce::MouseEvent& event) override;
    void mouseDoubleClick (juce::Point<float> point, const juce::MouseEvent& event) override;
    bool mouseWheelMove (juce::Point<float> point, const juce::MouseWheelDetails& wheel) override;
    /** A right click: the page's wheel-binding menu at the point. */
    void rightClick (juce::Point<float> point, const juce::MouseEvent& event) override;
    void setAltFaceInView (bool altFace) override;
    /** The upper-left half is the Y axis; ctrlSide targets the CMD axes. */
    bool dropOnPadAxis (bool upperLeftHalf, bool ctrlSide, zemra::DualXYControl& control) override;
    juce::String helpTextAt (juce::Point<float> point) override;
    int dragKind() override;
    bool ringDropPreview (float angle, juce::StringArray& items) override;
    bool dropOnRing (float angle) override;
    /** The alt title while the page shows the alt side and has one; else the page's title. */
    juce::String caption() override;
    juce::String draggedName() override;
    /** The axis clamped to 0..3 first. */
    juce::String axisOccupant (int axis) override;
    void cancelDrag() override;
    bool axisRange (int axis, float& low, float& high) override;
    void setAxisRange (int axis, float low, float high, bool commit) override;
    void resetAxisRange (int axis) override;
    bool hasPresetButtons() override;
    bool isBrowserOpen() override;
    void saveCurrent() override;
    void toggleBrowser() override;

    /** The hosted page; never null in a panel a factory returned. */
    ui::FullAreaPage* getPage() const noexcept { return page.get(); }

private:
    /** The page as an algorithm page, or null. */
    ui::AlgoPage* algoPage() const noexcept;
    /** Tells the editor once when the algorithm the page shows changed. */
    void notifyShownAlgo();

    std::unique_ptr<ui::FullAreaPage> page;
    const ui::skin::Palette* palette = nullptr;
};

} // namespace shaper
