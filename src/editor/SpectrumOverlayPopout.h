#pragma once

#include "editor/SpectrumOverlay.h"
#include "eqkit/BandParams.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/BarSlider.h"
#include "ui/NodePopoutOverlay.h"

#include <array>
#include <utility>

namespace shaper::ui
{

/** A node's raw field values in the pop-out's order: Type, Freq, Gain, Q, Slope, Structure,
    Aux1-Aux5, Drive, BlendType, Blend, RingPhi, Link, Follow, the stage's channel angle, Enabled,
    Weight. Absent entries are empty. */
using EqPopoutFields = std::array<ShaperAudioProcessor::RawValue, 20>;

/** The channel weights (A, B) that a node's Link value encodes along a closed square path. */
std::pair<float, float> linkWeights (float link) noexcept;
/** The Link value of two channel weights; the inverse of linkWeights. */
float linkCode (float weightA, float weightB) noexcept;
/** The node as the pop-out shows it; absent fields take a band's defaults. */
eqkit::BandParams bandFromFields (const EqPopoutFields& fields) noexcept;

// What the overlay keeps for its node pop-out: the pop-out itself, the node it shows and that
// node's values, and the AMOUNT slider laid under the panel. Made on the first pop-out and kept
// until the overlay goes; message thread.
struct SpectrumOverlay::EqPopout
{
    eqkit::view::NodePopoutOverlay popout;
    int node = -1;
    Target target{ 1, false };
    eqkit::BandParams band;
    EqPopoutFields fields{};
    BarSlider amount;
    bool amountDragging = false;
    bool amountByWheel = false;
    juce::RangedAudioParameter* amountParam = nullptr;
    bool placementEditOpen = false;
    std::array<float, 3> placementAtStart{ 0.0f, 1.0f, 1.0f };
    std::array<float, 3> paramsAtStart{};
};

} // namespace shaper::ui
