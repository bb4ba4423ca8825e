#pragma once

#include <string_view>

#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

// The operations behind the credential natives: a fresh key pair per encryption, a
// PrivateKeyBlob per decryption. Each output is a text that knows its length.

// `text`'s CipherText under a fresh key pair, and the pair's PrivateKeyBlob. False when no pair
// was made or the text does not fit a CipherText.
bool encryptPassword(std::string_view text, SecretText& cipherText, SecretText& privateBlob);

// Two texts under one fresh key pair: both CipherTexts and the pair's PrivateKeyBlob.
bool encryptMacPair(std::string_view first, std::string_view second, SecretText& firstCipherText,
                    SecretText& secondCipherText, SecretText& privateBlob);

// `cipherText`, decrypted with `privateBlob`, encrypted again under `publicBlob`. True once the
// PrivateKeyBlob is taken, with `out` empty when `publicBlob` is not; false when it is not taken,
// or when the number library failed.
bool reencodePassword(std::string_view cipherText, std::string_view privateBlob,
                      std::string_view publicBlob, SecretText& out);

// Whether `cipherText`, decrypted with `privateBlob`, equals `text`; false also when the number
// library failed.
bool verifyMac(std::string_view text, std::string_view cipherText, std::string_view privateBlob);

}  // namespace tolvane
