#pragma once

// What a real-time audio thread must never do, counted per thread: heap allocations
// and frees (operator new and delete and the malloc family) and mutex locks. Every
// program that links AllocationCounter.cpp has its global allocation functions
// replaced (in a sanitizer build, the sanitizer's allocator reports to it instead)
// and pthread's lock functions interposed to count them; outside a counting section
// they behave exactly as the originals.
struct RealtimeUsage
{
    long long allocations = 0;
    long long deallocations = 0;
    long long locks = 0;
};

// Told of each event of a counting thread as it happens, to find out where it happens:
// which lock is held at that moment, or what called. It runs inside the allocator or
// the lock function, so it must neither allocate nor lock; nothing it does is counted.
class RealtimeObserver
{
public:
    virtual ~RealtimeObserver() = default;
    virtual void allocated() noexcept = 0;
    virtual void freed() noexcept {}
    virtual void locked (const void* mutex) noexcept = 0;
    virtual void unlocked (const void* mutex) noexcept = 0;
};

// Counts what the constructing thread does from construction until stop().
class AllocationCounter
{
public:
    AllocationCounter() noexcept;

    // Also tells the observer of every event counted, and of every unlock.
    explicit AllocationCounter (RealtimeObserver& observer) noexcept;
    ~AllocationCounter();

    RealtimeUsage stop() noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
