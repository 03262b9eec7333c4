// Box2D's allocator. Box2D sends every allocation of its own through b2Alloc_Default and
// b2Free_Default; defining them here replaces Debian's (plain malloc and free) for the whole process,
// the way Box2D expects an application to supply its allocator, since the prebuilt library cannot be
// rebuilt with user settings.
//
// Why: b2World::Step takes its per-step arrays (islands, contact constraints) from a 100 KB stack
// and falls back to the heap beyond it, which a scene of a thousand droplets does every step. Freed
// blocks are kept here by power-of-two size class and handed out again, so a steady scene allocates
// nothing from the system per step. Memory is bounded by the largest working set seen.
//
// Under AddressSanitizer the blocks go straight to malloc and free so it still sees every misuse.

#include <box2d/b2_settings.h>

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define SLUICE_BOX2D_PASSTHROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SLUICE_BOX2D_PASSTHROUGH 1
#endif
#endif

namespace {

#ifndef SLUICE_BOX2D_PASSTHROUGH
constexpr int kClasses = 40;
constexpr size_t kHeader = 16;  // keeps blocks 16-byte aligned; holds the size class

// A block: [size class (int) | next free block (pointer) | Box2D's bytes...]
std::mutex g_lock;
char* g_free[kClasses] = {};

char*& NextOf(char* raw) { return *reinterpret_cast<char**>(raw + 8); }

int ClassOf(size_t bytes) {
  int c = 4;  // 16 bytes at least
  while ((size_t{1} << c) < bytes && c < kClasses - 1) ++c;
  return c;
}
#endif

}  // namespace

void* b2Alloc_Default(int32 size) {
#ifdef SLUICE_BOX2D_PASSTHROUGH
  return std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
#else
  const int c = ClassOf(static_cast<size_t>(size > 0 ? size : 1) + kHeader);
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (char* raw = g_free[c]) {
      g_free[c] = NextOf(raw);
      return raw + kHeader;
    }
  }
  void* raw = std::malloc(size_t{1} << c);
  if (!raw) throw std::bad_alloc();
  *static_cast<int*>(raw) = c;
  return static_cast<char*>(raw) + kHeader;
#endif
}

void b2Free_Default(void* mem) {
#ifdef SLUICE_BOX2D_PASSTHROUGH
  std::free(mem);
#else
  if (!mem) return;
  char* raw = static_cast<char*>(mem) - kHeader;
  const int c = *reinterpret_cast<int*>(raw);
  std::lock_guard<std::mutex> lock(g_lock);
  NextOf(raw) = g_free[c];
  g_free[c] = raw;
#endif
}
