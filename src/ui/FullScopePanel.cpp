#include "ui/FullScopePanel.h"

#include "ui/ScopeLookPanel.h"
#include "ui/ZemraLookAndFeel.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr float smallTextHeight = 9.5f;
    constexpr int rowHeight = 15;
    constexpr int toolbarRowPitch = 18;
    constexpr int dragStep = 12;

    skin::Palette paletteOf (juce::Component& component)
    {
        if (auto* zemra = dynamic_cast<ZemraLookAndFeel*> (&component.getLookAndFeel()))
            return zemra->palette();
        return skin::builtInPalette();
    }

    struct SliderSetup
    {
        const char* caption;
        double minimum, maximum, midPoint;
    };

    // A mid point of 0 leaves the slider unskewed; WINDOW's range follows its mode.
    constexpr SliderSetup sliderSetups[FullScopePanel::sliderCount]{
        { "OPACITY", 0.0, 1.8, 0.0 },     { "PRE-POST", -1.0, 1.0, 0.0 }, { "OSC-VEC", 0.0, 1.0, 0.0 },
        { "WINDOW", 5.0, 4000.0, 150.0 }, { "LINE", 0.35, 4.0, 0.0 },     { "IN-OUT", -1.0, 1.0, 0.0 },
        { "SPAN", 0.5, 200.0, 20.0 },     { "TRACE", 0.4, 4.0, 0.0 },
    };

    template <typename Record>
    auto& fieldOf (Record& v, int slider)
    {
        switch (slider)
        {
        case FullScopePanel::opacitySlider:
            return v.opacity;
        case FullScopePanel::prePostSlider:
            return v.prePost;
        case FullScopePanel::oscVecSlider:
            return v.oscVec;
        case FullScopePanel::lineSlider:
            return v.line;
        case FullScopePanel::inOutSlider:
            return v.inOut;
        case FullScopePanel::spanSlider:
            return v.spanMs;
        case FullScopePanel::traceSlider:
            return v.trace;
        default:
            return v.windowMs;
        }
    }

    const juce::StringArray pointNames{ "IN", "EQ IN", "STG IN", "STG OUT", "OUT" };
    const juce::StringArray pointTips{
        "PLUGIN IN: the signal entering QUORVANEL, after the IN gain",
        "EQ IN: the signal entering the EQ the analyser shows (the selected stage's PRE or POST EQ)",
        "STAGE IN: the signal entering the selected stage",
        "STAGE OUT: the signal leaving the selected stage",
        "PLUGIN OUT: QUORVANEL's output",
    };
    const juce::StringArray signalNames{ "MID", "SIDE", "LEFT", "RIGHT" };
    const juce::StringArray signalTips{ "MID: (L+R)/2, the mono sum", "SIDE: (L-R)/2", "LEFT channel",
                                        "RIGHT channel" };
} // namespace

const juce::StringArray FullScopePanel::beatNames{
    "", "1/4 beat", "1/2 beat", "1 beat", "2 beats", "4 beats", "8 beats"
};

// Cycler --------------------------------------------------------------------------------------------

void FullScopePanel::Cycler::setChoices (const juce::StringArray& choiceNames, const juce::StringArray& choiceTips)
{
    names = choiceNames;
    tips = choiceTips;
    refreshTooltip();
}

void FullScopePanel::Cycler::setIndex (int i)
{
    const int n = names.size();
    if (n == 0)
        return;
    index = ((i % n) + n) % n;
    refreshTooltip();
    repaint();
    if (onChange)
        onChange (index);
}

void FullScopePanel::Cycler::showIndex (int i)
{
    const int shown = std::clamp (i, 0, std::max (names.size() - 1, 0));
    if (shown == index)
        return;
    index = shown;
    refreshTooltip();
    repaint();
}

void FullScopePanel::Cycler::step (int by)
{
    const int n = names.size();
    if (n == 0)
        return;
    index = ((index + by) % n + n) % n;
    refreshTooltip();
    repaint();
    if (onChange)
        onChange (index);
}

void FullScopePanel::Cycler::refreshTooltip()
{
    juce::StringArray lines;
    for (int i = 0; i < names.size(); ++i)
        lines.add ((i == index ? "> " : "  ") + (i < tips.size() ? tips[i] : names[i]));
    setTooltip (lines.joinIntoString ("\n") + "\n(click or drag to step; right-click steps back)");
}

void FullScopePanel::Cycler::mouseDown (const juce::MouseEvent& e)
{
    dragged = false;
    dragAccumulator = 0.0f;
    lastX = e.position.x;
    lastY = e.position.y;
    indexAtPress = index;
}

void FullScopePanel::Cycler::mouseDrag (const juce::MouseEvent& e)
{
    // Right and up count forward, so a drag either way along the box steps the same direction.
    dragAccumulator += (e.position.x - lastX) + (lastY - e.position.y);
    lastX = e.position.x;
    lastY = e.position.y;
    while (dragAccumulator >= (float) dragStep)
    {
        dragged = true;
        dragAccumulator -= (float) dragStep;
        step (1);
    }
    while (dragAccumulator <= (float) -dragStep)
    {
        dragged = true;
        dragAccumulator += (float) dragStep;
        step (-1);
    }
}

void FullScopePanel::Cycler::mouseUp (const juce::MouseEvent& e)
{
    if (dragged || !getLocalBounds().toFloat().contains (e.position))
        return;
    const bool back = e.mods.isRightButtonDown() || e.mods.isShiftDown();
    setIndex (index + (back ? -1 : 1));
}

void FullScopePanel::Cycler::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float d = std::abs (wheel.deltaY) > std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    if (d > 0.0f)
        setIndex (index + 1);
    else if (d < 0.0f)
        setIndex (index - 1);
}

void FullScopePanel::Cycler::paint (juce::Graphics& g)
{
    const auto p = paletteOf (*this);
    const bool hot = isMouseOverOrDragging();
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max ((float) getWidth() - 1, 0.0f),
                                    std::max ((float) getHeight() - 1, 0.0f));
    g.setColour (p.bg.withAlpha (std::uint8_t (217)));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (p.accent.withAlpha (std::uint8_t (hot ? 87 : 56)));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (isMouseOver() ? p.accent2.withAlpha (std::uint8_t (204)) : p.line);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
    if (index >= 0 && index < names.size())
    {
        g.setColour (p.text);
        g.setFont (juce::Font (smallTextHeight, juce::Font::plain));
        g.drawText (names[index], getLocalBounds(), juce::Justification::centred, false);
    }
}

// Panel ---------------------------------------------------------------------------------------------

FullScopePanel::FullScopePanel()
{
    // The tags wear the current skin's trace colours.
    const auto& palette = colours::activePalette;
    for (int row = 0; row < 2; ++row)
    {
        auto& t = tags[(size_t) row];
        t.setText (row == 0 ? "1" : "2", juce::dontSendNotification);
        t.setFont (juce::Font (smallTextHeight, juce::Font::plain));
        t.setBorderSize (juce::BorderSize<int> (0));
        t.setColour (juce::Label::textColourId, row == 0 ? palette.input : palette.output);
        t.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (t);
    }

    scopeOnly.setClickingTogglesState (true);
    scopeOnly.setTooltip ("SCOPE ONLY: both scopes at full, the curve and every other control out of the way. "
                          "Click again to bring them back. Escape or a click outside the scopes closes the pop-up.");
    scopeOnly.onClick = [this] { setScopeOnly (scopeOnly.getToggleState(), true); };

    for (int row = 0; row < 2; ++row)
    {
        auto& point = points[(size_t) row];
        point.setChoices (pointNames, pointTips);
        point.onChange = [this, row] (int i)
        {
            (row == 0 ? values.point1 : values.point2) = i;
            report();
        };
        auto& signal = signals[(size_t) row];
        signal.setChoices (signalNames, signalTips);
        signal.onChange = [this, row] (int i)
        {
            (row == 0 ? values.signal1 : values.signal2) = i;
            report();
        };
    }

    freeTiming.setTooltip (
        "FREE: the top scope's window is set in milliseconds. Off: it is a beat length at the host tempo.");
    freeTiming.onClick = [this] { switchFree(); };
    reset.setTooltip ("RESET: the top scope's window, line and in-out back to their defaults.");
    reset.onClick = [this]
    {
        if (onReset)
            onReset();
    };
    for (auto* button : { &scopeOnly, &reset, &freeTiming })
        button->getProperties().set ("fontPx", (double) smallTextHeight);

    for (int i = 0; i < sliderCount; ++i)
    {
        const auto& setup = sliderSetups[i];
        auto& s = sliders[(size_t) i];
        s.setCaption (true, setup.caption);
        s.setRange (setup.minimum, setup.maximum);
        if (setup.midPoint > 0.0)
            s.setSkewFactorFromMidPoint (setup.midPoint);
        s.onValueChange = [this, i] { sliderChanged (i); };
    }
    sliders[spanSlider].textFromValueFunction = [] (double v)
    { return v < 1.0 ? juce::String ("CYCLE") : juce::String (v, 1) + " ms"; };
    for (int i : { lineSlider, traceSlider })
        sliders[(size_t) i].textFromValueFunction = [] (double v) { return juce::String (v, 2) + " px"; };
    for (int i : { opacitySlider, prePostSlider, oscVecSlider, inOutSlider })
        sliders[(size_t) i].textFromValueFunction = [] (double v) { return juce::String (v, 2); };
    sliders[windowSlider].textFromValueFunction = [this] (double v) { return windowText (v); };

    sliders[opacitySlider].setTooltip (
        "OPACITY: the normal view's scope opacity -- the same value the eye's vertical drag "
        "sets, shown exactly as it will look with the pop-up shut.");
    sliders[windowSlider].setTooltip (
        "The top scope's window: milliseconds while FREE, a beat length at the host tempo otherwise.");
    sliders[spanSlider].setTooltip ("The central oscilloscope's span: all the way left = one cycle (the shipped "
                                    "framing); otherwise a fixed time span.");
    sliders[traceSlider].setTooltip ("The central oscilloscope's line thickness.");

    for (const auto& entry : layoutEntries())
        if (entry.component != nullptr)
            addAndMakeVisible (entry.component);

    setValues (Values{});
    for (const auto& entry : layoutEntries())
        if (entry.component != nullptr)
            watch (*entry.component);
}

FullScopePanel::~FullScopePanel()
{
    for (auto& component : watched)
        if (component != nullptr)
            component->removeComponentListener (this);
}

void FullScopePanel::watch (juce::Component& component)
{
    for (const auto& existing : watched)
        if (existing.getComponent() == &component)
            return;
    component.addComponentListener (this);
    watched.emplace_back (&component);
}

void FullScopePanel::report()
{
    if (!muted && onValuesChanged)
        onValuesChanged (values);
}

void FullScopePanel::setValues (const Values& v)
{
    muted = true;
    values = v;
    if (v.beats != 0)
        rememberedBeats = v.beats;
    for (int i : { opacitySlider, prePostSlider, oscVecSlider, lineSlider, inOutSlider, traceSlider })
        sliders[(size_t) i].setValue (fieldOf (values, i), juce::dontSendNotification);
    sliders[spanSlider].setValue (v.spanMs >= 1.0f ? v.spanMs : 0.5, juce::dontSendNotification);
    refreshWindow();
    points[0].showIndex (v.point1);
    points[1].showIndex (v.point2);
    signals[0].showIndex (v.signal1);
    signals[1].showIndex (v.signal2);
    for (auto& s : sliders)
        s.updateText();
    muted = false;
    repaint();
}

void FullScopePanel::setSliderDefaults (const Values& v)
{
    const auto alt = juce::ModifierKeys::altModifier;
    for (int i : { opacitySlider, prePostSlider, oscVecSlider, lineSlider, inOutSlider, traceSlider })
        sliders[(size_t) i].setDoubleClickReturnValue (true, fieldOf (v, i), alt);
    sliders[spanSlider].setDoubleClickReturnValue (true, 0.5, alt);
    sliders[windowSlider].setDoubleClickReturnValue (true, v.windowMs, alt);
}

juce::String FullScopePanel::windowText (double v) const
{
    if (values.beats != 0)
        return beatNames[std::clamp ((int) std::lround (v), 1, 6)];
    if (v < 100.0)
        return juce::String (v, 1) + " ms";
    return juce::String ((int) std::lround (v)) + " ms";
}

void FullScopePanel::refreshWindow()
{
    const bool wasMuted = muted;
    muted = true;
    auto& window = sliders[windowSlider];
    const auto alt = juce::ModifierKeys::altModifier;
    if (values.beats != 0)
    {
        window.setRange (1.0, 6.0, 1.0);
        window.setSkewFactor (1.0);
        window.setValue (values.beats, juce::dontSendNotification);
        window.setDoubleClickReturnValue (true, 4.0, alt);
        window.setCaption (true, "BEATS");
    }
    else
    {
        window.setRange (5.0, 4000.0);
        window.setSkewFactorFromMidPoint (150.0);
        window.setValue (values.windowMs, juce::dontSendNotification);
        window.setDoubleClickReturnValue (true, 150.0, alt);
        window.setCaption (true, "WINDOW");
    }
    freeTiming.setToggleState (values.beats == 0, juce::dontSendNotification);
    window.updateText();
    muted = wasMuted;
}

void FullScopePanel::switchFree()
{
    if (values.beats != 0)
    {
        rememberedBeats = values.beats;
        values.beats = 0;
    }
    else
    {
        values.beats = rememberedBeats;
    }
    refreshWindow();
    report();
}

void FullScopePanel::sliderChanged (int i)
{
    if (muted)
        return;
    const double v = sliders[(size_t) i].getValue();
    if (i == windowSlider && values.beats != 0)
        values.beats = std::clamp ((int) std::lround (v), 1, 6);
    else
        fieldOf (values, i) = (float) v;
    report();
}

void FullScopePanel::setScopeOnly (bool on, bool notify)
{
    scopeOnly.setToggleState (on, juce::dontSendNotification);
    for (const auto& entry : layoutEntries())
        if (entry.component != nullptr && entry.component != &scopeOnly)
            entry.component->setVisible (!on);
    rebuildCards();
    repaint();
    if (notify && onScopeOnlyChanged)
        onScopeOnlyChanged (on);
}

void FullScopePanel::setColourGlyph (juce::Component* glyph)
{
    colourGlyph = glyph;
    if (glyph != nullptr)
    {
        addAndMakeVisible (glyph);
        watch (*glyph);
    }
    resized();
}

void FullScopePanel::setLookControls (const std::array<juce::Component*, 6>& controls, const std::array<int, 6>& widths)
{
    lookWidths = widths;
    for (size_t i = 0; i < controls.size(); ++i)
        lookControls[i] = controls[i];
    for (auto* control : controls)
        if (control != nullptr)
        {
            addAndMakeVisible (control);
            watch (*control);
        }
    resized();
}

void FullScopePanel::adoptLookPanel (ScopeLookPanel& look)
{
    look.enterCompactMode();
    look.setCompactGap (3);
    look.resized();
    look.freezeLayout();
    setLookControls (look.compactControls(), ScopeLookPanel::compactWidths);
}

void FullScopePanel::registerIds (const std::function<void (const juce::String&, juce::Component&)>& registrar)
{
    for (const auto& entry : layoutEntries())
        if (entry.component != nullptr)
            registrar (entry.id, *entry.component);
}

void FullScopePanel::setTopScopeArea (juce::Rectangle<int> area)
{
    topScopeArea = area;
}

void FullScopePanel::setCentralScopeArea (juce::Rectangle<int> area)
{
    centralScopeArea = area;
}

// Layout --------------------------------------------------------------------------------------------

juce::Rectangle<int> FullScopePanel::centralArea() const noexcept
{
    if (centralScopeArea.getWidth() >= 1 && centralScopeArea.getHeight() >= 1)
        return centralScopeArea;
    return getLocalBounds();
}

std::vector<FullScopePanel::Entry> FullScopePanel::layoutEntries() const
{
    auto* self = const_cast<FullScopePanel*> (this);
    const auto a = centralArea();
    const auto t = topScopeArea.getWidth() >= 1 && topScopeArea.getHeight() >= 1 ? topScopeArea : a;
    const int right = a.getRight();

    std::vector<Entry> entries;
    entries.reserve (24);
    const auto add = [&entries] (const char* id, juce::Component* c, int group, int x, int y, int w) {
        entries.push_back ({ id, c, group, { x, y, w, rowHeight } });
    };

    add ("fullScopeOnly", &self->scopeOnly, 5, right - 81, a.getY() + 11, 70);
    add ("fullScopeTag1", &self->tags[0], 0, a.getX() + 11, a.getY() + 11, 10);
    add ("fullScopePoint1", &self->points[0], 0, a.getX() + 24, a.getY() + 11, 52);
    add ("fullScopeSignal1", &self->signals[0], 0, a.getX() + 79, a.getY() + 11, 38);
    add ("fullScopeTag2", &self->tags[1], 0, a.getX() + 11, a.getY() + 29, 10);
    add ("fullScopePoint2", &self->points[1], 0, a.getX() + 24, a.getY() + 29, 52);
    add ("fullScopeSignal2", &self->signals[1], 0, a.getX() + 79, a.getY() + 29, 38);

    // The toolbar hugs the top scope's bottom-left corner and grows upwards as it wraps.
    struct Item
    {
        const char* id;
        juce::Component* component;
        int width;
        int x = 0, rowOffset = 0;
    };
    Item toolbar[]{ { "fullScopeWindow", &self->sliders[windowSlider], 110 },
                    { "fullScopeFree", &self->freeTiming, 34 },
                    { "fullScopeLine", &self->sliders[lineSlider], 72 },
                    { "fullScopeInOut", &self->sliders[inOutSlider], 72 },
                    { "fullScopeReset", &self->reset, 38 } };
    const int limit = std::max (1, t.getWidth() - 22);
    int x = 0, rowOffset = 0, rows = 1;
    bool firstInRow = true;
    for (auto& item : toolbar)
    {
        if (!firstInRow)
        {
            if (limit < x + 3 + item.width)
            {
                x = 0;
                rowOffset += toolbarRowPitch;
                ++rows;
            }
            else
            {
                x += 3;
            }
        }
        item.x = x;
        item.rowOffset = rowOffset;
        x += item.width;
        firstInRow = false;
    }
    const int toolbarTop = t.getBottom() - rows * toolbarRowPitch - 8;
    for (const auto& item : toolbar)
        add (item.id, item.component, 1, t.getX() + 11 + item.x, toolbarTop + item.rowOffset, item.width);

    add ("fullScopeColour", colourGlyph.getComponent(), 2, a.getX() + 11, a.getY() + 67, 20);
    add ("fullScopeSpan", &self->sliders[spanSlider], 2, a.getX() + 34, a.getY() + 67, 96);
    add ("fullScopeTrace", &self->sliders[traceSlider], 2, a.getX() + 133, a.getY() + 67, 84);
    add ("fullScopeOpacity", &self->sliders[opacitySlider], 3, right - 269, a.getY() + 67, 84);
    add ("fullScopePrePost", &self->sliders[prePostSlider], 3, right - 182, a.getY() + 67, 84);
    add ("fullScopeOscVec", &self->sliders[oscVecSlider], 3, right - 95, a.getY() + 67, 84);

    static const char* const lookIds[6]{ "fullScopeBright", "fullScopeContrast", "fullScopeDecay",
                                         "fullScopeBeam",   "fullScopeBrush",    "fullScopeDefaults" };
    int lookX = a.getX() + 11;
    for (size_t i = 0; i < lookControls.size(); ++i)
    {
        const int w = std::max (1, lookWidths[i]);
        add (lookIds[i], lookControls[i].getComponent(), 4, lookX, a.getY() + 95, w);
        lookX += w + 3;
    }
    return entries;
}

void FullScopePanel::resized()
{
    inLayout = true;
    for (const auto& entry : layoutEntries())
        if (entry.component != nullptr)
            entry.component->setBounds (boundsFor ? boundsFor (entry.id, entry.bounds) : entry.bounds);
    inLayout = false;
    rebuildCards();
    repaint();
}

void FullScopePanel::rebuildCards()
{
    for (auto& group : groups)
        group.clear();
    hits.clear();
    for (const auto& entry : layoutEntries())
    {
        auto* c = entry.component;
        if (entry.group > 4 || c == nullptr || !c->isVisible() || c->getParentComponent() != this)
            continue;
        groups[(size_t) entry.group].add (c->getBounds().expanded (5));
    }
    for (auto& group : groups)
    {
        group.consolidate();
        hits.add (group);
    }
    if (scopeOnly.isVisible())
        hits.add (scopeOnly.getBounds());
}

void FullScopePanel::paint (juce::Graphics& g)
{
    const auto p = paletteOf (*this);
    for (size_t i = 0; i < 5; ++i)
    {
        const auto& group = groups[i];
        if (group.isEmpty())
            continue;
        g.setColour (p.panel.withAlpha (std::uint8_t (184)));
        if (group.getNumRectangles() == 1)
        {
            const auto r = group.getRectangle (0);
            const juce::Rectangle<float> card ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f,
                                               (float) std::max (r.getWidth() - 1, 0),
                                               (float) std::max (r.getHeight() - 1, 0));
            g.fillRoundedRectangle (card, 5.0f);
            g.setColour (p.accent.withAlpha (std::uint8_t (76)));
            g.drawRoundedRectangle (card, 5.0f, 1.0f);
        }
        else
        {
            for (const auto& r : group)
                g.fillRect (r);
        }
    }
}

bool FullScopePanel::hitTest (int x, int y)
{
    if (hitGate ? !hitGate() : !isVisible())
        return false;
    if (centralArea().contains (x, y) || hits.containsPoint (x, y))
        return true;
    for (auto* child : getChildren())
        if (child->isVisible() && child->getBounds().contains (x, y))
            return true;
    return false;
}

void FullScopePanel::childrenChanged()
{
    rebuildCards();
    repaint();
}

void FullScopePanel::childBoundsChanged (juce::Component*)
{
    if (inLayout)
        return;
    rebuildCards();
    repaint();
}

void FullScopePanel::componentVisibilityChanged (juce::Component&)
{
    rebuildCards();
    repaint();
}

void FullScopePanel::componentParentHierarchyChanged (juce::Component&)
{
    rebuildCards();
    repaint();
}

} // namespace shaper::ui
