/*
 * Raises and lowers the sample rate by two per stage with polyphase allpass half-band filters.
 * processSamplesUp runs the stages forwards, each writing into its own buffer, and returns a view
 * of the last one; the caller works on that view, and processSamplesDown reads it and runs the
 * stages backwards into the output. Filter states carry over from block to block, so blocks must
 * come in order, with reset at a break. Stereo takes SSE kernels where they exist, and other cases
 * a scalar path over the same state layout. A final short delay rounds the latency to a whole
 * sample.
 */
#include "processor/IirOversampler.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SHAPER_IIR_OVERSAMPLER_SSE 1
#else
#define SHAPER_IIR_OVERSAMPLER_SSE 0
#endif

namespace shaper
{

namespace
{
    constexpr int lanes = 4; // left direct, left delayed, right direct, right delayed
    constexpr size_t stereo = 2;

    // The framework's threshold below which a filter state is taken for silence.
    constexpr float snapThreshold = 1.0e-8f;

    // One allpass step, in the framework's order of operations: out = a x + s, s = x - a out.
    inline float allpass (float alpha, float& state, float input) noexcept
    {
        // With alpha 0.5 and a zero state, an input of 1 gives 0.5 and leaves 0.75 in the state; a
        // following 0 gives 0.75 and leaves -0.375. The state must be updated after the output,
        // since it uses it.
        const float output = alpha * input + state;
        state = input - alpha * output;
        return output;
    }

    // One channel through both branches of a step chain, one sample at a time: the portable path,
    // and the path of a single channel.
    void upScalar (IirOversampler::Branches& branches, size_t channel, const float* input, float* output,
                   size_t numSamples) noexcept
    {
        const float* coefficients = branches.coefficients.data();
        // The state is offset to this channel's pair of lanes. The coefficients need no offset,
        // because assign writes the same pair for both channels.
        float* state = branches.state.data() + 2 * channel;
        const int delayedSteps = branches.steps - (branches.delayedShort ? 1 : 0);

        for (size_t i = 0; i < numSamples; ++i)
        {
            float direct = input[i];
            for (int step = 0; step < branches.steps; ++step)
                direct = allpass (coefficients[step * lanes], state[step * lanes], direct);
            // Both branches filter the same input sample, and their results interleave: the direct
            // one lands on the even output and the delayed one on the odd, so no zeros need to be
            // inserted and filtered.
            output[i << 1] = direct;

            float delayed = input[i];
            for (int step = 0; step < delayedSteps; ++step)
                delayed = allpass (coefficients[step * lanes + 1], state[step * lanes + 1], delayed);
            output[(i << 1) + 1] = delayed;
        }
    }

    void downScalar (IirOversampler::Branches& branches, size_t channel, const float* input, float* output,
                     float& delayedOut, size_t numSamples) noexcept
    {
        const float* coefficients = branches.coefficients.data();
        float* state = branches.state.data() + 2 * channel;
        const int delayedSteps = branches.steps - (branches.delayedShort ? 1 : 0);
        // The delayed branch lags by one low-rate sample, so its last result must survive from one
        // block to the next.
        float previous = delayedOut;

        for (size_t i = 0; i < numSamples; ++i)
        {
            float direct = input[i << 1];
            for (int step = 0; step < branches.steps; ++step)
                direct = allpass (coefficients[step * lanes], state[step * lanes], direct);

            float delayed = input[(i << 1) + 1];
            for (int step = 0; step < delayedSteps; ++step)
                delayed = allpass (coefficients[step * lanes + 1], state[step * lanes + 1], delayed);

            // This sample's direct result is averaged with the delayed result of the pair before
            // it. After a reset the first output is therefore half the first direct result.
            output[i] = (previous + direct) * 0.5f;
            previous = delayed;
        }

        delayedOut = previous;
    }

#if SHAPER_IIR_OVERSAMPLER_SSE
    // Longer chains find no kernel and take the scalar path.
    constexpr int maxVectorSteps = 8;

    // The steps live in registers for the whole block; a short delayed branch keeps its lanes of
    // the last step untouched, so they pass the sample through as the framework's shorter loop does.
    template <int Steps, bool DelayedShort>
    struct VectorChain
    {
        __m128 coefficient[Steps], state[Steps];
        __m128 directLanes;

        // Works on a copy of the state, so store must run after the last sample or the block's
        // filter memory is lost.
        explicit VectorChain (const IirOversampler::Branches& branches) noexcept
        {
            for (int step = 0; step < Steps; ++step)
            {
                coefficient[step] = _mm_loadu_ps (branches.coefficients.data() + step * lanes);
                state[step] = _mm_loadu_ps (branches.state.data() + step * lanes);
            }
            // All bits are set in lanes 0 and 2, the direct branches of left and right, and clear
            // in the delayed lanes 1 and 3.
            directLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, 0, -1, 0));
        }

        void store (IirOversampler::Branches& branches) const noexcept
        {
            for (int step = 0; step < Steps; ++step)
                _mm_storeu_ps (branches.state.data() + step * lanes, state[step]);
        }

        inline __m128 run (__m128 x) noexcept
        {
            for (int step = 0; step < Steps; ++step)
            {
                const __m128 output = _mm_add_ps (_mm_mul_ps (coefficient[step], x), state[step]);
                const __m128 nextState = _mm_sub_ps (x, _mm_mul_ps (coefficient[step], output));
                // Both conditions are settled by the template arguments or the unrolled step, so
                // only the last step of a short chain pays for the masking.
                if (DelayedShort && step == Steps - 1)
                {
                    state[step] =
                        _mm_or_ps (_mm_and_ps (directLanes, nextState), _mm_andnot_ps (directLanes, state[step]));
                    x = _mm_or_ps (_mm_and_ps (directLanes, output), _mm_andnot_ps (directLanes, x));
                }
                else
                {
                    state[step] = nextState;
                    x = output;
                }
            }
            return x;
        }
    };

    inline void storePair (float* destination, __m128 pair) noexcept
    {
        // Writes the low two lanes, eight bytes, and needs no 16-byte alignment, which matters
        // because the kernels step through the buffers two floats at a time.
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (destination), _mm_castps_si128 (pair));
    }

    inline __m128i loadPair (const float* source) noexcept
    {
        return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source));
    }

    template <int Steps, bool DelayedShort>
    void upVector (IirOversampler::Branches& branches, const float* const* input, float* const* output,
                   size_t numSamples) noexcept
    {
        VectorChain<Steps, DelayedShort> chain (branches);
        const float* left = input[0];
        const float* right = input[1];
        float* leftOut = output[0];
        float* rightOut = output[1];

        for (size_t i = 0; i < numSamples; ++i)
        {
            // Each channel's sample fills both of its lanes, one per branch. After the run, lanes
            // 0 and 1 are the left output pair already in order, and movehl brings the right pair
            // down to where storePair takes it.
            const __m128 x = chain.run (_mm_setr_ps (left[i], left[i], right[i], right[i]));
            storePair (leftOut + (i << 1), x);
            storePair (rightOut + (i << 1), _mm_movehl_ps (x, x));
        }

        chain.store (branches);
    }

    template <int Steps, bool DelayedShort>
    void downVector (IirOversampler::Branches& branches, const float* const* input, float* const* output,
                     float* delayedOut, size_t numSamples) noexcept
    {
        VectorChain<Steps, DelayedShort> chain (branches);
        const float* left = input[0];
        const float* right = input[1];
        float* leftOut = output[0];
        float* rightOut = output[1];
        const __m128 half = _mm_set1_ps (0.5f);
        // The carried delayed results sit in the direct lanes, so that one addition lines them up
        // with the new direct results. Lanes 1 and 3 of the sum are not read.
        __m128 previous = _mm_setr_ps (delayedOut[0], 0.0f, delayedOut[1], 0.0f);

        for (size_t i = 0; i < numSamples; ++i)
        {
            // The two loaded pairs form left even, left odd, right even, right odd, which matches
            // the lane order of direct and delayed branches without further shuffling.
            const __m128 x = chain.run (
                _mm_castsi128_ps (_mm_unpacklo_epi64 (loadPair (left + (i << 1)), loadPair (right + (i << 1)))));
            const __m128 mixed = _mm_mul_ps (_mm_add_ps (previous, x), half);
            leftOut[i] = _mm_cvtss_f32 (mixed);
            rightOut[i] = _mm_cvtss_f32 (_mm_movehl_ps (mixed, mixed));
            // Copies lanes 1 and 3, the delayed results, into lanes 0 and 2 for the next sample's
            // sum.
            previous = _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 1, 1));
        }

        delayedOut[0] = _mm_cvtss_f32 (previous);
        delayedOut[1] = _mm_cvtss_f32 (_mm_movehl_ps (previous, previous));
        chain.store (branches);
    }

    using UpKernel = void (*) (IirOversampler::Branches&, const float* const*, float* const*, size_t) noexcept;
    using DownKernel = void (*) (IirOversampler::Branches&, const float* const*, float* const*, float*,
                                 size_t) noexcept;

    // What pick gives for the chain's step count as a compile-time constant (1..maxVectorSteps);
    // null for a chain too long for the vector code.
    template <typename Kernel, typename Pick, int... Indices>
    Kernel kernelForSteps (int steps, Pick pick, std::integer_sequence<int, Indices...>) noexcept
    {
        // The fold below compares steps with 1 to 8 in turn, and at most one of them matches.
        // Every other count leaves the pointer null, which the callers take as a sign to use the
        // scalar path.
        Kernel kernel = nullptr;
        ((steps == Indices + 1 ? (void) (kernel = pick (std::integral_constant<int, Indices + 1>{})) : (void) 0), ...);
        return kernel;
    }

    UpKernel upKernel (const IirOversampler::Branches& branches) noexcept
    {
        return kernelForSteps<UpKernel> (
            branches.steps,
            [&] (auto steps) noexcept -> UpKernel
            {
                // The count travels in the argument's type, so it can serve as a template argument
                // although branches.steps is known only at run time.
                constexpr int n = decltype (steps)::value;
                return branches.delayedShort ? &upVector<n, true> : &upVector<n, false>;
            },
            std::make_integer_sequence<int, maxVectorSteps>{});
    }

    DownKernel downKernel (const IirOversampler::Branches& branches) noexcept
    {
        return kernelForSteps<DownKernel> (
            branches.steps,
            [&] (auto steps) noexcept -> DownKernel
            {
                constexpr int n = decltype (steps)::value;
                return branches.delayedShort ? &downVector<n, true> : &downVector<n, false>;
            },
            std::make_integer_sequence<int, maxVectorSteps>{});
    }
#endif
} // namespace

//==============================================================================
void IirOversampler::Branches::assign (const juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& structure)
{
    // The framework lists the direct branch's coefficients, then the delayed branch's after its
    // pure delay, and splits the list by count: the first ceil(n/2) run on the even samples.
    std::vector<float> all;
    for (int i = 0; i < structure.directPath.size(); ++i)
        all.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        all.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    // Five coefficients give 3 direct and 2 delayed steps, so delayedShort is true and the third
    // step's delayed coefficient is filled with 0. Four give 2 and 2, and neither branch is short.
    const int total = (int) all.size();
    const int delayedSteps = total / 2;
    steps = total - delayedSteps;
    delayedShort = delayedSteps < steps;

    coefficients.assign ((size_t) (steps * lanes), 0.0f);
    // A new design starts from silence, with one state value for each coefficient lane.
    state.assign ((size_t) (steps * lanes), 0.0f);
    for (int step = 0; step < steps; ++step)
    {
        const float direct = all[(size_t) step];
        const float delayed = step < delayedSteps ? all[(size_t) (steps + step)] : 0.0f;
        for (size_t channel = 0; channel < stereo; ++channel)
        {
            coefficients[(size_t) (step * lanes) + 2 * channel] = direct;
            coefficients[(size_t) (step * lanes) + 2 * channel + 1] = delayed;
        }
    }
}

void IirOversampler::Branches::snapToZero() noexcept
{
    // The negated test catches a NaN as well, since both comparisons fail for it, so a NaN left in
    // the state does not go on circulating in later blocks.
    for (auto& value : state)
        if (!(value < -snapThreshold || value > snapThreshold))
            value = 0.0f;
}

//==============================================================================
void IirOversampler::ThiranAllpass::set (float delaySamples) noexcept
{
    // The framework's split of the delay, in its float arithmetic: a fraction under 0.618 borrows
    // a whole sample, so that the allpass stays well damped.
    constexpr float leastFraction = 0.618f;
    int whole = (int) std::floor (delaySamples);
    float fraction = delaySamples - (float) whole;
    // A delay of 1.3 splits into 1 and 0.3, and borrowing makes that 0 and 1.3, with alpha about
    // -0.13. A delay of 0.8 has no whole sample to borrow and keeps its fraction, with alpha about
    // 0.11.
    if (fraction < leastFraction && whole >= 1)
    {
        ++fraction;
        --whole;
    }

    // The allpass alone can stand in for the delay only when no whole sample is left over.
    // Otherwise processSamplesDown uses the general delay line.
    inUse = whole == 0 && fraction != 0.0f;
    alpha = (1.0f - fraction) / (1.0f + fraction);
}

// Delays the samples in place by the recursion out = previous in + alpha * (in - previous out).
// Each input has to be read before its slot is overwritten, because the next sample needs it
// unfiltered.
void IirOversampler::ThiranAllpass::process (float* const* channels, size_t numChannels, size_t numSamples) noexcept
{
    if (numChannels == stereo)
    {
        // The two channels' recursions are independent, so one loop overlaps them.
        float* left = channels[0];
        float* right = channels[1];
        float leftIn = previousInput[0], rightIn = previousInput[1];
        float leftOut = previousOutput[0], rightOut = previousOutput[1];
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float leftNow = left[i], rightNow = right[i];
            leftOut = leftIn + alpha * (leftNow - leftOut);
            rightOut = rightIn + alpha * (rightNow - rightOut);
            leftIn = leftNow;
            rightIn = rightNow;
            left[i] = leftOut;
            right[i] = rightOut;
        }
        previousInput[0] = leftIn;
        previousInput[1] = rightIn;
        previousOutput[0] = leftOut;
        previousOutput[1] = rightOut;
        return;
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        float* samples = channels[channel];
        float in = previousInput[channel], out = previousOutput[channel];
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float now = samples[i];
            out = in + alpha * (now - out);
            in = now;
            samples[i] = out;
        }
        previousInput[channel] = in;
        previousOutput[channel] = out;
    }
}

//==============================================================================
IirOversampler::IirOversampler (const std::vector<StageDesign>& designs, int maxBlockSize,
                                const IirOversampler* bufferDonor)
{
    using Design = juce::dsp::FilterDesign<float>;
    using Filter = juce::dsp::Oversampling<float>::FilterType;

    // The framework works the latency out from the designed filters' phase; one of its objects
    // built from the same stages reports it without the whole-sample compensation.
    juce::dsp::Oversampling<float> latencyProbe (stereo);
    // Removes whatever stage the probe starts with, so that its latency covers only the stages
    // added below.
    latencyProbe.clearOversamplingStages();

    blockCapacity = std::max (1, maxBlockSize);
    // Buffer sizes depend only on the stage count and the block capacity, so a donor that matches
    // in both fits whatever its filter designs are. Objects that share buffers must not
    // interleave: an up pass of one overwrites the samples another has yet to bring down.
    const bool borrowed = bufferDonor != nullptr && bufferDonor->buffers != nullptr &&
                          bufferDonor->stages.size() == designs.size() && bufferDonor->blockCapacity == blockCapacity;
    buffers = borrowed ? bufferDonor->buffers : std::make_shared<StageBuffers> (designs.size());

    size_t blockSamples = (size_t) blockCapacity;
    stages.resize (designs.size());
    for (size_t index = 0; index < designs.size(); ++index)
    {
        const auto& design = designs[index];
        auto& stage = stages[index];
        stage.up.assign (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (design.widthUp, design.stopUpDb));
        stage.down.assign (
            Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (design.widthDown, design.stopDownDb));
        // Each stage's buffer holds its doubled output: with a capacity of 512 the first has 1024
        // samples and the second 2048. The doubling has to run for borrowed buffers as well as new
        // ones only to keep the count right; their size is left alone.
        blockSamples *= 2;
        stage.buffer = &(*buffers)[index];
        if (!borrowed)
            stage.buffer->setSize ((int) stereo, (int) blockSamples);
        // The probe gets the same widths and stopband levels as the filters above; if they
        // differed, the delay worked out from its latency would be wrong.
        latencyProbe.addOversamplingStage (Filter::filterHalfBandPolyphaseIIR, design.widthUp, design.stopUpDb,
                                           design.widthDown, design.stopDownDb);
    }

    latencyProbe.setUsingIntegerLatency (false);
    latencySamples = latencyProbe.getLatencyInSamples();

    // A fractional delay brings the latency to a whole sample, never shorter than 0.618 samples
    // (a Thiran allpass of a smaller delay rings).
    fractionalDelay = 1.0f - (latencySamples - std::floor (latencySamples));
    // A latency of 3.25 needs 0.75 more, giving 4. One of 3.6 would need 0.4, which is too short,
    // so it takes 1.4 and ends at 5. A latency that is already whole gives exactly 1 here and
    // needs no delay.
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    delay.prepare ({ 0.0, (juce::uint32) std::max (1, maxBlockSize), (juce::uint32) stereo });
    // Both forms of the delay get the same value, and allpassDelay.inUse picks between them when
    // processing.
    delay.setDelay (fractionalDelay);
    allpassDelay.set (fractionalDelay);
    reset();
}

// Clears everything that remembers past samples but keeps the coefficients and the delay setting.
// With shared buffers it also wipes the samples of the other objects that use them.
void IirOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        stage.buffer->clear();
        std::fill (stage.up.state.begin(), stage.up.state.end(), 0.0f);
        std::fill (stage.down.state.begin(), stage.down.state.end(), 0.0f);
        stage.delayedDown[0] = stage.delayedDown[1] = 0.0f;
    }
    delay.reset();
    for (size_t channel = 0; channel < stereo; ++channel)
        allpassDelay.previousInput[channel] = allpassDelay.previousOutput[channel] = 0.0f;
}

void IirOversampler::upStage (Stage& stage, const float* const* input, size_t numChannels, size_t numSamples) noexcept
{
    float* const* output = stage.buffer->getArrayOfWritePointers();
#if SHAPER_IIR_OVERSAMPLER_SSE
    // The kernels read and write two channels, so they run for stereo only. A null kernel drops
    // through to the scalar loop.
    if (numChannels == stereo)
        if (const auto kernel = upKernel (stage.up))
        {
            kernel (stage.up, input, output, numSamples);
            // Snapping once per block is enough to stop a decaying tail from lingering in the
            // state as ever smaller values.
            stage.up.snapToZero();
            return;
        }
#endif
    for (size_t channel = 0; channel < numChannels; ++channel)
        upScalar (stage.up, channel, input[channel], output[channel], numSamples);
    stage.up.snapToZero();
}

void IirOversampler::downStage (Stage& stage, float* const* output, size_t numChannels, size_t numSamples) noexcept
{
    // Reads the stage's own high-rate buffer, where the up pass and the caller's work left the
    // samples.
    const float* const* input = stage.buffer->getArrayOfReadPointers();
#if SHAPER_IIR_OVERSAMPLER_SSE
    if (numChannels == stereo)
        if (const auto kernel = downKernel (stage.down))
        {
            kernel (stage.down, input, output, stage.delayedDown, numSamples);
            stage.down.snapToZero();
            return;
        }
#endif
    for (size_t channel = 0; channel < numChannels; ++channel)
        downScalar (stage.down, channel, input[channel], output[channel], stage.delayedDown[channel], numSamples);
    stage.down.snapToZero();
}

juce::dsp::AudioBlock<float> IirOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    // Only the first stage sees the caller's channels; every later one runs both channels of the
    // stage before it, as the framework's cascade does.
    const size_t numChannels = std::min (input.getNumChannels(), stereo);
    // With a mono input the second pointer repeats the first, so it is valid, but upStage is given
    // one channel and does not read it.
    const float* firstInput[stereo] = { input.getChannelPointer (0),
                                        input.getChannelPointer (numChannels > 1 ? 1 : 0) };
    size_t numSamples = input.getNumSamples();
    upStage (stages.front(), firstInput, numChannels, numSamples);

    for (size_t index = 1; index < stages.size(); ++index)
    {
        numSamples *= 2;
        upStage (stages[index], stages[index - 1].buffer->getArrayOfReadPointers(), stereo, numSamples);
    }

    // The block refers to the last stage's buffer and is not a copy, so it holds good only until
    // the next pass writes there. Two stages turn 512 input samples into 2048.
    return juce::dsp::AudioBlock<float> (*stages.back().buffer).getSubBlock (0, numSamples * 2);
}

void IirOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    // Counts each stage's output samples. For two stages and 512 output samples the last stage
    // writes 1024, and the first then writes 512.
    size_t numSamples = output.getNumSamples() << (stages.size() - 1);
    for (size_t index = stages.size() - 1; index > 0; --index)
    {
        // Writes over the earlier stage's up result, which is no longer needed once the next stage
        // up has read it.
        downStage (stages[index], stages[index - 1].buffer->getArrayOfWritePointers(), stereo, numSamples);
        numSamples /= 2;
    }

    const size_t numChannels = std::min (output.getNumChannels(), stereo);
    float* firstOutput[stereo] = { output.getChannelPointer (0), output.getChannelPointer (numChannels > 1 ? 1 : 0) };
    downStage (stages.front(), firstOutput, numChannels, numSamples);

    // The delay comes last, at the base rate, because the latency it completes is counted in
    // base-rate samples.
    if (allpassDelay.inUse)
        allpassDelay.process (firstOutput, numChannels, output.getNumSamples());
    else if (fractionalDelay > 0.0f)
    {
        // Sample by sample, as the line's own block call does, but over the caller's channels only:
        // that call takes a block of every channel the line was prepared for, and a mono bus has one.
        for (size_t channel = 0; channel < numChannels; ++channel)
            for (size_t i = 0; i < output.getNumSamples(); ++i)
            {
                // Each push is followed by its own pop, so the line's write and read positions
                // advance together and the delay stays constant.
                delay.pushSample ((int) channel, firstOutput[channel][i]);
                firstOutput[channel][i] = delay.popSample ((int) channel);
            }
    }
}

} // namespace shaper
