// The operations behind the credential natives: encrypt under a fresh key pair, and decrypt with a
// PrivateKeyBlob to verify a text or to move it under another public key.
#include <openssl/crypto.h>

#include <cstring>

#include "tolvane/cipher/CipherArithmetic.h"
#include "tolvane/cipher/CredentialOperations.h"
#include "tolvane/codec/Base64Codec.h"
#include "tolvane/keys/KeyBlobs.h"
#include "tolvane/keys/KeyPair.h"
#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

namespace {

// What became of a decryption with a PrivateKeyBlob.
enum class Decryption {
  kDone,     // the plain text is what the decryption left, the empty text when it wrote nothing
  kRefused,  // the PrivateKeyBlob was refused
  kFailed,   // the number library failed: the plain text is no answer and must not be used
};

// Decrypts `cipherText` with the key in `privateBlob` into `plainText`. A decryption that finds
// nothing (a cipher text that does not decode, a number of zero) is done, with the empty text.
Decryption decryptWithPrivateBlob(const char* cipherText, const char* privateBlob,
                                  SecretText& plainText) {
  SecretText decoded;
  std::size_t written = 0;
  // What it decoded before an error is still used.
  decode64(reinterpret_cast<unsigned char*>(decoded.bytes), sizeof decoded.bytes - 1, privateBlob,
           written);
  decoded.holdsBytes(written + 1);
  decoded.bytes[written] = '\0';
  SecretText d, n;
  const bool accepted = splitPrivateKey(decoded.bytes, d.bytes, n.bytes);
  if (!accepted) return Decryption::kRefused;
  const int decrypted = decryptWithPrivateKeyUsing(CipherArithmetic::kExactWhereItFits, d.bytes,
                                                   n.bytes, cipherText, plainText.bytes);
  return decrypted < 0 ? Decryption::kFailed : Decryption::kDone;
}

// The outputs of makeKeyPair that the credential operations use only inside the call.
struct KeyPairScratch {
  SecretText d;
  char n[kTextBufferSize], e[kTextBufferSize];

  int make(TextBuffer& privateBlob) {
    return makeKeyPairWithoutPublicBlob(d.bytes, n, e, privateBlob);
  }
  // encryptWithPublicBlob under the pair's PublicKeyBlob, from the texts that it was written from
  // rather than decoding it again.
  int encrypt(const char* plainText, TextBuffer& out) const {
    return encryptWithKeyTexts(CipherArithmetic::kExactWhereItFits, e, n, plainText, out);
  }
};

}  // namespace

int encryptPassword(const char* text, TextBuffer& cipherText, TextBuffer& privateBlob) {
  KeyPairScratch pair;
  if (pair.make(privateBlob) <= 0) return 0;
  if (pair.encrypt(text, cipherText) <= 0) return 0;
  return 1;
}

int encryptMacPair(const char* first, const char* second, TextBuffer& firstCipherText,
                   TextBuffer& secondCipherText, TextBuffer& privateBlob) {
  KeyPairScratch pair;
  if (pair.make(privateBlob) <= 0) return 0;
  if (pair.encrypt(first, firstCipherText) <= 0) return 0;
  if (pair.encrypt(second, secondCipherText) <= 0) return 0;
  return 1;
}

int reencodePassword(const char* cipherText, const char* privateBlob, const char* publicBlob,
                     TextBuffer& out) {
  SecretText plainText;
  if (decryptWithPrivateBlob(cipherText, privateBlob, plainText) != Decryption::kDone) {
    return 0;
  }
  // A rejected PublicKeyBlob leaves `out` empty; the caller then hands back an empty text. A
  // failure is no rejection: it gives no text at all.
  if (encryptWithPublicBlobUsing(CipherArithmetic::kExactWhereItFits, publicBlob, plainText.bytes,
                                 out) < 0)
    return 0;
  return 1;
}

int verifyMac(const char* text, const char* cipherText, const char* privateBlob) {
  SecretText plainText;
  if (decryptWithPrivateBlob(cipherText, privateBlob, plainText) != Decryption::kDone) {
    return 0;
  }
  // The text is what a user typed: compare in time that does not depend on where they differ.
  const std::size_t length = strnlen(text, kTextBufferSize);
  if (length != strnlen(plainText.bytes, kTextBufferSize)) return 0;
  return CRYPTO_memcmp(text, plainText.bytes, length) == 0 ? 1 : 0;
}

}  // namespace tolvane
