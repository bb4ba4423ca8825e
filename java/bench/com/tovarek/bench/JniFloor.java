package com.tovarek.bench;

/**
 * The JNI calls that the native to64frombits makes, with no work between them: a small library of
 * the benchmark's own, loaded by its path (the system property natives.jniFloor). Its time is
 * the least that any native taking one byte array and returning a new one can cost in this VM.
 */
final class JniFloor {
  private static final boolean AVAILABLE = BenchLibrary.loadFrom("natives.jniFloor");

  private JniFloor() {}

  static boolean available() {
    return AVAILABLE;
  }

  /**
   * Copies the bytes in, and returns a new array as long as their encoding would be, as
   * to64frombits does, but without encoding: its bytes are no matter. Null for null or for 1,024
   * bytes or more.
   */
  static native byte[] callsOfTo64frombits(byte[] bits);

  // The same with the native's parts added one at a time, each to the one before; from the
  // second on the result is to64frombits' own.

  /** With the real encoding instead of the stand-in. */
  static native byte[] withEncode64(byte[] bits);

  /** And a malloc and free of a LoginCipher's size around the encoding. */
  static native byte[] withCipherAllocation(byte[] bits);

  /** And the native's wipes: the argument with its terminator, the encoding with its own. */
  static native byte[] withWipes(byte[] bits);

  /** And the text length of the copied argument: the native's work but its call structure. */
  static native byte[] withTextLength(byte[] bits);
}
