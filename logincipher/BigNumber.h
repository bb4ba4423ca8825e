#pragma once

#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <cstring>
#include <memory>

// Owners of what OpenSSL's number library hands out, so that every path releases it. Numbers and
// decimal texts are wiped as they are freed: they may hold key material or a password's digits.
struct BigNumberRelease {
  void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
struct BigNumberContextRelease {
  void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
struct DecimalTextRelease {
  void operator()(char* text) const { OPENSSL_clear_free(text, std::strlen(text)); }
};

using BigNumber = std::unique_ptr<BIGNUM, BigNumberRelease>;
using BigNumberContext = std::unique_ptr<BN_CTX, BigNumberContextRelease>;
// A text from BN_bn2dec.
using DecimalText = std::unique_ptr<char, DecimalTextRelease>;

// BN_dec2bn into a number that already exists: given one, BN_dec2bn fills it in place and never
// allocates or frees a number. Returns BN_dec2bn's result; on a text without leading digits the
// number keeps its value.
inline int loadDecimal(BIGNUM* number, const char* text) {
  BIGNUM* target = number;
  return BN_dec2bn(&target, text);
}

// result = base^exponent mod modulus. A failed exponentiation (a modulus of zero, from a foreign
// key) leaves 0, so what follows never depends on what the library left in `result`.
inline void modularPower(BIGNUM* result, const BIGNUM* base, const BIGNUM* exponent,
                         const BIGNUM* modulus, BN_CTX* context) {
  BN_zero(result);
  if (BN_mod_exp(result, base, exponent, modulus, context) != 1) BN_zero(result);
}
