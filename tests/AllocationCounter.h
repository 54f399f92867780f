#pragma once

#include <atomic>

// Counts heap allocations made by any thread while a scope is open.
namespace allocations
{
    extern std::atomic<bool> counting;
    extern std::atomic<long> count;

    struct CountingScope
    {
        CountingScope()
        {
            count = 0;
            counting = true;
        }

        ~CountingScope() { counting = false; }

        long allocations() const { return count.load(); }
    };
}
