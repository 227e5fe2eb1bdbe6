/*
 * Copies scope columns into four vertex buffers, two for the rings and two for the captured frame,
 * and draws them over a grid. Each frame clears the view, runs the uploads under the mutex and
 * draws after the lock is released, from the buffers alone. The uploads leave head, capacity and
 * count in each slot, and drawTrace works out from these where a strip starts and whether it
 * wraps. Buffers and programs belong to one context: they are made when it is created and released
 * when it closes.
 */
#include "scope/OpenGLScopeRenderer.h"

#include "scope/ScopeColumnRing.h"
#include "scope/ScopeCycleCapture.h"

#include <algorithm>
#include <cmath>

namespace scope::render
{

using namespace juce::gl;

namespace
{
    // Two vertices of two floats, the 16 bytes of bytesPerSlot; the two constants must change
    // together.
    constexpr int floatsPerSlot = 4;
    constexpr int gridVertexCount = 20;

    // Seven vertical lines, two horizontal ones and the centre line, in clip space.
    std::array<float, gridVertexCount * 2> gridVertices()
    {
        std::array<float, gridVertexCount * 2> v{};
        size_t i = 0;
        for (float x : { -0.75f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 0.75f })
            for (float y : { -1.0f, 1.0f })
            {
                v[i++] = x;
                v[i++] = y;
            }
        // The centre line comes last, at vertices 18 and 19, so drawGrid can give it its own
        // colour.
        for (float y : { -0.5f, 0.5f, 0.0f })
            for (float x : { -1.0f, 1.0f })
            {
                v[i++] = x;
                v[i++] = y;
            }
        return v;
    }

    void setSolidColour (juce::OpenGLShaderProgram& program, std::uint32_t argb)
    {
        const juce::Colour c (argb);
        program.setUniform ("solidColour", c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
    }
} // namespace

OpenGLScopeRenderer::OpenGLScopeRenderer (juce::OpenGLContext& owningContext)
    : context (owningContext)
    , staging ((size_t) slotsPerBuffer * floatsPerSlot, 0.0f)
{
}

OpenGLScopeRenderer::~OpenGLScopeRenderer() = default;

OpenGLScopeRenderer::ShaderTexts OpenGLScopeRenderer::defaultShaderTexts()
{
    // With capacity 8 and newest slot 2, slot 2 has age 0 and x 1, while slot 3 has age 7 and x
    // -1. The max in denom keeps a capacity of 1 from dividing by zero.
    ShaderTexts texts;
    // The slot's age against the newest slot places it: newest on the right edge, a slot one
    // ring older on the left, so scrolling never shifts the buffers.
    texts.columnVertex = "attribute vec2 columnData;\n"
                         "uniform float newestSlot;\n"
                         "uniform float ringCapacity;\n"
                         "uniform float uGain;\n"
                         "void main()\n"
                         "{\n"
                         "    float age = mod (newestSlot - columnData.x + ringCapacity, ringCapacity);\n"
                         "    float denom = max (ringCapacity - 1.0, 1.0);\n"
                         "    float x = 1.0 - 2.0 * age / denom;\n"
                         "    gl_Position = vec4 (x, columnData.y * uGain, 0.0, 1.0);\n"
                         "}\n";
    texts.gridVertex = "attribute vec2 position;\n"
                       "void main()\n"
                       "{\n"
                       "    gl_Position = vec4 (position, 0.0, 1.0);\n"
                       "}\n";
    texts.fragment = "uniform vec4 solidColour;\n"
                     "void main()\n"
                     "{\n"
                     "    gl_FragColor = solidColour;\n"
                     "}\n";
    return texts;
}

void OpenGLScopeRenderer::setShaderTextsForTesting (ShaderTexts texts)
{
    // Read when the next context is created; set it before the canvas attaches one.
    shaderTexts = std::move (texts);
}

void OpenGLScopeRenderer::setFirstRing (ScopeColumnRing* ring, std::mutex* ringMutex)
{
    // The three setters share this one pointer, so the last call decides which mutex the uploads
    // lock; they need to be given the same one. Storing the ring under it waits for an upload in
    // progress.
    mutex.store (ringMutex);
    if (ringMutex != nullptr)
    {
        const std::lock_guard<std::mutex> lock (*ringMutex);
        firstRing.store (ring);
    }
    else
    {
        firstRing.store (ring);
    }
}

void OpenGLScopeRenderer::setSecondRing (ScopeColumnRing* ring, std::mutex* ringMutex)
{
    mutex.store (ringMutex);
    if (ringMutex != nullptr)
    {
        const std::lock_guard<std::mutex> lock (*ringMutex);
        secondRing.store (ring);
    }
    else
    {
        secondRing.store (ring);
    }
}

// With a null capture the rings are drawn even in capture mode.
void OpenGLScopeRenderer::setCapture (ScopeCycleCapture* frame, std::mutex* ringMutex)
{
    mutex.store (ringMutex);
    if (ringMutex != nullptr)
    {
        const std::lock_guard<std::mutex> lock (*ringMutex);
        capture.store (frame);
    }
    else
    {
        capture.store (frame);
    }
}

void OpenGLScopeRenderer::setSize (int newWidth, int newHeight) noexcept
{
    width.store (std::max (1, newWidth), std::memory_order_relaxed);
    height.store (std::max (1, newHeight), std::memory_order_relaxed);
}

// The entry points are function pointers, null where the driver lacks them. If one is missing, no
// buffer or program is made and renderOpenGL returns before the uploads.
bool OpenGLScopeRenderer::entryPointsAvailable() noexcept
{
    return glGenBuffers != nullptr && glBindBuffer != nullptr && glBufferData != nullptr &&
           glBufferSubData != nullptr && glDeleteBuffers != nullptr && glVertexAttribPointer != nullptr &&
           glEnableVertexAttribArray != nullptr && glDisableVertexAttribArray != nullptr && glCreateShader != nullptr &&
           glCreateProgram != nullptr && glUseProgram != nullptr && glGetUniformLocation != nullptr &&
           glUniform1f != nullptr && glUniform4f != nullptr && glGetAttribLocation != nullptr &&
           glDrawArrays != nullptr && glViewport != nullptr && glClearColor != nullptr && glClear != nullptr &&
           glEnable != nullptr && glDisable != nullptr && glBlendFunc != nullptr;
}

std::unique_ptr<juce::OpenGLShaderProgram> OpenGLScopeRenderer::makeProgram (juce::OpenGLContext& forContext,
                                                                             const juce::String& vertex,
                                                                             const juce::String& fragment)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (forContext);
    // The first step that fails ends the chain and gives null; hasPrograms then stays false and
    // frames are only cleared.
    if (!program->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertex)) ||
        !program->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragment)) || !program->link())
        return nullptr;
    return program;
}

void OpenGLScopeRenderer::newOpenGLContextCreated()
{
    usable = entryPointsAvailable();
    if (!usable)
        return;

    columnProgram = makeProgram (context, shaderTexts.columnVertex, shaderTexts.fragment);
    gridProgram = makeProgram (context, shaderTexts.gridVertex, shaderTexts.fragment);
    // A location is -1 when the program is missing or the attribute isn't active in it; the draw
    // methods return early on that.
    columnDataLocation =
        columnProgram != nullptr ? glGetAttribLocation (columnProgram->getProgramID(), "columnData") : -1;
    positionLocation = gridProgram != nullptr ? glGetAttribLocation (gridProgram->getProgramID(), "position") : -1;

    for (auto& slot : slots)
    {
        glGenBuffers (1, &slot.buffer);
        glBindBuffer (GL_ARRAY_BUFFER, slot.buffer);
        // Allocates room for every slot and the seam, 7681 * 16 = 122896 bytes, because
        // glBufferSubData can only write inside existing storage.
        glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) slotsPerBuffer * bytesPerSlot, nullptr, GL_DYNAMIC_DRAW);
        slot.uploaded = 0;
        slot.head = 0;
        // Capacity 0 differs from that of any ring with columns, so the next uploadRing starts at
        // slot 0 and sends the ring's columns again into the new buffer.
        slot.capacity = 0;
        slot.count = 0;
    }
    lastCaptureGeneration = 0;

    const auto grid = gridVertices();
    glGenBuffers (1, &gridBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, gridBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) sizeof (grid), grid.data(), GL_STATIC_DRAW);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void OpenGLScopeRenderer::openGLContextClosing()
{
    for (auto& slot : slots)
        if (slot.buffer != 0)
        {
            // Deleting GL objects needs their context, so buffers and programs go here and not in
            // the destructor. The names are zeroed so that none is deleted twice.
            glDeleteBuffers (1, &slot.buffer);
            slot.buffer = 0;
        }
    if (gridBuffer != 0)
    {
        glDeleteBuffers (1, &gridBuffer);
        gridBuffer = 0;
    }
    columnProgram.reset();
    gridProgram.reset();
    columnDataLocation = -1;
    positionLocation = -1;
}

void OpenGLScopeRenderer::renderOpenGL()
{
    const double scale = context.getRenderingScale();
    // The stored size is in logical pixels: a width of 801 at scale 1.5 gives 1201.5, rounded to
    // 1202.
    glViewport (0, 0, std::max (1, (int) std::lround (width.load (std::memory_order_relaxed) * scale)),
                std::max (1, (int) std::lround (height.load (std::memory_order_relaxed) * scale)));
    const juce::Colour clear (clearColour);
    glClearColor (clear.getFloatRed(), clear.getFloatGreen(), clear.getFloatBlue(), clear.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT);

    // Comes after the clear, so the background still shows when the shaders could not be built.
    if (!usable || !hasPrograms())
        return;

    glEnable (GL_BLEND);
    // The fills are translucent (alpha 0x59 is about 0.35), so the grid and the other trace show
    // through.
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable (GL_DEPTH_TEST);

    const bool drawCapture = runUploads (true);

    drawGrid();

    const auto& first = slots[drawCapture ? capturedFirst : freeFirst];
    const auto& second = slots[drawCapture ? capturedSecond : freeSecond];
    // Both fills come before both outlines, so no fill tints an outline; the first trace's fill
    // lies over the second's.
    drawTrace (second, secondFillColour, true);
    drawTrace (first, firstFillColour, true);
    drawTrace (first, firstOutlineColour, false);
    drawTrace (second, secondOutlineColour, false);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void OpenGLScopeRenderer::runUploadsForTesting()
{
    runUploads (false);
}

bool OpenGLScopeRenderer::runUploads (bool withGraphics)
{
    // A slot that gets no upload this frame keeps count 0 and isn't drawn, so a trace disappears
    // as soon as its ring is set to null.
    for (auto& slot : slots)
        slot.count = 0;

    // Declared at function level to hold the mutex until the return. With no mutex set it owns
    // nothing and the uploads run unlocked.
    std::unique_lock<std::mutex> lock;
    if (auto* m = mutex.load())
        lock = std::unique_lock<std::mutex> (*m);

    bool drawCapture = false;
    auto* frame = capture.load();
    if (captureMode.load (std::memory_order_relaxed) && frame != nullptr && frame->isValid())
    {
        uploadCapture (*frame, withGraphics);
        // A strip needs two columns; a shorter capture falls back to the rings. While a capture is
        // drawn the rings aren't uploaded, and uploadRing catches up afterwards.
        drawCapture = slots[capturedFirst].count > 1;
    }
    if (!drawCapture)
    {
        if (auto* ring = firstRing.load())
            uploadRing (slots[freeFirst], *ring, withGraphics);
        if (auto* ring = secondRing.load())
            uploadRing (slots[freeSecond], *ring, withGraphics);
    }
    return drawCapture;
}

// Sends the first slotCount slots of staging to the buffer from firstSlot on; staging is read from
// its start wherever the target lies. The call is counted even without graphics.
void OpenGLScopeRenderer::sendSlots (SlotBuffer& slot, int firstSlot, int slotCount, bool withGraphics)
{
    if (withGraphics)
    {
        glBindBuffer (GL_ARRAY_BUFFER, slot.buffer);
        glBufferSubData (GL_ARRAY_BUFFER, (GLintptr) firstSlot * bytesPerSlot, (GLsizeiptr) slotCount * bytesPerSlot,
                         staging.data());
    }
    uploadCallCount.fetch_add (1, std::memory_order_relaxed);
}

void OpenGLScopeRenderer::uploadRing (SlotBuffer& slot, const ScopeColumnRing& ring, bool withGraphics)
{
    const int a = std::min (ring.capacity(), maxColumns);
    if (a < 1)
        return;
    // Slot numbers and wrap point depend on the capacity, so a change starts again at slot 0 and
    // resends what the ring holds.
    if (a != slot.capacity)
    {
        slot.capacity = a;
        slot.head = 0;
        slot.uploaded = 0;
    }
    const std::uint64_t total = ring.written();
    const int filled = ring.filled();
    slot.count = std::min (a, filled);
    // count is already set here, so an unchanged ring is still drawn, just not sent again.
    if (total == slot.uploaded)
        return;

    // Limited to what is shown: if 20 columns arrived for a ring of 8, only the newest 8 are sent.
    // A total below uploaded wraps to a huge unsigned difference, which also resends count
    // columns.
    const int fresh = (int) std::min<std::uint64_t> ((std::uint64_t) slot.count, total - slot.uploaded);
    // The newest `fresh` columns go to the slots from head on, wrapping to slot 0.
    const int firstPart = std::min (a - slot.head, fresh);
    // With capacity 8, head 6, 8 filled and 5 fresh, columns 3 and 4 go to slots 6 and 7, columns
    // 5 to 7 to slots 0 to 2, and head becomes 3.
    int column = filled - fresh;
    auto writePart = [&] (int fromSlot, int columns)
    {
        for (int k = 0; k < columns; ++k)
        {
            const auto c = ring.columnAt (column++);
            float* v = staging.data() + (size_t) k * floatsPerSlot;
            // Both vertices carry the slot number for the shader's age; a float holds it exactly,
            // as it stays below 7680.
            v[0] = (float) (fromSlot + k);
            v[1] = c.minimum;
            v[2] = (float) (fromSlot + k);
            v[3] = c.maximum;
        }
        sendSlots (slot, fromSlot, columns, withGraphics);
        // Relies on staging still holding slot 0's minimum and maximum from the send above. The
        // seam keeps slot number 0 and not the capacity, so the shader places it exactly where
        // slot 0 is.
        if (fromSlot == 0 && columns > 0)
        {
            // The seam: a copy of slot 0 after the last slot, so a strip can run across the wrap.
            staging[0] = 0.0f;
            staging[2] = 0.0f;
            sendSlots (slot, a, 1, withGraphics);
        }
    };
    if (firstPart > 0)
        writePart (slot.head, firstPart);
    if (fresh - firstPart > 0)
        writePart (0, fresh - firstPart);

    uploadedColumnCount.fetch_add ((std::uint64_t) fresh, std::memory_order_relaxed);
    slot.uploaded = total;
    slot.head = (slot.head + fresh) % a;
}

// A captured frame fills its slots from 0 to n - 1 with head 0, so the first column lands on the
// left edge, the last on the right, and drawTrace needs neither a wrap nor a seam.
void OpenGLScopeRenderer::uploadCapture (const ScopeCycleCapture& frame, bool withGraphics)
{
    const int n = std::min (frame.columnCount(), maxColumns);
    if (n < 1)
        return;
    auto& first = slots[capturedFirst];
    auto& second = slots[capturedSecond];
    first.capacity = n;
    first.head = 0;
    first.count = n;
    second.capacity = n;
    second.head = 0;
    second.count = frame.hasSecondary() ? n : 0;
    // Checked only after the counts are set, since runUploads clears them each frame; an unchanged
    // frame is drawn from what the buffers already hold.
    if (frame.generation() == lastCaptureGeneration)
        return;

    auto writeTrace = [&] (SlotBuffer& slot, bool secondary)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto c = secondary ? frame.secondaryAt (i) : frame.primaryAt (i);
            float* v = staging.data() + (size_t) i * floatsPerSlot;
            v[0] = (float) i;
            v[1] = c.minimum;
            v[2] = (float) i;
            v[3] = c.maximum;
        }
        sendSlots (slot, 0, n, withGraphics);
        uploadedColumnCount.fetch_add ((std::uint64_t) n, std::memory_order_relaxed);
    };
    writeTrace (first, false);
    if (frame.hasSecondary())
        writeTrace (second, true);
    lastCaptureGeneration = frame.generation();
}

void OpenGLScopeRenderer::drawGrid()
{
    if (positionLocation < 0)
        return;
    gridProgram->use();
    glBindBuffer (GL_ARRAY_BUFFER, gridBuffer);
    // With a buffer bound, the last argument is a byte offset into it, so nullptr means its start;
    // 8 is the size of one x, y pair.
    glVertexAttribPointer ((GLuint) positionLocation, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray ((GLuint) positionLocation);
    setSolidColour (*gridProgram, gridColour);
    // Seven vertical and two horizontal lines make 18 vertices.
    glDrawArrays (GL_LINES, 0, 18);
    setSolidColour (*gridProgram, centreLineColour);
    glDrawArrays (GL_LINES, 18, 2);
    glDisableVertexAttribArray ((GLuint) positionLocation);
}

void OpenGLScopeRenderer::drawTrace (const SlotBuffer& slot, std::uint32_t colour, bool fill)
{
    if (slot.count <= 1 || slot.capacity <= 0 || columnDataLocation < 0)
        return;
    const int capacity = slot.capacity;
    // head is the next slot to write, so the newest is the one before it; adding the capacity
    // keeps head 0 from going negative and gives the last slot.
    const int newest = (slot.head + capacity - 1) % capacity;
    columnProgram->use();
    columnProgram->setUniform ("newestSlot", (GLfloat) newest);
    columnProgram->setUniform ("ringCapacity", (GLfloat) capacity);
    // The gain is applied in the shader, so changing it needs no new upload.
    columnProgram->setUniform ("uGain", (GLfloat) gain.load (std::memory_order_relaxed));
    setSolidColour (*columnProgram, colour);
    glBindBuffer (GL_ARRAY_BUFFER, slot.buffer);

    // Up to two segments: from start through the seam slot, then from slot 0 to the newest.
    const int start = (slot.head + capacity - slot.count) % capacity;
    std::array<std::pair<int, int>, 2> segments{};
    int segmentCount = 0;
    // With capacity 8, head 3 and count 8, start is 3: the segments are slots 3 to 8, where 8 is
    // the seam, and slots 0 to 2. The seam closes the gap between slots 7 and 0.
    if (start + slot.count > capacity)
    {
        segments[(size_t) segmentCount++] = { start, capacity - start + 1 };
        segments[(size_t) segmentCount++] = { 0, newest + 1 };
    }
    else
    {
        segments[(size_t) segmentCount++] = { start, slot.count };
    }

    const auto location = (GLuint) columnDataLocation;
    glEnableVertexAttribArray (location);
    if (fill)
    {
        // Reads every vertex, minimum and maximum in turn, so the strip zigzags between the two
        // edges; first and count are doubled because a slot has two vertices.
        glVertexAttribPointer (location, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        for (int s = 0; s < segmentCount; ++s)
            glDrawArrays (GL_TRIANGLE_STRIP, 2 * segments[(size_t) s].first, 2 * segments[(size_t) s].second);
    }
    else
    {
        for (const auto offset : { 8, 0 }) // the maxima, then the minima
        {
            // A stride of a whole slot takes one vertex from each, so first and count are slot
            // numbers here and aren't doubled.
            glVertexAttribPointer (location, 2, GL_FLOAT, GL_FALSE, 16, (const void*) (std::intptr_t) offset);
            for (int s = 0; s < segmentCount; ++s)
                glDrawArrays (GL_LINE_STRIP, segments[(size_t) s].first, segments[(size_t) s].second);
        }
    }
    glDisableVertexAttribArray (location);
}

} // namespace scope::render
