#pragma once

#include "ui/BarSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace shaper::ui
{

class ScopeLookPanel;

// The control layer of the full-scope view: translucent cards along the edges of the two scopes with
// the trace rows (tap point and signal form per trace), the top scope's toolbar, the central scope's
// row, the view row and the borrowed look controls, plus a SCOPE ONLY button that hides all the
// rest. It owns no settings: it shows the Values record the editor gives it and reports every user
// change as a whole new record. Clicks on the bare top scope pass through to what lies beneath.
// Owned by the editor; message thread.
class FullScopePanel final : public juce::Component, private juce::ComponentListener
{
public:
    struct Values
    {
        int point1 = 0;
        int point2 = 4;
        int signal1 = 0;
        int signal2 = 0;
        float opacity = 0.5f;
        float prePost = 0.0f;
        float oscVec = 0.0f;
        float windowMs = 150.0f;
        int beats = 4;
        float line = 1.0f;
        float inOut = 0.35f;
        float trace = 1.0f;
        float spanMs = 0.0f;
    };

    // A small box that steps through a list of names: a click steps forward, a right-click or
    // Shift-click back, a drag one step per 12 pixels (right and up forward), the wheel either way.
    class Cycler final : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        std::function<void (int)> onChange;

        /** The names stepped through and a tooltip line for each (the name where one is missing);
            refreshes the tooltip. */
        void setChoices (const juce::StringArray& choiceNames, const juce::StringArray& choiceTips);
        const juce::StringArray& getNames() const noexcept { return names; }

        /** Steps to the index (wrapping) and reports it. */
        void setIndex (int i);
        /** Shows the index (clamped) without reporting it. */
        void showIndex (int i);
        int getIndex() const noexcept { return index; }
        float accumulatedDrag() const noexcept { return dragAccumulator; }
        void refreshTooltip();

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint (juce::Graphics&) override;

    private:
        void step (int by);

        juce::StringArray names;
        juce::StringArray tips;
        int index = 0;
        int indexAtPress = 0;
        bool dragged = false;
        float dragAccumulator = 0.0f;
        float lastX = 0.0f;
        float lastY = 0.0f;
    };

    enum Slider
    {
        opacitySlider,
        prePostSlider,
        oscVecSlider,
        windowSlider,
        lineSlider,
        inOutSlider,
        spanSlider,
        traceSlider,
        sliderCount
    };

    FullScopePanel();
    ~FullScopePanel() override;

    std::function<void (const Values&)> onValuesChanged;
    std::function<void (bool)> onScopeOnlyChanged;
    std::function<void()> onReset;
    /** When set and false, the panel takes no mouse hits. */
    std::function<bool()> hitGate;
    /** The bounds to use for a component identifier, given its default bounds. */
    std::function<juce::Rectangle<int> (const juce::String&, juce::Rectangle<int>)> boundsFor;

    /** Takes a record without reporting it back. */
    void setValues (const Values& v);
    const Values& getValues() const noexcept { return values; }
    /** The sliders' double-click (and Alt-click) values from the record; SPAN's is always one cycle. */
    void setSliderDefaults (const Values& v);
    void setScopeOnly (bool on, bool notify);
    void setColourGlyph (juce::Component* glyph);
    /** Adopts controls laid out elsewhere into the look row, with the widths they take there. */
    void setLookControls (const std::array<juce::Component*, 6>& controls, const std::array<int, 6>& widths);
    /** Switches the look panel to its compact form, freezes it and adopts its six row controls. */
    void adoptLookPanel (ScopeLookPanel& look);
    /** Calls the function once for each placed component with its identifier. */
    void registerIds (const std::function<void (const juce::String&, juce::Component&)>& registrar);

    void setTopScopeArea (juce::Rectangle<int> area);
    void setCentralScopeArea (juce::Rectangle<int> area);

    /** The window slider's value text for the current mode. */
    juce::String windowText (double v) const;

    juce::TextButton& scopeOnlyButton() noexcept { return scopeOnly; }
    juce::TextButton& resetButton() noexcept { return reset; }
    juce::TextButton& freeButton() noexcept { return freeTiming; }
    BarSlider& slider (int i) noexcept { return sliders[(size_t) i]; }
    Cycler& pointCycler (int row) noexcept { return points[(size_t) row]; }
    Cycler& signalCycler (int row) noexcept { return signals[(size_t) row]; }
    juce::Label& tag (int row) noexcept { return tags[(size_t) row]; }
    const juce::RectangleList<int>& hitList() const noexcept { return hits; }
    const juce::RectangleList<int>& cardGroup (int group) const noexcept { return groups[(size_t) group]; }

    static const juce::StringArray beatNames;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    void childrenChanged() override;
    void childBoundsChanged (juce::Component*) override;

private:
    struct Entry
    {
        juce::String id;
        juce::Component* component;
        int group;
        juce::Rectangle<int> bounds;
    };

    std::vector<Entry> layoutEntries() const;
    juce::Rectangle<int> centralArea() const noexcept;
    void refreshWindow();
    void switchFree();
    void sliderChanged (int i);
    void report();
    void rebuildCards();
    void watch (juce::Component& component);

    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;

    std::array<juce::Label, 2> tags;
    juce::TextButton scopeOnly{ "SCOPE ONLY" };
    juce::TextButton reset{ "RESET" };
    juce::TextButton freeTiming{ "FREE" };
    std::array<Cycler, 2> points;
    std::array<Cycler, 2> signals;
    std::array<BarSlider, sliderCount> sliders;
    std::array<juce::Component::SafePointer<juce::Component>, 6> lookControls;
    std::array<int, 6> lookWidths{};
    juce::Component::SafePointer<juce::Component> colourGlyph;
    juce::Rectangle<int> topScopeArea;
    juce::Rectangle<int> centralScopeArea;
    int rememberedBeats = 4;
    Values values;
    bool muted = false;
    // Cards 0..4; a sixth group that stays empty holds SCOPE ONLY, which is drawn without a card.
    std::array<juce::RectangleList<int>, 6> groups;
    juce::RectangleList<int> hits;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;
    bool inLayout = false;

    JUCE_DECLARE_NON_COPYABLE (FullScopePanel)
};

} // namespace shaper::ui
