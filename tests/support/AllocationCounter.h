#pragma once

#include <cstddef>

// Counts heap allocations made through the global operator new on the calling thread, so a test
// can prove that audio-thread code allocates nothing once it is prepared:
//
//     AllocationCounter counter;
//     kernel.process(...);
//     EXPECT_EQ(counter.count(), 0u);
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();
    size_t count() const noexcept;

private:
    size_t start;
};
