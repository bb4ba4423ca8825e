// The operations behind the credential natives: encrypt under a fresh key pair, and decrypt with a
// PrivateKeyBlob to verify a text or to move it under another public key.
#include <openssl/crypto.h>

#include <cstring>

#include "tolvane/cipher/CipherArithmetic.h"
#include "tolvane/cipher/CredentialOperations.h"
#include "tolvane/cipher/DecodedText.h"
#include "tolvane/keys/KeyBlobs.h"
#include "tolvane/keys/KeyPair.h"
#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

namespace {

// Decrypts `cipherText` with the key in `privateBlob` into `plainText`: refused when the
// PrivateKeyBlob is, failed when the number library failed (the plain text is then no answer and
// must not be used). A decryption that finds nothing (a cipher text that does not decode, a
// number of zero) is done, with the empty text.
CipherOutcome decryptWithPrivateBlob(const char* cipherText, const char* privateBlob,
                                     SecretText& plainText) {
  SecretText decoded;
  std::size_t written = 0;
  // What decoded before a rejected group is the blob; a refused text is the empty text, which
  // splitPrivateKey refuses as well.
  const DecodedText decoding = decodeText(privateBlob, decoded.bytes, written);
  decoded.holdsBytes(written + 1);
  if (decoding == DecodedText::kRefused) return CipherOutcome::kRefused;
  SecretText d, n;
  const bool accepted = splitPrivateKey(decoded.bytes, d.bytes, n.bytes);
  if (!accepted) return CipherOutcome::kRefused;
  const int decrypted = decryptWithPrivateKeyUsing(CipherArithmetic::kExactWhereItFits, d.bytes,
                                                   n.bytes, cipherText, plainText.bytes);
  return decrypted < 0 ? CipherOutcome::kFailed : CipherOutcome::kDone;
}

// The outputs of makeKeyPair that the credential operations use only inside the call.
struct KeyPairScratch {
  SecretText d;
  char n[kTextBufferSize], e[kTextBufferSize];

  // False when no pair was made.
  bool make(TextBuffer& privateBlob) {
    return makeKeyPairWithoutPublicBlob(d.bytes, n, e, privateBlob) > 0;
  }
  // encryptWithPublicBlob under the pair's PublicKeyBlob, from the texts that it was written from
  // rather than decoding it again. False unless it wrote the cipher text.
  bool encrypt(const char* plainText, TextBuffer& out) const {
    return encryptWithKeyTexts(CipherArithmetic::kExactWhereItFits, e, n, plainText, out) > 0;
  }
};

}  // namespace

int encryptPassword(const char* text, TextBuffer& cipherText, TextBuffer& privateBlob) {
  KeyPairScratch pair;
  if (!pair.make(privateBlob) || !pair.encrypt(text, cipherText)) return 0;
  return 1;
}

int encryptMacPair(const char* first, const char* second, TextBuffer& firstCipherText,
                   TextBuffer& secondCipherText, TextBuffer& privateBlob) {
  KeyPairScratch pair;
  if (!pair.make(privateBlob) || !pair.encrypt(first, firstCipherText) ||
      !pair.encrypt(second, secondCipherText)) {
    return 0;
  }
  return 1;
}

int reencodePassword(const char* cipherText, const char* privateBlob, const char* publicBlob,
                     TextBuffer& out) {
  SecretText plainText;
  if (decryptWithPrivateBlob(cipherText, privateBlob, plainText) != CipherOutcome::kDone) {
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
  if (decryptWithPrivateBlob(cipherText, privateBlob, plainText) != CipherOutcome::kDone) {
    return 0;
  }
  // The text is what a user typed: compare in time that does not depend on where they differ.
  const std::size_t length = strnlen(text, kTextBufferSize);
  if (length != strnlen(plainText.bytes, kTextBufferSize)) return 0;
  return CRYPTO_memcmp(text, plainText.bytes, length) == 0 ? 1 : 0;
}

}  // namespace tolvane
