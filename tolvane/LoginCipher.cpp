// LoginCipher's members: each runs the operation of the layer below on the arithmetic that the
// natives always take, and gives its outcome the Java side's form.
#include "tolvane/LoginCipher.h"

#include "tolvane/cipher/ChunkCipher.h"
#include "tolvane/cipher/CredentialOperations.h"

namespace tolvane {

namespace {

constexpr int statusOf(bool done) {
  return done ? 1 : 0;
}

constexpr int statusOf(CipherOutcome outcome) {
  return outcome == CipherOutcome::kDone ? 1 : outcome == CipherOutcome::kRefused ? 0 : -1;
}

}  // namespace

int LoginCipher::encryptWithPublicBlob(std::string_view publicBlob, std::string_view plainText,
                                       SecretText& out) {
  return statusOf(tolvane::encryptWithPublicBlob(CipherArithmetic::kExactWhereItFits, publicBlob,
                                                 plainText, out));
}

int LoginCipher::encryptPassword(std::string_view text, SecretText& cipherText,
                                 SecretText& privateBlob) {
  return statusOf(tolvane::encryptPassword(text, cipherText, privateBlob));
}

int LoginCipher::encryptMacPair(std::string_view first, std::string_view second,
                                SecretText& firstCipherText, SecretText& secondCipherText,
                                SecretText& privateBlob) {
  return statusOf(
      tolvane::encryptMacPair(first, second, firstCipherText, secondCipherText, privateBlob));
}

int LoginCipher::reencodePassword(std::string_view cipherText, std::string_view privateBlob,
                                  std::string_view publicBlob, SecretText& out) {
  return statusOf(tolvane::reencodePassword(cipherText, privateBlob, publicBlob, out));
}

int LoginCipher::verifyMac(std::string_view text, std::string_view cipherText,
                           std::string_view privateBlob) {
  return statusOf(tolvane::verifyMac(text, cipherText, privateBlob));
}

}  // namespace tolvane
