#pragma once

#include "bridge/TextBuffer.h"

namespace tolvane {

using bridge::TextBuffer;

// The credential operations behind LoginCipher's members of the same names, which say what each
// one writes and returns: a fresh key pair per encryption, a PrivateKeyBlob per decryption.

int encryptPassword(const char* text, TextBuffer& cipherText, TextBuffer& privateBlob);

int encryptMacPair(const char* first, const char* second, TextBuffer& firstCipherText,
                   TextBuffer& secondCipherText, TextBuffer& privateBlob);

int reencodePassword(const char* cipherText, const char* privateBlob, const char* publicBlob,
                     TextBuffer& out);

int verifyMac(const char* text, const char* cipherText, const char* privateBlob);

}  // namespace tolvane
