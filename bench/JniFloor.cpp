// The JNI calls of the native to64frombits with no work between them, for the JVM benchmark:
// what remains when the encoding itself costs nothing.
#include <jni.h>

#include <cstring>

extern "C" {
JNIEXPORT jbyteArray JNICALL Java_com_tovarek_bench_JniFloor_callsOfTo64frombits(JNIEnv* env,
                                                                                 jclass,
                                                                                 jbyteArray bits);
}

namespace {
constexpr jsize kBufferSize = 1024;
}

extern "C" JNIEXPORT jbyteArray JNICALL
Java_com_tovarek_bench_JniFloor_callsOfTo64frombits(JNIEnv* env, jclass, jbyteArray bits) {
  if (bits == nullptr) return nullptr;
  const jsize length = env->GetArrayLength(bits);
  if (length < 0 || length >= kBufferSize) return nullptr;
  char in[kBufferSize];
  env->GetByteArrayRegion(bits, 0, length, reinterpret_cast<jbyte*>(in));
  if (env->ExceptionCheck() != JNI_FALSE) return nullptr;
  // As many bytes as the encoding has; which bytes does not matter.
  const jsize size = (length + 2) / 3 * 4;
  char out[kBufferSize / 3 * 4 + 4];
  std::memset(out, '.', static_cast<std::size_t>(size));
  jbyteArray result = env->NewByteArray(size);
  if (result == nullptr) return nullptr;
  env->SetByteArrayRegion(result, 0, size, reinterpret_cast<const jbyte*>(out));
  return result;
}
