#include "editor/ShaperAudioProcessorEditor.h"

#include "parts/WavetableExchange.h"
#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

void ShaperAudioProcessorEditor::openFrameGridEditor()
{
    if (frameGridEditor == nullptr)
        return;
    dockedGizmo.closePopup();
    for (auto& pad : warpPads)
        pad.closePopup();
    dismissFullAreaPopup();
    if (fullScope)
        setFullScope (false);
    miniGrid.close();
    frameGridEditor->setBounds (frameGridEditorArea());
    frameGridEditor->open (editedStage);
}

void ShaperAudioProcessorEditor::chooseWavetableFile()
{
    const auto importChosen =
        [self = juce::Component::SafePointer<ShaperAudioProcessorEditor> (this)] (const juce::File& file)
    {
        if (self == nullptr || !file.existsAsFile())
            return;
        auto& editor = *self;
        const int stage = editor.editedStage;
        wt::ImportRequest request;
        request.file = file;
        const auto kept = wt::stageSourceInfo (editor.processor, stage);
        if (kept.present)
        {
            request.skew = kept.sk;
            request.amount = kept.am;
            request.lowPass = kept.lp;
        }
        wt::ImportReport report;
        const int code = wt::importWavetable (editor.processor, stage, request, report);
        editor.syncFrameGrid();
        editor.gridPad.repaint();
        editor.miniGrid.repaint();
        editor.curveEditor.repaint();
        if (code == 0)
            editor.openFrameGridEditor();
        else
            editor.showNotice ("Import failed",
                               report.message.isNotEmpty() ? report.message : juce::String (wt::wavErrorText (code)));
    };
    if (askForWavetableFile)
    {
        askForWavetableFile (importChosen);
        return;
    }
    auto chooser = std::make_shared<juce::FileChooser> ("Import a wavetable", juce::File(), "*.wav", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, importChosen] (const juce::FileChooser& finished)
                          { importChosen (finished.getResult()); });
}

} // namespace shaper
