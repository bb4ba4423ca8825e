#pragma once

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace tolvane {

// Owners of what OpenSSL's number library hands out, so that every path releases it. Numbers are
// wiped as they are freed: they may hold key material or a password's digits.
struct BigNumberRelease {
  void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
struct BigNumberContextRelease {
  void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
struct MontgomeryContextRelease {
  void operator()(BN_MONT_CTX* context) const { BN_MONT_CTX_free(context); }
};

using BigNumber = std::unique_ptr<BIGNUM, BigNumberRelease>;
using BigNumberContext = std::unique_ptr<BN_CTX, BigNumberContextRelease>;
using MontgomeryContext = std::unique_ptr<BN_MONT_CTX, MontgomeryContextRelease>;

// Sets a mark on the calling thread's OpenSSL error queue and, when it ends, removes every error
// queued after it: a failure inside the number library reaches the caller as a result, and the
// queue is left as it was found, for the next user of OpenSSL on the thread. Where the queue was
// empty there is no record to mark, and the whole queue, empty before, is cleared.
class ErrorQueueMark {
 public:
  ErrorQueueMark();
  ~ErrorQueueMark();
  ErrorQueueMark(const ErrorQueueMark&) = delete;
  ErrorQueueMark& operator=(const ErrorQueueMark&) = delete;
};

// Loads a decimal text into a number that already exists, as BN_dec2bn reads it: an optional '-'
// and the digits after it; whatever follows is not read. A text without such digits leaves the
// number as it is (BN_dec2bn would report 0 for it and change nothing). False when the library
// failed, which BN_dec2bn reports by reading fewer characters than there are.
bool loadDecimal(BIGNUM* number, const char* text);

// The Montgomery context of an odd modulus into `montgomery`, made once so that every
// exponentiation of a call shares it; left null for an even modulus (zero included), where each
// exponentiation goes through BN_mod_exp alone. False when the library failed.
bool makeMontgomeryContext(const BIGNUM* modulus, BN_CTX* context, MontgomeryContext& montgomery);

// result = base^exponent mod modulus, the number BN_mod_exp gives: with a Montgomery context of
// the modulus, the exponentiation that BN_mod_exp would choose for an odd modulus runs on it
// instead of on a context of its own. A modulus of zero (from a foreign key) gives 1 for an
// exponent of zero, as BN_mod_exp does, and 0 for any other exponent, where BN_mod_exp fails.
// False when the library failed.
bool modularPower(BIGNUM* result, const BIGNUM* base, const BIGNUM* exponent, const BIGNUM* modulus,
                  BN_CTX* context, BN_MONT_CTX* montgomery = nullptr);

// Writes the decimal text of `number` as BN_bn2dec writes it ('-' before a negative number's
// digits, "0" for zero) into `out`, without a terminator, by the project's own conversion into
// storage that is wiped. Returns the number of characters, or nothing when they would not fit
// `capacity` or the number has more than 1,023 bytes.
std::optional<std::size_t> writeDecimalOf(const BIGNUM* number, char* out, std::size_t capacity);

}  // namespace tolvane
