/*
 * Each call handles one frame of one column: a flagged row looks up its filter pair, runs its bus
 * sample through it and adds the resulting band to its band frame. The filters carry state between
 * samples, so frames must come in order.
 */
#include "engine/BusSplitter.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

BusFilterPair* BusSplitter::pairOf (int column, int bands, int row) const noexcept
{
    // With two bands, rows 2 and 1 pass and row 0 gives null, which keeps n below the array size.
    if (column < 0 || column >= columns || row < rows - bands || row >= rows)
        return nullptr;
    const int n = rows - 1 - row;
    if (bands == 2)
        return pairs2[(size_t) column] != nullptr ? &(*pairs2[(size_t) column])[(size_t) n] : nullptr;
    if (bands == 3)
        return pairs3[(size_t) column] != nullptr ? &(*pairs3[(size_t) column])[(size_t) n] : nullptr;
    return nullptr;
}

float BusSplitter::busBandOfRow (BusFilterPair& pair, int bands, int n, int channel, float x) noexcept
{
    float low = 0.0f, high = 0.0f;
    pair.sectionA.processSample (channel, x, low, high);
    if (bands < 3)
        return n == 1 ? high : low;
    // Section B gives the low band the phase shift the other two pick up there, so the three still
    // sum evenly.
    if (n == 0)
        return pair.sectionB.processSample (channel, low);
    float middle = 0.0f, top = 0.0f;
    pair.sectionB.processSample (channel, high, middle, top);
    return n == 1 ? middle : top;
}

void BusSplitter::addBusBands (int column, int bands, const std::array<bool, cells>& splitFlags, const Frame* bus,
                               Frame* bandFrames, std::array<float, cells>& peaks, bool stereo) noexcept
{
    if (bands < 2 || bands > 3)
        return;
    const int channels = stereo ? 2 : 1;
    for (int row = rows - bands; row < rows; ++row)
    {
        // Column 2, row 1 is cell 3 * 2 + 1 = 7.
        const auto cell = (size_t) (rows * column + row);
        if (!splitFlags[cell])
            continue;
        BusFilterPair* pair = pairOf (column, bands, row);
        if (pair == nullptr)
            continue;
        const int n = rows - 1 - row;
        for (int channel = 0; channel < channels; ++channel)
        {
            const float v = busBandOfRow (*pair, bands, n, channel, bus[row][(size_t) channel]);
            bandFrames[row][(size_t) channel] += v;
            // Measures the added band alone, not the frame's sum.
            peaks[cell] = std::max (std::abs (v), peaks[cell]);
        }
        ++busSplitCount;
    }
}

} // namespace shaper
