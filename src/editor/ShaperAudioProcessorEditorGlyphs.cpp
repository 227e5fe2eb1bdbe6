/*
 * Binds the glyphs' dock claims to stage parameters and handles the related button, menu and scope
 * reset. A pad movement writes parameters through the claim's move callback, between a gesture
 * begin and a gesture end that also commits the undo step. Writes go to the stage being edited at
 * that moment, while the displayed position is read from glyphStage(). The claims are found by
 * fixed index, so these constants must agree with the order of dockClaims.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <array>

namespace shaper
{
namespace
{
    // Where the glyphs' claims sit among the editor's claims (their construction order).
    constexpr size_t quadClaimIndex = 5;
    constexpr size_t tameClaimIndex = 6;
    constexpr size_t ctcClaimIndex = 7;
    constexpr size_t scopeColourClaimIndex = 8;
    constexpr size_t overClaimIndex = 10;

    float clamp01 (float v) noexcept
    {
        return std::clamp (v, 0.0f, 1.0f);
    }

    // Takes a value in the parameter's own units, snaps it to a legal step and only then
    // normalises it for the host. On a linear, stepless range of 0 to 100, 25 is sent as 0.25. A
    // missing parameter is skipped.
    void setPlainNotifying (juce::RangedAudioParameter* parameter, float plain)
    {
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (
                parameter->convertTo0to1 (parameter->getNormalisableRange().snapToLegalValue (plain)));
    }

    // For values already in 0 to 1: they are clamped but not snapped here.
    void setNormalisedNotifying (juce::RangedAudioParameter* parameter, float normalised)
    {
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (clamp01 (normalised));
    }

    // A missing parameter reads as 0, so callers need no null check of their own; defaultOf
    // follows the same rule.
    float normalisedOf (const juce::RangedAudioParameter* parameter) noexcept
    {
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }

    float defaultOf (const juce::RangedAudioParameter* parameter) noexcept
    {
        return parameter != nullptr ? parameter->getDefaultValue() : 0.0f;
    }

    // Each call needs a matching endGestures with the same parameters, or the host is left with an
    // open gesture.
    void beginGestures (std::initializer_list<juce::RangedAudioParameter*> parameters)
    {
        for (auto* parameter : parameters)
            if (parameter != nullptr)
                parameter->beginChangeGesture();
    }

    void endGestures (std::initializer_list<juce::RangedAudioParameter*> parameters)
    {
        for (auto* parameter : parameters)
            if (parameter != nullptr)
                parameter->endChangeGesture();
    }

    // The scrolling scope's beat lengths by sync division index 1-6.
    constexpr std::array<double, 7> beatsByDivision{ 0.0, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };
    // Limits on the window worked out in resetScrollScope. Eight beats at 120 BPM last exactly
    // 4000 ms, so that division is cut short at slower tempos.
    constexpr float minScrollWindowMs = 5.0f;
    constexpr float maxScrollWindowMs = 4000.0f;
} // namespace

void ShaperAudioProcessorEditor::configureGlyphClaims()
{
    // The callbacks below copy this local lambda, as they outlive the function. It looks the
    // parameter up on each call, which lets one claim serve whichever stage is passed in.
    const auto parameterOf = [this] (int stage, const char* name)
    { return processor.parameters().getParameter (stagePrefixString (stage) + name); };

    // "quad": x the quadrant collapse, y how bipolar the curve is (one minus the symmetry warp).
    auto& quad = dockClaims[quadClaimIndex];
    // Worked out once, for the stage edited during set-up; the defaultPosition callback looks the
    // defaults up again when asked.
    quad.mainFace.defaultPos = { defaultOf (parameterOf (editorState.editedStage(), "qcCollapse")),
                                 1.0f - defaultOf (parameterOf (editorState.editedStage(), "symWarp")) };
    // Scales the pad's 0 to 1 to the parameters' 0 to 100 and flips y. A point at (0.25, 0.75)
    // writes 25 to qcCollapse and 25 to symWarp.
    quad.onMainMoved = [this, parameterOf] (float x, float y)
    {
        setPlainNotifying (parameterOf (editorState.editedStage(), "qcCollapse"), 100.0f * clamp01 (x));
        setPlainNotifying (parameterOf (editorState.editedStage(), "symWarp"), 100.0f * (1.0f - clamp01 (y)));
        curveEditor.repaint();
        bipolarGlyph.repaint();
    };
    // Begin and end each look up the edited stage afresh, so the stage has to stay the same for
    // the length of a gesture.
    quad.onGestureBegin = [this, parameterOf]
    {
        beginGestures ({ parameterOf (editorState.editedStage(), "symWarp"),
                         parameterOf (editorState.editedStage(), "qcCollapse") });
    };
    quad.onGestureEnd = [this, parameterOf]
    {
        endGestures ({ parameterOf (editorState.editedStage(), "symWarp"),
                       parameterOf (editorState.editedStage(), "qcCollapse") });
        // Committed after both gestures have ended, so one drag across two parameters gives one
        // named commit.
        processor.history().commitUndoTransaction ("Quadrant clip");
    };
    quad.defaultPosition = [this, parameterOf] (int, float& x, float& y)
    {
        x = defaultOf (parameterOf (editorState.editedStage(), "qcCollapse"));
        y = 1.0f - defaultOf (parameterOf (editorState.editedStage(), "symWarp"));
    };
    // Reads the curve model rather than the parameters, and flips the symmetry weight so that the
    // point agrees with what onMainMoved writes: a weight of 0.25 shows at y = 0.75.
    quad.facePosition = [this] (int)
    {
        const auto& curve = processor.model().curveForEdit (glyphStage(), 0);
        return juce::Point<float> (clamp01 (curve.quadrantCollapse()), clamp01 (1.0f - curve.symmetryWeight()));
    };

    // "ctc": attack and release on MAIN, lookahead and A-SYM on ALT, all as normalised values.
    auto& ctc = dockClaims[ctcClaimIndex];
    ctc.mainFace.defaultPos = { defaultOf (parameterOf (editorState.editedStage(), "atk")),
                                defaultOf (parameterOf (editorState.editedStage(), "time")) };
    ctc.altFace.defaultPos = { defaultOf (parameterOf (editorState.editedStage(), "look")),
                               defaultOf (parameterOf (editorState.editedStage(), "asym")) };
    ctc.onMainMoved = [this, parameterOf] (float x, float y)
    {
        setNormalisedNotifying (parameterOf (editorState.editedStage(), "atk"), x);
        setNormalisedNotifying (parameterOf (editorState.editedStage(), "time"), y);
        compGlyph.repaint();
    };
    ctc.onAltMoved = [this, parameterOf] (float x, float y)
    {
        setNormalisedNotifying (parameterOf (editorState.editedStage(), "look"), x);
        setNormalisedNotifying (parameterOf (editorState.editedStage(), "asym"), y);
        dockedGizmo.repaint();
    };
    // The callback is not told which face is in use, so it opens gestures for the parameters of
    // both faces. onGestureEnd must close the same four.
    ctc.onGestureBegin = [this, parameterOf]
    {
        const int s = editorState.editedStage();
        beginGestures (
            { parameterOf (s, "atk"), parameterOf (s, "time"), parameterOf (s, "asym"), parameterOf (s, "look") });
    };
    ctc.onGestureEnd = [this, parameterOf]
    {
        const int s = editorState.editedStage();
        endGestures (
            { parameterOf (s, "atk"), parameterOf (s, "time"), parameterOf (s, "asym"), parameterOf (s, "look") });
        processor.history().commitUndoTransaction ("Compressor");
    };
    // Face 1 means ALT, and any other number is treated as MAIN. The name pairs must match those
    // written by onMainMoved and onAltMoved.
    ctc.defaultPosition = [this, parameterOf] (int face, float& x, float& y)
    {
        const bool alt = face == 1;
        x = defaultOf (parameterOf (editorState.editedStage(), alt ? "look" : "atk"));
        y = defaultOf (parameterOf (editorState.editedStage(), alt ? "asym" : "time"));
    };
    ctc.facePosition = [this, parameterOf] (int face)
    {
        const bool alt = face == 1;
        const int s = glyphStage();
        return juce::Point<float> (normalisedOf (parameterOf (s, alt ? "look" : "atk")),
                                   normalisedOf (parameterOf (s, alt ? "asym" : "time")));
    };

    // The button flips its own state before onClick runs, so bipolarButtonClicked reads the new
    // state.
    bipolarButton.setClickingTogglesState (true);
    bipolarButton.onClick = [this] { bipolarButtonClicked(); };

    bipolarGlyph.bindClaim (quad, glyphClaimOpen[0]);
    tameGlyph.bindClaim (dockClaims[tameClaimIndex], glyphClaimOpen[1]);
    compGlyph.bindClaim (ctc, glyphClaimOpen[2]);
    scopeColourGlyph.bindClaim (dockClaims[scopeColourClaimIndex], scopeColourClaimOpen);

    // These calls use the same glyphClaimOpen entries as the glyph bindings above: 0 for quad and
    // 2 for ctc.
    stageSide.wireQuadDisplays (quad, glyphClaimOpen[0]);
    stageSide.wireCompressorDisplays (ctc, glyphClaimOpen[2]);
    wireGlideControls();
    stageSide.wireOverClaim (dockClaims[overClaimIndex], overSlopeSlider,
                             [this] (float x) { return curveEditor.displayedValueAt ((x + 1.0f) / 2.0f); });
}

// Snaps both quadrant parameters to one end: 0 when the button is now on, 100 when it is off. Each
// gets its own gesture, but a single commit at the end covers the pair.
void ShaperAudioProcessorEditor::bipolarButtonClicked()
{
    const int stage = editorState.editedStage();
    const float value = bipolarButton.getToggleState() ? 0.0f : 100.0f;
    for (const char* name : { "symWarp", "qcCollapse" })
    {
        if (auto* parameter = processor.parameters().getParameter (stagePrefixString (stage) + name))
        {
            parameter->beginChangeGesture();
            setPlainNotifying (parameter, value);
            parameter->endChangeGesture();
        }
    }
    // The curve editor treats the symmetry as full only after a snap that set it so.
    setSymResetMark (stage, value == 100.0f);
    // Runs after the mark is set, so that the sync can see it. The exact comparison with 100 above
    // works because value is one of two literals.
    syncSymWarpFull();
    curveEditor.repaint();
    processor.history().commitUndoTransaction ("Symmetry");
}

// Opens the compressor pad on the docked control without a click on the glyph, anchored at the
// centre of the control's screen area. A control 40 pixels wide that starts at x = 100 gives an
// anchor at x = 120.
void ShaperAudioProcessorEditor::openCompressorPad()
{
    auto& ctc = dockClaims[ctcClaimIndex];
    dockBroker.install (&ctc);
    // The install hook runs only if the broker really made this claim the active one.
    if (dockBroker.activeClaim() == &ctc && ctc.onInstall)
        ctc.onInstall();
    const auto onScreen = dockedGizmo.localAreaToGlobal (dockedGizmo.getLocalBounds());
    const juce::Point<int> anchor (onScreen.getX() + onScreen.getWidth() / 2,
                                   onScreen.getY() + onScreen.getHeight() / 2);
    dockedGizmo.openPopup (anchor, false, nullptr, {});
}

juce::PopupMenu ShaperAudioProcessorEditor::buildCompGlyphMenu()
{
    juce::PopupMenu menu;
    // The menu's callback may run after the editor has been deleted; the safe pointer is then null
    // and the choice does nothing.
    juce::Component::SafePointer<ShaperAudioProcessorEditor> safe (this);
    buildCompressorMenu (menu,
                         [safe]
                         {
                             if (safe != nullptr)
                                 safe->openCompressorPad();
                         });
    return menu;
}

// Adds the A-SYM toggle and, if the caller passes a callback, a separator and an entry that runs
// it. An empty callback leaves both out.
void ShaperAudioProcessorEditor::buildCompressorMenu (juce::PopupMenu& menu, std::function<void()> more)
{
    const juce::Component::SafePointer<ShaperAudioProcessorEditor> safe (this);
    const auto* asym = processor.parameters().getParameter (stagePrefixString (editorState.editedStage()) + "asym");
    // Anything above this small threshold counts as on, so a half-way value is ticked and choosing
    // the item sets it to 0.
    const bool asymOn = normalisedOf (asym) > 0.0005f;
    menu.addItem ("Asymmetric detector (A-SYM)", true, asymOn,
                  [safe, asymOn]
                  {
                      if (safe == nullptr)
                          return;
                      // The stage is looked up when the item is chosen, but the direction of the
                      // switch was fixed by asymOn when the menu was built.
                      auto* parameter = safe->processor.parameters().getParameter (
                          stagePrefixString (safe->editorState.editedStage()) + "asym");
                      if (parameter == nullptr)
                          return;
                      parameter->beginChangeGesture();
                      parameter->setValueNotifyingHost (asymOn ? 0.0f : 1.0f);
                      parameter->endChangeGesture();
                      safe->processor.history().commitUndoTransaction ("A-SYM");
                  });
    if (more)
    {
        menu.addSeparator();
        menu.addItem ("More controls...", std::move (more));
    }
}

// Puts the scrolling scope back to its defaults, then works out the window length from the host
// tempo at once.
void ShaperAudioProcessorEditor::resetScrollScope()
{
    editorState.setFreeWindow (false);
    // Zero forgets the last tempo, so the difference test below passes even if the host tempo has
    // not changed.
    tickState.tempoUsed = 0.0;
    scopes.editScopeValues().beatsIndex = 4;
    editorState.setScrollTraceCrossfade (0.35f);
    editorState.setScrollLineWidth (1.0f);
    scopes.applyScopeTraceColours();
    editorState.setScopeMode (0);
    scopes.layoutScopeArea();

    if (editorState.freeWindow())
        return;
    const double bpm = processor.audioEngine().hostTempo();
    // A tempo of 1 BPM or less counts as unknown: the window keeps its length and tempoUsed stays
    // at 0.
    if (bpm > 1.0 && std::abs (bpm - tickState.tempoUsed) > 0.01)
    {
        tickState.tempoUsed = bpm;
        // The index is clamped to 1 to 6, which skips the zero entry. Index 4, set above, means 2
        // beats, or 1000 ms at 120 BPM.
        const double beats = beatsByDivision[(size_t) std::clamp (scopes.editScopeValues().beatsIndex, 1, 6)];
        editorState.setScrollWindowMs (
            std::clamp ((float) (beats * 60000.0 / bpm), minScrollWindowMs, maxScrollWindowMs));
    }
}

} // namespace shaper
