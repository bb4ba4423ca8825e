// The file operations on the Windows file API, called exactly as the natives need them.
#include <windows.h>

#include "fileutil/FileAttributes.h"

static_assert(kAttributeReadOnly == FILE_ATTRIBUTE_READONLY);
static_assert(kAttributeHidden == FILE_ATTRIBUTE_HIDDEN);
static_assert(kAttributeSystem == FILE_ATTRIBUTE_SYSTEM);
static_assert(kAttributeTemporary == FILE_ATTRIBUTE_TEMPORARY);

bool readFileAttributes(const char* path, std::uint32_t& attributes) {
  const DWORD result = GetFileAttributesA(path);
  if (result == INVALID_FILE_ATTRIBUTES) return false;
  attributes = result;
  return true;
}

bool replaceAttributesWithHidden(const char* path) {
  return SetFileAttributesA(path, FILE_ATTRIBUTE_HIDDEN) != 0;
}

bool canOpenForReadWrite(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);  // nothing was written: its result tells nothing
  return true;
}
