/*
 * Checks how change scopes mark parameter writes. A ChangeOrigin scope sets a code that other
 * threads can read and also raises the ProgrammaticChange depth of its own thread; leaving the
 * scope, normally or by exception, puts both back. The later test sends values through the write
 * helpers to a listener, which samples the programmatic mark during the callback, so the helpers
 * must hold their scope until listeners have been told.
 */
#include "LayoutTestHost.h"

#include "params/ChangeOrigin.h"
#include "params/ParameterWrites.h"
#include "params/ProgrammaticChange.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace shaper
{
namespace
{
    TEST (ChangeOrigin, NestedScopesRestoreCodeAndDepth)
    {
        EXPECT_FALSE (ChangeOrigin::isActive());
        EXPECT_EQ (ProgrammaticChange::depth(), 0);
        {
            const ChangeOrigin outer (0);
            {
                const ChangeOrigin inner (3);
                EXPECT_EQ (ChangeOrigin::current(), 3);
                // Each origin scope adds one programmatic level, so two nested scopes give depth 2
                // without a ProgrammaticChange being declared here.
                EXPECT_EQ (ProgrammaticChange::depth(), 2);
                EXPECT_TRUE (ChangeOrigin::isActiveOnThisThread());
            }
            EXPECT_EQ (ChangeOrigin::current(), 0);
            EXPECT_EQ (ProgrammaticChange::depth(), 1);
        }
        EXPECT_FALSE (ChangeOrigin::isActive());
        EXPECT_EQ (ChangeOrigin::current(), ChangeOrigin::initial);
        EXPECT_EQ (ProgrammaticChange::depth(), 0);
    }

    TEST (ChangeOrigin, ExceptionLeavesTheSameStateAsANormalExit)
    {
        try
        {
            const ChangeOrigin scope (7);
            const ProgrammaticChange programmatic;
            // Unwinding destroys programmatic and then scope before the handler is entered, so the
            // checks below see the state after both destructors.
            throw std::runtime_error ("roll failed");
        }
        catch (const std::runtime_error&)
        {
        }
        EXPECT_FALSE (ChangeOrigin::isActive());
        EXPECT_EQ (ChangeOrigin::current(), ChangeOrigin::initial);
        EXPECT_EQ (ProgrammaticChange::depth(), 0);
    }

    TEST (ChangeOrigin, ScopeIsVisibleButNotOwnedOnOtherThreads)
    {
        const ChangeOrigin scope (5);
        // Each flag starts at the opposite of its expected result, so a lambda that failed to
        // store one would fail the test.
        bool activeThere = false, ownedThere = true, programmaticThere = true;
        std::thread other (
            [&]
            {
                activeThere = ChangeOrigin::isActive();
                ownedThere = ChangeOrigin::isActiveOnThisThread();
                programmaticThere = ProgrammaticChange::isActive();
            });
        // Joining orders the other thread's writes before the reads below, which is why plain
        // bools are enough.
        other.join();
        EXPECT_TRUE (activeThere);
        EXPECT_FALSE (ownedThere);
        EXPECT_FALSE (programmaticThere);
        EXPECT_TRUE (ChangeOrigin::isActiveOnThisThread());
    }

    // Records each notification and whether it arrived inside a programmatic change.
    struct RecordingListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override
        {
            ++calls;
            lastValue = value;
            lastProgrammatic = ProgrammaticChange::isActive();
        }
        void parameterGestureChanged (int, bool) override { ++gestures; }

        int calls = 0;
        int gestures = 0;
        // Lies outside the normalised 0..1 range, so it can't be mistaken for a delivered value.
        float lastValue = -1.0f;
        bool lastProgrammatic = false;
    };

    TEST (ParameterWrites, WritesSnapSkipAndMarkThemselves)
    {
        test::LayoutTestHost host;
        auto* mix = host.tree.getParameter ("mix");              // 0..100, step 0.1
        auto* nodes = host.tree.getParameter ("c1r1_nodeCount"); // 2..32 integer
        RecordingListener listener;
        mix->addListener (&listener);
        nodes->addListener (&listener);

        setParameterProgrammaticallyIfChanged (nullptr, 5.0f);
        setParameterProgrammaticallyIfChanged (mix, 100.0f + 0.00001f);
        EXPECT_EQ (listener.calls, 0) << "within 1e-6 normalised";

        // 250 is limited to the top of the range, 100, which is 1.0 normalised.
        setParameterProgrammatically (*mix, 250.0f);
        EXPECT_EQ (listener.calls, 1) << "always writes, even at the end already held";
        EXPECT_FLOAT_EQ (listener.lastValue, 1.0f);
        EXPECT_TRUE (listener.lastProgrammatic);

        // With a step of 0.1, 42.04 snaps to 42.0.
        setParameterProgrammaticallyIfChanged (mix, 42.04f);
        EXPECT_NEAR (mix->convertFrom0to1 (mix->getValue()), 42.0f, 1.0e-4f);

        setParameterProgrammaticallyIfChanged (nodes, 7.4f);
        EXPECT_FLOAT_EQ (nodes->convertFrom0to1 (nodes->getValue()), 7.0f);

        setNormalisedProgrammaticallyIfChanged (mix, 0.25f);
        EXPECT_FLOAT_EQ (mix->getValue(), 0.25f);
        const int before = listener.calls;
        // Differs from the held 0.25 by 5e-7, under the 1e-6 tolerance, so no notification is
        // added.
        setNormalisedProgrammaticallyIfChanged (mix, 0.2500005f);
        EXPECT_EQ (listener.calls, before);
        EXPECT_EQ (listener.gestures, 0) << "no write opens a gesture";

        // Calls the parameter directly rather than through a helper, so no scope is open when the
        // listener runs.
        mix->setValueNotifyingHost (0.5f);
        EXPECT_FALSE (listener.lastProgrammatic) << "a host change on the same thread is not the system's";
        EXPECT_EQ (ProgrammaticChange::depth(), 0);

        // The listener is declared after the host and so destroyed first; the parameters must let
        // go of its pointer before then.
        mix->removeListener (&listener);
        nodes->removeListener (&listener);
    }
} // namespace
} // namespace shaper
