/*
 * Shows a stage's channel angle and independence on the editor's ring: as readout texts, as the
 * handle with its captions, and as painted A and B spokes. wireRingDisplays hands callbacks to the
 * stereo claim, and installRingClaim and paintRingMarkers are reached through them. Each callback
 * looks up the current stage and its chanAng and chanInd parameters afresh, so no value is cached
 * here. Angles are counted in ring positions, one per label of the claim's main face, and the two
 * channels sit equally far on either side of the angle.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/EditorValues.h"
#include "editor/NoGlide.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace shaper
{
namespace
{
    constexpr int longestAngleText = 24;
    constexpr int routings = 8;
    constexpr std::uint8_t markAlpha = 0xd9;
    constexpr std::uint8_t haloAlpha = 0xeb;
    constexpr float haloOffset = 1.2f;

    // The channel a ring position sends to, one letter per routing.
    const std::array<const char*, routings> channelLetters{ "M", "R", "S", "-L", "-M", "-R", "-S", "L" };

    // Reads a missing parameter as 0, which the callers then show as ring position 0 with linked
    // channels.
    float rawOr0 (ShaperAudioProcessor& processor, const juce::String& id)
    {
        const auto raw = processor.findRawParameterValue (id);
        return raw.exists() ? raw.get() : 0.0f;
    }

    // The second modulo brings negative positions into range, since C++ keeps the sign: -1 gives
    // -1 + 8 = 7, the letter L.
    int wrapRouting (long position) noexcept
    {
        return (int) (((position % routings) + routings) % routings);
    }

    // Half the angle between the two split channels, in ring positions.
    float halfSeparation (float spread, int labels) noexcept
    {
        // A spread of 0.5 gives 70 * 0.5 + 10 = 45 degrees, which on a ring of 8 labels is 45 * 8
        // / 360 = 1 position.
        return (70.0f * spread + 10.0f) * (float) labels / 360.0f;
    }
} // namespace

// The callbacks hold a bare this, so the claim must not run them once the editor is gone.
void ShaperAudioProcessorEditor::wireRingDisplays()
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

void ShaperAudioProcessorEditor::installRingClaim()
{
    // A drag places the handle itself; moving it under the pointer would fight the drag.
    if (stereoGestureActive)
        return;
    const int stage = glyphStage();
    const auto& prefix = stagePrefixString (stage);
    const float angle = rawOr0 (processor, prefix + "chanAng");
    const float independence = rawOr0 (processor, prefix + "chanInd");
    const auto& labels = getStereoClaim().mainFace.items;
    // At least 1, because count is the divisor when the title index is wrapped.
    const int count = std::max (labels.size(), 1);

    dockedGizmo.setAltFacePosition (angle, independence);
    // Ties round to even, as the ring's own label does.
    const long rounded = std::lrint (angle);
    dockedGizmo.setTitle (labels[(int) (((rounded % count) + count) % count)]);

    const auto linkText = independence <= 0.0f
                              ? juce::String ("LINKED")
                              : "SPREAD " + juce::String (juce::roundToInt (100.0f * independence)) + " %";
    const float spread = ui::stageSpread (processor.parameters(), stage);
    // Twice the angle of halfSeparation, in whole degrees: spread 0 gives 20, 0.5 gives 90 and 1
    // gives 160. The two formulas must change together.
    const auto separationText = juce::String (juce::roundToInt ((spread - 0.5f) * 140.0f + 90.0f)) +
                                juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));

    juce::String letterA, letterB;
    // The letter table covers exactly eight positions, so a ring with another number of labels
    // gets empty captions instead of wrong letters.
    if (count == routings)
    {
        const float half = halfSeparation (spread, count);
        // At angle 2 with half 1, A lands on 1 and B on 3, so the captions read R and -L.
        letterA = channelLetters[(size_t) wrapRouting (std::lround (angle - half))];
        letterB = channelLetters[(size_t) wrapRouting (std::lround (angle + half))];
    }
    dockedGizmo.setRingCaptions (letterA.isEmpty() ? juce::String() : "A = " + letterA,
                                 letterB.isEmpty() ? juce::String() : "B = " + letterB, linkText, separationText);
}

void ShaperAudioProcessorEditor::paintRingMarkers (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    namespace colours = ui::colours;
    // Painted ahead of the early return below, so the mark can also appear while the channels are
    // linked.
    if (anyNoGlide (stereoGlideParams()))
        ui::noglide::paintMark (g, { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius },
                                colours::accent.withAlpha (markAlpha));

    const int stage = glyphStage();
    const auto& prefix = stagePrefixString (stage);
    const auto angleRaw = processor.findRawParameterValue (prefix + "chanAng");
    const auto independenceRaw = processor.findRawParameterValue (prefix + "chanInd");
    if (!angleRaw.exists() || !independenceRaw.exists() || !(independenceRaw.get() > 0.0f))
        return;

    const int count = std::max (getStereoClaim().mainFace.items.size(), 1);
    const float position = angleRaw.get();
    const float half = halfSeparation (ui::stageSpread (processor.parameters(), stage), count);
    // The angle labels sit furthest out, at 0.62 of the radius, when half equals 45 degrees. They
    // move in to 0.32 once it is 25 degrees or more away from that, as at 20 or 70.
    const float labelDistance =
        0.62f -
        0.3f * std::clamp (std::abs (half - (float) count / 8.0f) / (25.0f * (float) count / 360.0f), 0.0f, 1.0f);
    const float r = radius;

    for (int channel = 0; channel < 2; ++channel)
    {
        const bool isB = channel == 1;
        const float v = isB ? position + half : position - half;
        // Position 0 points straight up: angle 0 lies to the right, so a quarter turn is taken
        // off. As y grows downwards, rising positions run clockwise.
        const float theta = v / (float) count * juce::MathConstants<float>::twoPi - juce::MathConstants<float>::halfPi;
        const juce::Point<float> direction (std::cos (theta), std::sin (theta));
        const bool current = isB == editorState.editLayerB();
        const float size = current ? std::clamp (0.2f * r, 10.0f, 19.0f) : std::clamp (0.165f * r, 9.0f, 16.0f);
        const auto colour = isB ? colours::accent : colours::preEq;

        const juce::Line<float> spoke (centre + direction * (0.14f * r), centre + direction * (0.7f * r));
        // Three strokes from wide and faint to narrow and solid make a glow. The solid one has to
        // come last, or the wider ones would tint it.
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
        const auto letter = ui::tuneText (g, "ring.channelLetter", letterBox, isB ? "B" : "A",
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
        // Eight shifted copies in the panel colour form an outline. They must be drawn before the
        // letter itself, which they would otherwise cover.
        for (const auto& [dx, dy] : haloSteps)
            g.drawText (letter, letterBox.translated (dx * haloOffset, dy * haloOffset), juce::Justification::centred,
                        false);
        g.setColour (current ? colour : colour.withAlpha (markAlpha));
        g.drawText (letter, letterBox, juce::Justification::centred, false);

        int degrees = juce::roundToInt (v * 360.0f / (float) count);
        // Wraps into -179 to 180, so half a turn always reads +180: -180 becomes (-1 + 360) % 360
        // - 179 = 180. A value of 270 becomes -90.
        degrees = ((degrees + 179) % 360 + 360) % 360 - 179;
        // The shift runs at right angles to the spoke, with opposite signs: A's label lies on the
        // anticlockwise side and B's on the clockwise side, both outside the wedge between the
        // spokes.
        const float lift = isB ? 1.2f * size : -1.2f * size;
        const juce::Rectangle<float> angleBox (
            centre.x + labelDistance * r * direction.x - lift * direction.y - 0.34f * r,
            centre.y + labelDistance * r * direction.y + lift * direction.x - 0.7f * size, 0.68f * r, 1.4f * size);
        const juce::String angleText =
            juce::String (isB ? "B " : "A ") + (degrees > 0 ? "+" : "") + juce::String (degrees);
        const auto shown = ui::tuneText (g, "ring.channelAngle", angleBox, angleText, size, 0);
        g.setColour (current ? colour : colour.withAlpha ((std::uint8_t) 0xcc));
        g.drawText (shown, angleBox, juce::Justification::centred, false);
    }
}

} // namespace shaper
