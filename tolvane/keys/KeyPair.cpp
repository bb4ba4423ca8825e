#include "tolvane/keys/KeyPair.h"

#include <cstring>
#include <optional>

#include "tolvane/keys/KeyBlobs.h"
#include "tolvane/keys/PrimeTable.h"
#include "tolvane/keys/RandomSource.h"
#include "tolvane/numbers/DecimalDigits.h"

namespace tolvane {

namespace {

constexpr int kDrawsPerPrime = 100;
constexpr std::int32_t kFirstExponentCandidate = 121;
constexpr int kExponentCandidates = 100;
// Each draw is accepted with a chance of about one half, so a key pair takes about four draws;
// the bytes of sixteen are read at once, and more only once in about 4,000 pairs.
constexpr std::size_t kExpectedDraws = 16;

// The first of up to kDrawsPerPrime draws that is a key prime index other than `excluded`.
template <typename Draw>
bool drawKeyPrimeIndex(Draw& draw, unsigned excluded, unsigned& index) {
  for (int attempt = 0; attempt < kDrawsPerPrime; ++attempt) {
    const unsigned value = draw();
    if (value >= kFirstKeyPrimeIndex && value <= kLastKeyPrimeIndex && value != excluded) {
      index = value;
      return true;
    }
  }
  return false;
}

// The smallest candidate from 121 on that is coprime with phi; nothing when none of them is.
std::optional<std::int32_t> publicExponentFor(std::int32_t phi) {
  for (std::int32_t candidate = kFirstExponentCandidate;
       candidate < kFirstExponentCandidate + kExponentCandidates; ++candidate) {
    if (gcdInt(phi, candidate) == 1) return candidate;
  }
  return std::nullopt;
}

// The inverse of e modulo phi (0 < d < phi) by the extended Euclidean algorithm; nothing when
// they are not coprime. Every value stays within phi, so 64-bit integers are exact.
std::optional<std::int64_t> inverseModulo(std::int64_t e, std::int64_t phi) {
  std::int64_t r0 = phi, r1 = e % phi;
  std::int64_t t0 = 0, t1 = 1;
  while (r1 != 0) {
    const std::int64_t quotient = r0 / r1;
    const std::int64_t r2 = r0 - quotient * r1;
    const std::int64_t t2 = t0 - quotient * t1;
    r0 = r1;
    r1 = r2;
    t0 = t1;
    t1 = t2;
  }
  if (r0 != 1) return std::nullopt;
  return t0 < 0 ? t0 + phi : t0;
}

// False when no pair was made.
template <typename Draw>
bool makeKeyPairWith(Draw& draw, TextBuffer& d, TextBuffer& n, TextBuffer* publicBlob,
                     TextBuffer& e, TextBuffer& privateBlob) {
  unsigned first = 0;
  unsigned second = 0;
  if (!drawKeyPrimeIndex(draw, kNoPrimeIndex, first)) return false;
  if (!drawKeyPrimeIndex(draw, first, second)) return false;

  // Both primes lie below 10,000, so both products stay far below 2^31.
  const std::int32_t p = kPrimeTable[first];
  const std::int32_t q = kPrimeTable[second];
  const std::size_t nLength =
      writeDecimal(static_cast<std::uint64_t>(p) * static_cast<std::uint64_t>(q), n);
  n[nLength] = '\0';
  const std::int32_t phi = (p - 1) * (q - 1);

  const std::optional<std::int32_t> exponent = publicExponentFor(phi);
  if (!exponent) return false;
  const std::size_t eLength = writeDecimal(static_cast<std::uint64_t>(*exponent), e);
  e[eLength] = '\0';

  const std::optional<std::int64_t> inverse = inverseModulo(*exponent, phi);
  if (!inverse) return false;
  const std::size_t dLength = writeDecimal(static_cast<std::uint64_t>(*inverse), d);
  d[dLength] = '\0';

  if (publicBlob != nullptr && !writePublicKeyBlob(e, eLength, n, nLength, *publicBlob)) {
    return false;
  }
  return writePrivateKeyBlob(d, dLength, n, nLength, privateBlob);
}

// A PrimeIndexDraw as a callable.
struct FunctionDraw {
  PrimeIndexDraw function;
  unsigned operator()() const { return function(); }
};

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

int makeKeyPair(TextBuffer& d, TextBuffer& n, TextBuffer& publicBlob, TextBuffer& e,
                TextBuffer& privateBlob, PrimeIndexDraw draw) {
  if (draw != nullptr) {
    FunctionDraw scripted{draw};
    return makeKeyPairWith(scripted, d, n, &publicBlob, e, privateBlob) ? 1 : 0;
  }
  PrimeIndexSource source(kExpectedDraws);
  auto fromSource = [&source] { return source.draw(); };
  return makeKeyPairWith(fromSource, d, n, &publicBlob, e, privateBlob) ? 1 : 0;
}

int makeKeyPairWithoutPublicBlob(TextBuffer& d, TextBuffer& n, TextBuffer& e,
                                 TextBuffer& privateBlob) {
  PrimeIndexSource source(kExpectedDraws);
  auto fromSource = [&source] { return source.draw(); };
  return makeKeyPairWith(fromSource, d, n, nullptr, e, privateBlob) ? 1 : 0;
}

}  // namespace tolvane
