#include "support/ProcessorFixture.h"

#include "params/PadLaneParam.h"
#include "state/SettingsReader.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

// A host sets an instance up after making it; a tick that runs meanwhile (on Linux the VST3 wrapper
// runs it on a thread of the plug-in's own) tells the host nothing: no lane value, parameter info or
// latency reaches the processor's listeners until the host has done something only a set-up
// instance gets (prepared it, written a parameter, opened the editor). From then on the tick
// reports what it held back. On a thread of the plug-in's own the notice of changed parameter names
// waits until the host has started the instance too: a host tears down an instance it never started
// without a call the tick waits for.
namespace shaper::test
{
namespace
{
    // Counts what reaches the listeners a host's wrapper attaches: the pad lanes' values and the
    // processor's change notices.
    struct HostSide : juce::AudioProcessorListener, juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++laneValues; }
        void parameterGestureChanged (int, bool) override {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++changes; }

        int laneValues = 0;
        int changes = 0;
    };

    class HostSetUpTickTest : public ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            listen();
        }

        void TearDown() override { stopListening(); }

        void tick (int count)
        {
            for (int i = 0; i < count; ++i)
                processor->tick (ShaperAudioProcessor::tickSeconds);
        }

        /** Runs `work` on a thread of the plug-in's own that is the message thread meanwhile, as
            JUCE's Linux plug-in message thread is while no host run loop serves it. */
        static void onAPluginThread (const std::function<void()>& work)
        {
            struct PluginThread : juce::Thread
            {
                explicit PluginThread (const std::function<void()>& workIn)
                    : juce::Thread ("plug-in message thread")
                    , work (workIn)
                {
                }
                void run() override
                {
                    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
                    work();
                }
                const std::function<void()>& work;
            } thread (work);
            ASSERT_TRUE (thread.startThread());
            ASSERT_TRUE (thread.waitForThreadToExit (-1));
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        }

        /** A lane's bound name changed, as a pool reports it, then the ticks. */
        void reportNamesAndTick (int count)
        {
            processor->reportParameterInfoChanged();
            tick (count);
        }

        /** A value the host writes, as its own. */
        void hostWritesAParameter()
        {
            processor->parameters().getParameter ("ceilLevel")->setValueNotifyingHost (0.4f);
        }

        HostSide host;
        std::vector<juce::AudioProcessorParameter*> lanes;

    private:
        void listen()
        {
            // What the VST3 wrapper does as the host initialises the instance.
            processor->setRateAndBufferSizeDetails (48000.0, 512);
            host.laneValues = host.changes = 0;
            processor->addListener (&host);
            for (int stage = 0; stage < numStages; ++stage)
                for (int pad = 0; pad < padlane::numPads; ++pad)
                    for (int side = 0; side < 2; ++side)
                        for (int lane = 0; lane < padlane::numLanes; ++lane)
                            if (auto* parameter = processor->pads().laneParameter (stage, pad, side, lane))
                            {
                                parameter->addListener (&host);
                                lanes.push_back (parameter);
                            }
        }

        void stopListening()
        {
            for (auto* parameter : lanes)
                parameter->removeListener (&host);
            lanes.clear();
            processor->removeListener (&host);
        }
    };

    // A host may load a state into the instance as part of setting it up.
    TEST_F (HostSetUpTickTest, ANewInstancesTicksTellTheHostNothingWhileItSetsTheInstanceUp)
    {
        ASSERT_FALSE (lanes.empty());
        tick (20);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        processor->setStateInformation (state.getData(), (int) state.getSize());
        // What the load itself tells the host, inside the host's own call, is not the tick's.
        host.laneValues = host.changes = 0;
        tick (20);
        EXPECT_EQ (host.laneValues, 0);
        EXPECT_EQ (host.changes, 0);
    }

    // The lanes' write-back the ticks held back reaches the host once it has prepared the instance.
    TEST_F (HostSetUpTickTest, ThePreparedInstancesTicksWriteBackTheLanesTheyHeldBack)
    {
        tick (20);
        ASSERT_EQ (host.laneValues, 0);
        prepare (48000.0, 512);
        tick (20);
        EXPECT_GT (host.laneValues, 0);
    }

    // The state a host reads while it sets the instance up is the one the processor was made with,
    // however often the tick ran meanwhile.
    TEST_F (HostSetUpTickTest, TheTickLeavesTheLanesAtTheirDefaultsUntilTheHostHasSetTheInstanceUp)
    {
        tick (20);
        int moved = 0;
        for (auto* parameter : lanes)
            moved += parameter->getValue() != parameter->getDefaultValue() ? 1 : 0;
        EXPECT_EQ (moved, 0);
    }
    // On a thread of the plug-in's own, an instance the host has set up but never started gets no
    // notice of changed names; the kept notice goes out from a tick on the host's own thread.
    TEST_F (HostSetUpTickTest, OnAPluginThreadTheNamesNoticeWaitsForTheHostToStartTheInstance)
    {
        hostWritesAParameter();
        host.laneValues = host.changes = 0;
        onAPluginThread ([this] { reportNamesAndTick (20); });
        EXPECT_EQ (host.changes, 0);

        tick (20);
        EXPECT_EQ (host.changes, 1) << "the names' notice waited for this tick";
    }

    // Started, the instance gets the notice from the plug-in's own thread as from any other.
    TEST_F (HostSetUpTickTest, OnAPluginThreadAStartedInstanceGetsTheNamesNotice)
    {
        prepare (48000.0, 512);
        tick (20);
        host.laneValues = host.changes = 0;
        onAPluginThread ([this] { reportNamesAndTick (20); });
        EXPECT_EQ (host.changes, 1);
    }

    // The user's default quality from the settings file is where a new instance starts, not a
    // host's write: a host that merely made the instance (a scan) has not set it up by it.
    class HostSetUpWithDefaultQualityTest : public HostSetUpTickTest
    {
    protected:
        void SetUp() override
        {
            const juce::File settings (juce::String (std::getenv (SettingsFileReader::fileOverrideVariable)));
            ASSERT_TRUE (settings.replaceWithText ("<ZEMRA-SETTINGS defaultQuality=\"2\"/>"));
            HostSetUpTickTest::SetUp();
            settings.deleteFile();
        }
    };

    TEST_F (HostSetUpWithDefaultQualityTest, TheDefaultQualityDoesNotSetTheInstanceUp)
    {
        const auto* quality = processor->parameters().getParameter ("quality");
        ASSERT_NE (quality, nullptr);
        ASSERT_EQ (quality->getCurrentValueAsText(), "Economy");
        tick (20);
        EXPECT_EQ (host.laneValues, 0);
        EXPECT_EQ (host.changes, 0);
    }
} // namespace
} // namespace shaper::test
