package com.tovarek.bench;

/** The benchmark's own native libraries, each loaded by the path that a system property gives. */
final class BenchLibrary {
  private BenchLibrary() {}

  /** Loads the library named by `property`; false when the property is not set. */
  static boolean loadFrom(String property) {
    String path = System.getProperty(property);
    if (path == null || path.isEmpty()) return false;
    System.load(path);
    return true;
  }
}
