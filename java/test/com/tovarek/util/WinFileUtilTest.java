package com.tovarek.util;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.DosFileAttributeView;
import java.nio.file.attribute.DosFileAttributes;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserDefinedFileAttributeView;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * WinFileUtil on Linux, with the JDK's DosFileAttributeView and UserDefinedFileAttributeView (the
 * same extended attribute, user.DOSATTRIB) as the independent peer.
 */
class WinFileUtilTest {
  @TempDir Path dir;

  private static byte[] bytes(String text) {
    return text.getBytes(StandardCharsets.UTF_8);
  }

  private static String flags(Path path) {
    return flags(path.toString());
  }

  private static String flags(String path) {
    byte[] result = WinFileUtil.winFileAttribute(bytes(path));
    return result == null ? "null" : new String(result, StandardCharsets.US_ASCII);
  }

  private static DosFileAttributeView dos(Path path) {
    return Files.getFileAttributeView(path, DosFileAttributeView.class);
  }

  private static UserDefinedFileAttributeView user(Path path) {
    return Files.getFileAttributeView(path, UserDefinedFileAttributeView.class);
  }

  private static void writeDosAttribute(Path path, byte[] value) throws IOException {
    user(path).write("DOSATTRIB", ByteBuffer.wrap(value));
  }

  private static byte[] readDosAttribute(Path path) throws IOException {
    ByteBuffer value = ByteBuffer.allocate(user(path).size("DOSATTRIB"));
    user(path).read("DOSATTRIB", value);
    return value.array();
  }

  private interface Setup {
    Path make(Path dir) throws IOException;
  }

  private record FileCase(
      String name,
      Setup setup,
      String flags,
      boolean canWrite,
      boolean setHidden,
      boolean canWriteAfter) {}

  private static Path file(Path dir, String name) throws IOException {
    return Files.write(dir.resolve(name), bytes("content"));
  }

  @Test
  void tableOfFiles() throws IOException {
    List<FileCase> cases =
        List.of(
            new FileCase("plain", d -> file(d, "plain.txt"), "0000", true, true, true),
            new FileCase(
                "hidden + read-only",
                d -> {
                  Path p = file(d, "hr.txt");
                  dos(p).setHidden(true);
                  dos(p).setReadOnly(true);
                  return p;
                },
                "1001",
                false,
                true,
                true),
            new FileCase(
                "system only",
                d -> {
                  Path p = file(d, "system.txt");
                  dos(p).setSystem(true);
                  return p;
                },
                "0100",
                true,
                true,
                true),
            new FileCase(
                "temporary only, a bit the JDK does not offer",
                d -> {
                  Path p = file(d, "temp.txt");
                  writeDosAttribute(p, bytes("0x100\0"));
                  return p;
                },
                "0010",
                true,
                true,
                true),
            new FileCase("dot file", d -> file(d, ".profile"), "1000", true, true, true),
            new FileCase(
                "directory",
                d -> Files.createDirectory(d.resolve("folder")),
                "0000",
                false,
                true,
                false),
            new FileCase("missing", d -> d.resolve("missing.txt"), "0000", false, false, false),
            new FileCase(
                "read-only by mode, then setHidden",
                d -> {
                  Path p = file(d, "ro.txt");
                  Files.setPosixFilePermissions(p, PosixFilePermissions.fromString("r--r--r--"));
                  return p;
                },
                "0001",
                false,
                true,
                true));
    for (FileCase c : cases) {
      Path path = c.setup.make(dir);
      assertEquals(c.flags, flags(path), c.name);
      assertEquals(c.canWrite, WinFileUtil.canWrite(bytes(path.toString())), c.name + ": canWrite");
      assertEquals(c.setHidden, WinFileUtil.setHidden(bytes(path.toString())), c.name + ": setHidden");
      assertEquals(c.setHidden ? "1000" : "0000", flags(path), c.name + ": after setHidden");
      assertEquals(
          c.canWriteAfter,
          WinFileUtil.canWrite(bytes(path.toString())),
          c.name + ": canWrite after setHidden");
      if (c.setHidden) {
        DosFileAttributes seen = dos(path).readAttributes();
        assertTrue(seen.isHidden(), c.name + ": the JDK reads hidden");
        assertFalse(seen.isSystem() || seen.isReadOnly() || seen.isArchive(), c.name + ": alone");
        assertArrayEquals(bytes("0x2\0"), readDosAttribute(path), c.name + ": the value");
        assertTrue(Files.isWritable(path), c.name + ": writable again");
      } else {
        assertFalse(Files.exists(path, LinkOption.NOFOLLOW_LINKS), c.name + ": nothing created");
      }
    }
  }

  @Test
  void emptyPathNamesNoFile() {
    assertEquals("0000", flags(""));
    assertFalse(WinFileUtil.setHidden(new byte[0]));
    assertFalse(WinFileUtil.canWrite(new byte[0]));
  }

  @Test
  void whatTheJdkSetsIsReported() throws IOException {
    for (int bits = 0; bits < 8; bits++) {
      Path path = file(dir, "combination-" + bits);
      boolean hidden = (bits & 1) != 0;
      boolean system = (bits & 2) != 0;
      boolean readOnly = (bits & 4) != 0;
      dos(path).setHidden(hidden);
      dos(path).setSystem(system);
      dos(path).setReadOnly(readOnly);
      dos(path).setArchive(true);
      String expected = (hidden ? "1" : "0") + (system ? "1" : "0") + "0" + (readOnly ? "1" : "0");
      assertEquals(expected, flags(path), path.toString());
      assertEquals(!readOnly, WinFileUtil.canWrite(bytes(path.toString())), path.toString());
    }
  }

  @Test
  void valuesAsWineAndSambaWriteThem() throws IOException {
    Path wine = file(dir, "wine.txt");
    writeDosAttribute(wine, bytes("0x6"));
    assertEquals("1100", flags(wine));

    // Samba's legacy form: the text, its zero byte, then a binary block.
    Path samba = file(dir, "samba.txt");
    writeDosAttribute(samba, new byte[] {'0', 'x', '2', '3', 0, 4, 0, 0, 0, 0x23, 0, 0, 0});
    assertEquals("1001", flags(samba));
  }

  @Test
  void canWriteLeavesTheFileAsItWas() throws IOException {
    Path path = Files.write(dir.resolve("kept.bin"), new byte[] {1, 0, 2, 3});
    dos(path).setArchive(true);
    Files.setLastModifiedTime(path, FileTime.fromMillis(1_000_000_000_000L));
    byte[] attributeBefore = readDosAttribute(path);

    assertTrue(WinFileUtil.canWrite(bytes(path.toString())));

    assertArrayEquals(new byte[] {1, 0, 2, 3}, Files.readAllBytes(path));
    assertEquals(FileTime.fromMillis(1_000_000_000_000L), Files.getLastModifiedTime(path));
    assertArrayEquals(attributeBefore, readDosAttribute(path));
    assertEquals("0000", flags(path));
  }

  @Test
  void symbolicLinksAreFollowed() throws IOException {
    Path target = file(dir, "target.txt");
    dos(target).setSystem(true);
    Path link = Files.createSymbolicLink(dir.resolve("link"), target);
    assertEquals("0100", flags(link));
    assertTrue(WinFileUtil.setHidden(bytes(link.toString())));
    assertTrue(dos(target).readAttributes().isHidden());
    assertFalse(dos(target).readAttributes().isSystem());
  }

  @Test
  void nullAndOversizedArguments() throws IOException {
    assertNull(WinFileUtil.winFileAttribute(null));
    assertFalse(WinFileUtil.setHidden(null));
    assertFalse(WinFileUtil.canWrite(null));

    Path path = file(dir, "short.txt");
    dos(path).setSystem(true);
    byte[] oversized = new byte[1024];
    byte[] name = bytes(path.toString());
    System.arraycopy(name, 0, oversized, 0, name.length);
    byte[] before = oversized.clone();
    assertArrayEquals(bytes("0000"), WinFileUtil.winFileAttribute(oversized));
    assertFalse(WinFileUtil.setHidden(oversized));
    assertFalse(WinFileUtil.canWrite(oversized));
    assertArrayEquals(before, oversized, "the argument is unchanged");
    assertTrue(dos(path).readAttributes().isSystem(), "the file is unchanged");
    assertEquals("0100", flags(path));
  }

  /**
   * A zero byte with a non-zero byte after it: refused, as Java's own file API refuses the path,
   * though the bytes before the zero name a file. Zero bytes that only pad the end read as before.
   */
  @Test
  void zeroByteInsideThePath() throws IOException {
    Path path = file(dir, "file.txt");
    dos(path).setSystem(true);
    String inside = path + "\0.exe";
    assertThrows(InvalidPathException.class, () -> Paths.get(inside), "the JDK's own answer");
    for (byte[] argument :
        List.of(bytes(inside), bytes("\0" + path), bytes(dir + "\0/file.txt"))) {
      byte[] before = argument.clone();
      assertArrayEquals(bytes("0000"), WinFileUtil.winFileAttribute(argument));
      assertFalse(WinFileUtil.canWrite(argument));
      assertFalse(WinFileUtil.setHidden(argument));
      assertArrayEquals(before, argument, "the argument is unchanged");
    }
    assertEquals("0100", flags(path), "the file is unchanged");

    byte[] padded = Arrays.copyOf(bytes(path.toString()), 1023);
    assertArrayEquals(bytes("0100"), WinFileUtil.winFileAttribute(padded));
    assertTrue(WinFileUtil.canWrite(padded));
    assertTrue(WinFileUtil.setHidden(padded));
    assertEquals("1000", flags(path + "\0"));
  }
}
