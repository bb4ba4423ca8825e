// The natives of com.tovarek.halvessa.common.LoginControl. Each one copies its arguments in, runs
// one LoginCipher operation, and makes its result. The library is built without exceptions, and
// every failure is a result.
// Every working buffer is a SecretBuffer: arguments and results hold passwords and key material.
// No buffer is zero-filled; each wipes its text, and a copied argument also the bytes after a zero
// byte in it.
#include <com_tovarek_halvessa_common_LoginControl.h>

#include <cstring>

#include "bridge/ByteArrayBridge.h"
#include "tolvane/NativeFrame.h"
#include "tolvane/codec/Base64Alphabet.h"
#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {
namespace {

bool copied(JNIEnv* env, jbyteArray array, SecretText& buffer) {
  std::size_t written = 0;
  const bridge::ArgumentCopy copy = bridge::copyInArgument(env, array, buffer.bytes, &written);
  buffer.holdsBytes(written);
  return copy == bridge::ArgumentCopy::kCopied;
}

// Joins the texts with one blank between neighbours; false when they do not fit.
template <std::size_t N>
bool joinWithBlanks(SecretBuffer<N>& result, std::initializer_list<const SecretText*> texts) {
  std::size_t length = 0;
  bool fits = true;
  bool first = true;
  for (const SecretText* text : texts) {
    const std::size_t size = strnlen(text->bytes, sizeof text->bytes);
    const std::size_t separator = first ? 0 : 1;
    first = false;
    if (separator + size >= N - length) {
      fits = false;
      break;
    }
    if (separator != 0) result.bytes[length] = ' ';
    std::memcpy(result.bytes + length + separator, text->bytes, size);
    length += separator + size;
  }
  result.bytes[length] = '\0';
  return fits;
}

}  // namespace
}  // namespace tolvane

// The entry points of the Java side into the library.
using namespace tolvane;  // NOLINT(google-build-using-namespace)

extern "C" {

JNIEXPORT jbyteArray JNICALL
Java_com_tovarek_halvessa_common_LoginControl_to64frombits(JNIEnv* env, jclass, jbyteArray bits) {
  SecretText input;
  SecretBuffer<encodedLength(kTextBufferSize - 1) + 1> encoded;
  if (!copied(env, bits, input)) return nullptr;
  const auto length = static_cast<int>(strnlen(input.bytes, sizeof input.bytes));
  runOnLoginCipher([&](LoginCipher& cipher) {
    cipher.encode64(encoded.bytes, sizeof encoded.bytes,
                    reinterpret_cast<const unsigned char*>(input.bytes), length);
    return 1;
  });
  // encode64 writes encodedLength(length) characters and the terminator, or the empty text.
  const std::size_t encodedSize =
      encoded.bytes[0] == '\0' ? 0 : encodedLength(static_cast<std::size_t>(length));
  if (encodedSize == 0) return nullptr;
  return bridge::makeResultArray(env, encoded.bytes, encodedSize);
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd(
    JNIEnv* env, jclass, jbyteArray password) {
  SecretText text, cipherText, privateBlob;
  SecretBuffer<2048> joined;
  if (!copied(env, password, text)) return nullptr;
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return cipher.encryptPassword(text.bytes, cipherText.bytes, privateBlob.bytes);
  });
  if (status <= 0) return nullptr;
  if (!joinWithBlanks(joined, {&cipherText, &privateBlob})) return nullptr;
  return bridge::makeResultArray(env, joined.bytes);
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encryptMac(
    JNIEnv* env, jclass, jbyteArray first, jbyteArray second) {
  SecretText firstText, secondText, firstCipherText, secondCipherText, privateBlob;
  SecretBuffer<4096> joined;
  if (!copied(env, first, firstText) || !copied(env, second, secondText)) return nullptr;
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return cipher.encryptMacPair(firstText.bytes, secondText.bytes, firstCipherText.bytes,
                                 secondCipherText.bytes, privateBlob.bytes);
  });
  if (status <= 0) return nullptr;
  if (!joinWithBlanks(joined, {&firstCipherText, &secondCipherText, &privateBlob})) {
    return nullptr;
  }
  return bridge::makeResultArray(env, joined.bytes);
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encodePasswd(
    JNIEnv* env, jclass, jbyteArray cipherText, jbyteArray privateKey, jbyteArray publicKey) {
  SecretText cipherTextIn, privateBlob, publicBlob, out;
  if (!copied(env, cipherText, cipherTextIn) || !copied(env, privateKey, privateBlob) ||
      !copied(env, publicKey, publicBlob)) {
    return nullptr;
  }
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return cipher.reencodePassword(cipherTextIn.bytes, privateBlob.bytes, publicBlob.bytes,
                                   out.bytes);
  });
  if (status <= 0) return nullptr;
  // An empty cipher text (a rejected public key) still gives an array, of length 0.
  return bridge::makeResultArray(env, out.bytes);
}

JNIEXPORT jboolean JNICALL Java_com_tovarek_halvessa_common_LoginControl_isValidateMac(
    JNIEnv* env, jclass, jbyteArray text, jbyteArray cipherText, jbyteArray privateKey) {
  SecretText textIn, cipherTextIn, privateBlob;
  if (!copied(env, text, textIn) || !copied(env, cipherText, cipherTextIn) ||
      !copied(env, privateKey, privateBlob)) {
    return JNI_FALSE;
  }
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return cipher.verifyMac(textIn.bytes, cipherTextIn.bytes, privateBlob.bytes);
  });
  return status > 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encodeRsa(
    JNIEnv* env, jclass, jbyteArray text, jbyteArray publicKey) {
  SecretText plainText, publicBlob, cipherText;
  if (!copied(env, text, plainText) || !copied(env, publicKey, publicBlob)) return nullptr;
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return cipher.encryptWithPublicBlob(publicBlob.bytes, plainText.bytes, cipherText.bytes);
  });
  if (status <= 0) return nullptr;
  return bridge::makeResultArray(env, cipherText.bytes);
}

}  // extern "C"
