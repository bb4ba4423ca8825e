#pragma once

#include <jni.h>

// Owns the elements of a Java byte array from GetByteArrayElements and hands them back with
// JNI_ABORT on every path: nothing is ever written back, so the Java array never changes.
class ScopedByteArrayElements {
 public:
  ScopedByteArrayElements(JNIEnv* env, jbyteArray array)
      : env_(env), array_(array), elements_(env->GetByteArrayElements(array, nullptr)) {}
  ~ScopedByteArrayElements() {
    if (elements_ != nullptr) env_->ReleaseByteArrayElements(array_, elements_, JNI_ABORT);
  }
  ScopedByteArrayElements(const ScopedByteArrayElements&) = delete;
  ScopedByteArrayElements& operator=(const ScopedByteArrayElements&) = delete;

  // Null when the VM could not provide the elements.
  const jbyte* get() const { return elements_; }

 private:
  JNIEnv* env_;
  jbyteArray array_;
  jbyte* elements_;
};
