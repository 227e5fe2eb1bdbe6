#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace shaper::ui
{

// The one-page reference of the editor's conventions: a large panel over the darkened editor with a
// title row, a close cross and a scrolling body of the eight help sections in the rich help style.
// It closes with the cross, Escape or a press outside the panel. Owned by the editor, which gives it
// the editor's whole area; message thread.
class HelpPopup final : public juce::Component
{
public:
    HelpPopup();
    ~HelpPopup() override;

    /** Opens at the top with freshly laid-out sections; nothing while already open. */
    void open();
    /** Closes when open and runs onClose. */
    void close();
    /** The frame poll: a fresh Escape press closes the open pop-up (true). */
    bool pollClose();
    /** Scrolls the body by pixels within [0, max scroll]. */
    void scrollBy (float pixels);
    /** Lays the eight sections out again at the body's width and the current body font. */
    void layoutText();

    bool isOpen() const noexcept { return isOpenFlag; }
    float getScroll() const noexcept { return scroll; }
    float getMaxScroll() const noexcept { return maxScroll; }
    float getContentHeight() const noexcept { return contentHeight; }
    float getBodyFontHeight() const noexcept { return bodyFontHeight; }
    size_t sectionCount() const noexcept { return sections.size(); }
    juce::Rectangle<int> getPanelBounds() const { return panel.getBounds(); }
    juce::Rectangle<int> getBodyBounds() const { return body.getBounds(); }
    juce::Component& getCloseButton() noexcept { return closeButton; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Hidden from outside while open counts as closed. */
    void visibilityChanged() override;

    std::function<void()> onClose;

private:
    // The scrolled text of the sections, painted from the pop-up's laid-out sections.
    class Body final : public juce::Component
    {
    public:
        explicit Body (HelpPopup& o)
            : owner (o)
        {
        }
        void paint (juce::Graphics& g) override;

    private:
        HelpPopup& owner;
    };

    // The cross in the panel's corner that closes the pop-up, lit while hovered.
    class CloseButton final : public juce::Component, public juce::TooltipClient
    {
    public:
        explicit CloseButton (HelpPopup& o)
            : owner (o)
        {
        }
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        juce::String getTooltip() override;

    private:
        HelpPopup& owner;
        bool hovered = false;
    };

    struct Section
    {
        juce::TextLayout layout;
        float height = 0.0f;
    };

    float wrapWidth() const;

    juce::Component panel;
    Body body{ *this };
    CloseButton closeButton{ *this };
    std::vector<Section> sections;
    bool isOpenFlag = false;
    float scroll = 0.0f;
    float maxScroll = 0.0f;
    float contentHeight = 0.0f;
    float bodyFontHeight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (HelpPopup)
};

} // namespace shaper::ui
