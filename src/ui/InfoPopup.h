#pragma once

#include "editor/KeyState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace shaper::ui
{

// A titled list of short text lines in a panel over the darkened editor, with one button that closes
// it (the early-access notice and the what's-new panel). It scrolls with the wheel when the lines do
// not fit; in fill mode the panel takes the whole editor and the text is set as large as fits.
// Owned by the editor, which gives it the editor's whole area; message thread.
class InfoPopup final : public juce::Component
{
public:
    enum LineKind : int
    {
        heading = 0,
        text = 1,
        bullet = 2,
        signOff = 3,
        strongSignOff = 4
    };

    struct Line
    {
        LineKind kind = InfoPopup::text;
        juce::String text;
    };

    InfoPopup (const char* titleKey, const char* bodyKey, const juce::String& buttonCaption);
    ~InfoPopup() override;

    /** Takes the title and the lines, scrolls to the top and fits again. */
    void setContent (const juce::String& newTitle, std::vector<Line> newLines);
    /** Opens at the top of the lines, in front of its siblings without taking focus. */
    void show();
    /** Closes when open and runs onClose. */
    void close();
    /** The frame poll: a fresh Escape press closes the open pop-up (true). */
    bool pollClose();

    /** Fill mode: the panel takes the whole editor and the text is set as large as fits; the
        lines are fitted again at the next paint. */
    void setFillMode (bool fill);
    bool isFillMode() const noexcept { return fillMode; }

    bool isOpen() const noexcept { return open; }
    float getScroll() const noexcept { return scroll; }
    int getContentHeight() const noexcept { return contentHeight; }
    float getBodyPx() const noexcept { return bodyPx; }
    float getTitlePx() const noexcept { return titlePx; }
    const juce::String& getTitle() const noexcept { return title; }
    const std::vector<Line>& getLines() const noexcept { return lines; }
    juce::TextButton& getButton() noexcept { return button; }
    juce::Rectangle<int> panelBounds() const;
    juce::Rectangle<int> bodyBounds() const;
    /** The scroll thumb's rectangle, empty when the lines fit. */
    juce::Rectangle<float> thumbBounds() const;

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Hidden from outside while open counts as closed. */
    void visibilityChanged() override;

    std::function<void()> onClose;
    const char* const titleId;
    const char* const bodyId;
    const juce::String caption;

private:
    juce::Rectangle<int> contentBounds() const;
    int titleHeight() const;
    int buttonHeight() const;
    void placeButton();
    void fit();
    float lineHeight (const Line& line, float width, float px) const;
    int gapAfter (size_t index, float px) const;
    int linesHeight (float width, float px) const;
    juce::Font lineFont (const Line& line, float px) const;

    juce::TextButton button;
    bool fillMode = false;
    bool needsFit = true;
    juce::String title;
    std::vector<Line> lines;
    bool open = false;
    PopupEscape escape;
    float scroll = 0.0f;
    float bodyPx = 0.0f;
    float titlePx = 0.0f;
    int contentHeight = 0;

    JUCE_DECLARE_NON_COPYABLE (InfoPopup)
};

} // namespace shaper::ui
