#include "tolvane/cipher/CutToken.h"

#include <cstring>

namespace tolvane {

std::size_t cutToken(char* text, char delimiter, char* token, std::size_t tokenSize) {
  std::size_t length = 0;
  while (text[length] != delimiter && text[length] != '\0') ++length;
  if (length < tokenSize) std::memcpy(token, text, length);
  const std::size_t restStart = text[length] != '\0' ? length + 1 : length;
  std::memmove(text, text + restStart, std::strlen(text + restStart) + 1);
  return length;
}

}  // namespace tolvane
