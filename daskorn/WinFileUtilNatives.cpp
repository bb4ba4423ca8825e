// The natives of com.tovarek.util.WinFileUtil. Each one copies its path in, asks the platform's
// file operations, and returns the flag text or 1 or 0. They create no object and catch nothing.
#include <com_tovarek_util_WinFileUtil.h>

#include <cstddef>
#include <cstdint>

#include "bridge/ByteArrayBridge.h"
#include "daskorn/FileAttributes.h"

namespace daskorn {
namespace {

// The flags in the order of the text: hidden, system, temporary, read-only.
constexpr std::uint32_t kFlagBits[] = {kAttributeHidden, kAttributeSystem, kAttributeTemporary,
                                       kAttributeReadOnly};
constexpr std::size_t kFlagAreaSize = 10;
static_assert(sizeof kFlagBits / sizeof kFlagBits[0] < kFlagAreaSize);

// How the path argument of a native was taken in. Only kCopied leaves a path to act on.
enum class PathCopy {
  kCopied,
  kRefused,      // too long, or a zero byte inside: a path that cannot be resolved
  kUnavailable,  // a null array, or a copy that the VM failed
};

// The argument's bytes up to its first zero byte, as the bridge copies them. A non-zero byte after
// that zero refuses the path, as Java's file API refuses a path that holds a NUL: the system
// would act on a shorter path than the caller named ("C:\file.txt" for "C:\file.txt\0.exe").
// Zero bytes that only pad the end are a terminated text, and read as before.
PathCopy copyInPath(JNIEnv* env, jbyteArray path, bridge::TextBuffer& text) {
  std::size_t written = 0;
  const bridge::ArgumentCopy copy = bridge::copyInArgument(env, path, text, &written);
  if (copy == bridge::ArgumentCopy::kUnavailable) return PathCopy::kUnavailable;
  if (copy != bridge::ArgumentCopy::kCopied) return PathCopy::kRefused;
  // `written` counts the array's bytes and the terminator.
  const std::size_t length = written - 1;
  std::size_t position = 0;
  while (position < length && text[position] != '\0') ++position;
  while (position < length && text[position] == '\0') ++position;
  return position == length ? PathCopy::kCopied : PathCopy::kRefused;
}

}  // namespace
}  // namespace daskorn

// The entry points of the Java side into the library.
using namespace daskorn;  // NOLINT(google-build-using-namespace)

extern "C" {

// A path of 1,024 bytes or more, or with a zero byte inside, cannot be a path here: it reads like
// a path that cannot be resolved, "0000". Only a null argument, or elements the VM cannot
// provide, give null.
JNIEXPORT jbyteArray JNICALL Java_com_tovarek_util_WinFileUtil_winFileAttribute(JNIEnv* env, jclass,
                                                                                jbyteArray path) {
  bridge::TextBuffer pathText = {};
  char flags[kFlagAreaSize] = {};
  const PathCopy copy = copyInPath(env, path, pathText);
  if (copy == PathCopy::kUnavailable) return nullptr;

  std::uint32_t attributes = 0;
  if (copy != PathCopy::kCopied || !readFileAttributes(pathText, attributes)) attributes = 0;
  std::size_t position = 0;
  for (const std::uint32_t bit : kFlagBits) flags[position++] = (attributes & bit) != 0 ? '1' : '0';
  return bridge::makeResultArray(env, flags, position);
}

JNIEXPORT jboolean JNICALL Java_com_tovarek_util_WinFileUtil_setHidden(JNIEnv* env, jclass,
                                                                       jbyteArray path) {
  bridge::TextBuffer pathText = {};
  if (copyInPath(env, path, pathText) != PathCopy::kCopied) return JNI_FALSE;
  return replaceAttributesWithHidden(pathText) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_tovarek_util_WinFileUtil_canWrite(JNIEnv* env, jclass,
                                                                      jbyteArray path) {
  bridge::TextBuffer pathText = {};
  if (copyInPath(env, path, pathText) != PathCopy::kCopied) return JNI_FALSE;
  return canOpenForReadWrite(pathText) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
