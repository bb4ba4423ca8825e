package com.tovarek.demo;

import com.tovarek.halvessa.common.LoginControl;
import com.tovarek.util.WinFileUtil;
import java.io.IOException;
import java.math.BigInteger;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * Shows what the native libraries do, one call at a time, and says what each line shows. The
 * libraries are found as every application finds them: on {@code java.library.path}.
 */
public final class Demo {
  private Demo() {}

  private static byte[] bytes(String text) {
    return text.getBytes(StandardCharsets.UTF_8);
  }

  private static String text(byte[] bytes) {
    return bytes == null ? "null" : new String(bytes, StandardCharsets.UTF_8);
  }

  private static String quoted(byte[] bytes) {
    return bytes == null ? "null" : "\"" + text(bytes) + "\"";
  }

  /** A line of explanation, set off from the results. */
  private static void note(String line) {
    System.out.println("   # " + line);
  }

  public static void main(String[] args) throws IOException {
    showLoginControl();
    System.out.println();
    showDaskorn();
  }

  private static void showLoginControl() {
    System.out.println("== Tolvane: LoginControl");
    note("to64frombits: a text in base64 over the library's own scrambled alphabet, '.' as pad.");
    String sample = "Hello, Tolvane!";
    System.out.println("to64frombits(\"" + sample + "\") = "
        + quoted(LoginControl.to64frombits(bytes(sample))));
    System.out.println("to64frombits(\"\") = " + quoted(LoginControl.to64frombits(new byte[0])));
    note("null for the empty text, by design: an empty encoding counts as no result.");

    String password = "correct horse";
    byte[] encrypted = LoginControl.encryptPasswd(bytes(password));
    String[] fields = text(encrypted).split(" ");
    byte[] cipherText = bytes(fields[0]);
    byte[] privateKey = bytes(fields[1]);
    System.out.println();
    System.out.println("encryptPasswd(\"" + password + "\") = " + quoted(encrypted));
    System.out.println("  cipher text: " + fields[0]);
    System.out.println("  private key: " + fields[1]);
    note("Each call makes a fresh key pair from random primes, so the cipher text and the key");
    note("differ from run to run. The private key travels beside the cipher text: the cipher");
    note("keeps a password from casual reading, not from whoever holds both.");
    System.out.println("isValidateMac(\"" + password + "\", cipher text, private key) = "
        + LoginControl.isValidateMac(bytes(password), cipherText, privateKey));
    System.out.println("isValidateMac(\"wrong horse\", cipher text, private key) = "
        + LoginControl.isValidateMac(bytes("wrong horse"), cipherText, privateKey));
    note("isValidateMac decrypts the cipher text and compares: a login check.");

    // No native hands out a public key: the application holds its own. This one belongs to the
    // primes 7919 and 9973 (n = 78976187, e = 121); its private key is made below to verify.
    String publicKey = text(LoginControl.to64frombits(bytes("3121" + "78976187")));
    byte[] moved = LoginControl.encodePasswd(cipherText, privateKey, bytes(publicKey));
    System.out.println();
    System.out.println("encodePasswd(cipher text, private key, \"" + publicKey + "\") = "
        + quoted(moved));
    note("The password moved under a public key of the application's own (n = 78976187, e = 121).");
    String otherPrivateKey = privateKeyFor(7919, 9973, 121);
    System.out.println("isValidateMac(\"" + password + "\", moved cipher text, \""
        + otherPrivateKey + "\") = "
        + LoginControl.isValidateMac(bytes(password), moved, bytes(otherPrivateKey)));
    note("Its private key, made here from the two primes, reads it back.");

    byte[] direct = LoginControl.encodeRsa(bytes(password), bytes(publicKey));
    System.out.println();
    System.out.println("encodeRsa(\"" + password + "\", \"" + publicKey + "\") = "
        + quoted(direct));
    System.out.println("encodePasswd and encodeRsa agree: " + Arrays.equals(moved, direct));
    note("They agree because encodePasswd decrypts and then encrypts as encodeRsa does, and the");
    note("cipher has no randomness: one text under one key always gives the same cipher text.");

    System.out.println();
    System.out.println("encryptMac(\"user\", \"machine\") = "
        + quoted(LoginControl.encryptMac(bytes("user"), bytes("machine"))));
    note("Two cipher texts under one fresh key pair, then its private key.");
  }

  /** The PrivateKeyBlob of the primes p and q with the public exponent e. */
  private static String privateKeyFor(long p, long q, long e) {
    BigInteger phi = BigInteger.valueOf((p - 1) * (q - 1));
    String d = BigInteger.valueOf(e).modInverse(phi).toString();
    String plain = String.format("%02d", d.length()) + d + (p * q);
    return text(LoginControl.to64frombits(bytes(plain)));
  }

  /** Daskorn on a fresh temporary file. */
  private static void showDaskorn() throws IOException {
    System.out.println("== Daskorn: WinFileUtil");
    Path file = Files.createTempFile("daskorn-demo", ".txt");
    try {
      byte[] path = bytes(file.toString());
      System.out.println("on " + file + ":");
      note("winFileAttribute gives four flags, '1' or '0': hidden, system, temporary, read-only.");
      System.out.println("  winFileAttribute = " + quoted(WinFileUtil.winFileAttribute(path)));
      note("A fresh file: none of the four.");
      System.out.println("  setHidden        = " + WinFileUtil.setHidden(path));
      System.out.println("  winFileAttribute = " + quoted(WinFileUtil.winFileAttribute(path)));
      note("Hidden is now the only attribute (on Linux kept in the attribute user.DOSATTRIB).");
      System.out.println("  canWrite         = " + WinFileUtil.canWrite(path));
      note("The file opens for reading and writing; canWrite opened and closed it, unchanged.");
    } finally {
      Files.deleteIfExists(file);
    }
  }
}
