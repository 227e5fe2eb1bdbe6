/*
 * Filters one band of the equaliser on one frame at a time when the band works on separate,
 * mid/side or rotated channels. Each stereoPath call advances the ring, takes the samples into the
 * band's coordinates as a StereoFrame, runs the filter, transitions, dry share and tails on it,
 * and writes the result back over the input. The other functions settle, outside the sample
 * arithmetic, what that path reads: the stereo mode with its flags, the two channel gains, and a
 * second coefficient set for when the channels carry different weights. updateChannelGains sets
 * the gains first, then adds or drops the second set, and ends in updateStereoMode, because the
 * mode depends on both.
 */
#include "eqkit/BandTraits.h"
#include "eqkit/ChannelWeight.h"
#include "eqkit/CoefficientRamp.h"
#include "eqkit/EngineImpl.h"
#include "eqkit/SectionDesign.h"
#include "eqkit/SectionKernels.h"
#include "eqkit/StereoPlacement.h"

#include <algorithm>
#include <cmath>

namespace eqkit
{

namespace
{
    // Used once on the way into mid/side and once on the way out, so the two factors multiply to
    // one half and the round trip has unity gain: 1 and 0 become 0.7071 and 0.7071, then 1 and 0
    // again.
    constexpr float halfSqrt2f = 0.70710677f;

    // For a type outside this list needsSecondSet asks for no second set, except to keep a present
    // one while a fade still depends on it.
    bool fadesWithWeight (std::int32_t type) noexcept
    {
        return (type >= 0 && type <= 6) || type == 8 || type == 15;
    }

    std::int32_t switchOverSamples (double rate) noexcept
    {
        // Together with the lower bound below, this keeps a fade at least one sample long.
        if (rate < 1.0)
            return 1;
        // Twelve milliseconds: 576 samples at 48000, and 529 at 44100 (529.2 rounded).
        return std::max (1, (std::int32_t) std::lround (0.012 * rate));
    }
} // namespace

// ---------------------------------------------------------------------------------------------
// Placement

void Engine::Impl::updateStereoMode (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    RingState& ring = band.ring;
    if (ring.pendingRestart)
    {
        // The pair (-1, 0) is a rotation by 180 degrees, which flips the sign of both channels. It
        // is handed over once, before the regular mode change below, and the flag is then cleared.
        transformForStereoMode (b, 0, 0, -1.0, 0.0);
        ring.pendingRestart = false;
    }
    std::uint8_t code =
        stereoModeCode (ring.currentAngle, ring.firstShapedGain, ring.secondShapedGain, band.secondSetPresent);
    // A channel whose gain is zero but whose flag is still set waits for retireSilentChannels,
    // which stereoPath calls only on the ring path. Holding the code at 0 keeps the band there
    // until the flag is cleared; codes 0 and 1 are left as they are.
    if (code != 0 && code != 1 &&
        ((ring.firstShapedGain == 0.0f && ring.firstReachedZero) ||
         (ring.secondShapedGain == 0.0f && ring.secondReachedZero)))
        code = 0;
    if (code != band.stereoMode)
    {
        // The old code goes in as an argument, so this must come before the new one is stored. An
        // unchanged code skips the transform.
        transformForStereoMode (b, band.stereoMode, code, ring.rotationCos, ring.rotationSin);
        band.stereoMode = code;
    }
    band.channelSelector = stereoModeMask (code);
    band.midSide = stereoModeMidSide (code);
    band.ringPath = code == 0;
    // 0 gives both channels the first set, 1 gives the second set to the second channel only, 2
    // gives it to both. With a second set present, code 0 yields 1, code 7 yields 2 and code 3
    // yields 0.
    band.secondSetMode = !band.secondSetPresent ? 0 : (code == 0 ? 1 : (code >= 6 && code <= 9 ? 2 : 0));
    const auto& sm = band.smoothers;
    // The band leaves the stereo path only at code 1 and with everything at rest. A single running
    // gain, weight, transition or rotated tail keeps it here, since those are worked out on this
    // path.
    const bool plain = code == 1 && ring.stepsLeft == 0 && !ring.firstGain.running() && !ring.secondGain.running() &&
                       !sm[BandSmoothers::firstWeight].active && !sm[BandSmoothers::secondWeight].active &&
                       !band.transitions[0].active && !band.transitions[1].active && !anyTailRotated (b);
    band.stereoPath = !plain;
}

// With snap the gains jump to their targets, otherwise they fade. manage only permits creating a
// second set; one that is no longer needed is dropped either way.
void Engine::Impl::updateChannelGains (std::int32_t b, bool snap, bool manage) noexcept
{
    auto& band = bands[(std::size_t) b];
    RingState& ring = band.ring;
    const BandParams& s = settings[(std::size_t) b].stored;
    const std::int32_t type = s.type;
    // The gain target is a plain 1 or 0, decided from the weight's current value and not its
    // target, so a channel stays open while its weight is still gliding through audible values.
    const float a = channelAudible (type, (float) band.smoothers[BandSmoothers::firstWeight].current) ? 1.0f : 0.0f;
    const float bb = channelAudible (type, (float) band.smoothers[BandSmoothers::secondWeight].current) ? 1.0f : 0.0f;

    if (snap)
    {
        ring.firstGain.jumpTo (a);
        ring.secondGain.jumpTo (bb);
        ring.firstShapedGain = a;
        ring.secondShapedGain = bb;
        ring.firstReachedZero = false;
        ring.secondReachedZero = false;
    }
    else
    {
        const std::int32_t n = switchOverSamples (sampleRate);
        const auto fadeTo = [n] (EnableFade& gain, bool& reachedZero, float value)
        {
            // An unchanged target returns early, so repeated calls do not restart a fade that is
            // already running.
            if (value == gain.target)
                return;
            // A channel that comes back must not be retired, so its pending zero mark is
            // withdrawn.
            if (value != 0.0f)
                reachedZero = false;
            gain.setLength (n);
            gain.retarget (value);
        };
        fadeTo (ring.firstGain, ring.firstReachedZero, a);
        fadeTo (ring.secondGain, ring.secondReachedZero, bb);
    }

    // Asked only after the gains are set, because needsSecondSet reads the second gain's target
    // and whether it is running.
    const bool needed = needsSecondSet (b);
    if (!needed)
    {
        if (band.secondSetPresent)
        {
            band.secondSetPresent = false;
            updateAudibleFlags (b);
            lists.dirty = true;
        }
    }
    else if (manage && !band.secondSetPresent)
    {
        const std::int32_t first = store.firstSlot[(std::size_t) b];
        const std::int32_t count = store.sectionCount[(std::size_t) b];
        // The goal of the second set comes from the stored settings, with the link factor times
        // the weight. Where the set starts from is chosen separately below.
        designBandForWeight (b, true, (double) (s.linkb * s.weight), secondTarget.data() + first, count);
        // Three starts are possible. An audible second channel copies the first set, glide
        // included, so its sound does not jump. A silent one is designed at its current weight.
        // When copying is ruled out, by snap or by the type and structure, the set starts at its
        // target.
        const bool copyFromFirst = !snap && (type == 8 || band.structureCode == 0);
        for (std::int32_t i = 0; i < count; ++i)
        {
            const std::size_t slot = (std::size_t) (first + i);
            if (ring.secondShapedGain > 0.0f && copyFromFirst)
            {
                secondCurrent[slot] = store.current[slot];
                secondIncrement[slot] = incrementSet[slot];
                secondFinal[slot] = finalSet[slot];
            }
            else if (!copyFromFirst)
                secondCurrent[slot] = secondTarget[slot];
        }
        if (copyFromFirst && !(ring.secondShapedGain > 0.0f))
            designBandForWeight (b, false, band.smoothers[BandSmoothers::secondWeight].current,
                                 secondCurrent.data() + first, count);
        // Only a copied set keeps the first set's running glide. The other two starts stand still:
        // their final values equal the current ones and the increments are zero.
        if (!copyFromFirst || !(ring.secondShapedGain > 0.0f))
            for (std::int32_t i = 0; i < count; ++i)
            {
                const std::size_t slot = (std::size_t) (first + i);
                secondFinal[slot] = secondCurrent[slot];
                secondIncrement[slot] = SectionCoefficients{ 0, 0, 0, 0, 0, 0 };
            }
        if (band.exponentialMode)
        {
            band.exponentialMode = false;
            band.stepsLeft = 0;
        }
        band.secondSetPresent = true;
        // A band already updating keeps its schedule. An idle one starts updating only if some
        // section differs from its target, otherwise there is nothing to glide to.
        if (copyFromFirst && !band.updating)
        {
            bool differs = false;
            for (std::int32_t i = 0; i < count && !differs; ++i)
                differs = !sameCoefficients (secondCurrent[(std::size_t) (first + i)],
                                             secondTarget[(std::size_t) (first + i)]);
            if (differs)
            {
                band.updating = true;
                // The remainder spreads the bands' updates over the interval. If the interval were
                // 8, band 0 would wait 1 and band 9 would wait 2; the result runs from 1 to the
                // interval.
                band.controlCountdown = b % controlInterval + 1;
            }
        }
        updateAudibleFlags (b);
        lists.dirty = true;
    }

    // Storing the code first makes updateStereoMode find no change, so after a snap it does not
    // transform between modes. The zero marks were cleared above, so it cannot force a different
    // code either.
    if (snap)
        band.stereoMode =
            stereoModeCode (ring.currentAngle, ring.firstShapedGain, ring.secondShapedGain, band.secondSetPresent);
    updateStereoMode (b);
}

// Creating a set takes a fading type, an audible second channel and differing weights. Keeping one
// is judged more generously, so it outlives the difference until dropping it changes nothing.
bool Engine::Impl::needsSecondSet (std::int32_t b) const noexcept
{
    const auto& band = bands[(std::size_t) b];
    const auto& sm = band.smoothers;
    const RingState& ring = band.ring;
    // A present set is held through these fades whatever the type or the weights now say.
    if (band.secondSetPresent && (band.fadeOutHold || ring.secondGain.running() || band.switchOverFades != 0))
        return true;
    const std::int32_t type = effectiveTypeOf (b);
    if (!fadesWithWeight (type))
        return false;
    const auto& w1 = sm[BandSmoothers::firstWeight];
    const auto& w2 = sm[BandSmoothers::secondWeight];
    // The second channel counts as unused only if weight and gain are zero both now and at their
    // targets; a channel about to open or still closing keeps the check going.
    if (!(w2.target > 0.0) && !(w2.current > 0.0) && !(ring.secondGain.target > 0.0f) &&
        !(ring.secondGain.current > 0.0f))
        return false;
    if (w1.target != w2.target || w1.current != w2.current)
        return true;
    // Equal weights never create a set. From here on the question is only whether the existing one
    // may go.
    if (!band.secondSetPresent)
        return false;
    if (band.stepsLeft > 0)
        return true;
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    const std::int32_t count = store.sectionCount[(std::size_t) b];
    // The sets must agree in current and target coefficients for every section before the second
    // is given up, so that the second channel can move to the first set without a step.
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::size_t slot = (std::size_t) (first + i);
        if (!sameCoefficients (secondCurrent[slot], store.current[slot]) ||
            !sameCoefficients (secondTarget[slot], store.target[slot]))
            return true;
    }
    return false;
}

// Puts every band at its settled state with no fade or ring movement left. The ring fields are
// written before updateChannelGains, which derives the stereo mode from them.
void Engine::Impl::reinitAllBands() noexcept
{
    switchOverLength = switchOverSamples (sampleRate);
    resetFades();
    for (std::int32_t b = 0; b < store.bandCount(); ++b)
    {
        auto& band = bands[(std::size_t) b];
        const bool on = settings[(std::size_t) b].stored.on;
        band.enableFade.setLength (switchOverLength);
        band.enableFade.jumpTo (on ? 1.0f : 0.0f);
        band.enableFadeRunning = false;
        band.wetGain = on ? 1.0f : 0.0f;
        band.dryGain = 1.0f - band.wetGain;

        RingState& ring = band.ring;
        const float angle = wrapDegrees (settings[(std::size_t) b].stored.ringphi);
        ring.currentAngle = angle;
        ring.targetAngle = angle;
        const auto pair = halfAngleCosSin (angle);
        ring.rotationCos = pair.first;
        ring.rotationSin = pair.second;
        ring.firstGain.jumpTo (ring.firstShapedGain);
        ring.secondGain.jumpTo (ring.secondShapedGain);
        // A step of (1, 0) is the identity rotation, matching a ring with no steps left.
        ring.stepCos = 1.0;
        ring.stepSin = 0.0;
        ring.stepsLeft = 0;
        ring.firstReachedZero = false;
        ring.secondReachedZero = false;
        // Cleared before the call below, which would otherwise act on the pending restart in
        // updateStereoMode.
        ring.pendingRestart = false;
        updateChannelGains (b, true, true);
    }
}

// ---------------------------------------------------------------------------------------------
// The stereo path

// One frame of a band on the stereo path, in the band's own coordinates. The short names follow
// the path's algebra: P and Q the two band channels (rotated by the ring, or mid and side), r1 and
// r2 what the ring's channel gains leave unfiltered, P1/Q1 after the wet gain, I1/I2 the filter's
// inputs (zero on a channel the band does not filter), P2/Q2 under the enable value, out1/out2 the
// outputs being built. Lives on the stack of one stereoPath call.
struct Engine::Impl::StereoFrame
{
    bool on = false;
    bool stereo = false, ringed = false, midSide = false;
    bool A = false, B = false; // the band filters its first, its second channel
    float co = 1.0f, si = 0.0f;
    float P = 0.0f, Q = 0.0f, r1 = 0.0f, r2 = 0.0f;
    float out1 = 0.0f, out2 = 0.0f;

    // These defaults describe a band that is not fading: no dry share and full enable value.
    float dry = 0.0f, enableValue = 1.0f;
    bool applyWet = false;
    float P1 = 0.0f, Q1 = 0.0f, I1 = 0.0f, I2 = 0.0f, P2 = 0.0f, Q2 = 0.0f;

    bool transitionActive = false, newestLive = false;
    // Share of the signal left to the newest placement: transitions with fades 0.25 and 0.5 leave
    // 0.75 * 0.5 = 0.375.
    float liveGain = 1.0f;
};

namespace
{
    /** Back to the frame's channels: the ring's rotation undone (with its remainders), or mid and
        side to left and right. */
    __attribute__ ((always_inline)) inline void leaveStereoFrame (const Engine::Impl::StereoFrame& f, float* x) noexcept
    {
        if (f.ringed)
        {
            float out1 = f.out1, out2 = f.out2;
            // The remainders restore what the channel gains took away on entry. With a gain of
            // 0.25 and a rotated sample of 0.8, 0.2 went to the filter path and 0.6 comes back
            // here.
            if (f.r1 != 0.0f)
                out1 += f.r1;
            if (f.r2 != 0.0f)
                out2 += f.r2;
            // The transpose of the entry rotation, which undoes it as long as the cosine and sine
            // belong to one angle, their squares adding up to 1.
            x[0] = f.co * out1 - f.si * out2;
            x[1] = f.si * out1 + f.co * out2;
        }
        else if (f.midSide)
        {
            x[0] = (f.out2 + f.out1) * halfSqrt2f;
            x[1] = (f.out1 - f.out2) * halfSqrt2f;
        }
        else
        {
            x[0] = f.out1;
            // Without stereo the second sample is neither read nor written, as x may hold just
            // one.
            if (f.stereo)
                x[1] = f.out2;
        }
    }
} // namespace

__attribute__ ((always_inline)) inline Engine::Impl::StereoFrame
Engine::Impl::enterStereoFrame (std::int32_t b, const float* x, std::int32_t n) noexcept
{
    const auto& band = bands[(std::size_t) b];
    const RingState& ring = band.ring;
    const std::int32_t M = store.channelCount();
    StereoFrame f;
    f.on = settings[(std::size_t) b].stored.on;

    // Placement flags.
    f.stereo = n >= 2 && M >= 2;
    f.ringed = band.ringPath && f.stereo;
    f.midSide = band.midSide && f.stereo;
    std::uint8_t selector = band.channelSelector;
    // Rotation and mid/side need two channels. Without them the band selects no channel, and the
    // sample passes unchanged.
    if (!f.stereo && (band.ringPath || band.midSide))
        selector = 0;
    f.A = (selector & 1u) != 0;
    f.B = (selector & 2u) != 0;

    // Into the band's coordinates.
    const float p = x[0];
    const float q = f.stereo ? x[1] : 0.0f;
    f.P = p;
    f.Q = q;
    f.co = (float) ring.rotationCos;
    f.si = (float) ring.rotationSin;
    if (f.ringed)
    {
        const float gA = ring.firstShapedGain, gB = ring.secondShapedGain;
        // With cosine 0.6 and sine 0.8, the input 1 and 0 gives 0.6 and -0.8; leaveStereoFrame
        // turns that back into 1 and 0.
        const float t = f.co * p + f.si * q;
        const float h = f.co * q - f.si * p;
        f.P = gA != 1.0f ? t * gA : t;
        f.Q = h * gB;
        f.r1 = gA != 1.0f ? (1.0f - gA) * t : 0.0f;
        f.r2 = (1.0f - gB) * h;
    }
    else if (f.midSide)
    {
        f.P = (q + p) * halfSqrt2f;
        f.Q = (p - q) * halfSqrt2f;
    }
    // The outputs start as the unfiltered input, so a channel the band does not filter simply
    // keeps it.
    f.out1 = f.P;
    f.out2 = f.Q;

    // Gains.
    const bool fadeRuns = band.enableFadeRunning;
    float wet = 1.0f;
    if (fadeRuns)
    {
        wet = band.wetGain;
        f.dry = band.dryGain;
        // While switch-over fades exist, the enable value is tracked apart from the wet gain;
        // otherwise the two are the same.
        f.enableValue = band.switchOverFades != 0 ? band.enableValue : band.wetGain;
    }
    // With the fade at exactly zero on a band that is off or held, wet gain is no longer applied.
    // For a band that is off this sends runStereoFilter to its ring-out branch.
    const bool silent = f.enableValue == 0.0f && (!f.on || band.fadeOutHold);
    f.applyWet = fadeRuns && !silent;
    f.P1 = f.applyWet ? f.P * wet : f.P;
    f.Q1 = f.applyWet ? f.Q * wet : f.Q;
    f.I1 = f.A ? f.P1 : 0.0f;
    f.I2 = f.B ? f.Q1 : 0.0f;
    f.P2 = f.P * f.enableValue;
    f.Q2 = f.Q * f.enableValue;

    // Transitions: the live share is what the running ones leave to the newest placement.
    f.transitionActive = band.transitionRunning;
    if (f.transitionActive && f.stereo)
        for (const auto& transition : band.transitions)
            if (transition.active && transition.tailIndex < 0)
            {
                f.liveGain *= 1.0f - transition.fade;
                f.newestLive = true;
            }
    return f;
}

// Takes one of three ways: ring-out for a band that is off and not fading, the section kernels for
// ordinary filters, or the drive filter. Each writes only the outputs of the channels the band
// filters.
__attribute__ ((always_inline)) inline void Engine::Impl::runStereoFilter (std::int32_t b, const std::uint16_t* slots,
                                                                           std::int32_t slotCount,
                                                                           StereoFrame& f) noexcept
{
    const auto& band = bands[(std::size_t) b];
    const std::int32_t M = store.channelCount();
    const bool A = f.A, B = f.B, stereo = f.stereo;
    const bool secondForFirst = band.secondSetMode == 2;
    const bool secondForSecond = band.secondSetMode == 1 || band.secondSetMode == 2;

    if (!f.on && !f.applyWet)
    {
        // Off and not fading: only the ring-down of the band's filter is heard.
        const float g = f.newestLive && liveGainOnRingOut && !clearDriveAtTransition ? f.liveGain : 1.0f;
        // ringOut runs whether or not the band filters this channel; only adding its result
        // depends on that.
        const float y1 = ringOut (b, slots, slotCount, 0, secondForFirst);
        if (A)
            f.out1 += y1 * g;
        if (stereo)
        {
            const float y2 = ringOut (b, slots, slotCount, 1, secondForSecond);
            if (B)
                f.out2 += y2 * g;
        }
        return;
    }

    // A band that is off but still fading is judged by what it held, not by its present settings.
    const bool drive = f.on ? isDriveBand (b) : band.holdKind == 4;
    if (!drive)
    {
        const SectionBank firstBank = store.currentBank();
        const SectionBank secondBank = secondCurrentBank();
        const SectionBank& bankA = secondForFirst ? secondBank : firstBank;
        const SectionBank& bankB = secondForSecond ? secondBank : firstBank;
        float first = f.P1, second = f.Q1;
        const std::uint32_t mask = (A ? 1u : 0u) | (B ? 2u : 0u);
        // One kernel can take both channels when they share a coefficient set, whichever set that
        // is. Different sets need runDualSet, and a mono frame runs the first channel alone.
        if (stereo && secondForFirst == secondForSecond)
        {
            if (band.structureCode == 1)
                runPairTdf2 (bankA, slots, slotCount, mask, first, second);
            else if (band.structureCode == 2)
                runPairOnePole (bankA, slots, slotCount, mask, first, second);
            else
                runPairSvf (bankA, slots, slotCount, mask, first, second);
        }
        else if (stereo)
            runDualSet (band.structureCode, slots, slotCount, bankA, bankB, mask, first, second);
        else
            runSingleEnabled (band.structureCode, slots, slotCount, bankA, A, first);
        if (A)
            f.out1 = first;
        if (B && stereo)
            f.out2 = second;
        return;
    }

    DriveFilterState* driveState = store.driveStates.data() + b * M;
    const DriveFilterRecord& driveRecord = store.currentDrive[(std::size_t) b];
    // newestLive is set only for stereo frames, so the second drive state exists here. The live
    // share is applied to the input or to the output, depending on clearDriveAtTransition, and
    // never to both.
    if (f.newestLive)
    {
        const float in1 = clearDriveAtTransition ? f.I1 * f.liveGain : f.I1;
        const float in2 = clearDriveAtTransition ? f.I2 * f.liveGain : f.I2;
        const float y1 = processDrive (driveRecord, driveState[0], in1);
        const float y2 = processDrive (driveRecord, driveState[1], in2);
        const float g = clearDriveAtTransition ? 1.0f : f.liveGain;
        if (A)
            f.out1 = g * y1;
        if (B)
            f.out2 = g * y2;
    }
    else
    {
        const float y1 = processDrive (driveRecord, driveState[0], f.I1);
        if (A)
            f.out1 = y1;
        if (stereo)
        {
            const float y2 = processDrive (driveRecord, driveState[1], f.I2);
            if (B)
                f.out2 = y2;
        }
    }
}

// Adds the drive filters of the older placements to the outputs. Each runs on its own record and
// states, in its own coordinates.
void Engine::Impl::mixStereoTransitions (std::int32_t b, StereoFrame& f) noexcept
{
    const auto& band = bands[(std::size_t) b];
    const auto& t0 = band.transitions[0];
    const auto& t1 = band.transitions[1];
    for (std::int32_t j = 0; j < 2; ++j)
    {
        const StereoTransition& tr = band.transitions[(std::size_t) j];
        if (!tr.active)
            continue;
        float level = tr.fade;
        // When both belong to the same source, the younger gets only what the older leaves. With
        // the older at 0.5 and the younger at 0.8, the levels are 0.5 and 0.4; the live share from
        // enterStereoFrame is 0.1, and the three add up to 1.
        if (t0.active && t1.active && t0.tailIndex == t1.tailIndex)
        {
            const std::int32_t younger = t1.counter <= t0.counter ? 1 : 0;
            if (j == younger)
                level *= 1.0f - band.transitions[(std::size_t) (1 - j)].fade;
        }
        float e1 = f.I1, e2 = f.I2;
        // A transition bound to a tail is fed like that tail, from the signal under the enable
        // value times the tail's weight, and fades along with it.
        if (tr.tailIndex >= 0)
        {
            const TailSlot& tail = tails[(std::size_t) tr.tailIndex];
            e1 = f.A ? f.P2 * tail.weight : 0.0f;
            e2 = f.B ? f.Q2 * tail.weight : 0.0f;
            level *= tail.fade;
        }
        // Each band owns two records and four states. Transition 1 of band 3 uses record 7 and
        // states 14 and 15.
        const DriveFilterRecord& record = transitionDrive[(std::size_t) (2 * b + j)];
        // The matrix is applied transposed on the way in and as it stands on the way out. For a
        // rotation the transpose is the inverse, so the signal returns to the coordinates it came
        // from.
        const double u1 =
            processDrive (record, transitionStates[(std::size_t) (4 * b + 2 * j)], (float) (tr.m00 * e1 + tr.m10 * e2));
        const double u2 = processDrive (record, transitionStates[(std::size_t) (4 * b + 2 * j + 1)],
                                        (float) (tr.m01 * e1 + tr.m11 * e2));
        if (f.A)
            f.out1 += (float) (tr.m00 * u1 + tr.m01 * u2) * level;
        if (f.B)
            f.out2 += (float) (tr.m10 * u1 + tr.m11 * u2) * level;
    }
}

// Runs after the filter because it adds to the filtered outputs. The filter input already carried
// the wet gain, so only the dry share is missing.
__attribute__ ((always_inline)) inline void Engine::Impl::mixStereoDryAndTails (std::int32_t b, StereoFrame& f) noexcept
{
    const auto& band = bands[(std::size_t) b];
    const bool A = f.A, B = f.B, stereo = f.stereo;
    if (f.applyWet)
    {
        // An unfiltered channel is not part of the fade and stays at full level.
        if (!A)
            f.out1 = f.P;
        else if (f.dry != 0.0f)
            f.out1 = f.P * f.dry + f.out1;
        if (stereo)
        {
            if (!B)
                f.out2 = f.Q;
            else if (f.dry != 0.0f)
                f.out2 = f.Q * f.dry + f.out2;
        }
    }

    if (band.switchOverFades == 0)
        return;
    // A rotated tail mixes the two channels, so the pair has to be computed together; otherwise
    // each channel's tails are separate.
    if (stereo && anyTailRotated (b))
        tailPairOutput (b, A ? f.P2 : 0.0f, B ? f.Q2 : 0.0f, f.out1, f.out2);
    else
    {
        const float y1 = tailOutput (b, 0, A ? f.P2 : 0.0f);
        if (A)
            f.out1 += y1;
        if (stereo)
        {
            const float y2 = tailOutput (b, 1, B ? f.Q2 : 0.0f);
            if (B)
                f.out2 += y2;
        }
    }
}

// A gain of zero stops the input, but the filter still rings. The states are cleared only once
// they have fallen below the silence level, so cutting them is not heard.
void Engine::Impl::retireSilentChannels (std::int32_t b) noexcept
{
    // A channel that faded to zero is retired once its states are flushed.
    auto& band = bands[(std::size_t) b];
    RingState& ring = band.ring;
    const std::int32_t M = store.channelCount();
    bool cleared = false;
    for (std::int32_t k = 0; k < 2; ++k)
    {
        bool& flag = k == 0 ? ring.firstReachedZero : ring.secondReachedZero;
        const float shaped = k == 0 ? ring.firstShapedGain : ring.secondShapedGain;
        if (!flag || shaped != 0.0f)
            continue;
        // A channel the store does not hold has no states to wait for, so only its mark is
        // cleared.
        if (k >= M)
        {
            flag = false;
            cleared = true;
            continue;
        }
        bool channelSilent = !(waitForFadesBeforeRetiring && (band.switchOverFades != 0 || band.transitionRunning));
        channelSilent =
            channelSilent && store.driveStates[(std::size_t) (b * M + k)].peak() < SectionStore::silenceLevel;
        const std::int32_t first = store.firstSlot[(std::size_t) b];
        for (std::int32_t i = 0; i < store.sectionCount[(std::size_t) b] && channelSilent; ++i)
        {
            const SectionState& st = store.states[(std::size_t) ((first + i) * M + k)];
            channelSilent =
                std::abs (st.s1) < SectionStore::silenceLevel && std::abs (st.s2) < SectionStore::silenceLevel;
        }
        if (!channelSilent)
            continue;
        // Clears every slot the band owns, not just the sections in use, so no old state is left
        // for a later design with more sections.
        for (std::int32_t i = 0; i < slotsPerBand; ++i)
            store.states[(std::size_t) ((first + i) * M + k)] = SectionState{};
        store.driveStates[(std::size_t) (b * M + k)] = DriveFilterState{};
        flag = false;
        cleared = true;
    }
    if (cleared)
    {
        // With the mark gone, updateStereoMode is free to leave the ring path. This call may drop
        // the second set but not create one, and any gain change would fade.
        updateChannelGains (b, false, false);
        if (ring.firstShapedGain == 0.0f && ring.secondShapedGain == 0.0f)
            lists.dirty = true;
    }
}

// The order matters: the ring moves before the frame is built, so entry and exit use the same
// rotation, and the dry share and tails are added before the samples are turned back.
void Engine::Impl::stereoPath (std::int32_t b, const std::uint16_t* slots, std::int32_t slotCount, float* x,
                               std::int32_t n) noexcept
{
    auto& band = bands[(std::size_t) b];
    RingState& ring = band.ring;

    if (ringMoving (b))
    {
        advanceRing (b);
        updateStereoMode (b);
        // The ring has just come to rest with both channels silent, so the band lists need
        // rebuilding.
        if (!ringMoving (b) && ring.firstShapedGain == 0.0f && ring.secondShapedGain == 0.0f)
            lists.dirty = true;
    }

    StereoFrame frame = enterStereoFrame (b, x, n);
    runStereoFilter (b, slots, slotCount, frame);
    if (frame.transitionActive && frame.stereo)
        mixStereoTransitions (b, frame);
    mixStereoDryAndTails (b, frame);
    leaveStereoFrame (frame, x);

    if (band.ringPath && (ring.firstReachedZero || ring.secondReachedZero))
        retireSilentChannels (b);
    // Advanced last, so the live share taken on entry and the levels in mixStereoTransitions come
    // from the same fade values.
    if (frame.transitionActive)
        advanceTransitions (b);
}

// ---------------------------------------------------------------------------------------------
// Designs for a weight

void Engine::Impl::designBandForWeight (std::int32_t b, bool fromSettings, double x, SectionCoefficients* out,
                                        std::int32_t count) noexcept
{
    auto& band = bands[(std::size_t) b];
    const BandParams& s = settings[(std::size_t) b].stored;
    const std::int32_t type = s.type;
    count = std::clamp (count, 1, slotsPerBand);
    const auto& sm = band.smoothers;
    // All smoothers up to and including vowelBalance must be at rest, or the cached sections may
    // no longer match the band's present values.
    bool smoothersIdle = true;
    for (std::int32_t i = 0; i <= BandSmoothers::vowelBalance; ++i)
        smoothersIdle = smoothersIdle && !sm[i].active;
    const bool cacheable = type == 5 || type == 6 || ((type == 3 || type == 4) && cutFadeOn);
    // The shortcut serves only designs from the current values, never from the settings. Count,
    // first slot and structure must also match those the cache is used with.
    if (!fromSettings && band.cacheValid && count == band.cachedCount && band.structureCode == 0 && cacheable &&
        smoothersIdle && band.cachedFirst == store.firstSlot[(std::size_t) b])
    {
        // The weight is applied to the copy in out, so the cache stays reusable for another
        // weight.
        std::copy (band.cachedSections.begin(), band.cachedSections.begin() + count, out);
        applyWeight (type, 0, x, cutFadeOn, out, count);
        return;
    }
    if (type == tiltShelfKind || band.structureCode == 2 || band.structureCode == 1)
    {
        designDirectForWeight (b, fromSettings, x, out);
        return;
    }
    // The flag is inverted here: designSvfSections is told whether to use the current values, not
    // the settings.
    designSvfSections (b, !fromSettings, count, out, x, true);
}

} // namespace eqkit
