/*
 * Resets the EQ, the curve or the whole of a stage, for the edited stage alone or for all existing
 * ones. A table ties each menu id to a kind and a scope, and the pick runs as a single undo step.
 * Curve resets work on whichever stage is being edited, so a reset across stages moves the
 * selection along and puts it back at the end.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper
{
namespace
{
    // The reset kinds of the cluster and its menu.
    constexpr int resetStageKind = 0;
    // The kinds also index the rows of resetStepNames, so the numbers and the order of those rows
    // have to change together.
    constexpr int resetEqKind = 1;
    constexpr int resetCurveKind = 2;

    // Undo step names by kind: one stage, every stage.
    const char* const resetStepNames[3][2] = { { "Reset stage", "Reset all stages" },
                                               { "Reset EQ", "Reset all EQ" },
                                               { "Reset curve", "Reset all curves" } };

    // Menu ids and the (kind, all) each one asks for.
    struct ResetChoice
    {
        int id;
        const char* text;
        int kind;
        bool all;
    };
    // Rows appear in the menu in this order. The ones for all stages must stay together from id 4
    // on, because the second heading is inserted just before that id.
    constexpr ResetChoice resetChoices[] = {
        { 1, "Reset EQ", resetEqKind, false },           { 2, "Reset curve", resetCurveKind, false },
        { 3, "Reset stage", resetStageKind, false },     { 4, "Reset all EQ", resetEqKind, true },
        { 5, "Reset all curves", resetCurveKind, true }, { 6, "Reset all stages", resetStageKind, true }
    };

    // An unknown id is skipped. The default is already normalised to 0 to 1, which is the form
    // setValueNotifyingHost expects.
    void writeDefault (ShaperAudioProcessor& processor, const juce::String& id)
    {
        if (auto* parameter = processor.findParameter (id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }
} // namespace

juce::PopupMenu ShaperAudioProcessorEditor::buildResetClusterMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Reset (selected stage)");
    for (const auto& choice : resetChoices)
    {
        if (choice.id == 4)
        {
            menu.addSeparator();
            menu.addSectionHeader ("All stages");
        }
        menu.addItem (choice.id, choice.text);
    }
    return menu;
}

void ShaperAudioProcessorEditor::showResetClusterMenu()
{
    showEditorMenu (buildResetClusterMenu(), resetCluster,
                    [] (ShaperAudioProcessorEditor& editor, int id) { editor.handleResetClusterMenuResult (id); });
}

// A dismissed menu gives 0, which matches no row, so nothing is reset.
void ShaperAudioProcessorEditor::handleResetClusterMenuResult (int id)
{
    for (const auto& choice : resetChoices)
        if (choice.id == id)
            resetFromCluster (choice.kind, choice.all);
}

void ShaperAudioProcessorEditor::resetFromCluster (int kind, bool all)
{
    // Checked before anything else because kind is used as an array index below.
    if (kind < resetStageKind || kind > resetCurveKind)
        return;
    const int edited = editorState.editedStage();
    // The edited stage is reset even when existingCells leaves it out: with cells 0 and 2 and
    // stage 1 edited, the list becomes 0, 2, 1. When it is listed already, it isn't added twice.
    std::vector<int> stages = all ? existingCells() : std::vector<int>();
    if (std::find (stages.begin(), stages.end(), edited) == stages.end())
        stages.push_back (edited);

    // One step for the whole reset: the per-stage resets inside it record nothing of their own.
    processor.history().runWholeStateStep (resetStepNames[kind][all ? 1 : 0],
                                           [this, kind, edited, &stages]
                                           {
                                               // The list is borrowed by reference from the
                                               // enclosing function, so this step has to run before
                                               // that function returns.
                                               for (const int stage : stages)
                                               {
                                                   if (kind == resetStageKind)
                                                       resetStage (stage);
                                                   else if (kind == resetEqKind)
                                                       processor.eqNodes().resetEqNodes (stage);
                                                   else
                                                   {
                                                       // resetCurve takes no stage and works on the edited
                                                       // one, so each stage is selected before its curve is
                                                       // reset.
                                                       if (stage != editorState.editedStage())
                                                           selectStage (stage);
                                                       resetCurve (false);
                                                   }
                                               }
                                               // The loop may have ended on another stage; the
                                               // user's own selection is restored before the views
                                               // are refreshed.
                                               if (editorState.editedStage() != edited)
                                                   selectStage (edited);
                                               refreshEditTarget();
                                               curveEditor.repaint();
                                               spectrumOverlay.repaint();
                                               return true;
                                           });
}

// Clears the frames of the edited layer and, on layer A, returns the curve mix to its default. The
// stereo part is optional, and the resets that go through the cluster or resetCurveOf leave it
// out.
void ShaperAudioProcessorEditor::resetCurve (bool withStereo)
{
    const int stage = editorState.editedStage();
    const auto& prefix = stagePrefixString (stage);
    if (prefix.isEmpty())
        return;
    processor.frames().clearStageFrames (stage, editorState.editLayerB() ? 1 : 0);

    if (withStereo)
    {
        writeDefault (processor, prefix + "symWarp");
        setSymResetMark (stage, true);
        syncSymWarpFull();
        writeDefault (processor, prefix + "chanInd");
    }
    // Layer B stops here, so resetting it leaves the mix as it was.
    if (editorState.editLayerB())
        return;

    // The curve mix goes back to its default (the whole reset curve heard) as one host gesture, and
    // the bar bound to it follows. Sending it to 0 would silence the curve the user just reset.
    curveMixResetting = true;
    // Both gestures and the flag enclose the write. Nothing returns early in between, so the pad
    // gesture is closed and the flag cleared even when the mix parameter is missing.
    processor.pads().beginPadGesture (stage, 0);
    if (auto* mix = processor.findParameter (prefix + "mix"))
    {
        mix->beginChangeGesture();
        mix->setValueNotifyingHost (mix->getDefaultValue());
        curveEditor.repaint();
        mix->endChangeGesture();
    }
    processor.pads().endPadGesture (stage, 0);
    curveMixResetting = false;
}

// Resets the curve of a given stage as an undo step of its own. Unlike the cluster reset, it
// leaves that stage selected afterwards.
void ShaperAudioProcessorEditor::resetCurveOf (int stage)
{
    if (!isStageId (stage))
        return;
    if (stage != editorState.editedStage())
        selectStage (stage);
    resetCurve (false);
    refreshEditTarget();
    curveEditor.repaint();
    // Committed last, once the reset and the refresh are done.
    processor.history().commitUndoTransaction ("Reset curve");
}

} // namespace shaper
