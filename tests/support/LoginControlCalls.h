#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeJni.h"
#include "tests/support/ResultFields.h"

// Calls the LoginControl natives through a FakeJni with texts, and reads their results back.
// A null result is std::nullopt.
struct LoginControlCalls {
  FakeJni& jni;

  std::optional<std::string> to64frombits(const std::string& bits);
  std::optional<std::string> encodeRsa(const std::string& text, const std::string& publicBlob);
  std::optional<std::string> encryptPasswd(const std::string& password);
  std::optional<std::string> encryptMac(const std::string& first, const std::string& second);
  std::optional<std::string> encodePasswd(const std::string& cipherText,
                                          const std::string& privateBlob,
                                          const std::string& publicBlob);
  bool isValidateMac(const std::string& text, const std::string& cipherText,
                     const std::string& privateBlob);

 private:
  std::optional<std::string> read(jbyteArray result) const;
};

// The PublicKeyBlob of the key pair whose PrivateKeyBlob is given: n is factored, and e is found
// again from (p - 1)(q - 1) as the key generator finds it.
std::string publicBlobOf(const std::string& privateBlob);
