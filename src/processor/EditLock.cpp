#include "processor/ShaperAudioProcessor.h"

#include <thread>

namespace shaper
{

ShaperAudioProcessor::EditLock::EditLock (ShaperAudioProcessor& processor)
{
    // The rendering thread's own model work is kept apart from edits by the handshake instead.
    if (currentThreadIdentity() == processor.audioThreadId.load())
        return;

    processor.editMutex.lock();
    locked = &processor;

    if (processor.editNesting++ != 0)
        return;

    processor.editOwner.store (currentThreadIdentity());
    processor.editing.exchange (1);

    while (processor.inRender.load() != 0)
        std::this_thread::yield();
}

ShaperAudioProcessor::EditLock::~EditLock()
{
    if (locked == nullptr)
        return;

    if (locked->editNesting == 1)
        locked->postEditRefresh();

    if (--locked->editNesting == 0)
    {
        locked->editOwner.store (noThread);
        locked->editing.exchange (0);
    }

    locked->editMutex.unlock();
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
    if (editOwner.load() == self || (inRender.load() != 0 && audioThreadId.load() == self))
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
