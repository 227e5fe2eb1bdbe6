#pragma once

#include "ui/HelpPopup.h"
#include "ui/InfoPopup.h"
#include "ui/SkinPicker.h"
#include "ui/TourOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace shaper::ui
{

// The pop-ups over the editor: the help pop-up, the guided tour, the early-access notice and the
// release notes, with the first-run sequence that shows the notice, the tour and the notes once
// each, and the skin picker. Owned by the editor, which puts the pop-ups into its content (so the layer
// itself is never shown) and keeps the Escape order; message thread only.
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
        /** Shows a folder in the file manager. */
        std::function<void (const juce::File&)> revealFolder;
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

private:
    Wiring wiring;
    HelpPopup helpPopup;
    TourOverlay tourOverlay;
    InfoPopup noticePopup{ "notice.title", "notice.body", "OK" };
    InfoPopup whatsNewPopup{ "whatsnew.title", "whatsnew.body", "CLOSE" };
    bool startupShown = false;
    bool startupPending = false;
    std::unique_ptr<SkinPicker> skinPicker;

    JUCE_DECLARE_NON_COPYABLE (OverlayLayer)
};

} // namespace shaper::ui
