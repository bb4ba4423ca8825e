#pragma once

namespace tolvane {

// How the chunked cipher computes its numbers. The natives always take kExactWhereItFits; the
// other two exist so that tests and the differential fuzzer can run the same texts through the
// number library and compare.
enum class CipherArithmetic {
  // 64-bit integers where they are exact (e or d and n plain digit texts of at most 19 digits,
  // 2 <= n < 2^32, every token of a cipher text digits only); the number library otherwise.
  kExactWhereItFits,
  // The number library only, with one BN_CTX and, for an odd modulus, one BN_MONT_CTX per call.
  kBigNumber,
  // The number library only, with BN_mod_exp setting up each exponentiation on its own.
  kBigNumberEachExponentiation,
};

// How an encryption or a credential step ended, where a refusal and a failure of the number
// library must be told apart.
enum class CipherOutcome {
  kDone,
  kRefused,  // the input was refused (a key blob not taken, a result too long): the refusal is
             // the answer
  kFailed,   // the number library failed: nothing that was written is an answer
};

// How a decryption ended.
enum class Decryption {
  kNumber,    // the decrypted number is not zero: the output holds its bytes as a text (which a
              // zero byte ends, so it may be empty)
  kNoNumber,  // no number, or zero (a cipher text that does not decode, a token or restored
              // digits beyond their limits): the output holds the empty text
  kFailed,    // the number library failed: the output holds the empty text, which is no answer
};

}  // namespace tolvane
