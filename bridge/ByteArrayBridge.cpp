#include "bridge/ByteArrayBridge.h"

#include <limits>

namespace bridge {

ArgumentCopy copyInArgument(JNIEnv* env, jbyteArray array, TextBuffer& destination,
                            std::size_t* written) {
  if (array == nullptr) return ArgumentCopy::kUnavailable;
  const jsize length = env->GetArrayLength(array);
  if (length < 0) return ArgumentCopy::kUnavailable;
  if (static_cast<std::size_t>(length) >= kTextBufferSize) return ArgumentCopy::kTooLong;

  // One copy, straight into the caller's buffer: no element copy of the VM's is made, so none is
  // left behind in memory that the VM frees without clearing.
  env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(destination));
  if (written != nullptr) *written = static_cast<std::size_t>(length);
  if (env->ExceptionCheck() != JNI_FALSE) return ArgumentCopy::kUnavailable;
  destination[length] = '\0';
  if (written != nullptr) *written = static_cast<std::size_t>(length) + 1;
  return ArgumentCopy::kCopied;
}

jbyteArray makeResultArray(JNIEnv* env, const char* bytes, std::size_t length) {
  if (length > static_cast<std::size_t>(std::numeric_limits<jsize>::max())) return nullptr;
  const auto size = static_cast<jsize>(length);
  jbyteArray array = env->NewByteArray(size);
  if (array == nullptr) return nullptr;
  env->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(bytes));
  return array;
}

}  // namespace bridge
