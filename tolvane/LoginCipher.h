#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "tolvane/codec/Base64Alphabet.h"
#include "tolvane/codec/Base64Codec.h"
#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

// The scrambled base64 text of any argument: up to 1,023 bytes, 1,364 characters.
using EncodedText = SecretBuffer<encodedLength(kTextBufferSize - 1) + 1>;

// The engine of the login cipher, and the one place where the layers' results become the Java
// side's: the natives take 1 for success and 0 for failure (0 or less as failure), and the cipher
// tells a failure of the number library (-1) apart from a refusal (0), so that a failure is never
// taken for an answer. It has no data: every operation works only in the buffers it is given, so
// one instance per native call is all the state there is, and calls on several threads never
// share anything mutable. Inputs are texts; outputs come last and are texts that know their
// length.
class LoginCipher {
 public:
  LoginCipher() = default;
  virtual ~LoginCipher() = default;
  LoginCipher(const LoginCipher&) = delete;
  LoginCipher& operator=(const LoginCipher&) = delete;

  // An instance on the heap is made in storage from std::malloc (runOnLoginCipher) and released
  // by its virtual destructor with std::free: never through operator new, whose failure would
  // involve the exception machinery.
  static void* operator new(std::size_t) = delete;
  static void* operator new[](std::size_t) = delete;
  // Its operator new is the deleted one above: placement new makes the instance.
  // NOLINTNEXTLINE(cert-dcl54-cpp)
  static void operator delete(void* storage) noexcept { std::free(storage); }

  // Scrambled base64 (kAlphabet, pad '.') of the bytes of `in`: 4 * ceil(size / 3) characters.
  // Every argument's encoding fits, and there is no status to give: inline, so that the shortest
  // native calls the codec straight away.
  void encode64(std::string_view in, EncodedText& out) {
    tolvane::encode64(reinterpret_cast<const unsigned char*>(in.data()), in.size(), out);
  }

  // Encrypts `plainText` under the key in `publicBlob` into a CipherText. 1 on success; 0 when the
  // blob is rejected or the plain form would pass 765 characters; -1 when the number library
  // failed. `out` is empty unless the result is 1.
  int encryptWithPublicBlob(std::string_view publicBlob, std::string_view plainText,
                            SecretText& out);

  // Encrypts `text` under a fresh key pair: its CipherText and the pair's PrivateKeyBlob. 1 or 0.
  int encryptPassword(std::string_view text, SecretText& cipherText, SecretText& privateBlob);

  // Encrypts two texts under one fresh key pair. 1 or 0.
  int encryptMacPair(std::string_view first, std::string_view second, SecretText& firstCipherText,
                     SecretText& secondCipherText, SecretText& privateBlob);

  // Decrypts `cipherText` with `privateBlob` and encrypts the text again under `publicBlob`.
  // 1 once the PrivateKeyBlob is accepted (with `out` empty when `publicBlob` is rejected), 0 when
  // it is not, or when the number library failed.
  int reencodePassword(std::string_view cipherText, std::string_view privateBlob,
                       std::string_view publicBlob, SecretText& out);

  // 1 when `cipherText`, decrypted with `privateBlob`, equals `text`; 0 otherwise, and when the
  // number library failed.
  int verifyMac(std::string_view text, std::string_view cipherText, std::string_view privateBlob);
};

}  // namespace tolvane
