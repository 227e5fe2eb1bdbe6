#pragma once

#include "scope/OpenGLScopeRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <mutex>

namespace scope::render
{

// The OpenGL drawing surface of an oscilloscope view in canvas mode: owns the context and the
// renderer that draws the view's column rings or captured frame on the framework's OpenGL thread,
// and turns mouse gestures into window and gain changes through four callbacks the view installs
// (an empty callback turns its gestures off). Repaints on its own timer unless the view drives it
// from its clock. Created and destroyed by the view; message thread.
class ScopeCanvasComponent final : public juce::Component, private juce::Timer
{
public:
    struct GestureCallbacks
    {
        std::function<float()> getWindow;
        std::function<void (float)> setWindow;
        std::function<float()> getGain;
        std::function<void (float)> setGain;
    };

    ScopeCanvasComponent();
    ~ScopeCanvasComponent() override;

    void setFirstRing (ScopeColumnRing* ring, std::mutex* mutex) { renderer.setFirstRing (ring, mutex); }
    void setSecondRing (ScopeColumnRing* ring, std::mutex* mutex) { renderer.setSecondRing (ring, mutex); }
    void setCapture (ScopeCycleCapture* capture, std::mutex* mutex) { renderer.setCapture (capture, mutex); }
    void setCaptureMode (bool on) noexcept { renderer.setCaptureMode (on); }
    /** -100 dB and below silence the traces. */
    void setGainDb (float dB) noexcept;
    void setGestureCallbacks (GestureCallbacks callbacks) { gestures = std::move (callbacks); }
    void setClockDriven (bool driven);
    /** 60 frames a second with a signal, 8 while the view reports silence, else 60. */
    void setIdleRate (bool silent, bool signalPresent);
    void repaintNow();

    int getFps() const noexcept { return fps; }
    bool isClockDriven() const noexcept { return clockDriven; }
    bool isOwnTimerRunning() const noexcept { return isTimerRunning(); }
    juce::OpenGLContext& getContext() noexcept { return context; }
    OpenGLScopeRenderer& getRenderer() noexcept { return renderer; }

    /** The window after one wheel step of delta (clamped to -0.5..0.5) from windowMs. */
    static float wheelWindow (float windowMs, float delta) noexcept;

    // juce::Component
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

private:
    void timerCallback() override;
    void showCtrlCursor (bool ctrl);

    juce::OpenGLContext context;
    OpenGLScopeRenderer renderer{ context };
    int fps = 60;
    bool clockDriven = false;
    GestureCallbacks gestures;
    float dragStartGain = 0.0f;
    bool ctrlCursor = false;

    JUCE_DECLARE_NON_COPYABLE (ScopeCanvasComponent)
};

} // namespace scope::render
