/*
 * Turns the JNI entry points of LoginControl into calls on strings: each wrapper creates Java
 * arrays in the FakeJni it refers to, calls the native with that environment, and passes an array
 * result through read. A null array and an empty one stay apart, as std::nullopt and an empty
 * string. publicBlobOf supplies the public blob that encodeRsa and encodePasswd need, worked out
 * from a private one.
 */
#include "tests/support/LoginControlCalls.h"

#include <com_tovarek_halvessa_common_LoginControl.h>

#include <cstdlib>
#include <numeric>

#include "tests/support/ScrambledBase64.h"

std::optional<std::string> LoginControlCalls::read(jbyteArray result) const {
  if (result == nullptr) return std::nullopt;
  return jni.bytesOf(result);
}

std::optional<std::string> LoginControlCalls::to64frombits(const std::string& bits) {
  return read(Java_com_tovarek_halvessa_common_LoginControl_to64frombits(jni.env(), nullptr,
                                                                         jni.array(bits)));
}

std::optional<std::string> LoginControlCalls::encodeRsa(const std::string& text,
                                                        const std::string& publicBlob) {
  return read(Java_com_tovarek_halvessa_common_LoginControl_encodeRsa(
      jni.env(), nullptr, jni.array(text), jni.array(publicBlob)));
}

std::optional<std::string> LoginControlCalls::encryptPasswd(const std::string& password) {
  return read(Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd(jni.env(), nullptr,
                                                                          jni.array(password)));
}

std::optional<std::string> LoginControlCalls::encryptMac(const std::string& first,
                                                         const std::string& second) {
  return read(Java_com_tovarek_halvessa_common_LoginControl_encryptMac(
      jni.env(), nullptr, jni.array(first), jni.array(second)));
}

std::optional<std::string> LoginControlCalls::encodePasswd(const std::string& cipherText,
                                                           const std::string& privateBlob,
                                                           const std::string& publicBlob) {
  return read(Java_com_tovarek_halvessa_common_LoginControl_encodePasswd(
      jni.env(), nullptr, jni.array(cipherText), jni.array(privateBlob), jni.array(publicBlob)));
}

bool LoginControlCalls::isValidateMac(const std::string& text, const std::string& cipherText,
                                      const std::string& privateBlob) {
  return Java_com_tovarek_halvessa_common_LoginControl_isValidateMac(
             jni.env(), nullptr, jni.array(text), jni.array(cipherText), jni.array(privateBlob)) ==
         JNI_TRUE;
}

std::string publicBlobOf(const std::string& privateBlob) {
  // The decoded text is two characters for the length of d, then d, then n up to the end.
  const std::string plain = decode(privateBlob).bytes;
  const auto dLength = static_cast<std::size_t>(std::atoi(plain.substr(0, 2).c_str()));
  const long n = std::atol(plain.substr(2 + dLength).c_str());
  // The first divisor found from 2 upwards is the smaller prime of n, so n must be a product of
  // two different primes, or phi would be wrong.
  long p = 2;
  while (n % p != 0) ++p;
  const long phi = (p - 1) * (n / p - 1);
  // For n = 143, p is 11 and phi is 120; 121 shares no factor with it, and the blob text is
  // 3121143. For n = 253, phi is 220; 121 shares 11 and 122 shares 2, so e becomes 123.
  long e = 121;
  while (std::gcd(phi, e) != 1) ++e;
  const std::string e10 = std::to_string(e);
  return encode(std::to_string(e10.size()) + e10 + std::to_string(n));
}
