// The natives of com.tovarek.halvessa.common.LoginControl. Each one copies its arguments in
// (tolvane/NativeFrame.h), runs one LoginCipher operation on its named outputs, and makes its
// result of them: null (false) when an argument is not copied, the operation fails or the VM
// makes no array. The library is built without exceptions, and every failure is a result.
#include <com_tovarek_halvessa_common_LoginControl.h>

#include "tolvane/NativeFrame.h"

// The entry points of the Java side into the library.
using namespace tolvane;  // NOLINT(google-build-using-namespace)

extern "C" {

JNIEXPORT jbyteArray JNICALL
Java_com_tovarek_halvessa_common_LoginControl_to64frombits(JNIEnv* env, jclass, jbyteArray bits) {
  SecretText text;
  if (!copyArgument(env, bits, text)) return nullptr;
  EncodedText encoded;
  runOnLoginCipher([&](LoginCipher& cipher) {
    cipher.encode64(text.text(), encoded);
    return 1;
  });
  // The empty text has no encoding.
  if (encoded.empty()) return nullptr;
  return makeTextArray(env, encoded);
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd(
    JNIEnv* env, jclass, jbyteArray password) {
  SecretText text;
  if (!copyArgument(env, password, text)) return nullptr;
  SecretText cipherText, privateBlob;
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return cipher.encryptPassword(text.text(), cipherText, privateBlob);
  });
  if (status <= 0) return nullptr;
  return makeJoinedArray(env, cipherText, privateBlob);
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encryptMac(
    JNIEnv* env, jclass, jbyteArray first, jbyteArray second) {
  SecretText firstText, secondText;
  if (!copyArgument(env, first, firstText) || !copyArgument(env, second, secondText)) {
    return nullptr;
  }
  SecretText firstCipherText, secondCipherText, privateBlob;
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return cipher.encryptMacPair(firstText.text(), secondText.text(), firstCipherText,
                                 secondCipherText, privateBlob);
  });
  if (status <= 0) return nullptr;
  return makeJoinedArray(env, firstCipherText, secondCipherText, privateBlob);
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encodePasswd(
    JNIEnv* env, jclass, jbyteArray cipherText, jbyteArray privateKey, jbyteArray publicKey) {
  SecretText cipherTextIn, privateBlob, publicBlob;
  if (!copyArgument(env, cipherText, cipherTextIn) || !copyArgument(env, privateKey, privateBlob) ||
      !copyArgument(env, publicKey, publicBlob)) {
    return nullptr;
  }
  SecretText reencoded;
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return cipher.reencodePassword(cipherTextIn.text(), privateBlob.text(), publicBlob.text(),
                                   reencoded);
  });
  if (status <= 0) return nullptr;
  // An empty cipher text (a rejected public key) still gives an array, of length 0.
  return makeTextArray(env, reencoded);
}

JNIEXPORT jboolean JNICALL Java_com_tovarek_halvessa_common_LoginControl_isValidateMac(
    JNIEnv* env, jclass, jbyteArray text, jbyteArray cipherText, jbyteArray privateKey) {
  SecretText textIn, cipherTextIn, privateBlob;
  if (!copyArgument(env, text, textIn) || !copyArgument(env, cipherText, cipherTextIn) ||
      !copyArgument(env, privateKey, privateBlob)) {
    return JNI_FALSE;
  }
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return cipher.verifyMac(textIn.text(), cipherTextIn.text(), privateBlob.text());
  });
  return status > 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encodeRsa(
    JNIEnv* env, jclass, jbyteArray text, jbyteArray publicKey) {
  SecretText plainText, publicBlob;
  if (!copyArgument(env, text, plainText) || !copyArgument(env, publicKey, publicBlob)) {
    return nullptr;
  }
  SecretText encrypted;
  const int status = runOnLoginCipher([&](LoginCipher& cipher) {
    return cipher.encryptWithPublicBlob(publicBlob.text(), plainText.text(), encrypted);
  });
  if (status <= 0) return nullptr;
  return makeTextArray(env, encrypted);
}

}  // extern "C"
