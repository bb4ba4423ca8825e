#pragma once

#include "bridge/TextBuffer.h"

namespace tolvane {

using bridge::kTextBufferSize;
using bridge::TextBuffer;

// How the chunked cipher computes its numbers. The operations of LoginCipher always take
// kExactWhereItFits; the other two exist so that tests and the differential fuzzer can run the
// same texts through the number library and compare.
enum class CipherArithmetic {
  // 64-bit integers where they are exact (e or d and n plain digit texts of at most 19 digits,
  // 2 <= n < 2^32, every token of a cipher text digits only); the number library otherwise.
  kExactWhereItFits,
  // The number library only, with one BN_CTX and, for an odd modulus, one BN_MONT_CTX per call.
  kBigNumber,
  // The number library only, with BN_mod_exp setting up each exponentiation on its own.
  kBigNumberEachExponentiation,
};

// How a step of the cipher or of a credential operation ended, where a refusal and a failure of
// the number library must be told apart.
enum class CipherOutcome {
  kDone,
  kRefused,  // the input was refused (a result too long, a key blob not taken): the refusal is
             // the answer
  kFailed,   // the number library failed: nothing that was written is an answer
};

// LoginCipher's form of an outcome: 1, 0 or -1.
constexpr int statusOf(CipherOutcome outcome) {
  return outcome == CipherOutcome::kDone ? 1 : outcome == CipherOutcome::kRefused ? 0 : -1;
}

// The cipher operations behind LoginCipher::encryptWithPublicBlob and
// LoginCipher::decryptWithPrivateKey, which say what each one writes and returns, on the given
// arithmetic.
int encryptWithPublicBlobUsing(CipherArithmetic arithmetic, const char* publicBlob,
                               const char* plainText, TextBuffer& out);

int decryptWithPrivateKeyUsing(CipherArithmetic arithmetic, const char* dText, const char* nText,
                               const char* cipherText, TextBuffer& out);

// encryptWithPublicBlobUsing on the texts of e and n that a PublicKeyBlob holds, without the blob:
// the same cipher text as encryptWithPublicBlobUsing on the blob written from these texts.
int encryptWithKeyTexts(CipherArithmetic arithmetic, const char* eText, const char* nText,
                        const char* plainText, TextBuffer& out);

}  // namespace tolvane
