/*
 * Counts, per thread, the heap allocations, frees and mutex locks made between constructing an
 * AllocationCounter and calling stop(). Outside a sanitizer build it replaces the global operator
 * new and delete and the malloc family; in a sanitizer build it hooks the sanitizer's allocator
 * instead. In both builds pthread's lock, trylock and unlock are interposed. Each entry point
 * first calls a note function, which checks the thread-local flags, bumps the thread's
 * RealtimeUsage and tells the observer. The call then goes on to the C library, or to the function
 * found through dlsym.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// A sanitizer brings an allocator of its own, which must stay in charge of every block:
// there the counter listens to the allocator's hooks instead of replacing it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define FERROVEX_SANITIZER_ALLOCATOR 1
#else
    #define FERROVEX_SANITIZER_ALLOCATOR 0
#endif

// Declared by hand: the sanitizer's hook installer, and the C library's own allocator entry
// points, which the replacement malloc family forwards to so that it never calls itself.
extern "C"
{
    int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                   void (*) (const volatile void*));
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    // Plain thread-locals in the executable live in static TLS, so reading them from
    // inside malloc never allocates.
    thread_local bool counting = false;
    // Tally of the current counting section, zeroed by startCounting and returned by stop.
    thread_local RealtimeUsage usage;
    // Not owned; stop clears it so that no event reaches the observer after the section ends.
    thread_local RealtimeObserver* observer = nullptr;

    // Set while the observer runs, so that what it does itself is neither counted nor
    // observed.
    thread_local bool observing = false;

    // Events raised while the observer itself runs fall outside the count, so nothing the observer
    // causes re-enters it.
    bool isCounting() noexcept
    {
        return counting && ! observing;
    }

    // Runs the event with observing set for its whole duration, so any allocation or lock inside
    // the observer fails isCounting.
    template <typename Event>
    void tellObserver (Event event) noexcept
    {
        if (observer == nullptr)
            return;

        observing = true;
        event (*observer);
        observing = false;
    }

    void noteAllocation() noexcept
    {
        if (! isCounting())
            return;

        ++usage.allocations;
        tellObserver ([] (RealtimeObserver& o) { o.allocated(); });
    }

    void noteDeallocation (void* pointer) noexcept
    {
        // A null pointer releases nothing, so free(nullptr) and deleting null are not counted.
        if (! isCounting() || pointer == nullptr)
            return;

        ++usage.deallocations;
        tellObserver ([] (RealtimeObserver& o) { o.freed(); });
    }

    void noteLock (const void* mutex) noexcept
    {
        if (! isCounting())
            return;

        ++usage.locks;
        tellObserver ([mutex] (RealtimeObserver& o) { o.locked (mutex); });
    }

    void startCounting (RealtimeObserver* newObserver) noexcept
    {
        // Order matters: the tally is zeroed and the observer set before counting turns on, so the
        // first counted event lands in a fresh tally and reaches the new observer.
        usage = {};
        observer = newObserver;
        counting = true;
    }

    void noteUnlock (const void* mutex) noexcept
    {
        // Unlocks are never tallied in RealtimeUsage; they only reach the observer, which can pair
        // them with locked() calls.
        if (isCounting())
            tellObserver ([mutex] (RealtimeObserver& o) { o.unlocked (mutex); });
    }

#if FERROVEX_SANITIZER_ALLOCATOR
    void noteSanitizerAllocation (const volatile void*, size_t) noexcept
    {
        noteAllocation();
    }

    void noteSanitizerDeallocation (const volatile void* pointer) noexcept
    {
        noteDeallocation (const_cast<void*> (pointer));
    }

    // Runs at static initialisation; the result is kept only so that the call is made.
    [[maybe_unused]] const int sanitizerHooksInstalled =
        __sanitizer_install_malloc_and_free_hooks (noteSanitizerAllocation, noteSanitizerDeallocation);
#else
    void* allocateOrThrow (std::size_t size)
    {
        noteAllocation();

        // A zero-byte request becomes one byte, so a distinct non-null pointer comes back. The
        // allocation is counted before it is tried, so a failed one counts too.
        if (auto* pointer = __libc_malloc (size == 0 ? 1 : size))
            return pointer;

        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();

        if (auto* pointer = __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size))
            return pointer;

        throw std::bad_alloc();
    }

    // Every operator delete overload and free end here. They can ignore size and alignment because
    // each block came from __libc_malloc or __libc_memalign, both released by __libc_free.
    void release (void* pointer) noexcept
    {
        noteDeallocation (pointer);
        __libc_free (pointer);
    }
#endif

    // The real lock functions, looked up once; dlsym takes the loader's internal lock,
    // not the interposed one, so the lookup cannot recurse.
    template <typename Function>
    Function realFunction (std::atomic<Function>& cache, const char* name) noexcept
    {
        // Two threads that both see null both look the function up and store the same address.
        auto function = cache.load (std::memory_order_acquire);

        if (function == nullptr)
        {
            // RTLD_NEXT finds the next definition after this one in lookup order, that is, the
            // pthread function these wrappers hide.
            function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
            cache.store (function, std::memory_order_release);
        }

        return function;
    }

    using MutexFunction = int (*) (pthread_mutex_t*);
    std::atomic<MutexFunction> realMutexLock { nullptr };
    std::atomic<MutexFunction> realMutexTryLock { nullptr };
    std::atomic<MutexFunction> realMutexUnlock { nullptr };
}

AllocationCounter::AllocationCounter() noexcept
{
    startCounting (nullptr);
}

AllocationCounter::AllocationCounter (RealtimeObserver& eventObserver) noexcept
{
    startCounting (&eventObserver);
}

// Stops counting even if stop() was never called, so the thread-local flags do not outlive the
// counter.
AllocationCounter::~AllocationCounter()
{
    stop();
}

// The flags are per thread, so this affects only the calling thread; stop must run on the
// constructing thread.
RealtimeUsage AllocationCounter::stop() noexcept
{
    counting = false;
    observer = nullptr;
    return usage;
}

#if ! FERROVEX_SANITIZER_ALLOCATOR
void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    // Counted like the throwing form, but returns null on failure instead of throwing.
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    // Reuses the scalar nothrow form, so an array allocation is counted once.
    return operator new (size, tag);
}

void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }

extern "C"
{
    void* malloc (size_t size) noexcept
    {
        noteAllocation();
        // The size is passed through unchanged, so malloc(0) behaves as the C library's does.
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size) noexcept
    {
        // Counted as one allocation whatever happens to the old block.
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer) noexcept
    {
        release (pointer);
    }

    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* memalign (size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        // Bad alignments return EINVAL before anything is counted. An alignment of 24 fails
        // because 24 & 23 is 16; 16 passes because 16 & 15 is 0.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }
}
#endif

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        // Counted before the real call, so a lock that blocks is already counted and observed
        // while the thread waits.
        noteLock (mutex);
        return realFunction (realMutexLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        noteLock (mutex);
        // Counted whether or not the mutex is obtained.
        return realFunction (realMutexTryLock, "pthread_mutex_trylock") (mutex);
    }

    int pthread_mutex_unlock (pthread_mutex_t* mutex) noexcept
    {
        // Reported before the mutex is actually released.
        noteUnlock (mutex);
        return realFunction (realMutexUnlock, "pthread_mutex_unlock") (mutex);
    }
}
