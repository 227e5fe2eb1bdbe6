#pragma once

#include "ui/skin/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace shaper::ui::skin
{

/** How a plate image fills its region. */
enum class PlateFit
{
    tile = 0,
    cover = 1,
    contain = 2,
    stretch = 3
};

/** One per-panel image of a skin with its placement and overlay. */
struct Plate
{
    bool enabled = true;
    juce::Image image;
    PlateFit fit = PlateFit::stretch;
    float focusX = 0.5f;
    float focusY = 0.5f;
    juce::Colour overlayColour;
    float overlayOpacity = 0.0f;
    bool frameOverride = false;
    juce::Image frame;
};

/** A theme's plate slot name and the element id of the editor region it covers. */
struct PlateSlot
{
    const char* name;
    const char* elementId;
};

extern const std::array<PlateSlot, 17> plateSlots;

// One loaded skin: names, both palettes, images, plates and look values, with the messages its
// loading produced. Made by value by the loader, then shared once it becomes current. Message thread.
struct Skin
{
    juce::String name{ "Copper Zemra" };
    juce::String collection{ "My skins" };
    juce::String family;
    juce::String folder;
    Palette main;
    Palette chrome = builtInPalette();
    juce::Image background;
    juce::Image frame;
    juce::Image panel;
    std::map<juce::String, Plate> plates;
    std::shared_ptr<juce::Drawable> wordmarkDrawable;
    juce::Image wordmarkImage;
    std::optional<juce::Colour> wordmarkTint;
    float panelDarken = 0.42f;
    float panelOpacity = 0.3f;
    bool wellPolish = true;
    bool frameOnTop = false;
    juce::Image knob;
    juce::Image faderCap;
    int plateInset = 2;
    int frameCorner = 96;
    int frameCornerDraw = 26;
    bool tileBackground = true;
    bool tilePanel = true;
    bool uiImagesReleased = false;
    bool sourceImagesReleased = false;
    juce::StringArray messages;
};

/** The built-in skin, also the starting value of every loaded skin. */
Skin builtIn();

} // namespace shaper::ui::skin
