#include "tolvane/keys/KeyPair.h"

#include "tolvane/keys/KeyPairInternal.h"
#include "tolvane/keys/RandomSource.h"

namespace tolvane {

namespace {

// Each draw is accepted with a chance of about one half, so a key pair takes about four draws;
// the bytes of sixteen are read at once, and more only once in about 4,000 pairs.
constexpr std::size_t kExpectedDraws = 16;

}  // namespace

std::optional<KeyPair> makeKeyPair() {
  PrimeIndexSource source(kExpectedDraws);
  auto fromSource = [&source] { return source.draw(); };
  return keys_internal::makeKeyPairWith(fromSource);
}

}  // namespace tolvane
