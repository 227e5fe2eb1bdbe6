#pragma once

#include "ui/FullAreaPage.h"

#include <functional>
#include <memory>

namespace shaper::ui
{

/**
    A layer over the whole editor that hosts one full-area page under a title row (slot name, page
    caption, side chip). The editor builds it once, places it, polls it every frame and closes it
    whenever it opens another pop-up. While closed it paints nothing, passes no event to a page and
    ignores `dismiss`. Message thread only.
*/
class FullAreaPopup : public juce::Component
{
public:
    /** Starts closed and hidden; never takes the keyboard focus. */
    explicit FullAreaPopup (juce::Component& host);
    ~FullAreaPopup() override;

    /** Whether a pop-up now blocks the pads (the editor's pad-hit owner says so); hit tests follow
        it. Empty: never. */
    std::function<bool()> blocksPads;
    /** Whether the component is, or lies inside, one of the host's visible floating panels, where a
        press leaves the pop-up open. Empty: none is. */
    std::function<bool (const juce::Component&)> inFloatingPanel;

    /** Shows the page for a slot (0-3 warp pads, 4 the segment slot, 5 the macro slot, 6 TAME):
        the page gets this pop-up as its host, the watcher starts listening on the host and the
        pop-up comes to the front. A page already shown is deleted first. */
    void open (std::unique_ptr<FullAreaPage> newPage, int slot);
    /** Closes the pop-up and deletes its page; nothing while closed. */
    void dismiss();
    bool isOpen() const noexcept { return opened; }
    FullAreaPage* getPage() const noexcept { return page.get(); }

    /** The per-frame poll: closes on an Escape press, tells the page when Alt changed. True when it
        closed the pop-up or changed the Alt state. */
    bool pollKeys();

    /** ("algoPopup.title", ...) and ("algoPopup.body", ...) in root space, then the page's own;
        empty while closed. */
    TuneRectList tuneRects() const;
    /** "ALT" or "MAIN" while open, empty while closed. */
    juce::String sideChipText() const;
    juce::Rectangle<float> titleRect() const;
    juce::Rectangle<float> bodyRect() const;

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    /** Sees presses anywhere in the host while the pop-up is open and closes it on one outside. */
    class OutsideWatcher : public juce::MouseListener
    {
    public:
        explicit OutsideWatcher (FullAreaPopup& owner)
            : popup (owner)
        {
        }
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        FullAreaPopup& popup;
    };

    OutsideWatcher watcher{ *this };
    juce::Component& host;
    std::unique_ptr<FullAreaPage> page;
    int slotId = 0;
    bool opened = false;
    bool altHeld = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FullAreaPopup)
};

} // namespace shaper::ui
