#include "tolvane/cipher/CutToken.h"

#include <cstring>
#include <string_view>

#include "tolvane/cipher/TokenSplitter.h"

namespace tolvane {

std::size_t cutToken(char* text, char delimiter, char* token, std::size_t tokenSize) {
  TokenSplitter tokens(std::string_view(text), delimiter);
  const std::string_view first = tokens.next();
  if (first.size() < tokenSize) std::memcpy(token, first.data(), first.size());
  // The rest runs to the text's end, so its terminator moves with it.
  const std::string_view rest = tokens.rest();
  std::memmove(text, rest.data(), rest.size() + 1);
  return first.size();
}

}  // namespace tolvane
