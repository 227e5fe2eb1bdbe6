/*
 * Checks the sample-by-sample kernels that run cascades of second-order and one-pole sections. A
 * bank owns coefficients, states and a slot list, and hands the kernels raw pointers to them. Most
 * tests run one form, such as paired, dual-set, ring-out or tail, next to a reference bank stepped
 * through the single-channel kernel, and demand exact equality. Every kernel call advances the
 * states, so the two banks must start alike and see the same samples in the same order.
 */
#include "eqkit/SectionKernels.h"
#include "eqkit/DirectDesigns.h"
#include "eqkit/SectionDesign.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;
    constexpr int svf = 0, tdf2 = 1, onePole = 2;

    // A small bank of a few slots and two channels, with a list of all its slots.
    struct Bank
    {
        // Members are initialised in declaration order, so coefficients has already taken over the
        // argument when the other two vectors read its size. Moving its declaration below theirs
        // would break the sizing. There is one state for each section and channel.
        explicit Bank (std::vector<SectionCoefficients> sections, int channels = 2)
            : coefficients (std::move (sections))
            , states (coefficients.size() * (size_t) channels)
            , slots (coefficients.size())
        {
            for (size_t i = 0; i < slots.size(); ++i)
                slots[i] = (std::uint16_t) i;
            channelCount = channels;
        }

        // The view holds pointers into the vectors and owns nothing, so it must not outlive the
        // bank or a resize of either vector.
        SectionBank view() { return { coefficients.data(), states.data(), channelCount }; }
        std::int32_t count() const { return (std::int32_t) slots.size(); }

        std::vector<SectionCoefficients> coefficients;
        std::vector<SectionState> states;
        std::vector<std::uint16_t> slots;
        std::int32_t channelCount = 2;
    };

    // Runs one sample through the whole cascade on one channel and returns the last section's
    // output. Any structure other than tdf2 and onePole runs as svf.
    float runSingle (int structure, Bank& bank, int channel, float x)
    {
        if (structure == tdf2)
            return runTdf2 (bank.view(), bank.slots.data(), bank.count(), channel, x);
        if (structure == onePole)
            return runOnePole (bank.view(), bank.slots.data(), bank.count(), channel, x);
        return runSvf (bank.view(), bank.slots.data(), bank.count(), channel, x);
    }

    // Processes a and b in place. Bit 0 of the mask enables a, which is channel 0, and bit 1
    // enables b, channel 1.
    void runPair (int structure, Bank& bank, std::uint32_t mask, float& a, float& b)
    {
        if (structure == tdf2)
            runPairTdf2 (bank.view(), bank.slots.data(), bank.count(), mask, a, b);
        else if (structure == onePole)
            runPairOnePole (bank.view(), bank.slots.data(), bank.count(), mask, a, b);
        else
            runPairSvf (bank.view(), bank.slots.data(), bank.count(), mask, a, b);
    }

    // The value depends on n alone, so a test can ask for the same input again after a kernel has
    // overwritten its copy.
    float signal (int n)
    {
        return (float) (0.5 * std::sin (0.031 * n) + 0.3 * std::sin (0.73 * n + 1.0));
    }

    // The designs the structures run: an Svf bell pair, a cookbook bell and a one-pole shelf.
    std::vector<SectionCoefficients> designsFor (int structure)
    {
        if (structure == tdf2)
            return { designBiquadSection (bellKind, 1000.0, 1.2, 9.0, fs),
                     designBiquadSection (highPassKind, 80.0, 0.707, 0.0, fs) };
        if (structure == onePole)
            return { designOnePoleSection (lowShelfKind, 500.0, -6.0, fs),
                     designOnePoleSection (highShelfKind, 6000.0, 4.0, fs) };
        return { designDirect (bellKind, 1000.0, 1.2, 9.0, fs), designDirect (lowPassKind, 8000.0, 0.9, 0.0, fs),
                 designDirect (lowShelfKind, 200.0, 0.707, -5.0, fs), designDirect (notchKind, 3000.0, 2.0, 0.0, fs),
                 designDirect (highShelfKind, 9000.0, 0.707, 3.0, fs) };
    }

    // The steady response of a kernel run to a sine, measured by correlation over whole cycles,
    // is the closed-form magnitude of its sections.
    TEST (SectionKernels, SteadySineResponseMatchesTheSectionMagnitudes)
    {
        for (int structure : { svf, tdf2, onePole })
            for (double f : { 150.0, 1000.0, 6000.0 })
            {
                Bank bank (designsFor (structure), 1);
                double expectedDb = 0.0;
                // Sections in series multiply their magnitudes, so their dB values add.
                for (const auto& c : bank.coefficients)
                    expectedDb += sectionMagnitudeDb (structure, c, f, fs);

                const int settle = 48000, measure = 48000; // 150, 1000 and 6000 Hz fit whole cycles
                double re = 0.0, im = 0.0;
                for (int n = 0; n < settle + measure; ++n)
                {
                    const double phase = 2.0 * M_PI * f * n / fs;
                    const float y = runSingle (structure, bank, 0, (float) std::sin (phase));
                    // The first second is left out so that the start-up transient has died away
                    // before measuring.
                    if (n >= settle)
                    {
                        re += y * std::sin (phase);
                        im += y * std::cos (phase);
                    }
                }
                // Over whole cycles a sine of amplitude R and phase p correlates to R cos(p)
                // measure / 2 and R sin(p) measure / 2, so twice the hypotenuse over measure is R.
                // A unity filter gives re = 24000 and im = 0, hence 0 dB.
                const double measuredDb = 20.0 * std::log10 (2.0 * std::hypot (re, im) / measure);
                EXPECT_NEAR (measuredDb, expectedDb, 0.01) << "structure " << structure << " at " << f << " Hz";
            }
    }

    TEST (SectionKernels, InitialSlotPassesInputThroughSvfAndOnePoleWhateverTheState)
    {
        for (int structure : { svf, onePole })
        {
            Bank bank ({ SectionCoefficients{}, SectionCoefficients{} }, 1);
            // Large, unequal states would show in the output if either state weight of an initial
            // slot were not exactly zero.
            bank.states[0] = { 0.7f, -0.3f };
            bank.states[1] = { -2.0f, 5.0f };
            for (int n = 0; n < 64; ++n)
                EXPECT_EQ (runSingle (structure, bank, 0, signal (n)), signal (n)) << structure;
        }
    }

    TEST (SectionKernels, Tdf2WithOnlyB0OutputsInputPlusItsDrainingState)
    {
        // In this structure b0 sits in c3. With the feedback and the other feedforward terms at
        // zero, the states merely shift: s2 moves into s1, and zero follows.
        SectionCoefficients pass{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        Bank bank ({ pass }, 1);
        bank.states[0] = { 0.25f, 0.5f };
        EXPECT_EQ (runSingle (tdf2, bank, 0, 1.0f), 1.25f); // x + s1
        EXPECT_EQ (runSingle (tdf2, bank, 0, 1.0f), 1.5f);  // s2 moved into s1
        EXPECT_EQ (runSingle (tdf2, bank, 0, 1.0f), 1.0f);  // drained
    }

    TEST (SectionKernels, InitialTdf2SlotIsNotTransparent)
    {
        // a1 = 1 feeds the output back: the slot rings once it holds state.
        Bank bank ({ SectionCoefficients{} }, 1);
        // The first sample leaves a feedback value in the state, which the second call outputs
        // although its input is 0. Unused slots of this structure therefore have to stay out of
        // the slot list.
        runSingle (tdf2, bank, 0, 1.0f);
        EXPECT_NE (runSingle (tdf2, bank, 0, 0.0f), 0.0f);
    }

    // Each enabled channel of the two-channel forms equals the single-channel cascade on it; a
    // disabled one keeps its sample while its states run on silence.
    TEST (SectionKernels, PairedFormMatchesSingleChannelsAndHonoursTheMask)
    {
        for (int structure : { svf, tdf2, onePole })
            for (std::uint32_t mask : { 1u, 2u, 3u, 0u })
            {
                Bank pair (designsFor (structure));
                Bank single (designsFor (structure));
                for (Bank* b : { &pair, &single })
                    for (size_t i = 0; i < b->states.size(); ++i)
                        b->states[i] = { 0.01f * (float) (i + 1), -0.02f * (float) i };

                for (int n = 0; n < 200; ++n)
                {
                    float a = signal (n), b = signal (n + 17);
                    runPair (structure, pair, mask, a, b);
                    // The reference advances just for enabled channels. That is enough, because
                    // the mask stays fixed for a whole run and a disabled channel is compared with
                    // its input.
                    if (mask & 1u)
                        EXPECT_EQ (a, runSingle (structure, single, 0, signal (n)));
                    else
                        EXPECT_EQ (a, signal (n));
                    if (mask & 2u)
                        EXPECT_EQ (b, runSingle (structure, single, 1, signal (n + 17)));
                    else
                        EXPECT_EQ (b, signal (n + 17));
                }
            }
    }

    TEST (SectionKernels, DisabledChannelIsUnchangedWhileItsStatesEvolve)
    {
        for (int structure : { svf, tdf2, onePole })
        {
            Bank bank (designsFor (structure));
            for (size_t i = 0; i < bank.states.size(); ++i)
                bank.states[i] = { 0.5f, -0.25f };
            // The reference: every section of channel 1 stepped on 0 input.
            std::vector<SectionState> reference (bank.coefficients.size(), SectionState{ 0.5f, -0.25f });

            for (int n = 0; n < 20000; ++n)
            {
                float a = signal (n), b = signal (n + 3);
                // Mask 1 enables channel 0 alone, so channel 1 must return its sample while its
                // states run on.
                runPair (structure, bank, 1u, a, b);
                EXPECT_EQ (b, signal (n + 3));
                for (size_t s = 0; s < reference.size(); ++s)
                {
                    // Stepping with 0 input lets old energy ring out, so a channel that is enabled
                    // again later does not resume from stale states.
                    if (structure == tdf2)
                        stepTdf2 (bank.coefficients[s], reference[s], 0.0f);
                    else if (structure == onePole)
                        stepOnePole (bank.coefficients[s], reference[s], 0.0f);
                    else
                        stepSvf (bank.coefficients[s], reference[s], 0.0f);
                }
            }
            for (size_t s = 0; s < reference.size(); ++s)
            {
                EXPECT_EQ (bank.view().state ((int) s, 1).s1, reference[s].s1) << structure;
                EXPECT_EQ (bank.view().state ((int) s, 1).s2, reference[s].s2) << structure;
                // From 0.5 the states must fall below 0.001 within 20000 samples. This also shows
                // that the reference is stable, so the equality above is not a match of two
                // diverging runs.
                EXPECT_LT (std::abs (reference[s].s1), 1.0e-3f) << structure << ": decays towards zero";
            }
        }
    }

    TEST (SectionKernels, DualSetRunsEachChannelWithItsOwnSet)
    {
        for (int structure : { svf, tdf2, onePole })
        {
            Bank firstSet (designsFor (structure));
            auto other = designsFor (structure);
            // The sets differ in their first section alone, and they have equal length, so one
            // slot list serves both.
            other[0] = structure == tdf2      ? designBiquadSection (bellKind, 400.0, 0.5, -8.0, fs)
                       : structure == onePole ? designOnePoleSection (lowPassKind, 2000.0, 0.0, fs)
                                              : designDirect (bellKind, 400.0, 0.5, -8.0, fs);
            Bank secondCoefficients (other);
            Bank referenceA (designsFor (structure), 1), referenceB (other, 1);
            // The second view pairs the other coefficients with the first bank's states. Both
            // channels live in one state array: channel 0 runs with the first set and channel 1
            // with the second.
            const SectionBank second{ secondCoefficients.coefficients.data(), firstSet.states.data(), 2 };

            for (int n = 0; n < 200; ++n)
            {
                float a = signal (n), b = signal (n + 9);
                runDualSet (structure, firstSet.slots.data(), firstSet.count(), firstSet.view(), second, 3u, a, b);
                EXPECT_EQ (a, runSingle (structure, referenceA, 0, signal (n)));
                EXPECT_EQ (b, runSingle (structure, referenceB, 0, signal (n + 9)));
            }
        }
    }

    TEST (SectionKernels, SingleEnabledRunsOrKeepsTheSample)
    {
        Bank bank (designsFor (svf), 1), reference (designsFor (svf), 1);
        for (int n = 0; n < 100; ++n)
        {
            float x = signal (n);
            runSingleEnabled (svf, bank.slots.data(), bank.count(), bank.view(), true, x);
            EXPECT_EQ (x, runSingle (svf, reference, 0, signal (n)));
        }
        // This is a copy, taken before the disabled call, so the comparison below sees the state
        // move while the sample is kept.
        const auto stateBefore = bank.states[0];
        float kept = 0.75f;
        runSingleEnabled (svf, bank.slots.data(), bank.count(), bank.view(), false, kept);
        EXPECT_EQ (kept, 0.75f);
        EXPECT_NE (bank.states[0].s1, stateBefore.s1);
    }

    TEST (SectionKernels, RingOutOfTinyStatesFlushesThemToExactZero)
    {
        for (int structure : { svf, tdf2, onePole })
        {
            Bank bank (designsFor (structure), 1);
            // States this small are below the level at which ring-out clears them. One call must
            // leave exact zeros, so that the next returns exactly 0 instead of an endless tiny
            // tail.
            for (auto& s : bank.states)
                s = { 1.0e-16f, -1.0e-16f };
            runRingOut (structure, bank.slots.data(), bank.count(), 0, bank.view());
            for (auto& s : bank.states)
            {
                EXPECT_EQ (s.s1, 0.0f) << structure;
                EXPECT_EQ (s.s2, 0.0f) << structure;
            }
            EXPECT_EQ (runRingOut (structure, bank.slots.data(), bank.count(), 0, bank.view()), 0.0f);
        }
    }

    TEST (SectionKernels, RingOutReturnsTheFreeRingingOfLargerStates)
    {
        Bank bank (designsFor (svf), 1), reference (designsFor (svf), 1);
        // States of this size must not be flushed: for 50 samples the ring-out has to equal the
        // normal kernel fed with silence.
        bank.states[0] = reference.states[0] = { 0.3f, 0.1f };
        for (int n = 0; n < 50; ++n)
            EXPECT_EQ (runRingOut (svf, bank.slots.data(), bank.count(), 0, bank.view()),
                       runSingle (svf, reference, 0, 0.0f));
    }

    TEST (SectionKernels, TailRunsItsOwnEntriesFirstSections)
    {
        // Two tail entries of ten slots each; entry 1's first three sections run, the rest not.
        std::vector<SectionCoefficients> sections (20);
        const auto designs = designsFor (svf);
        // Entry 1 covers slots 10 to 19, with the five designs repeated twice, so slot 17 gets
        // design 2. Entry 0 keeps initial coefficients, and reading it by mistake would pass the
        // input through and fail the comparison.
        for (int i = 0; i < 10; ++i)
            sections[10 + (size_t) i] = designs[(size_t) i % designs.size()];
        Bank tails (sections, 1);
        Bank reference ({ designs[0], designs[1], designs[2] }, 1);
        for (int n = 0; n < 100; ++n)
        {
            float x = signal (n);
            // Entry 1 with a count of 3 runs slots 10, 11 and 12 on channel 0.
            runTail (svf, 1, 3, 0, tails.view(), x);
            EXPECT_EQ (x, runSingle (svf, reference, 0, signal (n)));
        }
        // The slots behind the count hold real designs, so running one of them would have left a
        // nonzero state here.
        for (int slot = 13; slot < 20; ++slot)
            EXPECT_EQ (tails.states[(size_t) slot].s1, 0.0f);
    }
} // namespace
} // namespace eqkit
