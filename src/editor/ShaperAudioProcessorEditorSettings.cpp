/*
 * Builds the settings menu and carries out its choices. The menu is made anew for each opening, so
 * ticks and folder names come from the stored settings of that moment. An item either writes a
 * setting directly or calls back into the editor, which then stores and applies the choice itself.
 * Folder items go through the two function members set in wireSettingsMenu, so that has to run
 * before the menu is used.
 */
#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "state/SettingsReader.h"

#include <algorithm>
#include <memory>

namespace shaper
{
namespace
{
    constexpr int defaultGateDb = -100;
    // This entry of the quality parameter's choices is left out of the default quality menu.
    constexpr int customQualityIndex = 8;
    // The percentage ticked when neither a screen share nor a scale is stored. It has to match
    // defaultScreenPercent in the size code, or the tick would name another size than the default
    // one.
    constexpr int unscaledScreenPercent = 80;
    constexpr int frameGridRaise = 204;

    // Returns at once; done runs later, when the dialog closes. A cancelled dialog also calls
    // done, with an empty juce::File, so the receiver has to check for that.
    void launchFolderChooser (const juce::String& title, const juce::File& start,
                              std::function<void (const juce::File&)> done)
    {
        // Shared between the launch and the completion, which keeps the dialog alive until it ends.
        auto chooser = std::make_shared<juce::FileChooser> (title, start, juce::String(), true);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [chooser, done = std::move (done)] (const juce::FileChooser& finished)
                              { done (finished.getResult()); });
    }
} // namespace

void ShaperAudioProcessorEditor::wireSettingsMenu()
{
    settingsButton.onClick = [this] { showSettingsMenu(); };
    // The menu reaches the system's file windows only through these two members, so either can be
    // replaced without touching the menu code.
    revealFolder = [] (const juce::File& folder) { folder.revealToUser(); };
    chooseFolder = launchFolderChooser;
}

void ShaperAudioProcessorEditor::showSettingsMenu()
{
    showEditorMenu (buildSettingsMenu(), settingsButton); // the items carry their own actions
}

juce::PopupMenu ShaperAudioProcessorEditor::buildSettingsMenu()
{
    juce::PopupMenu menu;
    // An item's action runs after the menu has closed, when the editor may already be gone.
    // Actions that need the editor test this pointer first, while plain settings writes go ahead
    // without it.
    juce::Component::SafePointer<ShaperAudioProcessorEditor> safe (this);

    const auto tooltipsOn = settings::getBool ("tooltipsOn", true);
    menu.addItem ("Tooltips", true, tooltipsOn,
                  [safe, tooltipsOn]
                  {
                      // Writes the opposite of the value the menu was built with, which is the one
                      // the user saw ticked. The setting is stored first because
                      // applyTooltipSetting reads it back.
                      settings::setBool ("tooltipsOn", !tooltipsOn);
                      if (safe != nullptr)
                          safe->applyTooltipSetting();
                  });
    menu.addItem ("Guided tour",
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->overlays().startTour();
                  });
    menu.addItem ("What's New",
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->overlays().showWhatsNew (false);
                  });

    // The editor's two setters each store one of these values and set the other to 0. Should both
    // be set, the screen share wins, as the ticks for the base size require screen to be 0.
    const auto screen = settings::getInt ("uiScreenPct", 0);
    const auto scale = settings::getInt ("uiScalePct", 0);
    juce::PopupMenu scaleMenu;
    scaleMenu.addSectionHeader ("Of screen height");
    for (const int percent : { 40, 50, 60, 70, 80, 90 })
    {
        // With 0 and 0 stored, 80% is ticked. With screen 0 and scale 125, no entry here is ticked
        // and 125% is ticked further down.
        const auto ticked = screen == percent || (percent == unscaledScreenPercent && screen == 0 && scale == 0);
        scaleMenu.addItem (juce::String (percent) + "% of screen", true, ticked,
                           [safe, percent]
                           {
                               if (safe != nullptr)
                                   safe->setUiScreenPercent (percent);
                           });
    }
    scaleMenu.addItem ("Fit screen", true, screen == 100,
                       [safe]
                       {
                           if (safe != nullptr)
                               safe->setUiScreenPercent (100);
                       });
    scaleMenu.addSectionHeader ("Of the base size");
    for (const int percent : { 75, 100, 125, 150, 200 })
        scaleMenu.addItem (juce::String (percent) + "%", true, screen == 0 && scale == percent,
                           [safe, percent]
                           {
                               if (safe != nullptr)
                                   safe->setUiScalePercent (percent);
                           });
    menu.addSubMenu ("UI scale", scaleMenu);

    const auto gateDb = settings::getInt ("silenceGateDb", defaultGateDb);
    juce::PopupMenu gateMenu;
    // A stored value outside this list, such as -85, leaves all entries without a tick.
    for (const int db : { -80, -90, -100, -110, -120, -130, -140 })
        gateMenu.addItem (juce::String (db) + " dBFS" + (db == defaultGateDb ? "  (default)" : ""), true, gateDb == db,
                          [db]
                          {
                              settings::setInt ("silenceGateDb", db);
                              applyStoredSilenceGate();
                          });
    menu.addSubMenu ("Silence gate threshold", gateMenu);

    // Any negative value counts as the factory default; other values are an index into the
    // parameter's choices.
    const auto defaultQuality = settings::getInt ("defaultQuality", -1);
    juce::PopupMenu qualityMenu;
    qualityMenu.addItem ("Factory default", true, defaultQuality < 0, [] { settings::setInt ("defaultQuality", -1); });
    // Skipping the custom entry does not shift the others: the stored number is the parameter's
    // own index, not the row in the menu. If the parameter is missing or of another type, the
    // submenu holds just the factory entry.
    if (auto* quality = dynamic_cast<juce::AudioParameterChoice*> (processor.parameterSet().findParameter ("quality")))
        for (int index = 0; index < quality->choices.size(); ++index)
            if (index != customQualityIndex)
                qualityMenu.addItem (quality->choices[index], true, defaultQuality == index,
                                     [index] { settings::setInt ("defaultQuality", index); });
    menu.addSubMenu ("Default quality (new instances)", qualityMenu);

    menu.addItem ("Drag sensitivity (not available yet)", false, false, nullptr);
    menu.addItem ("Skins...",
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->overlays().openSkinPicker ({});
                  });
    menu.addItem ("Preset author name...",
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->presetLibraryBar.promptPresetAuthor();
                  });
    menu.addSubMenu ("Preset folder...", buildFolderMenu ("Presets", "presetFolder", shownFolder ("presetFolder")));
    menu.addSubMenu ("Wavetable folder...",
                     buildFolderMenu ("Wavetable import", "wavetableFolder", shownFolder ("wavetableFolder")));
    menu.addSeparator();
    menu.addItem ("About",
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->showHelpPopup();
                  });
    return menu;
}

void ShaperAudioProcessorEditor::applyStoredSilenceGate()
{
    // Read back rather than taking the item's value, so a write that did not land shows as such.
    ShaperAudioProcessor::loadSilenceGateSetting (SettingsFileReader());
}

juce::File ShaperAudioProcessorEditor::shownFolder (const juce::String& key)
{
    // The getters fall back to the default when the stored folder is gone; the menu still names
    // the stored folder then, so the user sees which one went missing.
    const auto stored = settings::getString (key, {});
    // juce::File expects an absolute path, so a relative entry in the settings is treated like a
    // missing one.
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored))
        return juce::File (stored);
    if (key == "presetFolder")
        return settings::presetFolder();
    // The wavetable getter gives nothing while the Music folder does not exist, but the menu names
    // the folder that is the default all the same.
    const auto folder = settings::wavetableFolder();
    return folder != juce::File() ? folder : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

// The folder is fixed when the menu is built: the caption, the start of the chooser and the folder
// to show all use that same value. The caption is a disabled item, there only to be read.
juce::PopupMenu ShaperAudioProcessorEditor::buildFolderMenu (const juce::String& title, const juce::String& key,
                                                             const juce::File& folder)
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<ShaperAudioProcessorEditor> safe (this);
    menu.addItem (folder.getFullPathName(), false, false, nullptr);
    menu.addSeparator();
    menu.addItem ("Choose folder...",
                  [safe, title, key, folder]
                  {
                      if (safe == nullptr)
                          return;
                      // The completion captures only the key, so a folder chosen after the editor
                      // has closed is still stored.
                      safe->chooseFolder (title + " folder", folder,
                                          [key] (const juce::File& chosen)
                                          {
                                              // An empty result comes from a cancelled dialog and
                                              // leaves the setting as it was.
                                              if (chosen != juce::File() && chosen.isDirectory())
                                                  settings::setString (key, chosen.getFullPathName());
                                          });
                  });
    // Disabled while the folder does not exist, which can happen because shownFolder also names
    // missing ones.
    menu.addItem ("Show in Explorer", folder.isDirectory(), false,
                  [safe, folder]
                  {
                      if (safe != nullptr)
                          safe->revealFolder (folder);
                  });
    menu.addItem ("Reset to default", [key] { settings::setString (key, {}); });
    return menu;
}

void ShaperAudioProcessorEditor::showHelpPopup()
{
    // The help pop-up resets its scroll and lays out its text as it opens.
    overlayLayer.openHelp();
}

// Gives the curve editor's area in content coordinates with the top moved up and the bottom kept
// in place. A top at 300 moves to 96 and the area grows by 204; a top at 150 stops at 0 and it
// grows by 150.
juce::Rectangle<int> ShaperAudioProcessorEditor::frameGridEditorArea() const
{
    auto area = content.getLocalArea (&curveEditor, curveEditor.getLocalBounds());
    area.setTop (std::max (area.getY() - frameGridRaise, 0));
    return area;
}

} // namespace shaper
