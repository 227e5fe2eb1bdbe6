#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The area under the scope views that the editor's baked background darkens at the veil's fade. It
// paints nothing and lets every press through to what lies under it. Owned by the editor; message
// thread.
class ScopeFloor final : public juce::Component
{
public:
    ScopeFloor();
    ~ScopeFloor() override;

    /** The veil's fade, 0..1, that the background draws the floor at. */
    void setFade (float weight) noexcept { fade = weight; }
    float getFade() const noexcept { return fade; }

private:
    float fade = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (ScopeFloor)
};

} // namespace shaper::ui
