/*
 * The replaced forms of new go through the helpers below, which raise one shared counter before
 * they ask the C heap for memory, so a failed request counts too. Nothing here resets the counter:
 * a caller reads it before and after the measured code, turns the flag on in between and takes the
 * difference. The flag is global, so allocations by other threads count as well.
 */
#pragma once
// Counts the heap allocations made through the global operator new while
// g_counting is on. It replaces the global allocation operators, so include it
// from exactly one source file of a benchmark program.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

inline std::atomic<bool> g_counting{false};
inline std::atomic<long long> g_allocations{0};

// A debugger can break here to see who allocates while counting.
extern "C" __attribute__((noinline)) inline void BenchCountedAllocation() { asm volatile(""); }

namespace allocation_counter {
inline void* Allocate(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) {
        // Relaxed order is enough, since the counter is a plain tally that guards no other data.
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        BenchCountedAllocation();
    }
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
inline void* AllocateAligned(std::size_t n, std::align_val_t a) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        BenchCountedAllocation();
    }
    const std::size_t align = static_cast<std::size_t>(a);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc requires: 40 bytes
    // at alignment 32 become 64.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
inline void* AllocateNoThrow(std::size_t n) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
}  // namespace allocation_counter

void* operator new(std::size_t n) { return allocation_counter::Allocate(n); }
void* operator new[](std::size_t n) { return allocation_counter::Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocation_counter::AllocateNoThrow(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocation_counter::AllocateNoThrow(n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocation_counter::AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocation_counter::AllocateAligned(n, a); }
// Plain free suits every form of delete, because both malloc and aligned_alloc memory may go to
// it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
