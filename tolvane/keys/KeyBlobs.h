#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

// The two key blobs, written and read in one place. Stored data depends on both layouts.
//
// PublicKeyBlob: encode64 of the digit count of e (one digit), e's digits and n's digits; for a
// generated key pair 12 characters, encoded to 16.
// PrivateKeyBlob: encode64 of the digit count of d in two digits ("0%d" below 10), d's digits
// and n's digits; for a generated key pair 16 to 18 characters, encoded to 24.

// Writes the PublicKeyBlob of e and n into `out`. False when it does not fit (never for a
// generated pair).
bool writePublicKeyBlob(std::uint64_t e, std::uint64_t n, SecretText& out);

// Writes the PrivateKeyBlob of d and n into `out`. False when it does not fit (never for a
// generated pair).
bool writePrivateKeyBlob(std::uint64_t d, std::uint64_t n, SecretText& out);

// The fields of a decoded PublicKeyBlob: e's text (1 to 9 characters) in a copy of its own, and
// n's text, at least two characters, in place in the decoded text (which ends it).
struct PublicKeyFields {
  char eText[10];
  std::string_view e;
  std::string_view n;
};

// Splits a decoded PublicKeyBlob: its first character '1' to '9' is the length L of e's text,
// the next L characters are e's, and the rest, at least two characters, is n's. False when the
// blob is rejected. Neither field is tested for digits.
bool splitPublicKey(std::string_view decoded, PublicKeyFields& fields);

// The value of a PrivateKeyBlob's two-character length field: leading white space is skipped,
// then one optional '+' or '-', then decimal digits up to the first other character; with no
// digits the value is 0.
int parseLengthField(const char (&field)[3]);

// Splits a decoded PrivateKeyBlob into the decimal texts of d and n. The length field L (its
// first two characters) must satisfy 1 <= L <= length - 5, so that n keeps three characters at
// least; d is the L characters from the third on, n the rest. False when the blob is refused.
bool splitPrivateKey(std::string_view decoded, SecretText& d, SecretText& n);

}  // namespace tolvane
