package com.tovarek.halvessa.common;

/**
 * The natives of the login cipher, served by the library Tolvane.
 *
 * <p>Every argument is a byte array that holds a text; a text ends at its first zero byte and has
 * at most 1,023 bytes (a longer argument gives the failure result). A native with a byte-array
 * result returns null on failure; {@link #isValidateMac} returns false. No native throws.
 */
public final class LoginControl {
  static {
    System.loadLibrary("Tolvane");
  }

  private LoginControl() {}

  /** The scrambled base64 text of {@code bits}, or null for an empty text. */
  public static native byte[] to64frombits(byte[] bits);

  /** The cipher text of {@code text} under the public key blob {@code publicKey}, or null. */
  public static native byte[] encodeRsa(byte[] text, byte[] publicKey);

  /** "cipherText privateKey": {@code password} encrypted under a fresh key pair, or null. */
  public static native byte[] encryptPasswd(byte[] password);

  /** "cipherText1 cipherText2 privateKey": both texts under one fresh key pair, or null. */
  public static native byte[] encryptMac(byte[] first, byte[] second);

  /** The text of {@code cipherText}, decrypted with {@code privateKey}, under {@code publicKey}. */
  public static native byte[] encodePasswd(byte[] cipherText, byte[] privateKey, byte[] publicKey);

  /** Whether {@code cipherText}, decrypted with {@code privateKey}, equals {@code text}. */
  public static native boolean isValidateMac(byte[] text, byte[] cipherText, byte[] privateKey);
}
