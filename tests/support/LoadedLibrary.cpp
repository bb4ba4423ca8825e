/*
 * Opens a shared library in the constructor, looks up symbols through the handle and closes it in
 * the destructor, with one set of definitions for Windows and one for systems with dlopen. A
 * failed load leaves the handle null and the reason in error_.
 */
#include "tests/support/LoadedLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#if defined(_WIN32)

LoadedLibrary::LoadedLibrary(const std::string& name) {
  handle_ = LoadLibraryA(name.c_str());
  if (handle_ == nullptr) error_ = "LoadLibraryA error " + std::to_string(GetLastError());
}

LoadedLibrary::~LoadedLibrary() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

LoadedLibrary::AnyFunction LoadedLibrary::address(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<AnyFunction>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

LoadedLibrary::LoadedLibrary(const std::string& name) {
  handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) error_ = dlerror();
}

LoadedLibrary::~LoadedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

LoadedLibrary::AnyFunction LoadedLibrary::address(const char* name) const {
  // On Linux a null handle is RTLD_DEFAULT, and dlsym would search the whole process instead of
  // failing.
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<AnyFunction>(dlsym(handle_, name));
}

#endif
