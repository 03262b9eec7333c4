#pragma once
// Counts heap allocations made through operator new, for benchmarks that report allocations per frame
// or per step. Include it in exactly one source file of a benchmark binary: it replaces the global
// operator new and delete of that binary.

#include <atomic>
#include <cstdlib>
#include <new>

namespace sluice::bench {
inline std::atomic<long long> g_allocations{0};
// Allocations made through operator new since the program started.
inline long long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace sluice::bench

// Kept out of line so the optimiser never pairs an inlined malloc with a delete it cannot see.
[[gnu::noinline]] void* operator new(std::size_t n) {
  sluice::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
