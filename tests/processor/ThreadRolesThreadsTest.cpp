#include "processor/PendingIndexSet.h"
#include "processor/ThreadRoles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace shaper::test
{
namespace
{
    // The recorded message thread is the message thread until it renders a block; no other thread
    // ever is, whatever it does.
    TEST (ThreadRolesThreads, OnlyTheRecordedThreadOutsideABlockIsTheMessageThread)
    {
        std::atomic<ThreadIdentity> rendering{ noThread };
        ThreadRoles roles (rendering);
        EXPECT_FALSE (roles.onMessageThread()) << "nothing recorded yet";
        roles.recordMessageThread();
        EXPECT_TRUE (roles.onMessageThread());
        EXPECT_FALSE (roles.onAudioThread());

        rendering.store (currentThreadIdentity()); // a block rendered from the message thread
        EXPECT_FALSE (roles.onMessageThread());
        EXPECT_TRUE (roles.onAudioThread());
        rendering.store (noThread);

        bool otherIsMessage = true, otherRendersIsMessage = true;
        std::thread other (
            [&]
            {
                otherIsMessage = roles.onMessageThread();
                rendering.store (currentThreadIdentity());
                otherRendersIsMessage = roles.onMessageThread();
                rendering.store (noThread);
            });
        other.join();
        EXPECT_FALSE (otherIsMessage);
        EXPECT_FALSE (otherRendersIsMessage);
        EXPECT_TRUE (roles.onMessageThread());
    }

    TEST (ThreadRolesThreads, MarkedIndicesAreTakenOnceInAscendingOrder)
    {
        PendingIndexSet set;
        set.resize (130);
        std::thread marker (
            [&]
            {
                for (int index : { 129, 3, 64, 3, -1, 130, 0 })
                    set.mark (index);
            });
        marker.join();
        std::vector<int> taken;
        set.take ([&] (int index) { taken.push_back (index); });
        EXPECT_EQ (taken, (std::vector<int>{ 0, 3, 64, 129 }));
        taken.clear();
        set.take ([&] (int index) { taken.push_back (index); });
        EXPECT_TRUE (taken.empty());

        // What was taken is gone: the next mark is taken alone.
        set.mark (5);
        set.take ([&] (int index) { taken.push_back (index); });
        EXPECT_EQ (taken, (std::vector<int>{ 5 }));
    }
} // namespace
} // namespace shaper::test
