/*
 * Tests the traffic in both directions between the pad lanes, which are host parameters, and the
 * pad controls they are routed to. A host write marks the lane, and a poll then carries the value
 * to the control. In the other direction a changed control is written back to its lane, but only
 * when that cannot fight with the host. Three things decide who wins: whether audio blocks are
 * flowing, whether a write was made inside a ProgrammaticChange scope, and whether a gesture holds
 * the pad or lane. Wall time is driven by hand, so the tests choose when the audio counts as
 * stopped.
 */
#include "PadRoutingFixture.h"

#include "params/ProgrammaticChange.h"
#include "support/AllocationGuard.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using slot::makeInstance;
    using slot::makeSingleSide;

    constexpr int firstLaneIndex = 870; // the layout's first pad lane
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // Records what a parameter's listeners hear.
    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override
        {
            last = value;
            ++count;
        }
        void parameterGestureChanged (int, bool) override {}
        float last = -1.0f;
        int count = 0;
    };

    class PadLanesTest : public PadRoutingFixture
    {
    protected:
        void SetUp() override
        {
            PadRoutingFixture::SetUp();
            processor->setRateAndBufferSizeDetails (rate, blockSize);
            prepare (rate, blockSize);
            // The run tracker reads the fixture's clock instead of real time, so a slow test
            // machine cannot make the audio look stopped.
            processor->getAudioRunTracker().setClock ([this] { return clockMs; });
        }

        padlane::LaneParam* lane (int stage, int pad, int side, int index)
        {
            return processor->pads().laneParameter (stage, pad, side, index);
        }

        void renderBlocks (int count)
        {
            juce::AudioBuffer<float> buffer (4, blockSize);
            for (int b = 0; b < count; ++b)
            {
                // processBlock works in place, so without this the output of one block would be
                // the input of the next.
                buffer.clear();
                processor->processBlock (buffer, midi);
            }
        }

        /** Audio is flowing: a block was just rendered at the current wall time. */
        void flowing()
        {
            renderBlocks (1);
            ASSERT_TRUE (processor->audioBlocksFlowing());
        }

        /** Audio stopped long ago. */
        void stopped()
        {
            processor->audioBlocksFlowing(); // sees the last block now
            // The clock only moves forward, and only here. To have audio flowing again afterwards,
            // a new block must be rendered at the new time.
            clockMs += 10000.0;
            ASSERT_FALSE (processor->audioBlocksFlowing());
        }

        // The last argument tells the polls apart: 1 is the model poll, and the tests pass 2 for
        // the audio poll. Whether a curve moved is of no interest here, so that result is
        // discarded.
        void modelPoll()
        {
            bool moved = false;
            processor->pads().pollLaneValues (c2r2, true, moved, 1);
        }

        double clockMs = 1000.0;
    };

    TEST_F (PadLanesTest, The960LanesAreBoundAtTheirLayoutIndexes)
    {
        ASSERT_TRUE (processor->pads().arePadLanesActive());
        // Pins the size of the whole layout, not just the lanes, because a parameter added in
        // front would shift the indexes checked below.
        EXPECT_EQ (processor->getParameters().size(), 1852);
        int bound = 0;
        for (int stage = 0; stage < numStages; ++stage)
            for (int pad = 0; pad < padlane::numPads; ++pad)
                for (int side = 0; side < 2; ++side)
                    for (int l = 0; l < padlane::numLanes; ++l)
                    {
                        auto* parameter = lane (stage, pad, side, l);
                        ASSERT_NE (parameter, nullptr);
                        // The index is built from strides: 8 lanes to a side, 16 to a pad, 80 to a
                        // stage. Stage 8, pad 0, side 0, lane 0 is 870 + 640 = 1510, and the very
                        // last lane is 870 + 880 + 64 + 8 + 7 = 1829.
                        EXPECT_EQ (parameter->getParameterIndex(),
                                   firstLaneIndex + stage * 80 + pad * 16 + side * 8 + l);
                        EXPECT_EQ (parameter->paramID, padlane::laneParamId (stage, pad, side, l));
                        ++bound;
                    }
        EXPECT_EQ (bound, 960);
        // The first stage, pad and side past the end give null, and a lane past the end gives an
        // incomplete route, so callers can probe without checking ranges first.
        EXPECT_EQ (lane (12, 0, 0, 0), nullptr);
        EXPECT_EQ (lane (0, 5, 0, 0), nullptr);
        EXPECT_EQ (lane (0, 0, 2, 0), nullptr);
        EXPECT_FALSE (processor->pads().laneRoute (0, 0, 0, 8).isComplete());
    }

    TEST_F (PadLanesTest, TheFirstOpOnAnAxisOwnsItsLanesOnBothSides)
    {
        auto side = sideOf ({ makeInstance (1, "warp.gamma", 0), makeInstance (2, "warp.ripple", 1) });
        // The arguments are axis, instance number and control. Both ops are put on axis 0 here,
        // and gamma wins because it was assigned first.
        side.appendAssign (0, 1, 0);
        side.appendAssign (0, 2, 1);
        ASSERT_TRUE (route (c2r2, { padWith (0, side) }));
        const auto gamma = padOpUid (c2r2, "warp.gamma");
        // The pad was built from one side, yet the lanes of both sides must lead to the same op.
        for (int s : { 0, 1 })
        {
            const auto r = processor->pads().laneRoute (c2r2, 0, s, 0);
            EXPECT_EQ (r.uid, gamma);
            EXPECT_EQ (r.control, 0);
        }
        const auto* desc = algo::find ("warp.gamma");
        // When the caption and the control's name are the same word, the lane shows it once
        // instead of twice.
        const juce::String text = juce::String (desc->caption) == desc->controls[0].name
                                      ? juce::String (desc->caption)
                                      : juce::String (desc->caption) + " " + desc->controls[0].name;
        EXPECT_EQ (lane (c2r2, 0, 0, 0)->getName (100), "C2R2 Pad 1 A X " + text);
        EXPECT_EQ (lane (c2r2, 0, 0, 0)->getRoutedControl(), &desc->controls[0]);
        EXPECT_TRUE (processor->pads().takeLaneNamesChanged());

        // Ripple moves in front on the same axis: the route and the name follow it.
        side.assigns.clear();
        // Ripple's control 1 now has axis 0, and gamma's control 0 has gone to axis 1, so the X
        // lane must report control 1 as well as the new uid.
        side.appendAssign (0, 2, 1);
        side.appendAssign (1, 1, 0);
        ASSERT_TRUE (route (c2r2, { padWith (0, side) }));
        EXPECT_EQ (processor->pads().laneRoute (c2r2, 0, 1, 0).uid, padOpUid (c2r2, "warp.ripple"));
        EXPECT_EQ (processor->pads().laneRoute (c2r2, 0, 1, 0).control, 1);
        EXPECT_TRUE (lane (c2r2, 0, 0, 0)->getName (100).startsWith ("C2R2 Pad 1 A X RIPPLE"));
    }

    TEST_F (PadLanesTest, AnUnknownAlgorithmLeavesItsLaneUnroutedUnderItsFixedName)
    {
        auto side = sideOf ({ makeInstance (1, "no.such.algorithm", 0) });
        side.appendAssign (0, 1, 0);
        // The result of route is not asserted here, unlike in the other tests. What counts is that
        // the lane keeps its fixed name and has no control behind it.
        route (c2r1, { padWith (0, side) });
        EXPECT_FALSE (processor->pads().laneRoute (c2r1, 0, 0, 0).isComplete());
        EXPECT_EQ (lane (c2r1, 0, 0, 0)->getName (100), "C2R1 Pad 1 A X");
        EXPECT_EQ (lane (c2r1, 0, 0, 0)->getRoutedControl(), nullptr);
    }

    TEST_F (PadLanesTest, OnlyHostChangesOutsideTheSystemsOwnWritesMarkTheLaneAsHostMoved)
    {
        struct Case
        {
            bool programmatic;
            std::uint8_t hostMoved;
        };
        for (const auto& c : { Case{ true, 0 }, Case{ false, 1 } })
        {
            auto* parameter = lane (c2r2, 0, 0, 0);
            const auto* record = processor->pads().laneRecord (c2r2, 0, 0, 0);
            // The record is handed out as const, and the mark has to be cleared by hand so that
            // each case starts from 0.
            const_cast<PadLaneRecord*> (record)->hostMoved.store (0);
            processor->model().stageEditState (c2r2).lanesDirtyModel.store (false);
            {
                // The optional lets one write run either with or without the scope. The inner
                // braces end the scope before the results are checked.
                std::optional<ProgrammaticChange> scope;
                if (c.programmatic)
                    scope.emplace();
                // The cases use different values, so the second write is a real change too.
                parameter->setValueNotifyingHost (c.programmatic ? 0.25f : 0.75f);
            }
            EXPECT_EQ (record->hostMoved.load(), c.hostMoved) << c.programmatic;
            // Programmatic writes must still reach the model, so the stage is marked dirty in both
            // cases. Only the host mark tells them apart.
            EXPECT_TRUE (processor->model().stageEditState (c2r2).lanesDirtyModel.load()) << c.programmatic;
            EXPECT_EQ (processor->getChangeFlags() & 0x3, 0x3);
        }
    }

    TEST_F (PadLanesTest, HostLaneMovesReachTheRoutedControlThroughThePoll)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        const auto& control = controlOf ("warp.gamma", 0);
        // While audio flows, the model poll on the message thread only locates a live control; the
        // audio poll moves it.
        flowing();
        const float before = processor->pads().instanceValue (c2r2, 0, uid, 0);
        lane (c2r2, 0, 0, 0)->setValueNotifyingHost (0.6f);
        modelPoll();
        EXPECT_EQ (processor->pads().instanceValue (c2r2, 0, uid, 0), before);
        // The model poll left the control alone, but it did note the change, which the audio poll
        // then applies.
        EXPECT_EQ (processor->pads().laneRecord (c2r2, 0, 0, 0)->changed.load(), 1);
        bool moved = false;
        processor->pads().pollLaneValues (c2r2, true, moved, 2);
        // The expected value takes the same two steps as a lane value: 0.6 is mapped into the
        // control's range and then legalised. That is why an exact comparison works.
        EXPECT_EQ (processor->pads().instanceValue (c2r2, 0, uid, 0), control.legalise (control.fromNormalised (0.6f)));

        // Non-finite host values never reach a control.
        lane (c2r2, 0, 0, 0)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        processor->pads().pollLaneValues (c2r2, true, moved, 2);
        EXPECT_TRUE (std::isfinite (processor->pads().instanceValue (c2r2, 0, uid, 0)));

        // With the audio stopped no audio poll comes: the model poll moves the control itself, so the
        // write-back does not hand the host the old value.
        stopped();
        lane (c2r2, 0, 0, 0)->setValueNotifyingHost (0.25f);
        modelPoll();
        EXPECT_EQ (processor->pads().instanceValue (c2r2, 0, uid, 0),
                   control.legalise (control.fromNormalised (0.25f)));
    }

    TEST_F (PadLanesTest, WriteBackWaitsForTheAudioToStopOrAGestureToEnd)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        const auto& control = controlOf ("warp.gamma", 0);
        // Legalised first, because the lane is later compared with the fraction of the value the
        // control really holds.
        const float target = control.legalise (control.min + 0.3f * (control.max - control.min));
        juce::AudioProcessorParameter* parameter = lane (c2r2, 0, 0, 0);

        struct Case
        {
            const char* name;
            bool audio;
            bool endGesture;
            bool written;
        };
        const Case cases[] = { { "audio running", true, false, false },
                               { "audio running, gesture ends", true, true, true },
                               { "audio stopped", false, false, true } };
        for (const auto& c : cases)
        {
            {
                // The system's own earlier value, consumed by both polls: nothing the host moved.
                const ProgrammaticChange scope;
                // 0.9 is away from the target at 0.3 of the range, so a write-back is visible. The
                // scope keeps it from counting as a host move, which would block the write-back
                // for another reason.
                parameter->setValueNotifyingHost (0.9f);
            }
            // Both polls have to use up the 0.9 first. Left unread, it could still be carried to
            // the control and replace the target.
            modelPoll();
            renderBlocks (4);
            if (c.audio)
                flowing();
            else
                stopped();
            processor->model().stageEditState (c2r2).writeBackForced.store (false);
            ASSERT_TRUE (processor->pads().setInstanceControl (c2r2, 0, uid, 0, target));
            // Setting a control forces a write-back. Clearing that and leaving only the pending
            // mark gives the ordinary kind, which has to wait while audio runs.
            processor->model().stageEditState (c2r2).writeBackForced.store (false); // not the user's own edit
            processor->model().stageEditState (c2r2).writeBackPending.store (true);
            if (c.endGesture)
            {
                // Ending the gesture does the write-back by itself, so this branch does not call
                // syncPadLanes.
                processor->pads().beginPadGesture (c2r2, 0);
                processor->pads().endPadGesture (c2r2, 0);
            }
            else
                processor->pads().syncPadLanes();
            const bool written = std::abs (parameter->getValue() - control.rangeFraction (target)) < 1.0e-6f;
            EXPECT_EQ (written, c.written) << c.name;
        }
    }

    TEST_F (PadLanesTest, ARecentHostMoveIsNotOverwrittenUnlessTheUserHoldsTheLane)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        const auto& control = controlOf ("warp.gamma", 0);
        const float target = control.legalise (control.min + 0.3f * (control.max - control.min));
        juce::AudioProcessorParameter* parameter = lane (c2r2, 0, 0, 0);

        // The unheld pass must come first: the gesture opened in the second pass stays open until
        // after the loop.
        for (bool held : { false, true })
        {
            if (held)
                processor->pads().beginPadGesture (c2r2, 0);
            // No ProgrammaticChange scope surrounds this write, so it counts as a move by the
            // host.
            parameter->setValueNotifyingHost (0.9f); // the host, while audio runs
            renderBlocks (4);                        // the audio poll takes it
            flowing();
            modelPoll();
            // Confirms that the audio poll has consumed the 0.9, so what follows tests the
            // protection of a recent move and not an unread value.
            ASSERT_EQ (processor->pads().laneRecord (c2r2, 0, 0, 0)->seenAudio.load(), 0.9f);
            ASSERT_TRUE (processor->pads().setInstanceControl (c2r2, 0, uid, 0, target)); // forces a write-back
            processor->pads().syncPadLanes();
            const bool written = std::abs (parameter->getValue() - control.rangeFraction (target)) < 1.0e-6f;
            // Even a forced write-back gives way to the host's recent move. Only a hand on the pad
            // lets it through.
            EXPECT_EQ (written, held);
        }
        processor->pads().endPadGesture (c2r2, 0);
        EXPECT_EQ (processor->pads().handOnCount (c2r2, 0), 0);
        // A surplus end must not take the count below 0, or the next begin would not register as a
        // hand. Stage 12 is out of range and must be ignored.
        processor->pads().endPadGesture (c2r2, 0);
        EXPECT_EQ (processor->pads().handOnCount (c2r2, 0), 0);
        processor->pads().endPadGesture (12, 0);
    }

    TEST_F (PadLanesTest, AHeldParameterRevertsForeignWritesThatDifferFromTheSystemsValue)
    {
        juce::AudioProcessorParameter* parameter = lane (c2r2, 0, 0, 0);
        Heard heard;
        parameter->addListener (&heard);
        // The open gesture makes the lane held, and the programmatic 0.3 that follows becomes the
        // value it is held at.
        parameter->beginChangeGesture();
        {
            const ProgrammaticChange scope;
            parameter->setValueNotifyingHost (0.3f);
        }
        struct Case
        {
            float host;
            float result;
        };
        const int overrides = processor->pads().handOnLanes().overrideCount.load();
        // 0.8 differs from the held 0.3 and is reverted. 0.3000001 is within the tolerance and is
        // left as the host wrote it.
        for (const auto& c : { Case{ 0.8f, 0.3f }, Case{ 0.3000001f, 0.3000001f } })
        {
            EXPECT_EQ (processor->pads().handOnLanes().holdsAgainst (parameter->getParameterIndex(), c.host),
                       c.result != c.host);
            parameter->setValueNotifyingHost (c.host);
            EXPECT_FLOAT_EQ (parameter->getValue(), c.result) << c.host;
            // The listeners must end on the restored value as well, or they would go on showing
            // the refused one.
            EXPECT_FLOAT_EQ (heard.last, c.result) << c.host;
        }
        // Only the refused 0.8 counts as an override, so the counter rises by one over both cases.
        EXPECT_EQ (processor->pads().handOnLanes().overrideCount.load(), overrides + 1);
        parameter->endChangeGesture();
        // The gesture count stays at 0 instead of going negative, and the write of 0.8 below then
        // passes because nothing holds the lane.
        parameter->endChangeGesture(); // more ends than begins
        EXPECT_EQ (processor->pads().handOnLanes().gestureCount (parameter->getParameterIndex()), 0);
        parameter->setValueNotifyingHost (0.8f);
        EXPECT_FLOAT_EQ (parameter->getValue(), 0.8f);
        // The listener is a local object, so it has to be detached before it goes out of scope.
        parameter->removeListener (&heard);
    }

    TEST_F (PadLanesTest, TheLaneListenerAndTheAudioPollAllocateNothing)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        const auto uid = padOpUid (c2r2, "warp.gamma");
        auto* parameter = lane (c2r2, 0, 0, 0);
        // Rendered ahead of the guard, so anything the first blocks allocate is not counted.
        renderBlocks (4);
        auto& model = processor->stageArea().stage (c2r2).audio.audioModels[0];
        bool moved = false;
        bool stepped = false;
        {
            const ScopedAllocationGuard guard;
            parameter->setValueNotifyingHost (0.7f); // listener, hold guard
            processor->pads().pollLaneValues (c2r2, true, moved, 2);
            processor->pads().applyLiveControls (c2r2, 0, model, 0.5f, stepped, false);
            EXPECT_EQ (guard.count(), 0u);
        }
        const auto& control = controlOf ("warp.gamma", 0);
        // The live table is addressed by position, so the uid is first turned into an index, and a
        // negative result means that the op is not in it.
        const int n = processor->pads().liveControlTable (c2r2, 0).find (uid);
        ASSERT_GE (n, 0);
        EXPECT_EQ (processor->pads().liveControlTable (c2r2, 0).value (n, 0),
                   control.legalise (control.fromNormalised (0.7f)));
        EXPECT_FALSE (moved); // a live control changes no curve in the poll
    }

    TEST_F (PadLanesTest, RenderingThreadAutomationMovesTheControlAndTheSound)
    {
        ASSERT_TRUE (route (c2r2, { padWith (0, makeSingleSide ("warp.gamma", 5)) }));
        processor->tick (ShaperAudioProcessor::tickSeconds);
        const auto uid = padOpUid (c2r2, "warp.gamma");
        const auto& control = controlOf ("warp.gamma", 0);
        // The id spells out the place: stage 8, pad 0, side A, lane 0, which is the same lane that
        // the indexes below reach.
        auto* parameter = processor->parameters().getParameter ("padLane8_0A0");
        ASSERT_EQ (parameter, lane (c2r2, 0, 0, 0));
        EXPECT_TRUE (parameter->getName (100).startsWith ("C2R2 Pad 1 A X GAMMA"));

        auto& record = processor->stageArea().stage (c2r2);
        renderBlocks (8);
        ASSERT_NE (record.players[0].getCurrentTable(), nullptr);
        // Copied by value, because the player goes on to other tables while the blocks below are
        // rendered.
        const CurveTable before = *record.players[0].getCurrentTable();

        const float position = 0.85f;
        const float value = control.legalise (control.fromNormalised (position));
        juce::AudioBuffer<float> buffer (4, blockSize);
        // This thread poses as the audio thread for just the one write, so the listener takes it
        // as automation. The id is cleared again before the blocks and ticks run.
        processor->setAudioThreadId (currentThreadIdentity());
        parameter->setValueNotifyingHost (position); // automation on the rendering thread
        processor->setAudioThreadId (noThread);
        // 200 blocks of 512 samples are about 2.1 seconds, ample for the glide to end. A tick
        // every fourth block, about 43 ms apart, lets the message side's work go on in between.
        for (int b = 0; b < 200; ++b)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            if (b % 4 == 0)
                processor->tick (ShaperAudioProcessor::tickSeconds);
        }
        const auto& audioModel = record.audio.audioModels[0];
        const int k = audioModel.opSlotIndex (uid);
        ASSERT_GE (k, 0);
        EXPECT_NEAR (audioModel.opSlots[(size_t) k].values[0], value, 1.0e-6f); // the glide's end
        const auto* now = record.players[0].getCurrentTable();
        ASSERT_NE (now, nullptr);
        EXPECT_NE (std::memcmp (before.coarse, now->coarse, sizeof (before.coarse)), 0);

        // Settled: the player plays the bake of the model with that value, bit for bit.
        model::CurveModel expected (audioModel);
        // Blanked before baking, so the bytewise comparisons below do not depend on leftover
        // memory.
        CurveTable table;
        CurveTable::makeBlank (table);
        expected.bake (table, nullptr);
        EXPECT_EQ (std::memcmp (table.coarse, now->coarse, sizeof (table.coarse)), 0);
        EXPECT_EQ (std::memcmp (table.fine, now->fine, sizeof (table.fine)), 0);

        // While the user holds the pad, host writes that differ from the written-back value revert.
        processor->pads().beginPadGesture (c2r2, 0);
        // With the write-back forced and pending, ending the gesture hands the control's value to
        // the lane. The pad is then taken again, so the writes below meet a held lane.
        processor->model().stageEditState (c2r2).writeBackForced.store (true);
        processor->model().stageEditState (c2r2).writeBackPending.store (true);
        processor->pads().endPadGesture (c2r2, 0);
        processor->pads().beginPadGesture (c2r2, 0);
        {
            const ProgrammaticChange scope;
            // Written as the system's own value, 0.85 becomes what the held lane defends, and the
            // host's 0.1 is turned back to it.
            parameter->setValueNotifyingHost (position);
        }
        parameter->setValueNotifyingHost (0.1f);
        EXPECT_FLOAT_EQ (parameter->getValue(), position);
        processor->pads().endPadGesture (c2r2, 0);
    }
} // namespace
} // namespace shaper::test
