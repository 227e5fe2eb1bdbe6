/*
 * Opens and closes the editor against a processor and checks what changes hands: the tick, the
 * callbacks, the spectrum feed, the saved view and the shared tune root. While an editor is open
 * it drives the tick and the processor's own timer rests; deleting the editor has to give that
 * back. View settings are written to the processor when an editor closes and read by the next one.
 * References into an editor end with editor.reset(), so later checks go through the processor.
 */
#include "editor/EditorFixture.h"

#include "state/TuneKeys.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    using EditorLifecycle = EditorFixture;

    void expectOpen (ShaperAudioProcessor& processor)
    {
        EXPECT_TRUE (processor.editorSide().isEditorOpen());
        EXPECT_TRUE (processor.isTickDrivenByEditor());
        EXPECT_FALSE (processor.isProcessorTimerRunning()) << "the 11 ms timer is handed to the editor";
        EXPECT_TRUE (processor.getTapFeed().feedWanted2.load()) << "the spectrum's taps are fed";
        EXPECT_TRUE (processor.editorSide().hasModelReplacedCallback());
        EXPECT_TRUE (processor.history().hasStateRestoredCallback());
    }

    // Deletion has to undo what expectOpen lists. A callback left in place would call into a
    // deleted editor, and a feed flag left raised would keep asking for data that no editor reads.
    void expectClosed (ShaperAudioProcessor& processor)
    {
        EXPECT_FALSE (processor.editorSide().isEditorOpen());
        EXPECT_FALSE (processor.isTickDrivenByEditor());
        EXPECT_TRUE (processor.isProcessorTimerRunning()) << "the processor's own timer runs again";
        EXPECT_FALSE (processor.getTapFeed().feedWanted2.load());
        EXPECT_FALSE (processor.getTapFeed().feedWanted4.load());
        EXPECT_FALSE (processor.editorSide().hasModelReplacedCallback());
        EXPECT_FALSE (processor.history().hasStateRestoredCallback());
    }

    TEST_F (EditorLifecycle, AnOpenEditorDrivesTheTickAndItsDeletionGivesTheTimerBack)
    {
        ASSERT_TRUE (processor->hasEditor());
        for (int cycle = 0; cycle < 3; ++cycle)
        {
            editor.reset (dynamic_cast<ShaperAudioProcessorEditor*> (processor->createEditor()));
            ASSERT_NE (editor, nullptr);
            expectOpen (*processor);
            EXPECT_EQ (processor->editorSide().getDisplayStage(), c2r2);
            EXPECT_EQ (ui::tuneRoot(), &editor->getContent());
            editor.reset();
            expectClosed (*processor);
            EXPECT_EQ (ui::tuneRoot(), nullptr);
        }
    }

    TEST_F (EditorLifecycle, AFirstEditorShowsStageEightAndASecondOneTheViewTheFirstLeft)
    {
        auto& first = open();
        EXPECT_EQ (first.getEditorState().editedStage(), 8);
        EXPECT_EQ (first.scopePanel().getScopeValues().traceBSource, 4);
        EXPECT_EQ (first.scopePanel().getScopeValues().beatsIndex, 4);
        editor.reset();
        ASSERT_TRUE (processor->editorSide().editorViewState().valid);

        // The saved view is altered while no editor exists, so the values found in the second
        // editor can only have come from the processor.
        auto& view = processor->editorSide().editorViewState();
        view.editedStage = 3;
        view.traceASource = 2;
        view.traceBChannel = 1;
        view.scopeMode = 1;
        view.spectrumFront = true;
        auto& second = open();
        EXPECT_EQ (second.getEditorState().editedStage(), 3);
        EXPECT_EQ (second.scopePanel().getScopeValues().traceASource, 2);
        EXPECT_EQ (second.scopePanel().getScopeValues().traceBChannel, 1);
        EXPECT_EQ (second.getEditorState().scopeMode(), 1);
        EXPECT_TRUE (second.getEditorState().spectrumFront());
        editor.reset();
        EXPECT_EQ (processor->editorSide().editorViewState().editedStage, 3) << "handed on again";
        EXPECT_EQ (processor->editorSide().editorViewState().traceASource, 2);
    }

    // valid is set by hand so that the editor does consider this view. An impossible stage falls
    // back to the default, 12 giving 8, while the trace sources are clamped from 7 to 4 and the
    // channels from 5 to 3.
    TEST_F (EditorLifecycle, ASavedViewOutOfRangeIsIgnoredOrClamped)
    {
        auto& view = processor->editorSide().editorViewState();
        view.valid = true;
        view.editedStage = 12;
        view.traceASource = 7;
        view.traceBSource = 7;
        view.traceAChannel = 5;
        view.traceBChannel = 5;
        auto& shown = open();
        EXPECT_EQ (shown.getEditorState().editedStage(), 8);
        EXPECT_EQ (shown.scopePanel().getScopeValues().traceASource, 4);
        EXPECT_EQ (shown.scopePanel().getScopeValues().traceBSource, 4);
        EXPECT_EQ (shown.scopePanel().getScopeValues().traceAChannel, 3);
        EXPECT_EQ (shown.scopePanel().getScopeValues().traceBChannel, 3);
    }

    // The tune root is shared between editors, and the newest one takes it. A closing editor may
    // clear it only while it still points at its own content; otherwise closing the older editor
    // would take the root from the newer.
    TEST_F (EditorLifecycle, ClosingOneOfTwoEditorsClearsOnlyItsOwnTuneRoot)
    {
        std::unique_ptr<ShaperAudioProcessor> other (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        open();
        auto second = std::make_unique<ShaperAudioProcessorEditor> (*other);
        ASSERT_EQ (ui::tuneRoot(), &second->getContent());
        editor.reset();
        EXPECT_EQ (ui::tuneRoot(), &second->getContent()) << "the root belongs to the newer editor";
        second.reset();
        EXPECT_EQ (ui::tuneRoot(), nullptr);
    }

    // Editors are built and destroyed on the test's thread while a second thread keeps calling
    // processBlock on the same processor.
    TEST (EditorLifecycleThreads, EditorsComeAndGoWhileAudioRuns)
    {
        ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 1920, 1080); });
        std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        processor->prepareToPlay (48000.0, 256);
        std::atomic<bool> running{ true };
        std::atomic<int> blocks{ 0 };
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), 256);
                juce::MidiBuffer midi;
                while (running.load())
                {
                    // processBlock writes its output into the buffer it reads from, so without the
                    // clear one block's output would be the next one's input.
                    buffer.clear();
                    processor->processBlock (buffer, midi);
                    blocks.fetch_add (1);
                }
            });

        for (int cycle = 0; cycle < 3; ++cycle)
        {
            auto editor = std::make_unique<ShaperAudioProcessorEditor> (*processor);
            editor->getAutomationPump().renderClockTick (16.0);
            EXPECT_TRUE (processor->editorSide().isEditorOpen());
            editor.reset();
            EXPECT_FALSE (processor->editorSide().isEditorOpen());
        }
        // The three cycles can finish before the audio thread has got going; waiting for ten
        // blocks makes sure that audio did run.
        while (blocks.load() < 10)
            std::this_thread::yield();
        running.store (false);
        // The thread uses the processor by reference, so it has to be joined before
        // processor.reset().
        audio.join();
        EXPECT_TRUE (processor->isProcessorTimerRunning());
        processor.reset();
        ui::setDisplayAreaForTesting ({});
    }

} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    // An invalid stage is dropped, not clamped: after 3, neither -1 nor 12 moves the value, where
    // clamping would have left another stage.
    TEST_F (EditorLifecycle, TheDisplayStageIgnoresValuesOutsideTheGrid)
    {
        open();
        processor->editorSide().setDisplayStage (3);
        processor->editorSide().setDisplayStage (-1);
        processor->editorSide().setDisplayStage (12);
        EXPECT_EQ (processor->editorSide().getDisplayStage(), 3);
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    // The editor a host opens handles the processor's state-restored notice: one per restore, on the
    // message thread, after the restore has returned.
    TEST_F (EditorLifecycle, TheOpenEditorHandlesOneNoticePerRestore)
    {
        // createEditorIfNeeded also records the editor as the processor's active one, which
        // createEditor by itself does not; the caller still owns the result.
        editor.reset (dynamic_cast<ShaperAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        juce::MemoryBlock bytes;
        processor->getStateInformation (bytes);
        processor->setStateInformation (bytes.getData(), (int) bytes.getSize());
        // Still 0 at this point, because the notice is not delivered from within
        // setStateInformation.
        EXPECT_EQ (editor->getStateRestoredNotices(), 0);
        // The notice arrives, and after it every message posted meanwhile, so that a second would show.
        ASSERT_TRUE (deliverUntil ([this] { return editor->getStateRestoredNotices() >= 1; }));
        deliverPosted();
        EXPECT_EQ (editor->getStateRestoredNotices(), 1);

        // A factory reset counts as a restore too, so the total goes from 1 to 2.
        ASSERT_TRUE (processor->history().resetToFactoryDefault());
        ASSERT_TRUE (deliverUntil ([this] { return editor->getStateRestoredNotices() >= 2; }));
        deliverPosted();
        EXPECT_EQ (editor->getStateRestoredNotices(), 2);
        closeEditor();
        letFitRechecksRun();
    }
} // namespace
} // namespace shaper::test
