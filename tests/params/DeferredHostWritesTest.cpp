#include "params/DeferredHostWrites.h"
#include "params/ChangeOrigin.h"
#include "params/ParameterWrites.h"
#include "params/ProgrammaticChange.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace shaper::test
{
namespace
{
    // Writes down every notice a parameter gives, with the marks the writing thread had on.
    struct Journal : juce::AudioProcessorParameter::Listener
    {
        explicit Journal (juce::AudioProcessorParameter& watched, std::atomic<std::uint8_t>* busyCount = nullptr)
            : parameter (watched)
            , busy (busyCount)
        {
            parameter.addListener (this);
        }
        ~Journal() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float value) override
        {
            std::string entry = "value " + std::to_string (value);
            if (ChangeOrigin::isActiveOnThisThread())
                entry += " origin " + std::to_string (ChangeOrigin::current());
            if (ProgrammaticChange::isActive())
                entry += " programmatic";
            if (busy != nullptr && busy->load() != 0)
                entry += " busy";
            entries.push_back (entry);
            if (onValue)
                onValue();
        }
        void parameterGestureChanged (int, bool starting) override
        {
            entries.push_back (starting ? "gesture start" : "gesture end");
        }

        juce::AudioProcessorParameter& parameter;
        std::atomic<std::uint8_t>* busy;
        std::vector<std::string> entries;
        std::function<void()> onValue;
    };

    // A host parameter belongs to a processor: the framework's gesture calls refuse one that does not.
    struct ParameterHolder : BareProcessor
    {
        const juce::String getName() const override { return "holder"; }
    };

    juce::AudioParameterFloat& makeParameter (ParameterHolder& holder, const char* id)
    {
        auto* parameter = new juce::AudioParameterFloat (juce::ParameterID (id, 1), id,
                                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f);
        holder.addParameter (parameter);
        return *parameter;
    }

    float valueOf (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.getValue();
    }

    // Inside a scope nothing is written or heard: the writes, gestures and the writer's own
    // actions wait, the value "already there" is the one they will leave, and sending makes them
    // in their order under the marks they were made with.
    TEST (DeferredHostWrites, AScopeHoldsTheWritesAndSendingMakesThemInOrderUnderTheirMarks)
    {
        ParameterHolder holder;
        auto& first = makeParameter (holder, "first");
        auto& second = makeParameter (holder, "second");
        std::atomic<std::uint8_t> busy{ 0 };
        Journal heardFirst (first, &busy), heardSecond (second);
        DeferredHostWrites queue;
        bool actionRan = false;
        {
            const DeferredHostWrites::Scope scope (queue);
            EXPECT_EQ (DeferredHostWrites::active(), &queue);
            changeGestureOrDefer (first, true);
            {
                const ChangeOrigin origin (ChangeOrigin::morphUpdate);
                setValueNotifyingHostOrDefer (first, 0.25f, &busy);
            }
            changeGestureOrDefer (first, false);
            setNormalisedProgrammaticallyIfChanged (&second, 0.75f);
            setNormalisedProgrammaticallyIfChanged (&second, 0.75f); // already there, once queued
            queue.queueWrite (second, 0.875f,
                              [&]
                              {
                                  actionRan = true;
                                  second.setValueNotifyingHost (0.875f);
                              });
            EXPECT_EQ (valueOf (first), 0.5f);
            EXPECT_EQ (valueAfterDeferredWrites (first), 0.25f);
            EXPECT_EQ (valueAfterDeferredWrites (second), 0.875f);
            EXPECT_TRUE (heardFirst.entries.empty());
            EXPECT_TRUE (heardSecond.entries.empty());
            EXPECT_EQ (queue.pendingCount(), 5);
        }
        EXPECT_EQ (DeferredHostWrites::active(), nullptr);

        queue.send();
        EXPECT_EQ (queue.pendingCount(), 0);
        EXPECT_EQ (heardFirst.entries, (std::vector<std::string>{ "gesture start",
                                                                  "value " + std::to_string (0.25f) + " origin " +
                                                                      std::to_string ((int) ChangeOrigin::morphUpdate) +
                                                                      " programmatic busy",
                                                                  "gesture end" }));
        EXPECT_EQ (heardSecond.entries, (std::vector<std::string>{ "value " + std::to_string (0.75f) + " programmatic",
                                                                   "value " + std::to_string (0.875f) }));
        EXPECT_TRUE (actionRan);
        EXPECT_EQ (busy.load(), 0);
        EXPECT_EQ (valueOf (first), 0.25f);
        EXPECT_EQ (valueOf (second), 0.875f);
    }

    // Without a scope every write goes out at once, and so does a write a listener makes while
    // the queue is being sent.
    TEST (DeferredHostWrites, OutsideAScopeAndWhileSendingWritesGoOutAtOnce)
    {
        ParameterHolder holder;
        auto& first = makeParameter (holder, "first");
        auto& second = makeParameter (holder, "second");
        Journal heardFirst (first), heardSecond (second);
        setValueNotifyingHostOrDefer (first, 0.125f);
        EXPECT_EQ (heardFirst.entries.size(), 1u);

        DeferredHostWrites queue;
        heardFirst.onValue = [&] { setValueNotifyingHostOrDefer (second, 0.625f); };
        {
            const DeferredHostWrites::Scope scope (queue);
            setValueNotifyingHostOrDefer (first, 0.375f);
        }
        EXPECT_TRUE (heardSecond.entries.empty());
        queue.send();
        EXPECT_EQ (queue.pendingCount(), 0);
        EXPECT_EQ (heardSecond.entries.size(), 1u) << "the listener's own write, made at once";
        EXPECT_EQ (valueOf (second), 0.625f);
    }

    // A state restored between a scope and its sending replaces what the queued values were worked
    // out from: they are left out, even one whose turn comes after the restore began, while the
    // gestures go out so that no gesture stays open; writes queued after the restore go out.
    TEST (DeferredHostWrites, ValuesQueuedBeforeARestoreAreLeftOutAndTheirGesturesGoOut)
    {
        ParameterHolder holder;
        auto& first = makeParameter (holder, "first");
        auto& second = makeParameter (holder, "second");
        Journal heardFirst (first), heardSecond (second);
        DeferredHostWrites queue;
        bool actionRan = false;
        {
            const DeferredHostWrites::Scope scope (queue);
            changeGestureOrDefer (first, true);
            setValueNotifyingHostOrDefer (first, 0.25f);
            changeGestureOrDefer (first, false);
            queue.queueWrite (second, 0.875f, [&] { actionRan = true; });
        }
        queue.supersede();
        {
            const DeferredHostWrites::Scope scope (queue);
            setValueNotifyingHostOrDefer (second, 0.625f);
        }
        queue.send();
        EXPECT_EQ (queue.pendingCount(), 0);
        EXPECT_EQ (heardFirst.entries, (std::vector<std::string>{ "gesture start", "gesture end" }));
        EXPECT_EQ (valueOf (first), 0.5f);
        EXPECT_FALSE (actionRan);
        EXPECT_EQ (heardSecond.entries, (std::vector<std::string>{ "value " + std::to_string (0.625f) }));

        // A restore that lands while the queue is going out stops the writes after it.
        {
            const DeferredHostWrites::Scope scope (queue);
            setValueNotifyingHostOrDefer (first, 0.125f);
            setValueNotifyingHostOrDefer (second, 0.375f);
        }
        heardFirst.onValue = [&] { queue.supersede(); };
        queue.send();
        EXPECT_EQ (valueOf (first), 0.125f);
        EXPECT_EQ (valueOf (second), 0.625f);
    }

} // namespace
} // namespace shaper::test
