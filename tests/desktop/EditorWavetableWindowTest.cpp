#include "DesktopEditor.h"

#include "parts/WavetableSource.h"
#include "ui/FrameGridEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The wavetable editor opened over the curve area of an editor in a window of its own, with the
// wheel turned through the window's peer as the windowing system turns it.
class EditorWavetableWindow : public shaper::test::DesktopEditor
{
protected:
    void beforeOpen() override { skipFirstRunNotices(); }

    /** Keeps a source of sixteen frames on the edited stage and opens the wavetable editor on it. */
    shaper::ui::FrameGridEditor& openWithSource()
    {
        constexpr int frameSize = 64, frames = 16;
        std::vector<float> samples ((size_t) (frameSize * frames));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * (double) i / frameSize);
        auto& kept = processor->frames().stageSource (editor->getEditorState().editedStage());
        kept.source = shaper::wt::makeSource (samples.data(), samples.size(), frameSize, frames, false);
        editor->padPanel().openFrameGridEditor();
        auto* wavetable = editor->curvePanel().area().getFrameGridEditor();
        EXPECT_TRUE (wavetable != nullptr && wavetable->isEditorOpen());
        return *wavetable;
    }

    void wheelAt (juce::Point<float> at, float deltaY)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        juce::Desktop::setMousePosition (editor->localPointToGlobal (at).roundToInt());
        editor->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, timeMs += 20, wheel);
    }
};

TEST_F (EditorWavetableWindow, EachWheelNotchOverTheStepSliderMovesItByOne)
{
    auto& wavetable = openWithSource();
    auto& every = wavetable.button (shaper::ui::FrameGridEditor::everyButton);
    const auto onEvery = editor->getLocalPoint (&every, every.getLocalBounds().getCentre().toFloat());
    send (onEvery, juce::ModifierKeys::leftButtonModifier);
    send (onEvery, {});
    auto& slider = wavetable.getStepSlider();
    ASSERT_TRUE (slider.isShowing() && slider.isEnabled());
    slider.setValue (10.0, juce::sendNotificationSync);

    const auto over = editor->getLocalPoint (&slider, slider.getLocalBounds().getCentre().toFloat());
    auto* hit = editor->getComponentAt (over.roundToInt());
    ASSERT_TRUE (hit == &slider || slider.isParentOf (hit)) << "the notches land on the slider";

    double expected = 10.0;
    // Notches of the sizes mice and touch pads send, up and down.
    for (const float delta : { 0.25f, 0.05f, 1.0f, -0.25f, -0.6f, -0.05f, -0.15f })
    {
        wheelAt (over, delta);
        expected += delta > 0.0f ? 1.0 : -1.0;
        EXPECT_EQ (slider.getValue(), expected) << "notch " << delta;
    }
}

} // namespace
