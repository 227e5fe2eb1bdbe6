/*
 * Tests the scope canvas with real OpenGL frames and with mouse events sent to a real window. For
 * drawing, a test fills a ring or a capture, has one frame rendered on the OpenGL thread and
 * compares the pixels read back and the count of uploaded columns. For gestures, it sends wheel
 * and button events and reads the view's window length and gain. Ring and capture are shared with
 * the rendering thread under a mutex, and because they are destroyed before the canvas, the tests
 * detach them at the end.
 */
#include "DesktopWindow.h"

#include "scope/ScopeCanvasComponent.h"
#include "scope/ScopeColumnRing.h"
#include "scope/ScopeCycleCapture.h"
#include "scope/ScopeView.h"
#include "scope/StereoHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace
{
using namespace juce::gl;
using scope::render::OpenGLScopeRenderer;
using scope::render::ScopeCanvasComponent;
using scope::render::ScopeColumnRing;
using shaper::test::DesktopWindow;

// Used for the window as well as for the pixels read back, so a row computed from an amplitude is
// a row of the image.
constexpr int canvasWidth = 300;
constexpr int canvasHeight = 100;

// A canvas on the desktop whose frames the test draws itself on the OpenGL thread and reads back
// there. The canvas is clock-driven, so only the test and the framework's own repaint requests
// render; every upload is counted, whichever frame made it.
struct GlCanvas
{
    explicit GlCanvas (bool brokenShaders = false)
    {
        // Set before the window opens, so the first shaders built are already the broken ones.
        if (brokenShaders)
        {
            auto texts = OpenGLScopeRenderer::defaultShaderTexts();
            texts.fragment = "this is not a shader";
            canvas.getRenderer().setShaderTextsForTesting (texts);
        }
        canvas.setClockDriven (true);
        window = std::make_unique<DesktopWindow> (canvas, juce::Rectangle<int> (0, 0, canvasWidth, canvasHeight));
    }

    // The window goes first, while the canvas it shows still exists.
    ~GlCanvas() { window.reset(); }

    /** One frame drawn and read on the OpenGL thread; false when no context ran it. */
    bool frame()
    {
        // Shared with the job, which may outlive a failed wait.
        auto done = std::make_shared<juce::WaitableEvent>();
        // The job writes here and not into pixels, so one that runs after a failed wait touches
        // neither this object nor an older picture.
        auto image = std::make_shared<std::vector<std::uint8_t>> (pixels.size());
        auto* renderer = &canvas.getRenderer();
        canvas.getContext().executeOnGLThread (
            [done, image, renderer] (juce::OpenGLContext&)
            {
                renderer->renderOpenGL();
                glReadPixels (0, 0, canvasWidth, canvasHeight, GL_RGBA, GL_UNSIGNED_BYTE, image->data());
                done->signal();
            },
            false);
        // A guard against a context that never comes, not a wait for its timing.
        if (!done->wait (60000))
            return false;
        // Copied only after the signal, when the job has finished writing.
        pixels = *image;
        return true;
    }

    /** The pixel as 0xAARRGGBB, y counted from the top. */
    juce::uint32 at (int x, int yFromTop) const
    {
        // OpenGL returns the bottom row first, so y is turned round: (10, 49) is row 50 of the
        // data, at byte (50 * 300 + 10) * 4 = 60040.
        const auto* p = pixels.data() + ((size_t) (canvasHeight - 1 - yFromTop) * canvasWidth + (size_t) x) * 4;
        return juce::Colour (p[0], p[1], p[2], p[3]).getARGB();
    }

    /** The top row of y (0 the top) where an amplitude lands. */
    static int rowOf (float amplitude) { return (int) ((1.0f - amplitude) * 0.5f * canvasHeight); }

    // Declared before the window, so it is destroyed after it.
    ScopeCanvasComponent canvas;
    std::unique_ptr<DesktopWindow> window;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t> ((size_t) canvasWidth * canvasHeight * 4);
};

// Takes the mutex that the canvas was given with the ring, since a frame may be drawn on the
// OpenGL thread at the same time.
void pushColumns (ScopeColumnRing& ring, std::mutex& mutex, int count, float low = -0.5f, float high = 0.5f)
{
    const std::lock_guard<std::mutex> lock (mutex);
    for (int i = 0; i < count; ++i)
        ring.pushColumn (low, high);
}

// True when every pixel from fromX up to but not including toX differs from the clear colour;
// which colour it has does not matter.
bool rowLit (const GlCanvas& gl, int y, int fromX = 0, int toX = canvasWidth)
{
    for (int x = fromX; x < toX; ++x)
        if (gl.at (x, y) == OpenGLScopeRenderer::clearColour)
            return false;
    return true;
}

TEST (ScopeCanvasGl, ClearsAndDrawsTheCentreLineAtMidHeight)
{
    GlCanvas gl;
    ASSERT_TRUE (gl.frame()) << "no OpenGL context";
    EXPECT_TRUE (gl.canvas.getRenderer().isUsable());
    EXPECT_EQ (gl.at (10, 10), OpenGLScopeRenderer::clearColour);
    // Half of 100 falls on the border between rows 49 and 50, so the line may land in either.
    EXPECT_TRUE (gl.at (10, 49) == OpenGLScopeRenderer::centreLineColour ||
                 gl.at (10, 50) == OpenGLScopeRenderer::centreLineColour);
    EXPECT_EQ (gl.at (10, 30), OpenGLScopeRenderer::clearColour);
}

TEST (ScopeCanvasGl, ARingAdvancedTenColumnsAFrameUploadsTenAndStaysLitAcrossTheWrap)
{
    GlCanvas gl;
    std::mutex mutex;
    ScopeColumnRing ring (300);
    pushColumns (ring, mutex, 300);
    gl.canvas.setFirstRing (&ring, &mutex);
    ASSERT_TRUE (gl.frame()) << "no OpenGL context";
    auto& renderer = gl.canvas.getRenderer();
    // The first frame has to upload the whole ring.
    EXPECT_EQ (renderer.uploadedColumns(), 300u);
    // Near the band's top edge, where a wrap drawn without its seam would leave a notch.
    const int nearTop = GlCanvas::rowOf (0.45f);
    // Amplitude 0.45 lands in row 27, and the band's edge at 0.5 in row 25.
    EXPECT_TRUE (rowLit (gl, nearTop));

    for (int step = 1; step <= 40; ++step) // 400 columns: the head wraps
    {
        const auto before = renderer.uploadedColumns();
        pushColumns (ring, mutex, 10);
        ASSERT_TRUE (gl.frame());
        // Just the new columns go up, not the whole ring again; the difference is taken because
        // the counter runs on over all frames.
        EXPECT_EQ (renderer.uploadedColumns() - before, 10u) << "step " << step;
        EXPECT_TRUE (rowLit (gl, nearTop)) << "a gap at step " << step;
    }
    // 300 columns at first and 400 in the loop make 700, and 700 modulo 300 is 100.
    EXPECT_EQ (renderer.slotForTesting (OpenGLScopeRenderer::freeFirst).head, 100);
    // The ring is destroyed before the canvas, which must not read it after that.
    gl.canvas.setFirstRing (nullptr, &mutex);
}

TEST (ScopeCanvasGl, GainFlattensTracesOntoTheCentreLineOrLiftsHalfToTheTop)
{
    GlCanvas gl;
    std::mutex mutex;
    ScopeColumnRing ring (300);
    pushColumns (ring, mutex, 300);
    gl.canvas.setFirstRing (&ring, &mutex);

    // The band reaches 0.5. At 0 dB it covers row 37, where 0.25 lands, but not the top. At -100
    // dB it shrinks onto the centre line. 6.0206 dB doubles it to 1.0, which reaches row 0.
    const struct
    {
        float dB;
        bool quarterLit, topLit;
    } cases[] = { { 0.0f, true, false }, { -100.0f, false, false }, { 6.0206f, true, true } };
    for (const auto& c : cases)
    {
        gl.canvas.setGainDb (c.dB);
        ASSERT_TRUE (gl.frame()) << "no OpenGL context";
        EXPECT_EQ (rowLit (gl, GlCanvas::rowOf (0.25f), 0, 30), c.quarterLit) << c.dB;
        EXPECT_EQ (rowLit (gl, 0, 0, 30), c.topLit) << c.dB;
        // At every gain at least one of the two middle rows stays lit, so a flattened trace does
        // not vanish.
        EXPECT_EQ (gl.at (10, 49) == OpenGLScopeRenderer::clearColour &&
                       gl.at (10, 50) == OpenGLScopeRenderer::clearColour,
                   false)
            << c.dB;
    }
    gl.canvas.setFirstRing (nullptr, &mutex);
}

TEST (ScopeCanvasGl, CaptureModeDrawsTheFreeRingsUntilACaptureIsValidAndUploadsItOnce)
{
    GlCanvas gl;
    std::mutex mutex;
    ScopeColumnRing ring (300);
    pushColumns (ring, mutex, 300, -0.1f, 0.1f); // a thin band: the capture below is taller
    scope::render::ScopeCycleCapture capture;
    gl.canvas.setFirstRing (&ring, &mutex);
    gl.canvas.setCapture (&capture, &mutex);
    gl.canvas.setCaptureMode (true);
    ASSERT_TRUE (gl.frame()) << "no OpenGL context";
    // 0.05 lies inside the thin band of 0.1 and 0.6 well outside it, which tells the ring from the
    // capture.
    EXPECT_TRUE (rowLit (gl, GlCanvas::rowOf (0.05f))) << "no valid capture: the free ring";
    EXPECT_FALSE (rowLit (gl, GlCanvas::rowOf (0.6f), 0, 30));

    scope::kit::StereoHistory history;
    history.setCapacity (4000);
    std::vector<float> frames (2 * 4000);
    // The samples are interleaved, so i / 2 is the frame number: both channels are 0.8 in even
    // frames and -0.8 in odd ones.
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = (i / 2) % 2 == 0 ? 0.8f : -0.8f; // every column spans -0.8 .. 0.8
    history.push (frames.data(), 4000);
    {
        // The canvas already holds the capture, so it is changed under the mutex.
        const std::lock_guard<std::mutex> lock (mutex);
        capture.setTraces ([] (float left, float) { return left; }, nullptr);
        capture.setColumns (200);
        ASSERT_TRUE (capture.capture (2000, 1000, history));
    }
    auto& renderer = gl.canvas.getRenderer();
    const auto before = renderer.uploadedColumns();
    ASSERT_TRUE (gl.frame());
    // One upload for each of the 200 columns set above.
    EXPECT_EQ (renderer.uploadedColumns() - before, 200u);
    // The outermost five pixels on either side are left out.
    EXPECT_TRUE (rowLit (gl, GlCanvas::rowOf (0.6f), 5, 295)) << "the captured frame is drawn";
    const auto afterFirst = renderer.uploadedColumns();
    // Three more frames without a new capture must leave the counter where it is.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (gl.frame());
    EXPECT_EQ (renderer.uploadedColumns(), afterFirst) << "an unchanged generation uploads nothing";
    gl.canvas.setFirstRing (nullptr, &mutex);
    gl.canvas.setCapture (nullptr, &mutex);
}

TEST (ScopeCanvasGl, AFailingShaderLeavesAPlainSurface)
{
    GlCanvas gl (true);
    std::mutex mutex;
    ScopeColumnRing ring (300);
    pushColumns (ring, mutex, 300);
    gl.canvas.setFirstRing (&ring, &mutex);
    ASSERT_TRUE (gl.frame()) << "no OpenGL context";
    EXPECT_FALSE (gl.canvas.getRenderer().hasPrograms());
    // A grid of samples will do. Its rows include 49, and both middle rows would show a centre
    // line if one were drawn.
    for (int y = 0; y < canvasHeight; y += 7)
        for (int x = 0; x < canvasWidth; x += 13)
            ASSERT_EQ (gl.at (x, y), OpenGLScopeRenderer::clearColour) << x << ", " << y;
    gl.canvas.setFirstRing (nullptr, &mutex);
}

//==============================================================================
// Gestures on the canvas of a view in canvas mode.
struct CanvasView
{
    // The view is prepared before it is shown, and made active once it has its window.
    CanvasView()
    {
        view.prepare (48000.0, 512);
        window = std::make_unique<DesktopWindow> (view, juce::Rectangle<int> (0, 0, canvasWidth, canvasHeight));
        view.setActive (true);
    }

    ~CanvasView()
    {
        // The modifier state is global to the framework; a key left held would reach into the next
        // test.
        juce::ModifierKeys::currentModifiers = {};
        view.setActive (false);
        window.reset();
    }

    void doubleClick (juce::ModifierKeys mods)
    {
        // The keys held are the ones the framework last saw, as the windowing system reports them.
        juce::ModifierKeys::currentModifiers = mods;
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        // Each press is followed by an event without the button flag, which is the release. Both
        // pairs hit the same point, as a double click requires.
        for (int i = 0; i < 2; ++i)
        {
            window->press ({ 50, 50 }, left.withFlags (mods.getRawFlags()));
            window->send ({ 50, 50 }, mods, 5);
        }
        juce::ModifierKeys::currentModifiers = {};
    }

    void wheel (float deltaY, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        // Cleared to zero, so the event carries no sideways movement and no flags.
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        // Moves the clock on, so each event has a later time stamp than the last.
        window->timeMs += 20;
        if (auto* peer = window->window.getPeer())
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, { 50.0f, 50.0f }, window->timeMs,
                                    details);
        juce::ModifierKeys::currentModifiers = {};
    }

    scope::kit::ScopeView view;
    std::unique_ptr<DesktopWindow> window;
};

TEST (ScopeCanvasGestures, DoubleClickResetsTheWindowOrWithCtrlTheGain)
{
    CanvasView scope;
    ASSERT_NE (scope.view.getCanvas(), nullptr);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    // Neither the 50 that a reset gives nor a value the Ctrl double click may change, so both
    // outcomes can be told apart.
    scope.view.setWindowMs (300.0f);
    scope.wheel (0.5f, ctrl);
    // Without a changed gain the reset below would prove nothing.
    ASSERT_NE (scope.view.getGainDb(), 0.0f);
    scope.doubleClick (ctrl);
    EXPECT_EQ (scope.view.getGainDb(), 0.0f);
    EXPECT_EQ (scope.view.getWindowMs(), 300.0f);
    scope.doubleClick ({});
    EXPECT_EQ (scope.view.getWindowMs(), 50.0f);
}

TEST (ScopeCanvasGestures, WheelStepsTheWindowAlongItsTravelOrWithCtrlTheGain)
{
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    // A positive delta shortens the window and a negative one widens it. From 50 ms the same delta
    // takes 24.3 ms off or adds 42.9, so the steps are not even in milliseconds. For the gain,
    // -0.2 gives -0.96 dB, or 4.8 dB a unit, but 3.0 gives just 2.4 dB, as much as 0.5 would:
    // large deltas are limited.
    const struct
    {
        float delta;
        bool withCtrl;
        float windowMs, gainDb;
    } cases[] = { { 0.5f, false, 25.7f, 0.0f },
                  { -0.5f, false, 92.9f, 0.0f },
                  { 3.0f, true, 50.0f, 2.4f },
                  { -0.2f, true, 50.0f, -0.96f } };
    for (const auto& c : cases)
    {
        // A new view for each case, so the steps do not add up.
        CanvasView scope;
        scope.view.setWindowMs (50.0f);
        scope.wheel (c.delta, c.withCtrl ? ctrl : juce::ModifierKeys());
        EXPECT_NEAR (scope.view.getWindowMs(), c.windowMs, 0.05f) << c.delta;
        EXPECT_NEAR (scope.view.getGainDb(), c.gainDb, 1e-4f) << c.delta;
    }
}

TEST (ScopeCanvasGestures, DisabledGesturesLeaveTheViewAlone)
{
    CanvasView scope;
    scope.view.setGesturesEnabled (false);
    // With gestures on, the wheel would move this value and the double click would set it to 50.
    scope.view.setWindowMs (300.0f);
    scope.wheel (0.5f, {});
    scope.doubleClick ({});
    EXPECT_EQ (scope.view.getWindowMs(), 300.0f);
    EXPECT_EQ (scope.view.getGainDb(), 0.0f);
}

} // namespace
