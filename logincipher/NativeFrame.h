#pragma once

#include <memory>
#include <new>

#include "logincipher/LoginCipher.h"

// Runs one operation on a LoginCipher made for this native call and destroyed, through its
// virtual destructor, before the native makes its result. The operation needs nothing of the
// instance, so when the allocation fails it runs on a local instance instead.
template <typename Operation>
int runOnLoginCipher(Operation&& operation) {
  std::unique_ptr<LoginCipher> cipher(new (std::nothrow) LoginCipher);
  if (cipher == nullptr) {
    LoginCipher local;
    return operation(local);
  }
  return operation(*cipher);
}
