#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/FileChoosers.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/FileNames.h"
#include "state/PresetFiles.h"
#include "state/Settings.h"
#include "ui/DisplayArea.h"

#include <memory>

namespace shaper
{
namespace
{
    constexpr const char* presetExtension = ".quorvanelpreset";
    constexpr const char* gridExtension = ".quorvanelgrid";

    // The tooltips of a dialog's buttons and fields. A dialog is a window of its own, and a tooltip
    // window serves only the window it lies in, so the editor's one never shows them. Made with the
    // dialog and deleted with it.
    class DialogTooltips final : private juce::ComponentListener
    {
    public:
        static void attach (juce::Component& dialog, int delayMs) { new DialogTooltips (dialog, delayMs); }

    private:
        DialogTooltips (juce::Component& shownDialog, int delayMs)
            : dialog (shownDialog)
            , tips (&shownDialog, delayMs)
        {
            dialog.addComponentListener (this);
        }

        void componentBeingDeleted (juce::Component&) override
        {
            dialog.removeComponentListener (this);
            delete this;
        }

        juce::Component& dialog;
        juce::TooltipWindow tips;
    };

} // namespace

juce::AlertWindow* ShaperAudioProcessorEditor::openDialog (const juce::String& title, const juce::String& message,
                                                           const std::vector<DialogField>& fields,
                                                           const juce::String& confirm, const juce::String& cancel,
                                                           DialogResult onResult,
                                                           std::unique_ptr<juce::Component> custom)
{
    // A window needs a display to be placed on; without one (a headless run, or no usable display
    // area) there is no dialog, and the open one stays.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty() || ui::mainDisplayUserArea().isEmpty())
        return nullptr;

    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, this);
    window->setLookAndFeel (&getLookAndFeel()); // the nearest one set on the editor or above it
    for (const auto& field : fields)
        window->addTextEditor (field.name, field.text, field.label);
    if (custom != nullptr)
        window->addCustomComponent (custom.get());
    window->addButton (confirm, 1, juce::KeyPress (juce::KeyPress::returnKey));
    if (cancel.isNotEmpty())
        window->addButton (cancel, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->setDescription (message); // what assistive technology reads for the dialog
    DialogTooltips::attach (*window, tooltipDelayMs);

    // A dialog opened later replaces this one; a replaced dialog's late result finds it gone and
    // touches nothing, neither the editor nor the dialog that replaced it.
    juce::Component::SafePointer<juce::AlertWindow> shown (window.get());
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    auto* opened = window.get();
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [self, shown, onResult = std::move (onResult)] (int result)
                                 {
                                     if (self == nullptr || shown == nullptr ||
                                         self->alertWindow.get() != shown.getComponent())
                                         return;
                                     // Released first, so that a dialog the result opens stands on
                                     // its own; deleted once its fields have been read.
                                     auto closing = std::move (self->alertWindow);
                                     auto closingContent = std::move (self->dialogContent);
                                     if (onResult)
                                         onResult (result, *shown.getComponent());
                                     // The closing dialog's window holds the keys; unless the
                                     // result opened another dialog they come back to the editor.
                                     if (self != nullptr && self->alertWindow == nullptr && self->isShowing())
                                         self->grabKeyboardFocus();
                                 }),
                             false);
    alertWindow = std::move (window);
    dialogContent = std::move (custom);
    return opened;
}

void ShaperAudioProcessorEditor::reclaimKeyboardFocus()
{
    // The window that holds the editor takes the focus for itself when it opens and when a
    // dialog's window goes; the keys would then stop short of the editor until a click in it.
    if (alertWindow != nullptr || !isShowing() || hasKeyboardFocus (true))
        return; // a dialog of the editor's own holds the keys while it is open
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool inHoldingWindow =
        focused != nullptr ? focused->isParentOf (this) : getPeer() != nullptr && getPeer()->isFocused();
    if (inHoldingWindow)
        grabKeyboardFocus();
}

void ShaperAudioProcessorEditor::showNotice (const juce::String& title, const juce::String& message)
{
    openDialog (title, message, {}, "OK", {}, {});
}

juce::StringArray ShaperAudioProcessorEditor::splitTags (const juce::String& text)
{
    juce::StringArray tags;
    juce::String piece;
    bool quoted = false;
    const auto take = [&tags, &piece]
    {
        if (piece.trim().isNotEmpty())
            tags.add (piece.trim());
        piece.clear();
    };
    for (const auto character : text)
    {
        if (character == '"')
            quoted = !quoted;
        if (character == ',' && !quoted)
            take();
        else
            piece += juce::String::charToString (character);
    }
    take();
    return tags;
}

presets::PresetInfo ShaperAudioProcessorEditor::prefillPresetInfo() const
{
    presets::PresetInfo info;
    info.author = settings::getString ("presetAuthor", {});
    const juce::File current (currentPresetPath.isNotEmpty() && juce::File::isAbsolutePath (currentPresetPath)
                                  ? juce::File (currentPresetPath)
                                  : juce::File());
    if (!current.existsAsFile())
        return info;
    const auto stored = presets::readPresetInfo (current);
    info.description = stored.description;
    info.tags = stored.tags;
    // Someone else's preset saved under one's own name starts without their pack.
    if (info.author.isEmpty() || info.author.equalsIgnoreCase (stored.author))
    {
        info.pack = stored.pack;
        if (info.author.isEmpty())
            info.author = stored.author;
    }
    return info;
}

std::vector<ShaperAudioProcessorEditor::DialogField>
ShaperAudioProcessorEditor::presetInfoFields (const presets::PresetInfo& info)
{
    return { { "author", info.author, "Author" },
             { "pack", info.pack, "Pack (optional)" },
             { "description", info.description, "Description (optional)" },
             { "tags", info.tags.joinIntoString (", "), "Tags, comma separated (optional)" } };
}

presets::PresetInfo ShaperAudioProcessorEditor::readPresetFields (juce::AlertWindow& dialog)
{
    presets::PresetInfo info;
    info.name = dialog.getTextEditorContents ("name").trim();
    info.author = dialog.getTextEditorContents ("author").trim();
    info.pack = dialog.getTextEditorContents ("pack").trim();
    info.description = dialog.getTextEditorContents ("description").trim();
    info.tags = splitTags (dialog.getTextEditorContents ("tags"));
    return info;
}

void ShaperAudioProcessorEditor::promptSavePreset()
{
    auto fields = presetInfoFields (prefillPresetInfo());
    fields.insert (fields.begin(), { "name", currentPresetName.isNotEmpty() ? currentPresetName : "My Preset", {} });
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    openDialog ("Save preset", "Name your preset:", fields, "SAVE", "CANCEL",
                [self] (int result, juce::AlertWindow& dialog)
                {
                    const auto info = readPresetFields (dialog);
                    const auto fileName = presets::sanitizeFileName (info.name, {});
                    if (result != 1 || self == nullptr || fileName.isEmpty())
                        return;
                    const auto target = settings::presetFolder().getChildFile (fileName + presetExtension);
                    if (!self->processor.stateCodec().savePresetFile (target, info))
                        return;
                    self->currentPresetName = target.getFileNameWithoutExtension();
                    self->currentPresetPath = target.getFullPathName();
                    self->refreshPresetButton();
                });
}

void ShaperAudioProcessorEditor::promptSaveGrid()
{
    auto fields = presetInfoFields (prefillPresetInfo());
    fields.insert (fields.begin(), { "name", "My Grid Bank", {} });
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    openDialog ("Save grid bank", "Name this bank of sixteen:", fields, "SAVE", "CANCEL",
                [self] (int result, juce::AlertWindow& dialog)
                {
                    const auto info = readPresetFields (dialog);
                    const auto fileName = presets::sanitizeFileName (info.name, {});
                    if (result != 1 || self == nullptr || fileName.isEmpty())
                        return;
                    // The morph cells and editor preferences travel with a bank; pools and sources
                    // stay behind. The folder is made first; a failure writes nothing.
                    const auto folder = settings::presetFolder().getChildFile ("Grids");
                    self->processor.stateCodec().saveGridBankFile (folder.getChildFile (fileName + gridExtension),
                                                                   info);
                });
}

void ShaperAudioProcessorEditor::promptPresetAuthor()
{
    openDialog ("Preset author name",
                "The name every save dialog fills in as the author. Kept on this computer only; each save can "
                "still change it.",
                { { "author", settings::getString ("presetAuthor", {}), "Author" } }, "OK", "CANCEL",
                [] (int result, juce::AlertWindow& dialog)
                {
                    const auto author = dialog.getTextEditorContents ("author").trim();
                    if (result == 1)
                        settings::setString ("presetAuthor", author); // empty removes the key
                });
}

bool ShaperAudioProcessorEditor::exportPreset (const juce::File& file)
{
    auto info = prefillPresetInfo();
    info.name = file.getFileNameWithoutExtension();
    return processor.stateCodec().savePresetFile (file, info);
}

void ShaperAudioProcessorEditor::exportPresetToFile()
{
    const auto name = presets::sanitizeFileName (currentPresetName.isNotEmpty() ? currentPresetName : "My Preset", {});
    const auto initial =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (name + presetExtension);
    juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
    const auto choose = chooseSaveFile ? chooseSaveFile : launchSaveChooser;
    choose ("Export a QUORVANEL preset", initial, juce::String ("*") + presetExtension,
            [self] (const juce::File& chosen)
            {
                if (self == nullptr || chosen == juce::File())
                    return;
                const auto target =
                    chosen.hasFileExtension (presetExtension) ? chosen : chosen.withFileExtension (presetExtension);
                if (self->exportPreset (target))
                    self->showWavetableNotice ("Preset exported", target.getFileName() + "\n\nSaved where you chose.");
                else
                    self->showWavetableNotice ("Export failed", "Couldn't write " + target.getFileName() +
                                                                    ". Check that the folder is writable.");
            });
}

} // namespace shaper
