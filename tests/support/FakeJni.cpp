/*
 * Implements a small JNI function table over byte arrays held in ordinary vectors. Native code
 * calls through env(), the static function in the table finds its FakeJni with of(), records the
 * call and then works on the array behind the handle. Tests make arrays with array() beforehand
 * and read the recorded calls, the contents and the outstanding buffers afterwards. One mutex
 * guards the lists, the counter and the exception flag; it is not recursive, so helpers that lock
 * it must be called without it held.
 */
#include "tests/support/FakeJni.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A call that a real VM would answer with a crash or a pending exception: stop the test loudly
// (an exception could be swallowed by a native's catch-all).
[[noreturn]] void contractBroken(const char* what) {
  std::fprintf(stderr, "FakeJni: JNI contract broken: %s\n", what);
  std::abort();
}

}  // namespace

// The table holds plain function pointers with no object attached, so the holder stores the owner
// next to the environment. Both pointers lead into this object, so the environment is valid only
// while the fake lives.
FakeJni::FakeJni() {
  table_.GetArrayLength = &getArrayLength;
  table_.GetByteArrayElements = &getByteArrayElements;
  table_.ReleaseByteArrayElements = &releaseByteArrayElements;
  table_.GetByteArrayRegion = &getByteArrayRegion;
  table_.ExceptionCheck = &exceptionCheck;
  table_.NewByteArray = &newByteArray;
  table_.SetByteArrayRegion = &setByteArrayRegion;
  holder_.env.functions = &table_;
  holder_.owner = this;
}

FakeJni::~FakeJni() = default;

FakeJni& FakeJni::of(JNIEnv* env) {
  // Works because env is the first member of Holder and so shares its address. Only a pointer
  // obtained from env() may be passed in.
  return *reinterpret_cast<Holder*>(env)->owner;
}

jbyteArray FakeJni::array(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The array stays until the fake is destroyed, and so does its handle.
  arrays_.push_back(FakeArray{std::vector<jbyte>(bytes.begin(), bytes.end())});
  return reinterpret_cast<jbyteArray>(&arrays_.back());
}

FakeJni::FakeArray& FakeJni::arrayOf(jbyteArray array) {
  if (array == nullptr) contractBroken("a call on a null array");
  return *reinterpret_cast<FakeArray*>(array);
}

// The handle must be one this fake made; null is not checked here.
std::string FakeJni::bytesOf(jbyteArray array) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto& bytes = reinterpret_cast<const FakeArray*>(array)->bytes;
  return std::string(bytes.begin(), bytes.end());
}

void FakeJni::record(Call call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<FakeJni::Call> FakeJni::calls() const {
  // Returns a copy, so callers can go through it without the lock while further calls are
  // recorded.
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<std::string> FakeJni::functionNames() const {
  std::vector<std::string> names;
  for (const auto& call : calls()) names.push_back(call.function);
  return names;
}

int FakeJni::outstandingElements() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outstanding_;
}

int FakeJni::releasesWithoutAbort() const {
  int count = 0;
  for (const auto& call : calls()) {
    // Counts JNI_COMMIT as well as 0: releases with modes 0, JNI_COMMIT and JNI_ABORT give 2.
    if (call.function == "ReleaseByteArrayElements" && call.mode != JNI_ABORT) ++count;
  }
  return count;
}

std::vector<jbyteArray> FakeJni::newArrays() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return newArrays_;
}

jsize JNICALL FakeJni::getArrayLength(JNIEnv* env, jarray array) {
  FakeJni& self = of(env);
  const auto length =
      static_cast<jsize>(self.arrayOf(reinterpret_cast<jbyteArray>(array)).bytes.size());
  self.record({"GetArrayLength", reinterpret_cast<jbyteArray>(array), 0, 0, length});
  return length;
}

jbyte* JNICALL FakeJni::getByteArrayElements(JNIEnv* env, jbyteArray array, jboolean* isCopy) {
  FakeJni& self = of(env);
  self.record({"GetByteArrayElements", array, 0, 0, 0});
  // The call is already recorded, but no buffer counts as outstanding, so the native has nothing
  // to release.
  if (self.failElements) return nullptr;
  const auto& bytes = self.arrayOf(array).bytes;
  // A fresh copy with no spare byte, so a read past the array's end is caught by ASan.
  auto* copy = static_cast<jbyte*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  // An empty array still gets a one-byte buffer, because null would tell the native that the call
  // failed.
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  if (isCopy != nullptr) *isCopy = JNI_TRUE;
  std::lock_guard<std::mutex> lock(self.mutex_);
  ++self.outstanding_;
  return copy;
}

void JNICALL FakeJni::getByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                         jbyte* bytes) {
  FakeJni& self = of(env);
  self.record({"GetByteArrayRegion", array, 0, start, length});
  const auto& source = self.arrayOf(array).bytes;
  // Negative values are ruled out before the casts, and the sum is taken in size_t so that it
  // cannot overflow jsize. For 4 bytes, start 4 with length 0 passes, while start 3 with length 2
  // gives 5 and stops the test.
  if (start < 0 || length < 0 ||
      static_cast<std::size_t>(start) + static_cast<std::size_t>(length) > source.size()) {
    contractBroken("GetByteArrayRegion outside the array");
  }
  // Comes after the range check, so an injected failure does not hide a bad range. The flag stays
  // set for the rest of the fake's life.
  if (self.failElements) {
    std::lock_guard<std::mutex> lock(self.mutex_);
    self.exceptionPending_ = true;
    return;
  }
  if (length > 0) std::memcpy(bytes, source.data() + start, static_cast<std::size_t>(length));
}

jboolean JNICALL FakeJni::exceptionCheck(JNIEnv* env) {
  FakeJni& self = of(env);
  self.record({"ExceptionCheck", nullptr, 0, 0, 0});
  std::lock_guard<std::mutex> lock(self.mutex_);
  return self.exceptionPending_ ? JNI_TRUE : JNI_FALSE;
}

void JNICALL FakeJni::releaseByteArrayElements(JNIEnv* env, jbyteArray array, jbyte* elements,
                                               jint mode) {
  FakeJni& self = of(env);
  self.record({"ReleaseByteArrayElements", array, mode, 0, 0});
  auto& bytes = self.arrayOf(array).bytes;
  // Mode 0 and JNI_COMMIT write the whole buffer back to the array; JNI_ABORT drops the changes.
  if (mode != JNI_ABORT && !bytes.empty()) std::memcpy(bytes.data(), elements, bytes.size());
  // After JNI_COMMIT the native keeps the buffer, so it stays outstanding until a release with
  // another mode.
  if (mode != JNI_COMMIT) {
    std::free(elements);
    std::lock_guard<std::mutex> lock(self.mutex_);
    --self.outstanding_;
  }
}

jbyteArray JNICALL FakeJni::newByteArray(JNIEnv* env, jsize length) {
  FakeJni& self = of(env);
  self.record({"NewByteArray", nullptr, 0, 0, length});
  if (self.failNewArray) return nullptr;
  // Zero-filled, as a new Java array is. array() takes the mutex itself, so the lock below must
  // come after it.
  jbyteArray array = self.array(std::string(static_cast<std::size_t>(length), '\0'));
  std::lock_guard<std::mutex> lock(self.mutex_);
  self.newArrays_.push_back(array);
  return array;
}

void JNICALL FakeJni::setByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                         const jbyte* bytes) {
  FakeJni& self = of(env);
  self.record({"SetByteArrayRegion", array, 0, start, length});
  auto& target = self.arrayOf(array).bytes;
  // Same range rule as in getByteArrayRegion; failElements has no effect on writing.
  if (start < 0 || length < 0 ||
      static_cast<std::size_t>(start) + static_cast<std::size_t>(length) > target.size()) {
    contractBroken("SetByteArrayRegion outside the array");
  }
  if (length > 0) std::memcpy(target.data() + start, bytes, static_cast<std::size_t>(length));
}
