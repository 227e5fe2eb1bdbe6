#pragma once

#include "editor/SettingsButton.h"
#include "ui/FullAreaPopup.h"
#include "ui/HelpPopup.h"
#include "ui/InfoPopup.h"
#include "ui/SkinPicker.h"
#include "ui/TourOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The pop-ups over the editor: the help pop-up, the guided tour, the early-access notice and the
// release notes, with the first-run sequence that shows the notice, the tour and the notes once
// each, the skin picker, the settings button and menu with its folder menus and their platform
// seams, and the full-area pop-up. Owned by the editor, which puts the pop-ups and the settings
// button into its content (so the layer itself is never shown) and keeps the Escape order; message
// thread only.
class OverlayLayer final : public juce::Component
{
public:
    /** What the pop-ups cover and ask of the rest of the editor. */
    struct Wiring
    {
        /** The component the pop-ups lie in and fill (the editor's content); repainted on a close. */
        juce::Component& host;
        /** The editor has a native window of its own or through an ancestor. */
        std::function<bool()> onScreen;
        /** The tour's hole for a control, by its tune key, in the host's coordinates. */
        std::function<juce::Rectangle<int> (const juce::String&)> elementRect;
        /** Gives a new skin picker its bounds in the host. */
        std::function<void (SkinPicker&)> placeSkinPicker;
        /** The editor window: the full-area pop-up watches the presses in it. */
        juce::Component& window;
        /** The default quality menu lists the processor's "quality" choices. */
        ShaperAudioProcessor& processor;
        /** Shows a menu at a target; the choice comes back while the editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> showMenu;
        /** The settings menu's actions on the rest of the editor. */
        std::function<void()> applyTooltipSetting;
        std::function<void (int)> setUiScreenPercent;
        std::function<void (int)> setUiScalePercent;
        std::function<void()> promptPresetAuthor;
        /** A pop-up now blocks the pads (the full-area pop-up's hit tests follow it). */
        std::function<bool()> padsBlocked;
        /** The floating panels a press may land on without closing the full-area pop-up: the pad
            pop-ups' layer (each visible child) and the scope look panel. */
        juce::Component& popupLayer;
        juce::Component& scopeLookPanel;
    };

    explicit OverlayLayer (Wiring wiring);
    ~OverlayLayer() override;

    /** Adds the four pop-ups to the host, hidden, and wires their closes and the tour's links. */
    void addToHost();
    /** Every pop-up takes the host's whole area. */
    void fillHost();

    HelpPopup& getHelpPopup() noexcept { return helpPopup; }
    InfoPopup& getNoticePopup() noexcept { return noticePopup; }
    InfoPopup& getWhatsNewPopup() noexcept { return whatsNewPopup; }
    TourOverlay& getTourOverlay() noexcept { return tourOverlay; }
    /** The tour, the help or one of the two notices is open. */
    bool anyPopupOpen() const noexcept;

    /** Fills and opens the what's-new panel: the entries since the last seen version, or all. */
    void showWhatsNew (bool sinceLastSeen);
    /** Shows the next start-up notice: 0 none (the sequence is over), 1 the early-access notice,
        2 the tour, 3 the release notes. */
    int showStartupNotices();
    /** Starts the tour unless it was shown once before. */
    void showTourOnce();
    /** Closes the help pop-up, covers the editor with the tour and starts it. */
    void startTour();
    /** Opens the help pop-up over the whole editor. */
    void openHelp();
    /** The frame tick's first-run step: arms once on screen, then shows the next notice on each
        frame without an open pop-up until none is left. */
    void runStartupSequence();
    /** The frame tick's pop-up step: the two info pop-ups' and the help pop-up's Escape polls. */
    void pollPopupCloses();
    /** The first-run sequence was armed on screen / still has a notice to show. */
    bool isStartupShown() const noexcept { return startupShown; }
    bool isStartupPending() const noexcept { return startupPending; }

    /** Opens the skin picker (items from a fresh scan when empty); nothing while one exists. */
    void openSkinPicker (std::vector<SkinPicker::Item> items);
    /** The picker's choose and reveal callbacks. */
    SkinPicker::Host skinPickerHost();
    /** One picker item per scanned skin. */
    static std::vector<SkinPicker::Item> pickerItems();
    /** Deletes the picker once it has hidden itself. */
    void dropHiddenSkinPicker();
    /** Deletes the picker now (the editor's teardown). */
    void closeSkinPicker() { skinPicker.reset(); }
    SkinPicker* getSkinPicker() noexcept { return skinPicker.get(); }

    /** The header's button that opens the settings menu. */
    SettingsButton& getSettingsButton() noexcept { return settingsButton; }
    /** The settings button opens the settings menu and gets its tooltip; the folder seams get their
        platform defaults. */
    void wireSettingsMenu();
    void showSettingsMenu();
    juce::PopupMenu buildSettingsMenu();
    juce::PopupMenu buildFolderMenu (const juce::String& title, const juce::String& key, const juce::File& folder);
    /** The folder a folder menu shows for the key: the stored path when one is set, else the default. */
    static juce::File shownFolder (const juce::String& key);
    /** Sets the process-wide silence threshold from the stored "silenceGateDb" (-100 when above 0). */
    static void applyStoredSilenceGate();
    /** Shows a folder in the system's file browser; tests replace it to record the reveal. */
    void setRevealFolder (std::function<void (const juce::File&)> reveal) { revealFolder = std::move (reveal); }
    /** Asks for a folder (title, start); calls back with the choice, empty when cancelled. */
    void setChooseFolder (
        std::function<void (const juce::String&, const juce::File&, std::function<void (const juce::File&)>)> choose)
    {
        chooseFolder = std::move (choose);
    }

    /** Builds the full-area pop-up into the host, hidden, registered at its tuned root. */
    void setUpFullAreaPopup();
    /** Places the full-area pop-up at its tuned root. */
    void placeFullAreaPopup();
    /** The component is, or lies inside, a visible pad pop-up, the scope look panel or a call-out box. */
    bool isOnFloatingPanel (const juce::Component& component) const;
    FullAreaPopup* getFullAreaPopup() const noexcept { return fullAreaPopup.get(); }
    bool fullAreaPopupShowing() const;
    /** Closes the full-area pop-up and deletes its page; nothing when it is not showing. */
    void dismissFullAreaPopup();
    /** Deletes the full-area pop-up now (the editor's teardown). */
    void closeFullAreaPopup() { fullAreaPopup.reset(); }
    /** Stands another pop-up in for the full-area pop-up, which a skin change repaints afresh. */
    void setFullAreaPopupForTesting (std::unique_ptr<FullAreaPopup> popup) { fullAreaPopup = std::move (popup); }

private:
    Wiring wiring;
    SettingsButton settingsButton{ {} };
    HelpPopup helpPopup;
    TourOverlay tourOverlay;
    InfoPopup noticePopup{ "notice.title", "notice.body", "OK" };
    InfoPopup whatsNewPopup{ "whatsnew.title", "whatsnew.body", "CLOSE" };
    bool startupShown = false;
    bool startupPending = false;
    std::unique_ptr<SkinPicker> skinPicker;
    std::unique_ptr<FullAreaPopup> fullAreaPopup;
    std::function<void (const juce::File&)> revealFolder;
    std::function<void (const juce::String&, const juce::File&, std::function<void (const juce::File&)>)> chooseFolder;

    JUCE_DECLARE_NON_COPYABLE (OverlayLayer)
};

} // namespace shaper::ui
