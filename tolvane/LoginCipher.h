#pragma once

#include <cstddef>
#include <cstdlib>

#include "bridge/TextBuffer.h"
#include "tolvane/keys/KeyPair.h"

namespace tolvane {

using bridge::kTextBufferSize;
using bridge::TextBuffer;

// The engine of the login cipher. It has no data: every operation works only in the buffers it is
// given, so one instance per native call is all the state there is, and calls on several threads
// never share anything mutable. Outputs come last among the arguments; an operation writes each
// as a terminated text and nothing beyond its terminator (decode64 excepted, which writes no
// terminator), so that a caller may hand in buffers that are not zero-filled and wipe exactly
// what was written.
// Operations return 1 for success and 0 for failure; callers take 0 or less as failure. The
// cipher's operations tell a failure of the number library (-1) apart from a refusal (0), so that
// the credential operations never take a failure for an answer.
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

  // Scrambled base64 (kAlphabet, pad '.'). Writes 4 * ceil(length / 3) characters and a zero byte
  // into `out`; a length of 0 or less writes the empty text. When the encoding would not fit
  // `outSize` bytes with its terminator, `out` receives the empty text instead.
  void encode64(char* out, std::size_t outSize, const unsigned char* in, int length);

  // Decodes a scrambled base64 text into at most `capacity` bytes of `out`; writes no terminator.
  // Returns the number of bytes written, 0 for a text that starts with a carriage return, or -1
  // for a rejected group (the bytes of earlier groups stay written). A group that would not fit
  // `capacity` is rejected like a bad one.
  int decode64(unsigned char* out, std::size_t capacity, const char* in);
  // The same, also reporting in `written` how many bytes it wrote, -1 included.
  int decode64(unsigned char* out, std::size_t capacity, const char* in, std::size_t& written);
  // The same into a zero-filled TextBuffer, keeping room for the text's terminating zero.
  int decode64(TextBuffer& out, const char* in);

  // A fresh key pair from kPrimeTable: decimal texts of d, n and e, the PublicKeyBlob (16
  // characters) and the PrivateKeyBlob (24 characters). 1 on success, 0 when no pair was made.
  // The primes are drawn from the operating system's random source, with one read for the pair
  // unless rejection sampling needs more; or from `draw` when one is given (tests give a
  // scripted source). The outputs are written as terminated texts and nothing beyond.
  int makeKeyPair(TextBuffer& d, TextBuffer& n, TextBuffer& publicBlob, TextBuffer& e,
                  TextBuffer& privateBlob, PrimeIndexDraw draw = nullptr);

  // Encrypts `plainText` under the key in `publicBlob` into a CipherText. 1 on success; 0 when the
  // blob is rejected or the plain form would pass 765 characters; -1 when the number library
  // failed. `out` is unchanged unless the result is 1.
  int encryptWithPublicBlob(const char* publicBlob, const char* plainText, TextBuffer& out);

  // Decrypts a CipherText with the decimal texts of d and n. 1 when the decrypted number is not
  // zero; 0 otherwise. A cipher text that does not decode at all leaves `out` unchanged; a token
  // of more than 127 characters, or restored digits beyond 1,023, give 0 and the empty text. -1
  // when the number library failed, `out` then unchanged.
  int decryptWithPrivateKey(const char* d, const char* n, const char* cipherText, TextBuffer& out);

  // Encrypts `text` under a fresh key pair: its CipherText and the pair's PrivateKeyBlob.
  int encryptPassword(const char* text, TextBuffer& cipherText, TextBuffer& privateBlob);

  // Encrypts two texts under one fresh key pair.
  int encryptMacPair(const char* first, const char* second, TextBuffer& firstCipherText,
                     TextBuffer& secondCipherText, TextBuffer& privateBlob);

  // Decrypts `cipherText` with `privateBlob` and encrypts the text again under `publicBlob`.
  // 1 once the PrivateKeyBlob is accepted (with `out` empty when `publicBlob` is rejected), 0 when
  // it is not, or when the number library failed.
  int reencodePassword(const char* cipherText, const char* privateBlob, const char* publicBlob,
                       TextBuffer& out);

  // 1 when `cipherText`, decrypted with `privateBlob`, equals `text`; 0 otherwise, and when the
  // number library failed.
  int verifyMac(const char* text, const char* cipherText, const char* privateBlob);
};

}  // namespace tolvane
