#include "tests/FailingNothrowNew.h"

#include <new>

bool gFailNothrowNew = false;

// Replaces the nothrow form for the whole test program; the ordinary form does the work, so the
// ordinary delete releases what it returns.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (gFailNothrowNew) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
