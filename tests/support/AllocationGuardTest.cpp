/*
 * Checks that the allocation guard notices heap traffic and stays quiet when there is none. A
 * table pairs small pieces of work with whether they touch the heap; one test walks the whole
 * table, the other reuses its first entry to check nested guards. The failure a guard raises when
 * it ends goes to a fake GoogleTest reporter, so it can be inspected here instead of failing the
 * run.
 */
#include "support/AllocationGuard.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace shaper::test
{
namespace
{
    // Stores through a volatile pointer so the compiler cannot drop an allocation it can see through.
    void keep (void* memory)
    {
        void* volatile sink = memory;
        juce::ignoreUnused (sink);
    }

    struct GuardCase
    {
        const char* name;
        // A plain function pointer: the lambdas in the table capture nothing, so calling one adds
        // no allocation of its own to the count.
        void (*work)();
        bool allocates;
    };

    // Entries marked as allocating also release their memory before they return, by free or by a
    // destructor, so both events fall inside the guard.
    const GuardCase guardCases[]{
        { "AudioBuffer::setSize",
          []
          {
              juce::AudioBuffer<float> buffer;
              buffer.setSize (2, 4096);
              keep (buffer.getWritePointer (0));
          },
          true },
        { "vector growth",
          []
          {
              std::vector<int> values;
              values.push_back (1);
              keep (values.data());
          },
          true },
        { "MemoryBlock",
          []
          {
              juce::MemoryBlock block (1000);
              keep (block.getData());
          },
          true },
        { "malloc and free",
          []
          {
              void* memory = std::malloc (64);
              keep (memory);
              std::free (memory);
          },
          true },
        { "calloc",
          []
          {
              void* memory = std::calloc (8, 8);
              keep (memory);
              std::free (memory);
          },
          true },
        { "realloc",
          []
          {
              // With a null block realloc acts as malloc, so this entry makes one allocation event
              // and one free.
              void* memory = std::realloc (nullptr, 64);
              keep (memory);
              std::free (memory);
          },
          true },
        { "aligned_alloc",
          []
          {
              // The size is a whole multiple of the alignment: 256 is 4 times 64.
              void* memory = std::aligned_alloc (64, 256);
              keep (memory);
              std::free (memory);
          },
          true },
        { "posix_memalign",
          []
          {
              void* memory = nullptr;
              // Failure is told by the return value; memory then stays null and the free below
              // does nothing.
              if (posix_memalign (&memory, 64, 256) == 0)
                  keep (memory);
              std::free (memory);
          },
          true },
        { "memalign",
          []
          {
              void* memory = memalign (64, 256);
              keep (memory);
              std::free (memory);
          },
          true },
        { "stack work only",
          []
          {
              float samples[64]{};
              samples[3] = 1.0f;
              keep (samples);
          },
          false },
    };

    // Each case runs inside a guard; a fake reporter catches the failure the guard reports when it
    // ends, so the case checks both the count and that the guard would have failed the test.
    TEST (AllocationGuard, CountsEveryKindOfHeapAllocation)
    {
        for (const auto& c : guardCases)
        {
            ::testing::TestPartResultArray failures;
            std::size_t counted = 0;
            {
                const ::testing::ScopedFakeTestPartResultReporter reporter (
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
                // Declared after the reporter so that it is destroyed first: its destructor must
                // report while the fake reporter still intercepts.
                const ScopedAllocationGuard guard;
                c.work();
                counted = guard.count();
            }

            if (c.allocates)
            {
                EXPECT_GE (counted, 2u) << c.name << ": an allocation and its free";
                // A guard reports once when it ends, however many events it counted.
                EXPECT_EQ (failures.size(), 1) << c.name;
            }
            else
            {
                EXPECT_EQ (counted, 0u) << c.name;
                EXPECT_EQ (failures.size(), 0) << c.name;
            }
        }
    }

    TEST (AllocationGuard, NestedGuardsCountOnlyTheirOwnScope)
    {
        ::testing::TestPartResultArray failures;
        std::size_t outerCount = 0, innerCount = 0;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter (
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            const ScopedAllocationGuard outer;
            // Entry 0 has to stay one that allocates, or the outer count checked below would be
            // zero.
            guardCases[0].work();
            {
                // Armed after the outer guard's events, so its starting count already includes
                // them and its own difference is 0.
                const ScopedAllocationGuard inner;
                innerCount = inner.count();
            }
            outerCount = outer.count();
        }
        EXPECT_EQ (innerCount, 0u);
        EXPECT_GE (outerCount, 2u);
        // The single failure is the outer guard's; the inner one counted nothing and stays silent.
        EXPECT_EQ (failures.size(), 1);
    }

} // namespace
} // namespace shaper::test
