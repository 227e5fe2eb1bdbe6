#include "editor/DialogHost.h"

#include "editor/FileChoosers.h"
#include "ui/DisplayArea.h"

namespace shaper::ui
{
namespace
{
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

DialogHost::DialogHost (juce::Component& owner, std::function<int()> tooltipDelayMs)
    : host (owner)
    , tooltipDelay (std::move (tooltipDelayMs))
{
}

DialogHost::~DialogHost() = default;

juce::AlertWindow* DialogHost::open (const juce::String& title, const juce::String& message,
                                     const std::vector<Field>& fields, const juce::String& confirm,
                                     const juce::String& cancel, Result onResult,
                                     std::unique_ptr<juce::Component> custom)
{
    // A window needs a display to be placed on; without one (a headless run, or no usable display
    // area) there is no dialog, and the open one stays.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty() || ui::mainDisplayUserArea().isEmpty())
        return nullptr;

    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, &host);
    window->setLookAndFeel (&host.getLookAndFeel()); // the nearest one set on the host or above it
    for (const auto& field : fields)
        window->addTextEditor (field.name, field.text, field.label);
    if (custom != nullptr)
        window->addCustomComponent (custom.get());
    window->addButton (confirm, 1, juce::KeyPress (juce::KeyPress::returnKey));
    if (cancel.isNotEmpty())
        window->addButton (cancel, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->setDescription (message); // what assistive technology reads for the dialog
    DialogTooltips::attach (*window, tooltipDelay ? tooltipDelay() : 0);

    // A dialog opened later replaces this one; a replaced dialog's late result finds it gone and
    // touches nothing, neither the host nor the dialog that replaced it.
    juce::Component::SafePointer<juce::AlertWindow> shown (window.get());
    juce::Component::SafePointer<juce::Component> hostAlive (&host);
    juce::WeakReference<DialogHost> self (this);
    auto* opened = window.get();
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [self, hostAlive, shown, onResult = std::move (onResult)] (int result)
                                 {
                                     if (self == nullptr || hostAlive == nullptr || shown == nullptr ||
                                         self->dialog.get() != shown.getComponent())
                                         return;
                                     // Released first, so that a dialog the result opens stands on
                                     // its own; deleted once its fields have been read.
                                     auto closing = std::move (self->dialog);
                                     auto closingContent = std::move (self->dialogContent);
                                     if (onResult)
                                         onResult (result, *shown.getComponent());
                                     // The closing dialog's window holds the keys; unless the
                                     // result opened another dialog they come back to the host.
                                     if (self != nullptr && hostAlive != nullptr && self->dialog == nullptr &&
                                         hostAlive->isShowing())
                                         hostAlive->grabKeyboardFocus();
                                 }),
                             false);
    dialog = std::move (window);
    dialogContent = std::move (custom);
    return opened;
}

void DialogHost::reclaimKeyboardFocus()
{
    // The window that holds the host takes the focus for itself when it opens and when a
    // dialog's window goes; the keys would then stop short of the host until a click in it.
    if (dialog != nullptr || !host.isShowing() || host.hasKeyboardFocus (true))
        return; // a dialog of the host's own holds the keys while it is open
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool inHoldingWindow =
        focused != nullptr ? focused->isParentOf (&host) : host.getPeer() != nullptr && host.getPeer()->isFocused();
    if (inHoldingWindow)
        host.grabKeyboardFocus();
}

void DialogHost::showNotice (const juce::String& title, const juce::String& message)
{
    open (title, message, {}, "OK", {}, {});
}

void DialogHost::chooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                             std::function<void (const juce::File&)> done) const
{
    (openChooser ? openChooser : launchOpenChooser) (title, start, patterns, std::move (done));
}

void DialogHost::chooseSaveFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                 std::function<void (const juce::File&)> done) const
{
    (saveChooser ? saveChooser : launchSaveChooser) (title, start, patterns, std::move (done));
}

} // namespace shaper::ui
