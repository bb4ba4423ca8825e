#pragma once

#include <string>
#include <vector>

// The fields of a joined result text (encryptPasswd, encryptMac), split at its blanks.
inline std::vector<std::string> fieldsOf(const std::string& joined) {
  std::vector<std::string> fields(1);
  for (char c : joined) {
    if (c == ' ') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}
