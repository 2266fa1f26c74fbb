#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
// Plain and zero-initialised, so it is usable before any constructor runs and on every thread
// from its first instruction (the loader's own allocations included).
thread_local size_t allocationsOnThisThread = 0;
} // namespace

#if SPRAX_COUNTS_C_ALLOCATIONS
// The GNU C library's allocator under its own names: the replacements below count, then hand over
// to it, so every pointer stays one its free accepts. Its internal callers (strdup, fopen, the
// C++ library) reach the replacements, as the library documents for a replaced malloc.
extern "C"
{
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace
{
void* plainAllocate(size_t size) { return __libc_malloc(size); }
void* alignedAllocate(size_t alignment, size_t size) { return __libc_memalign(alignment, size); }
} // namespace

extern "C"
{
void* malloc(size_t size) noexcept
{
    ++allocationsOnThisThread;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept
{
    ++allocationsOnThisThread;
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) noexcept
{
    ++allocationsOnThisThread;
    return __libc_realloc(p, size);
}

// The C library's own reallocarray calls its realloc directly, past the replacement above.
void* reallocarray(void* p, size_t count, size_t size) noexcept
{
    ++allocationsOnThisThread;
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes))
    {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, bytes);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    ++allocationsOnThisThread;
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) noexcept
{
    ++allocationsOnThisThread;
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) noexcept
{
    ++allocationsOnThisThread;
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

void* valloc(size_t size) noexcept
{
    ++allocationsOnThisThread;
    return __libc_valloc(size);
}

void* pvalloc(size_t size) noexcept
{
    ++allocationsOnThisThread;
    return __libc_pvalloc(size);
}
}
#else
namespace
{
void* plainAllocate(size_t size) { return std::malloc(size); }
void* alignedAllocate(size_t alignment, size_t size)
{
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
} // namespace
#endif

namespace
{
// The operators count here and allocate past the counting C functions, so each counts once.
void* countedAllocate(std::size_t size)
{
    ++allocationsOnThisThread;
    if (void* p = plainAllocate(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAllocateAligned(std::size_t size, std::align_val_t alignment)
{
    ++allocationsOnThisThread;
    if (void* p = alignedAllocate(static_cast<std::size_t>(alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return countedAllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAllocateAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return countedAllocateAligned(size, a); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return countedAllocateAligned(size, a); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

AllocationCounter::AllocationCounter() noexcept : start(allocationsOnThisThread) {}
AllocationCounter::~AllocationCounter() = default;
size_t AllocationCounter::count() const noexcept { return allocationsOnThisThread - start; }
