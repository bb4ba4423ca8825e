package com.tovarek.util;

/**
 * Attribute flags of files, served by the library Daskorn ({@code Daskorn.dll},
 * {@code libDaskorn.so}), which this class loads with {@code System.loadLibrary("Daskorn")} when it
 * is first used.
 *
 * <p>Every argument is a path as a byte array: the platform's byte form of the name, ending at its
 * first zero byte, at most 1,023 bytes. That form is the one of the JVM's property
 * {@code sun.jnu.encoding}: on Windows the system's ANSI code page (bytes that do not convert in it
 * give the failure result), on Linux the bytes of the file name. On Windows the natives call the
 * Windows file API; on Linux the attributes live in the extended attribute {@code user.DOSATTRIB},
 * where the JDK's {@code DosFileAttributeView}, Samba and Wine keep them. No native throws.
 *
 * <table class="striped">
 * <caption>Failure results</caption>
 * <thead>
 * <tr><th scope="col">native</th><th scope="col">failure result</th><th scope="col">given for</th></tr>
 * </thead>
 * <tbody>
 * <tr><td>{@link #winFileAttribute}</td><td>"0000"</td>
 *   <td>a path that cannot be read: missing, no permission, 1,024 bytes or more, a zero byte inside
 *   the path, refused by name on Windows (devices, pipes), an attribute that cannot be read</td></tr>
 * <tr><td>{@link #winFileAttribute}</td><td>null</td><td>only a null argument</td></tr>
 * <tr><td>{@link #setHidden}</td><td>false</td>
 *   <td>a path that cannot be read or changed, a null argument</td></tr>
 * <tr><td>{@link #canWrite}</td><td>false</td>
 *   <td>as {@code setHidden}, and a directory, a read-only file, a file that another process does
 *   not share (Windows) or holds under a lease (Linux); on Linux anything but a regular file</td></tr>
 * </tbody>
 * </table>
 *
 * <p>"0000" is also the answer for a file without any of the four attributes. When the Java VM
 * cannot make the result array, {@code winFileAttribute} returns null with the VM's {@code
 * OutOfMemoryError} pending.
 *
 * <p><b>Thread safety.</b> Any number of threads may call any of these methods at once: the library
 * keeps no state. Calls on the same file see each other's changes in no defined order.
 *
 * <p>Example: hide a file unless it is hidden already.
 *
 * <pre>{@code
 * Charset names = Charset.forName(System.getProperty("sun.jnu.encoding"));
 * byte[] path = "notes.txt".getBytes(names);
 * if (WinFileUtil.winFileAttribute(path)[0] == '0') {
 *   WinFileUtil.setHidden(path);
 * }
 * }</pre>
 */
public final class WinFileUtil {
  static {
    System.loadLibrary("Daskorn");
  }

  private WinFileUtil() {}

  /**
   * Reads four attribute flags of a path.
   *
   * @param path the file or directory
   * @return four characters '1' or '0', for hidden, system, temporary and read-only in this order;
   *     "0000" for a path whose attributes cannot be read (a missing file, say); null only for a
   *     null argument
   */
  public static native byte[] winFileAttribute(byte[] path);

  /**
   * Makes hidden the only attribute of a file or directory: the others, read-only included, are
   * cleared.
   *
   * @param path the file or directory
   * @return whether the attribute was set; false for a path that cannot be read or changed, and
   *     for a null argument
   */
  public static native boolean setHidden(byte[] path);

  /**
   * Tells whether a file opens for reading and writing now. The file is opened and closed at once,
   * and not changed.
   *
   * @param path the file
   * @return whether it opened; false for a directory, a read-only file, a path that cannot be
   *     read and a null argument
   */
  public static native boolean canWrite(byte[] path);
}
