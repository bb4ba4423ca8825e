#include "bench/BenchJni.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void contractBroken(const char* what) {
  std::fprintf(stderr, "BenchJni: %s\n", what);
  std::abort();
}

bool within(jsize start, jsize length, jsize size) {
  return start >= 0 && length >= 0 && start <= size && length <= size - start;
}

}  // namespace

BenchJni::BenchJni() {
  table_.GetArrayLength = &getArrayLength;
  table_.GetByteArrayRegion = &getByteArrayRegion;
  table_.ExceptionCheck = &exceptionCheck;
  table_.NewByteArray = &newByteArray;
  table_.SetByteArrayRegion = &setByteArrayRegion;
  holder_.env.functions = &table_;
  holder_.owner = this;
  for (auto& argument : arguments_) argument = std::make_unique<Array>();
  for (auto& result : results_) result = std::make_unique<Array>();
}

BenchJni& BenchJni::of(JNIEnv* env) {
  return *reinterpret_cast<Holder*>(env)->owner;
}

BenchJni::Array& BenchJni::arrayOf(jbyteArray array) {
  if (array == nullptr) contractBroken("a call on a null array");
  return *reinterpret_cast<Array*>(array);
}

jbyteArray BenchJni::array(std::string_view bytes) {
  if (argumentsMade_ == kArguments || bytes.size() > kCapacity) contractBroken("too many bytes");
  Array& made = *arguments_[argumentsMade_++];
  made.length = static_cast<jsize>(bytes.size());
  if (!bytes.empty()) std::memcpy(made.bytes, bytes.data(), bytes.size());
  return reinterpret_cast<jbyteArray>(&made);
}

std::string BenchJni::bytesOf(jbyteArray array) const {
  const Array& held = arrayOf(array);
  return std::string(reinterpret_cast<const char*>(held.bytes),
                     static_cast<std::size_t>(held.length));
}

jsize JNICALL BenchJni::getArrayLength(JNIEnv*, jarray array) {
  return arrayOf(reinterpret_cast<jbyteArray>(array)).length;
}

void JNICALL BenchJni::getByteArrayRegion(JNIEnv*, jbyteArray array, jsize start, jsize length,
                                          jbyte* bytes) {
  const Array& source = arrayOf(array);
  if (!within(start, length, source.length)) contractBroken("GetByteArrayRegion outside");
  if (length > 0) std::memcpy(bytes, source.bytes + start, static_cast<std::size_t>(length));
}

jboolean JNICALL BenchJni::exceptionCheck(JNIEnv*) {
  return JNI_FALSE;
}

jbyteArray JNICALL BenchJni::newByteArray(JNIEnv* env, jsize length) {
  BenchJni& self = of(env);
  if (length < 0 || static_cast<std::size_t>(length) > kCapacity) contractBroken("NewByteArray");
  Array& made = *self.results_[self.nextResult_];
  self.nextResult_ = (self.nextResult_ + 1) % kResults;
  made.length = length;
  return reinterpret_cast<jbyteArray>(&made);
}

void JNICALL BenchJni::setByteArrayRegion(JNIEnv*, jbyteArray array, jsize start, jsize length,
                                          const jbyte* bytes) {
  Array& target = arrayOf(array);
  if (!within(start, length, target.length)) contractBroken("SetByteArrayRegion outside");
  if (length > 0) std::memcpy(target.bytes + start, bytes, static_cast<std::size_t>(length));
}
