// The path rules of the Windows backend: conversion from the ANSI code page, refusal by name of
// what is not a file system path, and the absolute (and, when long, \\?\) form of the rest.
#include "daskorn/windows/WindowsPathRules.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace daskorn {

namespace {

constexpr wchar_t kVerbatimPrefix[] = L"\\\\?\\";
constexpr std::size_t kVerbatimPrefixLength = 4;
constexpr wchar_t kVerbatimUncPrefix[] = L"\\\\?\\UNC\\";
constexpr std::size_t kVerbatimUncPrefixLength = 8;

using SeparatorTest = bool (*)(wchar_t);

// Win32 reads '/' as '\' everywhere, except after the verbatim prefix \\?\.
bool isSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}
bool isBackslash(wchar_t c) {
  return c == L'\\';
}

wchar_t upperAscii(wchar_t c) {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
}

// The `length` characters at `text` are `name` (upper case ASCII), in any case. Stops at the
// first difference, so it never reads past the zero of a shorter text.
bool isName(const wchar_t* text, std::size_t length, const char* name) {
  std::size_t i = 0;
  for (; i < length && name[i] != '\0'; ++i) {
    if (upperAscii(text[i]) != static_cast<wchar_t>(name[i])) return false;
  }
  return i == length && name[i] == '\0';
}

bool isDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The digits of COM and LPT: 0 to 9 and the superscripts one, two and three.
bool isPortDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

// Windows takes an element as a DOS device when its name up to the first '.' or ':' (an
// extension or a stream), without trailing spaces, is a device's.
bool isReservedName(const wchar_t* element, std::size_t length) {
  std::size_t base = 0;
  while (base < length && element[base] != L'.' && element[base] != L':') ++base;
  while (base > 0 && element[base - 1] == L' ') --base;
  for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (isName(element, base, name)) return true;
  }
  return base == 4 && (isName(element, 3, "COM") || isName(element, 3, "LPT")) &&
         isPortDigit(element[3]);
}

// The last element: after the last separator, or after the drive of "C:NUL".
bool endsInReservedName(const wchar_t* path) {
  const std::size_t length = std::wcslen(path);
  std::size_t start = length >= 2 && path[1] == L':' ? 2 : 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (isSeparator(path[i])) start = i + 1;
  }
  return isReservedName(path + start, length - start);
}

// The length of an element of `text` up to a separator or the end, and that length without
// trailing dots and spaces ("..", "pipe." and "pipe " read as the names they stand for).
std::size_t elementLength(const wchar_t* text, SeparatorTest separator) {
  std::size_t length = 0;
  while (text[length] != L'\0' && !separator(text[length])) ++length;
  return length;
}
std::size_t trimmedLength(const wchar_t* text, std::size_t length) {
  while (length > 0 && (text[length - 1] == L'.' || text[length - 1] == L' ')) --length;
  return length;
}

// `rest` follows the two separators of a UNC path: "SERVER\SHARE...". A server's pipe and
// mailslot shares and its IPC$ share are its IPC, not files; without a server and a share it
// names no file. A server that begins with ';' is no server but a redirector named directly
// (\\;LanmanRedirector\SERVER\pipe\NAME), whose first element is the server and the second
// the share: no file share is ever named that way.
bool isFileShare(const wchar_t* rest, SeparatorTest separator) {
  const std::size_t server = elementLength(rest, separator);
  if (trimmedLength(rest, server) == 0 || rest[server] == L'\0' || rest[0] == L';') return false;
  const wchar_t* share = rest + server + 1;
  const std::size_t length = trimmedLength(share, elementLength(share, separator));
  return length != 0 && !isName(share, length, "PIPE") && !isName(share, length, "MAILSLOT") &&
         !isName(share, length, "IPC$");
}

// `rest` follows \\.\ or \\?\: only a drive's root ("C:\", not the volume "C:") or "UNC\" and
// a file share lead to files; everything else there is a device.
bool isFileSystemAfterDevicePrefix(const wchar_t* rest, SeparatorTest separator) {
  if (isDriveLetter(rest[0]) && rest[1] == L':' && separator(rest[2])) return true;
  return isName(rest, 3, "UNC") && separator(rest[3]) && isFileShare(rest + 4, separator);
}

bool isVerbatim(const wchar_t* path) {
  return std::wcsncmp(path, kVerbatimPrefix, kVerbatimPrefixLength) == 0;
}

}  // namespace

bool namesFileSystemEntry(const wchar_t* path) {
  if (isVerbatim(path))
    return isFileSystemAfterDevicePrefix(path + kVerbatimPrefixLength, isBackslash);
  if (isSeparator(path[0]) && isSeparator(path[1])) {
    // \\.\ and \\?\ with either separator, and \\. or \\? alone: the device namespace.
    if ((path[2] == L'.' || path[2] == L'?') && (path[3] == L'\0' || isSeparator(path[3]))) {
      return path[3] != L'\0' && isFileSystemAfterDevicePrefix(path + 4, isSeparator);
    }
    return isFileShare(path + 2, isSeparator);
  }
  return !endsInReservedName(path);
}

WindowsPath::WindowsPath(const char* path) {
  // With the length -1 the terminating zero is converted too. Each byte gives at most one UTF-16
  // unit, so a text of a TextBuffer always fits.
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, converted_,
                          static_cast<int>(kTextBufferSize)) == 0) {
    return;
  }
  if (!namesFileSystemEntry(converted_)) return;
  if (isVerbatim(converted_)) {
    path_ = converted_;
    return;
  }
  makeAbsolute();
}

// The absolute form goes to the file calls, so that what they open is what the rules saw: the
// system's own resolution of "..", of trailing dots and spaces and of DOS device names (which
// become \\.\NUL) is done once, here. Room for the longest prefix is kept in front of it.
void WindowsPath::makeAbsolute() {
  const DWORD needed = GetFullPathNameW(converted_, 0, nullptr, nullptr);  // with the zero
  if (needed == 0) return;
  absolute_.reset(
      static_cast<wchar_t*>(std::malloc((kVerbatimUncPrefixLength + needed) * sizeof(wchar_t))));
  if (absolute_ == nullptr) return;
  wchar_t* full = absolute_.get() + kVerbatimUncPrefixLength;
  const DWORD length = GetFullPathNameW(converted_, needed, full, nullptr);
  // A longer result: the current directory changed in between.
  if (length == 0 || length >= needed) return;
  const bool drive = isDriveLetter(full[0]) && full[1] == L':' && full[2] == L'\\';
  const bool twoBackslashes = full[0] == L'\\' && full[1] == L'\\';
  if (!(drive || twoBackslashes) || !namesFileSystemEntry(full)) return;
  if (length < MAX_PATH) {
    path_ = full;
    return;
  }
  if (twoBackslashes && (full[2] == L'.' || full[2] == L'?') && full[3] == L'\\') {
    full[2] = L'?';  // \\.\C:\ or \\.\UNC\: the same names in the verbatim namespace
    path_ = full;
    return;
  }
  // A drive's path gets \\?\ in front; in \\SERVER\SHARE, \\?\UNC\ takes the place of the first
  // two backslashes.
  const std::size_t prefixLength = drive ? kVerbatimPrefixLength : kVerbatimUncPrefixLength;
  wchar_t* start = (drive ? full : full + 2) - prefixLength;
  std::memcpy(start, drive ? kVerbatimPrefix : kVerbatimUncPrefix, prefixLength * sizeof(wchar_t));
  path_ = start;
}

}  // namespace daskorn
