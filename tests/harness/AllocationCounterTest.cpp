/*
 * Checks that an AllocationCounter sees each heap allocation made on its own thread while it
 * lives. The allocations covered are the forms of operator new, C allocator calls, C library calls
 * that allocate inside, and framework containers. Cases that go through the C allocator are
 * skipped when AllocationCounter::countsCAllocations is false. A second test checks that code
 * which allocates nothing counts zero, and that a counter misses other threads' allocations.
 * Starting a thread still counts on the thread that starts it.
 */
#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Where a result goes so the compiler cannot leave out an allocation nobody reads.
void* volatile sink = nullptr;

// 64 is above the default new alignment on common platforms, so new Wide and new Wide[3] take the
// aligned operator new overloads.
struct alignas(64) Wide
{
    float lanes[16];
};
} // namespace

// Each form of allocation counts once on the thread that makes it, whoever calls it.
TEST(AllocationCounter, CountsEveryFormOfAllocationOnceOnItsOwnThread)
{
    struct Case
    {
        const char* name;
        void (*allocate)();
        // Set where the storage comes from the C allocator; the framework types are marked because
        // their blocks come from malloc.
        bool cFunction;
    };
    const Case cases[] = {
        { "new", [] { delete static_cast<int*>(sink = new int(1)); }, false },
        { "new[]", [] { delete[] static_cast<char*>(sink = new char[100]); }, false },
        { "nothrow new", [] { delete static_cast<int*>(sink = new (std::nothrow) int(1)); }, false },
        { "aligned new", [] { delete static_cast<Wide*>(sink = new Wide()); }, false },
        { "aligned new[]", [] { delete[] static_cast<Wide*>(sink = new Wide[3]); }, false },
        { "a vector's growth", [] { std::vector<int> v; v.push_back(1); sink = v.data(); }, false },
        { "malloc", [] { std::free(sink = std::malloc(24)); }, true },
        { "calloc", [] { std::free(sink = std::calloc(4, 8)); }, true },
        { "aligned_alloc", [] { std::free(sink = std::aligned_alloc(64, 128)); }, true },
        { "memalign", [] { std::free(sink = memalign(64, 100)); }, true },
        { "posix_memalign",
          [] {
              void* p = nullptr;
              if (posix_memalign(&p, 64, 100) == 0)
                  std::free(sink = p);
          },
          true },
        { "valloc", [] { std::free(sink = valloc(10)); }, true },
        { "strdup, inside the C library", [] { std::free(sink = strdup("sprax")); }, true },
        { "a framework heap block", [] { juce::HeapBlock<float> block(256); sink = block.get(); }, true },
        { "a framework array's growth", [] { juce::Array<int> a; a.add(1); sink = a.data(); }, true },
        { "a framework audio buffer", [] { juce::AudioBuffer<float> b(2, 64); sink = b.getWritePointer(0); }, true },
    };
    for (const Case& c : cases)
    {
        if (c.cFunction && !AllocationCounter::countsCAllocations)
            continue;
        // A fresh counter per case starts each count at zero.
        AllocationCounter counter;
        c.allocate();
        // Each case also frees or deletes its block and still expects exactly 1, so releases are
        // not counted.
        EXPECT_EQ(counter.count(), 1u) << c.name;
    }

    if (!AllocationCounter::countsCAllocations)
        GTEST_SKIP() << "a sanitizer owns the C allocator in this build: only the operators were counted";
    // A realloc counts whether it grows, moves or shrinks the block.
    void* p = std::malloc(16);
    {
        // The malloc above runs before this counter exists, so only the three reallocations count.
        AllocationCounter counter;
        p = std::realloc(p, 4096);
        p = std::realloc(p, 8);
        // Asks for 4 * 4 = 16 bytes, growing the 8-byte block again.
        p = reallocarray(p, 4, 4);
        sink = p;
        EXPECT_EQ(counter.count(), 3u);
    }
    std::free(p);
}

TEST(AllocationCounter, SeesNothingWhereNothingIsAllocatedNorAnotherThreadsAllocations)
{
    std::vector<float> prepared(512, 0.0f);
    juce::AudioBuffer<float> buffer(2, 512);
    // The vector and buffer are allocated before the counter, so touching them afterwards must
    // count nothing.
    AllocationCounter counter;
    for (float& v : prepared)
        v += 1.0f;
    buffer.clear();
    buffer.addFrom(0, 0, prepared.data(), 512);
    // Freeing null does nothing and must add nothing.
    std::free(nullptr);
    EXPECT_EQ(counter.count(), 0u);

    // The thread's own start and its allocations belong to it; joining it allocates nothing here.
    std::thread other;
    {
        AllocationCounter before;
        other = std::thread([] {
            AllocationCounter there;
            std::free(sink = std::malloc(100));
            delete static_cast<int*>(sink = new int(2));
            // The malloc counts only when C allocations are counted, so the expected total is 2 or
            // 1.
            EXPECT_EQ(there.count(), AllocationCounter::countsCAllocations ? 2u : 1u);
        });
        EXPECT_GE(before.count(), 1u) << "starting a thread allocates its state on the starting thread";
    }
    // Made after the start, so only the join is measured; the other thread's allocations belong to
    // it.
    AllocationCounter afterStart;
    other.join();
    EXPECT_EQ(afterStart.count(), 0u);
}
