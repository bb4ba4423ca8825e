#pragma once

// The frame of a Tolvane native, in three steps that each native spells out: copy the arguments
// in as texts, run one operation on a LoginCipher made for the call, make the result of the
// output texts. Every buffer is a SecretBuffer of the native's own, wiped as the native returns,
// on every path: arguments and results hold passwords and key material.

#include <jni.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "bridge/ByteArrayBridge.h"
#include "bridge/Compiler.h"
#include "tolvane/LoginCipher.h"
#include "tolvane/secret/SecretBuffer.h"
#include "tolvane/text/TextLength.h"

namespace tolvane {

// Copies a Java byte array into `text`. The text ends at the array's end or at its first zero
// byte; the wipe covers every byte the copy wrote, a failed copy's too. False unless it was
// copied.
NATIVES_ALWAYS_INLINE bool copyArgument(JNIEnv* env, jbyteArray array, SecretText& text) {
  std::size_t written = 0;
  const bridge::ArgumentCopy copy = bridge::copyInArgument(env, array, text.bytes, &written);
  text.holdsBytes(written);
  if (copy != bridge::ArgumentCopy::kCopied) return false;
  // `written` counts the terminator that the copy put after the array's bytes.
  text.setLength(textLength(text.bytes, written - 1));
  return true;
}

// Runs `operation` (LoginCipher& -> int) on a LoginCipher made for this call in storage from
// std::malloc, and destroys it, through its virtual destructor, before the native makes its
// result. No operator new is involved, so a failed allocation is a null pointer and nothing else:
// the operation needs nothing of the instance, and runs on a local instance instead.
template <typename Operation>
NATIVES_ALWAYS_INLINE int runOnLoginCipher(Operation&& operation) {
  void* storage = std::malloc(sizeof(LoginCipher));
  if (storage == nullptr) {
    LoginCipher local;
    return operation(local);
  }
  const std::unique_ptr<LoginCipher> cipher(::new (storage) LoginCipher);
  return operation(*cipher);
}

// A new Java array of the text (its length known, no terminator); the empty text gives an array
// of length 0. Null when the VM makes none.
template <std::size_t N>
NATIVES_ALWAYS_INLINE jbyteArray makeTextArray(JNIEnv* env, const SecretBuffer<N>& text) {
  return bridge::makeResultArray(env, text.bytes, text.length());
}

// A new Java array of the texts joined with one blank between neighbours. Null when the VM makes
// none; never for want of room, which the joined buffer has for any texts.
template <typename... Texts>
jbyteArray makeJoinedArray(JNIEnv* env, const SecretText& first, const Texts&... rest) {
  SecretBuffer<(1 + sizeof...(rest)) * kTextBufferSize> joined;
  std::size_t length = first.length();
  std::memcpy(joined.bytes, first.bytes, length);
  for (const SecretText* text : {&rest...}) {
    joined.bytes[length] = ' ';
    std::memcpy(joined.bytes + length + 1, text->bytes, text->length());
    length += 1 + text->length();
  }
  joined.setLength(length);
  return bridge::makeResultArray(env, joined.bytes, length);
}

}  // namespace tolvane
