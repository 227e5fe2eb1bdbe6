#include "processor/ShaperAudioProcessor.h"

#include <thread>

namespace shaper
{

ShaperAudioProcessor::EditLock::EditLock (ShaperAudioProcessor& processor)
{
    if (processor.lockEdits())
        locked = &processor;
}

ShaperAudioProcessor::EditLock::~EditLock()
{
    if (locked != nullptr)
        locked->unlockEdits();
}

bool ShaperAudioProcessor::lockEdits()
{
    // The rendering thread's own model work is kept apart from edits by the handshake instead.
    if (currentThreadIdentity() == renderingThread.load())
        return false;

    editMutex.lock();

    if (editNesting++ != 0)
        return true;

    editOwner.store (currentThreadIdentity());
    editing.exchange (1);

    while (inRender.load() != 0)
        std::this_thread::yield();
    return true;
}

void ShaperAudioProcessor::unlockEdits()
{
    if (editNesting == 1)
        postEditRefresh();

    if (--editNesting == 0)
    {
        editOwner.store (noThread);
        editing.exchange (0);
    }

    editMutex.unlock();
}

void ShaperAudioProcessor::enterRender() noexcept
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

void ShaperAudioProcessor::leaveRender() noexcept
{
    inRender.exchange (0);
}

void ShaperAudioProcessor::checkPublicationGuarded() noexcept
{
    const auto self = currentThreadIdentity();
    if (editOwner.load() == self || (inRender.load() != 0 && renderingThread.load() == self))
        return;
    unguardedPublications.fetch_add (1);
    jassertfalse; // a second producer could be filling the same exchange's back slot right now
}

void ShaperAudioProcessor::postEditRefresh()
{
    // Steps that take the edit lock themselves nest inside it, so this runs once per edit.
    frames().ensureFrameBanks();
    linkManager.refreshLinkTables();
    for (int stage = 0; stage < numStages; ++stage)
        frames().publishStageFrames (stage);
    morph().publishMorphCells();
    if (nonRealtime.load())
        morph().prepareMorphCellsOffline();
}

} // namespace shaper
