/*
 * Puts a counting and failing layer in front of the real allocator. An allocation entry point asks
 * countAndDecideFailure() whether to fail; if not, it calls the allocator underneath and passes
 * the result to tracked(), which remembers it while a window is counting. free() and realloc()
 * take blocks out of that table again. The counters are per thread, but the table of live blocks
 * is shared by the process, so openAllocationWindow() and closeAllocationWindow() both empty it,
 * and the kept count is read from it at closing.
 */
#include "tests/support/FailingAllocator.h"

#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

// The allocator underneath: a sanitizer's interceptors where the program is sanitized (its
// runtime defines them), glibc's own entry points otherwise.
extern "C" {
// These glibc names are not replaced here, so calling them does not lead back into the malloc and
// free defined below.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
// A weak symbol that nothing defines has a null address, which is why the callers compare these
// functions with nullptr before using them.
__attribute__((weak)) void* __interceptor_malloc(std::size_t size);
__attribute__((weak)) void* __interceptor_calloc(std::size_t count, std::size_t size);
__attribute__((weak)) void* __interceptor_realloc(void* block, std::size_t size);
__attribute__((weak)) int __interceptor_posix_memalign(void** block, std::size_t alignment,
                                                       std::size_t size);
__attribute__((weak)) void* __interceptor_aligned_alloc(std::size_t alignment, std::size_t size);
__attribute__((weak)) void* __interceptor_memalign(std::size_t alignment, std::size_t size);
__attribute__((weak)) void __interceptor_free(void* block);
}

namespace {

void* underlyingMalloc(std::size_t size) {
  return __interceptor_malloc != nullptr ? __interceptor_malloc(size) : __libc_malloc(size);
}
void* underlyingCalloc(std::size_t count, std::size_t size) {
  return __interceptor_calloc != nullptr ? __interceptor_calloc(count, size)
                                         : __libc_calloc(count, size);
}
void* underlyingRealloc(void* block, std::size_t size) {
  return __interceptor_realloc != nullptr ? __interceptor_realloc(block, size)
                                          : __libc_realloc(block, size);
}
void* underlyingMemalign(std::size_t alignment, std::size_t size) {
  return __interceptor_memalign != nullptr ? __interceptor_memalign(alignment, size)
                                           : __libc_memalign(alignment, size);
}
void underlyingFree(void* block) {
  if (__interceptor_free != nullptr) {
    __interceptor_free(block);
  } else {
    __libc_free(block);
  }
}

// The window of this thread. Plain data, so that the thread-local storage of the program itself
// needs no allocation and no constructor.
struct Window {
  bool counting;
  FailureMode mode;
  // Counts from 1 and matters only for the two failing modes.
  std::size_t n;
  // The allocation, failure and operator new counts run here while the window is open; kept and
  // overflowed are filled in at closing.
  AllocationWindow seen;
};
thread_local Window tWindow = {false, FailureMode::kNone, 0, {}};

// The blocks that the open window allocated and that are still live: an open-addressing table
// of fixed size, since it cannot allocate. One window is open at a time in the process.
constexpr std::size_t kTrackedSlots = 1u << 14;
// Marks a slot whose block was freed. If A and B both hash to slot 5, B sits in slot 6; setting
// slot 5 back to null on freeing A would end the search for B too early.
void* const kRemoved = reinterpret_cast<void*>(std::uintptr_t{1});
void* gTracked[kTrackedSlots];
std::size_t gLive = 0;
bool gOverflowed = false;

// The shift drops the low four bits, which are zero for blocks aligned to 16, and the mask keeps
// the result between 0 and 16383. Different blocks may share a slot, so callers probe onward from
// it and wrap at the end.
std::size_t slotOf(const void* block) {
  const auto value = reinterpret_cast<std::uintptr_t>(block);
  return static_cast<std::size_t>((value >> 4) * 0x9E3779B97F4A7C15ull) & (kTrackedSlots - 1);
}

void track(void* block) {
  // At most 8192 of the 16384 slots hold live blocks, so the loop below finds a null or removed
  // slot to reuse. A block beyond that limit is left out, and the flag stays set until the table
  // is cleared.
  if (gLive >= kTrackedSlots / 2) {
    gOverflowed = true;
    return;
  }
  for (std::size_t slot = slotOf(block);; slot = (slot + 1) & (kTrackedSlots - 1)) {
    if (gTracked[slot] == nullptr || gTracked[slot] == kRemoved) {
      gTracked[slot] = block;
      ++gLive;
      return;
    }
  }
}

// Forgets the block if the window tracks it; whether it did.
bool untrack(const void* block) {
  // The quick way out for frees made while nothing is tracked.
  if (gLive == 0 || block == nullptr) return false;
  for (std::size_t slot = slotOf(block); gTracked[slot] != nullptr;
       slot = (slot + 1) & (kTrackedSlots - 1)) {
    if (gTracked[slot] == block) {
      gTracked[slot] = kRemoved;
      --gLive;
      return true;
    }
  }
  return false;
}

void clearTracked() {
  for (void*& slot : gTracked) slot = nullptr;
  gLive = 0;
  gOverflowed = false;
}

// Counts one allocation of the open window; whether it is to fail.
bool countAndDecideFailure() {
  Window& window = tWindow;
  if (!window.counting) return false;
  // Failed requests use up a number too. With n = 3, kOnly fails the third request and lets the
  // fourth through, while kFromNOnward fails both.
  const std::size_t number = ++window.seen.allocations;
  const bool fail = (window.mode == FailureMode::kOnly && number == window.n) ||
                    (window.mode == FailureMode::kFromNOnward && number >= window.n);
  if (fail) ++window.seen.failed;
  return fail;
}

// Passes the block through unchanged, so callers can wrap the allocation in it; a null result is
// not entered.
void* tracked(void* block) {
  if (block != nullptr && tWindow.counting) track(block);
  return block;
}

void* failed() {
  errno = ENOMEM;
  return nullptr;
}

void noteOperatorNew() {
  if (tWindow.counting) ++tWindow.seen.operatorNews;
}

}  // namespace

void openAllocationWindow(FailureMode mode, std::size_t n) {
  // Starts from an empty table and zeroed counts, so blocks left from an earlier window do not
  // count as kept in this one.
  clearTracked();
  tWindow = {true, mode, n, {}};
}

AllocationWindow closeAllocationWindow() {
  // Counting stops first, then the table is read before it is cleared. Blocks still live stay
  // valid and can be freed later as usual.
  tWindow.counting = false;
  AllocationWindow seen = tWindow.seen;
  seen.kept = gLive;
  seen.overflowed = gOverflowed;
  clearTracked();
  return seen;
}

// Saves the earlier state instead of assuming true, so pauses can nest and one made outside a
// window does not start counting. It must end before the window closes, since the destructor puts
// the saved state back.
PausedAllocationCounting::PausedAllocationCounting() : wasCounting_(tWindow.counting) {
  tWindow.counting = false;
}

PausedAllocationCounting::~PausedAllocationCounting() {
  tWindow.counting = wasCounting_;
}

extern "C" {

void* malloc(std::size_t size) {
  if (countAndDecideFailure()) return failed();
  return tracked(underlyingMalloc(size));
}

void* calloc(std::size_t count, std::size_t size) {
  if (countAndDecideFailure()) return failed();
  return tracked(underlyingCalloc(count, size));
}

// A block that grows or shrinks stays what it was: tracked when the window made it, not when it
// comes from before the window.
void* realloc(void* block, std::size_t size) {
  // Goes through malloc, which does the counting, so the request is counted once.
  if (block == nullptr) return malloc(size);
  // Not counted as an allocation, so the window cannot make it fail.
  if (size == 0) {
    untrack(block);
    return underlyingRealloc(block, size);
  }
  if (countAndDecideFailure()) return failed();
  void* moved = underlyingRealloc(block, size);
  // On failure the old block is still valid and stays tracked. On success the entry moves to the
  // new address, even while counting is paused, because track() does not look at the window.
  if (moved != nullptr && untrack(block)) track(moved);
  return moved;
}

void* memalign(std::size_t alignment, std::size_t size) {
  if (countAndDecideFailure()) return failed();
  return tracked(underlyingMemalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  if (countAndDecideFailure()) return failed();
  if (__interceptor_aligned_alloc != nullptr) {
    return tracked(__interceptor_aligned_alloc(alignment, size));
  }
  return tracked(__libc_memalign(alignment, size));
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  // Bad arguments are refused before counting and use up no number: an alignment of 24 gives 24 &
  // 23 = 16, hence EINVAL. Errors are returned here, not put in errno.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (countAndDecideFailure()) return ENOMEM;
  if (__interceptor_posix_memalign != nullptr) {
    const int error = __interceptor_posix_memalign(block, alignment, size);
    if (error == 0) tracked(*block);
    return error;
  }
  void* made = __libc_memalign(alignment, size);
  if (made == nullptr) return ENOMEM;
  *block = tracked(made);
  return 0;
}

void free(void* block) {
  // Comes before the real free, after which the same address may be handed out again. It does not
  // depend on counting, so a block freed during a pause is no longer kept.
  untrack(block);
  underlyingFree(block);
}

}  // extern "C"

// Operator new through malloc, so that its failures are the window's; counted apart as well.
void* operator new(std::size_t size) {
  // Noted before malloc, so a failed request counts as well. One successful new adds one to
  // operatorNews and one to allocations.
  noteOperatorNew();
  // Asks for at least one byte, since malloc(0) may return null and that would look like a
  // failure.
  void* block = std::malloc(size != 0 ? size : 1);
  // In libstdc++ the throw itself takes memory for the exception from malloc, so an open window
  // counts one more allocation; if that fails too, the runtime falls back on its emergency pool.
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) {
  noteOperatorNew();
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  noteOperatorNew();
  // Failure reaches the caller as null instead of an exception.
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  noteOperatorNew();
  return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
