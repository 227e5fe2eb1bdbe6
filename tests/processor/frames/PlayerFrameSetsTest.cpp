/*
 * Renders audio and counts the players that hold frame sets, to check that saved frames are
 * provided for and heard whichever way they reach an instance. Frames are stored under the edit
 * lock, the position is set through parameters, and render alternates tick and processBlock on one
 * thread. The listening tests also render an instance without frames, as the measure of what the
 * frames change. What varies between the cases is the rendering mode and whether the frames arrive
 * before or after prepare.
 */
#include "GridFixture.h"

#include <vector>

namespace shaper::test
{
namespace
{
    constexpr int blocks = 8;
    constexpr int blockSize = 512;

    // The curve players get their frame sets only once a stage saves frames to play: a stage that
    // gets its first frames after prepare, in either rendering mode, or by a state restore, must
    // still hear them.
    class PlayerFrameSetsTest : public GridFixture
    {
    protected:
        /** Two saved frames on the stage under test, made as an edit makes them, and the position on
            the second one. */
        static void saveTwoFrames (ShaperAudioProcessor& target)
        {
            {
                // The lock covers the two stored frames and is released before the parameters are
                // set below.
                const ShaperAudioProcessor::EditLock lock (target);
                auto& layerA = target.stageArea().stage (stage).layers[0];
                ASSERT_TRUE (layerA.storeFrame (0, constantTable (0.2f)));
                ASSERT_TRUE (layerA.storeFrame (1, constantTable (0.6f)));
            }
            // Column 1 and framePosY 3, which is row 0, give cell 0 * 4 + 1 = 1, where the second
            // frame was stored.
            for (const auto& [name, value] : { std::pair{ "framePos", 1.0f }, std::pair{ "framePosY", 3.0f } })
            {
                auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
                    target.parameters().getParameter (juce::String (stagePrefix (stage)) + name));
                ASSERT_NE (parameter, nullptr) << name;
                // The host call takes a normalised value from 0 to 1, so the grid coordinate has
                // to be converted first.
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
        }

        /** The left channel of `blocks` blocks, with a tick before each as the message thread runs it. */
        static std::vector<float> render (ShaperAudioProcessor& target, bool offline)
        {
            target.setNonRealtime (offline);
            std::vector<float> out;
            juce::MidiBuffer noMidi;
            for (int block = 0; block < blocks; ++block)
            {
                // The tick goes first, so that whatever it publishes is ready for the block that
                // follows.
                target.tick (ShaperAudioProcessor::tickSeconds);
                // The last argument continues the signal across blocks: block 3 starts at sample 3
                // * 512 = 1536. Each instance is thus fed the same 8 * 512 = 4096 samples.
                auto buffer = makeSignal (target.getTotalNumInputChannels(), blockSize, block * blockSize);
                target.processBlock (buffer, noMidi);
                // processBlock works in place, so the buffer now holds the output.
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            }
            return out;
        }

        static std::unique_ptr<ShaperAudioProcessor> freshInstance()
        {
            // createPluginFilter returns a base class pointer that the caller owns, so the
            // unique_ptr takes it over at once. The downcast has no runtime check and relies on
            // the plug-in creating this very class.
            return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        }

        static void prepareInstance (ShaperAudioProcessor& target) { target.prepareToPlay (44100.0, blockSize); }

        static int playersWithFrameSets (ShaperAudioProcessor& target)
        {
            int count = 0;
            // Goes through the players of all stages, so a set held where none is needed raises
            // the count too.
            for (int id = 0; id < numStages; ++id)
                for (auto& player : target.stageArea().stage (id).players)
                    count += player.ensureTables() ? 1 : 0;
            return count;
        }

        /** What the stage's frames sound like is far from what its plain curve does. */
        static void expectFramesHeard (const std::vector<float>& withFrames, const std::vector<float>& without)
        {
            // The loop indexes both vectors by the length of the first, so unequal lengths have to
            // stop here.
            ASSERT_EQ (withFrames.size(), without.size());
            float largest = 0.0f;
            // Keeps the largest gap, so a single sample more than 0.05 apart is enough; the
            // outputs may agree elsewhere.
            for (size_t i = 0; i < withFrames.size(); ++i)
                largest = std::max (largest, std::abs (withFrames[i] - without[i]));
            EXPECT_GT (largest, 0.05f);
        }
    };

    TEST_F (PlayerFrameSetsTest, OnlyLayerAOfAStageWithSavedFramesHoldsFrameSets)
    {
        EXPECT_EQ (playersWithFrameSets (*processor), 0) << "no stage has frames to play";

        saveTwoFrames (*processor);
        // Neither a tick nor a block has run since the save, so the set cannot have come from one
        // of them.
        EXPECT_TRUE (record().players[0].ensureTables()) << "the edit that saved the frames provided them";
        // Frames were stored in layer 0 alone, so the player of layer 1 stays without a set.
        EXPECT_FALSE (record().players[1].ensureTables());
        EXPECT_EQ (playersWithFrameSets (*processor), 1);

        bool needed = false;
        processor->frames().needsFrameStorage (needed);
        EXPECT_FALSE (needed);
    }

    class PlayerFrameSetsModes : public PlayerFrameSetsTest, public ::testing::WithParamInterface<bool>
    {
    };

    TEST_P (PlayerFrameSetsModes, FramesSavedAfterPrepareArePlayed)
    {
        const bool offline = GetParam();
        auto plain = freshInstance();
        // The comparison instance renders in the same mode, so the mode itself cannot explain a
        // difference.
        prepareInstance (*plain);
        const auto without = render (*plain, offline);

        saveTwoFrames (*processor);
        const auto withFrames = render (*processor, offline);
        EXPECT_EQ (audio().gridActive, 1);
        EXPECT_EQ (audio().gridApplied, 0xffff);
        EXPECT_TRUE (record().players[0].isGridActive());
        expectFramesHeard (withFrames, without);
    }

    // Runs the test once in each mode. The generator's names end up in the test names, where
    // googletest accepts only letters, digits and underscores.
    INSTANTIATE_TEST_SUITE_P (PlayerFrameSetsTest, PlayerFrameSetsModes, ::testing::Values (false, true),
                              [] (const ::testing::TestParamInfo<bool>& caseInfo)
                              { return std::string (caseInfo.param ? "offline" : "realtime"); });

    TEST_F (PlayerFrameSetsTest, AStateRestoredIntoAFreshInstanceSoundsAsTheSavedOne)
    {
        // The saved instance had its frames before prepare, so prepare provided the storage.
        auto saved = freshInstance();
        saveTwoFrames (*saved);
        juce::MemoryBlock state;
        saved->getStateInformation (state);
        prepareInstance (*saved);
        const auto reference = render (*saved, false);

        auto plain = freshInstance();
        prepareInstance (*plain);
        // Shows first that the reference really carries the frames; if it did not, a restored
        // instance that had lost them would match it just as well.
        expectFramesHeard (reference, render (*plain, false));

        struct Order
        {
            const char* name;
            bool restoreBeforePrepare;
        };
        for (const auto& order : { Order{ "restore, then prepare", true }, Order{ "prepare, then restore", false } })
        {
            SCOPED_TRACE (order.name);
            // Each order gets its own instance, so the second cannot profit from storage or state
            // left by the first.
            auto restored = freshInstance();
            if (order.restoreBeforePrepare)
                restored->setStateInformation (state.getData(), (int) state.getSize());
            prepareInstance (*restored);
            if (!order.restoreBeforePrepare)
                restored->setStateInformation (state.getData(), (int) state.getSize());
            const auto heard = render (*restored, false);
            EXPECT_EQ (playersWithFrameSets (*restored), 1);
            ASSERT_EQ (heard.size(), reference.size());
            int differing = 0;
            // Counts the samples that are more than 1.0e-6 apart instead of checking each one, so
            // a failure reports one number and not thousands of messages.
            for (size_t i = 0; i < heard.size(); ++i)
                differing += std::abs (heard[i] - reference[i]) > 1.0e-6f ? 1 : 0;
            EXPECT_EQ (differing, 0);
        }
    }
} // namespace
} // namespace shaper::test
