#pragma once

#include <string>

// A fresh directory for one test under the system's temporary directory (TMPDIR on Linux), or
// empty when none can be made. The test removes it.
std::string makeTemporaryDirectory();
