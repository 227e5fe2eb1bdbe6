/*
 * Runs the dialogs that save presets and grid banks, set the default author and export the current
 * state. A save starts from prefillPresetInfo, becomes text fields in presetInfoFields and is read
 * back by readPresetFields when the dialog answers, so the field keys must agree between the last
 * two. Callbacks that need the bar hold a SafePointer and check it first, as the bar may be gone
 * by then. Saving a preset makes the new file current; exporting or saving a grid bank leaves the
 * current preset as it was.
 */
#include "editor/PresetBar.h"

#include "processor/ShaperAudioProcessor.h"
#include "state/FileNames.h"
#include "state/PresetFiles.h"
#include "state/Settings.h"

#include <memory>

namespace shaper::ui
{
namespace
{
    constexpr const char* presetExtension = ".quorvanelpreset";
    constexpr const char* gridExtension = ".quorvanelgrid";
} // namespace

// Quotes protect commas and stay part of the tag: dark, "a, b", , pad gives the three tags dark,
// "a, b" and pad. Because the quotes are kept, such a tag survives being joined with commas for
// the next dialog and split again. An unclosed quote makes the rest one tag.
juce::StringArray PresetBar::splitTags (const juce::String& text)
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
    // The last tag has no comma after it, so it is collected here.
    take();
    return tags;
}

presets::PresetInfo PresetBar::prefillPresetInfo() const
{
    presets::PresetInfo info;
    info.author = settings::getString ("presetAuthor", {});
    // The absolute-path test comes first because juce::File expects a full path; anything else
    // becomes the empty File, which fails the next check.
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
        // With the default author "Ann", a file by "ann" keeps its pack, while one by "Bob" offers
        // only its description and tags. Without a default author, both pack and author come from
        // the file.
        info.pack = stored.pack;
        if (info.author.isEmpty())
            info.author = stored.author;
    }
    return info;
}

// The name is left out because its starting text differs by dialog; the save prompts insert that
// field at the front.
std::vector<DialogHost::Field> PresetBar::presetInfoFields (const presets::PresetInfo& info)
{
    return { { "author", info.author, "Author" },
             { "pack", info.pack, "Pack (optional)" },
             { "description", info.description, "Description (optional)" },
             { "tags", info.tags.joinIntoString (", "), "Tags, comma separated (optional)" } };
}

presets::PresetInfo PresetBar::readPresetFields (juce::AlertWindow& dialog)
{
    presets::PresetInfo info;
    info.name = dialog.getTextEditorContents ("name").trim();
    info.author = dialog.getTextEditorContents ("author").trim();
    info.pack = dialog.getTextEditorContents ("pack").trim();
    info.description = dialog.getTextEditorContents ("description").trim();
    info.tags = splitTags (dialog.getTextEditorContents ("tags"));
    return info;
}

void PresetBar::promptSavePreset()
{
    auto fields = presetInfoFields (prefillPresetInfo());
    fields.insert (fields.begin(), { "name", currentPresetName.isNotEmpty() ? currentPresetName : "My Preset", {} });
    juce::Component::SafePointer<PresetBar> self (this);
    dialogs.open ("Save preset", "Name your preset:", fields, "SAVE", "CANCEL",
                  [self] (int result, juce::AlertWindow& dialog)
                  {
                      // Reading the fields is static, so it is fine even when the bar is gone. The
                      // typed name goes into the metadata as it is, while the sanitized one names
                      // the file; if nothing usable remains, nothing is saved.
                      const auto info = readPresetFields (dialog);
                      const auto fileName = presets::sanitizeFileName (info.name, {});
                      if (result != 1 || self == nullptr || fileName.isEmpty())
                          return;
                      const auto target = settings::presetFolder().getChildFile (fileName + presetExtension);
                      // A failed write returns before makeCurrent, so the button keeps showing the
                      // previous preset.
                      if (!self->processor.stateCodec().savePresetFile (target, info))
                          return;
                      self->makeCurrent (target);
                  });
}

void PresetBar::promptSaveGrid()
{
    auto fields = presetInfoFields (prefillPresetInfo());
    fields.insert (fields.begin(), { "name", "My Grid Bank", {} });
    juce::Component::SafePointer<PresetBar> self (this);
    dialogs.open ("Save grid bank", "Name this bank of sixteen:", fields, "SAVE", "CANCEL",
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

void PresetBar::promptPresetAuthor()
{
    // The callback touches only the settings and captures nothing, so it needs no guard for the
    // bar's lifetime.
    dialogs.open ("Preset author name",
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

bool PresetBar::exportPreset (const juce::File& file)
{
    // Author, description and the rest come from the current preset, but the name follows the file
    // the user chose.
    auto info = prefillPresetInfo();
    info.name = file.getFileNameWithoutExtension();
    return processor.stateCodec().savePresetFile (file, info);
}

void PresetBar::exportPresetToFile()
{
    const auto name = presets::sanitizeFileName (currentPresetName.isNotEmpty() ? currentPresetName : "My Preset", {});
    const auto initial =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (name + presetExtension);
    juce::Component::SafePointer<PresetBar> self (this);
    dialogs.chooseSaveFile (
        "Export a QUORVANEL preset", initial, juce::String ("*") + presetExtension,
        [self] (const juce::File& chosen)
        {
            if (self == nullptr || chosen == juce::File())
                return;
            // A missing or different extension is replaced, so "Lead" and "Lead.txt" both become
            // "Lead.quorvanelpreset" and the library can recognise the file.
            const auto target =
                chosen.hasFileExtension (presetExtension) ? chosen : chosen.withFileExtension (presetExtension);
            if (self->exportPreset (target))
                self->dialogs.showNotice ("Preset exported", target.getFileName() + "\n\nSaved where you chose.");
            else
                self->dialogs.showNotice ("Export failed", "Couldn't write " + target.getFileName() +
                                                               ". Check that the folder is writable.");
        });
}

} // namespace shaper::ui
