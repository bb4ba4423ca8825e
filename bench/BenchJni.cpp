#include "bench/BenchJni.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/Compiler.h"
#include "tolvane/cpu/CpuFeatures.h"

#if NATIVES_X86_KERNELS
#include <immintrin.h>
#endif

namespace {

[[noreturn]] void contractBroken(const char* what) {
  std::fprintf(stderr, "BenchJni: %s\n", what);
  std::abort();
}

// The copies of GetByteArrayRegion and SetByteArrayRegion. A VM copies with its own system's
// memmove: glibc's on Linux, Microsoft's on Windows. Under Wine this program's C library is Wine's,
// whose memcpy takes up to twice the time of glibc's (the memcpy rows of tools/bench-windows), a
// part of no native. So where glibc is not the C library, on x86-64 with AVX2, the driver copies
// with code of its own, which takes longer than glibc's memcpy (benchDriverCopy, under Wine and on
// Linux): the Windows figure errs on the slow side. Elsewhere with memcpy.
#if NATIVES_X86_KERNELS && !NATIVES_GLIBC
__attribute__((target("avx2"))) void copyWithAvx2(unsigned char* to, const unsigned char* from,
                                                  std::size_t size) {
  if (size >= 32) {
    std::size_t i = 0;
    // Four loads, then their four stores: the loads of a step wait for no store of it.
    for (; i + 128 <= size; i += 128) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 32));
      const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 64));
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 96));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), a);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 32), b);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 64), c);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 96), d);
    }
    for (; i + 32 <= size; i += 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
    }
    if (i < size) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + size - 32),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + size - 32)));
    }
  } else if (size >= 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + size - 16), last);
  } else if (size >= 8) {
    std::uint64_t first;
    std::uint64_t last;
    __builtin_memcpy(&first, from, 8);
    __builtin_memcpy(&last, from + size - 8, 8);
    __builtin_memcpy(to, &first, 8);
    __builtin_memcpy(to + size - 8, &last, 8);
  } else {
    for (std::size_t k = 0; k < size; ++k) to[k] = from[k];
  }
}
#endif

bool within(jsize start, jsize length, jsize size) {
  return start >= 0 && length >= 0 && start <= size && length <= size - start;
}

}  // namespace

void BenchJni::copyBytes(void* to, const void* from, std::size_t size) {
#if NATIVES_X86_KERNELS && !NATIVES_GLIBC
  if (tolvane::cpuHas(tolvane::CpuFeature::kAvx2)) {
    copyWithAvx2(static_cast<unsigned char*>(to), static_cast<const unsigned char*>(from), size);
    return;
  }
#endif
  std::memcpy(to, from, size);
}

BenchJni::BenchJni() {
  table_.GetArrayLength = &getArrayLength;
  table_.GetByteArrayRegion = &getByteArrayRegion;
  table_.ExceptionCheck = &exceptionCheck;
  table_.NewByteArray = &newByteArray;
  table_.SetByteArrayRegion = &setByteArrayRegion;
  holder_.env.functions = &table_;
  holder_.owner = this;
  for (auto& argument : arguments_) argument = std::make_unique<Array>();
  for (auto& result : results_) result = std::make_unique<Array>();
}

BenchJni& BenchJni::of(JNIEnv* env) {
  return *reinterpret_cast<Holder*>(env)->owner;
}

BenchJni::Array& BenchJni::arrayOf(jbyteArray array) {
  if (array == nullptr) contractBroken("a call on a null array");
  return *reinterpret_cast<Array*>(array);
}

jbyteArray BenchJni::array(std::string_view bytes) {
  if (argumentsMade_ == kArguments || bytes.size() > kCapacity) contractBroken("too many bytes");
  Array& made = *arguments_[argumentsMade_++];
  made.length = static_cast<jsize>(bytes.size());
  if (!bytes.empty()) std::memcpy(made.bytes, bytes.data(), bytes.size());
  return reinterpret_cast<jbyteArray>(&made);
}

std::string BenchJni::bytesOf(jbyteArray array) const {
  const Array& held = arrayOf(array);
  return std::string(reinterpret_cast<const char*>(held.bytes),
                     static_cast<std::size_t>(held.length));
}

jsize JNICALL BenchJni::getArrayLength(JNIEnv*, jarray array) {
  return arrayOf(reinterpret_cast<jbyteArray>(array)).length;
}

void JNICALL BenchJni::getByteArrayRegion(JNIEnv*, jbyteArray array, jsize start, jsize length,
                                          jbyte* bytes) {
  const Array& source = arrayOf(array);
  if (!within(start, length, source.length)) contractBroken("GetByteArrayRegion outside");
  if (length > 0) copyBytes(bytes, source.bytes + start, static_cast<std::size_t>(length));
}

jboolean JNICALL BenchJni::exceptionCheck(JNIEnv*) {
  return JNI_FALSE;
}

jbyteArray JNICALL BenchJni::newByteArray(JNIEnv* env, jsize length) {
  BenchJni& self = of(env);
  if (length < 0 || static_cast<std::size_t>(length) > kCapacity) contractBroken("NewByteArray");
  Array& made = *self.results_[self.nextResult_];
  self.nextResult_ = (self.nextResult_ + 1) % kResults;
  made.length = length;
  return reinterpret_cast<jbyteArray>(&made);
}

void JNICALL BenchJni::setByteArrayRegion(JNIEnv*, jbyteArray array, jsize start, jsize length,
                                          const jbyte* bytes) {
  Array& target = arrayOf(array);
  if (!within(start, length, target.length)) contractBroken("SetByteArrayRegion outside");
  if (length > 0) copyBytes(target.bytes + start, bytes, static_cast<std::size_t>(length));
}
