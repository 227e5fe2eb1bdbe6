#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace shaper::bench
{

// What the process holds now: the two figures the memory benches compare before and after an
// instance is made and plays. Any thread.
struct MemoryUse
{
    double heapBytes = 0.0;     // handed out by malloc, mapped chunks included
    double residentBytes = 0.0; // pages of the process in memory
};

inline MemoryUse memoryUse()
{
    MemoryUse use;
    const auto info = mallinfo2();
    use.heapBytes = (double) info.uordblks + (double) info.hblkhd;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        unsigned long size = 0, resident = 0;
        if (std::fscanf (statm, "%lu %lu", &size, &resident) == 2)
            use.residentBytes = (double) resident * (double) sysconf (_SC_PAGESIZE);
        std::fclose (statm);
    }
    return use;
}

} // namespace shaper::bench
