#pragma once

#include <jni.h>

#include <cstddef>
#include <cstring>

#include "bridge/TextBuffer.h"

// How copyInArgument ended. Only kCopied leaves a text in the destination.
enum class ArgumentCopy {
  kCopied,
  kTooLong,      // kTextBufferSize bytes or more: no room for the terminating zero; nothing copied
  kUnavailable,  // a null array, or elements the VM could not provide; nothing copied
};

// Copies the bytes of a Java byte array into a TextBuffer and terminates them. A zero byte inside
// the array ends the text there. The array is never changed.
ArgumentCopy copyInArgument(JNIEnv* env, jbyteArray array, TextBuffer& destination);

// A new Java array holding the first `length` bytes of `bytes`, or null when the VM cannot make
// one. The array belongs to the VM from then on.
jbyteArray makeResultArray(JNIEnv* env, const char* bytes, std::size_t length);

// A new Java array holding the text in `buffer` up to its terminating zero (no terminator).
template <std::size_t N>
jbyteArray makeResultArray(JNIEnv* env, const char (&buffer)[N]) {
  return makeResultArray(env, buffer, strnlen(buffer, N));
}
