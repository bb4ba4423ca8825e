#pragma once

#include <jni.h>

#include <cstddef>
#include <cstring>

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
// may have written up to the array's length.
ArgumentCopy copyInArgument(JNIEnv* env, jbyteArray array, TextBuffer& destination,
                            std::size_t* written = nullptr);

// A new Java array holding the first `length` bytes of `bytes`, or null when the VM cannot make
// one. The array belongs to the VM from then on.
jbyteArray makeResultArray(JNIEnv* env, const char* bytes, std::size_t length);

}  // namespace bridge
