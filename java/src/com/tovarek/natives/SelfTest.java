package com.tovarek.natives;

import com.tovarek.halvessa.common.LoginControl;
import com.tovarek.util.WinFileUtil;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.PrintStream;
import java.io.RandomAccessFile;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Checks the native libraries on this machine, in this Java VM: {@code java
 * -Djava.library.path=DIR -jar tovarek-natives.jar}. It loads Tolvane and Daskorn as an
 * application does (through {@link LoginControl} and {@link WinFileUtil}), names the file of each
 * library with its architecture (and, for a Windows DLL, the version in its version resource), and
 * runs every check of the known-answer table that the jar carries ({@code library-results.txt}):
 * fixed texts and keys with their exact results, generated key pairs that must round-trip, and
 * the Daskorn natives on a scratch file. One line per check; the exit status is 0 when every check
 * passed, 1 otherwise.
 *
 * <p>The classes of this jar need Java 8 or later.
 */
public final class SelfTest {
  private static final String TABLE = "library-results.txt";

  private final PrintStream out;
  private final Map<String, String[]> keys = new HashMap<>();
  private int passed;
  private int failed;

  private SelfTest(PrintStream out) {
    this.out = out;
  }

  /**
   * Runs the self-test.
   *
   * @param args not used
   */
  public static void main(String[] args) {
    System.exit(new SelfTest(System.out).run() ? 0 : 1);
  }

  private boolean run() {
    String version = SelfTest.class.getPackage().getImplementationVersion();
    out.println("tovarek-natives " + (version == null ? "(no version)" : version)
        + " self-test on Java " + System.getProperty("java.version") + " ("
        + System.getProperty("java.vm.name") + ", os.arch " + System.getProperty("os.arch")
        + ", " + System.getProperty("os.name") + ")");
    boolean tolvane = load("Tolvane", "com.tovarek.halvessa.common.LoginControl");
    boolean daskorn = load("Daskorn", "com.tovarek.util.WinFileUtil");
    List<Line> table;
    try {
      table = readTable();
    } catch (IOException | IllegalArgumentException e) {
      fail("the table " + TABLE + ": " + e.getMessage());
      table = new ArrayList<>();
    }
    if (tolvane) {
      runTolvane(table);
    }
    if (daskorn) {
      runDaskorn(table);
    }
    if (failed == 0) {
      out.println("All " + passed + " checks passed.");
    } else {
      out.println(failed + " of " + (passed + failed) + " checks FAILED.");
    }
    return failed == 0;
  }

  // --- Loading ---

  /** Loads a library through its class, as an application does, and names its file. */
  private boolean load(String library, String className) {
    String file = System.mapLibraryName(library);
    String found = null;
    String path = System.getProperty("java.library.path", "");
    for (String dir : path.split(File.pathSeparator)) {
      File candidate = new File(dir.isEmpty() ? "." : dir, file);
      if (candidate.isFile()) {
        found = candidate.getAbsolutePath();
        break;
      }
    }
    try {
      Class.forName(className, true, SelfTest.class.getClassLoader());
    } catch (ClassNotFoundException | LinkageError e) {
      if (found == null) {
        fail(library + ": " + file + " is in no directory of java.library.path (" + path
            + "): name the directory of the libraries with -Djava.library.path=DIR");
      } else {
        fail(library + ": cannot load " + found + " (" + describe(new File(found)) + "): "
            + e.getMessage() + "; the library must be built for this Java VM, os.arch "
            + System.getProperty("os.arch"));
      }
      return false;
    }
    pass(library + ": loaded " + (found == null ? file + " (not found on java.library.path)"
        : found + " (" + describe(new File(found)) + ")"));
    return true;
  }

  /** A library file's architecture and, where it carries one (a DLL), its version. */
  static String describe(File file) {
    String version = versionOf(file);
    return architectureOf(file) + (version == null ? "" : ", version " + version);
  }

  /** The machine a library file is built for, from its ELF or PE header. */
  static String architectureOf(File file) {
    byte[] header = new byte[512];
    int length;
    try (RandomAccessFile in = new RandomAccessFile(file, "r")) {
      length = in.read(header);
    } catch (IOException e) {
      return "unreadable: " + e.getMessage();
    }
    if (length >= 20 && header[0] == 0x7f && header[1] == 'E' && header[2] == 'L'
        && header[3] == 'F') {
      int machine = (header[18] & 0xff) | (header[19] & 0xff) << 8;
      String bits = header[4] == 2 ? "64-bit" : "32-bit";
      return "ELF " + bits + " " + machineName(machine, 0x3e, 0x03, 0xb7);
    }
    if (length >= 0x40 && header[0] == 'M' && header[1] == 'Z') {
      int pe = (header[0x3c] & 0xff) | (header[0x3d] & 0xff) << 8;
      if (pe + 6 <= length && header[pe] == 'P' && header[pe + 1] == 'E') {
        int machine = (header[pe + 4] & 0xff) | (header[pe + 5] & 0xff) << 8;
        return "PE " + machineName(machine, 0x8664, 0x14c, 0xaa64);
      }
    }
    return "unknown format";
  }

  private static String machineName(int machine, int x64, int x86, int arm64) {
    if (machine == x64) {
      return "x86-64";
    }
    if (machine == x86) {
      return "x86";
    }
    if (machine == arm64) {
      return "arm64";
    }
    return "machine 0x" + Integer.toHexString(machine);
  }

  // --- The version resource of a DLL ---

  private static final int RT_VERSION = 16;
  // The DLLs have a few megabytes; a larger file is read no further than its header.
  private static final long LARGEST_LIBRARY = 64L << 20;

  /**
   * The FileVersion of a PE file's version resource (the text of its StringFileInfo, or else the
   * four numbers of its fixed part), or null where the file is no PE file or carries none. An ELF
   * library has no such resource.
   */
  static String versionOf(File file) {
    long size = file.length();
    if (size < 0x40 || size > LARGEST_LIBRARY) {
      return null;
    }
    try {
      return versionOf(ByteBuffer.wrap(Files.readAllBytes(file.toPath())));
    } catch (IOException | InvalidPathException | SecurityException e) {
      return null;
    }
  }

  /** As {@link #versionOf(File)}, over the bytes of the file up to the buffer's limit. */
  static String versionOf(ByteBuffer image) {
    ByteBuffer pe = image.duplicate().order(ByteOrder.LITTLE_ENDIAN);
    try {
      return versionOfImage(pe);
    } catch (IndexOutOfBoundsException | IllegalArgumentException e) {
      // An offset or a length outside the file: no version that can be read.
      return null;
    }
  }

  private static String versionOfImage(ByteBuffer pe) {
    if (pe.getShort(0) != 0x5a4d) {
      return null;
    }
    int header = pe.getInt(0x3c);
    if (pe.getInt(header) != 0x4550) {
      return null;
    }
    int sectionCount = unsigned16(pe, header + 6);
    int optional = header + 24;
    int magic = unsigned16(pe, optional);
    if (magic != 0x10b && magic != 0x20b) {
      return null;
    }
    int directoryCount = pe.getInt(optional + (magic == 0x20b ? 108 : 92));
    if (directoryCount <= 2 || directoryCount > 16) {
      return null;
    }
    int resourceRva = pe.getInt(optional + (magic == 0x20b ? 112 : 96) + 2 * 8);
    int sections = optional + unsigned16(pe, header + 20);
    int root = fileOffset(pe, sections, sectionCount, resourceRva);
    if (resourceRva == 0 || root < 0) {
      return null;
    }
    // Type RT_VERSION, then its first name and its first language: the data entry.
    int names = subdirectory(pe, root, entry(pe, root, RT_VERSION));
    int languages = subdirectory(pe, root, entry(pe, names, -1));
    int leaf = entry(pe, languages, -1);
    if (names < 0 || languages < 0 || leaf < 0 || (leaf & 0x80000000) != 0) {
      return null;
    }
    int data = fileOffset(pe, sections, sectionCount, pe.getInt(root + leaf));
    int size = pe.getInt(root + leaf + 4);
    if (data < 0 || size < 0 || size > pe.limit() - data) {
      return null;
    }
    return fileVersion(pe, data, data + size);
  }

  /** The offset in the file of an address of the loaded image, or -1 where no section holds it. */
  private static int fileOffset(ByteBuffer pe, int sections, int count, int rva) {
    long address = rva & 0xffffffffL;
    for (int i = 0; i < count; i++) {
      int section = sections + 40 * i;
      long start = pe.getInt(section + 12) & 0xffffffffL;
      long length = pe.getInt(section + 16) & 0xffffffffL;
      long raw = pe.getInt(section + 20) & 0xffffffffL;
      if (address >= start && address - start < length && raw + (address - start) < pe.limit()) {
        return (int) (raw + (address - start));
      }
    }
    return -1;
  }

  /** The offset field of the entry with this id (or of the first entry, for -1), or -1. */
  private static int entry(ByteBuffer pe, int directory, int id) {
    if (directory < 0) {
      return -1;
    }
    int count = unsigned16(pe, directory + 12) + unsigned16(pe, directory + 14);
    for (int i = 0; i < count; i++) {
      int at = directory + 16 + 8 * i;
      if (id < 0 || pe.getInt(at) == id) {
        return pe.getInt(at + 4);
      }
    }
    return -1;
  }

  /** The resource directory that an entry's offset names, or -1 where it names data. */
  private static int subdirectory(ByteBuffer pe, int root, int offset) {
    if (offset == -1 || (offset & 0x80000000) == 0) {
      return -1;
    }
    int directory = root + (offset & 0x7fffffff);
    return directory < root ? -1 : directory;
  }

  /** A block of a version resource: its key, where its value and its children lie, its end. */
  private static final class Block {
    String key;
    int value;
    int valueBytes;
    int children;
    int end;
  }

  /** The block at {@code at} (within {@code base} to {@code limit}), or null where malformed. */
  private static Block block(ByteBuffer pe, int base, int at, int limit) {
    int length = unsigned16(pe, at);
    if (length < 6 || length > limit - at) {
      return null;
    }
    Block block = new Block();
    block.end = at + length;
    StringBuilder key = new StringBuilder();
    int i = at + 6;
    for (char c; i + 1 < block.end && (c = pe.getChar(i)) != 0; i += 2) {
      key.append(c);
    }
    block.key = key.toString();
    block.value = align(base, i + 2);
    int valueLength = unsigned16(pe, at + 2);
    // A text value counts its characters, a binary one its bytes.
    block.valueBytes = unsigned16(pe, at + 4) == 1 ? 2 * valueLength : valueLength;
    block.children = align(base, block.value + block.valueBytes);
    if (block.value > block.end || block.valueBytes > block.end - block.value) {
      return null;
    }
    return block;
  }

  private static int align(int base, int at) {
    return base + ((at - base + 3) & ~3);
  }

  /** Each child of a block, in order; a malformed one ends the list. */
  private static List<Block> children(ByteBuffer pe, int base, Block parent) {
    List<Block> children = new ArrayList<>();
    for (int at = parent.children; at + 6 <= parent.end; ) {
      Block child = block(pe, base, at, parent.end);
      if (child == null) {
        break;
      }
      children.add(child);
      at = align(base, child.end);
    }
    return children;
  }

  private static String fileVersion(ByteBuffer pe, int base, int limit) {
    Block root = block(pe, base, base, limit);
    if (root == null || !root.key.equals("VS_VERSION_INFO")) {
      return null;
    }
    for (Block info : children(pe, base, root)) {
      if (!info.key.equals("StringFileInfo")) {
        continue;
      }
      for (Block table : children(pe, base, info)) {
        for (Block string : children(pe, base, table)) {
          if (string.key.equals("FileVersion") && string.valueBytes >= 2) {
            StringBuilder text = new StringBuilder();
            for (int i = string.value; i + 1 < string.value + string.valueBytes; i += 2) {
              char c = pe.getChar(i);
              if (c == 0) {
                break;
              }
              text.append(c);
            }
            if (text.length() > 0) {
              return text.toString();
            }
          }
        }
      }
    }
    // The fixed part: its signature, then the file version's two 32-bit halves.
    if (root.valueBytes >= 52 && pe.getInt(root.value) == 0xfeef04bd) {
      int high = pe.getInt(root.value + 8);
      int low = pe.getInt(root.value + 12);
      return (high >>> 16) + "." + (high & 0xffff) + "." + (low >>> 16) + "." + (low & 0xffff);
    }
    return null;
  }

  private static int unsigned16(ByteBuffer pe, int at) {
    return pe.getShort(at) & 0xffff;
  }

  // --- The table ---

  /** One line of the table: its number, its name and its values. */
  static final class Line {
    final int number;
    final String name;
    final List<Value> values = new ArrayList<>();

    Line(int number, String name) {
      this.number = number;
      this.name = name;
    }
  }

  /** A value: text (its bytes as ISO-8859-1 characters), null, true, false, or a name. */
  static final class Value {
    final boolean quoted;
    final String text;

    Value(boolean quoted, String text) {
      this.quoted = quoted;
      this.text = text;
    }

    boolean isNull() {
      return !quoted && text.equals("null");
    }

    byte[] bytes() {
      return text.getBytes(StandardCharsets.ISO_8859_1);
    }
  }

  private List<Line> readTable() throws IOException {
    InputStream in = SelfTest.class.getResourceAsStream(TABLE);
    if (in == null) {
      throw new IOException("not in the jar");
    }
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    try (InputStream table = in) {
      byte[] buffer = new byte[8192];
      for (int n; (n = table.read(buffer)) > 0; ) {
        bytes.write(buffer, 0, n);
      }
    }
    List<Line> lines = parse(new String(bytes.toByteArray(), StandardCharsets.ISO_8859_1));
    for (Line line : lines) {
      if (line.name.equals("key") && line.values.size() == 3) {
        keys.put(line.values.get(0).text,
            new String[] {line.values.get(1).text, line.values.get(2).text});
      }
    }
    return lines;
  }

  static List<Line> parse(String table) {
    List<Line> lines = new ArrayList<>();
    String[] texts = table.split("\n", -1);
    for (int i = 0; i < texts.length; i++) {
      String text = texts[i].endsWith("\r") ? texts[i].substring(0, texts[i].length() - 1)
          : texts[i];
      if (text.isEmpty() || text.charAt(0) == '#') {
        continue;
      }
      int at = text.indexOf(' ');
      Line line = new Line(i + 1, at < 0 ? text : text.substring(0, at));
      while (at >= 0 && at < text.length()) {
        while (at < text.length() && text.charAt(at) == ' ') {
          at++;
        }
        if (at == text.length()) {
          break;
        }
        at = readValue(text, at, line);
      }
      lines.add(line);
    }
    return lines;
  }

  /** Reads the value at {@code at} into the line; returns where the next one may begin. */
  private static int readValue(String text, int at, Line line) {
    if (text.charAt(at) != '"') {
      int end = text.indexOf(' ', at);
      end = end < 0 ? text.length() : end;
      line.values.add(new Value(false, text.substring(at, end)));
      return end;
    }
    StringBuilder value = new StringBuilder();
    int i = at + 1;
    for (; i < text.length() && text.charAt(i) != '"'; i++) {
      char c = text.charAt(i);
      if (c != '\\') {
        value.append(c);
      } else if (i + 1 < text.length() && (text.charAt(i + 1) == '\\' || text.charAt(i + 1) == '"')) {
        value.append(text.charAt(++i));
      } else if (i + 3 < text.length() && text.charAt(i + 1) == 'x'
          && Character.digit(text.charAt(i + 2), 16) >= 0
          && Character.digit(text.charAt(i + 3), 16) >= 0) {
        value.append((char) Integer.parseInt(text.substring(i + 2, i + 4), 16));
        i += 3;
      } else {
        throw new IllegalArgumentException("line " + line.number + ": a malformed escape");
      }
    }
    if (i == text.length()) {
      throw new IllegalArgumentException("line " + line.number + ": no closing quote");
    }
    i++;
    int copies = 1;
    if (i < text.length() && text.charAt(i) == '*') {
      int start = ++i;
      while (i < text.length() && Character.isDigit(text.charAt(i))) {
        i++;
      }
      copies = Integer.parseInt(text.substring(start, i));
    }
    StringBuilder repeated = new StringBuilder();
    for (int n = 0; n < copies; n++) {
      repeated.append(value);
    }
    if (i < text.length() && text.charAt(i) != ' ') {
      throw new IllegalArgumentException("line " + line.number + ": a value runs into the next");
    }
    line.values.add(new Value(true, repeated.toString()));
    return i;
  }

  /** A key value: a blob in quotes, or the public or private blob of a named pair. */
  private byte[] blob(Value value, boolean isPublic) {
    if (value.quoted) {
      return value.bytes();
    }
    String[] pair = keys.get(value.text);
    if (pair == null) {
      throw new IllegalArgumentException("no key pair " + value.text);
    }
    return pair[isPublic ? 0 : 1].getBytes(StandardCharsets.ISO_8859_1);
  }

  // --- The checks ---

  private void runTolvane(List<Line> table) {
    for (Line line : table) {
      List<Value> v = line.values;
      try {
        switch (line.name) {
          case "to64frombits":
            expect(line, "to64frombits(" + show(v.get(0)) + ")",
                LoginControl.to64frombits(v.get(0).bytes()), v.get(1));
            break;
          case "encodeRsa":
            expect(line, "encodeRsa(" + show(v.get(0)) + ", " + show(v.get(1)) + ")",
                LoginControl.encodeRsa(v.get(0).bytes(), blob(v.get(1), true)), v.get(2));
            break;
          case "encodePasswd":
            expect(line, "encodePasswd(" + show(v.get(1)) + ", " + show(v.get(2)) + ", "
                + show(v.get(3)) + ")", LoginControl.encodePasswd(v.get(1).bytes(),
                blob(v.get(2), false), blob(v.get(3), true)), v.get(4));
            expect(line, "encodeRsa(" + show(v.get(0)) + ", " + show(v.get(3)) + ")",
                LoginControl.encodeRsa(v.get(0).bytes(), blob(v.get(3), true)), v.get(4));
            break;
          case "isValidateMac":
            expect(line, "isValidateMac(" + show(v.get(0)) + ", " + show(v.get(1)) + ", "
                + show(v.get(2)) + ")", LoginControl.isValidateMac(v.get(0).bytes(),
                v.get(1).bytes(), blob(v.get(2), false)), v.get(3).text.equals("true"));
            break;
          case "generated":
            generated(line);
            break;
          default:
            break;
        }
      } catch (RuntimeException e) {
        fail("Tolvane line " + line.number + " (" + line.name + "): " + e);
      }
    }
  }

  /** Fresh key pairs round-trip, and move the text under a fixed key to the known result. */
  private void generated(Line line) {
    byte[] text = line.values.get(0).bytes();
    byte[] second = line.values.get(1).bytes();
    byte[] publicBlob = blob(line.values.get(2), true);
    String underKey = line.values.get(3).text;
    byte[] wrong = Arrays.copyOf(text, text.length + 1);
    wrong[text.length] = 'x';

    String[] pair = fields(LoginControl.encryptPasswd(text));
    boolean ok = pair.length == 2
        && LoginControl.isValidateMac(text, bytes(pair[0]), bytes(pair[1]))
        && !LoginControl.isValidateMac(wrong, bytes(pair[0]), bytes(pair[1]))
        && underKey.equals(string(LoginControl.encodePasswd(bytes(pair[0]), bytes(pair[1]),
            publicBlob)));
    check(ok, line, "encryptPasswd(" + show(line.values.get(0)) + ") under a fresh pair: "
        + "validates, and moves under " + line.values.get(2).text + " to " + shorten(underKey),
        "gave " + Arrays.toString(pair));

    String[] mac = fields(LoginControl.encryptMac(text, second));
    ok = mac.length == 3
        && LoginControl.isValidateMac(text, bytes(mac[0]), bytes(mac[2]))
        && LoginControl.isValidateMac(second, bytes(mac[1]), bytes(mac[2]))
        && !LoginControl.isValidateMac(wrong, bytes(mac[0]), bytes(mac[2]))
        && underKey.equals(string(LoginControl.encodePasswd(bytes(mac[0]), bytes(mac[2]),
            publicBlob)));
    check(ok, line, "encryptMac(" + show(line.values.get(0)) + ", " + show(line.values.get(1))
        + ") under a fresh pair: both validate, and the first moves under "
        + line.values.get(2).text, "gave " + Arrays.toString(mac));
  }

  private void runDaskorn(List<Line> table) {
    File dir;
    try {
      dir = Files.createTempDirectory("tovarek-self-test").toFile();
    } catch (IOException e) {
      fail("Daskorn: no scratch directory: " + e);
      return;
    }
    // The natives take a path in the platform's byte form, as the VM gives file names.
    Charset names = Charset.defaultCharset();
    try {
      names = Charset.forName(System.getProperty("sun.jnu.encoding", names.name()));
    } catch (IllegalArgumentException e) {
      // the default stays
    }
    List<File> made = new ArrayList<>();
    for (Line line : table) {
      if (line.values.isEmpty()) {
        continue;
      }
      File file = new File(dir, line.values.get(0).text);
      byte[] path = file.getPath().getBytes(names);
      String call = line.name + "(" + file.getName() + ")";
      switch (line.name) {
        case "createFile":
          try (OutputStream out = new FileOutputStream(file)) {
            out.write(bytes("self-test"));
            made.add(file);
            check(true, line, "a scratch file " + file, "");
          } catch (IOException e) {
            check(false, line, "a scratch file " + file, e.toString());
          }
          break;
        case "makeReadOnly":
          check(file.setWritable(false, false), line, file.getName() + " made read-only",
              "the platform refused");
          break;
        case "winFileAttribute":
          expect(line, call, WinFileUtil.winFileAttribute(path), line.values.get(1));
          break;
        case "setHidden":
          expect(line, call, WinFileUtil.setHidden(path), line.values.get(1).text.equals("true"));
          break;
        case "canWrite":
          expect(line, call, WinFileUtil.canWrite(path), line.values.get(1).text.equals("true"));
          break;
        default:
          break;
      }
    }
    for (File file : made) {
      file.setWritable(true);
      file.delete();
    }
    dir.delete();
  }

  // --- Reporting ---

  private void expect(Line line, String call, byte[] actual, Value expected) {
    boolean ok = expected.isNull() ? actual == null
        : actual != null && Arrays.equals(actual, expected.bytes());
    String shown = expected.isNull() ? "null" : shorten(expected.text);
    check(ok, line, call + " = " + shown, "got " + (actual == null ? "null" : shorten(string(actual))));
  }

  private void expect(Line line, String call, boolean actual, boolean expected) {
    check(actual == expected, line, call + " = " + expected, "got " + actual);
  }

  private void check(boolean ok, Line line, String what, String otherwise) {
    String library = line.name.equals("createFile") || line.name.equals("makeReadOnly")
        || line.name.equals("winFileAttribute") || line.name.equals("setHidden")
        || line.name.equals("canWrite") ? "Daskorn" : "Tolvane";
    String text = library + " line " + line.number + ": " + what;
    if (ok) {
      pass(text);
    } else {
      fail(text + ": " + otherwise);
    }
  }

  private void pass(String text) {
    passed++;
    out.println("ok     " + text);
  }

  private void fail(String text) {
    failed++;
    out.println("FAILED " + text);
  }

  private static String show(Value value) {
    return value.quoted ? shorten(value.text) : value.text;
  }

  /** A text for one line: quoted, bytes outside printable ASCII as \xHH, long ones cut. */
  private static String shorten(String text) {
    StringBuilder shown = new StringBuilder("\"");
    int limit = Math.min(text.length(), 40);
    for (int i = 0; i < limit; i++) {
      char c = text.charAt(i);
      if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
        shown.append(String.format("\\x%02X", (int) c));
      } else {
        shown.append(c);
      }
    }
    shown.append('"');
    if (text.length() > limit) {
      shown.append("... (").append(text.length()).append(" bytes)");
    }
    return shown.toString();
  }

  private static byte[] bytes(String text) {
    return text.getBytes(StandardCharsets.ISO_8859_1);
  }

  private static String string(byte[] bytes) {
    return bytes == null ? null : new String(bytes, StandardCharsets.ISO_8859_1);
  }

  private static String[] fields(byte[] joined) {
    return joined == null ? new String[0] : string(joined).split(" ", -1);
  }
}
