#include "scope/OpenGLScopeRenderer.h"
#include "scope/SampleUtilities.h"
#include "scope/ScopeColumnEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace scope::render
{

// The renderer's uploads run on the graphics thread while the engine writes and replaces its rings
// on the message thread; both sides touch the rings only under the engine's mutex.
TEST (ScopeCanvasThreads, UploadsOnAnotherThreadWhileTheEngineStepsAndSwapsRings)
{
    kit::SampleFifo fifo;
    ASSERT_TRUE (fifo.setSize (1 << 16));
    kit::ScopeColumnEngine engine (fifo);
    juce::OpenGLContext context; // never attached: the seam makes no graphics calls
    OpenGLScopeRenderer renderer (context);
    auto& mutex = engine.getMutex();
    engine.ringsReplaced = [&] (ScopeColumnRing* a, ScopeColumnRing* b, std::mutex* m)
    {
        renderer.setFirstRing (a, m);
        renderer.setSecondRing (b, m);
    };
    renderer.setFirstRing (engine.getRingA(), &mutex);
    renderer.setSecondRing (engine.getRingB(), &mutex);
    renderer.setCapture (&engine.getCapture(), &mutex);

    std::atomic<bool> done{ false };
    std::atomic<int> uploads{ 0 };
    std::thread graphics (
        [&]
        {
            while (!done.load())
            {
                renderer.setCaptureMode ((uploads.load() & 1) != 0);
                renderer.runUploadsForTesting();
                uploads.fetch_add (1);
            }
        });

    std::vector<float> block (512);
    kit::ScopeColumnEngine::Request request;
    request.sampleRate = 48000.0;
    request.channelMode = 1;
    request.signalPresent = true;
    for (int step = 0; step < 600; ++step)
    {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = 0.7f * (float) std::sin (0.05 * (double) (step * 256 + (int) i / 2));
        fifo.write (block.data(), (int) block.size());
        request.columns = 200 + (step / 50) * 7; // a new width every 50 steps: new rings
        request.syncMode = (step / 100) % 3;
        request.nowMs = step * 16.7;
        engine.step (request);
    }
    while (uploads.load() < 100) // the uploads ran alongside, not only after
        std::this_thread::yield();
    done.store (true);
    graphics.join();
    EXPECT_GT (renderer.uploadedColumns(), 0u);
}

} // namespace scope::render
