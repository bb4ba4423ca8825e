// The benchmark's allocation counter, preloaded into the JVM (LD_PRELOAD): every malloc, calloc,
// realloc and aligned allocation is counted for the thread that makes it, then handed to the C
// library's own allocator. The benchmark reads its thread's count through the native below.
// glibc only: it names the C library's allocator functions directly.
#include <jni.h>

#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* memalign(std::size_t alignment, std::size_t size);
int posix_memalign(void** out, std::size_t alignment, std::size_t size);
JNIEXPORT jlong JNICALL Java_com_tovarek_bench_MallocCounter_allocations(JNIEnv*, jclass);
}

namespace {

// Initial-exec TLS: a preloaded library has static TLS, and its first use must not allocate.
__attribute__((tls_model("initial-exec"))) thread_local long allocationCount = 0;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* malloc(std::size_t size) {
  ++allocationCount;
  return __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t size) {
  ++allocationCount;
  return __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* pointer, std::size_t size) {
  ++allocationCount;
  return __libc_realloc(pointer, size);
}

__attribute__((visibility("default"))) void* memalign(std::size_t alignment, std::size_t size) {
  ++allocationCount;
  return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) void* aligned_alloc(std::size_t alignment,
                                                           std::size_t size) {
  ++allocationCount;
  return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) int posix_memalign(void** out, std::size_t alignment,
                                                          std::size_t size) {
  ++allocationCount;
  void* pointer = __libc_memalign(alignment, size);
  if (pointer == nullptr) return 12;  // ENOMEM
  *out = pointer;
  return 0;
}

JNIEXPORT jlong JNICALL Java_com_tovarek_bench_MallocCounter_allocations(JNIEnv*, jclass) {
  return allocationCount;
}

}  // extern "C"
