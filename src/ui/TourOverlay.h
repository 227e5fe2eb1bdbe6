#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// The guided tour over the editor. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; for now it keeps its open state and its step, which Escape, Right
// and Left steer; its pages and drawing come with the change that fills them.
class TourOverlay final : public juce::Component
{
public:
    TourOverlay();
    ~TourOverlay() override;

    /** Opens the tour on its first step (again, when it is open). */
    void start();
    /** Closes the tour and runs onClose. */
    void dismiss();
    /** One step forward or back; nothing while closed. */
    void next();
    void back();

    bool isOpen() const noexcept { return open; }
    int getStep() const noexcept { return step; }

    // Set by the editor's key handler before it steps the tour with a key.
    bool forwardByKey = false;
    bool backwardByKey = false;

    std::function<void()> onClose;

private:
    bool open = false;
    int step = 0;

    JUCE_DECLARE_NON_COPYABLE (TourOverlay)
};

} // namespace shaper::ui
