#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace scope::kit
{

namespace detail
{
    // What the clock itself calls: one registered client. The views implement it privately; ordinary
    // clients are wrapped by the clock's adapter. Message thread.
    class RenderClockClient
    {
    public:
        virtual ~RenderClockClient() = default;

        /** A due frame: the frame time in the clock's time base and the ms since this client's last tick. */
        virtual void clockTick (double nowMs, double elapsedMs) = 0;

        /** Wanted frames per second; 0 for none. */
        virtual int clockFps() = 0;

        /** The clock is being destroyed and has already dropped this client. */
        virtual void clockDetached() = 0;

        /** The component that shows the client; the clock does not call it. */
        virtual juce::Component* clockComponent() { return nullptr; }
    };
} // namespace detail

// Paces every animated part of one editor: calls each client on the message thread at its own
// frame rate, driven by a timer or, once it proved reliable, by the anchor's vertical blank. Owned
// by the editor; message thread only.
class RenderClock
{
public:
    // The ordinary client base. A client destroyed while attached detaches itself.
    class Client
    {
    public:
        virtual ~Client();

        /** Called once per due frame with the ms since this client's previous tick. */
        virtual void renderClockTick (double elapsedMs) = 0;
        virtual double renderClockFps() { return 60.0; }
        virtual bool renderClockActive() { return true; }

        /** The clock was destroyed while this client was attached (its pointer is already null). */
        virtual void renderClockGone() {}

        RenderClock* clock = nullptr;
    };

    enum class DriveMode
    {
        stopped = 0,
        timer = 1,
        vblank = 2
    };

    enum class SupervisorState
    {
        idle = 0,
        probing = 1,
        vblank = 2,
        retrying = 3
    };

    RenderClock();
    ~RenderClock();

    void attach (Client& client);
    void detach (Client& client);
    void refreshClient (Client& client);

    void addClient (detail::RenderClockClient& client);
    void removeClient (detail::RenderClockClient& client);
    void refreshClients();

    void setFrameCap (int fps);
    void setVBlankAnchor (juce::Component* anchor);

    bool isVBlankDriven() const noexcept;
    double measuredFps() const noexcept;

    // Inspection and drive seams for tests: the frame timer's rate, the mode, the supervisor,
    // an injected time source in ms, and the three entry points the framework would call.
    int timerHzForTesting() const noexcept;
    DriveMode driveModeForTesting() const noexcept;
    SupervisorState supervisorStateForTesting() const noexcept;
    int stallsForTesting() const noexcept;
    bool hasVBlankAttachmentForTesting() const noexcept;
    int clientCountForTesting() const noexcept;
    void setTimeSourceForTesting (std::function<double()> nowMs);
    void timerFrameForTesting();
    void vblankForTesting (double timestampSeconds, double nowMs);
    void superviseForTesting (double nowMs);

    class Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (RenderClock)
};

} // namespace scope::kit
