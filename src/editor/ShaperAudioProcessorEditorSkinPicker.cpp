/*
 * Opens the skin picker over the editor's content, fills it with the scanned skins and frees it
 * again once it is hidden. A choice is stored in the settings and then selected in the skin
 * library. The callbacks that need the editor hold a SafePointer, because they may run after it is
 * gone. skinPicker holds at most one picker, and openSkinPicker does nothing while one exists,
 * hidden or not.
 */
#include "editor/ShaperAudioProcessorEditor.h"
#include "state/Settings.h"
#include "ui/skin/SkinLibrary.h"

#include <algorithm>

namespace shaper
{
namespace
{
    constexpr int pickerBottomLimit = 938;
    constexpr int pickerRightEdge = 905;
    constexpr int pickerGapBelowButton = 6;
    constexpr int smallestDockedPickerHeight = 120;
} // namespace

ui::SkinPicker::Host ShaperAudioProcessorEditor::skinPickerHost()
{
    ui::SkinPicker::Host host;
    host.onChoose = [] (const juce::String& name)
    {
        settings::setString ("skin", name);
        ui::skin::select (name);
    };
    host.onReveal = [safe = juce::Component::SafePointer<ShaperAudioProcessorEditor> (this)]
    {
        if (safe == nullptr)
            return;
        const auto folder = ui::skin::userSkinsFolder();
        if (!folder.isDirectory())
            folder.createDirectory(); // a failure leaves the browser to show what it can
        safe->revealFolder (folder);
    };
    return host;
}

std::vector<ui::SkinPicker::Item> ShaperAudioProcessorEditor::pickerItems()
{
    std::vector<ui::SkinPicker::Item> items;
    for (const auto& entry : ui::skin::scan())
        items.push_back ({ entry.name, entry.collection, entry.family });
    return items;
}

void ShaperAudioProcessorEditor::dropHiddenSkinPicker()
{
    // Visibility is checked again because this runs from a posted message: a picker that is
    // showing by then must stay.
    if (skinPicker != nullptr && !skinPicker->isVisible())
        skinPicker.reset();
}

void ShaperAudioProcessorEditor::openSkinPicker (std::vector<ui::SkinPicker::Item> items)
{
    if (skinPicker != nullptr)
        return;

    auto host = skinPickerHost();
    // Deleted on a later message: the picker calls this from inside its own handlers.
    host.onClose = [safe = juce::Component::SafePointer<ShaperAudioProcessorEditor> (this)]
    {
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    safe->dropHiddenSkinPicker();
            });
    };
    // An empty list asks for a fresh scan; a caller that already has the items saves it.
    if (items.empty())
        items = pickerItems();

    skinPicker = std::make_unique<ui::SkinPicker> (std::move (items), ui::skin::currentName(), std::move (host));
    auto& picker = *skinPicker;

    const auto outPanel = elementRectForKey ("panel_OUT");
    if (!outPanel.isEmpty())
    {
        const auto y = outPanel.getY();
        auto height = std::min (pickerBottomLimit - y, picker.getHeight());
        if (!outGain.getBounds().isEmpty())
        {
            const auto sliderBottom = content.getLocalArea (&outGain, outGain.getLocalBounds()).getBottom();
            // Ends the picker 2 pixels above the slider's text box. With the slider's bottom at
            // 800, a text box of 20 and y at 400, the limit is 378; a limit below 120 is raised to
            // 120, and the bottom limit still caps the result.
            const auto limit = sliderBottom - outGain.getTextBoxHeight() - 2 - y;
            height = std::min (pickerBottomLimit - y, std::max (smallestDockedPickerHeight, limit));
        }
        picker.setBounds (outPanel.getX(), y, outPanel.getWidth(), height);
    }
    else
    {
        const auto button = content.getLocalArea (&settingsButton, settingsButton.getLocalBounds());
        const auto y = button.getBottom() + pickerGapBelowButton;
        // Without an OUT panel the picker hangs below the settings button, its right side on the
        // fixed edge.
        picker.setBounds (pickerRightEdge - picker.getWidth(), y, picker.getWidth(),
                          std::min (pickerBottomLimit - y, picker.getHeight()));
    }

    picker.setAlwaysOnTop (true);
    picker.setVisible (true);
    content.addAndMakeVisible (picker);
    picker.toFront (true);
}

} // namespace shaper
