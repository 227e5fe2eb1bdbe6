/*
 * Ties an OpenGL context to a component, decides when it repaints and turns mouse input into
 * window and gain values. The timer, a resize, a visibility change and repaintNow all just ask the
 * context for a new frame; the drawing is left to the renderer. Gestures read the current value
 * through a getter callback and pass the new one to a setter. They do not change the renderer's
 * gain themselves; that takes a call of setGainDb.
 */
#include "scope/ScopeCanvasComponent.h"

#include <algorithm>
#include <cmath>

namespace scope::render
{

namespace
{
    constexpr float minWindowMs = 2.0f;
    constexpr float windowTravelMs = 4998.0f; // 2 .. 5000 ms
    constexpr float gainDbPerPixel = 0.25f;
    constexpr float gainDbPerWheelUnit = 4.8f;
    constexpr int idleFps = 8;
    constexpr int fullFps = 60;

    // The wheel moves along n^p of the window's travel, which puts 50 ms in the middle.
    const double wheelExponent = std::log (0.5) / std::log (48.0 / 4998.0);
} // namespace

ScopeCanvasComponent::ScopeCanvasComponent()
{
    setOpaque (true);
    context.setRenderer (&renderer);
    context.setContinuousRepainting (false);
    context.setComponentPaintingEnabled (false);
    context.attachTo (*this);
    startTimerHz (fps);
}

ScopeCanvasComponent::~ScopeCanvasComponent()
{
    // The order matters: no tick may ask for a repaint during teardown, and JUCE allows the
    // renderer to be changed only while the context is detached.
    stopTimer();
    // Waits for the render thread: the renderer's closing callback has run when this returns.
    context.detach();
    context.setRenderer (nullptr);
    gestures = {};
}

void ScopeCanvasComponent::setGainDb (float dB) noexcept
{
    // The renderer takes a linear factor: -20 dB becomes 0.1.
    renderer.setGain (dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f);
}

void ScopeCanvasComponent::setClockDriven (bool driven)
{
    if (driven == clockDriven)
        return;
    clockDriven = driven;
    if (driven)
        stopTimer();
    else
        startTimerHz (std::max (1, fps));
}

void ScopeCanvasComponent::setIdleRate (bool silent, bool signalPresent)
{
    const int rate = signalPresent ? fullFps : (silent ? idleFps : fullFps);
    if (rate == fps)
        return;
    // The rate is stored even while the view's clock drives the repaints, so setClockDriven
    // (false) later starts the timer at the right one.
    fps = rate;
    if (!clockDriven)
        startTimerHz (fps);
}

void ScopeCanvasComponent::repaintNow()
{
    context.triggerRepaint();
}

float ScopeCanvasComponent::wheelWindow (float windowMs, float delta) noexcept
{
    // A positive delta shortens the window. From 50 ms, n^p is 0.5; a delta of 0.5 moves it to
    // 0.45, which is about 25.7 ms, and -0.5 moves it to 0.55, about 92.9 ms.
    const double d = std::clamp ((double) delta, -0.5, 0.5);
    double n = std::clamp ((std::clamp ((double) windowMs, 2.0, 5000.0) - minWindowMs) / windowTravelMs, 0.0, 1.0);
    n = std::clamp (std::pow (n, wheelExponent) - 0.1 * d, 0.0, 1.0);
    return (float) (std::pow (n, 1.0 / wheelExponent) * windowTravelMs + minWindowMs);
}

void ScopeCanvasComponent::showCtrlCursor (bool ctrl)
{
    if (ctrl == ctrlCursor)
        return;
    ctrlCursor = ctrl;
    setMouseCursor (ctrl ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

void ScopeCanvasComponent::mouseMove (const juce::MouseEvent& e)
{
    showCtrlCursor (e.mods.isCommandDown());
}

void ScopeCanvasComponent::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    showCtrlCursor (mods.isCommandDown());
}

void ScopeCanvasComponent::mouseDown (const juce::MouseEvent&)
{
    dragStartGain = gestures.getGain ? gestures.getGain() : 0.0f;
}

void ScopeCanvasComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (!e.mods.isCommandDown() || !gestures.setGain)
        return;
    // The rise counts from the press and is added to the gain held then, so rounding does not pile
    // up over a drag: 40 pixels up give +10 dB.
    const int rise = e.getMouseDownY() - e.getPosition().y;
    gestures.setGain (dragStartGain + (float) rise * gainDbPerPixel);
}

void ScopeCanvasComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isCommandDown())
    {
        if (gestures.setGain)
            gestures.setGain (0.0f);
    }
    else if (gestures.setWindow)
    {
        gestures.setWindow (50.0f);
    }
}

void ScopeCanvasComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With this clamp one wheel event changes the gain by 2.4 dB at most.
    const float delta = std::clamp (wheel.deltaY, -0.5f, 0.5f);
    if (delta == 0.0f)
        return;
    if (e.mods.isCommandDown())
    {
        if (gestures.getGain && gestures.setGain)
            gestures.setGain (gestures.getGain() + gainDbPerWheelUnit * delta);
    }
    else if (gestures.getWindow && gestures.setWindow)
    {
        gestures.setWindow (wheelWindow (gestures.getWindow(), delta));
    }
}

void ScopeCanvasComponent::visibilityChanged()
{
    context.triggerRepaint();
}

void ScopeCanvasComponent::paint (juce::Graphics& g)
{
    // Seen only while the context shows nothing.
    g.fillAll (juce::Colour (OpenGLScopeRenderer::clearColour));
}

void ScopeCanvasComponent::resized()
{
    renderer.setSize (getWidth(), getHeight());
    context.triggerRepaint();
}

void ScopeCanvasComponent::timerCallback()
{
    context.triggerRepaint();
}

} // namespace scope::render
