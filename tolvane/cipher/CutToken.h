#pragma once

#include <cstddef>

namespace tolvane {

// Cuts the first token off `text`: the characters before the first `delimiter` (or before the
// end). They are copied into `token`, a zero-filled area of `tokenSize` bytes that supplies the
// terminator, when they fit in tokenSize - 1 bytes; a longer token is not copied at all. The
// token and the delimiter after it leave `text`, which moves to the front. Returns the length of
// the token, copied or not.
std::size_t cutToken(char* text, char delimiter, char* token, std::size_t tokenSize);

}  // namespace tolvane
