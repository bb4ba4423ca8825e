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

}  // namespace
}  // namespace daskorn

// The entry points of the Java side into the library.
using namespace daskorn;  // NOLINT(google-build-using-namespace)

extern "C" {

// A path of 1,024 bytes or more cannot be a path here: it reads like a path that cannot be
// resolved, "0000". Only a null argument, or elements the VM cannot provide, give null.
JNIEXPORT jbyteArray JNICALL Java_com_tovarek_util_WinFileUtil_winFileAttribute(JNIEnv* env, jclass,
                                                                                jbyteArray path) {
  bridge::TextBuffer pathText = {};
  char flags[kFlagAreaSize] = {};
  const bridge::ArgumentCopy copy = bridge::copyInArgument(env, path, pathText);
  if (copy == bridge::ArgumentCopy::kUnavailable) return nullptr;

  std::uint32_t attributes = 0;
  if (copy != bridge::ArgumentCopy::kCopied || !readFileAttributes(pathText, attributes))
    attributes = 0;
  std::size_t position = 0;
  for (const std::uint32_t bit : kFlagBits) flags[position++] = (attributes & bit) != 0 ? '1' : '0';
  return bridge::makeResultArray(env, flags);
}

JNIEXPORT jboolean JNICALL Java_com_tovarek_util_WinFileUtil_setHidden(JNIEnv* env, jclass,
                                                                       jbyteArray path) {
  bridge::TextBuffer pathText = {};
  if (bridge::copyInArgument(env, path, pathText) != bridge::ArgumentCopy::kCopied)
    return JNI_FALSE;
  return replaceAttributesWithHidden(pathText) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_tovarek_util_WinFileUtil_canWrite(JNIEnv* env, jclass,
                                                                      jbyteArray path) {
  bridge::TextBuffer pathText = {};
  if (bridge::copyInArgument(env, path, pathText) != bridge::ArgumentCopy::kCopied)
    return JNI_FALSE;
  return canOpenForReadWrite(pathText) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
