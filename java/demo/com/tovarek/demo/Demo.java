package com.tovarek.demo;

import com.tovarek.halvessa.common.LoginControl;
import com.tovarek.util.WinFileUtil;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/** Shows what the native libraries do, one call at a time. */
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

  public static void main(String[] args) throws IOException {
    showLoginControl();
    System.out.println();
    showDaskorn();
  }

  /** Daskorn on a fresh temporary file: its flags (hidden, system, temporary, read-only). */
  private static void showDaskorn() throws IOException {
    System.out.println("== Daskorn: WinFileUtil");
    Path file = Files.createTempFile("daskorn-demo", ".txt");
    try {
      byte[] path = bytes(file.toString());
      System.out.println("on " + file + ":");
      System.out.println("  winFileAttribute = " + quoted(WinFileUtil.winFileAttribute(path)));
      System.out.println("  setHidden        = " + WinFileUtil.setHidden(path));
      System.out.println("  winFileAttribute = " + quoted(WinFileUtil.winFileAttribute(path)));
      System.out.println("  canWrite         = " + WinFileUtil.canWrite(path));
    } finally {
      Files.deleteIfExists(file);
    }
  }

  private static void showLoginControl() {
    System.out.println("== Tolvane: LoginControl");
    String sample = "Hello, Tolvane!";
    System.out.println("to64frombits(\"" + sample + "\") = " + quoted(LoginControl.to64frombits(bytes(sample))));
    System.out.println("to64frombits(\"\") = " + quoted(LoginControl.to64frombits(new byte[0])));

    String password = "correct horse";
    byte[] encrypted = LoginControl.encryptPasswd(bytes(password));
    String[] fields = text(encrypted).split(" ");
    byte[] cipherText = bytes(fields[0]);
    byte[] privateKey = bytes(fields[1]);
    System.out.println();
    System.out.println("encryptPasswd(\"" + password + "\") = " + quoted(encrypted));
    System.out.println("  cipher text: " + fields[0]);
    System.out.println("  private key: " + fields[1]);
    System.out.println("isValidateMac(\"" + password + "\", cipher text, private key) = "
        + LoginControl.isValidateMac(bytes(password), cipherText, privateKey));
    System.out.println("isValidateMac(\"wrong horse\", cipher text, private key) = "
        + LoginControl.isValidateMac(bytes("wrong horse"), cipherText, privateKey));

    // No native hands out a public key: the application holds its own. This one belongs to the
    // primes 7919 and 9973 (n = 78976187, e = 121); its private key is made below to verify.
    String publicKey = text(LoginControl.to64frombits(bytes("3121" + "78976187")));
    byte[] moved = LoginControl.encodePasswd(cipherText, privateKey, bytes(publicKey));
    System.out.println();
    System.out.println("encodePasswd(cipher text, private key, \"" + publicKey + "\") = " + quoted(moved));
    String otherPrivateKey = privateKeyFor(7919, 9973, 121);
    System.out.println("isValidateMac(\"" + password + "\", moved cipher text, \"" + otherPrivateKey + "\") = "
        + LoginControl.isValidateMac(bytes(password), moved, bytes(otherPrivateKey)));

    System.out.println();
    System.out.println("encryptMac(\"user\", \"machine\") = "
        + quoted(LoginControl.encryptMac(bytes("user"), bytes("machine"))));
    System.out.println("encodeRsa(\"" + password + "\", \"" + publicKey + "\") = "
        + quoted(LoginControl.encodeRsa(bytes(password), bytes(publicKey))));
  }

  /** The PrivateKeyBlob of the primes p and q with the public exponent e. */
  private static String privateKeyFor(long p, long q, long e) {
    java.math.BigInteger phi = java.math.BigInteger.valueOf((p - 1) * (q - 1));
    String d = java.math.BigInteger.valueOf(e).modInverse(phi).toString();
    String plain = String.format("%02d", d.length()) + d + (p * q);
    return text(LoginControl.to64frombits(bytes(plain)));
  }
}
