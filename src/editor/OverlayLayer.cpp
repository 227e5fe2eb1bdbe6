/*
 * Runs what floats over the editor: help, notices, the tour, the skin picker, the settings menu
 * and the full-area pop-up. The wiring supplies the host component and the callbacks into the
 * editor, while choices are kept in the stored settings, which the menus read again each time they
 * are built. The startup sequence is meant to be driven repeatedly and shows one item at a time,
 * moving on when no pop-up is open. Menu actions and asynchronous callbacks that need this layer
 * hold a SafePointer, since they can run after it has been destroyed.
 */
#include "editor/OverlayLayer.h"

#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "state/SettingsReader.h"
#include "state/TuneKeys.h"
#include "state/TuneRegistry.h"
#include "ui/help/TooltipTable.h"
#include "ui/help/WhatsNew.h"
#include "ui/skin/SkinLibrary.h"

#include <memory>

namespace shaper::ui
{
namespace
{
    constexpr const char* noticeShownKey = "earlyAccessNoticeShown";
    constexpr const char* tourShownKey = "tourShown";
    constexpr const char* lastSeenKey = "lastSeenVersion";
    constexpr int defaultGateDb = -100;
    // Position among the quality choices that is not offered as a default.
    constexpr int customQualityIndex = 8;
    // The screen percentage ticked while neither stored scale value has been set.
    constexpr int unscaledScreenPercent = 80;
    constexpr const char* popupRootKey = "algoPopupRoot";

    std::vector<InfoPopup::Line> noticeLines()
    {
        return { { InfoPopup::text, "We will do our best to ensure updates do not break or change the sound of your "
                                    "presets and sessions, and it might happen as we solidify into v1.0." },
                 { InfoPopup::text, "Enjoy QUORVANEL and thank you for the support!" },
                 { InfoPopup::signOff, "Sincerely," },
                 { InfoPopup::strongSignOff, "Harrow Teland" } };
    }

    // A cancelled dialog hands over an empty File, so the callback has to check its argument.
    void launchFolderChooser (const juce::String& title, const juce::File& start,
                              std::function<void (const juce::File&)> done)
    {
        // Shared between the launch and the completion, which keeps the dialog alive until it ends.
        auto chooser = std::make_shared<juce::FileChooser> (title, start, juce::String(), true);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [chooser, done = std::move (done)] (const juce::FileChooser& finished)
                              { done (finished.getResult()); });
    }

    // JUCE's isParentOf does not count the component itself, so that case is tested separately.
    bool isWithin (const juce::Component& component, const juce::Component& panel)
    {
        return &component == &panel || panel.isParentOf (&component);
    }
} // namespace

OverlayLayer::OverlayLayer (Wiring toldParts)
    : wiring (std::move (toldParts))
{
}

OverlayLayer::~OverlayLayer() = default;

void OverlayLayer::addToHost()
{
    // Children added later lie in front, so the tour overlay covers the other three. They are
    // added hidden and become visible when opened.
    for (juce::Component* popup : { (juce::Component*) &helpPopup, (juce::Component*) &noticePopup,
                                    (juce::Component*) &whatsNewPopup, (juce::Component*) &tourOverlay })
        wiring.host.addChildComponent (*popup);
    // The pop-ups live as long as the host's owner; the host is repainted as each closes.
    auto repaintHost = [this] { wiring.host.repaint(); };
    helpPopup.onClose = repaintHost;
    noticePopup.onClose = repaintHost;
    whatsNewPopup.onClose = repaintHost;
    tourOverlay.onClose = repaintHost;
    tourOverlay.onOpenReference = [this] { openHelp(); };
    tourOverlay.rectForId = [this] (const juce::String& id) { return wiring.elementRect (id); };
}

// Covers the four pop-ups that span the whole host; the full-area pop-up gets its bounds in
// placeFullAreaPopup.
void OverlayLayer::fillHost()
{
    const auto whole = wiring.host.getLocalBounds();
    for (juce::Component* popup : { (juce::Component*) &helpPopup, (juce::Component*) &tourOverlay,
                                    (juce::Component*) &noticePopup, (juce::Component*) &whatsNewPopup })
        popup->setBounds (whole);
}

// The skin picker and the full-area pop-up are not counted, so neither holds back the startup
// sequence.
bool OverlayLayer::anyPopupOpen() const noexcept
{
    return tourOverlay.isOpen() || helpPopup.isOpen() || noticePopup.isOpen() || whatsNewPopup.isOpen();
}

// Takes the host's size anew on each opening, so the result does not depend on an earlier
// fillHost.
void OverlayLayer::openHelp()
{
    helpPopup.setBounds (wiring.host.getLocalBounds());
    helpPopup.open();
}

void OverlayLayer::startTour()
{
    // Help is closed first so that the two do not show together at the start; the tour can reopen
    // it through onOpenReference.
    helpPopup.close();
    tourOverlay.setBounds (wiring.host.getLocalBounds());
    tourOverlay.start();
}

// Shares its stored flag with showStartupNotices, so whichever runs first uses up the one
// automatic tour. The settings menu calls startTour directly and ignores the flag.
void OverlayLayer::showTourOnce()
{
    if (settings::getBool (tourShownKey, false))
        return;
    settings::setBool (tourShownKey, true);
    startTour();
}

void OverlayLayer::showWhatsNew (bool sinceLastSeen)
{
    // The last seen version is only read here; showStartupNotices stores the new one afterwards.
    const auto last = sinceLastSeen ? settings::getString (lastSeenKey, {}) : juce::String();
    std::vector<InfoPopup::Line> lines;
    for (const auto& entry : ui::filterWhatsNew (ui::parseWhatsNew (ui::whatsNewText()), last, ui::currentVersion))
    {
        lines.push_back ({ InfoPopup::heading, "Version " + entry.version });
        for (const auto& bullet : entry.bullets)
            lines.push_back ({ InfoPopup::bullet, bullet });
    }
    // Reached from the settings menu, since the startup path calls this only after finding at
    // least one entry.
    if (lines.empty())
        lines.push_back ({ InfoPopup::text, "Nothing new to report yet." });
    helpPopup.close();
    whatsNewPopup.setContent ("What's New in QUORVANEL " + juce::String (ui::currentVersion), std::move (lines));
    whatsNewPopup.setFillMode (false);
    whatsNewPopup.setBounds (wiring.host.getLocalBounds());
    whatsNewPopup.show();
}

// Shows at most one item per call and reports which: 1 the notice, 2 the tour, 3 the news, 0
// nothing left. Each branch returns early, so the next item waits for a later call, and the stored
// flags keep an item from coming back.
int OverlayLayer::showStartupNotices()
{
    if (!settings::getBool (noticeShownKey, false))
    {
        settings::setBool (noticeShownKey, true);
        // The first run counts the current version as seen, so a new user is not shown news about
        // a version they have just met.
        settings::setString (lastSeenKey, ui::currentVersion);
        helpPopup.close();
        noticePopup.setFillMode (true);
        noticePopup.setContent ("Early Access Notice", noticeLines());
        noticePopup.setBounds (wiring.host.getLocalBounds());
        noticePopup.show();
        return 1;
    }
    if (!settings::getBool (tourShownKey, false))
    {
        settings::setBool (tourShownKey, true);
        startTour();
        // If the tour did not open, the version check below still gets its turn in this call,
        // though the tour stays marked as shown.
        if (tourOverlay.isOpen())
            return 2;
    }
    const auto last = settings::getString (lastSeenKey, {});
    if (last != ui::currentVersion)
    {
        const bool anyNew =
            !ui::filterWhatsNew (ui::parseWhatsNew (ui::whatsNewText()), last, ui::currentVersion).empty();
        // Must come before the new version is stored: showWhatsNew reads the same key and would
        // otherwise filter from the current version.
        if (anyNew)
            showWhatsNew (true);
        // Stored even when there was nothing to show, so the release notes are not parsed again at
        // the next start.
        settings::setString (lastSeenKey, ui::currentVersion);
        if (anyNew)
            return 3;
    }
    return 0;
}

// Starts once per layer, when the editor is first on screen, and then advances by one item per
// call. On a first run one call shows the notice, a call after it closes starts the tour, and a
// call after that gets 0 and ends the sequence.
void OverlayLayer::runStartupSequence()
{
    if (!startupShown && wiring.onScreen())
    {
        startupShown = true;
        startupPending = true;
    }
    // The order of the conditions matters: showStartupNotices has side effects and must not run
    // while a pop-up is still open.
    if (startupPending && !anyPopupOpen() && showStartupNotices() == 0)
        startupPending = false;
}

void OverlayLayer::pollPopupCloses()
{
    noticePopup.pollClose();
    whatsNewPopup.pollClose();
    helpPopup.pollClose();
}

SkinPicker::Host OverlayLayer::skinPickerHost()
{
    SkinPicker::Host host;
    // Captures nothing, so choosing a skin does not depend on this layer. The name is stored for
    // later sessions as well as applied now.
    host.onChoose = [] (const juce::String& name)
    {
        settings::setString ("skin", name);
        skin::select (name);
    };
    // Creates the user's skin folder on first use, so that there is something to reveal.
    host.onReveal = [safe = juce::Component::SafePointer<OverlayLayer> (this)]
    {
        if (safe == nullptr)
            return;
        const auto folder = skin::userSkinsFolder();
        if (!folder.isDirectory())
            folder.createDirectory(); // a failure leaves the browser to show what it can
        safe->revealFolder (folder);
    };
    return host;
}

std::vector<SkinPicker::Item> OverlayLayer::pickerItems()
{
    std::vector<SkinPicker::Item> items;
    for (const auto& entry : skin::scan())
        items.push_back ({ entry.name, entry.collection, entry.family });
    return items;
}

void OverlayLayer::dropHiddenSkinPicker()
{
    // Runs a message after the close request, so it checks again: a picker that is visible by then
    // is kept.
    if (skinPicker != nullptr && !skinPicker->isVisible())
        skinPicker.reset();
}

void OverlayLayer::openSkinPicker (std::vector<SkinPicker::Item> items)
{
    // One picker at a time. A closed one still counts until its deferred deletion has run.
    if (skinPicker != nullptr)
        return;

    auto host = skinPickerHost();
    // Deleted on a later message: the picker calls this from inside its own handlers.
    host.onClose = [safe = juce::Component::SafePointer<OverlayLayer> (this)]
    {
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    safe->dropHiddenSkinPicker();
            });
    };
    // The settings menu passes an empty list, which means the skins found by a scan at this
    // moment.
    if (items.empty())
        items = pickerItems();

    skinPicker = std::make_unique<SkinPicker> (std::move (items), skin::currentName(), std::move (host));
    auto& picker = *skinPicker;

    // Placed before it is shown, so it does not appear first at a wrong position.
    wiring.placeSkinPicker (picker);
    picker.setAlwaysOnTop (true);
    picker.setVisible (true);
    wiring.host.addAndMakeVisible (picker);
    picker.toFront (true);
}

//==============================================================================
// The settings menu, its folder menus and their platform seams

void OverlayLayer::wireSettingsMenu()
{
    settingsButton.onClick = [this] { showSettingsMenu(); };
    settingsButton.setTooltip (tooltipText ("settingsBtn.tooltip"));
    // The folder menus and the skin picker go through these two callables, so this has to run
    // before either is used.
    revealFolder = [] (const juce::File& folder) { folder.revealToUser(); };
    chooseFolder = launchFolderChooser;
}

void OverlayLayer::showSettingsMenu()
{
    wiring.showMenu (buildSettingsMenu(), settingsButton, {}); // the items carry their own actions
}

// Ticks and captured values are taken while the menu is built, so it has to be built afresh for
// each showing. The actions run later, after the user's choice, which is why those that touch the
// layer test the SafePointer first.
juce::PopupMenu OverlayLayer::buildSettingsMenu()
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<OverlayLayer> safe (this);

    const auto tooltipsOn = settings::getBool ("tooltipsOn", true);
    menu.addItem ("Tooltips", true, tooltipsOn,
                  [safe, tooltipsOn]
                  {
                      // Flips the value the menu displayed. The setting is written even if the
                      // layer is gone; only applying it to the editor needs the layer.
                      settings::setBool ("tooltipsOn", !tooltipsOn);
                      if (safe != nullptr)
                          safe->wiring.applyTooltipSetting();
                  });
    menu.addItem ("Guided tour",
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->startTour();
                  });
    menu.addItem ("What's New",
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->showWhatsNew (false);
                  });

    // Two ways of scaling exclude each other in the ticks: a nonzero screen percentage wins, and
    // the base-size entries count only while it is 0. With 0 and 125 stored, "125%" is ticked;
    // with 0 and 0, "80% of screen" is.
    const auto screen = settings::getInt ("uiScreenPct", 0);
    const auto scale = settings::getInt ("uiScalePct", 0);
    juce::PopupMenu scaleMenu;
    scaleMenu.addSectionHeader ("Of screen height");
    for (const int percent : { 40, 50, 60, 70, 80, 90 })
    {
        const auto ticked = screen == percent || (percent == unscaledScreenPercent && screen == 0 && scale == 0);
        scaleMenu.addItem (juce::String (percent) + "% of screen", true, ticked,
                           [safe, percent]
                           {
                               if (safe != nullptr)
                                   safe->wiring.setUiScreenPercent (percent);
                           });
    }
    scaleMenu.addItem ("Fit screen", true, screen == 100,
                       [safe]
                       {
                           if (safe != nullptr)
                               safe->wiring.setUiScreenPercent (100);
                       });
    scaleMenu.addSectionHeader ("Of the base size");
    for (const int percent : { 75, 100, 125, 150, 200 })
        scaleMenu.addItem (juce::String (percent) + "%", true, screen == 0 && scale == percent,
                           [safe, percent]
                           {
                               if (safe != nullptr)
                                   safe->wiring.setUiScalePercent (percent);
                           });
    menu.addSubMenu ("UI scale", scaleMenu);

    // A stored threshold that is not among the listed steps leaves the submenu without a tick.
    const auto gateDb = settings::getInt ("silenceGateDb", defaultGateDb);
    juce::PopupMenu gateMenu;
    for (const int db : { -80, -90, -100, -110, -120, -130, -140 })
        gateMenu.addItem (juce::String (db) + " dBFS" + (db == defaultGateDb ? "  (default)" : ""), true, gateDb == db,
                          [db]
                          {
                              // Stored first, because applyStoredSilenceGate takes the value from
                              // the settings. Neither step needs the layer, so there is no
                              // SafePointer.
                              settings::setInt ("silenceGateDb", db);
                              applyStoredSilenceGate();
                          });
    menu.addSubMenu ("Silence gate threshold", gateMenu);

    // A negative value stands for the factory default; other values are positions in the
    // parameter's choice list.
    const auto defaultQuality = settings::getInt ("defaultQuality", -1);
    juce::PopupMenu qualityMenu;
    qualityMenu.addItem ("Factory default", true, defaultQuality < 0, [] { settings::setInt ("defaultQuality", -1); });
    // The names come from the parameter itself. If it is absent or not a choice parameter, the
    // cast gives null and the submenu holds just the factory default. Skipping one position does
    // not renumber the others, so the stored index still matches the parameter.
    if (auto* quality =
            dynamic_cast<juce::AudioParameterChoice*> (wiring.processor.parameterSet().findParameter ("quality")))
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
                          safe->openSkinPicker ({});
                  });
    menu.addItem ("Preset author name...",
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->wiring.promptPresetAuthor();
                  });
    menu.addSubMenu ("Preset folder...", buildFolderMenu ("Presets", "presetFolder", shownFolder ("presetFolder")));
    menu.addSubMenu ("Wavetable folder...",
                     buildFolderMenu ("Wavetable import", "wavetableFolder", shownFolder ("wavetableFolder")));
    menu.addSeparator();
    menu.addItem ("About",
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->openHelp();
                  });
    return menu;
}

void OverlayLayer::applyStoredSilenceGate()
{
    // Read back rather than taking the item's value, so a write that did not land shows as such.
    ShaperAudioProcessor::loadSilenceGateSetting (SettingsFileReader());
}

juce::File OverlayLayer::shownFolder (const juce::String& key)
{
    // The getters fall back to the default when the stored folder is gone; the menu still names
    // the stored folder then, so the user sees which one went missing.
    const auto stored = settings::getString (key, {});
    // A relative path is ignored like an unset one, because juce::File expects an absolute path.
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored))
        return juce::File (stored);
    if (key == "presetFolder")
        return settings::presetFolder();
    // The wavetable getter gives nothing while the Music folder does not exist, but the menu names
    // the folder that is the default all the same.
    const auto folder = settings::wavetableFolder();
    return folder != juce::File() ? folder : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

// Serves both folder settings: the key says which one is written, the title names the chooser
// dialog. The folder is captured as it was when the menu was built, and the first item shows its
// path as plain disabled text.
juce::PopupMenu OverlayLayer::buildFolderMenu (const juce::String& title, const juce::String& key,
                                               const juce::File& folder)
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<OverlayLayer> safe (this);
    menu.addItem (folder.getFullPathName(), false, false, nullptr);
    menu.addSeparator();
    menu.addItem ("Choose folder...",
                  [safe, title, key, folder]
                  {
                      if (safe == nullptr)
                          return;
                      safe->chooseFolder (title + " folder", folder,
                                          [key] (const juce::File& chosen)
                                          {
                                              // A cancelled dialog or a folder that does not exist
                                              // leaves the stored setting as it was.
                                              if (chosen != juce::File() && chosen.isDirectory())
                                                  settings::setString (key, chosen.getFullPathName());
                                          });
                  });
    // Disabled for a missing folder, which can occur because shownFolder also names a stored
    // folder that is gone.
    menu.addItem ("Show in Explorer", folder.isDirectory(), false,
                  [safe, folder]
                  {
                      if (safe != nullptr)
                          safe->revealFolder (folder);
                  });
    // An empty value counts as unset, so shownFolder falls back to the default the next time the
    // menu is built.
    menu.addItem ("Reset to default", [key] { settings::setString (key, {}); });
    return menu;
}

//==============================================================================
// The full-area pop-up: built with the editor, placed at its tuned root, spared by presses on
// floating panels

void OverlayLayer::setUpFullAreaPopup()
{
    fullAreaPopup = std::make_unique<FullAreaPopup> (wiring.window);
    // The pop-up asks these questions through callbacks, so it sees the state at the moment of
    // asking and needs no knowledge of the editor's panels.
    fullAreaPopup->blocksPads = [this] { return wiring.padsBlocked(); };
    fullAreaPopup->inFloatingPanel = [this] (const juce::Component& component)
    { return isOnFloatingPanel (component); };
    wiring.host.addChildComponent (*fullAreaPopup);
    // Registered under the same key that placeFullAreaPopup looks up, which is how tuned bounds
    // reach the pop-up.
    registerTuneComponentWithMode (popupRootKey, *fullAreaPopup, 1);
}

// Does nothing before setUpFullAreaPopup has run. Without registered bounds the pop-up keeps the
// ones it has.
void OverlayLayer::placeFullAreaPopup()
{
    if (fullAreaPopup == nullptr)
        return;
    if (const auto* entry = tuneRegistry().find (popupRootKey); entry != nullptr && entry->hasBounds)
        fullAreaPopup->setBounds (entry->bounds);
}

// Tells whether a component belongs to something floating above the pop-up: a visible child of the
// pop-up layer, the scope look panel or a call-out box. Hidden panels do not count, even if the
// component lies inside one.
bool OverlayLayer::isOnFloatingPanel (const juce::Component& component) const
{
    // The pad pop-ups float in their own layer; each is a visible child of it.
    for (auto* panel : wiring.popupLayer.getChildren())
        if (panel->isVisible() && isWithin (component, *panel))
            return true;
    if (wiring.scopeLookPanel.isVisible() && isWithin (component, wiring.scopeLookPanel))
        return true;
    // A call-out box has no fixed place to look in, so the search climbs from the component
    // through its parents, starting with the component itself.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const juce::CallOutBox*> (c) != nullptr && c->isVisible())
            return true;
    return false;
}

// Can be asked before the pop-up exists and then answers false, which also makes
// dismissFullAreaPopup harmless at that stage.
bool OverlayLayer::fullAreaPopupShowing() const
{
    return fullAreaPopup != nullptr && fullAreaPopup->isOpen();
}

void OverlayLayer::dismissFullAreaPopup()
{
    if (fullAreaPopupShowing())
        fullAreaPopup->dismiss();
}

} // namespace shaper::ui
