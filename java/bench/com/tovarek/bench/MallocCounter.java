package com.tovarek.bench;

/**
 * The allocation counter of the benchmark: a small library that the JVM is started with in
 * LD_PRELOAD, which counts every malloc, calloc, realloc and aligned allocation of each thread.
 * The benchmark loads it by its path (the system property natives.mallocCounter) to read the
 * count of its own thread; without it no allocations are reported.
 */
final class MallocCounter {
  private static final boolean AVAILABLE = BenchLibrary.loadFrom("natives.mallocCounter");

  private MallocCounter() {}

  static boolean available() {
    return AVAILABLE;
  }

  /** The allocations this thread has made so far. */
  static native long allocations();
}
