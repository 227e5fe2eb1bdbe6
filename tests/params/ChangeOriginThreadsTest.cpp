#include "params/ChangeOrigin.h"
#include "params/ProgrammaticChange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace shaper
{
namespace
{
    // The message side opens a state-restore scope with a morph-update scope nested inside, round
    // after round, while the audio side keeps asking the record what it would ask from a lane
    // listener. The codes the audio side reads must be ones in use, it must never see a scope as
    // its own, and the message side must always find its innermost scope in place.
    constexpr int scopeRounds = 5000;

    bool isCodeInUse (int code)
    {
        return code == ChangeOrigin::initial || code == ChangeOrigin::stateRestore || code == ChangeOrigin::morphUpdate;
    }

    TEST (ChangeOriginThreads, OtherThreadsReadOnlyCodesInUseAndNeverOwnTheScope)
    {
        std::atomic<bool> audioStarted{ false };
        std::atomic<bool> messageDone{ false };
        int reads = 0;
        int activeReads = 0;
        int unknownCodes = 0;
        int ownedOnAudioSide = 0;
        int programmaticOnAudioSide = 0;
        int lostInnerScopes = 0;
        int lostOuterScopes = 0;

        std::thread audio (
            [&]
            {
                audioStarted.store (true);
                do
                {
                    ++reads;
                    if (ChangeOrigin::isActive())
                    {
                        ++activeReads;
                        unknownCodes += isCodeInUse (ChangeOrigin::current()) ? 0 : 1;
                    }
                    ownedOnAudioSide += ChangeOrigin::isActiveOnThisThread() ? 1 : 0;
                    programmaticOnAudioSide += ProgrammaticChange::isActive() ? 1 : 0;
                } while (!messageDone.load (std::memory_order_acquire));
            });

        std::thread message (
            [&]
            {
                while (!audioStarted.load())
                    std::this_thread::yield();

                for (int round = 0; round < scopeRounds; ++round)
                {
                    const ChangeOrigin restore (ChangeOrigin::stateRestore);
                    {
                        const ChangeOrigin morph (ChangeOrigin::morphUpdate);
                        lostInnerScopes +=
                            ChangeOrigin::isActiveOnThisThread() && ChangeOrigin::current() == ChangeOrigin::morphUpdate
                                ? 0
                                : 1;
                    }
                    lostOuterScopes += ChangeOrigin::isActiveOnThisThread() &&
                                               ChangeOrigin::current() == ChangeOrigin::stateRestore &&
                                               ProgrammaticChange::depth() == 1
                                           ? 0
                                           : 1;
                }
                messageDone.store (true, std::memory_order_release);
            });

        message.join();
        audio.join();

        EXPECT_GT (reads, 0);
        EXPECT_LE (activeReads, reads);
        EXPECT_EQ (unknownCodes, 0);
        EXPECT_EQ (ownedOnAudioSide, 0);
        EXPECT_EQ (programmaticOnAudioSide, 0);
        EXPECT_EQ (lostInnerScopes, 0);
        EXPECT_EQ (lostOuterScopes, 0);
        // Every scope restored what it found.
        EXPECT_FALSE (ChangeOrigin::isActive());
        EXPECT_EQ (ChangeOrigin::current(), ChangeOrigin::initial);
    }

} // namespace
} // namespace shaper
