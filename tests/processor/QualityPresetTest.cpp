/*
 * Sets the quality parameter, runs a tick and reads back the detail parameters that the tick
 * wrote. Each preset stands for a row of details, adjusted by the ceiling, and a later tick
 * compares the details with that row to decide whether the preset still holds or has become
 * custom. Parameter changes therefore come first and the tick after them; without it the details
 * keep their old values. The last test instead pokes bad oversampling choices and looks at what
 * the engine runs.
 */
#include "AudioServicesFixture.h"

#include "processor/QualityPreset.h"

namespace shaper::test
{
namespace
{
    using QualityPresetTest = AudioServicesFixture;
    using namespace choice;

    struct DetailSettings
    {
        int osFactor;
        bool clipAdaa;
        bool osHQ;
        int hqFilter;
        int clampMode;
        int clampLimit;
        int ceiling;
    };

    // The values arrive through a callback, so the fixture itself is not used here. Choices are
    // whole numbers held as floats and survive the cast to int; switches count as on above 0.5.
    DetailSettings readDetails (const QualityPresetTest& test, const std::function<float (const char*)>& value)
    {
        juce::ignoreUnused (test);
        return { (int) value ("osFactor"), value ("clipAdaa") > 0.5f, value ("osHQ") > 0.5f,
                 (int) value ("hqFilter"), (int) value ("clampMode"), (int) value ("clampLim"),
                 (int) value ("ceilLevel") };
    }

    void expectDetails (const DetailSettings& actual, const DetailSettings& expected)
    {
        EXPECT_EQ (actual.osFactor, expected.osFactor);
        EXPECT_EQ (actual.clipAdaa, expected.clipAdaa);
        EXPECT_EQ (actual.osHQ, expected.osHQ);
        EXPECT_EQ (actual.hqFilter, expected.hqFilter);
        EXPECT_EQ (actual.clampMode, expected.clampMode);
        EXPECT_EQ (actual.clampLimit, expected.clampLimit);
        EXPECT_EQ (actual.ceiling, expected.ceiling);
    }

    // Rows are indexed by the quality number. Each starts with the ceiling "Hard": rows 0 and 1
    // bring it down to off, row 7 to "Soft", and in those three the clamp limit reads as bypass.
    TEST_F (QualityPresetTest, EachPresetSetsItsRowAtTheNextTick)
    {
        // With the ceiling "Hard" the row's clamp limit applies; "Immaculate" caps it to "Soft".
        const DetailSettings expected[QualityPreset::numPresets] = {
            { osOff, false, false, filterCheap, clampOff, limitBypass, ceilingOff },
            { osOff, true, false, filterCheap, clampOff, limitBypass, ceilingOff },
            { os2x, true, false, filterCheap, clampOs2Aa, limitLim, ceilingHard },
            { os4x, true, false, filterCheap, clampOs4Aa, limitLimLa16, ceilingHard },
            { os8x, true, false, filterCheap, clampOs4Aa, limitLimLa16, ceilingHard },
            { os16x, true, true, filterCheap, clampOs16Aa, limitLimLa16, ceilingHard },
            { os32x, true, true, filterDeeper, clampOs16Aa, limitLimLa32, ceilingHard },
            { os64x, true, true, filterDeeper, clampOs16Aa, limitBypass, ceilingSoft },
        };

        for (int quality = 0; quality < QualityPreset::numPresets; ++quality)
        {
            SCOPED_TRACE (quality);
            auto fresh =
                std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            // A new processor for each row keeps the details of the previous preset out of this
            // one. After the swap, "fresh" holds the old processor and destroys it at the end of
            // the iteration.
            processor.swap (fresh);
            set ("ceilLevel", (float) ceilingHard);
            set ("quality", (float) quality);
            tick();
            expectDetails (readDetails (*this, [this] (const char* id) { return get (id); }), expected[quality]);
            EXPECT_EQ ((int) get ("quality"), quality) << "the applied preset still matches";
            // The second tick meets the details the first one wrote. It must not take them for an
            // edit and turn the preset custom.
            tick();
            EXPECT_EQ ((int) get ("quality"), quality);
        }
    }

    // The details match row 4 of the table above, except that with the ceiling off the limit falls
    // to bypass.
    TEST_F (QualityPresetTest, FirstTickAppliesTheDefaultPresetWithTheCeilingOff)
    {
        prepare (48000.0, 512); // the host has set the instance up
        tick();
        expectDetails (readDetails (*this, [this] (const char* id) { return get (id); }),
                       { os8x, true, false, filterCheap, clampOs4Aa, limitBypass, ceilingOff });
        EXPECT_EQ ((int) get ("quality"), 4);
    }

    // Nothing sets the ceiling again after the cap, so "Hard" can only return if the wanted
    // ceiling is remembered apart from the capped parameter value.
    TEST_F (QualityPresetTest, ACappedCeilingComesBackWithAPresetThatAllowsIt)
    {
        tick();
        set ("ceilLevel", (float) ceilingHard);
        tick();
        set ("quality", 7.0f); // Immaculate
        tick();
        EXPECT_EQ ((int) get ("ceilLevel"), ceilingSoft);
        set ("quality", 4.0f); // Great
        tick();
        EXPECT_EQ ((int) get ("ceilLevel"), ceilingHard);
        EXPECT_EQ ((int) get ("clampLim"), limitLimLa16);
    }

    struct EditCase
    {
        const char* name;
        int quality;
        int ceiling;
        const char* id;
        float value;
        bool turnsCustom;
    };

    // An edit turns the preset custom only where the detail counts. A clamp mode is ignored while
    // the ceiling is off, and a filter choice is ignored in "Great", whose row has osHQ off, but
    // not in row 5, which has it on.
    TEST_F (QualityPresetTest, LeavingThePresetTurnsItCustom)
    {
        const EditCase cases[] = {
            { "High + Steep", 5, ceilingOff, "hqFilter", (float) filterSteep, true },
            { "Good + clamp mode, ceiling off", 3, ceilingOff, "clampMode", (float) clampOs8, false },
            { "Good + clamp mode, ceiling hard", 3, ceilingHard, "clampMode", (float) clampOs8, true },
            { "Great + filter without HQ", 4, ceilingOff, "hqFilter", (float) filterSteep, false },
            { "Great + 2x", 4, ceilingOff, "osFactor", (float) os2x, true },
            { "Cheap + ADAA off", 1, ceilingOff, "clipAdaa", 0.0f, true },
        };

        for (const auto& edit : cases)
        {
            SCOPED_TRACE (edit.name);
            auto fresh =
                std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            processor.swap (fresh);
            set ("ceilLevel", (float) edit.ceiling);
            set ("quality", (float) edit.quality);
            // This tick applies the preset first, so that the edit below is the only difference
            // the next tick finds.
            tick();
            set (edit.id, edit.value);
            tick();
            EXPECT_EQ ((int) get ("quality"), edit.turnsCustom ? QualityPreset::custom : edit.quality);
        }
    }

    TEST_F (QualityPresetTest, NonFiniteOrOutOfRangeChoicesReadSafely)
    {
        prepare (48000.0, 256);
        poke ("osFactor", std::numeric_limits<float>::quiet_NaN());
        auto buffer = makeSignal (channelsWithSidechain, 256);
        process (buffer);
        EXPECT_EQ (processor->audioEngine().oversamplers().currentIndex, -1) << "NaN reads as the default, Off";

        poke ("osFactor", 99.0f);
        process (buffer);
        // Index -1 means no oversampler and 0 is 2x, which makes 3 the 16x one.
        EXPECT_EQ (processor->audioEngine().oversamplers().currentIndex, 3) << "64x clamps, runs at 16x until built";
        // A loose bound that catches a blow-up, not a check of the sound.
        EXPECT_TRUE (buffer.getMagnitude (0, 0, 256) < 10.0f);
    }

} // namespace
} // namespace shaper::test
