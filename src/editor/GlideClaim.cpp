/*
 * Drives the glide time and its tempo sync from a knob, a two-axis docked claim and a menu, all
 * writing the parameters smoothMs and smoothSync. A sync choice has two numbers, its parameter
 * index and its position in syncDivisionMenuOrder; dragging and stepping work in positions, while
 * the parameter and the names use indexes. Texts and the painted readout fetch the parameters
 * afresh, so they hold no copy that could go stale. wireGlideControls and attachKnob install the
 * callbacks that connect these parts.
 */
#include "editor/GlideClaim.h"

#include "editor/DockBroker.h"
#include "editor/ParameterBinding.h"

#include "chain/SignalPrimitives.h"
#include "params/ValueTexts.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"
#include "ui/PanelGraphics.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace shaper::ui
{
namespace
{
    // Must equal the size of the menu order minus one, since positions up to this value index it
    // directly.
    constexpr int lastSyncPosition = 14;
    // The response panel's driving wave stays at its start.
    constexpr double glidePreviewPhase = 0.0;
    constexpr float defaultGlideMs = 50.0f;
    constexpr float shortestGlideSeconds = 0.001f;

    float rawOr (ShaperAudioProcessor& processor, const juce::String& id, float fallback)
    {
        const auto value = processor.findRawParameterValue (id);
        return value.exists() ? value.get() : fallback;
    }

    // Takes a value in the parameter's own units, snaps it to a legal step and sends it to the
    // host in the 0 to 1 form.
    void setPlainNotifying (juce::RangedAudioParameter& parameter, float plain)
    {
        parameter.setValueNotifyingHost (
            parameter.convertTo0to1 (parameter.getNormalisableRange().snapToLegalValue (plain)));
    }

    // Index 9 gives position 3. An index not in the order gives -1, which callers must handle
    // before using it as a position.
    int positionOfSync (int index)
    {
        const auto& order = GlideClaim::syncDivisionMenuOrder();
        const auto found = std::find (order.begin(), order.end(), index);
        return found == order.end() ? -1 : (int) (found - order.begin());
    }

    juce::String syncName (int index)
    {
        const auto& names = syncNoteNames();
        return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
    }

    // The tempo as people write it: "120", "92.5".
    juce::String tempoText (double bpm)
    {
        std::ostringstream text;
        text << bpm;
        return text.str();
    }
} // namespace

// The argument has been moved from by the time the processor is set, so it is taken from the
// member; wiring must therefore be declared before processor.
GlideClaim::GlideClaim (Wiring wiringIn)
    : wiring (std::move (wiringIn))
    , processor (wiring.processor)
{
}

const std::vector<int>& GlideClaim::syncDivisionMenuOrder()
{
    static const std::vector<int> order{ 0, 12, 1, 9, 6, 2, 10, 7, 3, 11, 8, 4, 5, 13, 14 };
    return order;
}

// Precision follows size: 3.2 gives "3.2 ms", 42.4 gives "42 ms" and 1250 gives "1.25 s".
juce::String GlideClaim::glideTimeText (double milliseconds)
{
    if (milliseconds >= 999.95)
        return juce::String (milliseconds / 1000.0, 2) + " s";
    if (milliseconds >= 10.0)
        return juce::String (juce::roundToInt (milliseconds)) + " ms";
    return juce::String (milliseconds, 1) + " ms";
}

juce::String GlideClaim::glideKnobText (double milliseconds)
{
    if (const int sync = smoothSyncIndex(); sync > 0)
        return syncName (sync);
    // From 999.95 one decimal would round to "1000.0", so the decimal is dropped: 1250 reads "1250
    // ms".
    if (milliseconds >= 999.95)
        return juce::String (juce::roundToInt (milliseconds)) + " ms";
    return juce::String (milliseconds, 1) + " ms";
}

// A missing parameter counts as 0, the same as sync off.
int GlideClaim::smoothSyncIndex()
{
    const auto raw = processor.findRawParameterValue ("smoothSync");
    return raw.exists() ? (int) raw.get() : 0;
}

void GlideClaim::wireGlideControls()
{
    smoothKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    smoothKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    smoothKnob.isSynced = [this] { return smoothSyncIndex() > 0; };
    smoothKnob.stepSync = [this] (int delta) { stepSmoothSync (delta); };
    // The undo step is committed at the end of the gesture, so several sync steps within one
    // gesture form a single entry.
    smoothKnob.syncGesture = [this] (bool starting)
    {
        auto* sync = processor.findParameter ("smoothSync");
        if (starting)
        {
            if (sync != nullptr)
                sync->beginChangeGesture();
            return;
        }
        if (sync != nullptr)
            sync->endChangeGesture();
        processor.history().commitUndoTransaction ("Glide");
    };

    auto& smooth = wiring.claim;
    smooth.onMainMoved = [this] (float x, float y)
    {
        if (auto* glide = processor.findParameter ("smoothMs"))
            glide->setValueNotifyingHost (std::clamp (x, 0.0f, 1.0f));
        if (auto* sync = processor.findParameter ("smoothSync"))
        {
            // The height is spread over the positions, not the indexes: y = 0.2 gives 2.8, rounded
            // to position 3, which is index 9.
            const int position = juce::roundToInt ((float) lastSyncPosition * std::clamp (y, 0.0f, 1.0f));
            setPlainNotifying (*sync, (float) syncDivisionMenuOrder()[(size_t) position]);
        }
        // A sync change leaves the slider's value as it was, so its text has to be refreshed by
        // hand.
        smoothKnob.updateText();
        smoothKnob.repaint();
    };
    smooth.onGestureBegin = [this]
    {
        for (const char* id : { "smoothMs", "smoothSync" })
            if (auto* parameter = processor.findParameter (id))
                parameter->beginChangeGesture();
    };
    smooth.onGestureEnd = [this]
    {
        for (const char* id : { "smoothMs", "smoothSync" })
            if (auto* parameter = processor.findParameter (id))
                parameter->endChangeGesture();
        processor.history().commitUndoTransaction ("Glide");
    };
    smooth.readoutText = [this] (int, juce::String& caption, juce::String& value)
    {
        caption = "GLIDE " + smoothKnob.getTextFromValue (smoothKnob.getValue());
        const int sync = smoothSyncIndex();
        value = sync < 1 ? juce::String ("SYNC OFF") : "SYNC " + syncName (sync);
    };
    smooth.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area) { paintGlideReadout (g, area); };
    smooth.onContextClick = [this] (juce::Point<int>, bool)
    {
        showSmoothSyncMenu();
        return true;
    };
    // Turns the parameters back into a handle position, the inverse of onMainMoved: index 9 is
    // position 3 and lands at 3 / 14. An unknown index is placed at the bottom, like "Off".
    smooth.onInstall = [this]
    {
        const auto* glide = processor.findParameter ("smoothMs");
        const int position = std::max (positionOfSync (smoothSyncIndex()), 0);
        wiring.dockedControl.setPosition (glide != nullptr ? glide->getValue() : 0.0f,
                                          (float) position / (float) lastSyncPosition);
        wiring.dockedControl.setTitle ({});
    };
}

void GlideClaim::stepSmoothSync (int delta)
{
    auto* sync = processor.findParameter ("smoothSync");
    if (sync == nullptr)
        return;
    const int current = smoothSyncIndex();
    const int position = positionOfSync (current);
    // From "Off" or the first note length a step starts at "1/16"; stepping never reaches "Off".
    const int next = std::clamp (delta + (position >= 2 ? position : 1), 1, lastSyncPosition);
    const int choice = syncDivisionMenuOrder()[(size_t) next];
    if (choice == current)
        return;
    setPlainNotifying (*sync, (float) choice);
    smoothKnob.updateText();
    smoothKnob.repaint();
    auto& smooth = wiring.claim;
    // The docked control is shared between claims, so its handle is moved just while this claim is
    // the active one.
    if (wiring.broker.activeClaim() == &smooth && smooth.onInstall)
        smooth.onInstall();
}

// Item ids are the index plus one, because a JUCE menu returns 0 when it is dismissed. Entries
// beyond the parameter's own number of choices are left out, and without the parameter the menu is
// empty.
juce::PopupMenu GlideClaim::buildSmoothSyncMenu()
{
    juce::PopupMenu menu;
    auto* sync = processor.findParameter ("smoothSync");
    if (sync == nullptr)
        return menu;
    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (sync);
    const int choices = choice != nullptr ? choice->choices.size() : sync->getNumSteps();
    const int current = smoothSyncIndex();
    for (const int index : syncDivisionMenuOrder())
        if (index < choices)
            menu.addItem (index + 1, sync->getText (sync->convertTo0to1 ((float) index), 64), true, index == current);
    return menu;
}

void GlideClaim::showSmoothSyncMenu()
{
    if (processor.findParameter ("smoothSync") == nullptr)
        return;
    // The knob is the target, so the menu goes when the editor does.
    wiring.showMenuAtMouse (buildSmoothSyncMenu(), smoothKnob, [this] (int id) { handleSmoothSyncMenuResult (id); });
}

void GlideClaim::handleSmoothSyncMenuResult (int id)
{
    auto* sync = processor.findParameter ("smoothSync");
    // A dismissed menu changes nothing; id 10 selects index 9.
    if (sync == nullptr || id < 1)
        return;
    sync->beginChangeGesture();
    setPlainNotifying (*sync, (float) (id - 1));
    sync->endChangeGesture();
    smoothKnob.updateText();
}

// Unsynced at 50 ms the large line is "50 ms" and the small one ends in "square wave 300 ms", six
// times the glide time. When synced, the note length takes the large line and the time moves to
// the small one with the tempo.
std::pair<juce::String, juce::String> GlideClaim::glideReadoutLines()
{
    const double seconds = glideSeconds();
    const auto timeText = glideTimeText (1000.0 * seconds);
    const int sync = smoothSyncIndex();
    juce::String sub = sync < 1 ? juce::String ("glide time constant")
                                : "= " + timeText + " at " + tempoText (processor.audioEngine().hostTempo()) + " BPM";
    sub << "   square wave " << juce::roundToInt (6000.0 * seconds) << " ms";
    return { sync > 0 ? syncName (sync) : timeText, sub };
}

void GlideClaim::paintGlideReadout (juce::Graphics& g, juce::Rectangle<float> area)
{
    namespace colours = ui::colours;
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    ui::drawGlideResponse (g, { x + 0.1f * w, y + 0.34f * h, 0.8f * w, 0.42f * h }, glidePreviewPhase, colours::accent,
                           colours::textDim);

    const auto [bigLine, subLine] = glideReadoutLines();
    // Type scales with the height within limits: 100 pixels give 18, while 300 would give 54 and
    // is held at 30.
    const float big = std::clamp (0.18f * h, 14.0f, 30.0f);
    const juce::Rectangle<float> bigBox (x + 4.0f, y + 0.1f * h, w - 8.0f, big + 2.0f);
    const auto bigText = ui::tuneText (g, "smooth.big", bigBox, bigLine, big, juce::Font::plain);
    g.setColour (colours::text.withAlpha ((std::uint8_t) 0xf2));
    g.drawText (bigText, bigBox, juce::Justification::centred, false);

    const float small = std::clamp (0.05f * h, 8.0f, 12.0f);
    const juce::Rectangle<float> subBox (x + 4.0f, y + 0.1f * h + big + 1.0f, w - 8.0f, small + 2.0f);
    const auto subText = ui::tuneText (g, "smooth.sub", subBox, subLine, small, juce::Font::plain);
    g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0xd9));
    // The small line can grow long when synced, so it may be squeezed to 60 percent of its width
    // to stay on one line.
    g.drawFittedText (subText, subBox.toNearestInt(), juce::Justification::centred, 1, 0.6f);
}

void GlideClaim::attachKnob (const std::function<void (VelocitySlider&)>& bound)
{
    // Binding comes first, because JUCE's slider attachments install a text function of their own,
    // which would replace the one set below.
    bindSlider (processor.parameters(), smoothMsAttachment, "smoothMs", smoothKnob);
    bound (smoothKnob);
    // The text names the note length while the glide is synced; the comet's head reads a time by
    // its unit, milliseconds, and shows seconds from one second.
    smoothKnob.setTextValueSuffix ({});
    smoothKnob.textFromValueFunction = [this] (double milliseconds) { return glideKnobText (milliseconds); };
    if (auto* parameter = processor.parameters().getParameter ("smoothMs"))
        smoothKnob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

// The time actually in effect: the set milliseconds or the synced length at the host's tempo, at
// least 1 ms. Missing parameters count as 50 ms without sync.
float GlideClaim::glideSeconds()
{
    const float milliseconds = rawOr (processor, "smoothMs", defaultGlideMs);
    const int sync = (int) rawOr (processor, "smoothSync", 0.0f);
    const float seconds = syncedSeconds (milliseconds, sync, processor.audioEngine().hostTempo());
    return std::max (seconds, shortestGlideSeconds);
}

} // namespace shaper::ui
