/*
 * Checks how the audio callback and the tick share a change of oversampling. When a block needs an
 * oversampler that is not built yet, it leaves a request and carries on with one that exists. The
 * tick builds the requested one and reports the latency to the host, and a later block switches
 * over. The tests therefore alternate process and tick, and the order of those calls is what they
 * verify.
 */
#include "AudioServicesFixture.h"

#include "support/AllocationGuard.h"

namespace shaper::test
{
namespace
{
    using OversamplingSwitchTest = AudioServicesFixture;
    constexpr int block = 256;

    TEST_F (OversamplingSwitchTest, SixtyFourTimesRunsAtSixteenUntilTheTickBuiltIt)
    {
        set ("quality", 8.0f); // Custom: the tick leaves the detail settings alone
        prepare (48000.0, block);
        tick();
        set ("osFactor", 6.0f);

        auto buffer = makeSignal (channelsWithSidechain, block);
        process (buffer);
        const auto& set = processor->audioEngine().oversamplers();
        EXPECT_EQ (set.currentIndex, 3);
        EXPECT_EQ (set.normalRequest.load(), 5);
        EXPECT_EQ (processor->telemetry().internalRate.load(), 16.0 * 48000.0);
        const int latency16 = processor->telemetry().reportedLatency.load();
        EXPECT_EQ (processor->getLatencySamples(), 0) << "the host hears nothing from the audio callback";

        tick();
        EXPECT_TRUE (set.isReady (5, false));
        EXPECT_EQ (processor->getLatencySamples(), latency16) << "the tick reports the 16x latency";

        // The switch happens in the block after the build, and the request goes back to -1, which
        // means none is open.
        process (buffer);
        EXPECT_EQ (set.currentIndex, 5);
        EXPECT_EQ (set.normalRequest.load(), -1);
        EXPECT_EQ (processor->telemetry().internalRate.load(), 64.0 * 48000.0);
        // The oversampler's latency may be fractional and is reported rounded up to whole samples.
        EXPECT_EQ (processor->telemetry().reportedLatency.load(), (int) std::ceil (set.latencyOf (5, false)));
        EXPECT_EQ (latency16, (int) std::ceil (set.latencyOf (3, false)));
        tick();
        EXPECT_EQ (processor->getLatencySamples(), processor->telemetry().reportedLatency.load());
    }

    TEST_F (OversamplingSwitchTest, AReplacedHighQualityObjectStaysRetiredUntilPrepare)
    {
        set ("quality", 8.0f);
        set ("osFactor", 2.0f);
        set ("osHQ", 1.0f);
        prepare (48000.0, block);
        tick();

        auto buffer = makeSignal (channelsWithSidechain, block);
        process (buffer);
        const auto& set = processor->audioEngine().oversamplers();
        EXPECT_TRUE (set.currentHighQuality);

        // The local reference named set hides the fixture's function of that name, so this-> is
        // needed to reach it.
        this->set ("hqFilter", 1.0f);
        process (buffer);
        EXPECT_FALSE (set.currentHighQuality) << "the normal 4x carries the audio until the new filter is built";
        EXPECT_EQ (set.highQualityRequest.load(), 1);
        tick();
        EXPECT_EQ (set.retiredCount(), 1);
        EXPECT_EQ (set.builtFilterType (1), 1);

        process (buffer);
        EXPECT_TRUE (set.currentHighQuality);
        // The new filter is already in use, but a further tick still does not release the old
        // object. Only prepare brings the count back to 0.
        tick();
        EXPECT_EQ (set.retiredCount(), 1);

        prepare (48000.0, block);
        EXPECT_EQ (set.retiredCount(), 0);
    }

    TEST_F (OversamplingSwitchTest, SwitchingFactorsLiveAllocatesNothing)
    {
        set ("quality", 8.0f);
        prepare (48000.0, block);
        tick();
        auto buffer = makeSignal (channelsWithSidechain, block);
        process (buffer);

        // These settings go no higher than 4, which is 16 times, and no tick runs inside the loop.
        for (float factor : { 1.0f, 3.0f, 4.0f, 0.0f })
        {
            SCOPED_TRACE (factor);
            set ("osFactor", factor);
            const ScopedAllocationGuard guard;
            process (buffer);
            process (buffer);
        }
    }

} // namespace
} // namespace shaper::test
