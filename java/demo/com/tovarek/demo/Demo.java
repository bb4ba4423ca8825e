package com.tovarek.demo;

import com.tovarek.halvessa.common.LoginControl;
import java.nio.charset.StandardCharsets;

/** Shows what the native libraries do, one call at a time. */
public final class Demo {
  private Demo() {}

  private static byte[] bytes(String text) {
    return text.getBytes(StandardCharsets.UTF_8);
  }

  private static String text(byte[] bytes) {
    return bytes == null ? "null" : new String(bytes, StandardCharsets.UTF_8);
  }

  public static void main(String[] args) {
    String sample = "Hello, Tolvane!";
    System.out.println("to64frombits(\"" + sample + "\") = " + text(LoginControl.to64frombits(bytes(sample))));
    System.out.println("to64frombits(\"\") = " + text(LoginControl.to64frombits(new byte[0])));
  }
}
