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

  /** Daskorn on a fresh temporary file: its flags (hidden, system, temporary, read-only). */
  private static void showDaskorn() throws IOException {
    Path file = Files.createTempFile("daskorn-demo", ".txt");
    try {
      byte[] path = bytes(file.toString());
      System.out.println("Daskorn on " + file + ":");
      System.out.println("  winFileAttribute = " + text(WinFileUtil.winFileAttribute(path)));
      System.out.println("  setHidden        = " + WinFileUtil.setHidden(path));
      System.out.println("  winFileAttribute = " + text(WinFileUtil.winFileAttribute(path)));
      System.out.println("  canWrite         = " + WinFileUtil.canWrite(path));
    } finally {
      Files.deleteIfExists(file);
    }
  }

  public static void main(String[] args) throws IOException {
    showDaskorn();
    String sample = "Hello, Tolvane!";
    System.out.println("to64frombits(\"" + sample + "\") = " + text(LoginControl.to64frombits(bytes(sample))));
    System.out.println("to64frombits(\"\") = " + text(LoginControl.to64frombits(new byte[0])));
  }
}
