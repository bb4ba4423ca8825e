package com.tovarek.halvessa.common;

import java.nio.charset.StandardCharsets;
import java.util.Base64;

/**
 * The scrambled base64 of the natives, computed independently: java.util.Base64, translated
 * character by character to the library's alphabet, with '.' for the pad.
 */
final class ScrambledBase64 {
  static final String ALPHABET = "dE2taIkXj9vTl_fPWg3woDQZBc0SA41nRUsuHLrzbC8O5yxmVKqGYpJi7eNhFM6-";
  private static final String STANDARD =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

  private ScrambledBase64() {}

  static byte[] encode(byte[] bytes) {
    return translate(Base64.getEncoder().encodeToString(bytes), STANDARD, ALPHABET, '=', '.');
  }

  static byte[] decode(byte[] text) {
    String standard =
        new String(translate(new String(text, StandardCharsets.US_ASCII), ALPHABET, STANDARD, '.', '='),
            StandardCharsets.US_ASCII);
    return Base64.getDecoder().decode(standard);
  }

  private static byte[] translate(String text, String from, String to, char pad, char newPad) {
    StringBuilder out = new StringBuilder(text.length());
    for (char c : text.toCharArray()) {
      out.append(c == pad ? newPad : to.charAt(from.indexOf(c)));
    }
    return out.toString().getBytes(StandardCharsets.US_ASCII);
  }
}
