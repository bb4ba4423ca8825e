package com.tovarek.halvessa.common;

import static com.tovarek.halvessa.common.LoginResults.bytes;
import static com.tovarek.halvessa.common.LoginResults.fields;
import static com.tovarek.halvessa.common.LoginResults.publicBlobOf;
import static com.tovarek.halvessa.common.LoginResults.text;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.api.Test;

class CredentialsTest {
  static Stream<String> passwords() {
    return Stream.of("", "a", "correct horse", "pässwörd ✓", "x".repeat(116));
  }

  @ParameterizedTest
  @MethodSource("passwords")
  void encryptPasswdVerifiesTheTextAndNothingElse(String password) {
    byte[] passwordBytes = bytes(password);
    byte[] before = passwordBytes.clone();
    String[] result = fields(LoginControl.encryptPasswd(passwordBytes));
    assertArrayEquals(before, passwordBytes, "the argument is unchanged");
    assertEquals(2, result.length);
    byte[] cipherText = bytes(result[0]);
    byte[] privateKey = bytes(result[1]);
    assertEquals(24, privateKey.length);
    assertTrue(cipherText.length > 0);

    assertTrue(LoginControl.isValidateMac(passwordBytes, cipherText, privateKey));
    for (String other : new String[] {password + "x", "x" + password, "wrong"}) {
      assertFalse(LoginControl.isValidateMac(bytes(other), cipherText, privateKey), other);
    }
    if (!password.isEmpty()) {
      String prefix = password.substring(0, password.length() - 1);
      assertFalse(LoginControl.isValidateMac(bytes(prefix), cipherText, privateKey));
    }
  }

  @Test
  void encryptMacGivesTwoCipherTextsUnderOneKey() {
    String[] result = fields(LoginControl.encryptMac(bytes("user"), bytes("machine")));
    assertEquals(3, result.length);
    assertTrue(LoginControl.isValidateMac(bytes("user"), bytes(result[0]), bytes(result[2])));
    assertTrue(LoginControl.isValidateMac(bytes("machine"), bytes(result[1]), bytes(result[2])));

    String[] same = fields(LoginControl.encryptMac(bytes("same"), bytes("same")));
    assertEquals(same[0], same[1]);
  }

  @Test
  void encodePasswdMovesAPasswordUnderAnotherKey() {
    String[] original = fields(LoginControl.encryptPasswd(bytes("moving password")));
    String[] target = fields(LoginControl.encryptPasswd(bytes("anything")));
    byte[] moved =
        LoginControl.encodePasswd(
            bytes(original[0]), bytes(original[1]), bytes(publicBlobOf(target[1])));
    assertNotNull(moved);
    assertTrue(LoginControl.isValidateMac(bytes("moving password"), moved, bytes(target[1])));
    assertFalse(LoginControl.isValidateMac(bytes("moving password"), moved, bytes(original[1])));
  }

  @Test
  void encodePasswdUnderARejectedPublicKeyGivesAnEmptyArray() {
    String[] pair = fields(LoginControl.encryptPasswd(bytes("password")));
    byte[] moved = LoginControl.encodePasswd(bytes(pair[0]), bytes(pair[1]), bytes("not a blob"));
    assertNotNull(moved);
    assertEquals(0, moved.length);
  }

  @Test
  void refusedPrivateKeysGiveNullAndFalse() {
    String[] pair = fields(LoginControl.encryptPasswd(bytes("password")));
    byte[] publicKey = bytes(publicBlobOf(pair[1]));
    for (String plain : new String[] {"", "0", "07", "07123", "00123456712345678"}) {
      byte[] privateKey =
          plain.isEmpty() ? new byte[0] : ScrambledBase64.encode(plain.getBytes(StandardCharsets.US_ASCII));
      assertNull(LoginControl.encodePasswd(bytes(pair[0]), privateKey, publicKey), plain);
      assertFalse(LoginControl.isValidateMac(bytes("password"), bytes(pair[0]), privateKey), plain);
    }
  }

  @Test
  void emptyCipherTexts() {
    String[] pair = fields(LoginControl.encryptPasswd(bytes("password")));
    assertTrue(LoginControl.isValidateMac(new byte[0], new byte[0], bytes(pair[1])));
    assertFalse(LoginControl.isValidateMac(bytes("x"), new byte[0], bytes(pair[1])));
  }

  @Test
  void nullAndOversizedArgumentsGiveNullAndFalse() {
    byte[] oversized = new byte[1024];
    java.util.Arrays.fill(oversized, (byte) 'p');
    assertNull(LoginControl.encryptPasswd(null));
    assertNull(LoginControl.encryptPasswd(oversized));
    assertNull(LoginControl.encryptMac(bytes("a"), null));
    assertNull(LoginControl.encodePasswd(null, bytes("b"), bytes("c")));
    assertFalse(LoginControl.isValidateMac(bytes("a"), bytes("b"), null));
  }
}
