#pragma once

#include <jni.h>

#include <cstddef>
#include <limits>

#include "bridge/Compiler.h"
#include "bridge/TextBuffer.h"

namespace bridge {

// How copyInArgument ended. Only kCopied leaves a text in the destination.
enum class ArgumentCopy {
  kCopied,
  kTooLong,      // kTextBufferSize bytes or more: no room for the terminating zero; nothing copied
  kUnavailable,  // a null array, or a copy that the VM failed (an exception pending)
};

// Copies the bytes of a Java byte array into a TextBuffer with GetByteArrayRegion and terminates
// them. A zero byte inside the array ends the text there. The array is never changed. Only the
// bytes copied and the terminator are written (the rest of the buffer is not touched); their
// number goes to `written` when given, so that the caller can wipe exactly those. A failed copy
// may have written up to the array's length. Inline, as the frame of a native is: a call of its own
// costs as much as the rest of the copy of a short text.
NATIVES_ALWAYS_INLINE ArgumentCopy copyInArgument(JNIEnv* env, jbyteArray array,
                                                  TextBuffer& destination,
                                                  std::size_t* written = nullptr) {
  if (array == nullptr) return ArgumentCopy::kUnavailable;
  const jsize length = env->GetArrayLength(array);
  if (length < 0) return ArgumentCopy::kUnavailable;
  if (static_cast<std::size_t>(length) >= kTextBufferSize) return ArgumentCopy::kTooLong;

  // One copy, straight into the caller's buffer: no element copy of the VM's is made, so none is
  // left behind in memory that the VM frees without clearing.
  env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(destination));
  if (written != nullptr) *written = static_cast<std::size_t>(length);
  if (env->ExceptionCheck() != JNI_FALSE) return ArgumentCopy::kUnavailable;
  destination[length] = '\0';
  if (written != nullptr) *written = static_cast<std::size_t>(length) + 1;
  return ArgumentCopy::kCopied;
}

// A new Java array holding the first `length` bytes of `bytes`, or null when the VM cannot make
// one. The array belongs to the VM from then on.
NATIVES_ALWAYS_INLINE jbyteArray makeResultArray(JNIEnv* env, const char* bytes,
                                                 std::size_t length) {
  if (length > static_cast<std::size_t>(std::numeric_limits<jsize>::max())) return nullptr;
  const auto size = static_cast<jsize>(length);
  jbyteArray array = env->NewByteArray(size);
  if (array == nullptr) return nullptr;
  env->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(bytes));
  return array;
}

}  // namespace bridge
