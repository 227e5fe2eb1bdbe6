/*
 * Plays blocks of silence through the processor with a play head that the test sets by hand, and
 * checks what the audio engine takes from the host's transport. Each block asks the head for its
 * position, so a test changes the head's fields first and then processes one block. The first test
 * follows the running count of transport restarts, the second the tempo that times synced fades.
 */
#include "AudioServicesFixture.h"

namespace shaper::test
{
namespace
{
    constexpr int block = 256;

    // A play head whose position the test moves by hand.
    class ScriptedPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            // A negative position, like a tempo of zero below, is left out of the answer, as from
            // a host that gives none.
            if (samplePosition >= 0)
                info.setTimeInSamples (samplePosition);
            if (beatsPerMinute > 0.0)
                info.setBpm (beatsPerMinute);
            return info;
        }

        bool playing = false;
        std::int64_t samplePosition = -1;
        double beatsPerMinute = 0.0;
    };

    using TransportTest = AudioServicesFixture;

    struct TransportStep
    {
        const char* name;
        bool playing;
        std::int64_t position;
        int expectedRestarts;
    };

    // The expected counts are running totals, so the order of the steps matters. After the block
    // at 256 the engine can expect 512; the step reports 612, and 100 samples off is no jump.
    // 48000 is one. Stopping adds nothing, while starting again counts even at the position last
    // seen.
    TEST_F (TransportTest, StartsAndJumpsRestartTheAudioRateState)
    {
        ScriptedPlayHead head;
        processor->setPlayHead (&head);
        prepare (48000.0, block);

        const TransportStep steps[] = {
            { "stopped", false, 0, 0 },         { "start", true, 0, 1 },
            { "run on", true, block, 1 },       { "run on within the tolerance", true, 2 * block + 100, 1 },
            { "jump forward", true, 48000, 2 }, { "run on", true, 48000 + block, 2 },
            { "jump back", true, 0, 3 },        { "stop", false, 0, 3 },
            { "start again", true, 0, 4 },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            head.playing = step.playing;
            head.samplePosition = step.position;
            processSilence (1, block);
            EXPECT_EQ (processor->audioEngine().transportRestartCount(), step.expectedRestarts);
        }
        // The head is a local and the processor belongs to the fixture, so it is detached before
        // the head goes out of scope.
        processor->setPlayHead (nullptr);
    }

    TEST_F (TransportTest, TheHostTempoTimesSyncedFades)
    {
        ScriptedPlayHead head;
        head.beatsPerMinute = 90.0;
        processor->setPlayHead (&head);
        set ("fadeSync", 3.0f); // one beat
        prepare (48000.0, block);
        processSilence (1, block);
        EXPECT_FLOAT_EQ (processor->audioEngine().hostTempo(), 90.0f);
        // One beat at 90 beats per minute lasts 60 / 90 = 0.667 s; at the fallback tempo below it
        // is 60 / 120 = 0.5 s.
        EXPECT_NEAR (processor->telemetry().fadeTimeSeconds.load(), 60.0f / 90.0f, 1.0e-5f);

        head.beatsPerMinute = 0.0; // no tempo given: 120
        processSilence (1, block);
        EXPECT_NEAR (processor->telemetry().fadeTimeSeconds.load(), 0.5f, 1.0e-5f);
        processor->setPlayHead (nullptr);
    }

} // namespace
} // namespace shaper::test
