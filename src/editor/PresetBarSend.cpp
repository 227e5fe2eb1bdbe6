// Sending the current state as a preset to the makers' service: the send dialog, the temporary
// preset file, the sending thread's start and its outcome on the message thread.

#include "editor/PresetBar.h"

#include "state/FileNames.h"
#include "state/Settings.h"
#include "ui/help/TooltipTable.h"

namespace shaper::ui
{
namespace
{
    constexpr const char* presetExtension = ".quorvanelpreset";
    constexpr const char* submitPath = "/api/preset-submit";
    // Where sends go unless "presetSubmitUrl" names another service; the address is the makers'
    // to fill in for a release, and this one resolves nowhere until then.
    constexpr const char* builtInSubmitAddress = "https://presets.harrowteland.invalid";

    void setButtonTooltip (juce::AlertWindow& dialog, const juce::String& text, const juce::String& tooltip)
    {
        for (auto* child : dialog.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child);
                button != nullptr && button->getButtonText() == text)
                button->setTooltip (tooltip);
    }
} // namespace

PresetBar::~PresetBar()
{
    cancelSend();
}

void PresetBar::cancelSend()
{
    if (presetSendThread != nullptr)
        presetSendThread->cancelAndStop (12000);
}

juce::String PresetBar::presetSubmitEndpoint()
{
    auto address = settings::getString ("presetSubmitUrl", {}).trim();
    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);
    return (address.isNotEmpty() ? address : juce::String (builtInSubmitAddress)) + submitPath;
}

PresetBar::PreparedPreset PresetBar::preparePresetBytes()
{
    PreparedPreset prepared;
    prepared.name = currentPresetName.isNotEmpty() ? currentPresetName : juce::String ("Untitled preset");
    prepared.fileName = presets::sanitizeFileName (prepared.name, "preset") + presetExtension;

    // A folder of its own, gone again before this returns whatever happened in it.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quorvanel-send-" + juce::Uuid().toDashedString());
    const auto file = folder.getChildFile (prepared.fileName);
    if (exportPreset (file) && !file.loadFileAsData (prepared.bytes))
        prepared.bytes.reset();
    folder.deleteRecursively();
    return prepared;
}

juce::String PresetBar::sendDialogMessage (const juce::String& presetName, size_t bytes)
{
    return "Preset: " + presetName + "  (" + juce::String ((double) bytes / 1024.0, 1) +
           " KB)\n\nWhat will be sent: the preset file (it includes the creator name from your Settings, if you "
           "set one), the name above, the plugin version, and the note and email you type below, both optional.\n"
           "Nothing else is sent: no identifier of this computer, no other files and no settings.";
}

void PresetBar::promptSendPreset()
{
    if (presetSendThread != nullptr && presetSendThread->isThreadRunning())
    {
        dialogs.showNotice ("Send preset", "A preset is still being sent. Try again in a moment.");
        return;
    }
    auto prepared = preparePresetBytes();
    if (prepared.bytes.isEmpty())
    {
        dialogs.showNotice ("Send preset", "Couldn't prepare the preset. Use Export and email it to us.");
        return;
    }

    const auto message = sendDialogMessage (prepared.name, prepared.bytes.getSize());
    auto shared = std::make_shared<const PreparedPreset> (std::move (prepared));
    juce::Component::SafePointer<PresetBar> self (this);
    auto* dialog =
        dialogs.open ("Send preset to Harrow Teland", message,
                      { { "note", {}, "Note (optional)" }, { "email", {}, "Your email (optional)" } }, "SEND", "CANCEL",
                      [self, shared] (int result, juce::AlertWindow& shown)
                      {
                          if (self == nullptr || result != 1)
                              return;
                          const auto note = shown.getTextEditorContents ("note").trim();
                          const auto email = shown.getTextEditorContents ("email").trim();
                          self->startPresetSend (presetsubmit::buildPayload (
                              shared->bytes, shared->fileName, shared->name, note, email, presetsubmit::pluginVersion));
                      });
    if (dialog == nullptr)
        return;
    setButtonTooltip (*dialog, "SEND", ui::tooltipText ("presetSend.tooltip"));
    setButtonTooltip (*dialog, "CANCEL", ui::tooltipText ("presetSendCancel.tooltip"));
}

void PresetBar::startPresetSend (presetsubmit::Payload payload)
{
    // Taken here, on the message thread; the sending thread only carries it into the posted call.
    juce::Component::SafePointer<PresetBar> self (this);
    auto completion = [self] (const presetsubmit::Result& result)
    {
        const bool ok = result.ok;
        juce::MessageManager::callAsync (
            [self, ok]
            {
                if (self != nullptr)
                    self->finishPresetSend (ok);
            });
    };
    presetSendThread.reset(); // a finished sender is joined before the next one starts
    presetSendThread =
        std::make_unique<presetsubmit::Sender> (presetSubmitEndpoint(), std::move (payload), std::move (completion));
    presetSendThread->startThread();
}

void PresetBar::finishPresetSend (bool ok)
{
    if (presetSendThread != nullptr)
    {
        // It is returning from its run; joined before it goes.
        presetSendThread->stopThread (2000);
        presetSendThread.reset();
    }
    if (ok)
        dialogs.showNotice ("Preset sent", juce::CharPointer_UTF8 ("Sent \xe2\x80\x94 thank you"));
    else
        dialogs.showNotice ("Send failed",
                            juce::CharPointer_UTF8 (
                                "Couldn't send \xe2\x80\x94 check your connection, or use Export and email it to us"));
}

} // namespace shaper::ui
