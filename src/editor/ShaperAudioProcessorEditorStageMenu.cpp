// The one menu of a stage (from the overview, the stage glyph and the editor's own keys), what its
// ids do, the stage colour pop-up, and the randomiser's stage scopes.

#include "editor/ShaperAudioProcessorEditor.h"
#include "parts/PartKinds.h"

#include "processor/ShaperAudioProcessor.h"
#include "ui/CallOutLaunch.h"
#include "ui/DefaultStageColour.h"
#include "ui/StageColourPopupContent.h"

#include <array>

namespace shaper
{
namespace
{
    constexpr int resetItem = 1;
    constexpr int deleteItem = 2;
    constexpr int compressorItem = 3;
    // The named colours take one id each from 300 on, 300 to 307 for the present eight. The list
    // can grow to 20 names before it runs into defaultColourItem at 320.
    constexpr int firstNamedColourItem = 300;
    constexpr int defaultColourItem = 320;
    constexpr int unsplitItem = 321;
    constexpr int addBandItem = 322;
    constexpr int createItem = 323;
    constexpr int splitThreeItem = 324;
    constexpr int moreColoursItem = 325;

    constexpr int firstRollCommand = 700000;
    // Each scope owns a block of 16 ids, so an action number must stay below 16 or it would fall
    // into the next scope's block.
    constexpr int rollScopeSize = 16;
    constexpr int stageRollScope = 2;
    constexpr int allStagesRollScope = 3;
    // The actions within a roll scope.
    constexpr int rollAction = 0;
    constexpr int rollWithAlgorithmsAction = 1;
    constexpr int backAction = 2;
    constexpr int forwardAction = 3;

    struct NamedColour
    {
        const char* name;
        // Alpha, red, green and blue, one byte each. The names here are fully opaque, so none can
        // equal 0, the word that means no colour of the stage's own.
        std::uint32_t word;
    };
    constexpr std::array<NamedColour, 8> namedColours{ { { "Red", 0xffe0574fu },
                                                         { "Orange", 0xffff9f43u },
                                                         { "Yellow", 0xfff2d04bu },
                                                         { "Green", 0xff54d6a0u },
                                                         { "Teal", 0xff3cc8c8u },
                                                         { "Blue", 0xff4a8dffu },
                                                         { "Violet", 0xffb478ffu },
                                                         { "Pink", 0xffff6fb5u } } };

    // Packs scope and action into one menu id: scope 3 with action 1 gives 700000 + 48 + 1 =
    // 700049.
    int rollId (int scope, int action) noexcept
    {
        return firstRollCommand + scope * rollScopeSize + action;
    }
} // namespace

//==============================================================================
// Building and showing the menu

void ShaperAudioProcessorEditor::showStageContextMenu (int stage, bool /*fromOverview*/)
{
    if (!isStageId (stage))
        return;
    // The callback keeps only the stage number and is handed the editor when a choice is made, so
    // it holds no pointer to the editor itself.
    showEditorMenu (
        buildStageMenu (stage), *this,
        [stage] (ShaperAudioProcessorEditor& editor, int id) { editor.onStageMenuCommand (stage, id); }, true);
}

// Builds the menu afresh from the state at the time of opening, so ticks and enabled items match
// the stage then. A stage that is not valid gets an empty menu.
juce::PopupMenu ShaperAudioProcessorEditor::buildStageMenu (int stage)
{
    juce::PopupMenu menu;
    if (!isStageId (stage))
        return menu;

    if (!processor.grid().cellExists (stage))
    {
        menu.addItem (createItem, "Create");
        menu.addSeparator();
    }
    menu.addItem (resetItem, "Reset stage");
    menu.addItem (deleteItem, "Delete");

    const int bands = columnBandCount (stageColumnDigit (stage));
    if (bands > 1)
    {
        menu.addItem (unsplitItem, "Unsplit column");
        // A column with three bands is full and offers only the way back.
        if (bands == 2)
            menu.addItem (addBandItem, "Add third band");
    }
    else
    {
        // The same id serves this entry and "Add third band", because addBandAndSelect adds one
        // band and works out from the count where it goes.
        menu.addItem (addBandItem, "Split column into 2 bands");
        menu.addItem (splitThreeItem, "Split column into 3 bands");
    }

    // The tick is set by comparing the whole word, so a colour chosen in the picker that matches
    // no name leaves every named entry unticked.
    const std::uint32_t own = processor.editorSide().uiProperties().stageColours[(size_t) stage];
    juce::PopupMenu colours;
    for (size_t i = 0; i < namedColours.size(); ++i)
        colours.addColouredItem (firstNamedColourItem + (int) i, namedColours[i].name,
                                 juce::Colour (namedColours[i].word), true, own == namedColours[i].word);
    colours.addSeparator();
    // Can be chosen only when the stage has a colour of its own, and is ticked when it has none.
    colours.addItem (defaultColourItem, "Default colour", own != 0, own == 0);
    colours.addSeparator();
    colours.addItem (moreColoursItem, "More colours...");
    menu.addSubMenu ("Colour", colours);

    menu.addSeparator();
    menu.addItem (compressorItem, "Compressor...");
    menu.addSeparator();
    menu.addSubMenu ("Copy to", buildCopyToMenu (stage));
    menu.addSubMenu ("Link", buildLinkMenu (stage));
    menu.addSubMenu ("Pads", buildPadsMenu (stage));

    // The stage's part entries, their ids restarting at 800000 for this menu.
    presetLibraryBar.clearPartMenuItems();
    auto partTarget = partAddressFor (parts::stage);
    // Set explicitly, so the part entries address the stage whose menu this is, which need not be
    // the edited one.
    partTarget.stage = stage;
    presetLibraryBar.addPartsSubmenu (menu, parts::stage, partTarget);

    // A preview of another stage would roll what is not shown, so the randomiser waits for it to end.
    const auto& randomizer = processor.editorSide().randomizer();
    const bool free = !isPeeking();
    // Gives the back and forward states for one target. Back needs any history at all; forward
    // needs a later entry. With three entries, index 1 allows forward and index 2, the last, does
    // not.
    const auto historyItems = [&randomizer, free] (Randomizer::Target target)
    {
        const auto info = randomizer.historyInfo (target);
        return std::make_pair (free && info.count > 0, free && info.index >= 0 && info.index < info.count - 1);
    };
    juce::PopupMenu roll;
    for (const int scope : { stageRollScope, allStagesRollScope })
    {
        const bool all = scope == allStagesRollScope;
        if (all)
            roll.addSeparator();
        const juce::String name = all ? "Randomize all stages" : "Randomize stage";
        Randomizer::Target target;
        target.kind = scope;
        target.stage = all ? 8 : stage;
        // Rolls and their history belong to a layer, so the menu looks at the one being edited.
        target.layer = editorState.editLayerB() ? 1 : 0;
        const auto [back, forward] = historyItems (target);
        // The id holds the scope and the action but no stage; onStageMenuCommand passes the stage
        // to runRollCommand beside it.
        roll.addItem (rollId (scope, rollAction), name, free);
        roll.addItem (rollId (scope, rollWithAlgorithmsAction), name + " + new algorithms", free);
        roll.addItem (rollId (scope, backAction), all ? "Back (all stages)" : "Back", back);
        roll.addItem (rollId (scope, forwardAction), all ? "Forward (all stages)" : "Forward", forward);
    }
    menu.addSubMenu ("Randomize stage", roll);
    return menu;
}

//==============================================================================
// Carrying out a choice

void ShaperAudioProcessorEditor::onStageMenuCommand (int stage, int id)
{
    // The handlers are asked in turn and the first to claim the id ends the search. Only an id
    // that none of them takes reaches the colour range and the switch below.
    if (!isStageId (stage) || presetLibraryBar.handlePartMenuItem (id) || padSide.runRollCommand (id, stage, -1) ||
        runStageSubmenuCommand (stage, id))
        return;

    if (id >= firstNamedColourItem && id < firstNamedColourItem + (int) namedColours.size())
    {
        // The id's distance from 300 is the index in the table: 303 picks entry 3, Green.
        setStageColourWord (stage, namedColours[(size_t) (id - firstNamedColourItem)].word);
        return;
    }

    const int column = stageColumnDigit (stage);
    switch (id)
    {
    case createItem:
        processor.grid().createCell (stage);
        refreshEditTarget();
        break;
    case resetItem:
    {
        // The reset works through the edited stage; the menu's reset then goes back to the stage
        // that was edited before, unlike the cluster's.
        const int kept = editorState.editedStage();
        // Not resetStage, which would commit its own step and leave this stage selected.
        resetStageContents (stage);
        if (editorState.editedStage() != kept)
            selectStage (kept);
        refreshEditTarget();
        curveEditor.repaint();
        spectrumOverlay.repaint();
        // Committed after the selection has gone back, so the whole reset ends as one undo step.
        processor.history().commitUndoTransaction ("Reset stage");
        break;
    }
    case deleteItem:
        deleteStage (stage);
        break;
    case compressorItem:
        // openCompressorPad takes no stage, so the stage is selected first.
        selectStage (stage);
        openCompressorPad();
        break;
    case unsplitItem:
        selectStage (stage);
        removeBandSplits (column);
        break;
    case addBandItem:
        addBandAndSelect (stage);
        break;
    case splitThreeItem:
        selectStage (stage);
        // The count is checked again because the menu was built earlier; a column already split is
        // left alone.
        if (columnBandCount (column) == 1)
            processor.history().runWholeStateStep ("Change bands",
                                                   [this, stage]
                                                   {
                                                       addBandAndSelect (stage);
                                                       // The second call is given the original stage again,
                                                       // since the first may have selected another, and so
                                                       // works on the same column. With the first crossover
                                                       // at 1000 Hz, the new one goes to about 173 Hz. The
                                                       // surrounding step makes a single undo remove both.
                                                       addBandAndSelect (stage);
                                                       return true;
                                                   });
        break;
    case defaultColourItem:
        setStageColourWord (stage, 0);
        break;
    case moreColoursItem:
        openStageColourPicker (stage);
        break;
    default:
        break;
    }
}

// Takes a column back to one band in a single undo step. A column out of range or without a split
// returns early, so no empty step is recorded.
void ShaperAudioProcessorEditor::removeBandSplits (int column)
{
    if (column < 1 || column > numColumns || columnBandCount (column) < 2)
        return;
    processor.history().runWholeStateStep ("Change bands",
                                           [this, column]
                                           {
                                               // Each removal takes one band off; a column has at most three.
                                               for (int i = 0; i < 2 && columnBandCount (column) > 1; ++i)
                                                   processor.grid().removeBand (column - 1, false);
                                               return true;
                                           });
    // The edited stage may lie in a different band once the splits have gone, so the overlay is
    // told afterwards.
    syncOverlayBand();
}

//==============================================================================
// Stage colours

void ShaperAudioProcessorEditor::setStageColourWord (int stage, std::uint32_t colour)
{
    // The stage is the index into the colour table, so one that is not valid must not get through.
    // A word of 0 puts the stage back on its default colour.
    if (isStageId (stage))
        processor.editorSide().uiProperties().stageColours[(size_t) stage] = colour;
}

void ShaperAudioProcessorEditor::openStageColourPicker (int stage)
{
    if (!isStageId (stage))
        return;
    const std::uint32_t current = processor.editorSide().uiProperties().stageColours[(size_t) stage];
    auto popup = std::make_unique<ui::StageColourPopupContent> (current, ui::defaultStageColour (stage),
                                                                scopes.stagePaletteRow());

    // The box deletes its content from the message loop, possibly after the editor has gone, so
    // the callbacks act only while the editor exists.
    juce::Component::SafePointer<ShaperAudioProcessorEditor> safe (this);
    // Applies each change at once, so the stage takes the colour while the picker is still open.
    popup->onColourChanged = [safe, stage] (std::uint32_t colour)
    {
        if (safe != nullptr)
            safe->setStageColourWord (stage, colour);
    };
    // The recent colours take only the final choice, not the ones passed through on the way.
    popup->onFinished = [safe] (std::uint32_t colour)
    {
        if (safe != nullptr)
            safe->scopePanel().rememberRecentColour (colour);
    };

    auto* top = getTopLevelComponent();
    // The mouse position is in screen coordinates. It goes through the top-level component into
    // the editor's own space, where it becomes the 1 by 1 anchor that the box points at.
    const auto onTop = top->getLocalPoint (nullptr, juce::Desktop::getMousePosition());
    const auto mouse = getLocalPoint (top, onTop);
    ui::launchCallOutBox (std::move (popup), { mouse.x, mouse.y, 1, 1 }, *this);
}

} // namespace shaper
