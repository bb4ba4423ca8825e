// The unit tests' storage for the natives' LoginCipher: std::malloc, as in the library, unless the
// test asks for a failure. Linked into the test program, it takes the place of the library's
// logincipher/LoginCipherStorage.cpp.
#include "tests/FailingCipherStorage.h"

#include <cstdlib>

#include "logincipher/NativeFrame.h"

bool gFailCipherStorage = false;

void* loginCipherStorage(std::size_t size) {
  return gFailCipherStorage ? nullptr : std::malloc(size);
}
