#pragma once

#include <cstdint>

namespace daskorn {

// The file operations the WinFileUtil natives need of the platform. Paths are zero-terminated
// texts in the platform's byte form (on Windows the ANSI code page, converted for the W calls);
// a relative path is resolved against the process's current directory. Only files and
// directories are acted on. No operation says why it failed.

// The attribute bits that the natives report, with their Windows values.
inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeSystem = 0x4;
inline constexpr std::uint32_t kAttributeTemporary = 0x100;

// The attribute bits of an existing file or directory; false when they cannot be read.
bool readFileAttributes(const char* path, std::uint32_t& attributes);

// Makes hidden the one attribute of the file or directory: read-only, system, temporary and
// every other settable attribute are cleared. True on success.
bool replaceAttributesWithHidden(const char* path);

// Opens the existing file for reading and writing, letting others read and write it meanwhile,
// and closes it at once. Never creates, truncates or writes the file. True when the open
// succeeded.
bool canOpenForReadWrite(const char* path);

}  // namespace daskorn
