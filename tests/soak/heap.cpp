/*
 * Tells how many bytes the process has on the heap. Under a sanitizer, which has an allocator of
 * its own, the sanitizer's runtime is asked. Otherwise the functions below take the place of the C
 * library's, pass each call on to its __libc_ counterpart and keep one running sum, which
 * heapInUse reads.
 */
#include "tests/soak/heap.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SORVAN_SANITIZER_OWNS_HEAP
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SORVAN_SANITIZER_OWNS_HEAP
#endif
#endif

#ifdef SORVAN_SANITIZER_OWNS_HEAP

extern "C" size_t __sanitizer_get_current_allocated_bytes();

int64_t sorvan::test::heapInUse() { return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes()); }

#else

// mallinfo2() takes the freed blocks in each thread's cache for used ones, and they can amount to more than the growth
// that is looked for. So the allocator's entrances are replaced by ones that count.
namespace {

// Has to be ready without any code being run, since other initializers allocate before this file's
// would have their turn.
constinit std::atomic<int64_t> bytesInUse = 0;

// Counts the usable size, not the requested one, because free is given no size and must subtract
// the same amount. A null block has size 0, so a failed allocation changes nothing.
void* counted(void* block) {
  bytesInUse.fetch_add(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
  return block;
}

void* uncounted(void* block) {
  bytesInUse.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
  return block;
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) noexcept { return counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) noexcept { return counted(__libc_calloc(count, size)); }
void* realloc(void* block, size_t size) noexcept { return counted(__libc_realloc(uncounted(block), size)); }
void* memalign(size_t alignment, size_t size) noexcept { return counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }
// The size can be read only while the block still exists, so it is subtracted before the block is
// released.
void free(void* block) noexcept { __libc_free(uncounted(block)); }

int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
  *block = memalign(alignment, size);
  return *block != nullptr ? 0 : ENOMEM;
}
}
#pragma GCC visibility pop

int64_t sorvan::test::heapInUse() { return bytesInUse; }

#endif
