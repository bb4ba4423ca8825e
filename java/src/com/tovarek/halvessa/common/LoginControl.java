package com.tovarek.halvessa.common;

/**
 * The natives of the login cipher, served by the library Tolvane ({@code libTolvane.so},
 * {@code Tolvane.dll}), which this class loads with {@code System.loadLibrary("Tolvane")} when it
 * is first used.
 *
 * <p>Every argument is a byte array that holds a text; a text ends at its first zero byte and has
 * at most 1,023 bytes (a longer argument gives the failure result). Keys and cipher texts are
 * texts in the library's scrambled base64. A native with a byte-array result returns null on
 * failure; {@link #isValidateMac} returns false. No native throws. The arrays passed in are never
 * changed, and a returned array belongs to the caller.
 *
 * <table class="striped">
 * <caption>Failure results ("too long": an array of 1,024 bytes or more)</caption>
 * <thead>
 * <tr><th scope="col">native</th><th scope="col">failure result</th><th scope="col">given for</th></tr>
 * </thead>
 * <tbody>
 * <tr><td>{@link #to64frombits}</td><td>null</td>
 *   <td>an empty text (an empty array, or one that begins with a zero byte), a null or too long
 *   argument</td></tr>
 * <tr><td>{@link #encodeRsa}</td><td>null</td>
 *   <td>a refused public key, a cipher text of more than 1,020 characters, a null or too long
 *   argument</td></tr>
 * <tr><td>{@link #encryptPasswd}</td><td>null</td>
 *   <td>a null or too long argument, a password too long for one cipher text (every password of up
 *   to 176 bytes fits)</td></tr>
 * <tr><td>{@link #encryptMac}</td><td>null</td><td>as {@code encryptPasswd}, for either text</td></tr>
 * <tr><td>{@link #encodePasswd}</td><td>null</td>
 *   <td>a refused private key, a null or too long argument (a refused public key gives an empty
 *   array)</td></tr>
 * <tr><td>{@link #isValidateMac}</td><td>false</td>
 *   <td>another text, a refused private key, a null or too long argument</td></tr>
 * </tbody>
 * </table>
 *
 * <p>When the Java VM cannot make the result array, a native returns null with the VM's {@code
 * OutOfMemoryError} pending.
 *
 * <p><b>Thread safety.</b> Any number of threads may call any of these methods at once: the library
 * keeps no state between calls, and each key pair comes from the operating system's random source.
 *
 * <p>Example: store a password, and check a login against it later.
 *
 * <pre>{@code
 * byte[] stored = LoginControl.encryptPasswd("secret".getBytes(StandardCharsets.UTF_8));
 * String[] fields = new String(stored, StandardCharsets.UTF_8).split(" ");
 * boolean valid = LoginControl.isValidateMac("secret".getBytes(StandardCharsets.UTF_8),
 *     fields[0].getBytes(StandardCharsets.UTF_8), fields[1].getBytes(StandardCharsets.UTF_8));
 * }</pre>
 *
 * <p>The cipher keeps texts from casual reading only: its keys are small enough to break at once.
 */
public final class LoginControl {
  static {
    System.loadLibrary("Tolvane");
  }

  private LoginControl() {}

  /**
   * Encodes a text in the scrambled base64.
   *
   * @param bits the text to encode
   * @return its scrambled base64 text; null for an empty text, a null argument or an array of
   *     1,024 bytes or more
   */
  public static native byte[] to64frombits(byte[] bits);

  /**
   * Encrypts a text under a public key. The cipher has no randomness: the same text under the same
   * key always gives the same cipher text.
   *
   * @param text the text to encrypt
   * @param publicKey a public key blob, the scrambled base64 of the exponent and the modulus
   * @return the cipher text; null when the key is refused, the cipher text would have more than
   *     1,020 characters or an argument is null or 1,024 bytes or more
   */
  public static native byte[] encodeRsa(byte[] text, byte[] publicKey);

  /**
   * Encrypts a password under a key pair made for this call alone.
   *
   * @param password the password to encrypt
   * @return "cipherText privateKey": the cipher text, one blank and the private key blob that
   *     decrypts it; null for a null argument, an array of 1,024 bytes or more, a password too
   *     long for one cipher text, or a failure of the random source
   */
  public static native byte[] encryptPasswd(byte[] password);

  /**
   * Encrypts two texts under one key pair made for this call alone.
   *
   * @param first the first text to encrypt
   * @param second the second text to encrypt
   * @return "cipherText1 cipherText2 privateKey": both cipher texts and the private key blob that
   *     decrypts them, separated by blanks; null as for {@link #encryptPasswd}, for either text
   */
  public static native byte[] encryptMac(byte[] first, byte[] second);

  /**
   * Moves a cipher text under another key: decrypts it with its private key, then encrypts the
   * text under the public key as {@link #encodeRsa} does, so that both give the same cipher text.
   *
   * @param cipherText a cipher text, for instance the first field of {@link #encryptPasswd}
   * @param privateKey the private key blob that decrypts it
   * @param publicKey the public key blob to encrypt under
   * @return the new cipher text (empty when the public key is refused); null when the private
   *     key is refused or an argument is null or 1,024 bytes or more
   */
  public static native byte[] encodePasswd(byte[] cipherText, byte[] privateKey, byte[] publicKey);

  /**
   * Checks a text against a cipher text.
   *
   * @param text the text to check, for instance a password typed at a login
   * @param cipherText the stored cipher text
   * @param privateKey the private key blob that decrypts it
   * @return whether the cipher text, decrypted with the private key, equals the text; false also
   *     for a refused private key and an argument that is null or 1,024 bytes or more
   */
  public static native boolean isValidateMac(byte[] text, byte[] cipherText, byte[] privateKey);
}
