#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace shaper::ui
{

// The editor's one open dialog or notice: a dialog opened later replaces the open one, and a
// replaced dialog's late result touches nothing. Owned by the editor, which it is opened over and
// whose look-and-feel it takes; the preset bar and the editor's notices share it. Message thread.
class DialogHost
{
public:
    /** One text field of a dialog: its name, initial text and label (no label when empty). */
    struct Field
    {
        juce::String name, text, label;
    };
    /** A dialog's result with the dialog, still open, for reading its fields. */
    using Result = std::function<void (int result, juce::AlertWindow& dialog)>;
    /** Asks for a file (title, start, patterns) and calls back with the choice, empty when cancelled. */
    using FileChooser =
        std::function<void (const juce::String& title, const juce::File& start, const juce::String& patterns,
                            std::function<void (const juce::File&)> done)>;

    /** host: the component the dialogs open over and hand the keys back to; tooltipDelayMs: the
        delay of the dialogs' own tooltips, read at each opening. */
    DialogHost (juce::Component& host, std::function<int()> tooltipDelayMs);
    ~DialogHost();

    /** Opens the one dialog, deleting the open one: title, message, no icon, the host's
        look-and-feel; the fields in order, then the custom component (owned with the dialog), then the
        buttons confirm (1, Return) and, unless empty, cancel (0, Escape). The result reaches
        onResult only while this dialog is still the open one, and the dialog is deleted after it
        whatever the result. Null, and nothing replaced, without a display. */
    juce::AlertWindow* open (const juce::String& title, const juce::String& message, const std::vector<Field>& fields,
                             const juce::String& confirm, const juce::String& cancel, Result onResult,
                             std::unique_ptr<juce::Component> custom = {});
    /** Shows a non-blocking notice with an "OK" button (Return), owned until closed or replaced. */
    void showNotice (const juce::String& title, const juce::String& message);
    /** The open dialog, null when none. */
    juce::Component* getOpenDialog() const noexcept { return dialog.get(); }
    /** Takes the keyboard focus for the host when it lies on the window that holds it (or nowhere
        while that window has the system's focus), as after the window opens or a chooser's window
        went; run on every frame. A closing dialog hands the focus back itself. */
    void reclaimKeyboardFocus();

    /** Asks for a file to open with the chooser set, else with the system's chooser (asynchronous). */
    void chooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                     std::function<void (const juce::File&)> done) const;
    /** Asks for a file to save (the initial file as start) with the chooser set, else with the
        system's chooser (asynchronous), which confirms an existing file before choosing it. */
    void chooseSaveFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                         std::function<void (const juce::File&)> done) const;
    /** Replaces the chooser of files to open (tests answer through it); empty: the system's again. */
    void setFileChooser (FileChooser chooser) { openChooser = std::move (chooser); }
    /** Replaces the chooser of files to save; empty: the system's again. */
    void setSaveChooser (FileChooser chooser) { saveChooser = std::move (chooser); }

private:
    juce::Component& host;
    std::function<int()> tooltipDelay;
    std::unique_ptr<juce::Component> dialog;
    std::unique_ptr<juce::Component> dialogContent; // the open dialog's custom component
    FileChooser openChooser, saveChooser;           // empty: the system's

    JUCE_DECLARE_WEAK_REFERENCEABLE (DialogHost)
    JUCE_DECLARE_NON_COPYABLE (DialogHost)
};

} // namespace shaper::ui
