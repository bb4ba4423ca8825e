package com.tovarek.bench;

import com.tovarek.halvessa.common.LoginControl;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.CyclicBarrier;
import java.util.function.Function;
import java.util.function.Supplier;

/**
 * The LoginControl natives side by side with the same operations in plain Java (JavaLoginControl),
 * in one JVM: a System.nanoTime harness with warm-up rounds, then measured rounds in which the
 * native and the Java implementation take turns, repeated in several JVM forks; medians and
 * quartiles of the time per call, throughput on 1, 2, 4 and 8 threads, and heap allocations per
 * native call when the malloc counter is preloaded. to64frombits at 16, 100 and 1,000 bytes also
 * takes turns with the JNI floor of the same size (JniFloor), for the ratio native / floor.
 *
 * <pre>
 * NativesBenchmark --smoke                  outputs checked equal, a few calls on 1 and 2 threads
 * NativesBenchmark --forks N --out DIR      the measurement: DIR/natives-vs-java.json, the same
 *                                           as a Markdown table (natives-vs-java-table.md), and
 *                                           the plot's .dat files
 * </pre>
 */
public final class NativesBenchmark {
  private static final int[] THREADS = {1, 2, 4, 8};
  private static final int THREAD_ROUNDS = 5;
  private static final int THREAD_REPEATS = 5;
  private static final long ROUND_NANOS = 20_000_000L;
  private static volatile int sink;

  private NativesBenchmark() {}

  /**
   * One operation: the native and the Java implementation on the same arguments, and for
   * to64frombits the JNI floor of the same size as a third contender in the same rounds, so that
   * native / floor compares times taken side by side.
   */
  private static final class Case {
    final String name;
    final double target;
    final Supplier<Object> nativeCall;
    final Supplier<Object> javaCall;
    final Supplier<Object> floorCall;
    final double floorTarget;
    /** The floor rows (FLOOR_ROWS), the floor first; empty without the floor. */
    final List<Supplier<Object>> floorRows;

    Case(String name, double target, Supplier<Object> nativeCall, Supplier<Object> javaCall) {
      this(name, target, nativeCall, javaCall, List.of(), Double.NaN);
    }

    Case(String name, double target, Supplier<Object> nativeCall, Supplier<Object> javaCall,
        List<Supplier<Object>> floorRows, double floorTarget) {
      this.name = name;
      this.target = target;
      this.nativeCall = nativeCall;
      this.javaCall = javaCall;
      this.floorRows = floorRows;
      this.floorCall = floorRows.isEmpty() ? null : floorRows.get(0);
      this.floorTarget = floorTarget;
    }
  }

  /** The sizes of to64frombits that are measured, and the goals of native / JNI floor at each. */
  private static final int[] BITS_SIZES = {16, 100, 1000};
  private static final double[] FLOOR_TARGETS = {1.25, 1.30, 1.50};
  /** The goals of native / Java at those sizes (none at 100 bytes). */
  private static final double[] JAVA_TARGETS = {1.5, Double.NaN, 0.20};

  /**
   * The JNI floor and the native's parts added to it one at a time, each row to the one before,
   * all timed in the same rounds as the native: neighbouring rows differ by one part, and the
   * native minus the last row is its call structure alone. The first name is "floor".
   */
  private static final String[] FLOOR_ROW_NAMES = {"floor", "+ encode64",
      "+ LoginCipher malloc/free", "+ wipes", "+ text length"};
  private static final List<Function<byte[], byte[]>> FLOOR_ROWS = List.of(
      JniFloor::callsOfTo64frombits, JniFloor::withEncode64, JniFloor::withCipherAllocation,
      JniFloor::withWipes, JniFloor::withTextLength);

  private static List<Supplier<Object>> floorRowsOf(byte[] bits) {
    List<Supplier<Object>> rows = new ArrayList<>();
    if (!JniFloor.available()) return rows;
    for (Function<byte[], byte[]> row : FLOOR_ROWS) rows.add(() -> row.apply(bits));
    return rows;
  }

  private static byte[] ascii(String text) {
    return text.getBytes(StandardCharsets.ISO_8859_1);
  }

  private static String[] fields(byte[] joined) {
    return new String(joined, StandardCharsets.ISO_8859_1).split(" ", -1);
  }

  private static byte[] textOfLength(int length, int seed) {
    byte[] text = new byte[length];
    for (int i = 0; i < length; i++) text[i] = (byte) (1 + (i * 167 + seed) % 255);
    return text;
  }

  private static final class Inputs {
    final byte[] password = ascii("Tr0ub4dor&3x");
    final byte[] wrongPassword = ascii("Tr0ub4dor&3y");
    final byte[] second = ascii("mac-of-today");
    final byte[] cipherText;
    final byte[] privateBlob;
    final byte[] publicBlob;
    final byte[] text12 = ascii("hello world!");
    final byte[] text176 = ascii("x".repeat(176).replace('x', 'q'));
    final byte[][] bits = {textOfLength(16, 13), textOfLength(100, 41), textOfLength(1000, 29)};

    Inputs() {
      String[] result = fields(LoginControl.encryptPasswd(password));
      cipherText = ascii(result[0]);
      privateBlob = ascii(result[1]);
      String[] other = fields(LoginControl.encryptPasswd(second));
      publicBlob = JavaLoginControl.publicBlobOf(ascii(other[1]));
    }
  }

  private static List<Case> cases(Inputs in) {
    List<Case> cases = new ArrayList<>();
    cases.add(new Case("encryptPasswd", 0.25,
        () -> LoginControl.encryptPasswd(in.password),
        () -> JavaLoginControl.encryptPasswd(in.password)));
    cases.add(new Case("encryptMac", 0.20,
        () -> LoginControl.encryptMac(in.password, in.second),
        () -> JavaLoginControl.encryptMac(in.password, in.second)));
    cases.add(new Case("isValidateMac true", 0.12,
        () -> LoginControl.isValidateMac(in.password, in.cipherText, in.privateBlob),
        () -> JavaLoginControl.isValidateMac(in.password, in.cipherText, in.privateBlob)));
    cases.add(new Case("isValidateMac false", 0.12,
        () -> LoginControl.isValidateMac(in.wrongPassword, in.cipherText, in.privateBlob),
        () -> JavaLoginControl.isValidateMac(in.wrongPassword, in.cipherText, in.privateBlob)));
    cases.add(new Case("encodePasswd", 0.15,
        () -> LoginControl.encodePasswd(in.cipherText, in.privateBlob, in.publicBlob),
        () -> JavaLoginControl.encodePasswd(in.cipherText, in.privateBlob, in.publicBlob)));
    cases.add(new Case("encodeRsa 12 chars", 0.15,
        () -> LoginControl.encodeRsa(in.text12, in.publicBlob),
        () -> JavaLoginControl.encodeRsa(in.text12, in.publicBlob)));
    cases.add(new Case("encodeRsa 176 chars", 0.055,
        () -> LoginControl.encodeRsa(in.text176, in.publicBlob),
        () -> JavaLoginControl.encodeRsa(in.text176, in.publicBlob)));
    for (int i = 0; i < BITS_SIZES.length; i++) {
      final byte[] bits = in.bits[i];
      cases.add(new Case("to64frombits " + BITS_SIZES[i] + " B", JAVA_TARGETS[i],
          () -> LoginControl.to64frombits(bits), () -> JavaLoginControl.to64frombits(bits),
          floorRowsOf(bits), FLOOR_TARGETS[i]));
    }
    // References, not natives of the library: the JNI calls of to64frombits with no encoding
    // between them, the least that the native can cost, with their own thread scaling and
    // allocations.
    if (JniFloor.available()) {
      for (int i = 0; i < BITS_SIZES.length; i++) {
        final byte[] bits = in.bits[i];
        cases.add(new Case("JNI calls alone " + BITS_SIZES[i] + " B", Double.NaN,
            () -> JniFloor.callsOfTo64frombits(bits), () -> JavaLoginControl.to64frombits(bits)));
      }
    }
    return cases;
  }

  // ---- checks ----

  private static void require(boolean holds, String what) {
    if (!holds) throw new AssertionError("outputs differ: " + what);
  }

  /** Deterministic results must be equal; the random ones must verify under the other side. */
  private static void checkOutputs(Inputs in) {
    for (byte[] bits : new byte[][] {in.bits[0], in.bits[1], in.bits[2], in.password,
        new byte[0]}) {
      require(Arrays.equals(LoginControl.to64frombits(bits), JavaLoginControl.to64frombits(bits)),
          "to64frombits");
    }
    if (JniFloor.available()) {
      for (byte[] bits : in.bits) {
        byte[] floor = JniFloor.callsOfTo64frombits(bits);
        require(floor != null && floor.length == LoginControl.to64frombits(bits).length,
            "the JNI floor's result is as long as to64frombits'");
        for (int row = 1; row < FLOOR_ROWS.size(); row++) {
          require(Arrays.equals(FLOOR_ROWS.get(row).apply(bits), LoginControl.to64frombits(bits)),
              "the floor row " + FLOOR_ROW_NAMES[row] + " gives to64frombits' result");
        }
      }
    }
    for (byte[] text : new byte[][] {in.text12, in.text176, new byte[0], ascii("abx")}) {
      require(Arrays.equals(LoginControl.encodeRsa(text, in.publicBlob),
          JavaLoginControl.encodeRsa(text, in.publicBlob)), "encodeRsa");
    }
    require(Arrays.equals(LoginControl.encodePasswd(in.cipherText, in.privateBlob, in.publicBlob),
        JavaLoginControl.encodePasswd(in.cipherText, in.privateBlob, in.publicBlob)),
        "encodePasswd");
    for (byte[] text : new byte[][] {in.password, in.wrongPassword, new byte[0]}) {
      require(LoginControl.isValidateMac(text, in.cipherText, in.privateBlob)
          == JavaLoginControl.isValidateMac(text, in.cipherText, in.privateBlob), "isValidateMac");
    }
    for (int i = 0; i < 20; i++) {
      String[] fromNative = fields(LoginControl.encryptPasswd(in.password));
      String[] fromJava = fields(JavaLoginControl.encryptPasswd(in.password));
      require(JavaLoginControl.isValidateMac(in.password, ascii(fromNative[0]),
          ascii(fromNative[1])), "encryptPasswd of the native, verified in Java");
      require(LoginControl.isValidateMac(in.password, ascii(fromJava[0]), ascii(fromJava[1])),
          "encryptPasswd in Java, verified by the native");
      require(fromNative.length == 2 && fromJava.length == 2
          && fromNative[1].length() == fromJava[1].length(), "encryptPasswd shape");
      String[] macNative = fields(LoginControl.encryptMac(in.password, in.second));
      String[] macJava = fields(JavaLoginControl.encryptMac(in.password, in.second));
      require(macNative.length == 3 && macJava.length == 3, "encryptMac shape");
      require(JavaLoginControl.isValidateMac(in.second, ascii(macNative[1]), ascii(macNative[2]))
          && LoginControl.isValidateMac(in.second, ascii(macJava[1]), ascii(macJava[2])),
          "encryptMac verified on the other side");
      // The same key pair under both: the cipher texts must be equal.
      byte[] publicOfNative = JavaLoginControl.publicBlobOf(ascii(fromNative[1]));
      require(Arrays.equals(JavaLoginControl.encodeRsa(in.password, publicOfNative),
          ascii(fromNative[0])), "encryptPasswd's cipher text equals Java's under its key");
    }
  }

  // ---- measurement ----

  // What a result weighs: summed in a local and published once per loop, so that the JIT keeps
  // every call, while the threads share no cache line while they measure.
  private static int weight(Object result) {
    if (result instanceof byte[]) return ((byte[]) result).length;
    return result == Boolean.TRUE ? 1 : 0;
  }

  private static void consume(Object result) {
    sink += weight(result);
  }

  private static void callRepeatedly(Supplier<Object> call, int iterations) {
    int sum = 0;
    for (int i = 0; i < iterations; i++) sum += weight(call.get());
    sink += sum;
  }

  /** Nanoseconds per call of `iterations` calls. */
  private static double timeRound(Supplier<Object> call, int iterations) {
    long start = System.nanoTime();
    callRepeatedly(call, iterations);
    return (double) (System.nanoTime() - start) / iterations;
  }

  private static int calibrate(Supplier<Object> call) {
    int iterations = 1;
    while (true) {
      long start = System.nanoTime();
      callRepeatedly(call, iterations);
      long elapsed = System.nanoTime() - start;
      if (elapsed >= ROUND_NANOS / 4) {
        return (int) Math.max(1, iterations * ROUND_NANOS / Math.max(1, elapsed));
      }
      iterations *= 2;
    }
  }

  /** Calls per second of `threads` threads each making `iterations` calls at once. */
  private static double throughput(Supplier<Object> call, int threads, int iterations)
      throws Exception {
    CyclicBarrier barrier = new CyclicBarrier(threads + 1);
    Thread[] workers = new Thread[threads];
    for (int t = 0; t < threads; t++) {
      workers[t] = new Thread(() -> {
        try {
          barrier.await();
          callRepeatedly(call, iterations);
          barrier.await();
        } catch (Exception e) {
          throw new IllegalStateException(e);
        }
      });
      workers[t].start();
    }
    barrier.await();
    long start = System.nanoTime();
    barrier.await();
    long elapsed = System.nanoTime() - start;
    for (Thread worker : workers) worker.join();
    return (double) threads * iterations * 1e9 / elapsed;
  }

  private static void runChild(int rounds, int warmup, String only, PrintWriter out)
      throws Exception {
    Inputs in = new Inputs();
    checkOutputs(in);
    // A first pass over every case before any is measured: the code they share (BigInteger,
    // SecureRandom, the codec) is then compiled before the first case's rounds, not during them.
    for (Case c : cases(in)) {
      long end = System.nanoTime() + 1_000_000_000L;
      while (System.nanoTime() < end) {
        consume(c.nativeCall.get());
        consume(c.javaCall.get());
      }
    }
    for (Case c : cases(in)) {
      if (only != null && !c.name.equals(only)) continue;
      int nativeIterations = calibrate(c.nativeCall);
      int javaIterations = calibrate(c.javaCall);
      // Warm-up: at least `warmup` rounds and three seconds, so that the JIT has compiled both
      // sides fully; then calibrate again on the compiled code.
      long warmupEnd = System.nanoTime() + 3_000_000_000L;
      // The native, Java and the floor rows, all in turns in the same rounds.
      List<Supplier<Object>> calls = new ArrayList<>(List.of(c.nativeCall, c.javaCall));
      calls.addAll(c.floorRows);
      List<String> names = new ArrayList<>(List.of("native", "java"));
      for (int row = 0; row < c.floorRows.size(); row++) names.add(FLOOR_ROW_NAMES[row]);
      int[] iterations = new int[calls.size()];
      for (int k = 2; k < calls.size(); k++) iterations[k] = calibrate(calls.get(k));
      for (int r = 0; r < warmup || System.nanoTime() < warmupEnd; r++) {
        timeRound(c.nativeCall, nativeIterations);
        timeRound(c.javaCall, javaIterations);
        for (int k = 2; k < calls.size(); k++) timeRound(calls.get(k), iterations[k]);
      }
      nativeIterations = calibrate(c.nativeCall);
      javaIterations = calibrate(c.javaCall);
      iterations[0] = nativeIterations;
      iterations[1] = javaIterations;
      for (int k = 2; k < calls.size(); k++) iterations[k] = calibrate(calls.get(k));
      for (int r = 0; r < rounds && c.floorCall != null; r++) {
        // All in turns: who goes first moves on every round.
        int n = calls.size();
        double[] measured = new double[n];
        for (int k = 0; k < n; k++) {
          int which = (r + k) % n;
          measured[which] = timeRound(calls.get(which), iterations[which]);
        }
        for (int k = 0; k < n; k++) {
          out.printf(Locale.ROOT, "time\t%s\t%s\t%.3f%n", c.name, names.get(k), measured[k]);
        }
      }
      for (int r = 0; r < rounds && c.floorCall == null; r++) {
        // Take turns, and swap who goes first every round.
        boolean nativeFirst = r % 2 == 0;
        double first = timeRound(nativeFirst ? c.nativeCall : c.javaCall,
            nativeFirst ? nativeIterations : javaIterations);
        double second = timeRound(nativeFirst ? c.javaCall : c.nativeCall,
            nativeFirst ? javaIterations : nativeIterations);
        out.printf(Locale.ROOT, "time\t%s\tnative\t%.3f%n", c.name, nativeFirst ? first : second);
        out.printf(Locale.ROOT, "time\t%s\tjava\t%.3f%n", c.name, nativeFirst ? second : first);
      }
      // Each thread makes the calls of THREAD_ROUNDS single-thread rounds, so that starting and
      // joining the threads weighs little against the calls.
      for (int threads : THREADS) {
        for (int r = 0; r < THREAD_REPEATS; r++) {
          out.printf(Locale.ROOT, "threads\t%s\tnative\t%d\t%.1f%n", c.name, threads,
              throughput(c.nativeCall, threads, THREAD_ROUNDS * nativeIterations));
          out.printf(Locale.ROOT, "threads\t%s\tjava\t%d\t%.1f%n", c.name, threads,
              throughput(c.javaCall, threads, THREAD_ROUNDS * javaIterations));
        }
      }
      if (MallocCounter.available()) {
        final int counted = 1000;
        for (int i = 0; i < counted; i++) consume(c.nativeCall.get());
        long before = MallocCounter.allocations();
        for (int i = 0; i < counted; i++) consume(c.nativeCall.get());
        long after = MallocCounter.allocations();
        out.printf(Locale.ROOT, "alloc\t%s\t%.3f%n", c.name, (double) (after - before) / counted);
      }
      out.flush();
    }
  }

  private static void runSmoke() throws Exception {
    Inputs in = new Inputs();
    checkOutputs(in);
    for (Case c : cases(in)) {
      for (int threads : new int[] {1, 2}) {
        throughput(c.nativeCall, threads, 3);
        throughput(c.javaCall, threads, 3);
      }
    }
    checkOutputs(in);
    System.out.println("benchmark smoke run: the natives and the Java implementations agree");
  }

  // ---- the parent: forks, statistics, files ----

  private static double quantile(List<Double> values, double q) {
    double[] sorted = values.stream().mapToDouble(Double::doubleValue).sorted().toArray();
    double position = q * (sorted.length - 1);
    int low = (int) Math.floor(position);
    int high = (int) Math.ceil(position);
    return sorted[low] + (sorted[high] - sorted[low]) * (position - low);
  }

  private static String machine() {
    String model = System.getProperty("os.arch");
    try {
      for (String line : Files.readAllLines(Path.of("/proc/cpuinfo"))) {
        if (line.startsWith("model name")) {
          model = line.substring(line.indexOf(':') + 1).trim();
          break;
        }
      }
    } catch (IOException e) {
      // keep the architecture
    }
    return model + ", " + Runtime.getRuntime().availableProcessors() + " hardware threads, "
        + System.getProperty("os.name") + " " + System.getProperty("os.version") + ", Java "
        + System.getProperty("java.vm.version");
  }

  /**
   * A native's median over the JNI floor's of the same rounds; the range is native quartile over
   * floor quartile, the favourable and the unfavourable ends, as for native / Java.
   */
  private static final class FloorRatio {
    final String name;
    final double nativeMedian;
    final double floorMedian;
    final double ratio;
    final double low;
    final double high;
    final double target;

    FloorRatio(Case c, List<Double> nativeTimes, List<Double> floorTimes) {
      name = c.name;
      nativeMedian = quantile(nativeTimes, 0.5);
      floorMedian = quantile(floorTimes, 0.5);
      ratio = nativeMedian / floorMedian;
      low = quantile(nativeTimes, 0.25) / quantile(floorTimes, 0.75);
      high = quantile(nativeTimes, 0.75) / quantile(floorTimes, 0.25);
      target = c.floorTarget;
    }
  }

  /**
   * Where to64frombits' time above the floor goes: each floor row's median, its ratio to the
   * floor and its step over the row before, then the native minus the last row, which is the
   * native's call structure alone.
   */
  private static void printFloorRows(List<Case> all, Map<String, List<Double>> times,
      StringBuilder markdown) {
    System.out.printf("%nThe floor with the native's parts added one at a time, the same rounds:%n");
    System.out.printf("%-22s %-28s %10s %8s %10s%n", "native", "row", "median ns", "/ floor",
        "step ns");
    markdown.append("\n| native | row | median | / floor | step over the row before |\n"
        + "|---|---|---|---|---|\n");
    for (Case c : all) {
      if (c.floorRows.isEmpty() || times.get(c.name + "\tfloor") == null) continue;
      double floor = quantile(times.get(c.name + "\tfloor"), 0.5);
      double before = Double.NaN;
      for (int row = 0; row <= c.floorRows.size(); row++) {
        boolean last = row == c.floorRows.size();
        String name = last ? "native" : FLOOR_ROW_NAMES[row];
        double median = quantile(times.get(c.name + "\t" + name), 0.5);
        String label = last ? "native (minus the row before: its call structure)" : name;
        System.out.printf(Locale.ROOT, "%-22s %-28s %10.1f %8.3f %10s%n", c.name,
            last ? "native" : name, median, median / floor,
            Double.isNaN(before) ? "" : String.format(Locale.ROOT, "%+.1f", median - before));
        markdown.append(String.format(Locale.ROOT, "| `%s` | %s | %s | %.3f | %s |%n", c.name,
            label, duration(median), median / floor,
            Double.isNaN(before) ? "" : String.format(Locale.ROOT, "%+.1f ns", median - before)));
        before = median;
      }
    }
  }

  /** Nanoseconds as the results pages write them: "141 ns", "1.48 us". */
  private static String duration(double nanoseconds) {
    return nanoseconds < 1000 ? String.format(Locale.ROOT, "%.0f ns", nanoseconds)
        : String.format(Locale.ROOT, "%.2f us", nanoseconds / 1000);
  }

  private static String json(String text) {
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
  }

  private static void runParent(int forks, int rounds, int warmup, Path outDir) throws Exception {
    Map<String, List<Double>> times = new LinkedHashMap<>();
    Map<String, List<Double>> rates = new LinkedHashMap<>();
    Map<String, List<Double>> allocations = new LinkedHashMap<>();
    List<String> command = new ArrayList<>();
    command.add(ProcessHandle.current().info().command().orElse("java"));
    // A heap large enough that the young collections, which stop every thread, stay rare.
    command.addAll(List.of("-Xms2g", "-Xmx2g"));
    for (String property : new String[] {"java.library.path", "natives.mallocCounter",
        "natives.jniFloor"}) {
      String value = System.getProperty(property);
      if (value != null) command.add("-D" + property + "=" + value);
    }
    command.addAll(List.of("-cp", System.getProperty("java.class.path"),
        NativesBenchmark.class.getName(), "--child", "--rounds", Integer.toString(rounds),
        "--warmup", Integer.toString(warmup)));
    for (int fork = 0; fork < forks; fork++) {
      System.err.printf("fork %d of %d%n", fork + 1, forks);
      Process child = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.INHERIT)
          .start();
      try (BufferedReader reader = new BufferedReader(
          new InputStreamReader(child.getInputStream(), StandardCharsets.UTF_8))) {
        for (String line; (line = reader.readLine()) != null; ) {
          String[] f = line.split("\t");
          switch (f[0]) {
            case "time":
              times.computeIfAbsent(f[1] + "\t" + f[2], k -> new ArrayList<>())
                  .add(Double.parseDouble(f[3]));
              break;
            case "threads":
              rates.computeIfAbsent(f[1] + "\t" + f[2] + "\t" + f[3], k -> new ArrayList<>())
                  .add(Double.parseDouble(f[4]));
              break;
            case "alloc":
              allocations.computeIfAbsent(f[1], k -> new ArrayList<>())
                  .add(Double.parseDouble(f[2]));
              break;
            default:
              break;
          }
        }
      }
      if (child.waitFor() != 0) throw new IllegalStateException("a benchmark fork failed");
    }

    Inputs in = new Inputs();
    Files.createDirectories(outDir);
    StringBuilder out = new StringBuilder();
    StringBuilder ratioData = new StringBuilder("# case\tratio\tq1ratio\tq3ratio\ttarget\n");
    List<Case> all = cases(in);
    List<FloorRatio> floorRatios = new ArrayList<>();
    StringBuilder markdown = new StringBuilder();
    markdown.append("| native | native (median) | pure Java (median) | native / Java | target | met"
        + " | mallocs per call | 8-thread efficiency, native / Java |\n"
        + "|---|---|---|---|---|---|---|---|\n");
    double[][] efficiencies = new double[THREADS.length][all.size()];
    out.append("{\n  \"machine\": ").append(json(machine())).append(",\n");
    out.append("  \"forks\": ").append(forks).append(", \"roundsPerFork\": ").append(rounds)
        .append(", \"warmupRounds\": ").append(warmup).append(",\n  \"cases\": [\n");
    System.out.printf("%-22s %12s %12s %8s %7s %7s %6s%n", "native", "native ns", "Java ns",
        "ratio", "target", "allocs", "eff8");
    for (int i = 0; i < all.size(); i++) {
      Case c = all.get(i);
      List<Double> nativeTimes = times.get(c.name + "\tnative");
      List<Double> javaTimes = times.get(c.name + "\tjava");
      double nativeMedian = quantile(nativeTimes, 0.5);
      double javaMedian = quantile(javaTimes, 0.5);
      double ratio = nativeMedian / javaMedian;
      double single = quantile(rates.get(c.name + "\tnative\t1"), 0.5);
      out.append("    {\"name\": ").append(json(c.name)).append(", \"target\": ")
          .append(Double.isNaN(c.target) ? "null" : Double.toString(c.target));
      for (String impl : new String[] {"native", "java"}) {
        List<Double> t = times.get(c.name + "\t" + impl);
        out.append(String.format(Locale.ROOT,
            ",\n     \"%s\": {\"medianNs\": %.1f, \"q1Ns\": %.1f, \"q3Ns\": %.1f, \"rounds\": %d}",
            impl, quantile(t, 0.5), quantile(t, 0.25), quantile(t, 0.75), t.size()));
      }
      out.append(String.format(Locale.ROOT,
          ",\n     \"ratio\": %.4f, \"ratioQ1\": %.4f, \"ratioQ3\": %.4f",
          ratio, quantile(nativeTimes, 0.25) / quantile(javaTimes, 0.75),
          quantile(nativeTimes, 0.75) / quantile(javaTimes, 0.25)));
      List<Double> floorTimes = times.get(c.name + "\tfloor");
      if (floorTimes != null) {
        FloorRatio f = new FloorRatio(c, nativeTimes, floorTimes);
        floorRatios.add(f);
        out.append(String.format(Locale.ROOT,
            ",\n     \"floor\": {\"medianNs\": %.1f, \"q1Ns\": %.1f, \"q3Ns\": %.1f, \"rounds\": %d},"
                + "\n     \"floorRatio\": %.4f, \"floorRatioQ1\": %.4f, \"floorRatioQ3\": %.4f,"
                + " \"floorTarget\": %.2f",
            quantile(floorTimes, 0.5), quantile(floorTimes, 0.25), quantile(floorTimes, 0.75),
            floorTimes.size(), f.ratio, f.low, f.high, c.floorTarget));
        out.append(",\n     \"floorRows\": [");
        for (int row = 0; row < c.floorRows.size(); row++) {
          List<Double> t = times.get(c.name + "\t" + FLOOR_ROW_NAMES[row]);
          out.append(String.format(Locale.ROOT, "%s\n       {\"name\": %s, \"medianNs\": %.1f,"
                  + " \"q1Ns\": %.1f, \"q3Ns\": %.1f, \"floorRatio\": %.4f}",
              row == 0 ? "" : ",", json(FLOOR_ROW_NAMES[row]), quantile(t, 0.5),
              quantile(t, 0.25), quantile(t, 0.75), quantile(t, 0.5) / f.floorMedian));
        }
        out.append(String.format(Locale.ROOT, "],\n     \"nativeMinusLastFloorRowNs\": %.1f",
            f.nativeMedian - quantile(times.get(c.name + "\t"
                + FLOOR_ROW_NAMES[c.floorRows.size() - 1]), 0.5)));
      }
      List<Double> a = allocations.get(c.name);
      if (a != null) {
        out.append(String.format(Locale.ROOT, ",\n     \"mallocsPerCall\": %.3f",
            quantile(a, 0.5)));
      }
      out.append(",\n     \"threads\": {");
      double efficiency8 = 0;
      for (int t = 0; t < THREADS.length; t++) {
        int threads = THREADS[t];
        double nativeRate = quantile(rates.get(c.name + "\tnative\t" + threads), 0.5);
        double javaRate = quantile(rates.get(c.name + "\tjava\t" + threads), 0.5);
        double efficiency = nativeRate / threads / single;
        if (threads == 8) efficiency8 = efficiency;
        out.append(String.format(Locale.ROOT,
            "%s\"%d\": {\"nativeCallsPerSecond\": %.0f, \"javaCallsPerSecond\": %.0f,"
                + " \"nativeEfficiency\": %.3f}",
            t == 0 ? "" : ", ", threads, nativeRate, javaRate, efficiency));
        efficiencies[t][i] = efficiency;
      }
      out.append("}}").append(i + 1 < all.size() ? "," : "").append('\n');
      ratioData.append(String.format(Locale.ROOT, "\"%s\"\t%.4f\t%.4f\t%.4f\t%.3f%n", c.name,
          ratio, quantile(nativeTimes, 0.25) / quantile(javaTimes, 0.75),
          quantile(nativeTimes, 0.75) / quantile(javaTimes, 0.25), c.target));
      double javaEfficiency8 = quantile(rates.get(c.name + "\tjava\t8"), 0.5) / 8
          / quantile(rates.get(c.name + "\tjava\t1"), 0.5);
      markdown.append(String.format(Locale.ROOT, "| `%s` | %s | %s | %.3f (%.3f-%.3f) | %s | %s | %s"
              + " | %.2f / %.2f |%n",
          c.name, duration(nativeMedian), duration(javaMedian), ratio,
          quantile(nativeTimes, 0.25) / quantile(javaTimes, 0.75),
          quantile(nativeTimes, 0.75) / quantile(javaTimes, 0.25),
          Double.isNaN(c.target) ? "" : "<= " + c.target,
          Double.isNaN(c.target) ? "" : ratio <= c.target ? "yes" : "**no**",
          a == null ? "-" : String.format(Locale.ROOT, "%.3f", quantile(a, 0.5)), efficiency8,
          javaEfficiency8));
      System.out.printf(Locale.ROOT, "%-22s %12.1f %12.1f %8.3f %7.3f %7s %6.3f%n", c.name,
          nativeMedian, javaMedian, ratio, c.target,
          a == null ? "-" : String.format(Locale.ROOT, "%.2f", quantile(a, 0.5)), efficiency8);
    }
    out.append("  ]\n}\n");
    StringBuilder threadData = new StringBuilder("threads");
    for (Case c : all) threadData.append("\t\"").append(c.name).append('"');
    threadData.append('\n');
    for (int t = 0; t < THREADS.length; t++) {
      threadData.append(THREADS[t]);
      for (double efficiency : efficiencies[t]) {
        threadData.append(String.format(Locale.ROOT, "\t%.4f", efficiency));
      }
      threadData.append('\n');
    }
    if (!floorRatios.isEmpty()) {
      System.out.printf("%nto64frombits against the JNI floor, the same rounds:%n");
      System.out.printf("%-22s %12s %12s %8s %15s %7s%n", "native", "native ns", "floor ns",
          "ratio", "(quartiles)", "target");
      markdown.append("\n| native | native (median) | JNI floor (median) | native / floor | target"
          + " | met |\n|---|---|---|---|---|---|\n");
      for (FloorRatio f : floorRatios) {
        System.out.printf(Locale.ROOT, "%-22s %12.1f %12.1f %8.3f %15s %7.2f%n", f.name,
            f.nativeMedian, f.floorMedian, f.ratio,
            String.format(Locale.ROOT, "(%.3f-%.3f)", f.low, f.high), f.target);
        markdown.append(String.format(Locale.ROOT, "| `%s` | %s | %s | %.3f (%.3f-%.3f) | <= %.2f"
                + " | %s |%n",
            f.name, duration(f.nativeMedian), duration(f.floorMedian), f.ratio, f.low, f.high,
            f.target, f.ratio <= f.target ? "yes" : "**no**"));
      }
      printFloorRows(all, times, markdown);
    }
    Files.writeString(outDir.resolve("natives-vs-java.json"), out);
    Files.writeString(outDir.resolve("natives-vs-java-table.md"), markdown);
    Files.writeString(outDir.resolve("ratios.dat"), ratioData);
    Files.writeString(outDir.resolve("threads.dat"), threadData);
    System.out.println("machine: " + machine());
  }

  public static void main(String[] args) throws Exception {
    int forks = 5, rounds = 20, warmup = 10;
    Path outDir = Path.of(".");
    boolean smoke = false, child = false;
    String only = null;
    for (int i = 0; i < args.length; i++) {
      switch (args[i]) {
        case "--smoke": smoke = true; break;
        case "--child": child = true; break;
        case "--forks": forks = Integer.parseInt(args[++i]); break;
        case "--rounds": rounds = Integer.parseInt(args[++i]); break;
        case "--warmup": warmup = Integer.parseInt(args[++i]); break;
        case "--out": outDir = Path.of(args[++i]); break;
        case "--only": only = args[++i]; break;
        default: throw new IllegalArgumentException("unknown option " + args[i]);
      }
    }
    if (smoke) {
      runSmoke();
    } else if (child) {
      PrintWriter out = new PrintWriter(System.out, false, StandardCharsets.UTF_8);
      runChild(rounds, warmup, only, out);
      out.flush();
    } else {
      runParent(forks, rounds, warmup, outDir);
    }
    if (sink == 42) System.err.println();
  }
}
