#pragma once

#include "editor/PixelProbe.h"
#include "ui/SliderTestSupport.h"
#include "zemra/DualXYControl.h"
#include "zemra/DualXYPopup.h"
#include "zemra/PopupTestAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace shaper::test
{

// An XY control on a host layer, with the modifier keys and the pointer of the control and of its
// pop-up read from the fixture, so that nothing depends on the real keyboard or pointer.
struct PopupFixture
{
    juce::Component host;
    zemra::DualXYControl control;
    juce::ModifierKeys modifiers;
    juce::Point<int> pointer{ -1000, -1000 };

    explicit PopupFixture (int width = 900, int height = 700)
    {
        host.setBounds (0, 0, width, height);
        host.addAndMakeVisible (control);
        control.setBounds (10, 10, 175, 175);
        control.popupSetup().host = &host;
        control.options().modifierReader = [this] { return modifiers; };
        zemra::setPopupModifierReader ([this] { return modifiers; });
        zemra::setPopupPointerReader ([this] { return pointer; });
    }

    ~PopupFixture()
    {
        zemra::setPopupModifierReader ({});
        zemra::setPopupPointerReader ({});
    }

    zemra::DualXYControl::Popup& popup() { return *control.view().popup; }

    /** Opens a large pop-up filling the area, full-size when asked. */
    void openLarge (juce::Rectangle<int> area, bool fullSize)
    {
        control.popupSetup().popupMode = fullSize;
        control.popupSetup().areaProvider = [area] { return area; };
        control.openPopupAt ({ 0, 0 }, false);
    }

    /** Keeps the pointer over the open pop-up, so that its closing rule leaves it open. */
    void pointAtPopup() { pointer = popup().getScreenBounds().getCentre(); }

    juce::Image paintPopup()
    {
        auto image = blankImage (popup().getWidth(), popup().getHeight());
        juce::Graphics g (image);
        popup().paint (g);
        return image;
    }

    MouseScript onPopup (juce::Point<float> at, juce::ModifierKeys mods = leftButton) { return { popup(), at, mods }; }

    MouseScript onControl (juce::Point<float> at, juce::ModifierKeys mods = leftButton)
    {
        return { control, at, mods };
    }
};

/** Toggle chips that count their switches into the given vector. */
inline std::vector<zemra::DualXYControl::ToggleChip> toggleChips (int count)
{
    std::vector<zemra::DualXYControl::ToggleChip> chips;
    for (int i = 0; i < count; ++i)
    {
        zemra::DualXYControl::ToggleChip chip;
        chip.label = "C" + juce::String (i);
        chip.setOn = [] (bool) {};
        chips.push_back (std::move (chip));
    }
    return chips;
}

inline void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f) << what;
}

} // namespace shaper::test
