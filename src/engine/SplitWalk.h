#pragma once

#include "engine/StageId.h"
#include "engine/StereoBoundary.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace shaper
{

// The sample path of the split variants (renderSplit, renderSplitPreEq): the middle row up to the
// split column, the column's crossover into two or three bands, each band along its own row to the
// end of the grid, and the sum of the bands. One per kernel block context, filled per block and run
// per frame on the audio thread; it borrows the column's crossover sections and the stereo records,
// and visits stages through the kernel's stage call. No allocation, no lock.
struct SplitWalk
{
    using Section = juce::dsp::LinkwitzRileyFilter<float>;
    static constexpr int columns = 4;
    static constexpr int rows = 3;
    static constexpr int cells = columns * rows;

    // The split column's four crossover sections: the first split, the second split (three
    // bands), the low band's all-pass at the second crossover and the two-band alignment all-pass.
    struct Sections
    {
        Section* splitLow = nullptr;
        Section* splitHigh = nullptr;
        Section* allpassLow = nullptr;
        Section* allpassTop = nullptr;
    };

    int splitColumn = 2;
    int bands = 2;
    bool stereo = true;
    bool metering = false;
    Sections sections;
    const std::array<bool, cells>* cellCreated = nullptr;
    const std::array<StereoBoundary, cells>* pathRecords = nullptr;
    const std::array<StereoBoundary, cells>* entryRecords = nullptr;
    std::array<bool, cells> bandRowLive{};
    std::array<bool, rows> bandRowQuiet{};
    std::array<float, 2> inputPeak{ 0.0f, 0.0f };

    static constexpr int cellIndex (int column, int row) noexcept { return rows * column + row; }

    /** [audio thread] The block's band-row tables: a cell after the split column runs on its band
        row when metering and the cell exists, or when its column's lookahead is above 0; a band
        row is quiet when every record on it after the band cell is identity and nothing after the
        band cell runs. columnLookahead holds the four columns' largest lookaheads. */
    void prepareBandRows (const int* columnLookahead) noexcept
    {
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row)
                stageTable[(size_t) cellIndex (column, row)] = stageAt (column + 1, row + 1);
        bandRowLive.fill (false);
        bandRowQuiet.fill (false);
        for (int row = rows - bands; row < rows; ++row)
        {
            bool quiet = (*pathRecords)[(size_t) cellIndex (splitColumn, row)].identity;
            for (int column = splitColumn + 1; column < columns; ++column)
            {
                const auto cell = (size_t) cellIndex (column, row);
                bandRowLive[cell] = (metering && (*cellCreated)[cell]) || columnLookahead[column] > 0;
                quiet = quiet && (*pathRecords)[cell].identity && !bandRowLive[cell];
            }
            bandRowQuiet[(size_t) row] = quiet;
        }
    }

    /** [audio thread] One frame in place. visit (stage, left, right, preEqTested) runs one stage of
        the grid on the pair; preEqTested is false only for c2r2 in the plain variant. */
    template <bool centrePreEq, typename Visit>
    void walkFrame (float& left, float& right, Visit&& visit) noexcept
    {
        if (metering)
        {
            inputPeak[0] = std::max (inputPeak[0], std::abs (left));
            if (stereo)
                inputPeak[1] = std::max (inputPeak[1], std::abs (right));
        }

        for (int column = 0; column < splitColumn; ++column)
        {
            const int stage = stageOf (column, 1);
            if (stage == c2r2)
                visit (stage, left, right, centrePreEq);
            else if (metering && (*cellCreated)[(size_t) cellIndex (column, 1)])
                visit (stage, left, right, true);
            applyRecord ((*pathRecords)[(size_t) cellIndex (column, 1)], left, right);
        }

        std::array<std::array<float, 2>, rows> band{};
        const int channelCount = stereo ? 2 : 1;
        const float input[2] = { left, stereo ? right : 0.0f };
        for (int channel = 0; channel < channelCount; ++channel)
        {
            float low = 0.0f, high = 0.0f;
            sections.splitLow->processSample (channel, input[channel], low, high);
            if (bands == 2)
            {
                band[2][(size_t) channel] = low;
                band[1][(size_t) channel] = high;
                // The alignment section carries nothing beside the bands here; it runs on silence.
                sections.allpassTop->processSample (channel, 0.0f);
            }
            else
            {
                band[2][(size_t) channel] = sections.allpassLow->processSample (channel, low);
                float middle = 0.0f, top = 0.0f;
                sections.splitHigh->processSample (channel, high, middle, top);
                band[1][(size_t) channel] = middle;
                band[0][(size_t) channel] = top;
            }
        }

        float sumLeft = 0.0f, sumRight = 0.0f;
        for (int k = 0; k < bands; ++k)
        {
            const int row = rows - 1 - k;
            float l = band[(size_t) row][0];
            float r = stereo ? band[(size_t) row][1] : 0.0f;
            applyRecord ((*entryRecords)[(size_t) cellIndex (splitColumn, row)], l, r);
            visit (stageOf (splitColumn, row), l, r, true);
            if (!bandRowQuiet[(size_t) row])
                for (int column = splitColumn; column < columns; ++column)
                {
                    const auto cell = (size_t) cellIndex (column, row);
                    if (column > splitColumn && bandRowLive[cell])
                        visit (stageOf (column, row), l, r, true);
                    applyRecord ((*pathRecords)[cell], l, r);
                }
            sumLeft += l;
            sumRight += r;
        }
        left = sumLeft;
        right = stereo ? sumRight : 0.0f;
    }

    /** [audio thread] The split sample path over a block in place (channel 0, and 1 in stereo),
        with c2r2's pre EQ untested (renderSplit) or tested like every stage's (renderSplitPreEq). */
    template <typename Visit>
    void renderSplit (float* const* channels, int numSamples, Visit&& visit) noexcept
    {
        render<false> (channels, numSamples, visit);
    }
    template <typename Visit>
    void renderSplitPreEq (float* const* channels, int numSamples, Visit&& visit) noexcept
    {
        render<true> (channels, numSamples, visit);
    }

private:
    std::array<int, cells> stageTable{};

    int stageOf (int column, int row) const noexcept { return stageTable[(size_t) cellIndex (column, row)]; }

    template <bool centrePreEq, typename Visit>
    void render (float* const* channels, int numSamples, Visit&& visit) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float left = channels[0][i];
            float right = stereo ? channels[1][i] : 0.0f;
            walkFrame<centrePreEq> (left, right, visit);
            channels[0][i] = left;
            if (stereo)
                channels[1][i] = right;
        }
    }

    void applyRecord (const StereoBoundary& record, float& left, float& right) const noexcept
    {
        if (stereo)
            record.apply (left, right);
    }
};

} // namespace shaper
