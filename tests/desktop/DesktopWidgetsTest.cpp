/*
 * Tests four interface pieces: hover highlight, right-click on a slider, cursor lock and alert
 * box. The first three get mouse events through a real window, while the alert box is drawn
 * straight into an image. Painting is checked by reading single pixels from software images.
 */
#include "DesktopWindow.h"

#include "editor/CursorLock.h"
#include "ui/HoverComponent.h"
#include "ui/VelocitySlider.h"
#include "ui/ZemraLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::DesktopWindow;

const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };

juce::Image blankImage (int width, int height)
{
    // The image starts cleared, so an alpha of 0 read later means that nothing was drawn there.
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

struct Widget : shaper::ui::HoverComponent
{
    juce::Component child;
    Widget() { addAndMakeVisible (child); }
    // The child covers 20 to 29 in both directions: (25, 25) is over it, while (5, 5), the pixel
    // sampled for the highlight, is on the widget itself.
    void resized() override { child.setBounds (20, 20, 10, 10); }
};

int highlightAlpha (Widget& widget)
{
    auto image = blankImage (widget.getWidth(), widget.getHeight());
    {
        // The Graphics object lives in its own block so that drawing is finished before the pixel
        // is read.
        juce::Graphics g (image);
        widget.paintOverChildren (g);
    }
    return image.getPixelAt (5, 5).getAlpha();
}

TEST (DesktopHover, LightsOverItselfButNotOverAChild)
{
    Widget widget;
    DesktopWindow desktop (widget, { 0, 0, 60, 60 });
    desktop.move ({ 5, 5 });
    EXPECT_TRUE (widget.isMouseOver (false));
    EXPECT_EQ (highlightAlpha (widget), 38);
    desktop.move ({ 25, 25 });
    EXPECT_EQ (highlightAlpha (widget), 0) << "the pointer is over the child";
    desktop.move ({ 150, 150 });
    EXPECT_EQ (highlightAlpha (widget), 0);
}

TEST (DesktopSlider, BoundRightClickFiresOnReleaseAndUnboundReachesTheSlider)
{
    for (const bool bound : { true, false })
    {
        shaper::ui::VelocitySlider slider;
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        // With JUCE's own slider menu enabled, a right press would open the menu instead of
        // starting a drag, and the unbound case could not move the value.
        slider.setPopupMenuEnabled (false);
        if (bound)
            slider.getProperties().set (shaper::ui::paramIdProperty, "c2r1_gain");
        juce::StringArray calls;
        slider.onParamRightClick = [&calls] (const juce::String& id) { calls.add (id); };
        DesktopWindow desktop (slider);
        // The same 60 px right drag serves both cases. A bound slider must stay at 0 and report
        // its id once on release; an unbound one must follow the drag and report nothing.
        desktop.press ({ 100, 60 }, rightButton);
        desktop.send ({ 130, 60 }, rightButton);
        desktop.send ({ 160, 60 }, rightButton);
        EXPECT_TRUE (calls.isEmpty()) << "only the release calls";
        desktop.release ({ 160, 60 });
        EXPECT_EQ (calls.size(), bound ? 1 : 0);
        if (bound)
        {
            EXPECT_EQ (calls[0], "c2r1_gain");
            EXPECT_EQ (slider.getValue(), 0.0);
        }
        else
        {
            EXPECT_GT (slider.getValue(), 0.0);
        }
    }
}

TEST (DesktopCursorLock, EngagesOnScreenAndRestoresThePressPoint)
{
    juce::Component target;
    DesktopWindow desktop (target);
    struct Recorder : juce::MouseListener
    {
        shaper::ui::CursorLock lock{};
        void mouseDrag (const juce::MouseEvent& e) override { lock.engage (e); }
    } recorder;
    // The listener is removed again at the end, as the recorder is destroyed before the target.
    target.addMouseListener (&recorder, false);
    desktop.press ({ 40, 30 }, leftButton);
    desktop.send ({ 60, 30 }, leftButton);
    EXPECT_TRUE (recorder.lock.engaged);
    // The stored point is the press at (40, 30) in screen coordinates, not the drag position (60,
    // 30) at which the lock engaged.
    EXPECT_EQ (recorder.lock.restorePoint, target.localPointToGlobal (juce::Point<float> (40, 30)));
    recorder.lock.release();
    EXPECT_FALSE (recorder.lock.engaged);
    desktop.release ({ 60, 30 });
    target.removeMouseListener (&recorder);
}

TEST (DesktopLookAndFeel, AlertBoxHasATwoPixelAccentStrip)
{
    const auto palette = shaper::ui::skin::builtInPalette();
    shaper::ui::ZemraLookAndFeel lookAndFeel (palette);
    juce::AlertWindow window ("title", "", juce::MessageBoxIconType::NoIcon);
    window.setSize (200, 100);
    auto alert = blankImage (200, 100);
    {
        juce::Graphics g (alert);
        juce::TextLayout empty;
        // The empty layout puts no text over the sampled pixels.
        lookAndFeel.drawAlertBox (g, window, { 10, 10, 100, 50 }, empty);
    }
    EXPECT_EQ (alert.getPixelAt (100, 0).getARGB(), palette.accent.getARGB());
    EXPECT_EQ (alert.getPixelAt (100, 1).getARGB(), palette.accent.getARGB());
    EXPECT_EQ (alert.getPixelAt (100, 50).getARGB(),
               window.findColour (juce::AlertWindow::backgroundColourId).getARGB());
    EXPECT_EQ (alert.getPixelAt (0, 50).getARGB(), window.findColour (juce::AlertWindow::outlineColourId).getARGB());
    // Row 2 must differ from the accent; together with rows 0 and 1 this fixes the strip at
    // exactly two pixels.
    EXPECT_NE (alert.getPixelAt (100, 2).getARGB(), palette.accent.getARGB());
}

} // namespace
