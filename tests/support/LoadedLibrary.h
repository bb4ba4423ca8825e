#pragma once

#include <string>

// A shared library loaded by name or path, as the Java VM loads a native library
// (LoadLibraryA on Windows, dlopen elsewhere), and unloaded when this goes out of scope.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& name);
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  ~LoadedLibrary();

  bool loaded() const { return handle_ != nullptr; }
  // Why loading failed.
  const std::string& error() const { return error_; }

  // The exported function of that name, or null.
  template <typename Function>
  Function function(const char* name) const {
    // Through void(*)(), the one function type that converts to any other without a warning.
    return reinterpret_cast<Function>(address(name));
  }

 private:
  using AnyFunction = void (*)();
  AnyFunction address(const char* name) const;

  void* handle_ = nullptr;
  std::string error_;
};
