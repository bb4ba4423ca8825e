// LoginCipher's members: each one is the operation of the layer below that does the work, with the
// arithmetic that the natives always take (words where they are exact, the number library
// otherwise).
#include "tolvane/LoginCipher.h"

#include "tolvane/cipher/CipherArithmetic.h"
#include "tolvane/cipher/CredentialOperations.h"
#include "tolvane/codec/Base64Codec.h"

namespace tolvane {

void LoginCipher::encode64(char* out, std::size_t outSize, const unsigned char* in, int length) {
  // The qualification is needed: inside the class, the plain name finds the member first, which
  // hides the namespace's function of the same name. The same holds for the other qualified calls
  // below.
  tolvane::encode64(out, outSize, in, length);
}

int LoginCipher::decode64(unsigned char* out, std::size_t capacity, const char* in) {
  return tolvane::decode64(out, capacity, in);
}

// Differs from the overload above only in passing on `written`, which the layer below fills in.
int LoginCipher::decode64(unsigned char* out, std::size_t capacity, const char* in,
                          std::size_t& written) {
  return tolvane::decode64(out, capacity, in, written);
}

int LoginCipher::decode64(TextBuffer& out, const char* in) {
  return tolvane::decode64(out, in);
}

// Five buffers of one type stand in a row, so the compiler would not notice two of them swapped;
// the order must stay the same here and in the call.
int LoginCipher::makeKeyPair(TextBuffer& d, TextBuffer& n, TextBuffer& publicBlob, TextBuffer& e,
                             TextBuffer& privateBlob, PrimeIndexDraw draw) {
  return tolvane::makeKeyPair(d, n, publicBlob, e, privateBlob, draw);
}

int LoginCipher::encryptWithPublicBlob(const char* publicBlob, const char* plainText,
                                       TextBuffer& out) {
  // The arithmetic is fixed here and is not a parameter of the member, so callers of this class
  // cannot choose another.
  return encryptWithPublicBlobUsing(CipherArithmetic::kExactWhereItFits, publicBlob, plainText,
                                    out);
}

int LoginCipher::decryptWithPrivateKey(const char* d, const char* n, const char* cipherText,
                                       TextBuffer& out) {
  // The same arithmetic choice as in encryptWithPublicBlob.
  return decryptWithPrivateKeyUsing(CipherArithmetic::kExactWhereItFits, d, n, cipherText, out);
}

int LoginCipher::encryptPassword(const char* text, TextBuffer& cipherText,
                                 TextBuffer& privateBlob) {
  return tolvane::encryptPassword(text, cipherText, privateBlob);
}

// Two texts go in and two cipher texts come out, but there is a single privateBlob for both.
int LoginCipher::encryptMacPair(const char* first, const char* second, TextBuffer& firstCipherText,
                                TextBuffer& secondCipherText, TextBuffer& privateBlob) {
  return tolvane::encryptMacPair(first, second, firstCipherText, secondCipherText, privateBlob);
}

// Here the private blob comes before the public one; both are plain C strings, so a swap would
// still compile.
int LoginCipher::reencodePassword(const char* cipherText, const char* privateBlob,
                                  const char* publicBlob, TextBuffer& out) {
  return tolvane::reencodePassword(cipherText, privateBlob, publicBlob, out);
}

// The int result is handed on unchanged, so its meaning is set by the function below.
int LoginCipher::verifyMac(const char* text, const char* cipherText, const char* privateBlob) {
  return tolvane::verifyMac(text, cipherText, privateBlob);
}

}  // namespace tolvane
