package com.tovarek;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tovarek.halvessa.common.LoginControl;
import com.tovarek.util.WinFileUtil;
import java.io.File;
import java.io.IOException;
import java.lang.ref.Reference;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Every native whose result is a byte array, called when the Java heap is full: the VM cannot make
 * the result array, so the native returns with the VM's OutOfMemoryError pending, which Java then
 * sees thrown. The calls run in a child VM with a small heap and -Xcheck:jni; its output must hold
 * no warning of the JNI checks, and the child must end normally.
 */
class NearlyFullHeapTest {
  @TempDir Path dir;

  private static String locationOf(Class<?> type) throws URISyntaxException {
    return Path.of(type.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
  }

  @Test
  void everyResultArrayThatCannotBeMadeLeavesOutOfMemoryErrorPending()
      throws IOException, InterruptedException, URISyntaxException {
    Path file = Files.writeString(dir.resolve("file"), "content");
    String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
    String classPath =
        locationOf(LoginControl.class) + File.pathSeparator + locationOf(NearlyFullHeapTest.class);
    // Under an emulator (a cross build's tests under qemu-user) the child VM runs under the same
    // one: the property names its command, its words separated by ';'.
    List<String> command = new ArrayList<>();
    String emulator = System.getProperty("natives.test.emulator", "");
    if (!emulator.isEmpty()) {
      command.addAll(Arrays.asList(emulator.split(";")));
    }
    command.addAll(
        List.of(
            java,
            "-Xcheck:jni",
            "-Xmx32m",
            "-XX:+UseSerialGC",
            "-Djava.library.path=" + System.getProperty("java.library.path"),
            "-cp",
            classPath,
            Child.class.getName(),
            file.toString()));
    ProcessBuilder builder = new ProcessBuilder(command);
    builder.redirectErrorStream(true);
    Process child = builder.start();
    String output = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    assertTrue(child.waitFor(120, TimeUnit.SECONDS), output);

    assertEquals(0, child.exitValue(), output);
    assertFalse(output.contains("WARNING"), output);
    for (String name : Child.NATIVES) {
      assertTrue(output.contains(name + ": OutOfMemoryError\n"), output);
    }
  }

  /** The child VM: fills its heap, calls each native, and reports once the heap is free again. */
  public static final class Child {
    /** The natives in the order the child calls them. */
    static final List<String> NATIVES =
        List.of(
            "to64frombits",
            "encodeRsa",
            "encryptPasswd",
            "encryptMac",
            "encodePasswd",
            "winFileAttribute");

    private Child() {}

    /** What a native answered: each must throw OutOfMemoryError. */
    private interface Call {
      byte[] run();
    }

    /**
     * Allocates until even the smallest array no longer fits, three times in a row. The holder is
     * made first, so that a failed allocation leaves no garbage that a collection could free for
     * the calls.
     */
    private static Object[] fillHeap() {
      Object[] holder = new Object[1 << 16];
      int held = 0;
      int size = 1 << 20;
      int misses = 0;
      while (misses < 3 && held < holder.length) {
        try {
          holder[held] = new byte[size];
          ++held;
        } catch (OutOfMemoryError full) {
          if (size > 1) {
            size /= 2;
          } else {
            ++misses;
          }
        }
      }
      return holder;
    }

    /**
     * Calls each native with its arguments and a full heap.
     *
     * @param args the path of an existing file
     */
    public static void main(String[] args) {
      byte[] password = "password".getBytes(StandardCharsets.UTF_8);
      byte[] second = "second".getBytes(StandardCharsets.UTF_8);
      byte[] publicKey = "lGaqlwjV_Gl7ftBi".getBytes(StandardCharsets.UTF_8);
      byte[] path = args[0].getBytes(StandardCharsets.UTF_8);
      String[] pair = new String(LoginControl.encryptPasswd(password), StandardCharsets.US_ASCII)
          .split(" ");
      byte[] cipherText = pair[0].getBytes(StandardCharsets.US_ASCII);
      byte[] privateKey = pair[1].getBytes(StandardCharsets.US_ASCII);
      Call[] calls = {
        () -> LoginControl.to64frombits(password),
        () -> LoginControl.encodeRsa(password, publicKey),
        () -> LoginControl.encryptPasswd(password),
        () -> LoginControl.encryptMac(password, second),
        () -> LoginControl.encodePasswd(cipherText, privateKey, publicKey),
        () -> WinFileUtil.winFileAttribute(path),
      };
      // Each call once with room: the natives are bound and the lambdas linked beforehand.
      for (Call call : calls) {
        if (call.run() == null) {
          System.out.println("a native failed with room on the heap");
          System.exit(1);
        }
      }
      // Everything the calls on a full heap touch exists before: the answers' texts too, since a
      // string constant is made on first use.
      String[] answers = new String[calls.length];
      String[] texts = {"OutOfMemoryError", "null", "an array"};
      Reference.reachabilityFence(texts);
      Object[] heap = fillHeap();
      for (int i = 0; i < calls.length; ++i) {
        try {
          answers[i] = calls[i].run() == null ? texts[1] : texts[2];
        } catch (OutOfMemoryError expected) {
          answers[i] = texts[0];
        }
      }
      // The heap stays full until every call is made, whatever the compiler sees of its use.
      Reference.reachabilityFence(heap);
      heap = null;
      for (int i = 0; i < calls.length; ++i) {
        System.out.println(NATIVES.get(i) + ": " + answers[i]);
      }
    }
  }
}
