#include "ui/CallOutLaunch.h"

namespace shaper::ui
{
namespace
{
    // The box and its content for a parent off screen, owned by the modal manager from the start
    // until the box's modal state ends; message thread.
    class OffScreenCallOut final : public juce::ModalComponentManager::Callback
    {
    public:
        OffScreenCallOut (std::unique_ptr<juce::Component> ownedContent, juce::Rectangle<int> area,
                          juce::Component& parent)
            : content (std::move (ownedContent))
            , box (*content, area, &parent)
        {
            box.setVisible (true);
            box.enterModalState (false, this);
        }

        void modalStateFinished (int) override {}

        juce::CallOutBox& callOut() noexcept { return box; }

    private:
        std::unique_ptr<juce::Component> content;
        juce::CallOutBox box;
    };
} // namespace

juce::CallOutBox& launchCallOutBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                    juce::Component& parent)
{
    if (parent.isShowing())
        return juce::CallOutBox::launchAsynchronously (std::move (content), area, &parent);
    return (new OffScreenCallOut (std::move (content), area, parent))->callOut();
}

} // namespace shaper::ui
