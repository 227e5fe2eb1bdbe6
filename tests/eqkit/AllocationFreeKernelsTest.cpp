/*
 * Calls the section kernels, the store's checks and resets, the frame check and the settings path
 * once under an allocation guard. The kernels run for structures 0, 1 and 2 on the four slots of
 * band 0, and their outputs go into one sum that must stay finite.
 */
#include "eqkit/BandSettings.h"
#include "eqkit/DenormalGuard.h"
#include "eqkit/FrameCheck.h"
#include "eqkit/SectionKernels.h"
#include "eqkit/SectionStore.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eqkit
{
namespace
{
    using shaper::test::ScopedAllocationGuard;

    // Everything the frame path and the settings path will call, run under the guard: no heap.
    TEST (AllocationFreeKernels, KernelsStoreAndChecksAllocateNothing)
    {
        SectionStore store (12, 2);
        // Four sections match the four slots in the list below.
        store.sectionCount[0] = 4;
        const std::uint16_t list[] = { 0, 1, 2, 3 };
        BandSettings band;
        BandParams incoming;
        // Out of range on purpose, so that storing it takes the clamping path; the last check
        // expects 30.
        incoming.gain = 45.0f;
        float frame[2] = { 0.25f, -0.5f };
        float sum = 0.0f;

        ScopedAllocationGuard guard;
        {
            DenormalGuard modes;
            for (int structure : { 0, 1, 2 })
            {
                sum += runSvf (store.currentBank(), list, 4, 0, 0.5f);
                sum += runTdf2 (store.currentBank(), list, 4, 1, 0.5f);
                sum += runOnePole (store.currentBank(), list, 4, 0, 0.5f);
                runPairSvf (store.currentBank(), list, 4, 3u, frame[0], frame[1]);
                runDualSet (structure, list, 4, store.currentBank(), store.targetBank(), 1u, frame[0], frame[1]);
                runSingleEnabled (structure, list, 4, store.currentBank(), false, frame[0]);
                sum += runRingOut (structure, list, 4, 1, store.currentBank());
                runTail (structure, 0, 4, 0, store.currentBank(), frame[1]);
            }
            sum += hasNonFinite (frame, 2) ? 1.0f : 0.0f;
        }
        storeBandSettings (band, incoming);
        sum += store.sectionStateSilent (0) ? 1.0f : 0.0f;
        sum += store.stateExactlyZero (0, true) ? 1.0f : 0.0f;
        store.useOneSection (0);
        store.clearState();
        EXPECT_EQ (guard.count(), 0u);
        EXPECT_TRUE (std::isfinite (sum));
        EXPECT_EQ (band.stored.gain, 30.0f);
    }
} // namespace
} // namespace eqkit
