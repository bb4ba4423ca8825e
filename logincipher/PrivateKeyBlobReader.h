#pragma once

#include "bridge/TextBuffer.h"

// The value of a PrivateKeyBlob's two-character length field: leading white space is skipped,
// then one optional '+' or '-', then decimal digits up to the first other character; with no
// digits the value is 0.
int parseLengthField(const char (&field)[3]);

// Splits a decoded PrivateKeyBlob into the decimal texts of d and n. The length field L (its
// first two characters) must satisfy 1 <= L <= length - 5, so that n keeps three characters at
// least; d is the L characters from the third on, n the rest. False when the blob is refused.
bool splitPrivateKey(const char* decoded, TextBuffer& d, TextBuffer& n);
