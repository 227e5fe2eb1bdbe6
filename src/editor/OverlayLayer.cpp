#include "editor/OverlayLayer.h"

#include "state/Settings.h"
#include "ui/help/WhatsNew.h"
#include "ui/skin/SkinLibrary.h"

namespace shaper::ui
{
namespace
{
    constexpr const char* noticeShownKey = "earlyAccessNoticeShown";
    constexpr const char* tourShownKey = "tourShown";
    constexpr const char* lastSeenKey = "lastSeenVersion";

    std::vector<InfoPopup::Line> noticeLines()
    {
        return { { InfoPopup::text, "We will do our best to ensure updates do not break or change the sound of your "
                                    "presets and sessions, and it might happen as we solidify into v1.0." },
                 { InfoPopup::text, "Enjoy QUORVANEL and thank you for the support!" },
                 { InfoPopup::signOff, "Sincerely," },
                 { InfoPopup::strongSignOff, "Harrow Teland" } };
    }
} // namespace

OverlayLayer::OverlayLayer (Wiring toldParts)
    : wiring (std::move (toldParts))
{
}

OverlayLayer::~OverlayLayer() = default;

void OverlayLayer::addToHost()
{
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

void OverlayLayer::fillHost()
{
    const auto whole = wiring.host.getLocalBounds();
    for (juce::Component* popup : { (juce::Component*) &helpPopup, (juce::Component*) &tourOverlay,
                                    (juce::Component*) &noticePopup, (juce::Component*) &whatsNewPopup })
        popup->setBounds (whole);
}

bool OverlayLayer::anyPopupOpen() const noexcept
{
    return tourOverlay.isOpen() || helpPopup.isOpen() || noticePopup.isOpen() || whatsNewPopup.isOpen();
}

void OverlayLayer::openHelp()
{
    helpPopup.setBounds (wiring.host.getLocalBounds());
    helpPopup.open();
}

void OverlayLayer::startTour()
{
    helpPopup.close();
    tourOverlay.setBounds (wiring.host.getLocalBounds());
    tourOverlay.start();
}

void OverlayLayer::showTourOnce()
{
    if (settings::getBool (tourShownKey, false))
        return;
    settings::setBool (tourShownKey, true);
    startTour();
}

void OverlayLayer::showWhatsNew (bool sinceLastSeen)
{
    const auto last = sinceLastSeen ? settings::getString (lastSeenKey, {}) : juce::String();
    std::vector<InfoPopup::Line> lines;
    for (const auto& entry : ui::filterWhatsNew (ui::parseWhatsNew (ui::whatsNewText()), last, ui::currentVersion))
    {
        lines.push_back ({ InfoPopup::heading, "Version " + entry.version });
        for (const auto& bullet : entry.bullets)
            lines.push_back ({ InfoPopup::bullet, bullet });
    }
    if (lines.empty())
        lines.push_back ({ InfoPopup::text, "Nothing new to report yet." });
    helpPopup.close();
    whatsNewPopup.setContent ("What's New in QUORVANEL " + juce::String (ui::currentVersion), std::move (lines));
    whatsNewPopup.setFillMode (false);
    whatsNewPopup.setBounds (wiring.host.getLocalBounds());
    whatsNewPopup.show();
}

int OverlayLayer::showStartupNotices()
{
    if (!settings::getBool (noticeShownKey, false))
    {
        settings::setBool (noticeShownKey, true);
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
        settings::setString (lastSeenKey, ui::currentVersion);
        if (anyNew)
            return 3;
    }
    return 0;
}

void OverlayLayer::runStartupSequence()
{
    if (!startupShown && wiring.onScreen())
    {
        startupShown = true;
        startupPending = true;
    }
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
    host.onChoose = [] (const juce::String& name)
    {
        settings::setString ("skin", name);
        skin::select (name);
    };
    host.onReveal = [safe = juce::Component::SafePointer<OverlayLayer> (this)]
    {
        if (safe == nullptr)
            return;
        const auto folder = skin::userSkinsFolder();
        if (!folder.isDirectory())
            folder.createDirectory(); // a failure leaves the browser to show what it can
        safe->wiring.revealFolder (folder);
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
    if (skinPicker != nullptr && !skinPicker->isVisible())
        skinPicker.reset();
}

void OverlayLayer::openSkinPicker (std::vector<SkinPicker::Item> items)
{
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
    if (items.empty())
        items = pickerItems();

    skinPicker = std::make_unique<SkinPicker> (std::move (items), skin::currentName(), std::move (host));
    auto& picker = *skinPicker;

    wiring.placeSkinPicker (picker);
    picker.setAlwaysOnTop (true);
    picker.setVisible (true);
    wiring.host.addAndMakeVisible (picker);
    picker.toFront (true);
}

} // namespace shaper::ui
