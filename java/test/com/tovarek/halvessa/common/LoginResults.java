package com.tovarek.halvessa.common;

import java.math.BigInteger;
import java.nio.charset.StandardCharsets;

/** Reading the results of the LoginControl natives in tests. */
final class LoginResults {
  private LoginResults() {}

  static byte[] bytes(String text) {
    return text.getBytes(StandardCharsets.UTF_8);
  }

  static String text(byte[] bytes) {
    return new String(bytes, StandardCharsets.ISO_8859_1);
  }

  /** The fields of a joined result, split at its blanks (empty fields kept). */
  static String[] fields(byte[] joined) {
    return text(joined).split(" ", -1);
  }

  /**
   * The PublicKeyBlob of the key pair whose PrivateKeyBlob is given: n is factored and e found
   * again from (p - 1)(q - 1), as the key generator chooses it.
   */
  static String publicBlobOf(String privateBlob) {
    String plain = text(ScrambledBase64.decode(privateBlob.getBytes(StandardCharsets.US_ASCII)));
    int dLength = Integer.parseInt(plain.substring(0, 2));
    long n = Long.parseLong(plain.substring(2 + dLength));
    long p = 2;
    while (n % p != 0) {
      p++;
    }
    BigInteger phi = BigInteger.valueOf((p - 1) * (n / p - 1));
    long e = 121;
    while (!phi.gcd(BigInteger.valueOf(e)).equals(BigInteger.ONE)) {
      e++;
    }
    String e10 = Long.toString(e);
    return text(ScrambledBase64.encode(bytes(e10.length() + e10 + n)));
  }
}
