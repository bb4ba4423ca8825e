// The operations behind the credential natives: encrypt under a fresh key pair, and decrypt with a
// PrivateKeyBlob to verify a text or to move it under another public key.
#include <openssl/crypto.h>

#include <cstring>

#include "logincipher/LoginCipher.h"
#include "logincipher/PrivateKeyBlobReader.h"
#include "logincipher/SecretBuffer.h"

namespace {

// Decrypts `cipherText` with the key in `privateBlob` into `plainText`. False when the blob is
// refused. A failed decryption is not a refusal: the plain text is then whatever the decryption
// left, the empty text when it wrote nothing.
bool decryptWithPrivateBlob(LoginCipher& cipher, const char* cipherText, const char* privateBlob,
                            TextBuffer& plainText) {
  SecretText decoded;
  cipher.decode64(decoded.bytes, privateBlob);  // what it decoded before an error is still used
  SecretText d;
  TextBuffer n = {};
  if (!splitPrivateKey(decoded.bytes, d.bytes, n)) return false;
  cipher.decryptWithPrivateKey(d.bytes, n, cipherText, plainText);
  return true;
}

}  // namespace

int LoginCipher::encryptPassword(const char* text, TextBuffer& cipherText,
                                 TextBuffer& privateBlob) {
  SecretText d;
  TextBuffer n = {}, publicBlob = {}, e = {};
  if (makeKeyPair(d.bytes, n, publicBlob, e, privateBlob) <= 0) return 0;
  if (encryptWithPublicBlob(publicBlob, text, cipherText) <= 0) return 0;
  return 1;
}

int LoginCipher::encryptMacPair(const char* first, const char* second, TextBuffer& firstCipherText,
                                TextBuffer& secondCipherText, TextBuffer& privateBlob) {
  SecretText d;
  TextBuffer n = {}, publicBlob = {}, e = {};
  if (makeKeyPair(d.bytes, n, publicBlob, e, privateBlob) <= 0) return 0;
  if (encryptWithPublicBlob(publicBlob, first, firstCipherText) <= 0) return 0;
  if (encryptWithPublicBlob(publicBlob, second, secondCipherText) <= 0) return 0;
  return 1;
}

int LoginCipher::reencodePassword(const char* cipherText, const char* privateBlob,
                                  const char* publicBlob, TextBuffer& out) {
  SecretText plainText;
  if (!decryptWithPrivateBlob(*this, cipherText, privateBlob, plainText.bytes)) return 0;
  // A rejected PublicKeyBlob leaves `out` empty; the caller then hands back an empty text.
  encryptWithPublicBlob(publicBlob, plainText.bytes, out);
  return 1;
}

int LoginCipher::verifyMac(const char* text, const char* cipherText, const char* privateBlob) {
  SecretText plainText;
  if (!decryptWithPrivateBlob(*this, cipherText, privateBlob, plainText.bytes)) return 0;
  // The text is what a user typed: compare in time that does not depend on where they differ.
  const std::size_t length = strnlen(text, kTextBufferSize);
  if (length != strnlen(plainText.bytes, kTextBufferSize)) return 0;
  return CRYPTO_memcmp(text, plainText.bytes, length) == 0 ? 1 : 0;
}
