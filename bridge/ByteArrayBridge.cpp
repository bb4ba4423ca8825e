#include "bridge/ByteArrayBridge.h"

#include <limits>

#include "bridge/ScopedByteArrayElements.h"

ArgumentCopy copyInArgument(JNIEnv* env, jbyteArray array, TextBuffer& destination) {
  if (array == nullptr) return ArgumentCopy::kUnavailable;
  const jsize length = env->GetArrayLength(array);
  if (length < 0) return ArgumentCopy::kUnavailable;
  if (static_cast<std::size_t>(length) >= kTextBufferSize) return ArgumentCopy::kTooLong;

  ScopedByteArrayElements elements(env, array);
  if (elements.get() == nullptr) return ArgumentCopy::kUnavailable;
  std::memcpy(destination, elements.get(), static_cast<std::size_t>(length));
  destination[length] = '\0';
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
