#pragma once

#include <jni.h>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A JNIEnv of the tests' own. Only the byte-array functions a bridge may use and ExceptionCheck
// are filled in; any other JNI call reaches a null slot and crashes the test. Every call is
// recorded. GetByteArrayRegion and SetByteArrayRegion outside the array stop the test (a VM would
// throw). GetByteArrayElements hands out a fresh heap copy, so an element buffer that is never
// released shows up as a leak and one released with a mode other than JNI_ABORT is counted.
class FakeJni {
 public:
  struct Call {
    std::string function;
    jbyteArray array = nullptr;
    jint mode = 0;     // ReleaseByteArrayElements
    jsize start = 0;   // GetByteArrayRegion, SetByteArrayRegion
    jsize length = 0;  // NewByteArray, Get/SetByteArrayRegion, GetArrayLength (its answer)
  };

  FakeJni();
  FakeJni(const FakeJni&) = delete;
  FakeJni& operator=(const FakeJni&) = delete;
  ~FakeJni();

  JNIEnv* env() { return &holder_.env; }

  // A Java byte array owned by this fake, holding `bytes`.
  jbyteArray array(std::string_view bytes);
  // The bytes an array holds now.
  std::string bytesOf(jbyteArray array) const;

  // Failure injection.
  // The VM fails to hand out the elements: GetByteArrayElements returns null, and
  // GetByteArrayRegion copies nothing and leaves an exception pending.
  bool failElements = false;
  bool failNewArray = false;  // NewByteArray returns null

  std::vector<Call> calls() const;
  std::vector<std::string> functionNames() const;
  // Element buffers handed out and not yet released.
  int outstandingElements() const;
  // Releases with a mode other than JNI_ABORT.
  int releasesWithoutAbort() const;
  // Arrays made by NewByteArray, in order.
  std::vector<jbyteArray> newArrays() const;

 private:
  struct Holder {
    JNIEnv env;
    FakeJni* owner;
  };
  struct FakeArray {
    std::vector<jbyte> bytes;
  };

  static FakeJni& of(JNIEnv* env);
  FakeArray& arrayOf(jbyteArray array);
  void record(Call call);

  static jsize JNICALL getArrayLength(JNIEnv* env, jarray array);
  static jbyte* JNICALL getByteArrayElements(JNIEnv* env, jbyteArray array, jboolean* isCopy);
  static void JNICALL getByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                         jbyte* bytes);
  static jboolean JNICALL exceptionCheck(JNIEnv* env);
  static void JNICALL releaseByteArrayElements(JNIEnv* env, jbyteArray array, jbyte* elements,
                                               jint mode);
  static jbyteArray JNICALL newByteArray(JNIEnv* env, jsize length);
  static void JNICALL setByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                         const jbyte* bytes);

  JNINativeInterface_ table_{};
  Holder holder_{};
  mutable std::mutex mutex_;
  std::deque<FakeArray> arrays_;  // stable addresses: a jbyteArray is a FakeArray*
  std::vector<jbyteArray> newArrays_;
  std::vector<Call> calls_;
  int outstanding_ = 0;
  bool exceptionPending_ = false;
};
