/*
 * Generates a small RSA key pair and writes it out as decimal texts and two encoded blobs.
 * makeKeyPair draws two different prime indices, computes n and phi, takes the first exponent
 * coprime with phi and has OpenSSL invert it to get d. The public text is e's length, e and n; the
 * private text is d's two-digit length, d and n, the layouts that splitPublicKey and
 * splitPrivateKey take apart.
 */
#include "logincipher/KeyPair.h"

#include <cstdio>
#include <cstring>

#include "logincipher/BigNumber.h"
#include "logincipher/LoginCipher.h"
#include "logincipher/PrimeTable.h"
#include "logincipher/RandomSource.h"
#include "logincipher/SecretBuffer.h"

namespace {

constexpr int kDrawsPerPrime = 100;
constexpr std::int32_t kFirstExponentCandidate = 121;
// Candidates run from 121 to 220, so e has three digits and its length fits the single character
// that splitPublicKey reads.
constexpr int kExponentCandidates = 100;

// The first of up to kDrawsPerPrime draws that is a key prime index other than `excluded`.
bool drawKeyPrimeIndex(PrimeIndexDraw draw, unsigned excluded, unsigned& index) {
  for (int attempt = 0; attempt < kDrawsPerPrime; ++attempt) {
    const unsigned value = draw();
    // A failed draw gives kNoPrimeIndex, which lies outside the range and merely uses up an
    // attempt.
    if (value >= kFirstKeyPrimeIndex && value <= kLastKeyPrimeIndex && value != excluded) {
      index = value;
      return true;
    }
  }
  return false;
}

// The smallest candidate from 121 on that is coprime with phi, or 0 when none of them is.
std::int32_t publicExponentFor(std::int32_t phi) {
  for (std::int32_t candidate = kFirstExponentCandidate;
       candidate < kFirstExponentCandidate + kExponentCandidates; ++candidate) {
    // For phi = 20729760 the first candidate, 121 = 11 * 11, passes; a phi divisible by 11 moves
    // the search on.
    if (gcdInt(phi, candidate) == 1) return candidate;
  }
  return 0;
}

const unsigned char* bytesOf(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

// snprintf's result when the whole text fit the buffer, else -1.
int fittedLength(int written, std::size_t bufferSize) {
  // snprintf's count leaves out the terminator, so a count equal to the buffer size already means
  // a cut text.
  return written >= 0 && static_cast<std::size_t>(written) < bufferSize ? written : -1;
}

}  // namespace

std::int32_t gcdInt(std::int32_t a, std::int32_t b) {
  while (b != 0) {
    // Every remainder by -1 is 0, so Euclid ends at -1; computing INT32_MIN % -1 would overflow.
    if (b == -1) return -1;
    const std::int32_t remainder = a % b;
    a = b;
    b = remainder;
  }
  return a;
}

// Returns 1 on success, else 0. A failure can come after some buffers have been written, so their
// contents count only when the result is 1.
int LoginCipher::makeKeyPair(TextBuffer& d, TextBuffer& n, TextBuffer& publicBlob, TextBuffer& e,
                             TextBuffer& privateBlob, PrimeIndexDraw draw) {
  unsigned first = 0;
  unsigned second = 0;
  if (!drawKeyPrimeIndex(draw, kNoPrimeIndex, first)) return 0;
  // Excluding the first index keeps the primes different; with p equal to q, (p - 1) * (q - 1)
  // would not be phi of n.
  if (!drawKeyPrimeIndex(draw, first, second)) return 0;

  // Both primes lie below 10,000, so both products stay far below 2^31.
  const std::int32_t p = kPrimeTable[first];
  const std::int32_t q = kPrimeTable[second];
  if (std::snprintf(n, sizeof n, "%ld", static_cast<long>(p) * q) < 0) return 0;
  const std::int32_t phi = (p - 1) * (q - 1);
  SecretBuffer<16> phiText;  // φ gives the primes away
  if (std::snprintf(phiText.bytes, sizeof phiText.bytes, "%ld", static_cast<long>(phi)) < 0)
    return 0;

  const std::int32_t exponent = publicExponentFor(phi);
  if (exponent == 0) return 0;
  if (std::snprintf(e, sizeof e, "%ld", static_cast<long>(exponent)) < 0) return 0;

  const BigNumber dNumber(BN_new());
  const BigNumber eNumber(BN_new());
  const BigNumber phiNumber(BN_new());
  const BigNumberContext context(BN_CTX_new());
  if (!dNumber || !eNumber || !phiNumber || !context) return 0;
  if (loadDecimal(eNumber.get(), e) == 0 || loadDecimal(phiNumber.get(), phiText.bytes) == 0)
    return 0;
  // With p = 4547, q = 4561 and e = 121, d is 513961, since 121 * 513961 = 3 * 20729760 + 1.
  if (BN_mod_inverse(dNumber.get(), eNumber.get(), phiNumber.get(), context.get()) == nullptr) {
    return 0;
  }
  {
    const DecimalText dText(BN_bn2dec(dNumber.get()));
    if (!dText) return 0;
    const std::size_t length = std::strlen(dText.get());
    if (length >= sizeof d) return 0;
    std::memcpy(d, dText.get(), length + 1);
  }

  SecretText plainText;
  char* plain = plainText.bytes;
  const int publicLength = fittedLength(
      std::snprintf(plain, kTextBufferSize, "%d%s%s", static_cast<int>(std::strlen(e)), e, n),
      kTextBufferSize);
  if (publicLength < 0) return 0;
  encode64(publicBlob, sizeof publicBlob, bytesOf(plain), publicLength);

  std::memset(plain, 0, kTextBufferSize);
  const int dLength = static_cast<int>(std::strlen(d));
  char lengthText[16] = {};
  // splitPrivateKey reads exactly two length characters: the six digits of 513961 give "06", and
  // with n = 20738867 the text becomes 0651396120738867.
  if (dLength <= 9) {
    if (std::snprintf(lengthText, sizeof lengthText, "0%d", dLength) < 0) return 0;
  } else {
    if (std::snprintf(lengthText, sizeof lengthText, "%d", dLength) < 0) return 0;
  }
  const int privateLength = fittedLength(
      std::snprintf(plain, kTextBufferSize, "%s%s%s", lengthText, d, n), kTextBufferSize);
  if (privateLength < 0) return 0;
  encode64(privateBlob, sizeof privateBlob, bytesOf(plain), privateLength);
  return 1;
}
