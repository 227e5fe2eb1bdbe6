#include "PadRoutingFixture.h"

#include "params/ChangeOrigin.h"
#include "params/LinkState.h"
#include "params/ParameterWrites.h"
#include "processor/QualityPreset.h"

#include <cmath>
#include <map>

namespace shaper::test
{
namespace
{
    using slot::makeSingleSide;

    // What a host hears of the processor: each value and gesture notice, counted by parameter id,
    // and how many of them reached it while the calling thread held the processor's edit lock.
    class HostEar : public juce::AudioProcessorListener
    {
    public:
        explicit HostEar (ShaperAudioProcessor& p)
            : processor (p)
        {
            processor.addListener (this);
        }
        ~HostEar() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { note (index); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { note (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { note (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
        {
            underLock += processor.editGate().holdsLock() ? 1 : 0;
        }

        int heardOf (const juce::String& id) const
        {
            const auto found = heard.find (id);
            return found != heard.end() ? found->second : 0;
        }

        int underLock = 0;

    private:
        void note (int index)
        {
            underLock += processor.editGate().holdsLock() ? 1 : 0;
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
                ++heard[parameter->getParameterID()];
        }

        ShaperAudioProcessor& processor;
        std::map<juce::String, int> heard;
    };

    using TickHostWritesTest = PadRoutingFixture;

    // One tick that has something of every kind to tell the host: the first quality preset, a
    // morph blend to flush, pad lanes to write back and a linked change its drain passes on. The
    // host hears all of it, none while the tick holds the edit lock (the writes wait for it).
    TEST_F (TickHostWritesTest, TheTickTellsTheHostNothingWhileItHoldsTheEditLock)
    {
        prepare (48000.0, 512); // the host has set the instance up
        // A blend between two cells that differ in c2r2's drive, as the audio side leaves it.
        auto* drive = processor->parameters().getParameter ("c2r2_drive");
        setParameterProgrammatically (*drive, -6.0f);
        ASSERT_TRUE (processor->morph().storeMorphCell (0));
        setParameterProgrammatically (*drive, 6.0f);
        ASSERT_TRUE (processor->morph().storeMorphCell (3));
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            processor->morph().prepareChangedMorphCells();
            processor->morph().bakeAllMorphCells();
        }
        processor->morph().setMorphPosition (1.5f, 0.0f);
        ASSERT_TRUE (processor->morph().applyMorphBlend (processor->morph().newestMorphCellSet(),
                                                         MorphEngine::Side::audioThread));

        // A new pad routing, whose lanes the tick writes back.
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        juce::RangedAudioParameter* lane = processor->pads().laneParameter (c2r2, 0, 0, 0);
        ASSERT_NE (lane, nullptr);

        // A roll of a linked parameter, which the link queue's drain passes to the partner.
        processor->links().linkStages (gainGroup, shaper::c2r1, shaper::c1r1, true);
        auto* source = processor->parameters().getParameter ("c2r1_drive");
        auto* partner = processor->parameters().getParameter ("c1r1_drive");
        {
            const ChangeOrigin roll (ChangeOrigin::randomiserRoll);
            source->setValueNotifyingHost (0.7f);
        }
        ASSERT_NE (partner->getValue(), 0.7f);

        HostEar ear (*processor);
        processor->tick (ShaperAudioProcessor::tickSeconds);

        EXPECT_EQ (ear.underLock, 0);
        EXPECT_GT (ear.heardOf ("osFactor"), 0) << "the first quality preset";
        EXPECT_GT (ear.heardOf ("c2r2_drive"), 0) << "the morph blend";
        EXPECT_GT (ear.heardOf (lane->getParameterID()), 0) << "the pad lane";
        EXPECT_GT (ear.heardOf ("c1r1_drive"), 0) << "the linked partner";
        EXPECT_NEAR (partner->getValue(), 0.7f, 1.0e-4f);
        EXPECT_EQ (processor->deferredHostWrites().pendingCount(), 0);
    }

    // An instance may be ticked before its host has set it up, and a host that stopped it may be
    // tearing it down: the quality preset then waits, with everything the host would hear, for the
    // next prepare.
    TEST (TickHostReports, TheQualityPresetWaitsForTheHostToSetTheInstanceUp)
    {
        std::unique_ptr<ShaperAudioProcessor> hosted (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        auto* osFactor = hosted->parameters().getParameter ("osFactor");
        auto* quality = hosted->parameters().getParameter ("quality");
        const auto factorOf = [&] { return (int) std::lround (osFactor->convertFrom0to1 (osFactor->getValue())); };
        {
            HostEar ear (*hosted);
            for (int n = 0; n < 3; ++n)
                hosted->tick (ShaperAudioProcessor::tickSeconds);
            EXPECT_EQ (ear.heardOf ("osFactor"), 0);
            EXPECT_EQ (factorOf(), (int) choice::osOff) << "the parameter's own default";
        }

        hosted->prepareToPlay (48000.0, 512);
        {
            HostEar ear (*hosted);
            hosted->tick (ShaperAudioProcessor::tickSeconds);
            EXPECT_GT (ear.heardOf ("osFactor"), 0);
            EXPECT_EQ (factorOf(), (int) choice::os8x) << "the default preset";
        }

        hosted->releaseResources();
        quality->setValueNotifyingHost (quality->convertTo0to1 (1.0f)); // "Cheap", by the host
        {
            HostEar ear (*hosted);
            hosted->tick (ShaperAudioProcessor::tickSeconds);
            EXPECT_EQ (ear.heardOf ("osFactor"), 0);
            EXPECT_EQ (factorOf(), (int) choice::os8x);
        }
        hosted->prepareToPlay (48000.0, 512);
        hosted->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (factorOf(), (int) choice::osOff) << "Cheap runs at the host rate";
    }

    // A host writes a detail parameter and then "Custom", and the instance's tick may run between
    // the two writes: on a new instance, whose first tick applies its quality's row, and on one whose
    // state the host has just restored. The detail the host wrote stands either way, the rest of the
    // row is applied, and the quality ends "Custom".
    TEST (TickHostReports, ADetailTheHostWroteBeforeItsCustomQualityStands)
    {
        std::unique_ptr<ShaperAudioProcessor> saved (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        saved->prepareToPlay (48000.0, 512);
        saved->tick (ShaperAudioProcessor::tickSeconds);
        juce::MemoryBlock great;
        saved->getStateInformation (great);

        for (const bool restored : { false, true })
        {
            SCOPED_TRACE (restored ? "after a restore" : "a new instance");
            std::unique_ptr<ShaperAudioProcessor> hosted (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            auto* osFactor = hosted->parameters().getParameter ("osFactor");
            auto* quality = hosted->parameters().getParameter ("quality");
            auto* clipAdaa = hosted->parameters().getParameter ("clipAdaa");
            const auto indexOf = [] (const juce::RangedAudioParameter* parameter)
            { return (int) std::lround (parameter->convertFrom0to1 (parameter->getValue())); };
            hosted->prepareToPlay (48000.0, 512);
            if (restored)
                hosted->setStateInformation (great.getData(), (int) great.getSize());

            osFactor->setValueNotifyingHost (osFactor->convertTo0to1 ((float) choice::os2x));
            hosted->tick (ShaperAudioProcessor::tickSeconds);
            quality->setValueNotifyingHost (quality->convertTo0to1 ((float) QualityPreset::custom));
            hosted->tick (ShaperAudioProcessor::tickSeconds);
            EXPECT_EQ (indexOf (osFactor), (int) choice::os2x);
            EXPECT_EQ (indexOf (clipAdaa), 1) << "the rest of the default preset's row";
            EXPECT_EQ (indexOf (quality), QualityPreset::custom);

            // Had the host not written "Custom", the next tick would have found the preset left.
            quality->setValueNotifyingHost (quality->convertTo0to1 (4.0f)); // "Great" again
            hosted->tick (ShaperAudioProcessor::tickSeconds);
            EXPECT_EQ (indexOf (osFactor), (int) choice::os8x) << "a preset chosen later is applied whole";
        }
    }

} // namespace
} // namespace shaper::test
