/*
 * Feeds the count that a CountingScope reads, by watching heap requests at one of two places.
 * Under AddressSanitizer or ThreadSanitizer the sanitizer's malloc hook reports them; otherwise
 * the throwing forms of a replaced global operator new do, on top of malloc. Both add to the
 * shared counter only while the counting flag is set.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace allocations
{
    std::atomic<bool> counting { false };
    std::atomic<long> count { 0 };
}

#if defined(__has_feature)
 #if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
  #define QUELLOR_SANITIZED_ALLOCATOR 1
 #endif
#endif

#if QUELLOR_SANITIZED_ALLOCATOR
// A sanitizer owns the allocator (ThreadSanitizer even operator new). Its hook sees every heap
// allocation, also those that bypass operator new, such as juce::HeapBlock's malloc.
 #include <sanitizer/allocator_interface.h>

namespace
{
    void countAllocation (const volatile void*, std::size_t)
    {
        if (allocations::counting.load (std::memory_order_relaxed))
            allocations::count.fetch_add (1, std::memory_order_relaxed);
    }

    void ignoreRelease (const volatile void*) {}

    // Initialising this constant installs the hooks during static initialisation, so no test has
    // to ask for them.
    const auto hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreRelease);
}
#else
namespace
{
    void* allocate (std::size_t size)
    {
        if (allocations::counting.load (std::memory_order_relaxed))
            allocations::count.fetch_add (1, std::memory_order_relaxed);

        // operator new must return a non-null pointer even for size 0, while malloc (0) may return
        // null, so one byte is requested instead.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#endif
