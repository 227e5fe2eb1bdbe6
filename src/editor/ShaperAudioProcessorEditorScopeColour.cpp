/*
 * Lets the user pick the colours of the two scope traces, by dragging on a docked pad or through a
 * pop-up picker. Both ways end in setScopeTraceColour, which stores the word and refreshes what
 * shows it. A stored 0 stands for the skin's default and is resolved when the colour is read. The
 * pad works in hue, saturation and brightness: two values follow the handle and the third is kept
 * from the current colour. Finished picks also enter a short list of recent colours, kept as text
 * in the UI preferences.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"
#include "state/StateTreeKeys.h"
#include "ui/CallOutLaunch.h"
#include "ui/StageColourPopupContent.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace shaper
{
namespace
{
    // Where the scope colour claim and its drag feel sit among the editor's (construction order).
    constexpr size_t scopeColourClaimIndex = 8;
    constexpr size_t scopeColourDragIndex = 10;

    constexpr int fieldSize = 40;
    constexpr float fieldOpacity = 0.85f;
    // A picked colour this close to the default, per channel, means "the default".
    constexpr int defaultTolerance = 3;

    using statekeys::recentColoursKey;
    using statekeys::uiPreferencesType;

    // Bit 0 of a face code is the trace and bit 1 the brightness mode, so a plain trace number
    // passes through unchanged and code 3 means trace 1 on its brightness face.
    int traceOf (int codeOrTrace) noexcept
    {
        return codeOrTrace & 1;
    }

    bool brightnessCode (int code) noexcept
    {
        return (code & 2) != 0;
    }

    zemra::DualXYFace colourFace (const char* xCaption, const char* title)
    {
        zemra::DualXYFace face;
        face.kind = zemra::DualXYFace::pad;
        face.xCaption = xCaption;
        face.yCaption = "SAT";
        face.name = title;
        face.unipolar = true;
        return face;
    }

    std::array<float, 3> hsbOf (std::uint32_t word)
    {
        float h = 0.0f, s = 0.0f, b = 0.0f;
        juce::Colour (word).getHSB (h, s, b);
        return { h, s, b };
    }

    // Saturation is the vertical value on each face; only the horizontal one switches between hue
    // and brightness. This must match how the two apply methods read x and y.
    juce::Point<float> positionFor (int code, std::uint32_t word)
    {
        const auto [h, s, b] = hsbOf (word);
        return { brightnessCode (code) ? b : h, s };
    }

    juce::String percentText (float unit)
    {
        return juce::String ((long long) std::nearbyint (unit * 100.0)) + " %";
    }

    // Alpha is left out of the comparison. With a default channel of 100, a pick of 103 still
    // counts as the default and 104 does not.
    bool nearDefault (std::uint32_t a, std::uint32_t b) noexcept
    {
        for (int shift : { 16, 8, 0 })
            if (std::abs ((int) ((a >> shift) & 0xffu) - (int) ((b >> shift) & 0xffu)) > defaultTolerance)
                return false;
        return true;
    }
} // namespace

void ShaperAudioProcessorEditor::initScopeColourClaim()
{
    auto& claim = dockClaims[scopeColourClaimIndex];
    claim.title = "scopeColour";
    claim.mainFace = colourFace ("HUE", "LAYER 1");
    claim.altFace = colourFace ("HUE", "LAYER 2");
    claim.ctrlFace = colourFace ("BRIGHT", "LAYER 1 BRIGHT");
    claim.ctrlAltFace = colourFace ("BRIGHT", "LAYER 2 BRIGHT");
    claim.hasCtrlMain = true;
    claim.hasCtrlAlt = true;
    claim.config = &dragConfigs[scopeColourDragIndex];

    claim.onMainMoved = [this] (float x, float y) { applyScopeColourHueSat (0, x, y); };
    claim.onAltMoved = [this] (float x, float y) { applyScopeColourHueSat (1, x, y); };
    claim.onCtrlMainMoved = [this] (float x, float y) { applyScopeColourBrightSat (0, x, y); };
    claim.onCtrlAltMoved = [this] (float x, float y) { applyScopeColourBrightSat (1, x, y); };
    claim.facePosition = [this] (int code) { return scopeColourPosition (code); };
    claim.defaultPosition = [this] (int code, float& x, float& y)
    {
        const auto home = scopeColourHome (code);
        x = home.x;
        y = home.y;
    };
    claim.readoutText = [this] (int code, juce::String& first, juce::String& second)
    { scopeColourReadouts (code, first, second); };
    claim.onInstall = [this] { syncScopeColourHandles(); };
    claim.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area) { paintScopeColourField (g, area); };
}

std::uint32_t ShaperAudioProcessorEditor::scopeTraceDefault (int trace) const
{
    return (traceOf (trace) == 0 ? ui::colours::input : ui::colours::output).getARGB();
}

std::uint32_t ShaperAudioProcessorEditor::scopeTraceColour (int trace) const
{
    const auto& ui = processor.editorSide().uiProperties();
    const std::uint32_t custom = traceOf (trace) == 0 ? ui.scopeCol1 : ui.scopeCol2;
    return custom != 0 ? custom : scopeTraceDefault (trace);
}

std::array<float, 3> ShaperAudioProcessorEditor::scopeColourHsb (int trace) const
{
    return hsbOf (scopeTraceColour (trace));
}

void ShaperAudioProcessorEditor::setScopeColourHsb (int trace, float hue, float saturation, float brightness)
{
    // The finite test has to come before the clamp, because std::clamp hands NaN straight back.
    const auto unit = [] (float v) { return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f; };
    const auto colour = juce::Colour::fromHSV (unit (hue), unit (saturation), unit (brightness), 1.0f);
    setScopeTraceColour (trace, colour.getARGB());
}

void ShaperAudioProcessorEditor::applyScopeColourHueSat (int trace, float x, float y)
{
    const auto [h, s, b] = scopeColourHsb (trace);
    juce::ignoreUnused (h, s);
    setScopeColourHsb (trace, x, y, b);
}

// Here x is brightness and y is saturation, the reverse order of the setter's last two arguments;
// the hue carries over from the current colour.
void ShaperAudioProcessorEditor::applyScopeColourBrightSat (int trace, float x, float y)
{
    const auto [h, s, b] = scopeColourHsb (trace);
    juce::ignoreUnused (s, b);
    setScopeColourHsb (trace, h, y, x);
}

void ShaperAudioProcessorEditor::setScopeTraceColour (int trace, std::uint32_t colour)
{
    // A near-default pick is stored as "the default", so the trace follows later skin changes.
    const std::uint32_t word = nearDefault (colour, scopeTraceDefault (trace)) ? 0u : colour;
    auto& ui = processor.editorSide().uiProperties();
    auto& stored = traceOf (trace) == 0 ? ui.scopeCol1 : ui.scopeCol2;
    // The comparison comes after a near-default pick has become 0, so further moves within the
    // tolerance cause no repaint.
    if (stored == word)
        return;
    stored = word;
    updateScopeVisuals();
    applyScopeTraceColours();
    scopeColourGlyph.repaint();
}

juce::Point<float> ShaperAudioProcessorEditor::scopeColourPosition (int code) const
{
    return positionFor (code, scopeTraceColour (code));
}

juce::Point<float> ShaperAudioProcessorEditor::scopeColourHome (int code) const
{
    return positionFor (code, scopeTraceDefault (code));
}

void ShaperAudioProcessorEditor::scopeColourReadouts (int code, juce::String& first, juce::String& second) const
{
    const auto [h, s, b] = scopeColourHsb (code);
    // A hue of 0.5 reads as HUE 180 deg, a brightness of 0.5 as BRIGHT 50 %.
    if (brightnessCode (code))
        first = "BRIGHT " + percentText (b);
    else
        first = "HUE " + juce::String ((long long) std::nearbyint (h * 360.0)) + " deg";
    second = "SAT " + percentText (s);
}

void ShaperAudioProcessorEditor::syncScopeColourHandles()
{
    // The handles the user is dragging are the truth until the drag ends.
    if (dockBroker.isGestureActive())
        return;
    // All four faces are set because they share two colours: a new saturation on a hue face also
    // moves the handle of the same trace's brightness face.
    const auto p0 = scopeColourPosition (0);
    const auto p1 = scopeColourPosition (1);
    const auto p2 = scopeColourPosition (2);
    const auto p3 = scopeColourPosition (3);
    dockedGizmo.setPosition (p0.x, p0.y);
    dockedGizmo.setAltFacePosition (p1.x, p1.y);
    dockedGizmo.setCtrlPosition (p2.x, p2.y);
    dockedGizmo.setCtrlAltPosition (p3.x, p3.y);
    dockedGizmo.setTitle ({});
}

// Alt selects the second trace and Ctrl the brightness field, the same mapping as the face codes,
// so the backdrop fits the face in use.
void ShaperAudioProcessorEditor::paintScopeColourField (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto mods = dockedGizmo.currentModifiers();
    const int trace = mods.isAltDown() ? 1 : 0;
    const bool brightnessMode = mods.isCtrlDown();
    const auto [h, s, b] = scopeColourHsb (trace);
    juce::ignoreUnused (s);

    // The field only changes with the fixed axis value, in fortieths, and the mode.
    const int key = (int) std::round (fieldSize * (brightnessMode ? h : b)) * 2 + (brightnessMode ? 1 : 0);
    // The lowest bit of the key is the mode: brightness 0.5 gives 20 * 2 = 40 on the hue field,
    // hue 0.5 gives 41 on the brightness field. The trace is not part of the key, so two traces
    // with the same fixed value share one image.
    if (!scopeColourField.isValid() || key != scopeColourFieldKey)
    {
        juce::Image field (juce::Image::ARGB, fieldSize, fieldSize, false);
        for (int i = 0; i < fieldSize; ++i)
        {
            // Samples sit at pixel centres and row 0 is the top, so v runs from 0.9875 down to
            // 0.0125 and saturation rises upwards, as on the pad.
            const float v = 1.0f - ((float) i + 0.5f) / (float) fieldSize;
            for (int j = 0; j < fieldSize; ++j)
            {
                const float u = ((float) j + 0.5f) / (float) fieldSize;
                field.setPixelAt (j, i,
                                  brightnessMode ? juce::Colour::fromHSV (h, v, u, 1.0f)
                                                 : juce::Colour::fromHSV (u, v, b, 1.0f));
            }
        }
        scopeColourField = field;
        scopeColourFieldKey = key;
    }

    const juce::Graphics::ScopedSaveState keep (g);
    g.setOpacity (fieldOpacity);
    g.drawImage (scopeColourField, area);
}

void ShaperAudioProcessorEditor::openScopeColourPicker (int trace)
{
    const int index = traceOf (trace);
    const auto& ui = processor.editorSide().uiProperties();
    // The raw property is handed over, 0 included, so a trace on its default stays distinct from
    // one with a chosen colour; the default goes along as its own argument.
    const std::uint32_t custom = index == 0 ? ui.scopeCol1 : ui.scopeCol2;
    auto popup = std::make_unique<ui::StageColourPopupContent> (custom, scopeTraceDefault (index), stagePaletteRow());

    // The box outlives the editor when the editor goes while it is open (the box's content is
    // deleted later, from the message loop), so the callbacks only act while the editor exists.
    juce::Component::SafePointer<ShaperAudioProcessorEditor> safe (this);
    popup->onColourChanged = [safe, index] (std::uint32_t colour)
    {
        if (safe != nullptr)
            safe->setScopeTraceColour (index, colour);
    };
    popup->onFinished = [safe] (std::uint32_t colour)
    {
        if (safe != nullptr)
            safe->rememberRecentColour (colour);
    };

    // Turns the mouse's screen position into editor coordinates, as the box is anchored to a 1 by
    // 1 area inside the editor.
    const auto mouse = getLocalPoint (nullptr, juce::Desktop::getMousePosition());
    ui::launchCallOutBox (std::move (popup), { mouse.x, mouse.y, 1, 1 }, *this);
}

// Stage colours go in first and so win the eight places; recent ones fill what is left, and unused
// places stay 0.
std::array<std::uint32_t, 8> ShaperAudioProcessorEditor::stagePaletteRow() const
{
    std::array<std::uint32_t, 8> row{};
    size_t filled = 0;
    const auto add = [&row, &filled] (std::uint32_t word)
    {
        // Searches only the filled part. A 0, a repeat or anything after the eighth entry is
        // dropped without using up a place.
        if (filled == row.size() || word == 0 ||
            std::find (row.begin(), row.begin() + (long) filled, word) != row.begin() + (long) filled)
            return;
        row[filled++] = word;
    };
    for (const auto word : processor.editorSide().uiProperties().stageColours)
        add (word);
    for (const auto word : loadRecentColours())
        add (word);
    return row;
}

std::array<std::uint32_t, 8> ShaperAudioProcessorEditor::loadRecentColours() const
{
    std::array<std::uint32_t, 8> list{};
    const auto& prefs = processor.editorSide().uiPreferencesTree();
    if (!prefs.isValid())
        return list;

    const auto fields = juce::StringArray::fromTokens (prefs[recentColoursKey].toString(), ",", {});
    for (int i = 0; i < std::min (fields.size(), (int) list.size()); ++i)
    {
        // Characters that are not hexadecimal digits are skipped; a field without any reads 0.
        std::uint32_t word = 0;
        // An overlong field keeps its last eight digits, as earlier ones fall off the top of the
        // 32-bit word.
        for (const auto c : fields[i])
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (c);
            if (digit >= 0)
                word = (word << 4) | (std::uint32_t) digit;
        }
        list[(size_t) i] = word;
    }
    return list;
}

void ShaperAudioProcessorEditor::rememberRecentColour (std::uint32_t colour)
{
    auto list = loadRecentColours();
    if (colour != 0)
    {
        // An existing colour moves to the front; a new one enters there and the oldest drops out.
        const auto found = std::find (list.begin(), list.end(), colour);
        const auto last = found != list.end() ? found : list.end() - 1;
        // Shifts the entries ahead of last back by one place, over last itself: with A, B, C
        // stored, picking C gives C, A, B. It has to run backwards because the ranges overlap.
        std::move_backward (list.begin(), last, last + 1);
        list[0] = colour;
    }

    juce::StringArray fields;
    for (const auto word : list)
        fields.add (juce::String::toHexString ((juce::int64) word));

    // Taken by reference, so that a tree made here replaces the processor's own instead of a local
    // copy.
    auto& prefs = processor.editorSide().uiPreferencesTree();
    if (!prefs.isValid())
        prefs = juce::ValueTree (uiPreferencesType);
    prefs.setProperty (recentColoursKey, fields.joinIntoString (","), nullptr);
}

} // namespace shaper
