#include "tolvane/numbers/BigNumber.h"

#include <cstring>

#include "tolvane/numbers/DecimalDigits.h"
#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

namespace {

#if defined(_WIN32)

// The DLL carries a copy of libcrypto of its own, which nothing else in the process uses. Its
// error queue needs per-thread state, which a static libcrypto frees only when told, and its
// first use would register OpenSSL's cleanup with the process's atexit, which would run the DLL's
// code after the DLL was unloaded. So no cleanup is registered, and the thread's state is
// released when the mark ends, unless its queue holds errors from before (in a program that uses
// the same copy itself, as the tests do).
void beginThreadState() {
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}
void endThreadState() {
  if (ERR_peek_error() == 0) OPENSSL_thread_stop();
}

#else

void beginThreadState() {}
void endThreadState() {}

#endif

// A copy of `text` on OpenSSL's heap, or null.
char* heapCopyOf(const char* text, std::size_t length) {
  auto* copy = static_cast<char*>(OPENSSL_malloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

ErrorQueueMark::ErrorQueueMark() {
  beginThreadState();
  // ERR_set_mark marks nothing on an empty queue, and the end clears the queue again.
  if (ERR_set_mark() == 0) return;
  holdsCallerErrors_ = true;
  ERR_clear_last_mark();  // the one just set; the caller's are counted and taken off with it
  while (ERR_clear_last_mark() == 1) ++callerMarks_;
  while (errorCount_ < kMaxErrors && takeOldest()) ++errorCount_;
}

ErrorQueueMark::~ErrorQueueMark() {
  if (!holdsCallerErrors_) {
    ERR_pop_to_mark();
  } else {
    ERR_clear_error();
    for (std::size_t i = 0; i < errorCount_; ++i) putBack(errors_[i]);
    for (std::size_t i = 0; i < callerMarks_; ++i) ERR_set_mark();
  }
  endThreadState();
}

// Takes the caller's oldest error off the queue into errors_[errorCount_]; false when none is
// left. The file and function texts are OpenSSL's copies, and a data text flagged
// ERR_TXT_MALLOCED is OpenSSL's buffer: the next error in the same record frees or reuses them,
// so they are copied. Any other data text is the caller's, and kept as it is.
bool ErrorQueueMark::takeOldest() {
  const char* file = nullptr;
  const char* function = "";
  const char* data = "";
  int line = 0;
  int flags = 0;
  const unsigned long code = ERR_get_error_all(&file, &line, &function, &data, &flags);
  if (file == nullptr) return false;  // set for every error taken, even one whose code is 0
  CallerError& error = errors_[errorCount_];
  error = {code, line, flags, nullptr, nullptr, nullptr, {nullptr, nullptr, nullptr}};
  error.file = keep(file, error.heapCopies[0]);
  error.function = keep(function, error.heapCopies[1]);
  if ((flags & ERR_TXT_MALLOCED) != 0) {
    error.data = keep(data, error.heapCopies[2]);
  } else if (data[0] != '\0' || flags != 0) {
    error.data = data;  // "" and no flags is how OpenSSL shows an error without data
  }
  return true;
}

// A copy of `text` in texts_, or on OpenSSL's heap when it does not fit what is left of them.
// Only when that allocation fails is a text cut, to the room that is left.
const char* ErrorQueueMark::keep(const char* text, char*& heapCopy) {
  const std::size_t length = std::strlen(text);
  const std::size_t room = kTextRoom - textsUsed_;
  if (length >= room) {
    heapCopy = heapCopyOf(text, length);
    if (heapCopy != nullptr) return heapCopy;
    if (room == 0) return "";
  }
  const std::size_t kept = length < room ? length : room - 1;
  char* copy = texts_ + textsUsed_;
  std::memcpy(copy, text, kept);
  copy[kept] = '\0';
  textsUsed_ += kept + 1;
  return copy;
}

// Queues the error again as it was taken. OpenSSL copies the file and function texts and takes
// over a data text flagged ERR_TXT_MALLOCED, which must therefore be on its heap: where these
// allocations fail, the error comes back without that text. An error without a data text gets the
// empty one without flags, so that it shows no buffer that its new record held before.
void ErrorQueueMark::putBack(CallerError& error) {
  static char noData[] = "";
  ERR_new();
  ERR_set_debug(error.file, error.line, error.function);
  ERR_set_error(ERR_GET_LIB(error.code), ERR_GET_REASON(error.code), nullptr);
  if (error.data == nullptr) {
    ERR_set_error_data(noData, 0);
  } else if ((error.dataFlags & ERR_TXT_MALLOCED) == 0) {
    ERR_set_error_data(const_cast<char*>(error.data), error.dataFlags);
  } else {
    char* owned = error.heapCopies[2];
    error.heapCopies[2] = nullptr;
    if (owned == nullptr) owned = heapCopyOf(error.data, std::strlen(error.data));
    if (owned != nullptr) {
      ERR_set_error_data(owned, error.dataFlags);
    } else {
      ERR_set_error_data(noData, 0);
    }
  }
  for (char*& copy : error.heapCopies) {
    OPENSSL_free(copy);
    copy = nullptr;
  }
}

bool loadDecimal(BIGNUM* number, const char* text) {
  const std::size_t sign = text[0] == '-' ? 1 : 0;
  std::size_t length = sign;
  while (text[length] >= '0' && text[length] <= '9') ++length;
  if (length == sign) return true;
  BIGNUM* target = number;
  return BN_dec2bn(&target, text) == static_cast<int>(length);
}

bool makeMontgomeryContext(const BIGNUM* modulus, BN_CTX* context, MontgomeryContext& montgomery) {
  montgomery.reset();
  if (!BN_is_odd(modulus)) return true;
  montgomery.reset(BN_MONT_CTX_new());
  if (!montgomery || BN_MONT_CTX_set(montgomery.get(), modulus, context) != 1) {
    montgomery.reset();
    return false;
  }
  return true;
}

bool modularPower(BIGNUM* result, const BIGNUM* base, const BIGNUM* exponent, const BIGNUM* modulus,
                  BN_CTX* context, BN_MONT_CTX* montgomery) {
  if (BN_is_zero(modulus)) {
    if (!BN_is_zero(exponent)) {
      BN_zero(result);
      return true;
    }
    return BN_one(result) == 1;
  }
  if (montgomery == nullptr) return BN_mod_exp(result, base, exponent, modulus, context) == 1;
  if (!BN_is_negative(base) && !BN_is_zero(base) && BN_num_bits(base) <= BN_BITS2) {
    // BN_mod_exp takes the one-word exponentiation for a base of one word.
    return BN_mod_exp_mont_word(result, BN_get_word(base), exponent, modulus, context,
                                montgomery) == 1;
  }
  return BN_mod_exp_mont(result, base, exponent, modulus, context, montgomery) == 1;
}

std::optional<std::size_t> writeDecimalOf(const BIGNUM* number, char* out, std::size_t capacity) {
  SecretBuffer<kTextBufferSize> bytes;
  const int count = BN_num_bytes(number);
  if (count < 0 || count >= static_cast<int>(kTextBufferSize) || capacity == 0) {
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(count);
  bytes.holdsBytes(size);
  if (BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.bytes)) != count) {
    return std::nullopt;
  }
  const bool negative = BN_is_negative(number) != 0;
  std::size_t start = 0;
  if (negative) out[start++] = '-';
  const std::optional<std::size_t> digits = bytesToDecimal(
      reinterpret_cast<const unsigned char*>(bytes.bytes), size, out + start, capacity - start);
  if (!digits) return std::nullopt;
  return start + *digits;
}

}  // namespace tolvane
