/*
 * Randomises a curve's segments from a generator state that the caller holds and each draw
 * advances, so the same state, curve and settings repeat the same result. Mode 2 nudges the
 * present values; other modes roll new bends and folds scaled by amount, and mode 1 then moves the
 * interior nodes as well. The order and number of draws are part of the result: adding or moving
 * one changes what follows. Separately, the applyFold functions put a fold of one fixed shape on
 * segment 0.
 */
#include "curve/SegmentRandomiser.h"

#include "curve/CurveModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shaper::model
{

namespace
{
    constexpr std::uint64_t lcgMultiplier = 0x5DEECE66Dull;
    constexpr std::uint64_t lcgIncrement = 0xBull;
    constexpr std::uint64_t stateMask = (1ull << 48) - 1ull;
    constexpr double cappedUniform = 0.9999999;
    constexpr float nudgeShare = 0.35f; // a nudge moves by this share of a row's spread

    constexpr int nudgeMode = 2;
    constexpr int moveNodesMode = 1;

    constexpr int firstFoldCount = 2;
    constexpr int lastFoldCount = 8;
    constexpr double extraFoldChance = 0.45;
    constexpr float foldPositions = 5.0f;
    constexpr float lastFoldPosition = 0.99999f;
    constexpr float nodeDriftX = 0.12f;
    constexpr float nodeDriftY = 0.2f;

    const SegmentRandomRange ranges[] = {
        { "bendS", -1.0f, 1.0f, 0.0f, 0.55f },    { "bendEL", -1.0f, 1.0f, 0.0f, 0.55f },
        { "foldCount", 0.0f, 16.0f, 0.0f, 0.5f }, { "foldShape", 0.0f, 5.0f, 0.0f, 0.0f },
        { "foldSpan", -5.0f, 5.0f, 0.0f, 1.5f },  { "foldHeight", -1.0f, 1.0f, 1.0f, 0.8f },
        { "foldTaper", 0.0f, 1.0f, 0.0f, 0.6f },  { "smooth", 0.0f, 1.0f, 0.5f, 0.15f },
    };

    float spreadOf (const char* name) noexcept
    {
        return SegmentRandomRange::find (name).spread;
    }

    // The cap keeps the draw below 1 even after narrowing to float, where a value such as
    // 0.99999999 would become 1.
    double chance (std::uint64_t& state) noexcept
    {
        return std::min (nextUniform (state), cappedUniform);
    }

    void nudgeSegment (CurveModel& curve, std::uint64_t& state, int i)
    {
        // Copied, not referenced, so that the later steps start from the values held before the
        // setters below ran.
        const CurveNode node = curve.nodes[(size_t) i];
        const float bendS = node.bendS + gaussianDraw (state, spreadOf ("bendS") * nudgeShare);
        const float bendEL = node.bendEL + gaussianDraw (state, spreadOf ("bendEL") * nudgeShare);
        curve.setSegmentBendRest (i, bendS, bendEL);
        // An unfolded segment stops after its two bend draws, so it uses up fewer random numbers
        // than a folded one.
        if (node.foldCount < 0.5f)
            return;
        curve.setSegmentFoldShapeRest (i, node.foldShape, node.foldCount);
        curve.commitSegmentFoldSpan (i, node.foldSpan + gaussianDraw (state, spreadOf ("foldSpan") * nudgeShare));
        // Drawn in separate statements because C++ does not fix the order in which function
        // arguments are evaluated.
        const float dH = gaussianDraw (state, spreadOf ("foldHeight") * nudgeShare);
        const float dT = gaussianDraw (state, spreadOf ("foldTaper") * nudgeShare);
        curve.setSegmentFoldHeightTaperRest (i, node.foldHeight + dH, node.foldTaper + dT);
    }

    void rollSegment (CurveModel& curve, std::uint64_t& state, int i, float amount)
    {
        const float bendS = spreadDraw (state, amount * spreadOf ("bendS"));
        const float bendEL = spreadDraw (state, amount * spreadOf ("bendEL"));
        curve.setSegmentBendRest (i, bendS, bendEL);

        // At amount 1 about half the segments get a fold. The others keep their fold shape and
        // only have the count set to 0.
        if (!(chance (state) < double (amount * 0.5f)))
        {
            curve.setSegmentFoldShapeRest (i, curve.nodes[(size_t) i].foldShape, 0.0f);
            return;
        }
        int count = firstFoldCount;
        // Each further fold has a 45% chance, so 2 folds come up 55% of the time and 3 about 25%,
        // with 8 as the limit.
        while (count < lastFoldCount && chance (state) < extraFoldChance)
            ++count;
        // The limit keeps the position at 4.99995 or less, so it never reaches 5 itself.
        const float position = std::min (lastFoldPosition, float (chance (state))) * foldPositions;
        curve.setSegmentFoldShapeRest (i, position, float (count));

        const float span =
            chance (state) < double (amount * 0.25f) ? spreadDraw (state, amount * spreadOf ("foldSpan")) : 0.0f;
        curve.commitSegmentFoldSpan (i, span);

        // Heights usually stay near 1, going down to 0.2 at amount 1. The rare negative height
        // mirrors the fold and ranges from 0 to -1 whatever the amount.
        const float height = chance (state) < double (amount * 0.1f)
                                 ? -lowUniformDraw (state, 1.0f)
                                 : 1.0f - lowUniformDraw (state, amount * spreadOf ("foldHeight"));
        const float taper = lowUniformDraw (state, amount * spreadOf ("foldTaper"));
        curve.setSegmentFoldHeightTaperRest (i, height, taper);
    }

    void moveInteriorNodes (CurveModel& curve, std::uint64_t& state)
    {
        const int n = (int) curve.nodes.size();
        // The two end nodes are left out, both here and in the smooth pass below.
        for (int k = 1; k < n - 1; ++k)
        {
            const auto& node = curve.nodes[(size_t) k];
            // A node left exactly at the centre with a sharp corner is a deliberate pivot.
            if (node.x == 0.0f && node.y == 0.0f && node.smooth == 0.0f)
                continue;
            const float dx = gaussianDraw (state, nodeDriftX);
            const float dy = gaussianDraw (state, nodeDriftY);
            curve.setNodePosition (k, node.x + dx, node.y + dy);
        }
        const auto& smooth = SegmentRandomRange::find ("smooth");
        for (int k = 1; k < n - 1; ++k)
            if (curve.nodes[(size_t) k].smooth != 0.0f)
                curve.setNodeSmooth (k,
                                     std::clamp (smooth.restValue + gaussianDraw (state, smooth.spread), 0.0f, 1.0f));
    }

    void applyFold (CurveModel& curve, const float* controls, std::uint8_t shapeId)
    {
        // The fold shape is stored as a position in the curve's ring, not as an id: in the ring 1,
        // 2, 3, 4, 0 id 0 sits at position 4. An id absent from the ring falls back to position 0,
        // and null controls give a count of 0, which means no fold.
        const auto& bank = curve.foldBank;
        const auto found = std::find (bank.begin(), bank.end(), shapeId);
        const float position = found != bank.end() ? float (found - bank.begin()) : 0.0f;
        curve.setSegmentFoldShapeRest (0, position, controls != nullptr ? controls[0] : 0.0f);
    }
} // namespace

const SegmentRandomRange& SegmentRandomRange::find (const char* rangeName) noexcept
{
    for (const auto& row : ranges)
        if (rangeName != nullptr && std::strcmp (row.name, rangeName) == 0)
            return row;
    // A null or unknown name gets the first row, bendS, so the returned reference is always valid.
    return ranges[0];
}

double nextUniform (std::uint64_t& state) noexcept
{
    // The product may wrap at 64 bits without harm, since only the low 48 are kept. The result
    // comes from the upper 32 of those, as the low bits of such a generator repeat quickly. State
    // 0 becomes 11 and returns 0.
    state = ((state & stateMask) * lcgMultiplier + lcgIncrement) & stateMask;
    return double (std::uint32_t (state >> 16)) / 4294967296.0;
}

// Steps count single uniform draws, so skipping one Gaussian draw takes two.
std::uint64_t advancedState (std::uint64_t state, int steps) noexcept
{
    for (int k = 0; k < steps; ++k)
        nextUniform (state);
    return state;
}

float gaussianDraw (std::uint64_t& state, float scale) noexcept
{
    // The floor keeps the logarithm finite and limits the result to about 7.4 times scale.
    const double u1 = std::max (nextUniform (state), 1e-12);
    const double u2 = nextUniform (state);
    return float (std::sqrt (-2.0 * std::log (u1)) * std::cos (2.0 * 3.14159265358979323846 * u2) * double (scale));
}

float lowUniformDraw (std::uint64_t& state, float scale) noexcept
{
    // Taking the smaller of two draws favours low values: the mean is a third of scale, not half.
    const double u1 = chance (state);
    const double u2 = chance (state);
    return float (std::min (u1, u2)) * scale;
}

float spreadDraw (std::uint64_t& state, float scale) noexcept
{
    const double u1 = chance (state);
    const double u2 = chance (state);
    // The difference of two draws is centred on 0 and thins out toward +-scale: 0.9 and 0.2 at
    // scale 0.55 give 0.385.
    return float (u1 - u2) * scale;
}

void randomizeSegments (CurveModel& curve, std::uint64_t& state, int mode, float amount)
{
    const int n = (int) curve.nodes.size();
    // With no segment to change, the state is not advanced either.
    if (n < 2)
        return;
    for (int i = 0; i < n - 1; ++i)
    {
        if (mode == nudgeMode)
            nudgeSegment (curve, state, i);
        else
            rollSegment (curve, state, i, amount);
    }
    if (mode == moveNodesMode)
        moveInteriorNodes (curve, state);
}

void applyFoldSaw (CurveModel& curve, const float* controls)
{
    applyFold (curve, controls, 0);
}
void applyFoldSine (CurveModel& curve, const float* controls)
{
    applyFold (curve, controls, 1);
}
void applyFoldTri (CurveModel& curve, const float* controls)
{
    applyFold (curve, controls, 2);
}
void applyFoldSqr (CurveModel& curve, const float* controls)
{
    applyFold (curve, controls, 3);
}
void applyFoldStep (CurveModel& curve, const float* controls)
{
    applyFold (curve, controls, 4);
}

} // namespace shaper::model
