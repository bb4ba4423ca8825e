// The JNI calls of the native to64frombits with no work between them, for the JVM benchmark:
// what remains when the encoding itself costs nothing. Then the same calls with the native's
// parts added one at a time, each row to the one before: the real encoding, the LoginCipher's
// allocation, the wipes, the text length. Neighbouring rows, timed in the same rounds, measure
// each part; the last one is the native's work without its call structure.
#include <jni.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "tolvane/LoginCipher.h"
#include "tolvane/codec/Base64Codec.h"
#include "tolvane/secret/Wipe.h"
#include "tolvane/text/TextLength.h"

extern "C" {
JNIEXPORT jbyteArray JNICALL Java_com_tovarek_bench_JniFloor_callsOfTo64frombits(JNIEnv* env,
                                                                                 jclass,
                                                                                 jbyteArray bits);
JNIEXPORT jbyteArray JNICALL Java_com_tovarek_bench_JniFloor_withEncode64(JNIEnv* env, jclass,
                                                                          jbyteArray bits);
JNIEXPORT jbyteArray JNICALL Java_com_tovarek_bench_JniFloor_withCipherAllocation(JNIEnv* env,
                                                                                  jclass,
                                                                                  jbyteArray bits);
JNIEXPORT jbyteArray JNICALL Java_com_tovarek_bench_JniFloor_withWipes(JNIEnv* env, jclass,
                                                                       jbyteArray bits);
JNIEXPORT jbyteArray JNICALL Java_com_tovarek_bench_JniFloor_withTextLength(JNIEnv* env, jclass,
                                                                            jbyteArray bits);
}

namespace {
constexpr jsize kBufferSize = 1024;
constexpr std::size_t kOutSize = tolvane::encodedLength(kBufferSize - 1) + 1;

// The parts of the native beyond its JNI calls; each row has the ones before it too.
enum class Parts { kNone, kEncode64, kCipherAllocation, kWipes, kTextLength };

template <Parts parts>
jbyteArray callsOfTo64frombits(JNIEnv* env, jbyteArray bits) {
  if (bits == nullptr) return nullptr;
  const jsize length = env->GetArrayLength(bits);
  if (length < 0 || length >= kBufferSize) return nullptr;
  char in[kBufferSize];
  env->GetByteArrayRegion(bits, 0, length, reinterpret_cast<jbyte*>(in));
  if (env->ExceptionCheck() != JNI_FALSE) return nullptr;
  std::size_t count = static_cast<std::size_t>(length);
  // The copy's terminator, which the native's argument wipe covers.
  if constexpr (parts >= Parts::kWipes) in[count] = '\0';
  if constexpr (parts >= Parts::kTextLength) count = tolvane::textLength(in, count);
  char out[kOutSize];
  std::size_t size = tolvane::encodedLength(count);
  if constexpr (parts == Parts::kNone) {
    // As many bytes as the encoding has; which bytes does not matter.
    std::memset(out, '.', size);
  } else {
    // The storage of the call's LoginCipher; not placed, which would link all of its operations.
    void* cipher = nullptr;
    if constexpr (parts >= Parts::kCipherAllocation)
      cipher = std::malloc(sizeof(tolvane::LoginCipher));
    const std::optional<std::size_t> encoded =
        tolvane::encode64(reinterpret_cast<const unsigned char*>(in), count, out, kOutSize);
    std::free(cipher);
    if (!encoded) return nullptr;
    size = *encoded;
  }
  jbyteArray result = env->NewByteArray(static_cast<jsize>(size));
  if (result != nullptr) {
    env->SetByteArrayRegion(result, 0, static_cast<jsize>(size),
                            reinterpret_cast<const jbyte*>(out));
  }
  if constexpr (parts >= Parts::kWipes) {
    // The native's extents: the argument's bytes and terminator, the encoding and its terminator.
    tolvane::wipeBytes(in, static_cast<std::size_t>(length) + 1);
    tolvane::wipeBytes(out, size + 1);
  }
  return result;
}
}  // namespace

extern "C" JNIEXPORT jbyteArray JNICALL
Java_com_tovarek_bench_JniFloor_callsOfTo64frombits(JNIEnv* env, jclass, jbyteArray bits) {
  return callsOfTo64frombits<Parts::kNone>(env, bits);
}

extern "C" JNIEXPORT jbyteArray JNICALL
Java_com_tovarek_bench_JniFloor_withEncode64(JNIEnv* env, jclass, jbyteArray bits) {
  return callsOfTo64frombits<Parts::kEncode64>(env, bits);
}

extern "C" JNIEXPORT jbyteArray JNICALL
Java_com_tovarek_bench_JniFloor_withCipherAllocation(JNIEnv* env, jclass, jbyteArray bits) {
  return callsOfTo64frombits<Parts::kCipherAllocation>(env, bits);
}

extern "C" JNIEXPORT jbyteArray JNICALL Java_com_tovarek_bench_JniFloor_withWipes(JNIEnv* env,
                                                                                  jclass,
                                                                                  jbyteArray bits) {
  return callsOfTo64frombits<Parts::kWipes>(env, bits);
}

extern "C" JNIEXPORT jbyteArray JNICALL
Java_com_tovarek_bench_JniFloor_withTextLength(JNIEnv* env, jclass, jbyteArray bits) {
  return callsOfTo64frombits<Parts::kTextLength>(env, bits);
}
