#include "tolvane/numbers/BigNumber.h"

#include "tolvane/numbers/DecimalDigits.h"
#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

#if defined(_WIN32)

// The DLL carries a copy of libcrypto of its own, which nothing else in the process uses. Its
// error queue needs per-thread state, which a static libcrypto frees only when told, and its
// first use would register OpenSSL's cleanup with the process's atexit, which would run the DLL's
// code after the DLL was unloaded. So no cleanup is registered, and the thread's state is
// released when the mark ends, unless its queue holds errors from before (in a program that uses
// the same copy itself, as the tests do).
ErrorQueueMark::ErrorQueueMark() {
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  ERR_set_mark();
}
ErrorQueueMark::~ErrorQueueMark() {
  ERR_pop_to_mark();
  if (ERR_peek_error() == 0) OPENSSL_thread_stop();
}

#else

ErrorQueueMark::ErrorQueueMark() {
  ERR_set_mark();
}
ErrorQueueMark::~ErrorQueueMark() {
  ERR_pop_to_mark();
}

#endif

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
