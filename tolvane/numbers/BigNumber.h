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

// Keeps the calling thread's OpenSSL error queue as it was found while the number library runs:
// a failure inside the library reaches the caller as a result, and the next user of OpenSSL on
// the thread finds its own errors. An empty queue (the usual case) has nothing to mark: it is
// cleared when the mark ends. Otherwise the caller's errors are taken out first, since the
// library's errors would push the oldest of them out of the ring of ERR_NUM_ERRORS records, and
// they are put back in order when the mark ends: code, file, line, function, data text and its
// flags. The caller's own marks cannot be read, only counted: they come back on its newest error.
class ErrorQueueMark {
 public:
  ErrorQueueMark();
  ~ErrorQueueMark();
  ErrorQueueMark(const ErrorQueueMark&) = delete;
  ErrorQueueMark& operator=(const ErrorQueueMark&) = delete;

 private:
  // One of the caller's errors. Its texts point into texts_, into a copy on OpenSSL's heap (one
  // that did not fit texts_), or, for a data text OpenSSL does not own, at the caller's own text.
  struct CallerError {
    unsigned long code;
    int line;
    int dataFlags;
    const char* file;
    const char* function;
    const char* data;  // null: none
    char* heapCopies[3];
  };
  // Room for every error the ring holds: one fewer than its records.
  static constexpr std::size_t kMaxErrors = ERR_NUM_ERRORS;
  // Room for a full queue of data texts as long as OpenSSL's own formatted ones.
  static constexpr std::size_t kTextRoom = std::size_t{ERR_NUM_ERRORS} * ERR_MAX_DATA_SIZE;

  bool takeOldest();
  const char* keep(const char* text, char*& heapCopy);
  void putBack(CallerError& error);

  bool holdsCallerErrors_ = false;
  std::size_t errorCount_ = 0;
  std::size_t callerMarks_ = 0;
  std::size_t textsUsed_ = 0;
  CallerError errors_[kMaxErrors];
  char texts_[kTextRoom];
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
