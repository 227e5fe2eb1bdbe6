/*
 * Runs cascades of second-order or one-pole sections, one sample per call. A caller passes a bank
 * of coefficients and states with a list of slots; the sample goes through the slots in order,
 * each output feeding the next section, while the states are updated in place. The structure is
 * resolved once per call, by a template argument or a code, so the section loops mostly stay free
 * of that choice. Separate forms serve stereo pairs, two coefficient sets, disabled channels, the
 * decay after the input ends and tail banks. Calls on the same states must not overlap, and
 * samples must arrive in time order.
 */
#include "eqkit/SectionKernels.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eqkit
{

// Both outputs are computed from the old integrator states before either state changes. Each new
// state is twice the output minus the old state, the trapezoidal rule. With c0 = c1 = c2 = 1/3,
// cleared states and x = 1, bp and lp are 1/3 and both states become 2/3.
float stepSvf (const SectionCoefficients& c, SectionState& s, float x) noexcept
{
    const float d = x - s.s2;
    const float bp = c.c0 * s.s1 + c.c1 * d;
    const float lp = s.s2 + c.c1 * s.s1 + c.c2 * d;
    s.s1 = 2.0f * bp - s.s1;
    s.s2 = 2.0f * lp - s.s2;
    return c.c3 * x + c.c4 * bp + c.c5 * lp;
}

// The output comes first because both state updates feed it back. The first state must be updated
// before the second, since it takes in the second's old value.
float stepTdf2 (const SectionCoefficients& c, SectionState& s, float x) noexcept
{
    const float y = c.c3 * x + s.s1;
    s.s1 = c.c4 * x - c.c0 * y + s.s2;
    s.s2 = c.c5 * x - c.c1 * y;
    return y;
}

// The increment v is added twice, once for the output and once for the next state. With c0 = 0.25,
// a cleared state and x = 1, v and lp are 0.25 and the state becomes 0.5; the next sample gives lp
// = 0.625.
float stepOnePole (const SectionCoefficients& c, SectionState& s, float x) noexcept
{
    const float v = (x - s.s1) * c.c0;
    const float lp = v + s.s1;
    s.s1 = lp + v;
    return lp * c.c4 + x * c.c3;
}

namespace
{
    // Wraps the step function in a type, so that the templates below can be instantiated per
    // structure and call it directly instead of through a function pointer.
    struct Svf
    {
        static float step (const SectionCoefficients& c, SectionState& s, float x) noexcept
        {
            return stepSvf (c, s, x);
        }
    };
    struct Tdf2
    {
        static float step (const SectionCoefficients& c, SectionState& s, float x) noexcept
        {
            return stepTdf2 (c, s, x);
        }
    };
    struct OnePole
    {
        static float step (const SectionCoefficients& c, SectionState& s, float x) noexcept
        {
            return stepOnePole (c, s, x);
        }
    };

    // Unrolled by four sections; the order of sections and of operations is the plain cascade's.
    template <typename Kind>
    float cascade (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::int32_t channel,
                   float x) noexcept
    {
        std::int32_t i = 0;
        // Ten sections take two rounds of four, and the loop below runs the last two. A count of 0
        // returns x unchanged.
        for (; i + 4 <= count; i += 4)
        {
            x = Kind::step (bank.coefficients[slots[i]], bank.state (slots[i], channel), x);
            x = Kind::step (bank.coefficients[slots[i + 1]], bank.state (slots[i + 1], channel), x);
            x = Kind::step (bank.coefficients[slots[i + 2]], bank.state (slots[i + 2], channel), x);
            x = Kind::step (bank.coefficients[slots[i + 3]], bank.state (slots[i + 3], channel), x);
        }
        for (; i < count; ++i)
            x = Kind::step (bank.coefficients[slots[i]], bank.state (slots[i], channel), x);
        return x;
    }

    // A disabled channel still runs its states, on silence, so that an enabled-again channel does
    // not resume from a stale state; its sample stays as it was.
    template <typename Kind>
    void twoChannels (const SectionBank& firstSet, const SectionBank& secondSet, const std::uint16_t* slots,
                      std::int32_t count, std::uint32_t channelMask, float& first, float& second) noexcept
    {
        const bool firstOn = (channelMask & 1u) != 0;
        const bool secondOn = (channelMask & 2u) != 0;
        float a = first, b = second;
        for (std::int32_t i = 0; i < count; ++i)
        {
            // Both states come from the first set; the second set supplies coefficients alone. The
            // first bank therefore needs two channels. A disabled channel's sections each get zero
            // rather than the previous section's output.
            const std::int32_t slot = slots[i];
            const float ya = Kind::step (firstSet.coefficients[slot], firstSet.state (slot, 0), firstOn ? a : 0.0f);
            const float yb = Kind::step (secondSet.coefficients[slot], firstSet.state (slot, 1), secondOn ? b : 0.0f);
            if (firstOn)
                a = ya;
            if (secondOn)
                b = yb;
        }
        first = a;
        second = b;
    }

    // One sample of the cascade with no input. Unlike a disabled channel, each section's decay
    // still feeds the next one, so the returned sample is the true tail of the whole chain.
    template <typename Kind>
    float ringOut (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count,
                   std::int32_t channel) noexcept
    {
        constexpr float flushLevel = 1.0e-15f;
        float x = 0.0f;
        for (std::int32_t i = 0; i < count; ++i)
        {
            SectionState& s = bank.state (slots[i], channel);
            x = Kind::step (bank.coefficients[slots[i]], s, x);
            // Both states have to be small: in an oscillating section one can pass through zero
            // while the other still holds the energy. Clearing them ends the decay instead of
            // letting it shrink into denormal numbers, which can be slow to compute. The output x
            // was computed before the reset and is kept.
            if (std::abs (s.s1) < flushLevel && std::abs (s.s2) < flushLevel)
                s = SectionState{};
        }
        return x;
    }

    // Like the plain cascade, but over consecutive slots from firstSlot, so no slot list is
    // needed.
    template <typename Kind>
    float tail (const SectionBank& bank, std::int32_t firstSlot, std::int32_t count, std::int32_t channel,
                float x) noexcept
    {
        for (std::int32_t i = 0; i < count; ++i)
            x = Kind::step (bank.coefficients[firstSlot + i], bank.state (firstSlot + i, channel), x);
        return x;
    }

    constexpr std::int32_t tdf2Code = static_cast<std::int32_t> (Structure::tdf2);
    constexpr std::int32_t onePoleCode = static_cast<std::int32_t> (Structure::onePole);
    // Slots reserved per tail entry, used as the stride in runTail. It has to agree with the
    // layout of the bank that is passed in.
    constexpr std::int32_t tailSections = 10;
} // namespace

float runSvf (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::int32_t channel,
              float input) noexcept
{
    return cascade<Svf> (bank, slots, count, channel, input);
}

float runTdf2 (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::int32_t channel,
               float input) noexcept
{
    return cascade<Tdf2> (bank, slots, count, channel, input);
}

float runOnePole (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::int32_t channel,
                  float input) noexcept
{
    return cascade<OnePole> (bank, slots, count, channel, input);
}

namespace
{
#if defined(__SSE2__)
    // Both channels of a stereo bank through one set, the two channels in the two low lanes of
    // one register: each lane runs the very operations of stepSvf, so the result is the same to
    // the last bit as the per-channel cascade. A slot's states lie side by side (s1, s2 of the
    // first channel, then of the second), so one load and one store move both channels' states.
    void pairSvfVector (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, float& first,
                        float& second) noexcept
    {
        // The two upper lanes carry no signal and their results are dropped.
        const __m128 two = _mm_set1_ps (2.0f);
        __m128 x = _mm_setr_ps (first, second, 0.0f, 0.0f);
        for (std::int32_t i = 0; i < count; ++i)
        {
            const std::int32_t slot = slots[i];
            const SectionCoefficients& c = bank.coefficients[slot];
            // Treats the states of both channels as four consecutive floats, which holds for a
            // bank of two channels whose state is exactly s1 followed by s2. Adding a member to
            // the state or changing the order of channels breaks this access. The unaligned load
            // and store ask for no special alignment.
            float* state = &bank.states[slot * 2].s1;
            const __m128 packed = _mm_loadu_ps (state);                                  // s1 a, s2 a, s1 b, s2 b
            const __m128 s1 = _mm_shuffle_ps (packed, packed, _MM_SHUFFLE (2, 0, 2, 0)); // s1 a, s1 b
            const __m128 s2 = _mm_shuffle_ps (packed, packed, _MM_SHUFFLE (3, 1, 3, 1)); // s2 a, s2 b
            const __m128 c0 = _mm_set1_ps (c.c0), c1 = _mm_set1_ps (c.c1), c2 = _mm_set1_ps (c.c2);
            const __m128 d = _mm_sub_ps (x, s2);
            const __m128 bp = _mm_add_ps (_mm_mul_ps (c0, s1), _mm_mul_ps (c1, d));
            // The additions are grouped as the scalar expression evaluates them, from left to
            // right. Regrouping them could change the rounding and end the exact match with
            // stepSvf.
            const __m128 lp = _mm_add_ps (_mm_add_ps (s2, _mm_mul_ps (c1, s1)), _mm_mul_ps (c2, d));
            const __m128 n1 = _mm_sub_ps (_mm_mul_ps (two, bp), s1);
            const __m128 n2 = _mm_sub_ps (_mm_mul_ps (two, lp), s2);
            // Interleaves the new states back into the order they were loaded in: s1 and s2 of the
            // first channel, then of the second.
            _mm_storeu_ps (state, _mm_unpacklo_ps (n1, n2));
            x = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (c.c3), x), _mm_mul_ps (_mm_set1_ps (c.c4), bp)),
                            _mm_mul_ps (_mm_set1_ps (c.c5), lp));
        }
        alignas (16) float out[4];
        _mm_store_ps (out, x);
        first = out[0];
        second = out[1];
    }
#endif
} // namespace

void runPairSvf (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::uint32_t channelMask,
                 float& first, float& second) noexcept
{
#if defined(__SSE2__)
    // The vector form steps and stores both channels together, so it needs both enabled and
    // exactly two channels in the bank. Other masks and layouts, and builds without SSE2, take the
    // scalar path below.
    if (channelMask == 3u && bank.channelCount == 2)
    {
        pairSvfVector (bank, slots, count, first, second);
        return;
    }
#endif
    twoChannels<Svf> (bank, bank, slots, count, channelMask, first, second);
}

void runPairTdf2 (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::uint32_t channelMask,
                  float& first, float& second) noexcept
{
    twoChannels<Tdf2> (bank, bank, slots, count, channelMask, first, second);
}

void runPairOnePole (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::uint32_t channelMask,
                     float& first, float& second) noexcept
{
    twoChannels<OnePole> (bank, bank, slots, count, channelMask, first, second);
}

// Gives the two channels different coefficients over the same slot list, while the states of both
// stay in firstSet. Codes other than the two tested run as Svf, the same fallback that
// sectionMagnitude uses.
void runDualSet (std::int32_t structure, const std::uint16_t* slots, std::int32_t count, const SectionBank& firstSet,
                 const SectionBank& secondSet, std::uint32_t channelMask, float& first, float& second) noexcept
{
    if (structure == tdf2Code)
        twoChannels<Tdf2> (firstSet, secondSet, slots, count, channelMask, first, second);
    else if (structure == onePoleCode)
        twoChannels<OnePole> (firstSet, secondSet, slots, count, channelMask, first, second);
    else
        twoChannels<Svf> (firstSet, secondSet, slots, count, channelMask, first, second);
}

// The form for a single channel, which works on channel 0 of the bank. When disabled, it leaves
// the sample untouched and just lets the states decay.
void runSingleEnabled (std::int32_t structure, const std::uint16_t* slots, std::int32_t count, const SectionBank& bank,
                       bool enabled, float& sample) noexcept
{
    if (enabled)
    {
        if (structure == tdf2Code)
            sample = cascade<Tdf2> (bank, slots, count, 0, sample);
        else if (structure == onePoleCode)
            sample = cascade<OnePole> (bank, slots, count, 0, sample);
        else
            sample = cascade<Svf> (bank, slots, count, 0, sample);
        return;
    }

    // Every section on silence, as the disabled channel of the two-channel forms.
    for (std::int32_t i = 0; i < count; ++i)
    {
        // The step results are dropped on purpose: the calls are made for their effect on the
        // states.
        const SectionCoefficients& c = bank.coefficients[slots[i]];
        SectionState& s = bank.state (slots[i], 0);
        if (structure == tdf2Code)
            stepTdf2 (c, s, 0.0f);
        else if (structure == onePoleCode)
            stepOnePole (c, s, 0.0f);
        else
            stepSvf (c, s, 0.0f);
    }
}

// To be called once per sample after the input has ended. The states shrink from call to call in a
// stable section, and those that fall below the flush level are cleared on the way.
float runRingOut (std::int32_t structure, const std::uint16_t* slots, std::int32_t count, std::int32_t channel,
                  const SectionBank& bank) noexcept
{
    if (structure == tdf2Code)
        return ringOut<Tdf2> (bank, slots, count, channel);
    if (structure == onePoleCode)
        return ringOut<OnePole> (bank, slots, count, channel);
    return ringOut<Svf> (bank, slots, count, channel);
}

// Each tail entry owns a block of ten slots, so entry 3 starts at slot 30. A sectionCount above 10
// would run into the next entry's coefficients and states. The sample is replaced by the cascade's
// output, and a count of 0 leaves it as it was.
void runTail (std::int32_t structure, std::int32_t tailEntry, std::int32_t sectionCount, std::int32_t channel,
              const SectionBank& tailBank, float& sample) noexcept
{
    const std::int32_t firstSlot = tailEntry * tailSections;
    if (structure == tdf2Code)
        sample = tail<Tdf2> (tailBank, firstSlot, sectionCount, channel, sample);
    else if (structure == onePoleCode)
        sample = tail<OnePole> (tailBank, firstSlot, sectionCount, channel, sample);
    else
        sample = tail<Svf> (tailBank, firstSlot, sectionCount, channel, sample);
}

} // namespace eqkit
