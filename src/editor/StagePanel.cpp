#include "editor/StagePanel.h"

#include "editor/EditorValues.h"
#include "editor/NoGlide.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"
#include "ui/DefaultStageColour.h"
#include "ui/PanelGraphics.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace shaper::ui
{
namespace
{

    constexpr float ringPositions = 8.0f;
    constexpr float spreadStep = 0.02f;
    constexpr float neutralSpread = 0.5f;
    constexpr float atDefaultsTolerance = 0.001f;

    const char* const stereoSuffixes[] = { "chanAng", "chanInd", "chanSep" };

    // A plain value written as the host sees it: snapped, normalised, host notified.
    void writePlain (juce::RangedAudioParameter& parameter, float plain)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    }

    float defaultPlain (const juce::RangedAudioParameter& parameter)
    {
        return parameter.convertFrom0to1 (parameter.getDefaultValue());
    }
    constexpr int longestAngleText = 24;
    constexpr int routings = 8;
    constexpr std::uint8_t markAlpha = 0xd9;
    constexpr std::uint8_t haloAlpha = 0xeb;
    constexpr float haloOffset = 1.2f;

    // The channel a ring position sends to, one letter per routing.
    const std::array<const char*, routings> channelLetters{ "M", "R", "S", "-L", "-M", "-R", "-S", "L" };

    float rawOr0 (ShaperAudioProcessor& processor, const juce::String& id)
    {
        const auto raw = processor.findRawParameterValue (id);
        return raw.exists() ? raw.get() : 0.0f;
    }

    int wrapRouting (long position) noexcept
    {
        return (int) (((position % routings) + routings) % routings);
    }

    // Half the angle between the two split channels, in ring positions.
    float halfSeparation (float spread, int labels) noexcept
    {
        return (70.0f * spread + 10.0f) * (float) labels / 360.0f;
    }
    // The step mark is drawn at this alpha over every control whose parameter jumps.
    constexpr juce::uint8 noGlideMarkAlpha = 217;
    juce::RangedAudioParameter* overSlopeOf (ShaperAudioProcessor& processor, int stage)
    {
        return processor.findParameter (stagePrefixString (stage) + "overSlope");
    }

    float overValueOf (ShaperAudioProcessor& processor, int stage)
    {
        const auto raw = processor.findRawParameterValue (stagePrefixString (stage) + "overSlope");
        return raw.exists() ? std::clamp (raw.get(), 0.0f, 1.0f) : 0.0f;
    }

    float percentOf (ShaperAudioProcessor& processor, int stage, const char* name)
    {
        const auto raw = processor.findRawParameterValue (stagePrefixString (stage) + name);
        return raw.exists() ? std::clamp (raw.get(), 0.0f, 100.0f) : 0.0f;
    }
    constexpr float lookaheadStep = 0.25f;
    constexpr float longestLookahead = 10.0f;

    float rawOf (ShaperAudioProcessor& processor, int stage, const char* name)
    {
        const auto raw = processor.findRawParameterValue (stagePrefixString (stage) + name);
        return raw.exists() ? raw.get() : 0.0f;
    }

    float normalisedOf (ShaperAudioProcessor& processor, int stage, const char* name)
    {
        const auto* parameter = processor.findParameter (stagePrefixString (stage) + name);
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }
} // namespace

StagePanel::StagePanel (Wiring wiring)
    : processor (wiring.processor)
    , editorState (wiring.state)
    , dockBroker (wiring.broker)
    , dockedGizmo (wiring.dockedControl)
    , stereoRingIcon (wiring.ringIcon)
    , refreshEditTarget (std::move (wiring.refreshEditTarget))
    , showMenu (std::move (wiring.showMenu))
    , menuHost (wiring.menuHost)
    , repaintNoGlideMarks (std::move (wiring.repaintNoGlideMarks))
    , gainReductionText (std::move (wiring.gainReductionText))
    , buildCompressorMenu (std::move (wiring.buildCompressorMenu))
{
}

StagePanel::~StagePanel() = default;

//==============================================================================
// The pad hold and the stage colours

// While the editor holds the edited stage's pad, the processor keeps the pad's host-automatable
// lanes in an open change gesture. Only one hold is registered at a time, so moving it to another
// stage or side first lets go of the old one.
void StagePanel::watchEditedStage()
{
    unwatchEditedStage();
    watchedStage = editorState.editedStage();
    watchedSide = editorState.editLayerB() ? 1 : 0;
    processor.pads().beginPadGesture (watchedStage, watchedSide);
}

void StagePanel::unwatchEditedStage()
{
    if (watchedStage < 0)
        return;
    processor.pads().endPadGesture (watchedStage, watchedSide);
    watchedStage = -1;
    watchedSide = 0;
}

std::uint32_t StagePanel::stageColour (int stage) const
{
    if (isStageId (stage))
        if (const auto own = processor.editorSide().uiProperties().stageColours[(size_t) stage]; own != 0)
            return own;
    return defaultStageColour (stage);
}

StagePanel::StereoValues StagePanel::stereoValuesOf (int stage)
{
    StereoValues values;
    const auto& prefix = stagePrefixString (stage);
    if (prefix.isEmpty())
        return values;
    if (const auto angle = processor.findRawParameterValue (prefix + "chanAng"); angle.exists())
        values.angle = angle.get();
    if (const auto independence = processor.findRawParameterValue (prefix + "chanInd"); independence.exists())
        values.independence = juce::jlimit (0.0f, 1.0f, independence.get());
    values.spread = stageSpread (processor.parameters(), stage);
    return values;
}

void StagePanel::refreshStereoRing()
{
    // A drag of the ring writes these values itself; its end refreshes once.
    if (stereoGestureActive)
        return;

    if (editorState.editLayerB() && stereoValuesOf (editorState.editedStage()).independence <= 0.0f)
    {
        editorState.setEditLayerB (false);
        refreshEditTarget();
    }

    const int stage = editorState.peekedOrEditedStage();
    const auto values = stereoValuesOf (stage);
    const auto& label = stageLabel (stage);
    if (values.angle == shownStereo.angle && values.independence == shownStereo.independence &&
        values.spread == shownStereo.spread && label == shownStereoLabel)
        return;

    shownStereo = values;
    shownStereoLabel = label;
    auto& claim = getStereoClaim();
    if (dockBroker.activeClaim() == &claim && claim.onInstall)
        claim.onInstall();
    ++stereoChangeCount;
    stereoRingIcon.repaint();
}

void StagePanel::resetStereo()
{
    const auto& prefix = stagePrefixString (editorState.editedStage());
    auto* angle = processor.findParameter (prefix + "chanAng");
    auto* independence = processor.findParameter (prefix + "chanInd");
    if (prefix.isEmpty() || angle == nullptr || independence == nullptr)
        return;
    auto* spread = processor.findParameter (prefix + "chanSep");

    float angleTarget = defaultPlain (*angle);
    float independenceTarget = defaultPlain (*independence);
    const float spreadTarget = spread != nullptr ? defaultPlain (*spread) : neutralSpread;

    // At the defaults already: the second double click sends the curves apart on plain L/R.
    const auto now = stereoValuesOf (editorState.editedStage());
    const float turn = std::abs (now.angle - angleTarget);
    const float ringDistance = std::min (turn, ringPositions - turn);
    if (ringDistance <= atDefaultsTolerance &&
        std::abs (now.independence - independenceTarget) <= atDefaultsTolerance &&
        std::abs (now.spread - spreadTarget) <= atDefaultsTolerance)
    {
        angleTarget = 0.0f;
        independenceTarget = independence->getNormalisableRange().end;
    }

    auto& claim = getStereoClaim();
    if (claim.onGestureBegin)
        claim.onGestureBegin();
    writePlain (*angle, angleTarget);
    writePlain (*independence, independenceTarget);
    if (spread != nullptr)
        writePlain (*spread, spreadTarget);
    if (editorState.editLayerB())
    {
        editorState.setEditLayerB (false);
        refreshEditTarget();
    }
    if (claim.onGestureEnd)
        claim.onGestureEnd();
    dockedGizmo.repaint();
}

void StagePanel::nudgeStereoSpread (float delta)
{
    auto* spread = processor.findParameter (stagePrefixString (editorState.editedStage()) + "chanSep");
    if (spread == nullptr || delta == 0.0f)
        return;
    const float from = stageSpread (processor.parameters(), editorState.editedStage());
    float to = juce::jlimit (0.0f, 1.0f, delta > 0.0f ? from + spreadStep : from - spreadStep);
    // The wheel stops once at the middle on its way across.
    if ((to - neutralSpread) * (from - neutralSpread) < 0.0f)
        to = neutralSpread;
    if (to == from)
        return;

    spread->beginChangeGesture();
    writePlain (*spread, to);
    spread->endChangeGesture();
    processor.history().commitUndoTransaction ("Stereo spread");
    refreshStereoRing();
}

void StagePanel::wireStereoClaim (DockClaim& stereoClaim)
{
    ringClaim = &stereoClaim;
    auto& claim = stereoClaim;
    stereoRingIcon.bindClaim (claim);
    const auto stereoParameter = [this] (const char* suffix)
    { return processor.findParameter (stagePrefixString (editorState.editedStage()) + suffix); };

    // A drag keeps the parameters it started on, so a stage change under it writes nothing else.
    claim.onGestureBegin = [this, stereoParameter]
    {
        stereoGestureActive = true;
        for (size_t i = 0; i < heldStereo.size(); ++i)
        {
            heldStereo[i] = stereoParameter (stereoSuffixes[i]);
            if (heldStereo[i] != nullptr)
                heldStereo[i]->beginChangeGesture();
        }
    };
    claim.onGestureEnd = [this]
    {
        for (auto*& parameter : heldStereo)
        {
            if (parameter != nullptr)
                parameter->endChangeGesture();
            parameter = nullptr;
        }
        stereoGestureActive = false;
        processor.history().commitUndoTransaction ("Stereo routing");
        refreshStereoRing();
    };
    // The ring: the angle in routing positions, wrapped, and how far apart the two curves run.
    claim.onAltMoved = [this] (float angle, float independence)
    {
        if (auto* parameter = heldStereo[0])
        {
            float wrapped = std::fmod (angle, ringPositions);
            if (wrapped < 0.0f)
                wrapped += ringPositions;
            writePlain (*parameter, wrapped);
        }
        if (auto* parameter = heldStereo[1])
            writePlain (*parameter, independence);
        if (independence <= 0.0f && editorState.editLayerB())
        {
            editorState.setEditLayerB (false);
            refreshEditTarget();
        }
    };
    claim.onFineValue = [this] (float spread)
    {
        if (auto* parameter = heldStereo[2])
            writePlain (*parameter, spread);
    };
    claim.fineValue = [this] { return stageSpread (processor.parameters(), glyphStage()); };
    // A click switches the edited layer while the stage's curves run apart.
    claim.onClick = [this]
    {
        if (stereoValuesOf (editorState.editedStage()).independence <= 0.0f)
            return;
        editorState.setEditLayerB (!editorState.editLayerB());
        refreshEditTarget();
        dockedGizmo.repaint();
    };
    claim.facePosition = [this] (int)
    {
        const auto values = stereoValuesOf (editorState.editedStage());
        return juce::Point<float> (values.angle, values.independence);
    };
    claim.defaultPosition = [stereoParameter] (int, float& angle, float& independence)
    {
        const auto* angleParameter = stereoParameter ("chanAng");
        const auto* independenceParameter = stereoParameter ("chanInd");
        angle = angleParameter != nullptr ? defaultPlain (*angleParameter) : 0.0f;
        independence = independenceParameter != nullptr ? defaultPlain (*independenceParameter) : 0.0f;
    };
    claim.onWheel = [this] (const juce::MouseWheelDetails& wheel)
    {
        nudgeStereoSpread (wheel.deltaY);
        return true;
    };
    claim.onDoubleClick = [this]
    {
        resetStereo();
        return true;
    };
    claim.chipsProvider = [this] (int) { return noGlideChips (stereoGlideParams()); };
    wireRingDisplays();
}

void StagePanel::wireRingDisplays()
{
    auto& claim = getStereoClaim();
    claim.readoutText = [this] (int, juce::String& caption, juce::String& value)
    {
        const int stage = glyphStage();
        const auto& prefix = stagePrefixString (stage);
        const auto* angle = processor.findParameter (prefix + "chanAng");
        caption = angle != nullptr ? angle->getText (angle->getValue(), longestAngleText) : juce::String();
        const float independence = rawOr0 (processor, prefix + "chanInd");
        value = "SPLIT " + juce::String (juce::roundToInt (100.0f * independence)) + " %";
        if (independence > 0.0f)
            value << (editorState.editLayerB() ? " B" : " A");
    };
    claim.onInstall = [this] { installRingClaim(); };
    claim.ringOverlay = [this] (juce::Graphics& g, juce::Point<float> centre, float radius)
    { paintRingMarkers (g, centre, radius); };
}

void StagePanel::installRingClaim()
{
    // A drag places the handle itself; moving it under the pointer would fight the drag.
    if (stereoGestureActive)
        return;
    const int stage = glyphStage();
    const auto& prefix = stagePrefixString (stage);
    const float angle = rawOr0 (processor, prefix + "chanAng");
    const float independence = rawOr0 (processor, prefix + "chanInd");
    const auto& labels = getStereoClaim().mainFace.items;
    const int count = std::max (labels.size(), 1);

    dockedGizmo.setAltFacePosition (angle, independence);
    // Ties round to even, as the ring's own label does.
    const long rounded = std::lrint (angle);
    dockedGizmo.setTitle (labels[(int) (((rounded % count) + count) % count)]);

    const auto linkText = independence <= 0.0f
                              ? juce::String ("LINKED")
                              : "SPREAD " + juce::String (juce::roundToInt (100.0f * independence)) + " %";
    const float spread = stageSpread (processor.parameters(), stage);
    const auto separationText = juce::String (juce::roundToInt ((spread - 0.5f) * 140.0f + 90.0f)) +
                                juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));

    juce::String letterA, letterB;
    if (count == routings)
    {
        const float half = halfSeparation (spread, count);
        letterA = channelLetters[(size_t) wrapRouting (std::lround (angle - half))];
        letterB = channelLetters[(size_t) wrapRouting (std::lround (angle + half))];
    }
    dockedGizmo.setRingCaptions (letterA.isEmpty() ? juce::String() : "A = " + letterA,
                                 letterB.isEmpty() ? juce::String() : "B = " + letterB, linkText, separationText);
}

void StagePanel::paintRingMarkers (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    if (anyNoGlide (stereoGlideParams()))
        noglide::paintMark (g, { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius },
                            colours::accent.withAlpha (markAlpha));

    const int stage = glyphStage();
    const auto& prefix = stagePrefixString (stage);
    const auto angleRaw = processor.findRawParameterValue (prefix + "chanAng");
    const auto independenceRaw = processor.findRawParameterValue (prefix + "chanInd");
    if (!angleRaw.exists() || !independenceRaw.exists() || !(independenceRaw.get() > 0.0f))
        return;

    const int count = std::max (getStereoClaim().mainFace.items.size(), 1);
    const float position = angleRaw.get();
    const float half = halfSeparation (stageSpread (processor.parameters(), stage), count);
    const float labelDistance =
        0.62f -
        0.3f * std::clamp (std::abs (half - (float) count / 8.0f) / (25.0f * (float) count / 360.0f), 0.0f, 1.0f);
    const float r = radius;

    for (int channel = 0; channel < 2; ++channel)
    {
        const bool isB = channel == 1;
        const float v = isB ? position + half : position - half;
        const float theta = v / (float) count * juce::MathConstants<float>::twoPi - juce::MathConstants<float>::halfPi;
        const juce::Point<float> direction (std::cos (theta), std::sin (theta));
        const bool current = isB == editorState.editLayerB();
        const float size = current ? std::clamp (0.2f * r, 10.0f, 19.0f) : std::clamp (0.165f * r, 9.0f, 16.0f);
        const auto colour = isB ? colours::accent : colours::preEq;

        const juce::Line<float> spoke (centre + direction * (0.14f * r), centre + direction * (0.7f * r));
        if (current)
        {
            g.setColour (colour.withAlpha ((std::uint8_t) 0x4c));
            g.drawLine (spoke, 7.5f);
            g.setColour (colour.withAlpha ((std::uint8_t) 0x8c));
            g.drawLine (spoke, 5.0f);
            g.setColour (colour);
            g.drawLine (spoke, 3.4f);
        }
        else
        {
            g.setColour (colour.withAlpha ((std::uint8_t) 0xb2));
            g.drawLine (spoke, 1.8f);
        }

        const float side = 1.4f * (current ? 1.15f * size : size);
        const auto letterBox = juce::Rectangle<float> (side, side).withCentre (centre + direction * (0.79f * r));
        const auto letter = tuneText (g, "ring.channelLetter", letterBox, isB ? "B" : "A",
                                      current ? 1.15f * size : size, juce::Font::bold);
        g.setColour (colours::panel.withAlpha (haloAlpha));
        static constexpr std::array<std::pair<float, float>, 8> haloSteps{ { { -1.0f, 0.0f },
                                                                             { 1.0f, 0.0f },
                                                                             { 0.0f, -1.0f },
                                                                             { 0.0f, 1.0f },
                                                                             { -0.7f, -0.7f },
                                                                             { 0.7f, -0.7f },
                                                                             { -0.7f, 0.7f },
                                                                             { 0.7f, 0.7f } } };
        for (const auto& [dx, dy] : haloSteps)
            g.drawText (letter, letterBox.translated (dx * haloOffset, dy * haloOffset), juce::Justification::centred,
                        false);
        g.setColour (current ? colour : colour.withAlpha (markAlpha));
        g.drawText (letter, letterBox, juce::Justification::centred, false);

        int degrees = juce::roundToInt (v * 360.0f / (float) count);
        degrees = ((degrees + 179) % 360 + 360) % 360 - 179;
        const float lift = isB ? 1.2f * size : -1.2f * size;
        const juce::Rectangle<float> angleBox (
            centre.x + labelDistance * r * direction.x - lift * direction.y - 0.34f * r,
            centre.y + labelDistance * r * direction.y + lift * direction.x - 0.7f * size, 0.68f * r, 1.4f * size);
        const juce::String angleText =
            juce::String (isB ? "B " : "A ") + (degrees > 0 ? "+" : "") + juce::String (degrees);
        const auto shown = tuneText (g, "ring.channelAngle", angleBox, angleText, size, 0);
        g.setColour (current ? colour : colour.withAlpha ((std::uint8_t) 0xcc));
        g.drawText (shown, angleBox, juce::Justification::centred, false);
    }
}

//==============================================================================
// The OVER claim

juce::String StagePanel::overSlopeText (double value)
{
    if (value <= 0.0005)
        return "OVER CLIP";
    return "OVER " + juce::String (1.0 / value, value > 0.5 ? 2 : 1) + ":1";
}

void StagePanel::wireOverClaim (DockClaim& over, OverGlyphSlider& slider, std::function<float (float)> curveSampler)
{
    overSlopeSlider = &slider;

    // Every callback works on the shown stage: a peek edits the peeked stage's OVER.
    over.onMainMoved = [this] (float x, float)
    {
        if (auto* parameter = overSlopeOf (processor, glyphStage()))
            parameter->setValueNotifyingHost (std::clamp (x, 0.0f, 1.0f));
        overSlopeSlider->repaint();
    };
    over.onGestureBegin = [this]
    {
        const int stage = glyphStage();
        // A hand-set OVER is no longer derived from the curve.
        processor.model().setOverSlopeManual (stage, true);
        if (auto* parameter = overSlopeOf (processor, stage))
            parameter->beginChangeGesture();
    };
    over.onGestureEnd = [this]
    {
        if (auto* parameter = overSlopeOf (processor, glyphStage()))
            parameter->endChangeGesture();
        processor.history().commitUndoTransaction ("Adjust OVER");
    };
    over.onDoubleClick = [this]
    {
        resetOverSlope();
        return true;
    };
    over.readoutText = [this] (int, juce::String& caption, juce::String& value)
    {
        caption = overSlopeText (overValueOf (processor, glyphStage()));
        value = {};
    };
    over.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        const float amount = overValueOf (processor, glyphStage());
        const auto& sampler = overSlopeSlider->getSampler();
        const float boxWidth = std::max (area.getWidth() / 2.0f - 6.0f, 0.0f);
        const float boxHeight = std::max (0.64f * area.getHeight(), 0.0f);
        const float top = area.getY() + 0.18f * area.getHeight();
        for (int side = 0; side < 2; ++side)
        {
            const float left = area.getX() + 3.0f + (float) side * area.getWidth() / 2.0f;
            auto& preview = overPreviews[(size_t) side];
            preview.buildFromSampler ({ left, top, boxWidth, boxHeight }, side, amount, 0.0f, sampler, false);
            paintOverSlopePreview (g, preview, colours::accent, colours::wellLift, 1.0f);
        }
    };
    over.onInstall = [this]
    {
        dockedGizmo.setPosition (overValueOf (processor, glyphStage()), 0.0f);
        dockedGizmo.setTitle ({});
    };

    overSlopeSlider->setSliderStyle (juce::Slider::LinearBar);
    overSlopeSlider->setColour (juce::Slider::trackColourId, colours::accent.withMultipliedAlpha (0.28f));
    overSlopeSlider->setColour (juce::Slider::backgroundColourId, colours::well);
    overSlopeSlider->setColour (juce::Slider::textBoxTextColourId, colours::text);
    overSlopeSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    // The slider's picture continues the curve as the curve editor draws it.
    overSlopeSlider->setSampler (std::move (curveSampler));
}

void StagePanel::resetOverSlope()
{
    const int stage = glyphStage();
    if (auto* parameter = overSlopeOf (processor, stage))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
    // Handed back to the curve, which pushes the slope it implies.
    processor.model().setOverSlopeManual (stage, false);
    processor.history().commitUndoTransaction ("Reset OVER");
    overSlopeSlider->repaint();
}

//==============================================================================
// The quadrant claim

void StagePanel::wireQuadDisplays (DockClaim& quad, const bool& glyphDragging)
{
    quad.readoutText = [this] (int, juce::String& caption, juce::String& value)
    {
        const int stage = glyphStage();
        caption = "SYM " + juce::String (juce::roundToInt (percentOf (processor, stage, "symWarp"))) + " %";
        value = "COLL " + juce::String (juce::roundToInt (percentOf (processor, stage, "qcCollapse"))) + " %";
    };
    quad.chipsProvider = [this] (int) { return noGlideChips (bipolarGlideParams()); };
    quad.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        if (anyNoGlide (bipolarGlideParams()))
            noglide::paintMark (g, area, colours::accent.withAlpha (noGlideMarkAlpha));
    };
    quad.onInstall = [this, &glyphDragging]
    {
        // A drag of the glyph moves the handle itself.
        if (glyphDragging)
            return;
        const int stage = glyphStage();
        dockedGizmo.setPosition (percentOf (processor, stage, "qcCollapse") / 100.0f,
                                 1.0f - percentOf (processor, stage, "symWarp") / 100.0f);
        dockedGizmo.setTitle ("CLIP " + stageLabel (stage));
    };
}

//==============================================================================
// The compressor claim

juce::String StagePanel::compressorTimeText (double milliseconds)
{
    if (milliseconds <= 0.0)
        return "0 ms";
    if (milliseconds < 10.0)
        return juce::String (milliseconds, 2) + " ms";
    return juce::String (juce::roundToInt (milliseconds)) + " ms";
}

void StagePanel::wireCompressorDisplays (DockClaim& ctc, const bool& glyphDragging)
{

    // Displays follow the shown stage; every edit acts on the edited one.
    ctc.readoutText = [this] (int face, juce::String& caption, juce::String& value)
    {
        const int stage = glyphStage();
        if (face == 1)
        {
            caption = "LOOK " + compressorTimeText (rawOf (processor, stage, "look"));
            value = "ASYM " + juce::String (juce::roundToInt (100.0f * normalisedOf (processor, stage, "asym"))) + " %";
            return;
        }
        const float release = rawOf (processor, stage, "time");
        const float attack = rawOf (processor, stage, "atk");
        if (release <= 0.0f && attack <= 0.0f)
        {
            caption = "ATK --";
            value = "REL OFF";
            return;
        }
        caption = "ATK " + compressorTimeText (attack);
        value = release <= 0.0f ? juce::String ("REL INST") : "REL " + compressorTimeText (release);
    };
    ctc.onWheel = [this] (const juce::MouseWheelDetails& wheel)
    {
        stepLookahead (wheel.deltaY);
        return true;
    };
    ctc.chipsProvider = [this] (int)
    {
        std::vector<zemra::DualXYControl::ToggleChip> chips;
        zemra::DualXYControl::ToggleChip chip;
        chip.label = "SIDECH";
        const juce::Component::SafePointer<StagePanel> self (this);
        chip.isOn = [self]
        {
            if (self == nullptr)
                return false;
            const auto* source = self->processor.findParameter (scSrcParamId (self->editorState.editedStage()));
            return source != nullptr && source->getValue() >= 0.5f;
        };
        chip.setOn = [self] (bool on)
        {
            if (self == nullptr)
                return;
            if (auto* source = self->processor.findParameter (scSrcParamId (self->editorState.editedStage())))
            {
                source->beginChangeGesture();
                source->setValueNotifyingHost (on ? 1.0f : 0.0f);
                source->endChangeGesture();
            }
        };
        chips.push_back (std::move (chip));
        return chips;
    };
    ctc.onContextClick = [this] (juce::Point<int> screen, bool altFace)
    {
        juce::PopupMenu menu;
        const juce::Component::SafePointer<StagePanel> self (this);
        buildCompressorMenu (menu,
                             [self, screen, altFace]
                             {
                                 if (self != nullptr)
                                     self->dockedGizmo.openPopupAt (screen, altFace);
                             });
        showMenu (std::move (menu), dockedGizmo, true);
        return true;
    };
    ctc.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area) { paintCompressorPreview (g, area); };
    ctc.onInstall = [this, &glyphDragging]
    {
        // A drag of the glyph moves the handles itself.
        if (glyphDragging)
            return;
        const int stage = glyphStage();
        dockedGizmo.setPosition (normalisedOf (processor, stage, "atk"), normalisedOf (processor, stage, "time"));
        dockedGizmo.setAltFacePosition (normalisedOf (processor, stage, "look"),
                                        normalisedOf (processor, stage, "asym"));
    };
}

void StagePanel::stepLookahead (float deltaY)
{
    auto* look = processor.findParameter (stagePrefixString (editorState.editedStage()) + "look");
    if (look == nullptr || deltaY == 0.0f)
        return;
    const float from = rawOf (processor, editorState.editedStage(), "look");
    const float to = std::clamp (deltaY > 0.0f ? from + lookaheadStep : from - lookaheadStep, 0.0f, longestLookahead);
    if (to == from)
        return;
    look->beginChangeGesture();
    look->setValueNotifyingHost (look->convertTo0to1 (look->getNormalisableRange().snapToLegalValue (to)));
    look->endChangeGesture();
    processor.history().commitUndoTransaction ("Lookahead");
    dockedGizmo.repaint();
}

void StagePanel::paintCompressorPreview (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int stage = glyphStage();
    const auto stepTraces = dynamicsTraces (std::max (rawOf (processor, stage, "atk"), 0.0f),
                                            std::max (rawOf (processor, stage, "time"), 0.0f));
    drawDynamicsTrace (g, { x + 0.1f * w, y + 0.32f * h, 0.8f * w, 0.42f * h }, stepTraces, colours::textDim,
                       juce::Colour (stageColour (stage)), colours::textDim);

    const float stepFont = std::clamp (0.045f * h, 8.0f, 11.0f);
    const juce::Rectangle<float> stepBox (x + 0.1f * w, y + 0.74f * h + 1.0f, 0.8f * w, stepFont + 2.0f);
    const auto step =
        tuneText (g, "comp.stepWindow", stepBox, "STEP " + compressorTimeText (stepTraces.windowMs), stepFont, 0);
    g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0x99));
    g.drawText (step, stepBox, juce::Justification::centredLeft, false);

    const float lookFont = std::clamp (0.05f * h, 8.0f, 12.0f);
    const juce::Rectangle<float> nameBox (x + w / 2.0f - 4.0f, y + 3.0f, w / 2.0f, lookFont + 1.0f);
    const auto name = tuneText (g, "comp.lookAheadName", nameBox, "LOOKAHEAD", lookFont, 0);
    g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0xb2));
    g.drawText (name, nameBox, juce::Justification::topRight, false);
    const auto valueBox = nameBox.translated (0.0f, lookFont + 1.0f);
    const auto value = tuneText (g, "comp.lookAheadValue", valueBox,
                                 compressorTimeText (rawOf (processor, stage, "look")), lookFont, 0);
    g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0xe6));
    g.drawText (value, valueBox, juce::Justification::topRight, false);

    const float grFont = std::clamp (0.055f * h, 9.0f, 13.0f);
    const float grSpan = std::min (h, grFont + 4.0f);
    const juce::Rectangle<float> grBox (x + 5.0f, y + h - grSpan + 1.0f, std::max (w - 10.0f, 0.0f),
                                        std::max (grSpan - 2.0f, 0.0f));
    const auto reduction = tuneText (g, "comp.grReadout", grBox, gainReductionText(), grFont, 0);
    g.setColour (colours::accent.withAlpha ((std::uint8_t) 0xe6));
    g.drawText (reduction, grBox, juce::Justification::centredLeft, false);
}

//==============================================================================
// No-glide controls

StagePanel::GlideParams StagePanel::bipolarGlideParams() const
{
    const auto& prefix = stagePrefixString (editorState.peekedOrEditedStage());
    return { { prefix + "symWarp", "bipolar" }, { prefix + "qcCollapse", "collapse" } };
}

StagePanel::GlideParams StagePanel::stereoGlideParams() const
{
    const auto& prefix = stagePrefixString (editorState.peekedOrEditedStage());
    return { { prefix + "chanAng", "angle" }, { prefix + "chanSep", "spread" } };
}

bool StagePanel::anyNoGlide (const GlideParams& list)
{
    for (const auto& [id, label] : list)
        if (noglide::isSet (processor, id))
            return true;
    return false;
}

std::vector<zemra::DualXYControl::ToggleChip> StagePanel::noGlideChips (const GlideParams& list)
{
    std::vector<zemra::DualXYControl::ToggleChip> chips;
    juce::Component::SafePointer<StagePanel> self (this);
    for (const auto& entry : noglide::glideEntries (processor, list))
    {
        zemra::DualXYControl::ToggleChip chip;
        chip.label = entry.label.isEmpty() ? juce::String ("NO GLIDE") : "NO GLIDE: " + entry.label.toUpperCase();
        chip.isOn = [self, id = entry.id] { return self != nullptr && noglide::isSet (self->processor, id); };
        if (entry.followsDrive)
        {
            // It shares the drive's mark: shown faint and switched from the drive.
            chip.isDimmed = [] { return true; };
        }
        else
        {
            chip.setOn = [self, id = entry.id] (bool)
            {
                if (self == nullptr)
                    return;
                noglide::toggle (self->processor, id);
                self->repaintNoGlideMarks();
            };
        }
        chips.push_back (std::move (chip));
    }
    return chips;
}

juce::PopupMenu StagePanel::buildNoGlideMenu (const GlideParams& list, int& itemCount)
{
    juce::Component::SafePointer<StagePanel> self (this);
    juce::PopupMenu menu;
    itemCount = noglide::addItems (menu, processor, list,
                                   [self]
                                   {
                                       if (self != nullptr)
                                           self->repaintNoGlideMarks();
                                   });
    return menu;
}

bool StagePanel::showNoGlideMenu (const GlideParams& list, juce::Component* anchor)
{
    int itemCount = 0;
    auto menu = buildNoGlideMenu (list, itemCount);
    if (itemCount == 0)
        return false;

    // The items carry their own actions.
    showMenu (std::move (menu), anchor != nullptr ? *anchor : menuHost, false);
    return true;
}

void StagePanel::showNoGlideMenuFor (const juce::String& paramId, juce::Component& anchor)
{
    showNoGlideMenu ({ { paramId, {} } }, &anchor);
}

void StagePanel::paintNoGlideMark (juce::Graphics& g, juce::Component& control)
{
    for (auto* c = &control; c != nullptr; c = c->getParentComponent())
    {
        const auto* id = c->getProperties().getVarPointer (paramIdProperty);
        if (id == nullptr)
            continue;
        const auto paramId = id->toString();
        if (paramId.isNotEmpty() && noglide::isSet (processor, paramId))
            noglide::paintMark (g, control.getLocalBounds().toFloat(), colours::accent.withAlpha (noGlideMarkAlpha));
        return;
    }
}

void StagePanel::installNoGlideHooks (VelocitySlider& slider)
{
    juce::Component::SafePointer<juce::Component> target (&slider);
    slider.onParamRightClick = [this, target] (const juce::String& paramId)
    {
        if (target != nullptr)
            showNoGlideMenuFor (paramId, *target);
    };
    slider.paintOverlay = [this] (juce::Graphics& g, juce::Slider& painted) { paintNoGlideMark (g, painted); };
}

} // namespace shaper::ui
