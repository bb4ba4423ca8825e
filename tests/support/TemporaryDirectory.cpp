/*
 * Makes a uniquely named directory for a test, from the process id and a counter on Windows and
 * through mkdtemp elsewhere.
 */
#include "tests/support/TemporaryDirectory.h"

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#else
#include <stdlib.h>
#endif

#include <cstdlib>

std::string makeTemporaryDirectory() {
#if defined(_WIN32)
  static int made = 0;
  const std::string dir =
      (std::filesystem::temp_directory_path() /
       ("daskorn-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made)))
          .string();
  return CreateDirectoryA(dir.c_str(), nullptr) != 0 ? dir : "";
#else
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/daskorn-XXXXXX";
  // mkdtemp replaces the six X in place, so pattern holds the real name once it succeeds.
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
#endif
}
