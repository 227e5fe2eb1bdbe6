#include "scope/PeriodDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using scope::kit::PeriodDetector;

constexpr double pi = 3.14159265358979323846;

// 2.2 periods of 30 Hz plus one frame at the rate.
int analysedFrames (double sampleRate)
{
    return 1 - (int) std::trunc (sampleRate * -2.2 / 30.0);
}

std::vector<float> sine (double hz, double sampleRate, int frames, double amplitude = 0.8)
{
    std::vector<float> s ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        s[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * hz * i / sampleRate));
    return s;
}

PeriodDetector engineDetector (int maxLag)
{
    PeriodDetector detector (30.0, 1000.0, 0.8f, 2);
    detector.setMaxLag (maxLag);
    return detector;
}

void expectZero (const PeriodDetector::Result& r)
{
    EXPECT_EQ (r.frequencyHz, 0.0);
    EXPECT_EQ (r.periodSamples, 0.0);
    EXPECT_EQ (r.clarity, 0.0f);
    EXPECT_FALSE (r.valid);
}

TEST (PeriodDetector, AnalysisLengthFollowsTheRate)
{
    EXPECT_EQ (analysedFrames (48000.0), 3521);
    EXPECT_EQ (analysedFrames (44100.0), 3235);
}

TEST (PeriodDetector, A440HzSineAt48kHzMeasuresItsPeriodClearly)
{
    const int n = analysedFrames (48000.0);
    auto detector = engineDetector (n);
    const auto signal = sine (440.0, 48000.0, n);
    const auto r = detector.detect (signal.data(), n, 48000.0);
    EXPECT_TRUE (r.valid);
    EXPECT_NEAR (r.periodSamples, 48000.0 / 440.0, 0.05); // about 109.09
    EXPECT_NEAR (r.frequencyHz, 440.0, 0.2);
    EXPECT_GT (r.clarity, 0.98f);
    EXPECT_LE (r.clarity, 1.0f);
}

TEST (PeriodDetector, FrequenciesOutsideTheRangeAreReportedButNotValid)
{
    const int n = analysedFrames (48000.0);
    auto detector = engineDetector (n);
    struct Case
    {
        double hz;
        bool valid;
    };
    const Case cases[] = { { 25.0, false }, { 1100.0, false }, { 31.0, true }, { 990.0, true } };
    for (const auto& c : cases)
    {
        const auto signal = sine (c.hz, 48000.0, n);
        const auto r = detector.detect (signal.data(), n, 48000.0);
        EXPECT_EQ (r.valid, c.valid) << c.hz;
        EXPECT_NEAR (r.frequencyHz, c.hz, c.hz * 0.02) << c.hz;
        EXPECT_GT (r.clarity, 0.8f) << c.hz;
    }
}

TEST (PeriodDetector, NothingToMeasureGivesAZeroResult)
{
    const int n = analysedFrames (48000.0);
    auto detector = engineDetector (n);
    const std::vector<float> silence ((size_t) n, 0.0f);
    const auto tone = sine (440.0, 48000.0, n);
    expectZero (detector.detect (silence.data(), n, 48000.0));
    expectZero (detector.detect (tone.data(), 15, 48000.0)); // 7 samples after decimation
    expectZero (detector.detect (nullptr, n, 48000.0));
    expectZero (detector.detect (tone.data(), 0, 48000.0));
    expectZero (detector.detect (tone.data(), n, 0.0));
    expectZero (detector.detect (tone.data(), n, -48000.0));

    PeriodDetector unset (30.0, 1000.0, 0.8f, 2);
    expectZero (unset.detect (tone.data(), n, 48000.0));
}

TEST (PeriodDetector, NonFiniteSamplesCountAsZero)
{
    const int n = analysedFrames (48000.0);
    auto detector = engineDetector (n);
    std::vector<float> poisoned ((size_t) n, std::numeric_limits<float>::quiet_NaN());
    poisoned[7] = std::numeric_limits<float>::infinity();
    expectZero (detector.detect (poisoned.data(), n, 48000.0));

    // A tone with a few poisoned samples is still measured.
    auto tone = sine (440.0, 48000.0, n);
    tone[100] = std::numeric_limits<float>::quiet_NaN();
    tone[2001] = -std::numeric_limits<float>::infinity();
    const auto r = detector.detect (tone.data(), n, 48000.0);
    EXPECT_TRUE (r.valid);
    EXPECT_NEAR (r.periodSamples, 48000.0 / 440.0, 0.2);
}

TEST (PeriodDetector, TheFirstStrongRepeatWinsOverTheStrongest)
{
    // 200 Hz with a weaker 100 Hz part: the repeat at one 200 Hz period reaches more than 0.85 of
    // the full repeat at 10 ms, so the shorter period is reported.
    const double rate = 48000.0;
    const int n = analysedFrames (rate);
    auto detector = engineDetector (n);
    std::vector<float> signal ((size_t) n);
    for (int i = 0; i < n; ++i)
        signal[(size_t) i] =
            (float) (0.8 * std::sin (2.0 * pi * 200.0 * i / rate) + 0.2 * std::sin (2.0 * pi * 100.0 * i / rate));
    const auto r = detector.detect (signal.data(), n, rate);
    EXPECT_NEAR (r.periodSamples, 240.0, 2.0);
    EXPECT_TRUE (r.valid);

    // With the 100 Hz part stronger, the first repeat falls below 0.85 of the full one.
    for (int i = 0; i < n; ++i)
        signal[(size_t) i] =
            (float) (0.5 * std::sin (2.0 * pi * 200.0 * i / rate) + 0.5 * std::sin (2.0 * pi * 100.0 * i / rate));
    EXPECT_NEAR (detector.detect (signal.data(), n, rate).periodSamples, 480.0, 2.0);
}

TEST (PeriodDetector, ALagAtTheEndOfTheSearchIsNotRefined)
{
    // At 8 kHz with decimation 1 and a lowest frequency of 500 Hz the search ends at lag 20; a 400 Hz
    // tone's repeat (lag 20) is still rising there, so the key maximum lies on the last lag, unrefined.
    PeriodDetector detector (500.0, 1000.0, 0.5f, 1);
    detector.setMaxLag (400);
    const auto signal = sine (400.0, 8000.0, 400);
    const auto r = detector.detect (signal.data(), 400, 8000.0);
    EXPECT_EQ (r.periodSamples, 20.0);
    EXPECT_DOUBLE_EQ (r.frequencyHz, 400.0);
    EXPECT_FALSE (r.valid); // 400 Hz is below 0.98 x 500 Hz
}

TEST (PeriodDetector, ConstructionNormalisesItsSettings)
{
    // Reversed bounds are swapped and a decimation of 0 analyses every sample.
    PeriodDetector detector (1000.0, 30.0, 0.8f, 0);
    detector.setMaxLag (3000);
    const auto signal = sine (440.0, 48000.0, 3000);
    const auto r = detector.detect (signal.data(), 3000, 48000.0);
    EXPECT_TRUE (r.valid);
    EXPECT_NEAR (r.periodSamples, 48000.0 / 440.0, 0.05);

    detector.setMaxLag (-5);
    EXPECT_EQ (detector.getMaxLag(), 0);
    expectZero (detector.detect (signal.data(), 3000, 48000.0));
}

} // namespace
