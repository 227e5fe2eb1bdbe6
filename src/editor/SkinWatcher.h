#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace shaper::ui
{

// Hears the process-wide skin change broadcaster for one editor and re-skins it. Owned by the
// editor, registered at construction and removed at destruction; message thread.
class SkinWatcher final : public juce::ChangeListener
{
public:
    explicit SkinWatcher (std::function<void()> skinChanged)
        : onSkinChanged (std::move (skinChanged))
    {
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (onSkinChanged)
            onSkinChanged();
    }

private:
    std::function<void()> onSkinChanged;
};

} // namespace shaper::ui
