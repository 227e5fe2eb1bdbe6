/*
 * Ticks a set of clients at their own frame rates from one shared frame source, a timer or the
 * anchor's vertical blank. Each frame goes through dispatchFrame, which re-reads the wanted rates,
 * ticks the clients that are due and lets updateDrive start, stop or retune the source. Frames
 * begin on the timer; the supervisor's checks hand them to the vertical blank and take them back
 * on a stall. When no client wants frames the source stops and rates are no longer polled, so a
 * client that wakes up then needs refreshClient or refreshClients.
 */
#include "scope/RenderClock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace scope::kit
{
namespace
{
    constexpr int reservedClients = 8;
    constexpr double averageTimeConstantMs = 155.0;
    constexpr double dueEpsilon = 1.0e-9;
} // namespace

class RenderClock::Impl : private juce::Timer
{
public:
    // Wraps an ordinary client as a registered one; owned by the clock.
    class Adapter : public detail::RenderClockClient
    {
    public:
        explicit Adapter (Client& wrapped)
            : client (wrapped)
        {
        }

        void clockTick (double, double elapsedMs) override { client.renderClockTick (elapsedMs); }

        // Rates are whole numbers from here on: 29.97 becomes 30, while 0.4 rounds to 0 and counts
        // as paused, just like an inactive client.
        int clockFps() override
        {
            if (!client.renderClockActive())
                return 0;
            const auto rounded = (int) std::round (client.renderClockFps());
            return rounded < 1 ? 0 : rounded;
        }

        void clockDetached() override
        {
            // Cleared before the callback, so a client that destroys itself in renderClockGone
            // does not call back into the dying clock.
            client.clock = nullptr;
            client.renderClockGone();
        }

        Client& client;
    };

    // Ends vertical-blank driving when the anchor goes away.
    class AnchorWatch : public juce::ComponentListener
    {
    public:
        explicit AnchorWatch (Impl& owner)
            : impl (owner)
        {
        }
        void componentBeingDeleted (juce::Component& component) override { impl.anchorDeleted (component); }
        Impl& impl;
    };

    // Watches the vertical blank every check period and falls back to the timer on a stall.
    class Supervisor : public juce::Timer
    {
    public:
        explicit Supervisor (Impl& owner)
            : impl (owner)
        {
        }
        void timerCallback() override { impl.superviseVBlank (impl.now()); }
        Impl& impl;
    };

    // Timing state of one client. sinceLastMs is the time reported at its next tick; phaseMs is
    // the progress towards that tick and can be negative after an early one.
    struct ClientSlot
    {
        int fps = 0;
        double sinceLastMs = 0.0;
        double phaseMs = 0.0;
    };

    Impl()
    {
        slots.reserve (reservedClients);
        registered.reserve (reservedClients);
    }

    ~Impl() override
    {
        // Clients are told first, while the adapters that forward the call still exist.
        detachAll();
        stopFrameTimer();
        supervisor.stopTimer();
        supervisorState = SupervisorState::idle;
        goodChecks = 0;
        // The anchor may outlive the clock, so it must not keep a pointer to the listener held in
        // this object.
        if (auto* component = anchor.getComponent())
            component->removeComponentListener (&anchorWatch);
        anchor = nullptr;
        vblankAttachment.reset();
        vblankComponent = nullptr;
        mode = DriveMode::stopped;
    }

    double now() const { return timeSource ? timeSource() : juce::Time::getMillisecondCounterHiRes(); }

    int cappedFps (int wanted) const noexcept { return frameCap > 0 ? std::min (frameCap, wanted) : wanted; }

    // The source runs at the fastest wanted rate and slower clients skip frames: wanted rates of
    // 30 and 60 drive it at 60. A result of 0 means that nobody wants frames.
    int driveRate() const noexcept
    {
        if (slots.empty())
            return 0;
        int largest = 0;
        for (const auto& slot : slots)
            largest = std::max (largest, slot.fps);
        return cappedFps (largest);
    }

    // Stands in for the elapsed time when there is no earlier frame to measure from. The lower
    // bound of 1 avoids a division by zero when no rate is wanted.
    double nominalIntervalMs() const noexcept { return 1000.0 / std::max (1, driveRate()); }

    // Adding a client twice has no effect. The new entry goes to the end of both vectors, so a
    // client added during a pass is still reached by that pass.
    void addClient (detail::RenderClockClient& client)
    {
        if (std::find (registered.begin(), registered.end(), &client) != registered.end())
            return;
        registered.push_back (&client);
        slots.push_back ({ cappedFps (client.clockFps()), 0.0, 0.0 });
        updateDrive();
    }

    void removeAt (size_t index)
    {
        if (dispatching)
        {
            if ((int) index == currentIndex)
                currentRemoved = true;
            else if ((int) index < currentIndex)
                ++removedBefore;
        }
        // Both vectors are erased at the same index, because a slot finds its client by position
        // alone.
        registered.erase (registered.begin() + (std::ptrdiff_t) index);
        slots.erase (slots.begin() + (std::ptrdiff_t) index);
    }

    void removeClient (detail::RenderClockClient& client)
    {
        const auto found = std::find (registered.begin(), registered.end(), &client);
        if (found == registered.end())
            return;
        removeAt ((size_t) (found - registered.begin()));
        updateDrive();
    }

    void attach (RenderClock& owner, Client& client)
    {
        if (client.clock == &owner)
            return;
        // A client belongs to one clock at a time, so attaching it here first takes it off its
        // former clock.
        if (client.clock != nullptr)
            client.clock->detach (client);
        client.clock = &owner;
        // registered keeps a raw pointer to the adapter. The unique_ptr keeps that address stable
        // when the adapters vector grows.
        adapters.push_back (std::make_unique<Adapter> (client));
        addClient (*adapters.back());
    }

    void detach (RenderClock& owner, Client& client)
    {
        if (client.clock != &owner)
            return;
        const auto found = std::find_if (adapters.begin(), adapters.end(),
                                         [&client] (const auto& adapter) { return &adapter->client == &client; });
        if (found != adapters.end())
        {
            // This leaves adapters untouched, so found is still usable below.
            removeClient (**found);
            // An adapter detached during a pass may still be on the pass's stack: delete it after.
            if (inDispatch)
                deferredDeletions.push_back (std::move (*found));
            adapters.erase (found);
        }
        client.clock = nullptr;
    }

    // Asks each client for its rate again and adjusts its slot. The slot reference is held across
    // the clockFps call, so a client must not add or remove clients from there.
    void refreshRates()
    {
        for (size_t i = 0; i < registered.size(); ++i)
        {
            auto& slot = slots[i];
            const int fresh = cappedFps (registered[i]->clockFps());
            const int old = slot.fps;
            if (fresh > 0 && old > 0 && fresh != old)
                slot.phaseMs = std::min (slot.phaseMs, 1000.0 / fresh);
            else if (fresh <= 0 && old > 0)
            {
                // A pause starts the count afresh, so the first tick after it does not report the
                // idle time as elapsed.
                slot.sinceLastMs = 0.0;
                slot.phaseMs = 0.0;
            }
            slot.fps = fresh;
        }
    }

    void stopFrameTimer()
    {
        if (isTimerRunning() || timerHz != 0)
        {
            stopTimer();
            timerHz = 0;
            lastTickMs = 0.0;
        }
    }

    // rate must be positive. The interval is cut to whole milliseconds: 60 fps gives 16 ms,
    // slightly fast, and the phase in runDueClients evens this out by now and then skipping a
    // frame.
    void startFrameTimer (int rate)
    {
        timerHz = rate;
        startTimer (1000 / rate);
    }

    // Brings the source in line with the wanted rates; called after changes to clients, rates or
    // anchor and after each dispatched frame. With nothing to drive it also drops the vertical
    // blank attachment, so that source has to prove itself again after an idle spell.
    void updateDrive()
    {
        const int rate = driveRate();
        if (rate <= 0)
        {
            stopFrameTimer();
            mode = DriveMode::stopped;
            avgIntervalMs = 0.0;
            updateVBlankSource();
            return;
        }

        const bool hadSource = vblankAttachment != nullptr;
        updateVBlankSource();
        if (hadSource && vblankAttachment == nullptr && mode == DriveMode::vblank)
            fallBackToTimer();

        if (mode == DriveMode::vblank)
            stopFrameTimer();
        else if (mode == DriveMode::timer && timerHz == rate)
            return;
        else
        {
            mode = DriveMode::timer;
            startFrameTimer (rate);
        }
    }

    // Holds an attachment and a running supervisor just while there is an anchor, some client
    // wants frames and the vertical blank has not been given up. It does not switch the mode to
    // vblank; superviseVBlank does that once the callbacks have proved steady.
    void updateVBlankSource()
    {
        auto* source = anchor.getComponent();
        if (source != nullptr && !givenUp && driveRate() > 0)
        {
            if (vblankAttachment != nullptr && vblankComponent != source)
                vblankAttachment.reset();
            if (vblankAttachment == nullptr)
            {
                // JUCE 7's attachment calls back without a time stamp: the high-resolution time
                // stands in for the display's.
                vblankAttachment = std::make_unique<juce::VBlankAttachment> (source,
                                                                             [this]
                                                                             {
                                                                                 const auto nowMs = now();
                                                                                 onVBlank (nowMs / 1000.0, nowMs);
                                                                             });
                vblankComponent = source;
            }
            if (supervisorState == SupervisorState::idle)
            {
                supervisorState = SupervisorState::probing;
                lastCheckMs = now();
                // Equal times mean that no blank has been seen since the check, as superviseVBlank
                // asks for a strictly later one.
                lastVBlankMs = lastCheckMs;
                vblankSeen = false;
                goodChecks = 0;
            }
            if (!supervisor.isTimerRunning())
                supervisor.startTimer ((int) checkPeriodMs);
            return;
        }

        supervisor.stopTimer();
        if (supervisorState != SupervisorState::idle)
        {
            supervisorState = SupervisorState::idle;
            goodChecks = 0;
        }
        vblankAttachment.reset();
        vblankComponent = nullptr;
    }

    void timerCallback() override
    {
        // A timer call that arrives after the drive has changed must not add a frame to those of
        // the new source.
        if (mode != DriveMode::timer)
            return;
        const double nowMs = now();
        const double elapsed = (lastTickMs > 0.0 && nowMs > lastTickMs) ? nowMs - lastTickMs : nominalIntervalMs();
        lastTickMs = nowMs;
        noteInterval (elapsed);
        dispatchFrame (nowMs, elapsed);
    }

    void onVBlank (double timestampSeconds, double nowMs)
    {
        // Recorded before the mode test, because the supervisor judges the vertical blank while
        // the timer is still driving.
        lastVBlankMs = nowMs;
        vblankSeen = true;
        if (mode != DriveMode::vblank)
            return;
        const double t = timestampSeconds * 1000.0;
        const double elapsed = (lastTickMs > 0.0 && t > lastTickMs) ? t - lastTickMs : nominalIntervalMs();
        lastTickMs = t;
        noteInterval (elapsed);
        dispatchFrame (t, elapsed);
    }

    void noteInterval (double x) noexcept
    {
        if (x <= 0.0)
            return;
        if (avgIntervalMs <= 0.0)
            avgIntervalMs = x;
        else
            avgIntervalMs += (1.0 - std::exp (-x / averageTimeConstantMs)) * (x - avgIntervalMs);
    }

    void dispatchFrame (double nowMs, double elapsed)
    {
        // Rates are read once, ahead of the pass, so a client that changes its rate inside a tick
        // is served at the new one from the next frame.
        refreshRates();
        inDispatch = true;
        runDueClients (elapsed, nowMs);
        inDispatch = false;
        // The pass has returned, so no adapter method is still running and the detached ones can
        // go.
        deferredDeletions.clear();
        updateDrive();
    }

    // Adds x to each active slot and ticks those that have reached their period. Clients may add
    // or remove clients from within a tick, so the size is read again on each round and slot is
    // not used after the callback.
    void runDueClients (double x, double nowMs)
    {
        int maxFps = 0;
        for (const auto& slot : slots)
            maxFps = std::max (maxFps, slot.fps);
        if (maxFps < 1 || x <= 0.0)
            return;

        dispatching = true;
        // A quarter of the shortest period: a frame a little early still counts as due.
        const double tolerance = 0.25 * (1000.0 / maxFps);
        for (int i = 0; i < (int) slots.size();)
        {
            auto& slot = slots[(size_t) i];
            if (slot.fps <= 0)
            {
                ++i;
                continue;
            }
            slot.phaseMs += x;
            slot.sinceLastMs += x;
            const double period = 1000.0 / slot.fps;
            // At a top rate of 60 fps the tolerance is 4.17 ms. A 30 fps client is then due from
            // 29.17 ms on: the first 16.67 ms frame is skipped and the second ticks.
            if (slot.phaseMs + dueEpsilon < period - tolerance)
            {
                ++i;
                continue;
            }
            const double elapsed = slot.sinceLastMs;
            slot.sinceLastMs = 0.0;
            // The overshoot carries over, at most one period: a late frame never ticks twice.
            slot.phaseMs = std::min (period, slot.phaseMs - period);
            currentIndex = i;
            currentRemoved = false;
            removedBefore = 0;
            registered[(size_t) i]->clockTick (nowMs, elapsed);
            i = currentRemoved ? i - removedBefore : i - removedBefore + 1;
        }
        dispatching = false;
        currentIndex = -1;
    }

    // Judges the vertical blank once per check. Two good checks in a row, about half a second,
    // hand the drive over; one check without a blank starts the count again.
    void superviseVBlank (double nowMs)
    {
        switch (supervisorState)
        {
        case SupervisorState::idle:
            lastCheckMs = nowMs;
            break;
        case SupervisorState::probing:
        case SupervisorState::retrying:
            if (vblankSeen && lastVBlankMs > lastCheckMs)
                ++goodChecks;
            else
                goodChecks = 0;
            lastCheckMs = nowMs;
            if (!givenUp && goodChecks >= goodChecksNeeded)
            {
                supervisorState = SupervisorState::vblank;
                goodChecks = 0;
                // The frame timer stops before the mode changes hands, so the two sources do not
                // both produce frames.
                stopTimer();
                mode = DriveMode::vblank;
                timerHz = 0;
                // Timer and display stamps need not share a time base, so the first frame after
                // the switch uses the nominal interval instead of a difference between the two.
                lastTickMs = 0.0;
                avgIntervalMs = 0.0;
            }
            break;
        case SupervisorState::vblank:
            lastCheckMs = nowMs;
            if (nowMs - lastVBlankMs > stallLimitMs)
            {
                // The attachment stays in place while retrying, so two good checks can bring the
                // vertical blank back.
                supervisorState = SupervisorState::retrying;
                goodChecks = 0;
                ++stalls;
                if (stalls < maxStalls)
                    fallBackToTimer();
                else
                {
                    // The third stall ends the attempts for the life of this clock: neither stalls
                    // nor givenUp is set back anywhere, even for a new anchor.
                    givenUp = true;
                    fallBackToTimer();
                    supervisor.stopTimer();
                    vblankAttachment.reset();
                    vblankComponent = nullptr;
                }
            }
            break;
        }
    }

    // Forgets the last frame and the average, which belong to the other source, and starts the
    // timer at the current rate, or stops altogether when no client wants frames.
    void fallBackToTimer()
    {
        lastTickMs = 0.0;
        avgIntervalMs = 0.0;
        mode = DriveMode::timer;
        const int rate = driveRate();
        if (rate > 0)
            startFrameTimer (rate);
        else
        {
            stopTimer();
            mode = DriveMode::stopped;
            timerHz = 0;
            lastTickMs = 0.0;
        }
    }

    void anchorDeleted (juce::Component& component)
    {
        component.removeComponentListener (&anchorWatch);
        vblankAttachment.reset();
        vblankComponent = nullptr;
        anchor = nullptr;
        if (mode == DriveMode::vblank)
        {
            // updateDrive leaves a vblank mode in place when the attachment is already gone, so
            // without this line no source would run. As timerHz is 0 in that mode, it then sees a
            // mismatch and starts the timer.
            mode = DriveMode::timer;
            lastTickMs = 0.0;
            avgIntervalMs = 0.0;
        }
        supervisorState = SupervisorState::idle;
        goodChecks = 0;
        supervisor.stopTimer();
        updateDrive();
    }

    void setVBlankAnchor (juce::Component* component)
    {
        if (component == anchor.getComponent())
            return;
        if (auto* old = anchor.getComponent())
            old->removeComponentListener (&anchorWatch);
        vblankAttachment.reset();
        vblankComponent = nullptr;
        anchor = component;
        if (component != nullptr)
            component->addComponentListener (&anchorWatch);
        updateDrive();
    }

    // Empties both lists before telling the clients, so one that calls removeClient from
    // clockDetached finds nothing left to remove.
    void detachAll()
    {
        auto taken = std::move (registered);
        registered.clear();
        while (!slots.empty())
        {
            const auto last = slots.size() - 1;
            if (dispatching)
            {
                if ((int) last == currentIndex)
                    currentRemoved = true;
                else if ((int) last < currentIndex)
                    ++removedBefore;
            }
            slots.pop_back();
        }
        for (auto* client : taken)
            client->clockDetached();
        updateDrive();
    }

    // Matched by index with registered: every insertion or removal has to touch both.
    std::vector<ClientSlot> slots;
    bool dispatching = false;
    // Index of the client being ticked, or -1 outside a pass.
    int currentIndex = -1;
    bool currentRemoved = false;
    int removedBefore = 0;
    std::vector<detail::RenderClockClient*> registered;
    std::vector<std::unique_ptr<Adapter>> adapters;
    std::vector<std::unique_ptr<Adapter>> deferredDeletions;
    bool inDispatch = false;
    int frameCap = 60;
    DriveMode mode = DriveMode::stopped;
    int timerHz = 0;
    // Time of the last frame in the current source's time base; 0 means there is none to measure
    // from.
    double lastTickMs = 0.0;
    double avgIntervalMs = 0.0;
    juce::Component::SafePointer<juce::Component> anchor;
    // Compared with the anchor to notice a change, not dereferenced.
    juce::Component* vblankComponent = nullptr;
    std::unique_ptr<juce::VBlankAttachment> vblankAttachment;
    AnchorWatch anchorWatch{ *this };
    const double checkPeriodMs = 250.0;
    const double stallLimitMs = 250.0;
    const int goodChecksNeeded = 2;
    const int maxStalls = 3;
    SupervisorState supervisorState = SupervisorState::idle;
    double lastCheckMs = 0.0;
    double lastVBlankMs = 0.0;
    bool vblankSeen = false;
    int goodChecks = 0;
    int stalls = 0;
    bool givenUp = false;
    Supervisor supervisor{ *this };
    // When empty, now() reads JUCE's high-resolution counter.
    std::function<double()> timeSource;
};

// The derived part is already destroyed here. Detaching works from the stored slot rates and calls
// none of the client's virtual methods.
RenderClock::Client::~Client()
{
    if (clock != nullptr)
        clock->detach (*this);
}

RenderClock::RenderClock()
    : impl (std::make_unique<Impl>())
{
}

RenderClock::~RenderClock() = default;

void RenderClock::attach (Client& client)
{
    impl->attach (*this, client);
}

void RenderClock::detach (Client& client)
{
    impl->detach (*this, client);
}

// Re-reads the rates of all clients, not just this one; a client of another clock is ignored.
void RenderClock::refreshClient (Client& client)
{
    if (client.clock != this)
        return;
    impl->refreshRates();
    impl->updateDrive();
}

void RenderClock::addClient (detail::RenderClockClient& client)
{
    impl->addClient (client);
}

void RenderClock::removeClient (detail::RenderClockClient& client)
{
    impl->removeClient (client);
}

void RenderClock::refreshClients()
{
    impl->refreshRates();
    impl->updateDrive();
}

// Zero or a negative value removes the cap. The rates are read again because the slots store them
// already capped.
void RenderClock::setFrameCap (int fps)
{
    impl->frameCap = fps > 0 ? fps : 0;
    impl->refreshRates();
    impl->updateDrive();
}

void RenderClock::setVBlankAnchor (juce::Component* anchor)
{
    impl->setVBlankAnchor (anchor);
}

bool RenderClock::isVBlankDriven() const noexcept
{
    return impl->mode == DriveMode::vblank;
}

// Returns 0 until the first frame after a start or a change of source; an average of 20 ms reads
// as 50.
double RenderClock::measuredFps() const noexcept
{
    if (impl->mode == DriveMode::stopped || impl->avgIntervalMs <= 0.0)
        return 0.0;
    return 1000.0 / impl->avgIntervalMs;
}

int RenderClock::timerHzForTesting() const noexcept
{
    return impl->timerHz;
}

RenderClock::DriveMode RenderClock::driveModeForTesting() const noexcept
{
    return impl->mode;
}

RenderClock::SupervisorState RenderClock::supervisorStateForTesting() const noexcept
{
    return impl->supervisorState;
}

int RenderClock::stallsForTesting() const noexcept
{
    return impl->stalls;
}

bool RenderClock::hasVBlankAttachmentForTesting() const noexcept
{
    return impl->vblankAttachment != nullptr;
}

int RenderClock::clientCountForTesting() const noexcept
{
    return (int) impl->registered.size();
}

void RenderClock::setTimeSourceForTesting (std::function<double()> nowMs)
{
    impl->timeSource = std::move (nowMs);
}

// Does nothing unless the timer is the current source, as for a real timer call.
void RenderClock::timerFrameForTesting()
{
    impl->timerCallback();
}

// Needs no attachment. The stamp in seconds times the frame, while nowMs is what the supervisor
// compares against.
void RenderClock::vblankForTesting (double timestampSeconds, double nowMs)
{
    impl->onVBlank (timestampSeconds, nowMs);
}

void RenderClock::superviseForTesting (double nowMs)
{
    impl->superviseVBlank (nowMs);
}

} // namespace scope::kit
