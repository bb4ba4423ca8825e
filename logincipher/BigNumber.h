#pragma once

#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <cstddef>
#include <memory>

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

// BN_dec2bn into a number that already exists: given one, BN_dec2bn fills it in place and never
// allocates or frees a number. Returns BN_dec2bn's result; on a text without leading digits the
// number keeps its value.
inline int loadDecimal(BIGNUM* number, const char* text) {
  BIGNUM* target = number;
  return BN_dec2bn(&target, text);
}

// The Montgomery context of an odd modulus, made once so that every exponentiation of a call
// shares it; null for an even modulus (zero included), or when it cannot be made: then each
// exponentiation goes through BN_mod_exp alone.
MontgomeryContext montgomeryContextOf(const BIGNUM* modulus, BN_CTX* context);

// result = base^exponent mod modulus, the number BN_mod_exp gives: with a Montgomery context of
// the modulus, the exponentiation that BN_mod_exp would choose for an odd modulus runs on it
// instead of on a context of its own. A failed exponentiation (a modulus of zero, from a foreign
// key) leaves 0, so what follows never depends on what the library left in `result`.
void modularPower(BIGNUM* result, const BIGNUM* base, const BIGNUM* exponent, const BIGNUM* modulus,
                  BN_CTX* context, BN_MONT_CTX* montgomery = nullptr);

// Writes the decimal text of `number` as BN_bn2dec writes it ('-' before a negative number's
// digits, "0" for zero) into `out`, without a terminator, by the project's own conversion into
// storage that is wiped. Returns the number of characters, or 0 when they would not fit
// `capacity` or the number has more than 1,023 bytes.
std::size_t writeDecimalOf(const BIGNUM* number, char* out, std::size_t capacity);
