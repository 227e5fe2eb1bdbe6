/*
 * Exercises wavetable import and export as the editor offers them: direct calls, file drops,
 * choosers and the frame grid editor's own button. The native file dialogs are replaced by lambdas
 * that record what was asked and answer at once, and the WAV files live in a temporary folder that
 * is made for each test and deleted after it. Results are read back from the processor, through
 * the source a stage keeps, and from the editor, through the grid editor being open or not.
 * Whatever a test does lands in the stage currently being edited, which the helpers look up afresh
 * on every call.
 */
#include "editor/EditorFixture.h"

#include "parts/WavetableExchange.h"
#include "state/TuneRegistry.h"
#include "support/FreshTempFolder.h"
#include "support/MessagePump.h"
#include "ui/SliderTestSupport.h"

namespace shaper::test
{
namespace
{
    // An editor over a fresh folder for the WAV files it imports and exports.
    class WavetableActions : public EditorFixture
    {
    protected:
        // The display area is emptied before open(), so the editor never starts with one, and the
        // folder exists before any test can write into it.
        void SetUp() override
        {
            EditorFixture::SetUp();
            // No display area: the editor's notices open no window here (the desktop tests show them).
            setDisplayArea ({});
            folder = makeFreshTempFolder ("wavetable-actions");
            open();
        }

        // The base fixture is torn down first, so the folder is deleted only after that has
        // finished.
        void TearDown() override
        {
            EditorFixture::TearDown();
            folder.deleteRecursively();
        }

        /** A wavetable file from elsewhere (no metadata of ours, so its source is kept): 16 frames
            of 2048 samples, a sine whose level rises from frame to frame. */
        juce::File wavFile (const juce::String& name)
        {
            // Frames are laid end to end, 16 × 2048 = 32768 samples. The peak is 1/16 in the first
            // frame and 1 in the last, so no two frames are alike.
            std::vector<float> samples;
            for (int frame = 0; frame < 16; ++frame)
                for (int i = 0; i < 2048; ++i)
                    samples.push_back ((float) (frame + 1) / 16.0f *
                                       std::sin (juce::MathConstants<float>::twoPi * (float) i / 2048.0f));
            const auto file = folder.getChildFile (name);
            // The writer returns 0 on success. The check is non-fatal because this function has to
            // return a file.
            EXPECT_EQ (wt::writeWavetableFile (file, samples, {}), 0);
            return file;
        }

        // Asked of the editor each time and not cached, so the helpers follow the edited stage if
        // it changes.
        int stage() const { return editor->getEditorState().editedStage(); }
        // The file name stored with the stage's source; the tests use it to tell which import won.
        juce::String keptName() { return wt::stageSourceInfo (*processor, stage()).name; }
        bool gridEditorOpen() { return editor->curvePanel().area().getFrameGridEditor()->isEditorOpen(); }
        // Number of steps that can be undone, used to show that a refused file left no step
        // behind.
        int undoSteps() { return processor->history().undoManager().getUndoDescriptions().size(); }

        juce::File folder;
    };

    TEST_F (WavetableActions, TheRequestFillsTheWholeGridFromANewSourceWithTheKeptConditioning)
    {
        // This file is never created. Building a request must therefore work from the name alone,
        // without opening anything.
        const auto file = folder.getChildFile ("a.wav");
        const auto fresh = editor->padPanel().wavetableImportRequest (file);
        EXPECT_EQ (fresh.file, file);
        EXPECT_EQ (fresh.frameSize, 2048);
        // No single cell is targeted, which is what makes the import fill the whole grid.
        EXPECT_EQ (fresh.targetCell, -1);
        EXPECT_EQ (fresh.selection.mode, 0);
        EXPECT_EQ (fresh.selection.from, 0);
        EXPECT_EQ (fresh.selection.to, -1);
        EXPECT_EQ (fresh.selection.step, 1);
        EXPECT_EQ (fresh.selection.start, 0);
        EXPECT_EQ (fresh.selection.seed, 1u);
        EXPECT_TRUE (fresh.selection.hand.empty());
        EXPECT_EQ (fresh.selection.maxCount, 16);
        EXPECT_EQ (fresh.skew, 45.0f);
        EXPECT_EQ (fresh.amount, -1.0f);
        EXPECT_EQ (fresh.lowPass, 0.0f);

        // The first import through the editor keeps its source with the default conditioning.
        ASSERT_TRUE (editor->padPanel().importWavetableFile (wavFile ("first.wav")));
        auto kept = wt::stageSourceInfo (*processor, stage());
        ASSERT_TRUE (kept.present);
        EXPECT_EQ (kept.sk, 45.0f);
        EXPECT_EQ (kept.am, -1.0f);
        EXPECT_EQ (kept.lp, 0.0f);

        // A source made with other settings hands them to the next import.
        auto changed = fresh;
        // The copy keeps all the other request fields, so the later checks can only be answered by
        // the three conditioning values set here.
        changed.file = wavFile ("changed.wav");
        changed.skew = 30.0f;
        changed.amount = 0.5f;
        changed.lowPass = 2.0f;
        wt::ImportReport report;
        // Imported through the exchange function and not through the editor. The next request can
        // then learn the settings only from the source kept in the stage, not from something the
        // pad panel remembered.
        ASSERT_EQ (wt::importWavetable (*processor, stage(), changed, report), 0);
        // The same file as in the first request, now with 30, 0.5 and 2 in place of the defaults
        // 45, -1 and 0: the stage makes the difference, not the file.
        const auto next = editor->padPanel().wavetableImportRequest (file);
        EXPECT_EQ (next.skew, 30.0f);
        EXPECT_EQ (next.amount, 0.5f);
        EXPECT_EQ (next.lowPass, 2.0f);
        // Goes the full way through the editor, to show that the inherited settings are used by
        // the import and not just reported in the request.
        ASSERT_TRUE (editor->padPanel().importWavetableFile (wavFile ("later.wav")));
        kept = wt::stageSourceInfo (*processor, stage());
        EXPECT_EQ (kept.name, "later.wav");
        EXPECT_EQ (kept.sk, 30.0f);
        EXPECT_EQ (kept.am, 0.5f);
        EXPECT_EQ (kept.lp, 2.0f);
    }

    TEST_F (WavetableActions, ADropImportsItsFirstWavFileAndIgnoresTheRest)
    {
        const auto text = folder.getChildFile ("notes.txt");
        ASSERT_TRUE (text.replaceWithText ("not audio"));
        // The upper-case extension is deliberate: it has to be accepted like the lower-case one.
        const auto pad = wavFile ("Pad.WAV");
        const auto other = wavFile ("Other.wav");

        EXPECT_FALSE (editor->isInterestedInFileDrag ({ text.getFullPathName() }));
        // Dropped even though the editor has just said it is not interested, so filesDropped has
        // to do its own filtering.
        editor->filesDropped ({ text.getFullPathName() }, 10, 10);
        EXPECT_FALSE (wt::stageSourceInfo (*processor, stage()).present) << "a text file imports nothing";
        EXPECT_EQ (undoSteps(), 0);
        EXPECT_FALSE (gridEditorOpen());

        // One WAV file among the dragged files is enough to raise interest, wherever it stands in
        // the list.
        EXPECT_TRUE (editor->isInterestedInFileDrag ({ text.getFullPathName(), pad.getFullPathName() }));
        editor->filesDropped ({ text.getFullPathName(), pad.getFullPathName() }, 10, 10);
        EXPECT_EQ (keptName(), "Pad.WAV");
        EXPECT_TRUE (gridEditorOpen());

        // Both files could be imported here, so the order of the list decides. It also replaces
        // the source kept from the drop before.
        editor->filesDropped ({ other.getFullPathName(), pad.getFullPathName() }, 10, 10);
        EXPECT_EQ (keptName(), "Other.wav") << "the first WAV file of the drop";
    }

    TEST_F (WavetableActions, AFailedImportStillSyncsTheFrameGridAndOpensNoEditor)
    {
        const auto broken = folder.getChildFile ("broken.wav");
        // The text starts with the right four letters but has no valid content, so the import
        // fails while reading and not because of the file's name.
        ASSERT_TRUE (broken.replaceWithText ("RIFF but not a wave"));
        auto& saveButton = keyed ("saveFrameBtn");
        // Starts from a visible button: the registry entry is cleared and a sync applies it.
        // Changing the entry has no effect on the component until a sync runs.
        ui::tuneRegistry().entry ("saveFrameBtn").hidden = false;
        editor->padPanel().syncFrameGrid();
        ASSERT_TRUE (saveButton.isVisible());
        // From here the registry says hidden while the button still shows. If the button has gone
        // after the failed import, that import must have run a sync.
        ui::tuneRegistry().entry ("saveFrameBtn").hidden = true; // only a frame-grid sync hides it

        EXPECT_FALSE (editor->padPanel().importWavetableFile (broken));
        EXPECT_FALSE (saveButton.isVisible()) << "the frame-grid controls were brought in line";
        EXPECT_FALSE (gridEditorOpen());
        EXPECT_FALSE (wt::stageSourceInfo (*processor, stage()).present);
        // The registry is reached through a free function and does not belong to the fixture, so
        // the entry is put back for whoever uses it next.
        ui::tuneRegistry().entry ("saveFrameBtn").hidden = false;
    }

    TEST_F (WavetableActions, TheGridEditorCoversTheCurveAreaRaisedAndTheControlsKeepTheirPlaces)
    {
        auto& curve = editor->curvePanel().area().getCurveEditor();
        // Raising by 204 from y = 150 would give -54, so this position forces the limit at the top
        // to apply: the grid editor has to start at 0.
        curve.setBounds (curve.getBounds().withY (150));
        // Taken before the import opens the grid editor, to be compared after it.
        const juce::Rectangle<int> before[] = { editor->padPanel().getGridPad().getBounds(),
                                                editor->padPanel().getMiniGrid().getBounds(), curve.getBounds() };
        ASSERT_NE (before[0].getPosition(), juce::Point<int>()) << "a move to the corner would show";

        ASSERT_TRUE (editor->padPanel().importWavetableFile (wavFile ("grid.wav")));
        ASSERT_TRUE (gridEditorOpen());
        const auto area = editor->curvePanel().area().getFrameGridEditor()->getBounds();
        EXPECT_EQ (area.getY(), 0) << "raised by 204 but not above the content's top";
        // Only the top edge moves. The bottom stays on the curve's, so the grid editor ends up 150
        // taller than the curve.
        EXPECT_EQ (area.getBottom(), curve.getBottom());
        EXPECT_EQ (area.getX(), curve.getX());
        EXPECT_EQ (area.getWidth(), curve.getWidth());

        EXPECT_EQ (editor->padPanel().getGridPad().getBounds(), before[0]);
        EXPECT_EQ (editor->padPanel().getMiniGrid().getBounds(), before[1]);
        EXPECT_EQ (curve.getBounds(), before[2]);
    }

    TEST_F (WavetableActions, TheImportChooserStartsInTheWavetableFolderAndTakesOnlyExistingFiles)
    {
        // The folder setting is what the chooser should start from; asked.start is compared with
        // it below.
        settings::setString ("wavetableFolder", folder.getFullPathName());
        const auto wav = wavFile ("chosen.wav");
        struct Asked
        {
            juce::String title, patterns;
            juce::File start;
        } asked;
        // Captured by reference, so each round changes what the one installed chooser answers
        // without installing it again.
        juce::File answer;
        editor->dialogs().setFileChooser (
            [&asked, &answer] (const juce::String& title, const juce::File& start, const juce::String& patterns,
                               std::function<void (const juce::File&)> done)
            {
                // The fields are filled in declaration order, title, patterns, start, which is not
                // the order of the lambda's parameters.
                asked = { title, patterns, start };
                // Answers inside the call, so the result can be checked as soon as
                // chooseWavetableFile returns.
                done (answer);
            });

        // Three answers that are not an existing file: the empty one a cancelled dialog gives, a
        // directory, and a path with nothing behind it.
        for (const auto& refused : { juce::File(), folder, folder.getChildFile ("absent.wav") })
        {
            answer = refused;
            editor->padPanel().chooseWavetableFile();
            EXPECT_FALSE (wt::stageSourceInfo (*processor, stage()).present) << refused.getFullPathName();
        }
        // Holds the request of the last round; each round overwrites it.
        EXPECT_EQ (asked.title, "Load a wavetable");
        EXPECT_EQ (asked.patterns, "*.wav;*.WAV");
        EXPECT_EQ (asked.start, folder);

        answer = wav;
        editor->padPanel().chooseWavetableFile();
        EXPECT_EQ (keptName(), "chosen.wav");
        EXPECT_TRUE (gridEditorOpen());
    }

    TEST_F (WavetableActions, TheExportChooserStartsAtTheDefaultNameInTheMusicFolder)
    {
        settings::setString ("wavetableFolder", folder.getFullPathName()); // does not move it
        juce::String title, pattern;
        juce::File initial;
        editor->dialogs().setSaveChooser (
            [&] (const juce::String& t, const juce::File& i, const juce::String& p,
                 std::function<void (const juce::File&)> done)
            {
                title = t;
                initial = i;
                pattern = p;
                // An empty file stands for a cancelled dialog, so nothing is written to the real
                // music folder.
                done ({});
            });
        editor->padPanel().wavetableExportToFile (16);
        EXPECT_EQ (title, "Export a wavetable");
        EXPECT_EQ (pattern, "*.wav");
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        EXPECT_EQ (initial.getFileName(), "QUORVANEL wavetable.wav");
        // A machine may have no music folder. The file name is checked either way, the full path
        // only where the folder exists.
        if (music.isDirectory())
        {
            EXPECT_EQ (initial, music.getChildFile ("QUORVANEL wavetable.wav"));
        }
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr) << "a cancelled export shows nothing";
    }

    TEST_F (WavetableActions, AnExportTargetWithoutAWavExtensionGetsOne)
    {
        // Three cases: no extension gets one added, an existing one is kept with its capitals, and
        // a foreign one is replaced, so dark.txt becomes dark.wav.
        const struct
        {
            const char* chosen;
            const char* written;
        } cases[] = { { "bright", "bright.wav" }, { "bright.WAV", "bright.WAV" }, { "dark.txt", "dark.wav" } };
        for (const auto& c : cases)
        {
            const auto chosen = folder.getChildFile (c.chosen);
            // Installed anew in every round with the path captured by value, so each export gets
            // its own target.
            editor->dialogs().setSaveChooser ([chosen] (const juce::String&, const juce::File&, const juce::String&,
                                                        std::function<void (const juce::File&)> done)
                                              { done (chosen); });
            editor->padPanel().wavetableExportToFile (16);
            const auto written = folder.getChildFile (c.written);
            EXPECT_TRUE (written.existsAsFile()) << c.chosen;
            // Reading the file back shows that it is a real WAV file and not just a file with the
            // right name.
            wt::WavImage image;
            EXPECT_EQ (wt::readWavFile (written, image), 0) << c.chosen;
            // Removed before the next round. On a file system that ignores case, bright.wav would
            // otherwise already satisfy the check for bright.WAV.
            written.deleteFile();
        }
        // Every expected file has been deleted, so anything left would be one written under the
        // name as chosen, such as dark.txt.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 0);
    }

    TEST_F (WavetableActions, TheGridEditorsImportButtonOpensTheChooserAndTheFileLandsInTheStage)
    {
        const auto wav = wavFile ("from-the-grid.wav");
        int asked = 0;
        editor->dialogs().setFileChooser (
            [&asked, wav] (const juce::String& title, const juce::File&, const juce::String&,
                           std::function<void (const juce::File&)> done)
            {
                ++asked;
                EXPECT_EQ (title, "Load a wavetable");
                done (wav);
            });
        editor->padPanel().openFrameGridEditor();
        ASSERT_TRUE (gridEditorOpen());
        auto* grid = editor->curvePanel().area().getFrameGridEditor();
        // triggerClick posts a message instead of clicking at once, so the chooser has not been
        // asked yet when this returns.
        grid->button (ui::FrameGridEditor::importButton).triggerClick();
        // Pumps messages until the chooser has been called. The counter, not a fixed delay,
        // decides when to go on.
        ASSERT_TRUE (deliverUntil ([&asked] { return asked > 0; })) << "IMPORT asks for a wavetable";
        EXPECT_EQ (keptName(), "from-the-grid.wav");
        // Held to the end of the test, because the frames are read straight from the processor.
        ShaperAudioProcessor::EditLock lock (*processor);
        EXPECT_TRUE (processor->frames().layerCurve (stage(), 0)->hasFrame (0)) << "its frames are the stage's";
    }

    TEST_F (WavetableActions, APressOnARegisteredPopUpKeepsTheGridEditorOpenAndOneElsewhereClosesIt)
    {
        editor->padPanel().openFrameGridEditor();
        auto* grid = editor->curvePanel().area().getFrameGridEditor();
        ASSERT_TRUE (gridEditorOpen());
        // The callback decides which components count as part of the editor's pop-ups; it has to
        // be wired before it can be asked.
        ASSERT_TRUE (grid->keepOpenFor);

        // A pad pop-up hosted in the editor's pop-up layer is one of its registered pop-ups.
        juce::Component popup;
        editor->getPopupLayer().addAndMakeVisible (popup);
        popup.setBounds (2, 2, 40, 40);
        // A child of the pop-up: the press has to be recognised from a nested component, not only
        // from the pop-up itself.
        juce::Component inside;
        popup.addAndMakeVisible (inside);
        inside.setBounds (0, 0, 10, 10);
        EXPECT_TRUE (grid->keepOpenFor (&inside));
        // A press that hit no component counts as outside.
        EXPECT_FALSE (grid->keepOpenFor (nullptr));
        // The watcher is called directly with a scripted press, so no real mouse event or window
        // focus is involved.
        auto& watcher = grid->outsideWatcher();
        const auto pressOn = [&watcher] (juce::Component& target)
        {
            const MouseScript mouse{ target, { 1.0f, 1.0f }, leftButton };
            watcher.mouseDown (mouse.press());
        };
        pressOn (inside);
        EXPECT_TRUE (gridEditorOpen()) << "a press on a pad pop-up";

        // A knob that is not in the pop-up layer. This press comes last because it closes the grid
        // editor.
        pressOn (keyed ("inGain"));
        EXPECT_FALSE (gridEditorOpen()) << "a press elsewhere";
        // The pop-up is a local object, so it is taken out of the layer before it goes out of
        // scope.
        editor->getPopupLayer().removeChildComponent (&popup);
    }

    TEST_F (WavetableActions, AChangeInTheGridEditorBringsTheFrameGridUpToDateFirst)
    {
        // The frame-grid pad shows exactly while its reveal says so; shown out of step here, the
        // grid editor's change brings it back in step before anything repaints.
        auto& pad = editor->padPanel().getGridPad();
        ASSERT_FALSE (pad.isVisible());
        // Forces the pad out of step by hand, since otherwise it would be hidden already and the
        // last check would prove nothing.
        pad.setVisible (true);
        auto* grid = editor->curvePanel().area().getFrameGridEditor();
        ASSERT_TRUE (grid->onChanged);
        // Calls the change callback itself, without an edit in the grid, so the hiding can only
        // come from what the callback does.
        grid->onChanged();
        EXPECT_FALSE (pad.isVisible());
    }

} // namespace
} // namespace shaper::test
