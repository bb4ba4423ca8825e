#pragma once

// What the files of the Linux backend share: buffers from malloc, and system calls retried when
// a signal interrupts them.
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace daskorn {

// Releases what std::malloc gave: the buffers of the backend come from malloc, never from
// operator new, so that a failed allocation is a null pointer and nothing else.
struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};
template <typename T>
using MallocBuffer = std::unique_ptr<T[], FreeDeleter>;

template <typename T>
MallocBuffer<T> allocateBuffer(std::size_t count) {
  return MallocBuffer<T>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

// The result of the call, made again for as long as it fails with EINTR.
template <typename Call>
auto retryOnInterrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace daskorn
