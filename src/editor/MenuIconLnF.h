#pragma once

#include "ui/UndoRedoIcon.h"
#include "ui/ZemraLookAndFeel.h"

namespace shaper::ui
{

// The look-and-feel of the undo and redo buttons and of menus with icons: a button with the
// component id "ico_undo" or "ico_redo" shows the circular arrow instead of its text, any other
// button its text. Owned by the editor, which gives it the skin's chrome palette; message thread.
class MenuIconLnF final : public ZemraLookAndFeel
{
public:
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override
    {
        drawUndoRedoIcon (g, button, highlighted, down, palette());
    }
};

} // namespace shaper::ui
