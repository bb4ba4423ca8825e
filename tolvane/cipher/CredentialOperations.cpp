// The operations behind the credential natives: encrypt under a fresh key pair, and decrypt with a
// PrivateKeyBlob to verify a text or to move it under another public key.
#include "tolvane/cipher/CredentialOperations.h"

#include <openssl/crypto.h>

#include <optional>

#include "tolvane/cipher/ChunkCipher.h"
#include "tolvane/codec/Base64Codec.h"
#include "tolvane/keys/KeyBlobs.h"
#include "tolvane/keys/KeyPair.h"

namespace tolvane {

namespace {

// Decrypts `cipherText` with the key in `privateBlob` into `plainText`: refused when the
// PrivateKeyBlob is, failed when the number library failed (the plain text is then no answer and
// must not be used). A decryption that finds nothing (a cipher text that does not decode, a
// number of zero) is done, with the empty text.
CipherOutcome decryptWithPrivateBlob(std::string_view cipherText, std::string_view privateBlob,
                                     SecretText& plainText) {
  SecretText decoded;
  // What decoded before a rejected group is the blob; a refused text is the empty text, which
  // splitPrivateKey refuses as well.
  if (decode64(privateBlob, decoded) == Decode64End::kRefused) return CipherOutcome::kRefused;
  SecretText d, n;
  if (!splitPrivateKey(decoded.text(), d, n)) return CipherOutcome::kRefused;
  const Decryption decrypted = decryptWithPrivateKey(
      CipherArithmetic::kExactWhereItFits, KeyTexts{d.text(), n.text()}, cipherText, plainText);
  return decrypted == Decryption::kFailed ? CipherOutcome::kFailed : CipherOutcome::kDone;
}

}  // namespace

bool encryptPassword(std::string_view text, SecretText& cipherText, SecretText& privateBlob) {
  const std::optional<KeyPair> pair = makeKeyPair();
  return pair && writePrivateKeyBlob(pair->d, pair->n, privateBlob) &&
         encryptWithWordKey(WordKey{pair->e, pair->n}, text, cipherText);
}

bool encryptMacPair(std::string_view first, std::string_view second, SecretText& firstCipherText,
                    SecretText& secondCipherText, SecretText& privateBlob) {
  const std::optional<KeyPair> pair = makeKeyPair();
  if (!pair || !writePrivateKeyBlob(pair->d, pair->n, privateBlob)) return false;
  const WordKey key{pair->e, pair->n};
  return encryptWithWordKey(key, first, firstCipherText) &&
         encryptWithWordKey(key, second, secondCipherText);
}

bool reencodePassword(std::string_view cipherText, std::string_view privateBlob,
                      std::string_view publicBlob, SecretText& out) {
  SecretText plainText;
  if (decryptWithPrivateBlob(cipherText, privateBlob, plainText) != CipherOutcome::kDone) {
    return false;
  }
  // A rejected PublicKeyBlob leaves `out` empty; the caller then hands back an empty text. A
  // failure is no rejection: it gives no text at all.
  return encryptWithPublicBlob(CipherArithmetic::kExactWhereItFits, publicBlob, plainText.text(),
                               out) != CipherOutcome::kFailed;
}

bool verifyMac(std::string_view text, std::string_view cipherText, std::string_view privateBlob) {
  SecretText plainText;
  if (decryptWithPrivateBlob(cipherText, privateBlob, plainText) != CipherOutcome::kDone) {
    return false;
  }
  // The text is what a user typed: compare in time that does not depend on where they differ.
  return text.size() == plainText.length() &&
         CRYPTO_memcmp(text.data(), plainText.bytes, text.size()) == 0;
}

}  // namespace tolvane
