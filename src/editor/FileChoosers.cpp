/*
 * Opens a native file dialog without blocking and passes the result to a callback. The open and
 * save variants differ only in the browser flags they give launchChooser, which adds file
 * selection itself.
 */
#include "editor/FileChoosers.h"

#include <memory>

namespace shaper
{
namespace
{
    void launchChooser (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
                        std::function<void (const juce::File&)> done)
    {
        // Shared between the launch and the completion, which keeps the dialog alive until it ends.
        auto chooser = std::make_shared<juce::FileChooser> (title, start, patterns, true);
        // The call returns before the user has chosen, so whatever done captures must still be
        // valid later. done is called without a check and must not be empty; on cancel, getResult
        // gives it a default File.
        chooser->launchAsync (flags | juce::FileBrowserComponent::canSelectFiles,
                              [chooser, done = std::move (done)] (const juce::FileChooser& finished)
                              { done (finished.getResult()); });
    }
} // namespace

void launchOpenChooser (const juce::String& title, const juce::File& start, const juce::String& patterns,
                        std::function<void (const juce::File&)> done)
{
    launchChooser (title, start, patterns, juce::FileBrowserComponent::openMode, std::move (done));
}

void launchSaveChooser (const juce::String& title, const juce::File& start, const juce::String& patterns,
                        std::function<void (const juce::File&)> done)
{
    launchChooser (title, start, patterns,
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                   std::move (done));
}

} // namespace shaper
