#pragma once

#include <jni.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A JNIEnv for timing natives: the byte-array functions that the natives call (GetArrayLength,
// GetByteArrayRegion, ExceptionCheck, NewByteArray, SetByteArrayRegion) on arrays made once, with
// no allocation, lock or record per call, as a VM's arrays cost little more than their copies.
// The tests' FakeJni records every call and allocates each array it makes, four to five blocks a
// native call: under Wine, whose heap costs several times glibc's, that outweighed most natives.
// Every other JNI function is a null slot, and a copy outside an array stops the program.
class BenchJni {
 public:
  // The most bytes an array holds: the longest argument or result of the benchmarks.
  static constexpr std::size_t kCapacity = 8192;

  BenchJni();
  BenchJni(const BenchJni&) = delete;
  BenchJni& operator=(const BenchJni&) = delete;

  JNIEnv* env() { return &holder_.env; }

  // The copy of GetByteArrayRegion and SetByteArrayRegion: glibc's memcpy where it is the C
  // library; elsewhere code of the driver's own on x86-64 with AVX2, else memcpy.
  static void copyBytes(void* to, const void* from, std::size_t size);

  // An argument array holding `bytes`; at most kArguments of them.
  jbyteArray array(std::string_view bytes);
  std::string bytesOf(jbyteArray array) const;

 private:
  static constexpr std::size_t kArguments = 4;
  // NewByteArray hands these out in turn: a native makes one result array a call.
  static constexpr std::size_t kResults = 2;

  struct Array {
    jsize length = 0;
    jbyte bytes[kCapacity];
  };
  struct Holder {
    JNIEnv env;
    BenchJni* owner;
  };

  static BenchJni& of(JNIEnv* env);
  static Array& arrayOf(jbyteArray array);

  static jsize JNICALL getArrayLength(JNIEnv* env, jarray array);
  static void JNICALL getByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                         jbyte* bytes);
  static jboolean JNICALL exceptionCheck(JNIEnv* env);
  static jbyteArray JNICALL newByteArray(JNIEnv* env, jsize length);
  static void JNICALL setByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                         const jbyte* bytes);

  JNINativeInterface_ table_{};
  Holder holder_{};
  std::array<std::unique_ptr<Array>, kArguments> arguments_;
  std::array<std::unique_ptr<Array>, kResults> results_;
  std::size_t argumentsMade_ = 0;
  std::size_t nextResult_ = 0;
};
