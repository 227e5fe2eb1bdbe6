/*
 * Crossfades a band's sound when it is switched on or off, when its filter is replaced and when
 * its stereo coordinates change. The outgoing filter is copied with its states into a tail slot,
 * or its share goes to the direct tail, which passes the input at a plain gain; the new filter
 * then starts from cleared state. Each advance of the fades works out the share the tails leave
 * free, and the output functions use that share as the filter's input gain. switchOverFades counts
 * the active tails plus the direct tail, so activation and retirement must both keep it in step.
 * The same machinery covers the ring's rotation and the transitions that hide a change of stereo
 * mode.
 */
#include "eqkit/EngineImpl.h"
#include "eqkit/SectionKernels.h"
#include "eqkit/StereoPlacement.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eqkit
{

namespace
{
    constexpr std::int32_t tailsPerBand = 4;

    // Running codes from 768 upward mean the drive filter, so spawnTail copies a drive record and
    // drive states instead of sections.
    bool isDriveCode (std::int32_t runningCode) noexcept
    {
        return runningCode >= 768;
    }
} // namespace

// ---------------------------------------------------------------------------------------------
// Enable fade

void Engine::Impl::stepEnableFade (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    const float a = band.enableFade.advance();
    // The enable fade and the switch-over tails are independent, so their gains multiply. With a =
    // 0.5 and share = 0.4 the filter gets 0.2, the tails together carry 0.6 x 0.5 = 0.3 and the
    // dry path 0.5, which adds up to 1.
    if (band.switchOverFades != 0)
    {
        const float share = advanceSwitchOverFades (b);
        band.wetGain = share * a;
        // Kept without the share because fadePath feeds the tails from it; they carry their own
        // weights, and wetGain would scale them twice.
        band.enableValue = a;
    }
    else
    {
        band.wetGain = a;
    }
    band.dryGain = 1.0f - a;
    // The band leaves the fading state only when both the enable fade and the last tail have
    // ended; the lists are then marked for a rebuild.
    if (!band.enableFade.running() && band.switchOverFades == 0)
    {
        band.enableFadeRunning = false;
        lists.dirty = true;
    }
}

// Chooses where the enable fade starts and which value it heads for, from the old and new on
// state. While switch-over fades run, the fade is never made to jump, since a jump would also cut
// the level fed to the tails.
void Engine::Impl::updateEnableFade (std::int32_t b, bool oldOn, bool oldAudible, bool structureChanged,
                                     bool runningCodeChanged, bool switched) noexcept
{
    auto& band = bands[(std::size_t) b];
    auto& fade = band.enableFade;
    const bool nowOn = settings[(std::size_t) b].stored.on;
    const bool fadesRunning = band.switchOverFades != 0;
    float x = 1.0f;

    if (nowOn == oldOn)
    {
        // With the on state unchanged, only a structure change on a band that is on needs a fade,
        // and not if the caller reports it as switched.
        if (!structureChanged || !nowOn || switched)
            return;
        if (fadesRunning)
        {
            foldOwnIntoDirect (b);
            return;
        }
        if (!bandActive (b))
            return;
        // Starts from fully dry; the retarget at the end then fades the restructured filter in
        // towards 1.
        fade.jumpTo (0.0f);
    }
    else if (nowOn)
    {
        if (fadesRunning)
        {
            // The filter's present share moves to the direct tail, so the changed filter comes
            // back in through the tail fades while the enable fade heads for 1.
            if (!switched && runningCodeChanged && cubicRestartOnRunningChange)
                foldOwnIntoDirect (b);
            fade.retarget (1.0f);
            band.enableFadeRunning = true;
            return;
        }
        // A band that is not active has nothing to fade in, so the gains go straight to fully wet
        // and no per-sample stepping is asked for.
        if (!bandActive (b))
        {
            fade.jumpTo (1.0f);
            band.enableFadeRunning = false;
            band.wetGain = 1.0f;
            band.dryGain = 0.0f;
            return;
        }
        if (runningCodeChanged && cubicRestartOnRunningChange)
            fade.jumpTo (0.0f);
    }
    else
    {
        if (fadesRunning)
        {
            fade.retarget (0.0f);
            band.enableFadeRunning = true;
            return;
        }
        // The band was not audible before, so switching it off needs no fade and the gains go
        // straight to dry.
        if (!oldAudible)
        {
            fade.jumpTo (0.0f);
            band.enableFadeRunning = false;
            band.wetGain = 0.0f;
            band.dryGain = 1.0f;
            return;
        }
        x = 0.0f;
    }
    // Reached with x = 1 for fading in or restarting and x = 0 for fading out. Without a jump
    // beforehand, the fade goes on from its present value, so a quick off and on does not step.
    fade.retarget (x);
    band.enableFadeRunning = fade.running();
    lists.dirty = lists.dirty || band.enableFadeRunning;
}

float Engine::Impl::fadePath (std::int32_t b, const std::uint16_t* slots, std::int32_t slotCount, std::int32_t c,
                              float x) noexcept
{
    const auto& band = bands[(std::size_t) b];
    const bool on = settings[(std::size_t) b].stored.on;
    const float w = band.wetGain, e = band.dryGain;
    // The level fed to the tails: the enable value alone while switch-over fades run, otherwise
    // the wet gain, which is then the same thing.
    float a = band.switchOverFades == 0 ? w : band.enableValue;
    float y = 0.0f;
    // A band that is on keeps filtering even at zero gain, so its states stay current for the rise
    // that follows, unless it is held for fading out.
    if (a != 0.0f || std::isnan (a) || (on && !band.fadeOutHold))
    {
        // The gain is applied before the filter, not after it, so a filter whose gain has reached
        // zero still rings out naturally.
        const float in = w * x;
        // Once a band is off its settings no longer tell what is running, so the held kind
        // decides; 4 stands for the drive filter.
        if ((on && isDriveBand (b)) || (!on && band.holdKind == 4))
            y = processDrive (store.currentDrive[(std::size_t) b],
                              store.driveStates[(std::size_t) (b * store.channelCount() + c)], in);
        else if (band.structureCode == 1)
            y = runTdf2 (store.currentBank(), slots, slotCount, c, in);
        else if (band.structureCode == 2)
            y = runOnePole (store.currentBank(), slots, slotCount, c, in);
        else
            y = runSvf (store.currentBank(), slots, slotCount, c, in);
        if (e != 0.0f)
            y = e * x + y;
        a = a * x;
    }
    else
    {
        // Nothing is fed to the filter any more: its remaining ringing is added to the full dry
        // signal. The tails also get zero input but are still run below, so their states decay
        // too.
        y = ringOut (b, slots, slotCount, c) + x;
        a = 0.0f;
    }
    if (band.switchOverFades != 0)
        y += tailOutput (b, c, a);
    return y;
}

// ---------------------------------------------------------------------------------------------
// Switch-over fades

float Engine::Impl::advanceSwitchOverFades (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    const std::int32_t L = switchOverLength;
    bool stereoUpdate = false;
    float tailSum = 0.0f;
    ++tailFadeUpdates;

    for (std::int32_t k = 0; k < tailsPerBand; ++k)
    {
        const std::int32_t t = tailsPerBand * b + k;
        TailSlot& slot = tails[(std::size_t) t];
        if (!slot.active)
            continue;
        // Age goes on counting while a tail follows a shortened curve, because the stacking order
        // below and the spacing in retireWeakestTail depend on it.
        ++slot.age;
        bool retire = false;
        if (slot.curve)
        {
            ++slot.curveCounter;
            if (slot.curveCounter >= slot.curveLength)
                retire = true;
            else
            {
                const double x = (double) slot.curveCounter / (double) slot.curveLength;
                // The cubic set up by retireWeakestTail, with x running from 0 to 1 over
                // curveLength; it replaces the normal smoothstep fade for this tail.
                slot.fade = (float) (slot.c0 + x * (slot.c1 + x * (slot.c2 + x * slot.c3)));
            }
        }
        else if (slot.age >= L)
            retire = true;
        else
            slot.fade = 1.0f - smoothstep ((float) slot.age / (float) L);

        if (retire)
        {
            slot.active = false;
            slot.curve = false;
            --band.switchOverFades;
            if (slot.rotated)
            {
                slot.rotated = false;
                stereoUpdate = true;
            }
            // A transition tied to this tail has nothing left to blend with, so it ends together
            // with the tail.
            for (auto& transition : band.transitions)
                if (transition.tailIndex == t)
                {
                    transition.rest();
                    stereoUpdate = true;
                }
            refreshTransitionFlag (b);
        }
        else if (!stackSwitchOverFades)
            tailSum += slot.contribution();
    }
    // Held back until the loop is done, so the stereo mode is worked out once from settled slots,
    // even if several tails end on the same sample.
    if (stereoUpdate)
        updateStereoMode (b);

    if (stackSwitchOverFades)
    {
        // Insertion sort by falling age, so the weights below are worked out from the oldest tail
        // to the youngest. Tails of equal age stay in slot order.
        std::array<std::int32_t, tailsPerBand> order{};
        std::int32_t n = 0;
        for (std::int32_t k = 0; k < tailsPerBand; ++k)
        {
            const std::int32_t t = tailsPerBand * b + k;
            if (!tails[(std::size_t) t].active)
                continue;
            std::int32_t at = n++;
            while (at > 0 && tails[(std::size_t) order[(std::size_t) (at - 1)]].age < tails[(std::size_t) t].age)
            {
                order[(std::size_t) at] = order[(std::size_t) (at - 1)];
                --at;
            }
            order[(std::size_t) at] = t;
        }
        float total = 0.0f;
        for (std::int32_t i = 0; i < n; ++i)
        {
            TailSlot& slot = tails[(std::size_t) order[(std::size_t) i]];
            // A younger tail takes over what the older ones give up, so together they hold the
            // level they had when it was spawned. With olderSumAtSpawn 0.6 and spawnShare 0.4, an
            // older total that has dropped to 0.25 gives a weight of 0.75. The oldest tail keeps
            // its weight.
            if (i > 0)
                slot.weight = std::clamp (slot.olderSumAtSpawn + slot.spawnShare - total, 0.0f, 1.0f);
            total += slot.contribution();
        }
        tailSum += total;
    }

    // Both counters stop at L, which stands for long enough ago and keeps them from overflowing.
    if (band.samplesSinceSwitch < L)
        ++band.samplesSinceSwitch;
    if (band.samplesSinceUpdate < L)
        ++band.samplesSinceUpdate;

    DirectTail& direct = band.direct;
    if (direct.active)
    {
        ++direct.counter;
        if (direct.counter < L)
        {
            direct.fade = 1.0f - smoothstep ((float) direct.counter / (float) L);
            tailSum += direct.fade * direct.gain;
        }
        else
        {
            direct.active = false;
            direct.fade = 0.0f;
            --band.switchOverFades;
        }
    }

    float share = 1.0f;
    // The new filter gets whatever the tails leave free. The floor at 0 keeps an oversized tail
    // sum from inverting its polarity.
    if (band.switchOverFades != 0)
        share = std::max (0.0f, 1.0f - tailSum);
    else
    {
        // The last fade has just ended: the spacing history is reset to its longest value, so the
        // next switch is not treated as one of a quick series.
        lists.dirty = true;
        band.samplesSinceSwitch = L;
        band.samplesSinceUpdate = L;
        band.updateSpacing = L;
        if (band.secondSetPresent)
            updateChannelGains (b, false, false);
    }
    band.newestShare = share;
    return share;
}

// ---------------------------------------------------------------------------------------------
// Switch-over tails

void Engine::Impl::addToDirect (std::int32_t b, float amount) noexcept
{
    auto& band = bands[(std::size_t) b];
    DirectTail& direct = band.direct;
    // What the direct tail still contributes is merged with the new amount and the fade starts
    // over at 1, so the level does not jump. A remaining 0.2 plus an amount of 0.3 gives a gain of
    // 0.5.
    direct.gain = direct.contribution() + amount;
    direct.fade = 1.0f;
    direct.counter = 0;
    // Counted only when it becomes active; a merge into a running direct tail is still one fade.
    if (!direct.active)
    {
        direct.active = true;
        ++band.switchOverFades;
    }
}

std::int32_t Engine::Impl::weakestTail (std::int32_t b) const noexcept
{
    std::int32_t weakest = -1;
    float smallest = 0.0f;
    for (std::int32_t k = 0; k < tailsPerBand; ++k)
    {
        const std::int32_t t = tailsPerBand * b + k;
        // Slots are not checked for being active, so call this only when all four are in use, as
        // both callers do. On a tie the lower slot wins.
        float c = tails[(std::size_t) t].contribution();
        if (k == 0)
            c = std::min (c, 2.0f);
        if (weakest < 0 || c < smallest)
        {
            weakest = t;
            smallest = c;
        }
    }
    return weakest;
}

// Hands the running filter to a tail and clears the band for its successor. It copies the current
// coefficients and states, so it must run before the new design overwrites them; n is the section
// count of the outgoing filter.
void Engine::Impl::spawnTail (std::int32_t b, std::int32_t n) noexcept
{
    auto& band = bands[(std::size_t) b];
    const std::int32_t M = store.channelCount();
    // The share the outgoing filter has at this moment, which becomes the tail's weight. At zero
    // there is nothing to hear, so no tail is made.
    const float m = band.switchOverFades != 0 ? band.newestShare : 1.0f;

    if (m > 0.0f)
    {
        std::int32_t target = -1;
        for (std::int32_t k = 0; k < tailsPerBand && target < 0; ++k)
            if (!tails[(std::size_t) (tailsPerBand * b + k)].active)
                target = tailsPerBand * b + k;
        bool filled = true;
        if (target < 0)
        {
            const std::int32_t victim = weakestTail (b);
            TailSlot& weak = tails[(std::size_t) victim];
            const float contribution = weak.contribution();
            // With all slots in use the louder of the two keeps a real filter tail; the quieter
            // one is reduced to its level in the direct tail.
            if (m > contribution)
            {
                addToDirect (b, contribution);
                for (auto& transition : band.transitions)
                    if (transition.active && transition.tailIndex == victim)
                        transition.rest();
                refreshTransitionFlag (b);
                // Younger tails counted the victim in their older sum. Its level now sits in the
                // direct tail, so it is taken out here; otherwise their weights would rise to fill
                // the gap and the level would count twice.
                for (std::int32_t k = 0; k < tailsPerBand; ++k)
                {
                    TailSlot& other = tails[(std::size_t) (tailsPerBand * b + k)];
                    if (other.active && tailsPerBand * b + k != victim && other.age < weak.age)
                        other.olderSumAtSpawn -= contribution;
                }
                weak.active = false;
                --band.switchOverFades;
                target = victim;
            }
            else
            {
                // The outgoing filter is the quieter one, so its own share goes to the direct
                // tail. Transitions that belong to the running filter lose their partner and are
                // cancelled.
                addToDirect (b, m);
                cancelTransitions (b);
                filled = false;
            }
        }
        if (filled)
        {
            TailSlot& slot = tails[(std::size_t) target];
            float olderSum = 0.0f;
            for (std::int32_t k = 0; k < tailsPerBand; ++k)
            {
                const TailSlot& other = tails[(std::size_t) (tailsPerBand * b + k)];
                if (other.active && tailsPerBand * b + k != target)
                    olderSum += other.contribution();
            }
            slot = TailSlot{};
            slot.weight = m;
            slot.spawnShare = m;
            slot.active = true;
            slot.olderSumAtSpawn = olderSum;
            if (!isDriveCode (band.runningStructureCode))
            {
                const std::int32_t count = std::clamp (n, 1, slotsPerBand);
                slot.kind = 0;
                slot.structureCode = (std::uint8_t) band.runningStructureCode;
                slot.sectionCount = (std::uint8_t) count;
                slot.secondSetMode = band.secondSetPresent ? band.secondSetMode : 0;
                const std::int32_t first = store.firstSlot[(std::size_t) b];
                for (std::int32_t i = 0; i < count; ++i)
                {
                    const std::size_t from = (std::size_t) (first + i);
                    const std::size_t to = (std::size_t) (target * slotsPerBand + i);
                    tailFirstSet[to] = store.current[from];
                    // The second set is copied only when the tail will read it; tailChannelOutput
                    // ignores it for mode 0.
                    if (slot.secondSetMode != 0)
                        tailSecondSet[to] = secondCurrent[from];
                    for (std::int32_t c = 0; c < M; ++c)
                        tailStates[to * (std::size_t) M + (std::size_t) c] =
                            store.states[from * (std::size_t) M + (std::size_t) c];
                }
            }
            else
            {
                // A negative tailIndex marks a transition of the running drive filter. That filter
                // lives on as this tail, so the transition moves along with it.
                for (auto& transition : band.transitions)
                    if (transition.active && transition.tailIndex < 0)
                        transition.tailIndex = target;
                slot.kind = 2;
                tailDrive[(std::size_t) target] = store.currentDrive[(std::size_t) b];
                for (std::int32_t c = 0; c < M; ++c)
                    tailDriveStates[(std::size_t) (target * M + c)] = store.driveStates[(std::size_t) (b * M + c)];
            }
            ++band.switchOverFades;
        }
    }

    // Must follow the copies above, which read the states this clears. The new filter then starts
    // at a share of 0 and rises as the tails fade.
    clearBandState (b);
    band.newestShare = band.switchOverFades != 0 ? 0.0f : 1.0f;
    if (m > 0.0f)
    {
        // The distance to the previous switch has to be read before the counter restarts, since it
        // tells how soon the next switch may come.
        const std::int32_t spacing = band.samplesSinceSwitch;
        band.samplesSinceSwitch = 0;
        retireWeakestTail (b, spacing);
    }
    // Set even when the enable fade itself is at rest, because the tails advance through
    // stepEnableFade.
    band.enableFadeRunning = true;
    lists.dirty = true;
}

void Engine::Impl::restartBand (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    // Works like spawnTail without keeping the old filter: its whole share goes to the direct
    // tail. The share must be read first, because newestShare is overwritten below.
    const float m = band.switchOverFades != 0 ? band.newestShare : 1.0f;
    if (m > 0.0f)
        addToDirect (b, m);
    cancelTransitions (b);
    clearBandState (b);
    band.newestShare = band.switchOverFades != 0 ? 0.0f : 1.0f;
    band.enableFadeRunning = true;
    lists.dirty = true;
}

void Engine::Impl::foldOwnIntoDirect (std::int32_t b) noexcept
{
    // Unlike restartBand this leaves the filter states and transitions alone and only moves the
    // level.
    auto& band = bands[(std::size_t) b];
    if (band.newestShare > 0.0f)
        addToDirect (b, band.newestShare);
    float sum = band.direct.contribution();
    for (std::int32_t k = 0; k < tailsPerBand; ++k)
    {
        const TailSlot& slot = tails[(std::size_t) (tailsPerBand * b + k)];
        if (slot.active)
            sum += slot.contribution();
    }
    // The share is recomputed from all contributions rather than set to 0, so the total stays at 1
    // even if the tails added up to less.
    band.newestShare = std::max (0.0f, 1.0f - sum);
    band.enableFadeRunning = true;
    lists.dirty = true;
}

void Engine::Impl::retireWeakestTail (std::int32_t b, std::int32_t s) noexcept
{
    const auto& band = bands[(std::size_t) b];
    std::array<std::int32_t, tailsPerBand> ages{};
    for (std::int32_t k = 0; k < tailsPerBand; ++k)
    {
        // A free slot means the next switch has room already, so nothing needs to be hurried.
        const TailSlot& slot = tails[(std::size_t) (tailsPerBand * b + k)];
        if (!slot.active)
            return;
        ages[(std::size_t) k] = slot.age;
    }
    const std::int32_t victim = weakestTail (b);
    std::sort (ages.begin(), ages.end());
    // Estimates the time to the next switch as the shortest spacing seen: the settings updates,
    // the latest switch and the gaps between tail ages. With s = 48, updateSpacing = 32 and ages
    // 48 apart, h is 32. Equal ages are skipped, as a gap of 0 tells nothing.
    std::int32_t h = band.updateSpacing > 0 && band.updateSpacing < s ? band.updateSpacing : s;
    for (std::size_t i = 1; i < ages.size(); ++i)
    {
        const std::int32_t d = ages[i] - ages[i - 1];
        if (d > 0 && d < h)
            h = d;
    }
    for (std::int32_t k = 0; k < tailsPerBand; ++k)
    {
        const TailSlot& slot = tails[(std::size_t) (tailsPerBand * b + k)];
        // If some tail ends by itself within h samples, its slot will be free in time and no fade
        // has to be shortened.
        const std::int32_t left = slot.curve ? slot.curveLength - slot.curveCounter : switchOverLength - slot.age;
        if (left <= h)
            return;
    }
    TailSlot& weak = tails[(std::size_t) victim];
    // Value and per-sample slope of the fade as it stands. They must be taken before the curve
    // fields are overwritten, as a tail may already be on a shortened curve.
    const double e = weak.fade;
    double d = 0.0;
    if (weak.curve)
    {
        const double n = (double) weak.curveLength;
        const double x = (double) weak.curveCounter / n;
        d = (weak.c1 + 2.0 * weak.c2 * x + 3.0 * weak.c3 * x * x) / n;
    }
    else
    {
        const double x = (double) weak.age / (double) switchOverLength;
        // The slope of 1 - (3x^2 - 2x^3) per sample, matching the normal fade.
        d = -6.0 * x * (1.0 - x) / (double) switchOverLength;
    }
    const std::int32_t length = std::max (1, h);
    const double n = (double) length;
    weak.curve = true;
    weak.curveCounter = 0;
    weak.curveLength = length;
    // A cubic that leaves at the present value and slope and lands on 0 with slope 0, so the
    // shortened fade has no kink. With e = 0.5 and n x d = -0.3 the coefficients are 0.5, -0.3,
    // -0.9 and 0.7, which add up to 0 at x = 1.
    weak.c0 = e;
    weak.c1 = n * d;
    weak.c2 = -3.0 * e - 2.0 * n * d;
    weak.c3 = 2.0 * e + n * d;
}

float Engine::Impl::tailChannelOutput (std::int32_t t, std::int32_t c, float x) noexcept
{
    const TailSlot& slot = tails[(std::size_t) t];
    const std::int32_t M = store.channelCount();
    if (slot.kind == 2)
    {
        float y = processDrive (tailDrive[(std::size_t) t], tailDriveStates[(std::size_t) (t * M + c)], x);
        // While a transition is open on this tail, the drive output takes only the part the
        // transition leaves free. Integer division turns the tail index back into its band.
        for (const auto& transition : bands[(std::size_t) (t / tailsPerBand)].transitions)
            if (transition.active && transition.tailIndex == t)
                y *= 1.0f - transition.fade;
        return y;
    }
    // Mode 2 uses the second set for both channels, mode 1 only for channel 1, and mode 0 for
    // neither.
    const bool second = slot.secondSetMode == 2 || (slot.secondSetMode == 1 && c == 1);
    const SectionBank bank{ second ? tailSecondSet.data() : tailFirstSet.data(), tailStates.data(), M };
    runTail (slot.structureCode, t, slot.sectionCount, c, bank, x);
    return x;
}

float Engine::Impl::tailOutput (std::int32_t b, std::int32_t c, float x) noexcept
{
    const auto& band = bands[(std::size_t) b];
    float y = 0.0f;
    for (std::int32_t k = 0; k < tailsPerBand; ++k)
    {
        const std::int32_t t = tailsPerBand * b + k;
        const TailSlot& slot = tails[(std::size_t) t];
        if (slot.active)
            y += slot.fade * tailChannelOutput (t, c, slot.weight * x);
    }
    if (band.direct.active)
        y += band.direct.fade * band.direct.gain * x;
    return y;
}

void Engine::Impl::tailPairOutput (std::int32_t b, float a, float d, float& firstOut, float& secondOut) noexcept
{
    const auto& band = bands[(std::size_t) b];
    for (std::int32_t k = 0; k < tailsPerBand; ++k)
    {
        const std::int32_t t = tailsPerBand * b + k;
        const TailSlot& slot = tails[(std::size_t) t];
        if (!slot.active)
            continue;
        const float w = slot.weight, f = slot.fade;
        if (slot.rotated)
        {
            // The tail keeps filtering in the coordinates it was spawned in: the input goes
            // through the transposed matrix and the output through the matrix itself. For m00 = 0,
            // m01 = -1, m10 = 1, m11 = 0 the inputs are d and -a, and an unchanged signal comes
            // back as a and d.
            const float u1 = (float) (((double) a * slot.m00 + (double) d * slot.m10) * (double) w);
            const float u2 = (float) (((double) a * slot.m01 + (double) d * slot.m11) * (double) w);
            const double y1 = tailChannelOutput (t, 0, u1);
            const double y2 = tailChannelOutput (t, 1, u2);
            firstOut += (float) ((y1 * slot.m00 + y2 * slot.m01) * (double) f);
            secondOut += (float) ((y1 * slot.m10 + y2 * slot.m11) * (double) f);
        }
        else
        {
            firstOut += f * tailChannelOutput (t, 0, a * w);
            secondOut += f * tailChannelOutput (t, 1, d * w);
        }
    }
    // A plain gain is the same in any coordinates, so the direct tail needs no matrix. Results are
    // added to the outputs, which the caller must have set.
    if (band.direct.active)
    {
        firstOut += band.direct.fade * band.direct.gain * a;
        secondOut += band.direct.fade * band.direct.gain * d;
    }
}

bool Engine::Impl::anyTailRotated (std::int32_t b) const noexcept
{
    for (std::int32_t k = 0; k < tailsPerBand; ++k)
    {
        const TailSlot& slot = tails[(std::size_t) (tailsPerBand * b + k)];
        if (slot.active && slot.rotated)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Ring glide

bool Engine::Impl::ringMoving (std::int32_t b) const noexcept
{
    return bands[(std::size_t) b].ring.moving();
}

void Engine::Impl::advanceRing (std::int32_t b) noexcept
{
    RingState& ring = bands[(std::size_t) b].ring;
    const auto channel = [] (EnableFade& gain, float& shaped, bool& reachedZero)
    {
        if (!gain.cubicRunning && gain.current == gain.target)
            return;
        const float value = gain.advance();
        shaped = value;
        // Raised only on the step that brings the gain to rest at zero, not while it stays there;
        // nothing here lowers it again.
        if (!gain.cubicRunning && gain.current == gain.target && value == 0.0f)
            reachedZero = true;
    };
    channel (ring.firstGain, ring.firstShapedGain, ring.firstReachedZero);
    channel (ring.secondGain, ring.secondShapedGain, ring.secondReachedZero);

    if (ring.stepsLeft == 0)
        return;
    --ring.stepsLeft;
    if (ring.stepsLeft == 0)
    {
        // The last step takes the rotation straight from the target angle, which drops the
        // rounding error built up by the repeated multiplications.
        const double oldCos = ring.rotationCos, oldSin = ring.rotationSin;
        ring.currentAngle = ring.targetAngle;
        const auto pair = halfAngleCosSin (ring.targetAngle);
        ring.rotationCos = pair.first;
        ring.rotationSin = pair.second;
        // A negative dot product means the exact pair points the opposite way to the accumulated
        // one. The sign of the coordinates has flipped, so a restart is requested.
        if (pair.second * oldSin + pair.first * oldCos < 0.0)
            ring.pendingRestart = true;
        ring.stepCos = 1.0;
        ring.stepSin = 0.0;
        ring.stepAngle = 0.0f;
        return;
    }
    // Angle addition turns the pair by one step without calling sine or cosine. Both results need
    // the old pair, hence the temporaries.
    const double sine = ring.stepSin * ring.rotationCos + ring.stepCos * ring.rotationSin;
    const double cosine = ring.stepCos * ring.rotationCos - ring.stepSin * ring.rotationSin;
    ring.rotationCos = cosine;
    ring.rotationSin = sine;
    ring.currentAngle += ring.stepAngle;
    if (ring.currentAngle >= 360.0f || ring.currentAngle < 0.0f)
    {
        // The pair holds half the angle, so wrapping by 360 degrees is a half turn and flips both
        // signs. An angle of 361 becomes 1, and its half goes from 180.5 to 0.5 degrees.
        ring.currentAngle += ring.currentAngle >= 360.0f ? -360.0f : 360.0f;
        ring.rotationCos = -ring.rotationCos;
        ring.rotationSin = -ring.rotationSin;
        ring.pendingRestart = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Transitions

void Engine::Impl::refreshTransitionFlag (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    band.transitionRunning = band.transitions[0].active || band.transitions[1].active;
}

void Engine::Impl::advanceTransitions (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    bool retired = false;
    for (auto& transition : band.transitions)
    {
        if (!transition.active)
            continue;
        ++transition.counter;
        if (transition.counter < switchOverLength)
            transition.fade = 1.0f - smoothstep ((float) transition.counter / (float) switchOverLength);
        else
        {
            transition.rest();
            retired = true;
        }
    }
    refreshTransitionFlag (b);
    // The stereo mode is reconsidered only after the last transition has ended, not while the
    // other one still runs.
    if (retired && !band.transitionRunning)
        updateStereoMode (b);
}

void Engine::Impl::cancelTransitions (std::int32_t b) noexcept
{
    auto& band = bands[(std::size_t) b];
    for (auto& transition : band.transitions)
        if (transition.active && transition.tailIndex < 0)
        {
            transition.rest();
            ++transitionsCancelled;
        }
    refreshTransitionFlag (b);
}

// Carries everything that rings in the old stereo coordinates over into those of mode n. States of
// the running filter are transformed directly, while tails and open transitions keep theirs and
// record the change in their matrices.
void Engine::Impl::transformForStereoMode (std::int32_t b, std::int32_t o, std::int32_t n, double c, double s) noexcept
{
    auto& band = bands[(std::size_t) b];
    const std::int32_t M = store.channelCount();
    // With both codes 0 the change is a plain factor c, so a cosine of -1 flips the polarity of
    // both channels.
    std::array<double, 4> t{ c, 0.0, 0.0, c };
    if (o != 0 || n != 0)
    {
        const auto om = stereoModeMatrix ((std::uint8_t) o, c, s);
        const auto nm = stereoModeMatrix ((std::uint8_t) n, c, s);
        // N is the transpose of the new code's frame matrix.
        const std::array<double, 4> nt{ nm[0], nm[2], nm[1], nm[3] };
        // New transposed times old: out of the old coordinates, then into the new ones.
        t = { nt[0] * om[0] + nt[1] * om[2], nt[0] * om[1] + nt[1] * om[3], nt[2] * om[0] + nt[3] * om[2],
              nt[2] * om[1] + nt[3] * om[3] };
    }
    // Nothing to do for an exact identity. The check for two channels also protects the accesses
    // to channel 1 further down.
    if ((t[0] == 1.0 && t[1] == 0.0 && t[2] == 0.0 && t[3] == 1.0) || !transformOnModeChange || M < 2)
        return;

    // Multiplies t from the left, so successive mode changes add up in the order they happened.
    const auto times = [&t] (double& m00, double& m01, double& m10, double& m11)
    {
        const double a00 = t[0] * m00 + t[1] * m10, a01 = t[0] * m01 + t[1] * m11;
        const double a10 = t[2] * m00 + t[3] * m10, a11 = t[2] * m01 + t[3] * m11;
        m00 = a00, m01 = a01, m10 = a10, m11 = a11;
    };
    if (rotateTailMatrices)
        for (std::int32_t k = 0; k < tailsPerBand; ++k)
        {
            TailSlot& slot = tails[(std::size_t) (tailsPerBand * b + k)];
            if (!slot.active)
                continue;
            times (slot.m00, slot.m01, slot.m10, slot.m11);
            // Rounding rarely lands exactly on the identity after a change there and back.
            // Snapping within 1e-9 lets the tail return to the cheaper unrotated path.
            const bool identity = std::abs (slot.m00 - 1.0) <= 1e-9 && std::abs (slot.m01) <= 1e-9 &&
                                  std::abs (slot.m10) <= 1e-9 && std::abs (slot.m11 - 1.0) <= 1e-9;
            if (identity)
                slot.m00 = 1.0, slot.m01 = 0.0, slot.m10 = 0.0, slot.m11 = 1.0;
            slot.rotated = !identity;
        }

    const auto pair = [&t] (float& f, float& g)
    {
        const float nf = (float) (t[0] * f + t[1] * g);
        const float ng = (float) (t[2] * f + t[3] * g);
        f = nf;
        g = ng;
    };
    const std::int32_t first = store.firstSlot[(std::size_t) b];
    for (std::int32_t i = 0; i < store.sectionCount[(std::size_t) b]; ++i)
    {
        SectionState& s0 = store.states[(std::size_t) ((first + i) * M)];
        SectionState& s1 = store.states[(std::size_t) ((first + i) * M + 1)];
        // The sections are linear, so their memory can be moved into the new coordinates like the
        // signal itself.
        pair (s0.s1, s1.s1);
        pair (s0.s2, s1.s2);
    }
    for (auto& transition : band.transitions)
        if (transition.active)
        {
            times (transition.m00, transition.m01, transition.m10, transition.m11);
            ++matrixUpdates;
        }

    DriveFilterState& d0 = store.driveStates[(std::size_t) (b * M)];
    DriveFilterState& d1 = store.driveStates[(std::size_t) (b * M + 1)];
    // A change made only of 0, 1 and -1 swaps channels or flips signs. The state follows that
    // exactly, so no crossfade is opened.
    const bool exact = std::all_of (t.begin(), t.end(), [] (double v) { return v == 0.0 || v == 1.0 || v == -1.0; });
    if (!exact && driveTransitions && (d0.peak() != 0.0f || d1.peak() != 0.0f))
    {
        std::int32_t free = -1;
        for (std::int32_t j = 0; j < 2 && free < 0; ++j)
            if (!band.transitions[(std::size_t) j].active)
                free = j;
        // With both transitions in use the change is made without a crossfade; the drive states
        // are still transformed below.
        if (free < 0)
            ++transitionsRefused;
        else
        {
            StereoTransition& transition = band.transitions[(std::size_t) free];
            transition.active = true;
            transition.counter = 0;
            transition.fade = 1.0f;
            transition.m00 = t[0], transition.m01 = t[1], transition.m10 = t[2], transition.m11 = t[3];
            transition.tailIndex = -1;
            // The old drive filter is saved before its states are transformed below, so it can
            // fade out on its own. Band 3 with free = 1 uses record 7 and states 14 and 15.
            transitionDrive[(std::size_t) (2 * b + free)] = store.currentDrive[(std::size_t) b];
            transitionStates[(std::size_t) (4 * b + 2 * free)] = d0;
            transitionStates[(std::size_t) (4 * b + 2 * free + 1)] = d1;
            ++transitionsOpened;
            refreshTransitionFlag (b);
            // With this option the drive filter starts from zero instead of from transformed
            // states, so the steps below are skipped.
            if (clearDriveAtTransition)
            {
                d0 = DriveFilterState{};
                d1 = DriveFilterState{};
                return;
            }
        }
    }
    for (std::size_t i = 0; i < d0.z.size(); ++i)
        pair (d0.z[i], d1.z[i]);
    const double w0 = t[0] * d0.w + t[1] * d1.w;
    const double w1 = t[2] * d0.w + t[3] * d1.w;
    d0.w = w0;
    d1.w = w1;
}

} // namespace eqkit
