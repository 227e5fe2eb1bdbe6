/*
 * Runs the editor's help, tour and notice popups and decides which of them appear at startup.
 * runStartupSequence is made to be called repeatedly: it waits until the editor is on screen, then
 * shows one item at a time and moves on when no popup is open. What has been shown is remembered
 * in the settings, so an item does not come back in a later session.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "state/Settings.h"
#include "ui/help/WhatsNew.h"

namespace shaper
{
namespace
{
    constexpr const char* noticeShownKey = "earlyAccessNoticeShown";
    constexpr const char* tourShownKey = "tourShown";
    constexpr const char* lastSeenKey = "lastSeenVersion";

    std::vector<ui::InfoPopup::Line> noticeLines()
    {
        return { { ui::InfoPopup::text,
                   "We will do our best to ensure updates do not break or change the sound of your "
                   "presets and sessions, and it might happen as we solidify into v1.0." },
                 { ui::InfoPopup::text, "Enjoy QUORVANEL and thank you for the support!" },
                 { ui::InfoPopup::signOff, "Sincerely," },
                 { ui::InfoPopup::strongSignOff, "Harrow Teland" } };
    }
} // namespace

void ShaperAudioProcessorEditor::wirePopups()
{
    // The popups keep these callbacks, so each one tests that the editor still exists before using
    // it.
    const SafePointer<ShaperAudioProcessorEditor> self (this);
    auto repaintEditor = [self]
    {
        if (self != nullptr)
            self->content.repaint();
    };
    helpPopup.onClose = repaintEditor;
    noticePopup.onClose = repaintEditor;
    whatsNewPopup.onClose = repaintEditor;
    tourOverlay.onClose = repaintEditor;
    tourOverlay.onOpenReference = [self]
    {
        if (self != nullptr)
            self->openHelp();
    };
    // Gives the tour the place of the element it points at, looked up on each call; an empty
    // rectangle is returned once the editor is gone.
    tourOverlay.rectForId = [self] (const juce::String& id)
    { return self != nullptr ? self->elementRectForKey (id) : juce::Rectangle<int>(); };
}

void ShaperAudioProcessorEditor::openHelp()
{
    helpPopup.setBounds (content.getLocalBounds());
    helpPopup.open();
}

// Closes the help first, because the tour can be started from there and would otherwise share the
// screen with it.
void ShaperAudioProcessorEditor::startTour()
{
    helpPopup.close();
    tourOverlay.setBounds (content.getLocalBounds());
    tourOverlay.start();
}

void ShaperAudioProcessorEditor::showTourOnce()
{
    if (settings::getBool (tourShownKey, false))
        return;
    // Stored before the tour starts, so it counts as shown even if the user leaves it at once.
    settings::setBool (tourShownKey, true);
    startTour();
}

// Lists the entries between the last seen version and the current one, or passes no last version
// if sinceLastSeen is false. It does not update the stored version; showStartupNotices does that.
void ShaperAudioProcessorEditor::showWhatsNew (bool sinceLastSeen)
{
    const auto last = sinceLastSeen ? settings::getString (lastSeenKey, {}) : juce::String();
    std::vector<ui::InfoPopup::Line> lines;
    for (const auto& entry : ui::filterWhatsNew (ui::parseWhatsNew (ui::whatsNewText()), last, ui::currentVersion))
    {
        lines.push_back ({ ui::InfoPopup::heading, "Version " + entry.version });
        for (const auto& bullet : entry.bullets)
            lines.push_back ({ ui::InfoPopup::bullet, bullet });
    }
    // Keeps the popup from opening blank when no entry passes the filter.
    if (lines.empty())
        lines.push_back ({ ui::InfoPopup::text, "Nothing new to report yet." });
    helpPopup.close();
    whatsNewPopup.setContent ("What's New in QUORVANEL " + juce::String (ui::currentVersion), std::move (lines));
    whatsNewPopup.setFillMode (false);
    whatsNewPopup.setBounds (content.getLocalBounds());
    whatsNewPopup.show();
}

// Shows at most one item per call and returns which: 1 for the notice, 2 for the tour, 3 for the
// version news, 0 if nothing is left. The caller repeats it until it gets 0.
int ShaperAudioProcessorEditor::showStartupNotices()
{
    if (!settings::getBool (noticeShownKey, false))
    {
        settings::setBool (noticeShownKey, true);
        // On the first run the current version counts as seen, so a new user is not shown its news
        // right after the notice and the tour.
        settings::setString (lastSeenKey, ui::currentVersion);
        helpPopup.close();
        noticePopup.setFillMode (true);
        noticePopup.setContent ("Early Access Notice", noticeLines());
        noticePopup.setBounds (content.getLocalBounds());
        noticePopup.show();
        return 1;
    }
    if (!settings::getBool (tourShownKey, false))
    {
        settings::setBool (tourShownKey, true);
        startTour();
        // If the overlay did not open, the check goes on to the version news in the same call.
        if (tourOverlay.isOpen())
            return 2;
    }
    const auto last = settings::getString (lastSeenKey, {});
    if (last != ui::currentVersion)
    {
        const bool anyNew =
            !ui::filterWhatsNew (ui::parseWhatsNew (ui::whatsNewText()), last, ui::currentVersion).empty();
        if (anyNew)
            showWhatsNew (true);
        // Has to follow showWhatsNew, which reads the old value to choose its entries. It is
        // stored even without news, so the filter does not run again for this version.
        settings::setString (lastSeenKey, ui::currentVersion);
        if (anyNew)
            return 3;
    }
    return 0;
}

bool ShaperAudioProcessorEditor::editorOnScreen() const
{
    return getPeer() != nullptr;
}

void ShaperAudioProcessorEditor::runStartupSequence()
{
    if (!tickState.startupShown && editorOnScreen())
    {
        tickState.startupShown = true;
        tickState.startupPending = true;
    }
    // The order of the tests matters: while a popup is open, showStartupNotices is not called, so
    // the next item waits for the present one to close. The sequence ends at the first call that
    // returns 0.
    if (tickState.startupPending && !anyPopupOpen() && showStartupNotices() == 0)
        tickState.startupPending = false;
}

void ShaperAudioProcessorEditor::pollPopupCloses()
{
    noticePopup.pollClose();
    whatsNewPopup.pollClose();
    helpPopup.pollClose();
}

} // namespace shaper
