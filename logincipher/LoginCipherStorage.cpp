// The only definition in this file: a test program that defines loginCipherStorage itself links
// its own instead (tests/FailingCipherStorage.cpp).
#include <cstdlib>

#include "logincipher/NativeFrame.h"

void* loginCipherStorage(std::size_t size) {
  return std::malloc(size);
}
