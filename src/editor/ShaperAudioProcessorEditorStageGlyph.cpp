// The stage glyph's callbacks and the link badge's colour: the glyph pulls the cell flags, colours
// and names, pins the overview on a click, walks the edited stage on a drag and opens the stage
// menu on a right click.

#include "editor/ShaperAudioProcessorEditor.h"

namespace shaper
{

void ShaperAudioProcessorEditor::wireStageGlyph()
{
    stageGlyph.snapshotSource = [this] (ui::StageOverview::Snapshot& snapshot) { collectStageViews (snapshot, false); };
    stageGlyph.onClick = [this]
    {
        setOverviewPinned (!stageOverview.isPinned());
        stageGlyph.setOverviewOpen (isOverviewShown());
    };
    stageGlyph.onWalk = [this] (int stage) { selectStage (stage); };
    stageGlyph.onDragActive = [this] (bool on)
    {
        setOverviewHovered (on);
        stageGlyph.setOverviewOpen (isOverviewShown());
    };
    stageGlyph.onStageMenu = [this] { showStageContextMenu (editorState.editedStage(), false); };
    stageOverview.onStageMenu = [this] (int stage) { showStageContextMenu (stage, true); };
}

void ShaperAudioProcessorEditor::followEditedStageViews()
{
    stageGlyph.setOverviewOpen (isOverviewShown());
    stageGlyph.pullSnapshot();
    // The badge names the edited stage's link while the overview, which shows every link, is away.
    linkBadge.setColour (stageLinkColour (editorState.editedStage()));
    const bool badgeShown = linkBadge.getColour() != 0 && !stageOverview.isVisible();
    if (linkBadge.isVisible() != badgeShown)
        linkBadge.setVisible (badgeShown);
}

} // namespace shaper
