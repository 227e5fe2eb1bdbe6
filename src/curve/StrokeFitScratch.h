#pragma once

#include "curve/StrokeFitSweep.h"

#include <vector>

namespace shaper::model
{

// The search state of one node count of a stroke fit: the seeds measured so far, the best track,
// and the sweeps that refine and polish it. Every step's progress lives here, so a budgeted search
// resumes where the last call stopped. One per count, owned by the fit. [message thread]
struct StrokeFitScratch
{
    enum Phase : int
    {
        seeding = 0,
        refiningBest = 1,
        refiningInsertion = 2,
        finalising = 3
    };

    /** Seed tags: the chord programme, the greedy split, the shaped programme, the insertion. */
    static constexpr char chordTag = 'A';
    static constexpr char greedyTag = 'B';
    static constexpr char insertionTag = 'C';
    static constexpr char shapedTag = 'D';
    static constexpr int seedSteps = 4;

    int phase = seeding;
    int seedStep = 0;
    std::vector<StrokeFitTrack> seeds;
    std::vector<char> tags;
    std::vector<float> costs;
    int bestSeed = -1;
    float bestCost = 0.0f;
    StrokeFitTrack best;
    StrokeFitSweep sweepA;
    StrokeFitSweep sweepB;
    StrokeFitSweep polish;
};

} // namespace shaper::model
