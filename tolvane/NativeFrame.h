#pragma once

#include <jni.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

#include "bridge/ByteArrayBridge.h"
#include "bridge/Compiler.h"
#include "tolvane/LoginCipher.h"
#include "tolvane/codec/Base64Alphabet.h"
#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

// Runs one operation on a LoginCipher made for this native call in storage from std::malloc and
// destroyed, through its virtual destructor, before the native makes its result. No operator new
// is involved, so a failed allocation is a null pointer and nothing else: the operation needs
// nothing of the instance, and runs on a local instance instead.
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

// Copies a Java byte array into `buffer` as a text, and records in the buffer what the copy wrote
// (a failed copy too), so that its wipe covers it. False unless the text was copied.
inline bool copyArgument(JNIEnv* env, jbyteArray array, SecretText& buffer) {
  std::size_t written = 0;
  const bridge::ArgumentCopy copy = bridge::copyInArgument(env, array, buffer.bytes, &written);
  buffer.holdsBytes(written);
  return copy == bridge::ArgumentCopy::kCopied;
}

// Joins the texts into `result` with one blank between neighbours; false when they do not fit.
template <std::size_t N, std::size_t K>
bool joinWithBlanks(SecretBuffer<N>& result, const std::array<SecretText, K>& texts) {
  std::size_t length = 0;
  bool fits = true;
  for (std::size_t i = 0; i < K; ++i) {
    const std::size_t size = strnlen(texts[i].bytes, sizeof texts[i].bytes);
    const std::size_t separator = i == 0 ? 0 : 1;
    if (separator + size >= N - length) {
      fits = false;
      break;
    }
    if (separator != 0) result.bytes[length] = ' ';
    std::memcpy(result.bytes + length + separator, texts[i].bytes, size);
    length += separator + size;
  }
  result.bytes[length] = '\0';
  return fits;
}

// The forms of a native's result. Each one holds the outputs that the operation writes, hands
// them to the operation after its arguments, and makes the native's result of them and of the
// operation's status (LoginCipher's 1, or 0 or less for a failure). Every output is a secret
// buffer, wiped when the form ends, after the result was made.

// The texts that the operation writes (one TextBuffer each), joined with one blank between
// neighbours; one text is the result as it is, the empty text an array of length 0. Null when
// the operation fails, the joined texts would not fit, or the VM makes no array.
template <std::size_t K>
struct JoinedTexts {
  static_assert(K > 0, "a joined result has a text at least");
  using Result = jbyteArray;
  static constexpr Result kNoResult = nullptr;

  std::array<SecretText, K> texts;

  template <typename Operation, typename... Arguments>
  int run(Operation& operation, LoginCipher& cipher, Arguments... arguments) {
    return runWith(operation, cipher, std::make_index_sequence<K>{}, arguments...);
  }

  Result make(JNIEnv* env, int status) {
    if (status <= 0) return kNoResult;
    if constexpr (K == 1) {
      return bridge::makeResultArray(env, texts[0].bytes);
    } else {
      // K texts of up to kTextBufferSize - 1 characters, K - 1 blanks and the terminator.
      SecretBuffer<K * kTextBufferSize> joined;
      if (!joinWithBlanks(joined, texts)) return kNoResult;
      return bridge::makeResultArray(env, joined.bytes);
    }
  }

 private:
  template <typename Operation, std::size_t... I, typename... Arguments>
  int runWith(Operation& operation, LoginCipher& cipher, std::index_sequence<I...>,
              Arguments... arguments) {
    return std::invoke(operation, cipher, arguments..., texts[I].bytes...);
  }
};

// The scrambled base64 encoding of the one argument's text, which the operation writes as
// LoginCipher::encode64 does, into a buffer that holds the encoding of any argument. Null for the
// empty encoding (of the empty text), when the operation fails, or when the VM makes no array.
struct Encoding {
  using Result = jbyteArray;
  static constexpr Result kNoResult = nullptr;

  SecretBuffer<encodedLength(kTextBufferSize - 1) + 1> text;
  std::size_t length = 0;

  template <typename Operation>
  int run(Operation& operation, LoginCipher& cipher, const char* argument) {
    const std::size_t size = strnlen(argument, kTextBufferSize);
    std::invoke(operation, cipher, text.bytes, sizeof text.bytes,
                reinterpret_cast<const unsigned char*>(argument), static_cast<int>(size));
    // encode64 writes encodedLength(size) characters and the terminator, or the empty text.
    length = text.bytes[0] == '\0' ? 0 : encodedLength(size);
    return 1;
  }

  Result make(JNIEnv* env, int status) {
    if (status <= 0 || length == 0) return kNoResult;
    return bridge::makeResultArray(env, text.bytes, length);
  }
};

// Whether the operation succeeded; it writes nothing. False when an argument was not copied.
struct Truth {
  using Result = jboolean;
  static constexpr Result kNoResult = JNI_FALSE;

  template <typename Operation, typename... Arguments>
  int run(Operation& operation, LoginCipher& cipher, Arguments... arguments) {
    return std::invoke(operation, cipher, arguments...);
  }

  Result make(JNIEnv*, int status) { return status > 0 ? JNI_TRUE : JNI_FALSE; }
};

// The frame of every native: copies the arguments in order as texts (the first that is not
// copied ends the call with the form's failure result, and the operation does not run), runs the
// operation on one LoginCipher made for the call, with the arguments' texts and then the form's
// outputs, and makes the form's result. Arguments and outputs are wiped as the frame ends, on
// every path.
template <typename Form, std::size_t N, typename Operation>
NATIVES_ALWAYS_INLINE typename Form::Result runNative(JNIEnv* env, const jbyteArray (&arrays)[N],
                                                      Operation operation) {
  Form outputs;
  std::array<SecretText, N> arguments;
  for (std::size_t i = 0; i < N; ++i) {
    if (!copyArgument(env, arrays[i], arguments[i])) return Form::kNoResult;
  }
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return std::apply(
        [&](auto&... texts) {
          return outputs.run(operation, cipher, static_cast<const char*>(texts.bytes)...);
        },
        arguments);
  });
  return outputs.make(env, status);
}

}  // namespace tolvane
