#pragma once

#include "zemra/Services.h"

namespace shaper::ui
{

// The XY controls' view of this application: layout and type overrides from the tune registry,
// the paint scope of tuned texts, the help table's key names, the editor's Escape latch and click
// chain, the skin's caption contrast and the editor's cursor lock. One process-wide instance,
// installed by installXYControlServices; message thread only.
class XYControlServices final : public zemra::Services
{
public:
    juce::String tunedText (juce::Graphics& g, const char* key, juce::Rectangle<float> bounds,
                            const juce::String& defaultText, float defaultHeight, int styleFlags,
                            zemra::TextFit fit) override;
    juce::Font tunedFont (const char* key, float defaultHeight, int styleFlags) override;
    juce::Rectangle<float> tunedBounds (const char* key, juce::Rectangle<float> area,
                                        const juce::Component* component) override;
    juce::Rectangle<int> boundsInRoot (const juce::Component* component, juce::Rectangle<float> area) override;
    void paintAs (const juce::Component& component, const std::function<void()>& body) override;
    juce::String keySlug (const juce::String& text) override;
    const char* internKey (const juce::String& key) override;
    juce::String commandKeyName() override;
    bool escapePressed() override;
    void breakClickChain() override;
    juce::Colour liftedToRead (juce::Colour colour, juce::Colour ground) override;
    std::unique_ptr<zemra::PointerLock> makePointerLock() override;
};

/** Makes every XY control use this application's services; called wherever an editor is made and
    by the test and bench programs before their first control. Idempotent. [message thread] */
void installXYControlServices();

} // namespace shaper::ui
