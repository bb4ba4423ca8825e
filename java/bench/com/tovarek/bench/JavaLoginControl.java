package com.tovarek.bench;

import java.math.BigInteger;
import java.security.SecureRandom;
import java.util.Arrays;

/**
 * The six operations of LoginControl written in plain Java, for the benchmark to hold the natives
 * against: BigInteger for the numbers, SecureRandom for the primes, the same alphabet and the same
 * texts. It serves the texts that the benchmark passes (generated keys, texts of up to 1,023
 * bytes); foreign keys with signs or other characters are outside its scope.
 */
final class JavaLoginControl {
  private static final byte[] ALPHABET =
      "dE2taIkXj9vTl_fPWg3woDQZBc0SA41nRUsuHLrzbC8O5yxmVKqGYpJi7eNhFM6-".getBytes();
  private static final byte PAD = '.';
  private static final byte[] INDEX = new byte[128];
  private static final int[] PRIMES = primesBelow(10000);
  private static final int FIRST_KEY_PRIME = 615;
  private static final int LAST_KEY_PRIME = 1228;
  private static final SecureRandom RANDOM = new SecureRandom();
  private static final int PLAIN_FORM_CAPACITY = 765;

  static {
    Arrays.fill(INDEX, (byte) -1);
    for (int i = 0; i < 64; i++) INDEX[ALPHABET[i]] = (byte) i;
  }

  private JavaLoginControl() {}

  private static int[] primesBelow(int limit) {
    boolean[] composite = new boolean[limit];
    int[] primes = new int[limit];
    int count = 0;
    for (int i = 2; i < limit; i++) {
      if (composite[i]) continue;
      primes[count++] = i;
      for (int j = i * i; j < limit; j += i) composite[j] = true;
    }
    return Arrays.copyOf(primes, count);
  }

  /** The bytes of an argument up to its first zero byte, or null when it has 1,024 or more. */
  private static byte[] textOf(byte[] argument) {
    if (argument == null || argument.length >= 1024) return null;
    int length = 0;
    while (length < argument.length && argument[length] != 0) length++;
    return length == argument.length ? argument : Arrays.copyOf(argument, length);
  }

  static byte[] encode64(byte[] in, int length) {
    byte[] out = new byte[(length + 2) / 3 * 4];
    int i = 0, o = 0;
    for (; i + 3 <= length; i += 3) {
      int b0 = in[i] & 255, b1 = in[i + 1] & 255, b2 = in[i + 2] & 255;
      out[o++] = ALPHABET[b0 >> 2];
      out[o++] = ALPHABET[((b0 & 3) << 4) | (b1 >> 4)];
      out[o++] = ALPHABET[((b1 & 15) << 2) | (b2 >> 6)];
      out[o++] = ALPHABET[b2 & 63];
    }
    if (length - i == 1) {
      int b0 = in[i] & 255;
      out[o++] = ALPHABET[b0 >> 2];
      out[o++] = ALPHABET[(b0 & 3) << 4];
      out[o++] = PAD;
      out[o] = PAD;
    } else if (length - i == 2) {
      int b0 = in[i] & 255, b1 = in[i + 1] & 255;
      out[o++] = ALPHABET[b0 >> 2];
      out[o++] = ALPHABET[((b0 & 3) << 4) | (b1 >> 4)];
      out[o++] = ALPHABET[(b1 & 15) << 2];
      out[o] = PAD;
    }
    return out;
  }

  private static int sextet(byte c) {
    return c >= 0 ? INDEX[c] : -1;
  }

  /** The decoder's bytes: what it decodes before a rejected group, or null for a leading CR. */
  static byte[] decode64(byte[] in) {
    int p = 0;
    if (in.length >= 2 && in[0] == '+' && in[1] == ' ') p = 2;
    if (p < in.length && in[p] == '\r') return null;
    byte[] out = new byte[in.length / 4 * 3 + 3];
    int count = 0;
    while (p + 3 < in.length) {
      int s0 = sextet(in[p]), s1 = sextet(in[p + 1]);
      if (s0 < 0 || s1 < 0) break;
      boolean oneByte = in[p + 2] == PAD;
      int s2 = oneByte ? 0 : sextet(in[p + 2]);
      if (s2 < 0) break;
      boolean twoBytes = !oneByte && in[p + 3] == PAD;
      int s3 = in[p + 3] == PAD ? 0 : sextet(in[p + 3]);
      if (s3 < 0) break;
      out[count++] = (byte) ((s0 << 2) | (s1 >> 4));
      if (!oneByte) {
        out[count++] = (byte) (((s1 << 4) & 255) | (s2 >> 2));
        if (!twoBytes) out[count++] = (byte) (((s2 << 6) & 255) | s3);
      }
      boolean endedByPad = in[p + 3] == PAD;
      p += 4;
      if (p >= in.length || in[p] == '\r' || endedByPad) break;
    }
    return Arrays.copyOf(out, Math.min(count, 1023));
  }

  /** The decoded bytes as a text: up to the first zero byte. */
  private static byte[] asText(byte[] bytes) {
    return textOf(bytes);
  }

  static byte[] to64frombits(byte[] bits) {
    byte[] text = textOf(bits);
    if (text == null || text.length == 0) return null;
    return encode64(text, text.length);
  }

  /** The CipherText of a text under e and n, or null when its plain form passes 765 chars. */
  private static byte[] encrypt(byte[] text, BigInteger e, BigInteger n) {
    String digits = new BigInteger(1, text).toString();
    StringBuilder plain = new StringBuilder(digits.length() * 2);
    for (int start = 0; start < digits.length(); start += 5) {
      String chunk = digits.substring(start, Math.min(start + 5, digits.length()));
      BigInteger value = new BigInteger("1" + chunk);
      if (start != 0) plain.append('-');
      plain.append(value.modPow(e, n));
      if (plain.length() > PLAIN_FORM_CAPACITY) return null;
    }
    byte[] bytes = plain.toString().getBytes();
    return encode64(bytes, bytes.length);
  }

  static byte[] encodeRsa(byte[] textArgument, byte[] publicKey) {
    byte[] text = textOf(textArgument);
    byte[] blob = textOf(publicKey);
    if (text == null || blob == null) return null;
    byte[] decodedBytes = decode64(blob);
    if (decodedBytes == null) return null;
    String decoded = new String(asText(decodedBytes));
    if (decoded.isEmpty() || decoded.charAt(0) < '1' || decoded.charAt(0) > '9') return null;
    int eLength = decoded.charAt(0) - '0';
    if (decoded.length() < eLength + 3) return null;
    BigInteger e = new BigInteger(decoded.substring(1, 1 + eLength));
    BigInteger n = new BigInteger(decoded.substring(1 + eLength));
    return encrypt(text, e, n);
  }

  private static int drawKeyPrimeIndex(int excluded) {
    for (int attempt = 0; attempt < 100; attempt++) {
      int index = RANDOM.nextInt(PRIMES.length);
      if (index >= FIRST_KEY_PRIME && index <= LAST_KEY_PRIME && index != excluded) return index;
    }
    return -1;
  }

  /** A fresh key pair: {e, n, d} as BigIntegers and the two blobs, or null. */
  private static Object[] makeKeyPair() {
    int first = drawKeyPrimeIndex(-1);
    if (first < 0) return null;
    int second = drawKeyPrimeIndex(first);
    if (second < 0) return null;
    int p = PRIMES[first], q = PRIMES[second];
    int n = p * q, phi = (p - 1) * (q - 1);
    int e = 121;
    while (BigInteger.valueOf(phi).gcd(BigInteger.valueOf(e)).intValue() != 1) e++;
    BigInteger d = BigInteger.valueOf(e).modInverse(BigInteger.valueOf(phi));
    String eText = Integer.toString(e), nText = Integer.toString(n), dText = d.toString();
    byte[] publicPlain = (eText.length() + eText + nText).getBytes();
    String field = dText.length() <= 9 ? "0" + dText.length() : Integer.toString(dText.length());
    byte[] privatePlain = (field + dText + nText).getBytes();
    return new Object[] {
      BigInteger.valueOf(e), BigInteger.valueOf(n), d,
      encode64(publicPlain, publicPlain.length), encode64(privatePlain, privatePlain.length)
    };
  }

  private static byte[] join(byte[]... parts) {
    int length = parts.length - 1;
    for (byte[] part : parts) length += part.length;
    byte[] joined = new byte[length];
    int at = 0;
    for (int i = 0; i < parts.length; i++) {
      if (i != 0) joined[at++] = ' ';
      System.arraycopy(parts[i], 0, joined, at, parts[i].length);
      at += parts[i].length;
    }
    return joined;
  }

  static byte[] encryptPasswd(byte[] password) {
    byte[] text = textOf(password);
    if (text == null) return null;
    Object[] pair = makeKeyPair();
    if (pair == null) return null;
    byte[] cipherText = encrypt(text, (BigInteger) pair[0], (BigInteger) pair[1]);
    if (cipherText == null) return null;
    return join(cipherText, (byte[]) pair[4]);
  }

  static byte[] encryptMac(byte[] first, byte[] second) {
    byte[] firstText = textOf(first);
    byte[] secondText = textOf(second);
    if (firstText == null || secondText == null) return null;
    Object[] pair = makeKeyPair();
    if (pair == null) return null;
    BigInteger e = (BigInteger) pair[0], n = (BigInteger) pair[1];
    byte[] firstCipherText = encrypt(firstText, e, n);
    if (firstCipherText == null) return null;
    byte[] secondCipherText = encrypt(secondText, e, n);
    if (secondCipherText == null) return null;
    return join(firstCipherText, secondCipherText, (byte[]) pair[4]);
  }

  /** The text of a cipher text under a PrivateKeyBlob, or null when the blob is refused. */
  private static byte[] decrypt(byte[] cipherText, byte[] privateKey) {
    byte[] decodedBytes = decode64(privateKey);
    String decoded = decodedBytes == null ? "" : new String(asText(decodedBytes));
    int length = decoded.length();
    if (length <= 2) return null;
    int dLength = lengthField(decoded.substring(0, 2));
    if (dLength <= 0 || dLength >= length - 4) return null;
    BigInteger d = new BigInteger(decoded.substring(2, 2 + dLength));
    BigInteger n = new BigInteger(decoded.substring(2 + dLength));
    byte[] plainBytes = decode64(cipherText);
    if (plainBytes == null) return new byte[0];
    String plain = new String(asText(plainBytes));
    StringBuilder digits = new StringBuilder(plain.length());
    int start = 0;
    while (start < plain.length()) {
      int end = plain.indexOf('-', start);
      if (end < 0) end = plain.length();
      if (end - start > 127) return new byte[0];
      BigInteger value =
          end == start ? BigInteger.ZERO : new BigInteger(plain.substring(start, end));
      String restored = value.modPow(d, n).toString();
      digits.append(restored, 1, restored.length());
      if (digits.length() > 1023) return new byte[0];
      start = end + 1;
    }
    if (digits.length() == 0) return new byte[0];
    byte[] bytes = new BigInteger(digits.toString()).toByteArray();
    int from = bytes.length > 1 && bytes[0] == 0 ? 1 : 0;
    if (bytes.length == 1 && bytes[0] == 0) return new byte[0];
    int to = from;
    while (to < bytes.length && bytes[to] != 0) to++;
    return Arrays.copyOfRange(bytes, from, to);
  }

  private static int lengthField(String field) {
    int p = 0;
    while (p < field.length() && " \t\n\u000b\f\r".indexOf(field.charAt(p)) >= 0) p++;
    boolean negative = p < field.length() && field.charAt(p) == '-';
    if (p < field.length() && (field.charAt(p) == '+' || field.charAt(p) == '-')) p++;
    int value = 0;
    for (; p < field.length() && Character.isDigit(field.charAt(p)); p++) {
      value = value * 10 + (field.charAt(p) - '0');
    }
    return negative ? -value : value;
  }

  /** The PublicKeyBlob of a generated PrivateKeyBlob: n factored, e found again from phi. */
  static byte[] publicBlobOf(byte[] privateBlob) {
    String decoded = new String(asText(decode64(privateBlob)));
    int dLength = lengthField(decoded.substring(0, 2));
    int n = Integer.parseInt(decoded.substring(2 + dLength));
    for (int p : PRIMES) {
      if (n % p != 0) continue;
      int phi = (p - 1) * (n / p - 1);
      int e = 121;
      while (BigInteger.valueOf(phi).gcd(BigInteger.valueOf(e)).intValue() != 1) e++;
      byte[] plain = ("3" + e + n).getBytes();
      return encode64(plain, plain.length);
    }
    throw new IllegalArgumentException("not a generated key");
  }

  static byte[] encodePasswd(byte[] cipherText, byte[] privateKey, byte[] publicKey) {
    byte[] cipher = textOf(cipherText), key = textOf(privateKey), blob = textOf(publicKey);
    if (cipher == null || key == null || blob == null) return null;
    byte[] plain = decrypt(cipher, key);
    if (plain == null) return null;
    byte[] moved = encodeRsa(plain, blob);
    return moved == null ? new byte[0] : moved;
  }

  static boolean isValidateMac(byte[] text, byte[] cipherText, byte[] privateKey) {
    byte[] expected = textOf(text), cipher = textOf(cipherText), key = textOf(privateKey);
    if (expected == null || cipher == null || key == null) return false;
    byte[] plain = decrypt(cipher, key);
    return plain != null && Arrays.equals(plain, expected);
  }
}
