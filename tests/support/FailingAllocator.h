#pragma once

#include <cstddef>

// A failing allocator for the whole test process: the program that links FailingAllocator.cpp
// defines malloc, calloc, realloc, free and the aligned forms itself, so every library of the
// process (the natives, libcrypto, libstdc++, the dynamic loader) allocates through it. It hands
// the work on to the allocator underneath (glibc's, or the sanitizer's in a sanitized build).
//
// While a window is open on a thread, each allocation that thread asks for is counted, and the
// ones the window's mode names fail (a null pointer, errno ENOMEM). What the window allocated and
// did not free is tracked, so that a call that keeps memory shows. Allocations of other threads,
// and of this thread outside a window or while counting is paused, are neither counted nor failed.
// Operator new and delete are replaced too (through malloc and free), so that the window also
// counts how often anything asked operator new.

enum class FailureMode {
  kNone,         // count only
  kOnly,         // fail the Nth allocation of the window, and no other
  kFromNOnward,  // fail the Nth allocation and every later one
};

// What one window saw.
struct AllocationWindow {
  std::size_t allocations = 0;  // asked for, failed ones included
  std::size_t failed = 0;
  std::size_t kept = 0;          // allocated in the window and not freed when it closed
  std::size_t operatorNews = 0;  // calls of any form of operator new
  bool overflowed = false;       // more live allocations than the tracker holds: `kept` is unsure
};

// Opens a window on the calling thread; `n` counts from 1.
void openAllocationWindow(FailureMode mode, std::size_t n);
// Closes the calling thread's window and says what it saw.
AllocationWindow closeAllocationWindow();

// Pauses the window of the calling thread while it lives: for the tests' own allocations inside
// a call (a fake JNIEnv making a result array), which a VM makes on its own heap.
class PausedAllocationCounting {
 public:
  PausedAllocationCounting();
  ~PausedAllocationCounting();
  PausedAllocationCounting(const PausedAllocationCounting&) = delete;
  PausedAllocationCounting& operator=(const PausedAllocationCounting&) = delete;

 private:
  bool wasCounting_;
};
