package com.tovarek.natives;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

/**
 * What the self-test says of a library file, over the libraries built in the directory of
 * java.library.path: a Linux library is named with its architecture only; a DLL (the mingw-w64
 * build's, read here as bytes) also with the FileVersion of its version resource, which must be
 * the version named by the property natives.version. A cut or changed DLL gives no version or a
 * version, never an exception.
 */
class LibraryFileTest {
  private static List<File> libraries() {
    List<File> found = new ArrayList<>();
    for (String dir : System.getProperty("java.library.path", "").split(File.pathSeparator)) {
      for (String name : new String[] {"libTolvane.so", "libDaskorn.so", "Tolvane.dll",
          "Daskorn.dll"}) {
        File file = new File(dir, name);
        if (file.isFile()) {
          found.add(file);
        }
      }
    }
    assertFalse(found.isEmpty(), "no library in java.library.path");
    return found;
  }

  @Test
  void namesEachLibraryWithItsArchitectureAndTheVersionOfADll() {
    for (File library : libraries()) {
      String described = SelfTest.describe(library);
      if (library.getName().endsWith(".so")) {
        assertTrue(described.startsWith("ELF "), described);
        assertNull(SelfTest.versionOf(library), library + " has no version resource");
        assertEquals(SelfTest.architectureOf(library), described,
            "nothing beside the architecture");
      } else {
        String version = System.getProperty("natives.version");
        assertEquals(version, SelfTest.versionOf(library), library.toString());
        assertTrue(described.matches("PE (x86-64|x86), version " + version.replace(".", "\\.")),
            described);
      }
    }
  }

  /** The offset of a UTF-16LE text in the bytes, or -1. */
  private static int find(byte[] bytes, String text) {
    byte[] wanted = text.getBytes(StandardCharsets.UTF_16LE);
    outer:
    for (int i = 0; i + wanted.length <= bytes.length; i++) {
      for (int j = 0; j < wanted.length; j++) {
        if (bytes[i + j] != wanted[j]) {
          continue outer;
        }
      }
      return i;
    }
    return -1;
  }

  @Test
  void aCutOrChangedLibraryGivesItsVersionOrNoneButNeverFails() throws IOException {
    for (File library : libraries()) {
      byte[] bytes = Files.readAllBytes(library.toPath());
      String version = SelfTest.versionOf(ByteBuffer.wrap(bytes));
      boolean dll = library.getName().endsWith(".dll");
      int resource = dll ? find(bytes, "VS_VERSION_INFO") : 0;
      assertTrue(!dll || resource > 0, "no version resource in " + library);
      // Cut anywhere in the headers, and anywhere in a DLL's version resource.
      List<Integer> cuts = new ArrayList<>();
      for (int n = 0; n < 4096 && n <= bytes.length; n++) {
        cuts.add(n);
      }
      for (int n = resource - 64; dll && n < resource + 1024 && n <= bytes.length; n++) {
        cuts.add(n);
      }
      for (int n : cuts) {
        ByteBuffer cut = ByteBuffer.wrap(bytes);
        cut.limit(n);
        String read = SelfTest.versionOf(cut);
        assertTrue(read == null || read.equals(version), library + " cut at " + n + ": " + read);
      }
      // Every byte of the headers and of a DLL's version resource changed in turn: any answer
      // but an exception or a hang.
      for (int start : dll ? new int[] {0, resource - 8} : new int[] {0}) {
        for (int i = start; i < start + 1024 && i < bytes.length; i++) {
          byte kept = bytes[i];
          for (int change : new int[] {0x00, 0xff, 0x80, kept ^ 0x01}) {
            bytes[i] = (byte) change;
            SelfTest.versionOf(ByteBuffer.wrap(bytes));
          }
          bytes[i] = kept;
        }
      }
      assertEquals(version, SelfTest.versionOf(ByteBuffer.wrap(bytes)));
    }
  }
}
