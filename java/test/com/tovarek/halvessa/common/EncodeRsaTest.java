package com.tovarek.halvessa.common;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.math.BigInteger;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;

/**
 * encodeRsa against an independent computation: the text as one unsigned big-endian BigInteger,
 * its decimal digits in chunks of five, "1" in front of each, modPow, joined with "-", and the
 * scrambled base64 of java.util.Base64.
 */
class EncodeRsaTest {
  private static final int PLAIN_FORM_LIMIT = 765;

  private static byte[] ascii(String text) {
    return text.getBytes(StandardCharsets.US_ASCII);
  }

  static String plainForm(byte[] text, BigInteger e, BigInteger n) {
    String digits = new BigInteger(1, text).toString();
    StringBuilder plain = new StringBuilder();
    for (int start = 0; start < digits.length(); start += 5) {
      String chunk = digits.substring(start, Math.min(start + 5, digits.length()));
      if (start > 0) {
        plain.append('-');
      }
      plain.append(new BigInteger("1" + chunk).modPow(e, n));
    }
    return plain.toString();
  }

  /** The CipherText the native must return, or null when the plain form is over the limit. */
  static byte[] expectedCipherText(byte[] text, BigInteger e, BigInteger n) {
    String plain = plainForm(text, e, n);
    return plain.length() > PLAIN_FORM_LIMIT ? null : ScrambledBase64.encode(ascii(plain));
  }

  static byte[] publicBlob(String e, String n) {
    return ScrambledBase64.encode(ascii(e.length() + e + n));
  }

  /** The primes a key pair is made of: all primes from 4547 to 9973. */
  private static List<Integer> keyPrimes() {
    List<Integer> primes = new ArrayList<>();
    for (int candidate = 4547; candidate <= 9973; candidate++) {
      boolean prime = true;
      for (int divisor = 2; divisor * divisor <= candidate && prime; divisor++) {
        prime = candidate % divisor != 0;
      }
      if (prime) {
        primes.add(candidate);
      }
    }
    return primes;
  }

  /** A PublicKeyBlob as the generator lays it out: e the smallest from 121 coprime with phi. */
  private static String[] generatedKey(int p, int q) {
    BigInteger phi = BigInteger.valueOf((long) (p - 1) * (q - 1));
    BigInteger e = BigInteger.valueOf(121);
    while (!phi.gcd(e).equals(BigInteger.ONE)) {
      e = e.add(BigInteger.ONE);
    }
    return new String[] {e.toString(), Long.toString((long) p * q)};
  }

  private static byte[] randomText(Random random, int length) {
    byte[] text = new byte[length];
    for (int i = 0; i < length; i++) {
      text[i] = (byte) (1 + random.nextInt(255));
    }
    return text;
  }

  private static void assertEncodes(byte[] text, String e, String n) {
    byte[] blob = publicBlob(e, n);
    byte[] textBefore = text.clone();
    byte[] blobBefore = blob.clone();
    byte[] expected = expectedCipherText(text, new BigInteger(e), new BigInteger(n));
    assertArrayEquals(expected, LoginControl.encodeRsa(text, blob),
        "e " + e + ", n " + n + ", length " + text.length);
    assertArrayEquals(textBefore, text);
    assertArrayEquals(blobBefore, blob);
  }

  @Test
  void keyPrimesAreThe614FromTheTable() {
    List<Integer> primes = keyPrimes();
    assertEquals(614, primes.size());
    assertEquals(4547, primes.get(0));
    assertEquals(9973, primes.get(613));
  }

  @Test
  void generatedKeysMatchBigIntegerForEveryLengthUpTo176() {
    List<Integer> primes = keyPrimes();
    Random random = new Random(176);
    List<int[]> pairs = new ArrayList<>();
    pairs.add(new int[] {4547, 4549});
    pairs.add(new int[] {9967, 9973});
    for (int i = 0; i < 30; i++) {
      int p = primes.get(random.nextInt(primes.size()));
      int q;
      do {
        q = primes.get(random.nextInt(primes.size()));
      } while (q == p);
      pairs.add(new int[] {p, q});
    }
    for (int[] pair : pairs) {
      String[] key = generatedKey(pair[0], pair[1]);
      for (int length = 0; length <= 176; length++) {
        assertEncodes(randomText(random, length), key[0], key[1]);
      }
      byte[] largest = new byte[176];
      Arrays.fill(largest, (byte) 0xFF);
      assertNotNull(LoginControl.encodeRsa(largest, publicBlob(key[0], key[1])));
      assertEncodes(largest, key[0], key[1]);
    }
  }

  @Test
  void foreignKeysMatchBigInteger() {
    String hugeModulus = "1" + "0".repeat(699) + "7";  // 701 digits
    String[][] keys = {
      {"121", "77"},  // chunk values above the modulus
      {"3", "45"},
      {"1", "10"},
      {"121", "01"},  // a two-character n: the modulus 1
      {"2", "1000000"},
      {"65537", new BigInteger("3").pow(600).add(BigInteger.TWO).toString()},
      {"999999999", "97"},
      {"7", hugeModulus},
      {"121", hugeModulus},
    };
    Random random = new Random(700);
    for (String[] key : keys) {
      for (String text : new String[] {"", "A", "abc", "abcd", "abx"}) {
        assertEncodes(ascii(text), key[0], key[1]);
      }
      for (int length = 1; length <= 300; length += 23) {
        assertEncodes(randomText(random, length), key[0], key[1]);
      }
    }
  }

  /**
   * With e = 1 and a modulus above every chunk value, the cipher values are the chunk values: a T
   * of D digits in k chunks gives a plain form of D + 2k - 1 characters.
   */
  @Test
  void plainFormOf765CharactersIsTheLongest() {
    String e = "1";
    String n = "1" + "0".repeat(700);
    byte[] fits = new byte[227];
    Arrays.fill(fits, (byte) 'A');
    fits[0] = 0x20;
    byte[] tooLong = fits.clone();
    tooLong[0] = (byte) 0x80;
    assertEquals(765, plainForm(fits, BigInteger.ONE, new BigInteger(n)).length());
    assertEquals(766, plainForm(tooLong, BigInteger.ONE, new BigInteger(n)).length());

    byte[] cipherText = LoginControl.encodeRsa(fits, publicBlob(e, n));
    assertNotNull(cipherText);
    assertEquals(1020, cipherText.length);
    assertEncodes(fits, e, n);
    assertNull(LoginControl.encodeRsa(tooLong, publicBlob(e, n)));
  }

  @Test
  void emptyTextGivesOneValue() {
    String[] key = generatedKey(4547, 9973);
    byte[] cipherText = LoginControl.encodeRsa(new byte[0], publicBlob(key[0], key[1]));
    assertNotNull(cipherText);
    String plain = new String(ScrambledBase64.decode(cipherText), StandardCharsets.US_ASCII);
    assertFalse(plain.isEmpty() || plain.contains("-"), plain);
    assertEquals(new BigInteger("10").modPow(new BigInteger(key[0]), new BigInteger(key[1])),
        new BigInteger(plain));
  }

  @Test
  void rejectedBlobsAndBadArgumentsGiveNull() {
    byte[] text = ascii("abc");
    for (String decoded : new String[] {"0121" + "45", "a12145", "-12145", "1", "12", "153",
        "312145".substring(0, 5)}) {
      assertNull(LoginControl.encodeRsa(text, ScrambledBase64.encode(ascii(decoded))), decoded);
    }
    assertNull(LoginControl.encodeRsa(text, new byte[0]));
    assertNull(LoginControl.encodeRsa(text, ascii("\r")));
    assertNull(LoginControl.encodeRsa(text, null));
    assertNull(LoginControl.encodeRsa(null, publicBlob("121", "45")));
    byte[] oversized = new byte[1024];
    Arrays.fill(oversized, (byte) 'a');
    assertNull(LoginControl.encodeRsa(oversized, publicBlob("121", "45")));
  }
}
