#include "tolvane/keys/RandomSource.h"

#include <cerrno>

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "tolvane/secret/Wipe.h"

namespace tolvane {

namespace {

// Fills `size` bytes from the operating system's random source; false when it fails. Unlike
// OpenSSL's RAND_bytes, which takes a process-wide lock on every call, this scales with the
// threads that generate key pairs.
bool fillRandom(unsigned char* bytes, std::size_t size) {
#if defined(_WIN32)
  return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
#else
  std::size_t filled = 0;
  while (filled < size) {
    // The system call itself rather than libc's getrandom, which is a cancellation point and
    // pays for enabling and disabling cancellation around every call.
    const long got = syscall(SYS_getrandom, bytes + filled, size - filled, 0u);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
  return true;
#endif
}

constexpr unsigned kTableSize = static_cast<unsigned>(kPrimeTableSize);
// The largest multiple of the table size within 16 bits: taking only values below it keeps every
// index equally likely.
constexpr unsigned kUniformLimit = 65536 / kTableSize * kTableSize;
// A value at or above kUniformLimit comes with a chance of 399 in 65,536; this many in a row
// (a chance below 10^-70) means the source is broken.
constexpr int kMaxAttempts = 32;

}  // namespace

PrimeIndexSource::PrimeIndexSource(std::size_t expectedDraws)
    : expectedDraws_(expectedDraws == 0                 ? 1
                     : expectedDraws > kMaxDrawsPerRead ? kMaxDrawsPerRead
                                                        : expectedDraws) {}

PrimeIndexSource::~PrimeIndexSource() {
  wipeBytes(bytes_, size_);
}

bool PrimeIndexSource::refill(std::size_t draws) {
  wipeBytes(bytes_, size_);
  size_ = 0;
  position_ = 0;
  if (failed_ || !fillRandom(bytes_, draws * kBytesPerDraw)) {
    failed_ = true;
    return false;
  }
  size_ = draws * kBytesPerDraw;
  return true;
}

unsigned PrimeIndexSource::draw() {
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (size_ - position_ < kBytesPerDraw) {
      // The first read covers the expected draws; a later one, rare, a full batch.
      if (!refill(size_ == 0 && position_ == 0 ? expectedDraws_ : kMaxDrawsPerRead)) {
        return kNoPrimeIndex;
      }
    }
    const unsigned value = (unsigned{bytes_[position_]} << 8) | bytes_[position_ + 1];
    position_ += kBytesPerDraw;
    if (value < kUniformLimit) return value % kTableSize;
  }
  return kNoPrimeIndex;
}

}  // namespace tolvane
