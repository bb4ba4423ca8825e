// The natives of com.tovarek.halvessa.common.LoginControl. Each one names its arguments, its
// LoginCipher operation and the form of its result; the frame (tolvane/NativeFrame.h) copies the
// arguments in, runs the operation on a LoginCipher made for the call, and makes the result. The
// library is built without exceptions, and every failure is a result.
// Every working buffer is a SecretBuffer: arguments and results hold passwords and key material.
// No buffer is zero-filled; each wipes its text, and a copied argument also the bytes after a zero
// byte in it.
#include <com_tovarek_halvessa_common_LoginControl.h>

#include "tolvane/NativeFrame.h"

// The entry points of the Java side into the library.
using namespace tolvane;  // NOLINT(google-build-using-namespace)

extern "C" {

JNIEXPORT jbyteArray JNICALL
Java_com_tovarek_halvessa_common_LoginControl_to64frombits(JNIEnv* env, jclass, jbyteArray bits) {
  return runNative<Encoding>(env, {bits}, &LoginCipher::encode64);
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd(
    JNIEnv* env, jclass, jbyteArray password) {
  // The CipherText and the PrivateKeyBlob.
  return runNative<JoinedTexts<2>>(env, {password}, &LoginCipher::encryptPassword);
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encryptMac(
    JNIEnv* env, jclass, jbyteArray first, jbyteArray second) {
  // Both CipherTexts and the PrivateKeyBlob.
  return runNative<JoinedTexts<3>>(env, {first, second}, &LoginCipher::encryptMacPair);
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encodePasswd(
    JNIEnv* env, jclass, jbyteArray cipherText, jbyteArray privateKey, jbyteArray publicKey) {
  // An empty cipher text (a rejected public key) still gives an array, of length 0.
  return runNative<JoinedTexts<1>>(env, {cipherText, privateKey, publicKey},
                                   &LoginCipher::reencodePassword);
}

JNIEXPORT jboolean JNICALL Java_com_tovarek_halvessa_common_LoginControl_isValidateMac(
    JNIEnv* env, jclass, jbyteArray text, jbyteArray cipherText, jbyteArray privateKey) {
  return runNative<Truth>(env, {text, cipherText, privateKey}, &LoginCipher::verifyMac);
}

JNIEXPORT jbyteArray JNICALL Java_com_tovarek_halvessa_common_LoginControl_encodeRsa(
    JNIEnv* env, jclass, jbyteArray text, jbyteArray publicKey) {
  return runNative<JoinedTexts<1>>(
      env, {text, publicKey},
      [](LoginCipher& cipher, const char* plainText, const char* publicBlob, TextBuffer& out) {
        return cipher.encryptWithPublicBlob(publicBlob, plainText, out);
      });
}

}  // extern "C"
