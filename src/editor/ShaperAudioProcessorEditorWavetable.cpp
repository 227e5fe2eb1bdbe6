/*
 * Brings wavetables into the edited stage from WAV files and writes them back out. The chooser and
 * a file drop both end in importWavetableFile, which builds a request, runs the import, refreshes
 * the stage's controls and, on success, opens the frame-grid editor. Export goes the other way: a
 * save chooser picks the target and the edited stage is written to it. The choosers answer later
 * through callbacks, so those hold a safe pointer to the editor and check it before use.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/FileChoosers.h"
#include "parts/WavetableExchange.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"

namespace shaper
{
namespace
{
    constexpr const char* exportFileName = "QUORVANEL wavetable.wav";
} // namespace

void ShaperAudioProcessorEditor::openFrameGridEditor()
{
    // The frame-grid editor may not exist; then nothing else on screen is closed either.
    if (frameGridEditor == nullptr)
        return;
    // Pop-ups, the full scope and the mini grid are put away first, so that nothing opened earlier
    // competes with the editor for the area it is about to fill.
    dockedGizmo.closePopup();
    for (auto& pad : warpPads)
        pad.closePopup();
    overlayLayer.dismissFullAreaPopup();
    if (editorState.fullScope())
        scopes.fullScopeMode().setFullScope (false);
    miniGrid.close();
    frameGridEditor->setBounds (frameGridEditorArea());
    frameGridEditor->open (editorState.editedStage());
}

void ShaperAudioProcessorEditor::chooseWavetableFile()
{
    // The callback can run after the editor window has been closed; the safe pointer then reads as
    // null and the choice is dropped.
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    chooseFile ("Load a wavetable", settings::wavetableFolder(), "*.wav;*.WAV",
                [self] (const juce::File& chosen)
                {
                    // A cancelled chooser, a folder or a path with nothing at it imports nothing.
                    if (self != nullptr && chosen.existsAsFile())
                        self->importWavetableFile (chosen);
                });
}

// Builds the request for one file with fixed frame and selection settings. Only the three
// conditioning values, skew, amount and lowPass, depend on the edited stage.
wt::ImportRequest ShaperAudioProcessorEditor::wavetableImportRequest (const juce::File& file)
{
    wt::ImportRequest request;
    request.file = file;
    request.frameSize = 2048;
    request.selection.mode = 0;
    request.selection.from = 0;
    request.selection.to = -1;
    request.selection.step = 1;
    request.selection.start = 0;
    request.selection.seed = 1;
    request.selection.hand.clear();
    request.selection.maxCount = 16;
    request.targetCell = -1;
    // A stage that keeps a source imports with the conditioning its source was made with.
    const auto kept = wt::stageSourceInfo (processor, editorState.editedStage());
    // Without a kept source the three values fall back together to 45, -1 and 0, so a request
    // never mixes stored conditioning with defaults.
    request.skew = kept.present ? kept.sk : 45.0f;
    request.amount = kept.present ? kept.am : -1.0f;
    request.lowPass = kept.present ? kept.lp : 0.0f;
    return request;
}

// Returns true only when the import reported code 0. Failure shows a notice and leaves the
// frame-grid editor as it was.
bool ShaperAudioProcessorEditor::importWavetableFile (const juce::File& file)
{
    const auto request = wavetableImportRequest (file);
    wt::ImportReport report;
    const int code = wt::importWavetable (processor, editorState.editedStage(), request, report);

    // Whatever came of it, the frame-grid controls show the stage as it now is, each laid out in
    // place: they are content children at their layout places.
    padSide.syncFrameGrid();
    for (juce::Component* shown : { static_cast<juce::Component*> (&gridPad), static_cast<juce::Component*> (&miniGrid),
                                    static_cast<juce::Component*> (&curveEditor) })
    {
        shown->resized();
        shown->repaint();
    }

    // The report's own message is preferred because it can be more specific; the generic text for
    // the code stands in when it is empty.
    if (code != 0)
    {
        dialogHost.showNotice ("Import failed",
                               report.message.isNotEmpty() ? report.message : juce::String (wt::wavErrorText (code)));
        return false;
    }
    openFrameGridEditor();
    return true;
}

// Only the first WAV in the drop is imported, and the search ends there even if that import fails.
// The extension test ignores case, so "A.WAV" counts.
void ShaperAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
    {
        const juce::File file (path);
        if (file.hasFileExtension ("wav"))
        {
            importWavetableFile (file);
            return;
        }
    }
}

juce::File ShaperAudioProcessorEditor::wavetableExportStart()
{
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // Without a Music folder the chooser gets the name alone, which a file can only hold as a
    // child of the working folder.
    return (music.isDirectory() ? music : juce::File::getCurrentWorkingDirectory()).getChildFile (exportFileName);
}

void ShaperAudioProcessorEditor::wavetableExportToFile (int frames)
{
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    // A chooser set in chooseSaveFile takes the place of the normal save dialog; both are called
    // with the same arguments.
    const auto choose = chooseSaveFile ? chooseSaveFile : launchSaveChooser;
    choose ("Export a wavetable", wavetableExportStart(), "*.wav",
            [self, frames] (const juce::File& chosen)
            {
                // A cancelled chooser hands back an empty File, which must not reach the extension
                // step below.
                if (self == nullptr || chosen == juce::File())
                    return;
                // A name typed without the extension gets it: "bass" becomes "bass.wav".
                const auto target = chosen.hasFileExtension ("wav") ? chosen : chosen.withFileExtension ("wav");
                const int code =
                    wt::exportWavetableFile (self->processor, self->editorState.editedStage(), target, frames);
                if (code != 0)
                {
                    self->dialogHost.showNotice ("Export failed", wt::wavErrorText (code));
                    return;
                }
                self->dialogHost.showNotice (
                    "Wavetable exported",
                    target.getFileName() + "\n\n" + juce::String (frames) +
                        " frames of 2048 samples, 32-bit float.\nAny wavetable synth will read it as a wave and play "
                        "your curve; QUORVANEL reads it back bit for bit.");
            });
}

} // namespace shaper
