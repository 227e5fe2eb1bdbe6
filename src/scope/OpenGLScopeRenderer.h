#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace scope::render
{

class ScopeColumnRing;
class ScopeCycleCapture;

// Draws an oscilloscope's two column rings, or its captured frame, as filled envelopes with an
// outline along both edges over a fixed grid, the newest column at the right edge. Only columns
// that are new since the last frame cross to the card; the scroll happens in the vertex shader.
// The setters run on the message thread; the three renderer callbacks on the framework's OpenGL
// thread, which reads the rings and the capture only under the engine's mutex (held for the
// uploads only). Owned by a ScopeCanvasComponent.
class OpenGLScopeRenderer final : public juce::OpenGLRenderer
{
public:
    static constexpr int maxColumns = 7680;
    static constexpr int slotsPerBuffer = maxColumns + 1; // the last one is the seam
    static constexpr int bytesPerSlot = 16;               // (slot, min) and (slot, max)

    // Fixed colours (ARGB).
    static constexpr std::uint32_t clearColour = 0xff14171c;
    static constexpr std::uint32_t gridColour = 0xff232830;
    static constexpr std::uint32_t centreLineColour = 0xff3ed6c5;
    static constexpr std::uint32_t firstFillColour = 0x593ed6c5;
    static constexpr std::uint32_t firstOutlineColour = 0xff3ed6c5;
    static constexpr std::uint32_t secondFillColour = 0x33c9944a;
    static constexpr std::uint32_t secondOutlineColour = 0xffc9944a;

    // One vertex buffer of columns and what is on it.
    struct SlotBuffer
    {
        std::uint32_t buffer = 0;
        std::uint64_t uploaded = 0; // the ring's written count at the last upload
        int head = 0;               // the slot the next column goes to
        int capacity = 0;
        int count = 0; // columns to draw this frame
    };

    enum SlotIndex
    {
        freeFirst = 0,
        freeSecond = 1,
        capturedFirst = 2,
        capturedSecond = 3
    };

    explicit OpenGLScopeRenderer (juce::OpenGLContext& context);
    ~OpenGLScopeRenderer() override;

    // Message thread. A ring or capture is stored under the mutex when one is given.
    void setFirstRing (ScopeColumnRing* ring, std::mutex* mutex);
    void setSecondRing (ScopeColumnRing* ring, std::mutex* mutex);
    void setCapture (ScopeCycleCapture* capture, std::mutex* mutex);
    void setCaptureMode (bool on) noexcept { captureMode.store (on, std::memory_order_relaxed); }
    void setGain (float linearGain) noexcept { gain.store (linearGain, std::memory_order_relaxed); }
    /** Logical pixels, each at least 1. */
    void setSize (int newWidth, int newHeight) noexcept;

    // juce::OpenGLRenderer
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    // Seams for tests: the three shader texts (before translation), the uploads made so far,
    // the upload step alone (no graphics calls; the slot states change as in a frame).
    struct ShaderTexts
    {
        juce::String columnVertex, gridVertex, fragment;
    };
    static ShaderTexts defaultShaderTexts();
    void setShaderTextsForTesting (ShaderTexts texts);
    /** Columns sent to the card since construction (captured frames included). */
    std::uint64_t uploadedColumns() const noexcept { return uploadedColumnCount.load (std::memory_order_relaxed); }
    /** Sub-data updates since construction (seams included). */
    std::uint64_t uploadCalls() const noexcept { return uploadCallCount.load (std::memory_order_relaxed); }
    void runUploadsForTesting();
    SlotBuffer slotForTesting (int index) const noexcept { return slots[(size_t) index]; }
    bool isUsable() const noexcept { return usable; }
    bool hasPrograms() const noexcept { return columnProgram != nullptr && gridProgram != nullptr; }
    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }
    bool getCaptureMode() const noexcept { return captureMode.load (std::memory_order_relaxed); }

private:
    /** The uploads of one frame under the mutex; returns whether the captured frame is drawn. */
    bool runUploads (bool withGraphics);
    void uploadRing (SlotBuffer& slot, const ScopeColumnRing& ring, bool withGraphics);
    void uploadCapture (const ScopeCycleCapture& capture, bool withGraphics);
    void sendSlots (SlotBuffer& slot, int firstSlot, int slotCount, bool withGraphics);
    void drawGrid();
    void drawTrace (const SlotBuffer& slot, std::uint32_t colour, bool fill);
    static std::unique_ptr<juce::OpenGLShaderProgram>
    makeProgram (juce::OpenGLContext& context, const juce::String& vertex, const juce::String& fragment);
    static bool entryPointsAvailable() noexcept;

    juce::OpenGLContext& context;
    std::atomic<ScopeColumnRing*> firstRing{ nullptr };
    std::atomic<ScopeColumnRing*> secondRing{ nullptr };
    std::atomic<ScopeCycleCapture*> capture{ nullptr };
    std::atomic<bool> captureMode{ false };
    std::atomic<std::mutex*> mutex{ nullptr };
    std::atomic<int> width{ 1 };
    std::atomic<int> height{ 1 };
    std::atomic<float> gain{ 1.0f };
    bool usable = false;
    std::unique_ptr<juce::OpenGLShaderProgram> columnProgram, gridProgram;
    std::uint32_t gridBuffer = 0;
    int columnDataLocation = -1;
    int positionLocation = -1;
    std::array<SlotBuffer, 4> slots;
    std::uint64_t lastCaptureGeneration = 0;
    std::vector<float> staging;
    ShaderTexts shaderTexts = defaultShaderTexts();
    std::atomic<std::uint64_t> uploadedColumnCount{ 0 };
    std::atomic<std::uint64_t> uploadCallCount{ 0 };

    JUCE_DECLARE_NON_COPYABLE (OpenGLScopeRenderer)
};

} // namespace scope::render
