package com.tovarek.util;

/**
 * Attribute flags of files, served by the library Daskorn.
 *
 * <p>Every argument is a path as a byte array (the platform's byte form of the name, at most 1,023
 * bytes).
 */
public final class WinFileUtil {
  static {
    System.loadLibrary("Daskorn");
  }

  private WinFileUtil() {}

  /**
   * Four characters '1' or '0': hidden, system, temporary, read-only. "0000" for a path whose
   * attributes cannot be read; null only for a null argument.
   */
  public static native byte[] winFileAttribute(byte[] path);

  /** Makes hidden the only attribute of the file or directory; whether that succeeded. */
  public static native boolean setHidden(byte[] path);

  /** Whether the file opens for reading and writing now; the file is not changed. */
  public static native boolean canWrite(byte[] path);
}
