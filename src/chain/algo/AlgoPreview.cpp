/*
 * Holds the table of preview settings per algorithm and the hooks that put them on a curve.
 * findPreview looks a row up by id, and AlgoDesc::previewValues turns its values into usable ones
 * by replacing NaN with defaults and clamping to the control ranges. The apply hooks write such
 * values into the curve, either to the op slot holding the algorithm or to the bend or fold of a
 * segment, and do not resolve NaN themselves. The response functions are independent of any curve:
 * they fill an array with levels in dB over a log frequency axis.
 */
#include "chain/algo/AlgoPreview.h"

#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveKernels.h"
#include "curve/CurveModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace shaper::algo
{
namespace
{
    // In a table row this stands for "use the control's default"; previewValues makes that
    // replacement.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float floorDb = -48.0f;
    // Keeps zero and negative levels out of log10. It equals -120 dB, far under floorDb, so it
    // never shows in a result.
    constexpr double floorLevel = 1.0e-6;
    constexpr float lowpassOffAmount = 1.0e-4f;
    constexpr float highestFrequency = 512.0f;

    // Fold shape codes of the fold ring: saw, sine, triangle, square, step.
    constexpr std::uint8_t foldSaw = 0, foldSine = 1, foldTri = 2, foldSqr = 3, foldStep = 4;

    /** Sets the first min(controlCount, 8) controls of the op slot holding the algorithm; a curve
        without such a slot (or an unknown id) is left as it is. */
    void setControls (model::CurveModel& curve, const char* id, const float* values)
    {
        // Both lookups must succeed: the descriptor supplies the number of controls and the curve
        // supplies the slot to write to.
        const auto* desc = find (id);
        const int slot = curve.opSlotOfAlgo (id);
        if (desc == nullptr || slot < 0)
            return;
        for (int i = 0; i < std::min (desc->controlCount, maxControls); ++i)
            curve.setOpSlotControl (slot, i, values[i]);
    }

    /** Like setControls, with control 0 alone replaced and the others left as they are. */
    void setFirstControl (model::CurveModel& curve, const char* id, float value)
    {
        const int slot = curve.opSlotOfAlgo (id);
        if (find (id) != nullptr && slot >= 0)
            curve.setOpSlotControl (slot, 0, value);
    }

    // The ids below are objects of their own so that the plain apply hook of a row can name its
    // algorithm as a template argument.
    constexpr char syncId[] = "warp.sync";
    constexpr char quantizeId[] = "warp.quantize";
    constexpr char wiggleId[] = "warp.wiggle";
    constexpr char coilId[] = "warp.coil";
    constexpr char stretchId[] = "xform.stretch";
    constexpr char radialId[] = "xform.radial";
    constexpr char skewId[] = "xform.skew";
    constexpr char gammaId[] = "warp.gamma";
    constexpr char rippleId[] = "warp.ripple";
    constexpr char combId[] = "warp.comb";
    constexpr char harmonicId[] = "warp.harmonic";
    constexpr char xcrushId[] = "warp.xcrush";
    constexpr char bounceId[] = "warp.bounce";
    constexpr char lowpassId[] = "curve.lp";
    constexpr char rotateId[] = "curve.rotate";
    constexpr char squeezeId[] = "tame.squeeze";
    constexpr char pullId[] = "tame.pull";
    constexpr char roundId[] = "tame.round";
    constexpr char ironId[] = "tame.iron";
    constexpr char gravityId[] = "tame.gravity";
    constexpr char taylorId[] = "tame.taylor";
    constexpr char pulseId[] = "fold.pulse";
    constexpr char chebyId[] = "warp.cheby";
    constexpr char pinchId[] = "warp.pinch";
    constexpr char mirrorId[] = "warp.mirror";
    constexpr char foldbackId[] = "warp.foldback";
    constexpr char highpassId[] = "filter.hp";
    constexpr char terraceId[] = "quantize.soft";
    constexpr char softsatId[] = "fold.softsat";
    constexpr char morphoId[] = "filter.morpho";
    constexpr char slewId[] = "tame.slew";
    constexpr char softenId[] = "tame.soften";
    constexpr char paintId[] = "warp.paint";
    constexpr char shapeOfId[] = "warp.shapeof";
    constexpr char vowelId[] = "filter.vowel";
    constexpr char grainId[] = "noise.grain";
    constexpr char latchId[] = "noise.latch";

    // Each id gives a separate function with the plain hook signature, so a table row can store
    // its address without carrying any state.
    template <const char* id>
    void applyControls (model::CurveModel& curve, const float* values)
    {
        setControls (curve, id, values);
    }

    void applySync (model::CurveModel& curve, const float* values)
    {
        // FOLD is a toggle: a preview value above the middle turns it on.
        std::array<float, maxControls> v{};
        // All 8 values are read whatever the algorithm uses, so the caller must pass a full block.
        // The copy lets the toggle be rewritten without touching the caller's array.
        std::copy (values, values + maxControls, v.begin());
        v[3] = v[3] > 0.5f ? 1.0f : 0.0f;
        setControls (curve, syncId, v.data());
    }

    void applyQuantize (model::CurveModel& curve, const float* values)
    {
        // Rounding comes before the clamp, so the result is a whole number in 0..31; 31.6 rounds
        // to 32 and ends at 31.
        setFirstControl (curve, quantizeId, std::clamp (std::round (values[0]), 0.0f, 31.0f));
    }

    void applyXcrush (model::CurveModel& curve, const float* values)
    {
        // One or no step crushes nothing, so those count as off.
        const float steps = std::round (values[0]);
        // 1.4 rounds to 1 and becomes 0, 3 stays 3, and 40 is held at 32.
        setFirstControl (curve, xcrushId, steps <= 1.0f ? 0.0f : std::min (steps, 32.0f));
    }

    void applyCoil (model::CurveModel& curve, const float* values)
    {
        // Only control 0 is written; the slot's other controls keep their values, whatever the row
        // lists for them.
        setFirstControl (curve, coilId, values[0]);
    }

    void applyBendS (model::CurveModel& curve, const float* values)
    {
        // Segment 0 runs between the first two nodes, so a curve with fewer is left alone. The
        // setter takes both bends, and handing back the current bendEL means only bendS changes.
        if (curve.nodes.size() >= 2)
            curve.setSegmentBendRest (0, values[0], curve.nodes[0].bendEL);
    }

    void applyBendEL (model::CurveModel& curve, const float* values)
    {
        // The mirror case of applyBendS: the current bendS is handed back and only bendEL changes.
        if (curve.nodes.size() >= 2)
            curve.setSegmentBendRest (0, curve.nodes[0].bendS, values[0]);
    }

    /** Puts segment 0's fold on the ring position holding the shape (position 0 when the ring has
        none) with fold count values[0], also as its glide rest value. */
    void foldLane (model::CurveModel& curve, std::uint8_t shape, const float* values)
    {
        const auto& ring = curve.foldBank;
        const auto at = std::find (ring.begin(), ring.end(), shape);
        // The setter wants a position on the ring, not a shape code. If the ring starts with codes
        // 1, 4, 0, the saw (code 0) sits at position 2.
        const auto position = at == ring.end() ? 0 : (int) (at - ring.begin());
        curve.setSegmentFoldShapeRest (0, (float) position, values[0]);
    }

    template <std::uint8_t shape>
    void applyFold (model::CurveModel& curve, const float* values)
    {
        foldLane (curve, shape, values);
    }

    // Segment 1 exists only from three nodes up, hence the size test. It gets ring position 0 with
    // a fold count of 2, and the values argument is not used.
    void setupSqueeze (model::CurveModel& curve, const float*)
    {
        // The squeeze shows best against a folded middle segment.
        if (curve.nodes.size() > 2)
            curve.setSegmentFoldShapeRest (1, 0.0f, 2.0f);
    }

    float toDb (double level) noexcept
    {
        // Level 1 gives 0 dB and 0.5 about -6 dB; anything under roughly 0.004 is held at -48 dB.
        return std::max (floorDb, (float) (20.0 * std::log10 (std::max (level, floorLevel))));
    }

    /** The relative frequency of point i of n: 1 .. 512 evenly on a log scale. */
    double frequencyAt (int i, int n) noexcept
    {
        // With 10 points each step is one octave: point 3 is 512^(3/9) = 8 and point 9 is 512. A
        // single point would divide by zero, so it gets frequency 1.
        return n > 1 ? std::pow ((double) highestFrequency, (double) i / (double) (n - 1)) : 1.0;
    }

    float unitValue (const float* values) noexcept
    {
        // The finite test comes first because std::clamp would pass NaN through; infinities count
        // as 0 too.
        return std::isfinite (values[0]) ? std::clamp (values[0], 0.0f, 1.0f) : 0.0f;
    }

    // Values a row does not list are filled with 0, not NaN. A used control missing from the list
    // therefore previews at 0, clamped to its range, and a row must write nan to get the default.
    constexpr PreviewEntry row (const char* id, PreviewHook apply, std::array<float, maxControls> values,
                                ResponseHook response = nullptr, PreviewHook setup = nullptr)
    {
        return { id, apply, values, response, setup };
    }
} // namespace

// One row per line: id, apply hook, preview values, response and setup.
// clang-format off
const std::array<PreviewEntry, previewCount> previewTable{ {
    row (syncId, applySync, { 4.0f, nan, nan, 0.0f }),
    row (quantizeId, applyQuantize, { 25.0f }),
    row (wiggleId, applyControls<wiggleId>, { 2.0f, 0.55f }),
    row (coilId, applyCoil, { 0.7f, 0.0f, 0.0f, 0.0f, 0.0f }, coilResponse),
    row (stretchId, applyControls<stretchId>, { 0.6f, -0.4f, nan }),
    row (radialId, applyControls<radialId>, { 0.6f, nan }),
    row (skewId, applyControls<skewId>, { 0.5f, -0.3f, nan }),
    row (gammaId, applyControls<gammaId>, { 0.6f, nan }),
    row (rippleId, applyControls<rippleId>, { 11.0f, 0.14f }),
    row (combId, applyControls<combId>, { 3.0f, 1.0f }),
    row (harmonicId, applyControls<harmonicId>, { 0.9f, -0.5f }),
    row (xcrushId, applyXcrush, { 3.0f }),
    row (bounceId, applyControls<bounceId>, { 0.6f }),
    row (lowpassId, applyControls<lowpassId>, { 1.0f }, lowpassResponse),
    row (rotateId, applyControls<rotateId>, { 0.5f }),
    row (squeezeId, applyControls<squeezeId>, { 0.8f, 0.5f, 3.0f }, nullptr, setupSqueeze),
    row (pullId, applyControls<pullId>, { 0.8f }),
    row (roundId, applyControls<roundId>, { 0.25f, 1.0f }),
    row (ironId, applyControls<ironId>, { 0.8f, 0.6f }),
    row (gravityId, applyControls<gravityId>, { 0.9f }),
    row (taylorId, applyControls<taylorId>, { 0.9f, 0.4f, 2.0f, 0.125f }),
    row ("bend.s", applyBendS, { 0.7f }),
    row ("bend.el", applyBendEL, { 0.7f }),
    row ("fold.saw", applyFold<foldSaw>, { 3.0f }),
    row ("fold.sine", applyFold<foldSine>, { 3.0f }),
    row ("fold.tri", applyFold<foldTri>, { 3.0f }),
    row ("fold.sqr", applyFold<foldSqr>, { 3.0f }),
    row ("fold.step", applyFold<foldStep>, { 3.0f }),
    row (pulseId, applyControls<pulseId>, { 0.5f, 0.3f, 3.0f }),
    row (chebyId, applyControls<chebyId>, { 0.8f, 6.0f }),
    row (pinchId, applyControls<pinchId>, { 0.0f, 0.8f }),
    row (mirrorId, applyControls<mirrorId>, { 0.0f }),
    row (foldbackId, applyControls<foldbackId>, { 0.36796027f, 0.6f, 16.0f }),
    row (highpassId, applyControls<highpassId>, { 0.6f }),
    row (terraceId, applyControls<terraceId>, { 0.8f, 5.0f }),
    row (softsatId, applyControls<softsatId>, { 1.0f, 4.0f }),
    row (morphoId, applyControls<morphoId>, { -0.6f }),
    row (slewId, applyControls<slewId>, { 0.6f }, slewResponse),
    row (softenId, applyControls<softenId>, { 0.75f, 0.25f }),
    row (paintId, applyControls<paintId>, { 0.6f, 0.0f, 1.0f, 8.0f, 0.0f }),
    row (shapeOfId, applyControls<shapeOfId>, { 1.0f, 1.0f, 9.0f, 0.0f }),
    row (vowelId, applyControls<vowelId>, { 0.0f, 1.0f, 1.0f, 0.0f }),
    row (grainId, applyControls<grainId>, { 0.3f, 5.0f, 7.0f }),
    row (latchId, applyControls<latchId>, { 0.5f, 0.35f, 7.0f }),
} };
// clang-format on

const PreviewEntry* findPreview (const char* id) noexcept
{
    // strcmp must not be given a null pointer, so a descriptor without an id simply has no row.
    if (id == nullptr)
        return nullptr;
    for (const auto& entry : previewTable)
        if (std::strcmp (entry.id, id) == 0)
            return &entry;
    return nullptr;
}

void AlgoDesc::previewValues (float* out) const noexcept
{
    // A missing row is not an error: each used control then falls through the NaN branch to its
    // default.
    const auto* entry = findPreview (id);
    for (int i = 0; i < maxControls; ++i)
    {
        if (i >= controlCount)
        {
            out[i] = 0.0f;
            continue;
        }
        const auto& control = controls[(size_t) i];
        const float value = entry != nullptr ? entry->values[(size_t) i] : nan;
        // NaN has to be tested before clamping, since a clamped NaN stays NaN. A row value of 4 on
        // a control with range 0..3 would come out as 3.
        out[i] = std::isnan (value) ? control.def : std::clamp (value, control.min, control.max);
    }
}

void slewResponse (const float* values, float* out, int count)
{
    constexpr double pi = 3.14159265358979323846;
    const double v = unitValue (values);
    // The width grows exponentially with the control: 0 gives c = 0 and a flat 0 dB line, 1 gives
    // c = 2000 * 0.0015 = 3, which puts even the lowest frequency on the floor.
    const double c = (std::pow (2001.0, v) - 1.0) * 0.0015;
    for (int i = 0; i < count; ++i)
    {
        const double f = frequencyAt (i, count);
        // The level is a Gaussian in frequency, so it falls ever faster towards the right end of
        // the axis.
        out[i] = toDb (std::exp (-0.5 * c * c * (pi * f) * (pi * f)));
    }
}

void coilResponse (const float* values, float* out, int count)
{
    const float v = unitValue (values);
    // The model's Gaussian response supplies the level; only the frequency axis and the dB floor
    // are added here.
    for (int i = 0; i < count; ++i)
        out[i] = toDb (model::lowPassGaussianResponse (v, (float) frequencyAt (i, count)));
}

void lowpassResponse (const float* values, float* out, int count)
{
    // Written as a negated comparison so that NaN also counts as off. Amounts up to 0.0001 then
    // draw a flat 0 dB line without asking the model.
    const bool off = !(values[0] > lowpassOffAmount);
    const float v = unitValue (values);
    for (int i = 0; i < count; ++i)
        out[i] = off ? 0.0f : toDb (model::lowPassResponse (v, (float) frequencyAt (i, count)));
}

} // namespace shaper::algo
