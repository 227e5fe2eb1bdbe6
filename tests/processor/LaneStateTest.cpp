/*
 * Saves the state of one processor, loads it into a second one, in places after editing or
 * damaging it, and compares what lanes and controls hold afterwards. SetUp splits the lanes into
 * routed and unrouted ones and keeps the first of each for the tests. Addresses found on the
 * fixture's processor are used on the second one too, so both must start with the same routing.
 * State bytes become a ValueTree and turn back into bytes, which lets a test change one child and
 * leave the rest alone. Outside the fuzz test, targets first receive lane values unlike the saved
 * ones, so a load that does nothing cannot pass for a restore.
 */
#include "PadRoutingFixture.h"

#include <cmath>
#include <limits>
#include <random>

namespace shaper::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // Names a lane by its four indices, so the same address can be looked up on different
    // processors. The -1 defaults mark an address that has not been filled in yet.
    struct LaneAddress
    {
        int stage = -1, pad = -1, side = -1, lane = -1;
    };

    // The pad lanes across a save and a restore: the unbound lanes' values travel in a "LANEVALS"
    // child, a bound lane shows its loaded control, and a state without the child (or with a
    // malformed one) leaves every lane as it is.
    class LaneStateTest : public PadRoutingFixture
    {
    protected:
        void SetUp() override
        {
            PadRoutingFixture::SetUp();
            // In JUCE, prepareToPlay does not store the rate and block size that the processor's
            // own getters return, so they are set first, as a host wrapper does.
            processor->setRateAndBufferSizeDetails (rate, blockSize);
            prepare (rate, blockSize);
            unbounds = lanesOf (*processor, false);
            const auto bounds = lanesOf (*processor, true);
            // The fuzz test uses the first six unbound lanes. A failed assertion here keeps the
            // test body from running, so front() below is not reached on an empty list.
            ASSERT_GE (unbounds.size(), 6u);
            ASSERT_FALSE (bounds.empty());
            unbound = unbounds.front();
            bound = bounds.front();
        }

        // Collects the lanes whose route is complete, or those whose route is not, depending on
        // the flag. Positions without a parameter are skipped, and the fixed loop order makes
        // front() the same lane each time.
        static std::vector<LaneAddress> lanesOf (ShaperAudioProcessor& p, bool routed)
        {
            std::vector<LaneAddress> found;
            for (int stage = 0; stage < numStages; ++stage)
                for (int pad = 0; pad < padlane::numPads; ++pad)
                    for (int side = 0; side < padlane::numSides; ++side)
                        for (int lane = 0; lane < padlane::numLanes; ++lane)
                            if (p.pads().laneParameter (stage, pad, side, lane) != nullptr &&
                                p.pads().laneRoute (stage, pad, side, lane).isComplete() == routed)
                                found.push_back ({ stage, pad, side, lane });
            return found;
        }

        /** The value a bound lane shows for its control as the processor holds it now. */
        static float shownControl (ShaperAudioProcessor& p, const LaneAddress& a)
        {
            // The control's value is in its own range, while a lane runs from 0 to 1;
            // rangeFraction converts between them so that the two can be compared.
            const auto route = p.pads().laneRoute (a.stage, a.pad, a.side, a.lane);
            return route.algoParam()->rangeFraction (p.pads().routedControlValue (a.stage, a.side, route, 0));
        }

        static juce::AudioProcessorParameter* laneOf (ShaperAudioProcessor& p, const LaneAddress& a)
        {
            return p.pads().laneParameter (a.stage, a.pad, a.side, a.lane);
        }

        static juce::String idOf (const LaneAddress& a)
        {
            return padlane::laneParamId (a.stage, a.pad, a.side, a.lane);
        }

        static juce::MemoryBlock stateOf (ShaperAudioProcessor& p)
        {
            juce::MemoryBlock bytes;
            p.getStateInformation (bytes);
            return bytes;
        }

        // Works because the processor's state is a plain binary ValueTree stream. Bytes that
        // cannot be read as one give an invalid tree.
        static juce::ValueTree treeOf (const juce::MemoryBlock& bytes)
        {
            return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
        }

        // The binary form keeps the type of each property, so a number stored as text is still
        // text when the processor loads it.
        static juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
        {
            juce::MemoryOutputStream stream;
            tree.writeToStream (stream);
            return stream.getMemoryBlock();
        }

        void renderAndTick (ShaperAudioProcessor& p, int blocks, int samples = blockSize)
        {
            // Alternates audio and timer work on one thread, which keeps the order fixed. At 512
            // samples, 40 rounds are 20480 samples, about 0.43 s, time for any pending lane move
            // to reach its control.
            for (int b = 0; b < blocks; ++b)
            {
                render (p, samples);
                p.tick (ShaperAudioProcessor::tickSeconds);
            }
        }

        void render (ShaperAudioProcessor& p, int samples)
        {
            juce::AudioBuffer<float> buffer (4, samples);
            buffer.clear();
            p.processBlock (buffer, midi);
        }

        /** A second processor, as a host makes for a restore. */
        std::unique_ptr<ShaperAudioProcessor> another (int samples = blockSize)
        {
            // createPluginFilter hands over ownership of a raw pointer, so it goes straight into
            // the unique_ptr.
            std::unique_ptr<ShaperAudioProcessor> p (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            p->setRateAndBufferSizeDetails (rate, samples);
            p->prepareToPlay (rate, samples);
            return p;
        }

        std::vector<LaneAddress> unbounds;
        LaneAddress unbound, bound;
    };

    TEST_F (LaneStateTest, UnboundLanesTravelInAChildOfTheirOwnAndBoundOnesShowTheLoadedControl)
    {
        renderAndTick (*processor, 40);
        laneOf (*processor, unbound)->setValueNotifyingHost (0.42f);
        const auto saved = stateOf (*processor);
        const auto values = treeOf (saved).getChildWithName ("LANEVALS");
        ASSERT_TRUE (values.isValid());
        ASSERT_EQ (values.getNumChildren(), 1) << "only the unbound lane away from its default";
        EXPECT_TRUE (values.getChild (0).hasType ("LANE"));
        EXPECT_EQ (values.getChild (0)["id"].toString(), idOf (unbound));
        EXPECT_FLOAT_EQ ((float) (double) values.getChild (0)["value"], 0.42f);
        EXPECT_FALSE (
            processor->stateCodec().buildStateTree (false, true, false).getChildWithName ("LANEVALS").isValid())
            << "presets and cells keep the instance's lanes";

        auto target = another();
        // Both lanes start at 0.9, which differs from the saved 0.42, so the load has to overwrite
        // them. The bound lane's expected value is taken from the saving processor.
        laneOf (*target, unbound)->setValueNotifyingHost (0.9f);
        laneOf (*target, bound)->setValueNotifyingHost (0.9f);
        target->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_FLOAT_EQ (laneOf (*target, unbound)->getValue(), 0.42f);
        EXPECT_FLOAT_EQ (laneOf (*target, bound)->getValue(), shownControl (*processor, bound))
            << "the bound lane shows the loaded control, not what it held";
        // If the 0.9 written to the bound lane were still waiting to be applied, these rounds
        // would carry it to the control and the byte comparison below would fail.
        renderAndTick (*target, 40);
        EXPECT_FLOAT_EQ (laneOf (*target, unbound)->getValue(), 0.42f);
        EXPECT_EQ (stateOf (*target), saved);
    }

    // A state from before the lanes had a child of their own: every lane keeps what it holds (a
    // bound one shows its loaded control), and none moves a control after the load.
    TEST_F (LaneStateTest, AStateWithoutLaneValuesLeavesEveryLaneAndControlAsLoaded)
    {
        auto older = treeOf (stateOf (*processor));
        // Removing an invalid child does nothing, so this works whether or not the save wrote any
        // lane values.
        older.removeChild (older.getChildWithName ("LANEVALS"), nullptr);
        const auto saved = bytesOf (older);

        auto target = another();
        const juce::String held[] = { idOf (unbound), idOf (bound) };
        // Moves the first lane of each pad, bound or not, and renders before the load, so that
        // there are earlier lane moves which the load must not let through.
        for (int stage = 0; stage < numStages; ++stage)
            for (int pad = 0; pad < padlane::numPads; ++pad)
                target->pads().laneParameter (stage, pad, 0, 0)->setValueNotifyingHost (0.35f);
        // Set after the loop because the unbound lane may be one of those just moved to 0.35.
        laneOf (*target, unbound)->setValueNotifyingHost (0.3f);
        renderAndTick (*target, 40);
        target->setStateInformation (saved.getData(), (int) saved.getSize());
        renderAndTick (*target, 40);

        EXPECT_FLOAT_EQ (laneOf (*target, unbound)->getValue(), 0.3f) << held[0];
        EXPECT_FLOAT_EQ (laneOf (*target, bound)->getValue(), shownControl (*processor, bound)) << held[1];
        // A control moved by its lane after the load would show up as a CURVE child in the state
        // saved here.
        int curves = 0;
        for (const auto& child : treeOf (stateOf (*target)))
            curves += child.hasType ("CURVE") ? 1 : 0;
        EXPECT_EQ (curves, 0) << "no lane moved a loaded control";
    }

    TEST_F (LaneStateTest, AMalformedLaneChildIsRefusedWholeAndTheRestLoads)
    {
        // A control outside the lane child: its 0.75 must arrive in every case below, which shows
        // that only the lane child is refused.
        processor->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.75f);
        laneOf (*processor, unbound)->setValueNotifyingHost (0.42f);
        const auto good = treeOf (stateOf (*processor));
        // Takes both values as var so that a case can build entries with the wrong type as well as
        // the wrong content.
        const auto entry = [] (const juce::var& id, const juce::var& value)
        {
            juce::ValueTree lane ("LANE");
            lane.setProperty ("id", id, nullptr);
            lane.setProperty ("value", value, nullptr);
            return lane;
        };

        struct Case
        {
            const char* name;
            std::function<void (juce::ValueTree&)> damage;
        };
        const auto id = idOf (unbound);
        // The good child holds one entry, the unbound lane at 0.42, so getChild (0) is that entry.
        // The first case appends as many entries as there are lanes, which makes one too many.
        // Cases that append a faulty entry leave the valid one in place, so they also show that it
        // is not loaded by itself.
        const Case cases[]{
            { "more entries than lanes",
              [&] (juce::ValueTree& v)
              {
                  for (int i = 0; i < numStages * padlane::lanesPerStage; ++i)
                      v.appendChild (entry (id, 0.5), nullptr);
              } },
            { "the same lane twice", [&] (juce::ValueTree& v) { v.appendChild (entry (id, 0.5), nullptr); } },
            { "an unknown lane", [&] (juce::ValueTree& v) { v.appendChild (entry ("padLane12_0A0", 0.5), nullptr); } },
            { "a lane id with a leading zero",
              [&] (juce::ValueTree& v) { v.appendChild (entry ("padLane02_0A0", 0.5), nullptr); } },
            { "an id that is no text", [&] (juce::ValueTree& v) { v.getChild (0).setProperty ("id", 7, nullptr); } },
            { "a value above 1", [&] (juce::ValueTree& v) { v.getChild (0).setProperty ("value", 1.5, nullptr); } },
            { "a value that is no number",
              [&] (juce::ValueTree& v) { v.getChild (0).setProperty ("value", "0.5", nullptr); } },
            { "a NaN value", [&] (juce::ValueTree& v)
              { v.getChild (0).setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr); } },
            { "an entry of another type",
              [&] (juce::ValueTree& v) { v.appendChild (juce::ValueTree ("PARAM"), nullptr); } },
            { "an entry with a child",
              [&] (juce::ValueTree& v) { v.getChild (0).appendChild (juce::ValueTree ("LANE"), nullptr); } },
            { "an entry with a third property",
              [&] (juce::ValueTree& v) { v.getChild (0).setProperty ("extra", 1, nullptr); } },
            { "a property on the child", [&] (juce::ValueTree& v) { v.setProperty ("n", 1, nullptr); } },
        };

        for (const auto& c : cases)
        {
            // A ValueTree is a handle to shared data. Without createCopy the damage of one case
            // would remain in the good tree and affect the next.
            auto damaged = good.createCopy();
            auto values = damaged.getChildWithName ("LANEVALS");
            ASSERT_TRUE (values.isValid());
            c.damage (values);
            const auto bytes = bytesOf (damaged);

            auto target = another();
            // 0.3 is neither the saved 0.42 nor the 0.5 of the added entries, so a partial load
            // would be noticed.
            laneOf (*target, unbound)->setValueNotifyingHost (0.3f);
            target->setStateInformation (bytes.getData(), (int) bytes.getSize());
            EXPECT_FLOAT_EQ (laneOf (*target, unbound)->getValue(), 0.3f) << c.name;
            EXPECT_FLOAT_EQ (target->parameters().getParameter ("c1r1_drive")->getValue(), 0.75f)
                << c.name << ": the rest of the state loads";
        }

        // The undamaged child, for contrast.
        const auto bytes = bytesOf (good);
        auto target = another();
        laneOf (*target, unbound)->setValueNotifyingHost (0.3f);
        target->setStateInformation (bytes.getData(), (int) bytes.getSize());
        EXPECT_FLOAT_EQ (laneOf (*target, unbound)->getValue(), 0.42f);
    }

    // Damaged bytes inside the lane child load or are refused, never crash, and never give a lane a
    // value outside 0..1.
    TEST_F (LaneStateTest, FuzzedLaneChildrenLoadOrAreRefused)
    {
        // Gives six lanes the values 0.1 to 0.6, so that the child holds several entries to
        // damage.
        for (int i = 0; i < 6; ++i)
            laneOf (*processor, unbounds[(size_t) i])->setValueNotifyingHost (0.1f * (float) (i + 1));
        const auto whole = stateOf (*processor);
        const auto* begin = static_cast<const char*> (whole.getData());
        const auto found = std::search (begin, begin + whole.getSize(), "LANEVALS", "LANEVALS" + 8);
        ASSERT_NE (found, begin + whole.getSize());
        const auto from = (size_t) (found - begin);

        // One target takes all the rounds, so each load starts from whatever the previous one
        // left.
        auto target = another();
        // The fixed seed repeats the same damage on every run, so the round printed on failure can
        // be reproduced.
        std::mt19937 random (4099);
        for (int round = 0; round < 300; ++round)
        {
            // Copies the bytes afresh, so damage does not add up over the rounds.
            auto damaged = whole;
            auto* bytes = static_cast<juce::uint8*> (damaged.getData());
            // Overwrites one to three bytes: the limit is drawn again before each pass, the first
            // pass always runs and a fourth never can. Positions stay within 400 bytes from the
            // child's name and before the end of the data, so what precedes the child is left
            // intact.
            for (int flip = 0; flip < 1 + (int) (random() % 3); ++flip)
                bytes[from + random() % std::min<size_t> (400, damaged.getSize() - from)] = (juce::uint8) random();
            target->setStateInformation (damaged.getData(), (int) damaged.getSize());
            for (int i = 0; i < 6; ++i)
            {
                // Both comparisons are false for NaN, so this form rejects it along with values
                // out of range.
                const float v = laneOf (*target, unbounds[(size_t) i])->getValue();
                ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << round;
            }
        }
    }

} // namespace
} // namespace shaper::test
