// The natives of com.tovarek.halvessa.common.LoginControl. Each one copies its arguments in, runs
// one LoginCipher operation, and makes its result; any exception ends in the failure result.
#include <com_tovarek_halvessa_common_LoginControl.h>

#include <cstring>

#include "bridge/ByteArrayBridge.h"
#include "logincipher/Base64Alphabet.h"
#include "logincipher/NativeFrame.h"

extern "C" {

// Encodes the argument's text up to its first zero byte. The result is null when the argument is
// not copied in, when the encoding is empty, or after an exception.
JNIEXPORT jbyteArray JNICALL
Java_com_tovarek_halvessa_common_LoginControl_to64frombits(JNIEnv* env, jclass, jbyteArray bits) {
  jbyteArray result = nullptr;
  TextBuffer input = {};
  // Sized for the longest input, kTextBufferSize - 1 bytes, and a terminator: base64 turns three
  // bytes into four characters, so a TextBuffer could not hold every result.
  char encoded[encodedLength(kTextBufferSize - 1) + 1] = {};
  try {
    if (copyInArgument(env, bits, input) != ArgumentCopy::kCopied) return nullptr;
    const auto length = static_cast<int>(strnlen(input, sizeof input));
    runOnLoginCipher([&](LoginCipher& cipher) {
      cipher.encode64(encoded, sizeof encoded, reinterpret_cast<const unsigned char*>(input),
                      length);
      return 1;
    });
    if (encoded[0] == '\0') return nullptr;
    result = makeResultArray(env, encoded);
  } catch (...) {
  }
  return result;
}

// Encrypts a text under an encoded public key; the key blob is decoded and split inside
// encryptWithPublicBlob, not here.
JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encodeRsa(
    JNIEnv* env, jclass, jbyteArray text, jbyteArray publicKey) {
  jbyteArray result = nullptr;
  TextBuffer plainText = {};
  TextBuffer publicBlob = {};
  TextBuffer cipherText = {};
  try {
    if (copyInArgument(env, text, plainText) != ArgumentCopy::kCopied) return nullptr;
    if (copyInArgument(env, publicKey, publicBlob) != ArgumentCopy::kCopied) return nullptr;
    const int status = runOnLoginCipher([&](LoginCipher& cipher) {
      return cipher.encryptWithPublicBlob(publicBlob, plainText, cipherText);
    });
    // A rejected key blob, a failed allocation of a number and a cipher text beyond its capacity
    // all give 0, and Java sees the same null for each.
    if (status <= 0) return nullptr;
    result = makeResultArray(env, cipherText);
  } catch (...) {
  }
  return result;
}

}  // extern "C"
