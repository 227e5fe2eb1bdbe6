// The edit lock's mutex, the handshake with the rendering side and the guard count.

#include "processor/EditGate.h"

#include <juce_core/juce_core.h>

#include <thread>

namespace shaper
{

EditGate::EditGate (const std::atomic<ThreadIdentity>& renderingThreadIdentity,
                    std::function<void()> outermostReleaseStep)
    : renderingThread (renderingThreadIdentity)
    , outermostRelease (std::move (outermostReleaseStep))
{
}

bool EditGate::lock()
{
    // The rendering thread's own model work is kept apart from edits by the handshake instead.
    if (currentThreadIdentity() == renderingThread.load())
        return false;

    mutex.lock();

    if (nesting++ != 0)
        return true;

    owner.store (currentThreadIdentity());
    editing.exchange (1);

    while (inRender.load() != 0)
        std::this_thread::yield();
    return true;
}

void EditGate::unlock()
{
    if (nesting == 1 && outermostRelease)
        outermostRelease();

    if (--nesting == 0)
    {
        owner.store (noThread);
        editing.exchange (0);
    }

    mutex.unlock();
}

void EditGate::enterRender() noexcept
{
    inRender.exchange (1);
    if (editing.load() == 0)
        return;

    // An edit is in progress: back off so it can finish, then try again.
    inRender.exchange (0);
    for (;;)
    {
        inRender.exchange (1);
        if (editing.load() == 0)
            return;
        inRender.exchange (0);
        std::this_thread::yield();
    }
}

void EditGate::leaveRender() noexcept
{
    inRender.exchange (0);
}

void EditGate::checkPublicationGuarded() noexcept
{
    const auto self = currentThreadIdentity();
    if (owner.load() == self || (inRender.load() != 0 && renderingThread.load() == self))
        return;
    unguardedPublications.fetch_add (1);
    jassertfalse; // a second producer could be filling the same exchange's back slot right now
}

bool EditGate::deferParameterInfoNotice() noexcept
{
    if (!holdsLock())
        return false;
    keepParameterInfoNotice();
    return true;
}

} // namespace shaper
