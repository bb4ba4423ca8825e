#pragma once

#include <cstdlib>
#include <memory>
#include <new>

#include "tolvane/LoginCipher.h"

namespace tolvane {

// Runs one operation on a LoginCipher made for this native call in storage from std::malloc and
// destroyed, through its virtual destructor, before the native makes its result. No operator new
// is involved, so a failed allocation is a null pointer and nothing else: the operation needs
// nothing of the instance, and runs on a local instance instead.
template <typename Operation>
int runOnLoginCipher(Operation&& operation) {
  void* storage = std::malloc(sizeof(LoginCipher));
  if (storage == nullptr) {
    LoginCipher local;
    return operation(local);
  }
  const std::unique_ptr<LoginCipher> cipher(::new (storage) LoginCipher);
  return operation(*cipher);
}

}  // namespace tolvane
